#include "ecf/InvoiceEcfFiller.h"

#include "ecf/EcfFiles.h"
#include "ecf/EcfFillerText.h"
#include "ecf/EcfOtherCurrency.h"
#include "ecf/EcfPaymentForms.h"
#include "ecf/EcfTaxTotals.h"
#include "ecf/EcfTextLengths.h"
#include "ecf_model/EcfModel.h"
#include "ecf_model/XmlDocument.h"
#include "ecf_model/XmlErrors.h"
#include "platform/Errors.h"
#include "platform/Money.h"
#include "platform/Prompt.h"
#include "session/CurrencyConversion.h"

#include <QFileInfo>
#include <QList>
#include <QSqlQuery>
#include <QtDebug>

#include <algorithm>

namespace quorbit {

namespace {

using ecf_model::kXmlSchemaInstanceNamespace;
using ecf_model::kXmlSchemaNamespace;

// The billing indicator of the 0 % rate (ITBIS3), at which an export declares everything.
constexpr int kExportIndicator = 3;

using PaymentForm = EcfPaymentForm;

struct SaleLine {
    qint64 item = 0;
    QString article;
    QString description;
    int rate = 0;        // dfa_porciento_itbis
    Money gross;         // dfa_bruto
    Money discount;      // dfa_descuento
    Money subtotal;      // dfa_subtotal
    Money tax;           // dfa_impuesto
    Money net;           // dfa_neto
    Money quantity;      // dfa_cantidad
    double price = 0;    // dfa_precio, the saved unit price (six decimals)
};

// The invoice's lines in item order with their articles' descriptions. A line whose
// article is not in the article table cannot be described to the tax authority, and
// leaving it out would understate the document: the fill stops naming it.
QList<SaleLine> ReadInvoiceLines(Database& db, const EcfIssueValues& v)
{
    // Read by position, without a row map per line: an invoice may have hundreds.
    QSqlQuery query = db.exec(
        QStringLiteral("SELECT dfa.dfa_item, dfa.art_codigo, dfa.dfa_porciento_itbis, dfa.dfa_bruto, dfa.dfa_descuento,"
                       "       dfa.dfa_subtotal, dfa.dfa_impuesto, dfa.dfa_neto, dfa.dfa_cantidad, dfa.dfa_precio,"
                       "       art.art_codigo AS articulo_encontrado, art.art_descripcion"
                       "  FROM facturas_detalle dfa"
                       "  LEFT JOIN articulos art ON art.cia_codigo = dfa.cia_codigo AND art.tpi_codigo = dfa.tpi_codigo"
                       "                         AND art.art_codigo = dfa.art_codigo"
                       " WHERE dfa.cia_codigo = ? AND dfa.loc_codigo = ? AND dfa.tdo_codigo = ? AND dfa.fac_codigo = ?"
                       " ORDER BY dfa.dfa_item"),
        {v.company, v.location, v.documentType.trimmed(), v.number});
    QList<SaleLine> lines;
    while (query.next()) {
        SaleLine line;
        line.item = query.value(0).toLongLong();
        line.article = query.value(1).toString().trimmed();
        if (query.value(10).isNull())
            throw UserError(QStringLiteral("La línea %1 de la factura %2 tiene el artículo %3, que no existe en el "
                                           "catálogo de artículos. No se puede generar el comprobante electrónico.")
                                .arg(line.item)
                                .arg(v.number)
                                .arg(line.article));
        line.description = query.value(11).toString();
        line.rate = query.value(2).toInt();
        line.gross = Money::fromVariant(query.value(3));
        line.discount = Money::fromVariant(query.value(4));
        line.subtotal = Money::fromVariant(query.value(5));
        line.tax = Money::fromVariant(query.value(6));
        line.net = Money::fromVariant(query.value(7));
        line.quantity = Money::fromVariant(query.value(8));
        line.price = query.value(9).toDouble();
        lines.append(line);
    }
    return lines;
}

struct BuyerDetails {
    QString contact;
    QString address;
};

// The contact and address of the invoice's customer; empty when the customer is not
// in the customer table (the fill goes on without them).
BuyerDetails ReadBuyerDetails(SessionContext ctx, const EcfIssueValues& v, MissingCustomerMessage missing)
{
    const std::optional<Row> row =
        ctx.db.row(QStringLiteral("SELECT clt_contacto, clt_direccion FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                   {v.company, v.customerCode.trimmed()});
    if (row)
        return {row->text(QStringLiteral("clt_contacto")), row->text(QStringLiteral("clt_direccion"))};
    if (missing == MissingCustomerMessage::Show && !ctx.db.inTransaction())
        ctx.prompt.info(QStringLiteral("Cliente no encontrado. Por favor verifique."));
    else
        qWarning("e-CF of invoice %lld: customer %s not found", v.number, qPrintable(v.customerCode.trimmed()));
    return {};
}

// Whether the e-CF of the invoice is written in another currency than the invoice's:
// an invoice in a foreign currency is declared in the company's.
bool WrittenInCompanyCurrency(const EcfIssueValues& v) { return IsForeignCurrency(v.currency, v.companyCurrency); }

// One line's amounts as an item of the e-CF writes them.
struct ItemAmounts {
    double price = 0;  // unit price without ITBIS
    Money discount;
    Money amount;      // price times quantity less the discount: the line's base or exempt amount
    Money net;         // the line's total with its ITBIS
};

// A document's amounts in one currency: its items, and its totals built from them.
struct DocumentAmounts {
    QList<ItemAmounts> items;
    EcfTaxTotals totals;
    Money tax;    // TotalITBIS
    Money total;  // MontoTotal
};

// The amounts of the invoice's lines in the currency they were saved in: the saved
// price, discount, subtotal and total of each line; the taxes by rate are the lines'
// taxes, the total tax and the total the invoice header's.
//
// With `inCompanyCurrency` and an invoice in a foreign currency, each line is the
// company's-currency line of ConvertDocumentLine (the figures the 607 and the journal
// take too): its amount and discount converted, its tax its rate on that amount, its
// total with ITBIS the two together, its unit price its amount before the discount
// over its quantity (FittedUnitPrice). The totals add up those lines: the bases and the exempt amount their
// amounts, each rate's tax their taxes, and the total the bases, the exempt amount and
// the tax, so that the items add up to the totals at either amount indicator.
DocumentAmounts LineAmounts(const EcfIssueValues& v, const QList<SaleLine>& lines, bool mark44,
                            bool inCompanyCurrency)
{
    const bool convert = inCompanyCurrency && WrittenInCompanyCurrency(v);
    DocumentAmounts d;
    Money allItems;  // every item with its tax: the total of an export
    for (const SaleLine& line : lines) {
        const int rate = mark44 ? 0 : line.rate;
        ItemAmounts item;
        Money tax = line.tax.roundTo2Decimals();
        if (convert) {
            const LineInCompanyCurrency converted =
                ConvertDocumentLine(line.subtotal, line.discount, line.tax, line.rate, v.rate);
            item.price = FittedUnitPrice(converted, line.quantity.toDouble(), InCompanyCurrency(line.price, v.rate));
            item.discount = converted.discount;
            item.amount = converted.amount;
            item.net = converted.net();
            tax = converted.tax;
            allItems += item.net;
        } else {
            item.price = line.price;
            item.net = line.net;
            item.discount = line.discount.roundTo2Decimals();
            item.amount = line.subtotal.roundTo2Decimals();
        }
        d.items.append(item);
        Money base;
        if (line.tax > Money())
            base = item.amount;
        else if (v.ecfType != 46)
            d.totals.addExempt(convert ? item.amount : line.subtotal);
        d.totals.add(rate, base, tax);
    }
    if (!convert) {
        d.tax = v.invoiceTax;
        d.total = v.invoiceNet;
        return d;
    }
    d.tax = d.totals.tax18 + d.totals.tax16;
    d.total = v.ecfType == 46 ? allItems.roundTo2Decimals() : d.totals.totalBase + d.totals.exempt + d.tax;
    return d;
}

// The invoice's forms of payment as the e-CF declares them, in the company's
// currency, adding up to `total` (the document's MontoTotal).
QList<PaymentForm> DeclaredPaymentForms(Database& db, const EcfIssueValues& v, Money total)
{
    const InvoicePayments saved =
        ReadInvoicePayments(db, v.company, v.location, v.documentType, v.number, v.creditDocument);
    return DeclaredPaymentForms(db, saved, v.currency, v.companyCurrency, v.rate, v.documentDate, total);
}

// The billing indicator of a line's item: an export's at the 0 % rate; otherwise the
// rate the line is declared at (a line without tax is exempt, as the totals count it).
int ItemIndicator(const EcfIssueValues& v, const SaleLine& line, bool mark44)
{
    return v.ecfType == 46 ? kExportIndicator : BillingIndicator(DeclaredRate(mark44 ? 0 : line.rate, line.tax));
}

// The items' prices, discounts and amounts as written (EcfItems), from the amounts of
// one currency: without ITBIS the price as saved and the discount apart; with it the
// line's total over its quantity.
QList<EcfItemFigures> ItemFigures(const EcfIssueValues& v, const QList<SaleLine>& lines, const DocumentAmounts& a,
                                  bool mark44, bool withoutItbis)
{
    QList<EcfItemLine> items;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ItemAmounts& amounts = a.items.at(i);
        items.append({lines.at(i).quantity.toDouble(), amounts.price, amounts.discount, amounts.amount, amounts.net,
                      ItemIndicator(v, lines.at(i), mark44)});
    }
    return EcfItems(items, !withoutItbis);
}

const QString kSummaryFolder = QStringLiteral("de la facturación electrónica menor a 250 mil");

// The invoice's e-CF. `amounts` are the amounts it declares (in the company's
// currency); `own` the same in the invoice's currency, written in OtraMoneda when the
// invoice is in a foreign currency.
void FillInvoiceDocument(const ecf_model::eCF31v10::IXMLECF& root, const EcfIssueValues& v,
                         const QList<PaymentForm>& payments, const BuyerDetails& buyer,
                         const QList<SaleLine>& lines, const DocumentAmounts& amounts, const DocumentAmounts& own)
{
    const bool mark44 = v.ecfTypeMark.trimmed() == QLatin1String("44");
    const bool otherCurrency = WrittenInCompanyCurrency(v);
    const QString taxText = AmountText(amounts.tax);
    const QString netText = AmountText(amounts.total);

    root->OwnerDocument()->SetEncoding(QStringLiteral("utf-8"));
    auto header = root->Get_Encabezado();
    header->Set_Version(QStringLiteral("1.0"));

    // Identification.
    auto id = header->Get_IdDoc();
    id->Set_TipoeCF(v.ecfType);
    id->Set_eNCF(v.encf.trimmed());
    if (v.ecfType != 32)
        id->Set_FechaVencimientoSecuencia(v.sequenceExpiryDate);
    // Types 44 (special regimes) and 46 (exports) have no such indicator in their schemas.
    if (v.ecfType != 44 && v.ecfType != 46)
        id->Set_IndicadorMontoGravado(v.transparentItbis == QLatin1String("N") ? 0 : 1);
    id->Set_TipoIngresos(QStringLiteral("01"));
    id->Set_TipoPago(v.paymentKind);
    if (v.paymentKind == 2)
        id->Set_FechaLimitePago(v.paymentDueDate);
    if (!payments.isEmpty()) {
        auto table = id->Get_TablaFormasPago();
        for (const PaymentForm& payment : payments) {
            auto form = table->Add();
            form->Set_FormaPago(payment.code);
            form->Set_MontoPago(AmountText(payment.amount));
        }
    }

    // Issuer.
    auto issuer = header->Get_Emisor();
    const QString issuerRnc = v.issuerRnc.trimmed();
    const QString issuerName = ElementText("RazonSocialEmisor", v.issuerName);
    const QString tradeName = ElementText("NombreComercial", v.issuerName);
    const QString issuerAddress = ElementText("DireccionEmisor", v.issuerAddress);
    const QString sellerCode = ElementText("CodigoVendedor", v.sellerCode);
    if (!issuerRnc.isEmpty())
        issuer->Set_RNCEmisor(issuerRnc);
    if (!issuerName.isEmpty()) {
        issuer->Set_RazonSocialEmisor(issuerName);
        issuer->Set_NombreComercial(tradeName);
    }
    if (!issuerAddress.isEmpty())
        issuer->Set_DireccionEmisor(issuerAddress);
    if (!v.issuerMunicipality.trimmed().isEmpty())
        issuer->Set_Municipio(v.issuerMunicipality.trimmed());
    if (!v.issuerProvince.trimmed().isEmpty())
        issuer->Set_Provincia(v.issuerProvince.trimmed());
    if (!sellerCode.isEmpty())
        issuer->Set_CodigoVendedor(sellerCode);
    issuer->Set_NumeroFacturaInterna(QString::number(v.number));
    issuer->Set_FechaEmision(v.issueDate);

    // Buyer. Every schema requires the element, also for an anonymous buyer.
    auto purchaser = header->Get_Comprador();
    const QString buyerTaxId = v.buyerTaxId.trimmed();
    const QString buyerName = ElementText("RazonSocialComprador", v.customerName);
    if (buyerTaxId.isEmpty()) {
        const QString anonymousContact = ElementText("ContactoComprador", v.customerName);
        if (!anonymousContact.isEmpty())
            purchaser->Set_ContactoComprador(anonymousContact);
    } else {
        const QString contact = ElementText("ContactoComprador", buyer.contact);
        const QString address = ElementText("DireccionComprador", buyer.address);
        const QString sector = ElementText(v.buyerSector);
        const QString province = ElementText(v.buyerProvince);
        const QString customerCode = ElementText("CodigoInternoComprador", v.customerCode);
        purchaser->Set_RNCComprador(buyerTaxId);
        if (!buyerName.isEmpty())
            purchaser->Set_RazonSocialComprador(buyerName);
        if (!contact.isEmpty())
            purchaser->Set_ContactoComprador(contact);
        if (!address.isEmpty())
            purchaser->Set_DireccionComprador(address);
        if (!sector.isEmpty())
            purchaser->Set_MunicipioComprador(sector);
        if (!province.isEmpty())
            purchaser->Set_ProvinciaComprador(province);
        if (!v.issueDate.trimmed().isEmpty())
            purchaser->Set_FechaEntrega(v.issueDate);
        if (!customerCode.isEmpty())
            purchaser->Set_CodigoInternoComprador(customerCode);
    }

    // Line totals (LineAmounts): a special-regime invoice (mark "44") counts every
    // line at rate 0.
    for (const SaleLine& line : lines) {
        const int rate = mark44 ? 0 : line.rate;
        // Every item needs its billing indicator, and the schemas know the rates 18,
        // 16 and 0 only. A line without tax at another rate is exempt (its amount counts
        // as exempt); one taxed at another rate cannot be declared.
        if (rate != 18 && rate != 16 && rate != 0 && line.tax > Money())
            throw UserError(QStringLiteral("La línea %1 de la factura %2 (artículo %3) lleva ITBIS a la tasa de %4 %, "
                                           "que el comprobante electrónico no admite (18 %, 16 % o 0 %).")
                                .arg(line.item)
                                .arg(v.number)
                                .arg(line.article)
                                .arg(rate));
    }
    const EcfTaxTotals& totals = amounts.totals;
    // The special-regime schema (44) has no tax total.
    const bool writesTaxTotal = WrittenAboveZero(amounts.tax) && v.ecfType != 44;

    auto sums = header->Get_Totales();
    if (v.ecfType == 46) {
        // An export: everything at the 0 % rate.
        sums->Set_MontoGravadoTotal(netText);
        sums->Set_MontoGravadoI3(netText);
        sums->Set_ITBIS3(0);
        sums->Set_TotalITBIS(QStringLiteral("0.00"));
        sums->Set_TotalITBIS3(QStringLiteral("0.00"));
        sums->Set_MontoTotal(netText);
    } else {
        WriteEcfTaxTotals(sums, totals, amounts.tax, writesTaxTotal);
        sums->Set_MontoTotal(netText);
    }

    // The same totals in the invoice's currency, those the totals above write.
    if (otherCurrency)
        WriteEcfOtherCurrency(header, v.currency, v.rate, totals, amounts.tax, writesTaxTotal,
                              {own.totals, own.tax, own.total}, v.ecfType == 46);

    // Items, numbered from 1 in item order. With amount indicator 0 (and on a
    // special-regime invoice) an item is written without ITBIS: its saved price, its
    // discount, and its saved subtotal (price times quantity less the discount) as its
    // amount, the same amounts the totals above add up by indicator. With indicator 1
    // (and on an export, whose totals are its lines' totals) the price and the amount
    // include the line's ITBIS. An export's items are all at the 0 % rate, the one
    // indicator its totals declare.
    const bool itemsWithoutItbis =
        mark44 || (v.ecfType != 46 && v.transparentItbis == QLatin1String("N"));
    // The schema of type 47 has no item discount.
    const bool writesDiscount = v.ecfType != 47;
    for (const SaleLine& line : lines) {
        if (!mark44 && line.quantity.isZero())
            throw UserError(QStringLiteral("La línea %1 de la factura %2 (artículo %3) tiene cantidad 0: no se "
                                           "puede calcular su precio unitario.")
                                .arg(line.item)
                                .arg(v.number)
                                .arg(line.article));
    }
    const QList<EcfItemFigures> writtenItems = ItemFigures(v, lines, amounts, mark44, itemsWithoutItbis);
    const QList<EcfItemFigures> ownItems =
        otherCurrency ? ItemFigures(v, lines, own, mark44, itemsWithoutItbis) : QList<EcfItemFigures>();
    auto items = root->Get_DetallesItems();
    int number = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SaleLine& line = lines.at(i);
        const EcfItemFigures& written = writtenItems.at(i);

        auto item = items->Add();
        item->Set_NumeroLinea(++number);
        item->Set_IndicadorFacturacion(ItemIndicator(v, line, mark44));
        item->Set_NombreItem(ElementText("NombreItem", line.description));
        item->Set_IndicadorBienoServicio(1);
        item->Set_CantidadItem(written.quantity);
        item->Set_UnidadMedida(QStringLiteral("43"));
        item->Set_PrecioUnitarioItem(written.price);
        if (writesDiscount && WrittenAboveZero(written.discount))
            item->Set_DescuentoMonto(AmountText(written.discount));
        if (otherCurrency) {
            const EcfItemFigures& inOwn = ownItems.at(i);
            WriteEcfOtherCurrencyItem(item, inOwn.price, inOwn.discount, writesDiscount, inOwn.amount);
        }
        item->Set_MontoItem(AmountText(written.amount));
    }

    root->Set_FechaHoraFirma(v.issueDate + QLatin1Char(' ') + v.signatureTime);
    DeclareSchemaNamespaces(root);
}

// The consumer summary: its amounts (`amounts`) in the company's currency; it has no
// group for another currency.
void FillSummaryDocument(const ecf_model::RFCE32v102::IXMLRFCE& root, const EcfIssueValues& v,
                         const QList<PaymentForm>& payments, const DocumentAmounts& amounts)
{
    root->OwnerDocument()->SetEncoding(QStringLiteral("utf-8"));
    auto header = root->Get_Encabezado();
    header->Set_Version(QStringLiteral("1.0"));

    // Identification: no payment due date, also for a credit invoice.
    auto id = header->Get_IdDoc();
    id->Set_TipoeCF(v.ecfType);
    id->Set_eNCF(v.encf.trimmed());
    id->Set_TipoIngresos(QStringLiteral("01"));
    id->Set_TipoPago(v.paymentKind);
    if (!payments.isEmpty()) {
        auto table = id->Get_TablaFormasPago();
        for (const PaymentForm& payment : payments) {
            auto form = table->Add();
            form->Set_FormaPago(payment.code);
            form->Set_MontoPago(AmountText(payment.amount));
        }
    }

    auto issuer = header->Get_Emisor();
    const QString issuerRnc = CutTaxId(v.issuerRnc);
    const QString issuerName = ElementText("RazonSocialEmisor", v.issuerName);
    if (!issuerRnc.isEmpty())
        issuer->Set_RNCEmisor(issuerRnc);
    if (!issuerName.isEmpty())
        issuer->Set_RazonSocialEmisor(issuerName);
    issuer->Set_FechaEmision(v.issueDate.trimmed());

    // The summary carries no buyer data; its schema still requires the element.
    header->Get_Comprador();

    // Totals as the full e-CF writes them (LineAmounts): the bases are the line
    // amounts after discounts (a taxed line's subtotal; an untaxed line's subtotal is
    // exempt), so that the bases, the exempt amount and the tax add up to the total.
    auto sums = header->Get_Totales();
    WriteEcfTaxTotals(sums, amounts.totals, amounts.tax);
    sums->Set_MontoTotal(AmountText(amounts.total));

    header->Set_CodigoSeguridadeCF(v.securityCode.trimmed());
    DeclareSchemaNamespaces(root);
}

}  // namespace

Money EcfTotalInCompanyCurrency(Database& db, const EcfIssueValues& v)
{
    if (!WrittenInCompanyCurrency(v))
        return v.invoiceNet;
    const bool mark44 = v.ecfTypeMark.trimmed() == QLatin1String("44");
    return LineAmounts(v, ReadInvoiceLines(db, v), mark44, true).total;
}

bool IsSummarisedConsumerInvoice(const EcfIssueValues& v)
{
    return v.ecfType == 32 && v.invoiceTotal < Money::fromWhole(250000);
}

QString WithoutXmlForbiddenCharacters(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                kept.append(c);
                kept.append(text.at(++i));
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        kept.append(c);
    }
    return kept;
}

FilledEcfDocument FillInvoiceEcf(SessionContext ctx, EcfIssueValues& v, MissingCustomerMessage missingCustomer,
                                 [[maybe_unused]] EcfIssuingScreen screen)
{
    // A tax-credit invoice names its buyer: its schema requires both the RNC and the name.
    if (v.ecfType == 31 && (v.buyerTaxId.trimmed().isEmpty() || ElementText(v.customerName).isEmpty()))
        throw UserError(
            QStringLiteral("STOP!!! Un comprobante de crédito fiscal (E31) requiere el RNC y el nombre del comprador."));
    // Special-regime (44) and export (46) invoices name their buyer as well.
    if (v.ecfType == 44 && ElementText(v.customerName).isEmpty())
        throw UserError(
            QStringLiteral("STOP!!! Un comprobante de regímenes especiales (E44) requiere el nombre del comprador."));
    if (v.ecfType == 46 && ElementText(v.customerName).isEmpty())
        throw UserError(
            QStringLiteral("STOP!!! Un comprobante de exportaciones (E46) requiere el nombre del comprador."));

    RequireEcfCurrency(v.currency, v.companyCurrency);
    const bool summarised = IsSummarisedConsumerInvoice(v);
    RequireFolder(v.settings.folder, kEcfFolder);
    if (summarised)
        RequireFolder(v.settings.folder250, kSummaryFolder);

    v.issuerRnc = CutTaxId(v.issuerRnc);
    v.buyerTaxId = CutTaxId(v.buyerTaxId);

    const BuyerDetails buyer = ReadBuyerDetails(ctx, v, missingCustomer);
    const QList<SaleLine> lines = ReadInvoiceLines(ctx.db, v);
    const bool mark44 = v.ecfTypeMark.trimmed() == QLatin1String("44");
    const DocumentAmounts amounts = LineAmounts(v, lines, mark44, true);
    const DocumentAmounts own = LineAmounts(v, lines, mark44, false);
    const QList<PaymentForm> payments = DeclaredPaymentForms(ctx.db, v, amounts.total);

    const QString name = EcfFileName(v.issuerRnc, v.encf);
    FilledEcfDocument filled;
    try {
        auto root = ecf_model::NewECF31();
        FillInvoiceDocument(root, v, payments, buyer, lines, amounts, own);
        filled.document = root->OwnerDocument();
        filled.xml = filled.document->SaveToXML();
    } catch (const ecf_model::XmlError& error) {
        ThrowDocumentError(error);
    }

    v.ecfFilePath = EcfFilePath(v.settings.folder, name);
    v.fullEcfCopyPath = summarised ? EcfFilePath(v.settings.folder250, name) : QString();
    v.fullEcfCopyName = summarised ? name : QString();
    v.signatureDateTime = v.issueDate + QLatin1Char(' ') + v.signatureTime;
    v.signatureDateText = v.signatureDateTime;
    v.totalAmountText = AmountText(amounts.total);
    return filled;
}

void GeneraFacturaXML_Local_E31(SessionContext ctx, EcfIssueValues& v, MissingCustomerMessage missingCustomer,
                                EcfIssuingScreen screen)
{
    // The values that tell what was written change only once it was.
    EcfIssueValues filledValues = v;
    const FilledEcfDocument filled = FillInvoiceEcf(ctx, filledValues, missingCustomer, screen);
    v.issuerRnc = filledValues.issuerRnc;
    v.buyerTaxId = filledValues.buyerTaxId;
    try {
        filled.document->SaveToFile(filledValues.ecfFilePath);
        if (!filledValues.fullEcfCopyPath.isEmpty())
            filled.document->SaveToFile(filledValues.fullEcfCopyPath);
    } catch (const ecf_model::XmlError& error) {
        ThrowDocumentError(error);
    }
    v = filledValues;
}

FilledEcfDocument FillConsumerSummary(SessionContext ctx, EcfIssueValues& v)
{
    RequireEcfCurrency(v.currency, v.companyCurrency);
    RequireFolder(v.settings.folder, kEcfFolder);
    const DocumentAmounts amounts = LineAmounts(v, ReadInvoiceLines(ctx.db, v), false, true);
    const QList<PaymentForm> payments = DeclaredPaymentForms(ctx.db, v, amounts.total);

    FilledEcfDocument filled;
    try {
        auto root = ecf_model::NewRFCE();
        FillSummaryDocument(root, v, payments, amounts);
        filled.document = root->OwnerDocument();
        filled.xml = filled.document->SaveToXML();
    } catch (const ecf_model::XmlError& error) {
        ThrowDocumentError(error);
    }
    // The name the invoice filler wrote the full e-CF under (its RNC cut to 11).
    v.ecfFilePath = EcfFilePath(v.settings.folder, EcfFileName(CutTaxId(v.issuerRnc), v.encf));
    v.totalAmountText = AmountText(amounts.total);
    return filled;
}

void GeneraXMLResumenFCE(SessionContext ctx, EcfIssueValues& v)
{
    EcfIssueValues filledValues = v;
    const FilledEcfDocument filled = FillConsumerSummary(ctx, filledValues);
    try {
        filled.document->SaveToFile(filledValues.ecfFilePath);
    } catch (const ecf_model::XmlError& error) {
        ThrowDocumentError(error);
    }
    v = filledValues;
}

bool InvoiceEcfFillerWritesType(int ecfType)
{
    return ecfType == 31 || ecfType == 32 || ecfType == 44 || ecfType == 45 || ecfType == 46;
}

}  // namespace quorbit
