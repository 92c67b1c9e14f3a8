#include "ecf/InvoiceEcfFiller.h"

#include "ecf/EcfFiles.h"
#include "ecf/EcfTextLengths.h"
#include "ecf_model/EcfModel.h"
#include "ecf_model/XmlDocument.h"
#include "ecf_model/XmlErrors.h"
#include "platform/Errors.h"
#include "platform/Money.h"
#include "platform/Prompt.h"

#include <QFileInfo>
#include <QList>
#include <QtDebug>

namespace quorbit {

namespace {

using ecf_model::kXmlSchemaInstanceNamespace;
using ecf_model::kXmlSchemaNamespace;

// Every amount of the documents: two decimals, '.' as decimal point, no thousands
// separator, whatever the workstation's locale ("1234.50").
QString AmountText(Money amount) { return amount.roundTo2Decimals().toPlainText(2); }

// A unit price: rounded to four decimals, the most the schemas take, and written with
// at least two ("250.00", "33.3333"), so that price times quantity gives the line's
// amount to the cent.
QString PriceText(double price)
{
    QString text = Money::fromDouble(price, Rounding::RoundToDecimals(4)).toPlainText(4);
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    return text;
}

// The greater-than-zero tests of the totals look at the amount as written.
bool WrittenAboveZero(Money amount) { return amount.roundTo2Decimals() > Money(); }

// A text from the database or the invoice as an element value: without the
// characters XML cannot carry, then trimmed.
QString ElementText(const QString& text) { return WithoutXmlForbiddenCharacters(text).trimmed(); }

// The same, cut to the length the schemas allow for `element` (the database keeps
// longer texts), and trimmed again where the cut left a blank at the end.
QString ElementText(const char* element, const QString& text)
{
    return CutToEcfLength(element, ElementText(text)).trimmed();
}

// RNC and cédula are written with at most 11 characters.
QString CutTaxId(const QString& taxId)
{
    const QString trimmed = taxId.trimmed();
    return trimmed.length() > 11 ? trimmed.left(11) : trimmed;
}

// The form-of-payment code of the e-CF for a payment method's kind.
int PaymentFormCode(const QString& kind)
{
    if (kind == QLatin1String("EFECTIVO"))
        return 1;
    if (kind == QLatin1String("BANCO"))
        return 2;
    if (kind == QLatin1String("TARJETA"))
        return 3;
    if (kind == QLatin1String("CREDITO"))
        return 4;
    return 8;
}

// The billing indicator of an item: 1 for the 18 % rate, 2 for 16 %, 4 (exempt) for
// the 0 % rate and for an untaxed line at any other rate.
int BillingIndicator(int rate)
{
    if (rate == 18)
        return 1;
    if (rate == 16)
        return 2;
    return 4;
}

struct PaymentForm {
    int code = 8;
    Money amount;
};

// The invoice's payments, in the order they were entered.
QList<PaymentForm> ReadPaymentForms(Database& db, const EcfIssueValues& v)
{
    const QList<Row> rows = db.rows(
        QStringLiteral("SELECT fp.fpa_tipo, fpa.fpa_monto"
                       "  FROM facturas_formas_pago fpa"
                       "  JOIN formas_pago fp ON fp.cia_codigo = fpa.cia_codigo AND fp.fpa_codigo = fpa.fpa_codigo"
                       " WHERE fpa.cia_codigo = ? AND fpa.loc_codigo = ? AND fpa.tdo_codigo = ? AND fpa.fac_codigo = ?"
                       " ORDER BY fpa.fpa_item"),
        {v.company, v.location, v.documentType.trimmed(), v.number});
    QList<PaymentForm> forms;
    for (const Row& row : rows)
        forms.append({PaymentFormCode(row.text(QStringLiteral("fpa_tipo"))), row.money(QStringLiteral("fpa_monto"))});
    return forms;
}

struct InvoiceLine {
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
QList<InvoiceLine> ReadInvoiceLines(Database& db, const EcfIssueValues& v)
{
    const QList<Row> rows = db.rows(
        QStringLiteral("SELECT dfa.dfa_item, dfa.art_codigo, dfa.dfa_porciento_itbis, dfa.dfa_bruto, dfa.dfa_descuento,"
                       "       dfa.dfa_subtotal, dfa.dfa_impuesto, dfa.dfa_neto, dfa.dfa_cantidad, dfa.dfa_precio,"
                       "       art.art_codigo AS articulo_encontrado, art.art_descripcion"
                       "  FROM facturas_detalle dfa"
                       "  LEFT JOIN articulos art ON art.cia_codigo = dfa.cia_codigo AND art.tpi_codigo = dfa.tpi_codigo"
                       "                         AND art.art_codigo = dfa.art_codigo"
                       " WHERE dfa.cia_codigo = ? AND dfa.loc_codigo = ? AND dfa.tdo_codigo = ? AND dfa.fac_codigo = ?"
                       " ORDER BY dfa.dfa_item"),
        {v.company, v.location, v.documentType.trimmed(), v.number});
    QList<InvoiceLine> lines;
    for (const Row& row : rows) {
        InvoiceLine line;
        line.item = row.integer(QStringLiteral("dfa_item"));
        line.article = row.text(QStringLiteral("art_codigo")).trimmed();
        if (row.valueOf(QStringLiteral("articulo_encontrado")).isNull())
            throw UserError(QStringLiteral("La línea %1 de la factura %2 tiene el artículo %3, que no existe en el "
                                           "catálogo de artículos. No se puede generar el comprobante electrónico.")
                                .arg(line.item)
                                .arg(v.number)
                                .arg(line.article));
        line.description = row.text(QStringLiteral("art_descripcion"));
        line.rate = int(row.integer(QStringLiteral("dfa_porciento_itbis")));
        line.gross = row.money(QStringLiteral("dfa_bruto"));
        line.discount = row.money(QStringLiteral("dfa_descuento"));
        line.subtotal = row.money(QStringLiteral("dfa_subtotal"));
        line.tax = row.money(QStringLiteral("dfa_impuesto"));
        line.net = row.money(QStringLiteral("dfa_neto"));
        line.quantity = row.money(QStringLiteral("dfa_cantidad"));
        line.price = row.number(QStringLiteral("dfa_precio"));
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

// The taxable bases, taxes and exempt amount of the lines, by rate (18 % and 16 %).
struct LineTotals {
    Money base18, tax18, base16, tax16, totalBase, exempt;

    void add(int rate, Money base, Money tax)
    {
        if (rate == 18) {
            tax18 = (tax18 + tax).roundTo2Decimals();
            base18 = (base18 + base).roundTo2Decimals();
            totalBase = (totalBase + base).roundTo2Decimals();
        } else if (rate == 16) {
            tax16 = (tax16 + tax).roundTo2Decimals();
            base16 = (base16 + base).roundTo2Decimals();
            totalBase = (totalBase + base).roundTo2Decimals();
        }
    }
};

// A folder the documents are written to: it must be configured and exist.
void RequireFolder(const QString& folder, const QString& what)
{
    if (folder.trimmed().isEmpty())
        throw UserError(QStringLiteral("La carpeta %1 no está configurada en la localidad.").arg(what));
    if (!QFileInfo(folder).isDir())
        throw UserError(QStringLiteral("La carpeta %1 \"%2\" no existe.").arg(what, folder));
}

const QString kEcfFolder = QStringLiteral("de la facturación electrónica");
const QString kSummaryFolder = QStringLiteral("de la facturación electrónica menor a 250 mil");

// The model's and the file's failures as the user's message.
[[noreturn]] void ThrowDocumentError(const ecf_model::XmlError& error)
{
    if (dynamic_cast<const ecf_model::FileCreateError*>(&error))
        throw UserError(QStringLiteral("No se pudo escribir el archivo del comprobante electrónico: %1").arg(error.text()));
    throw UserError(QStringLiteral("No se pudo generar el XML del comprobante electrónico: %1").arg(error.text()));
}

template <class Root>
void DeclareSchemaNamespaces(const Root& root)
{
    root->DeclareNamespace(QStringLiteral("xsi"), QString::fromLatin1(kXmlSchemaInstanceNamespace));
    root->DeclareNamespace(QStringLiteral("xsd"), QString::fromLatin1(kXmlSchemaNamespace));
}

void FillInvoiceDocument(const ecf_model::eCF31v10::IXMLECF& root, const EcfIssueValues& v,
                         const QList<PaymentForm>& payments, const BuyerDetails& buyer,
                         const QList<InvoiceLine>& lines)
{
    const bool mark44 = v.ecfTypeMark.trimmed() == QLatin1String("44");
    const QString taxText = AmountText(v.invoiceTax);
    const QString netText = AmountText(v.invoiceNet);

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

    // Line totals. A special-regime invoice (mark "44") counts every line at rate 0.
    LineTotals totals;
    for (const InvoiceLine& line : lines) {
        const int rate = mark44 ? 0 : line.rate;
        // Every item needs its billing indicator, and the schemas know the rates 18,
        // 16 and 0 only. A line without tax at another rate is exempt (its amount counts
        // as exempt below); one taxed at another rate cannot be declared.
        if (rate != 18 && rate != 16 && rate != 0 && line.tax > Money())
            throw UserError(QStringLiteral("La línea %1 de la factura %2 (artículo %3) lleva ITBIS a la tasa de %4 %, "
                                           "que el comprobante electrónico no admite (18 %, 16 % o 0 %).")
                                .arg(line.item)
                                .arg(v.number)
                                .arg(line.article)
                                .arg(rate));
        Money base;
        if (line.tax > Money()) {
            base = line.subtotal.roundTo2Decimals();
        } else if (v.ecfType != 46) {
            totals.exempt = (totals.exempt + line.subtotal).roundTo2Decimals();
        }
        totals.add(rate, base, line.tax.roundTo2Decimals());
    }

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
        const bool has18 = WrittenAboveZero(totals.tax18);
        const bool has16 = WrittenAboveZero(totals.tax16);
        if (WrittenAboveZero(totals.totalBase))
            sums->Set_MontoGravadoTotal(AmountText(totals.totalBase));
        if (has18)
            sums->Set_MontoGravadoI1(AmountText(totals.base18));
        if (has16)
            sums->Set_MontoGravadoI2(AmountText(totals.base16));
        if (WrittenAboveZero(totals.exempt))
            sums->Set_MontoExento(AmountText(totals.exempt));
        if (has18)
            sums->Set_ITBIS1(18);
        if (has16)
            sums->Set_ITBIS2(16);
        // The special-regime schema (44) has no tax total.
        if (WrittenAboveZero(v.invoiceTax) && v.ecfType != 44)
            sums->Set_TotalITBIS(taxText);
        if (has18)
            sums->Set_TotalITBIS1(AmountText(totals.tax18));
        if (has16)
            sums->Set_TotalITBIS2(AmountText(totals.tax16));
        sums->Set_MontoTotal(netText);
    }

    // Items, numbered from 1 in item order. With amount indicator 0 (and on a
    // special-regime invoice) an item is written without ITBIS: its saved price, its
    // discount, and its saved subtotal (price times quantity less the discount) as its
    // amount, the same amounts the totals above add up by indicator. With indicator 1
    // the price and the amount include the line's ITBIS.
    const bool itemsWithoutItbis =
        mark44 || (v.ecfType != 46 && v.transparentItbis == QLatin1String("N"));
    // The schema of type 47 has no item discount.
    const bool writesDiscount = v.ecfType != 47;
    auto items = root->Get_DetallesItems();
    int number = 0;
    for (const InvoiceLine& line : lines) {
        const int rate = mark44 ? 0 : line.rate;
        if (!mark44 && line.quantity.isZero())
            throw UserError(QStringLiteral("La línea %1 de la factura %2 (artículo %3) tiene cantidad 0: no se "
                                           "puede calcular su precio unitario.")
                                .arg(line.item)
                                .arg(v.number)
                                .arg(line.article));
        QString priceText;
        Money discount;
        Money amount;
        if (itemsWithoutItbis) {
            priceText = PriceText(line.price);
            discount = line.discount.roundTo2Decimals();
            amount = line.subtotal.roundTo2Decimals();
        } else {
            const double quantity = line.quantity.toDouble();
            const Money unitPrice = Money::fromDouble(line.net.toDouble() / quantity, Rounding::RoundTo2Decimals());
            priceText = AmountText(unitPrice);
            // The line amount is the written unit price times the quantity: 3 x 33.33 = 99.99.
            amount = Money::fromProduct(quantity, unitPrice.roundTo2Decimals().toDouble(), Rounding::RoundTo2Decimals());
        }

        auto item = items->Add();
        item->Set_NumeroLinea(++number);
        item->Set_IndicadorFacturacion(BillingIndicator(rate));
        item->Set_NombreItem(ElementText("NombreItem", line.description));
        item->Set_IndicadorBienoServicio(1);
        item->Set_CantidadItem(AmountText(line.quantity));
        item->Set_UnidadMedida(QStringLiteral("43"));
        item->Set_PrecioUnitarioItem(priceText);
        if (writesDiscount && WrittenAboveZero(discount))
            item->Set_DescuentoMonto(AmountText(discount));
        item->Set_MontoItem(AmountText(amount));
    }

    root->Set_FechaHoraFirma(v.issueDate + QLatin1Char(' ') + v.signatureTime);
    DeclareSchemaNamespaces(root);
}

void FillSummaryDocument(const ecf_model::RFCE32v102::IXMLRFCE& root, const EcfIssueValues& v,
                         const QList<PaymentForm>& payments, const QList<InvoiceLine>& lines)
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

    // Totals as the full e-CF writes them: the bases are the line amounts after
    // discounts (a taxed line's subtotal; an untaxed line's subtotal is exempt), so
    // that the bases, the exempt amount and the tax add up to the invoice's total,
    // which comes with its tax from the invoice header.
    LineTotals totals;
    for (const InvoiceLine& line : lines) {
        Money base;
        if (line.tax > Money())
            base = line.subtotal.roundTo2Decimals();
        else if (v.ecfType != 46)
            totals.exempt = (totals.exempt + line.subtotal).roundTo2Decimals();
        totals.add(line.rate, base, line.tax.roundTo2Decimals());
    }
    auto sums = header->Get_Totales();
    const bool has18 = WrittenAboveZero(totals.tax18);
    const bool has16 = WrittenAboveZero(totals.tax16);
    if (WrittenAboveZero(totals.totalBase))
        sums->Set_MontoGravadoTotal(AmountText(totals.totalBase));
    if (has18)
        sums->Set_MontoGravadoI1(AmountText(totals.base18));
    if (has16)
        sums->Set_MontoGravadoI2(AmountText(totals.base16));
    if (WrittenAboveZero(totals.exempt))
        sums->Set_MontoExento(AmountText(totals.exempt));
    if (WrittenAboveZero(v.invoiceTax))
        sums->Set_TotalITBIS(AmountText(v.invoiceTax));
    if (has18)
        sums->Set_TotalITBIS1(AmountText(totals.tax18));
    if (has16)
        sums->Set_TotalITBIS2(AmountText(totals.tax16));
    sums->Set_MontoTotal(AmountText(v.invoiceNet));

    header->Set_CodigoSeguridadeCF(v.securityCode.trimmed());
    DeclareSchemaNamespaces(root);
}

}  // namespace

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

void GeneraFacturaXML_Local_E31(SessionContext ctx, EcfIssueValues& v, MissingCustomerMessage missingCustomer)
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

    const bool summarised = IsSummarisedConsumerInvoice(v);
    RequireFolder(v.settings.folder, kEcfFolder);
    if (summarised)
        RequireFolder(v.settings.folder250, kSummaryFolder);

    v.issuerRnc = CutTaxId(v.issuerRnc);
    v.buyerTaxId = CutTaxId(v.buyerTaxId);

    const QList<PaymentForm> payments = ReadPaymentForms(ctx.db, v);
    const BuyerDetails buyer = ReadBuyerDetails(ctx, v, missingCustomer);
    const QList<InvoiceLine> lines = ReadInvoiceLines(ctx.db, v);

    const QString name = EcfFileName(v.issuerRnc, v.encf);
    const QString mainPath = EcfFilePath(v.settings.folder, name);
    const QString copyPath = summarised ? EcfFilePath(v.settings.folder250, name) : QString();
    try {
        auto root = ecf_model::NewECF31();
        FillInvoiceDocument(root, v, payments, buyer, lines);
        const auto document = root->OwnerDocument();
        document->SaveToFile(mainPath);
        if (summarised)
            document->SaveToFile(copyPath);
    } catch (const ecf_model::XmlError& error) {
        ThrowDocumentError(error);
    }

    v.ecfFilePath = mainPath;
    v.fullEcfCopyPath = copyPath;
    v.fullEcfCopyName = summarised ? name : QString();
    v.signatureDateTime = v.issueDate + QLatin1Char(' ') + v.signatureTime;
    v.signatureDateText = v.signatureDateTime;
    v.totalAmountText = AmountText(v.invoiceNet);
}

void GeneraXMLResumenFCE(SessionContext ctx, EcfIssueValues& v)
{
    RequireFolder(v.settings.folder, kEcfFolder);
    const QList<PaymentForm> payments = ReadPaymentForms(ctx.db, v);
    const QList<InvoiceLine> lines = ReadInvoiceLines(ctx.db, v);

    // The name the invoice filler wrote the full e-CF under (its RNC cut to 11).
    const QString path = EcfFilePath(v.settings.folder, EcfFileName(CutTaxId(v.issuerRnc), v.encf));
    try {
        auto root = ecf_model::NewRFCE();
        FillSummaryDocument(root, v, payments, lines);
        root->OwnerDocument()->SaveToFile(path);
    } catch (const ecf_model::XmlError& error) {
        ThrowDocumentError(error);
    }
    v.ecfFilePath = path;
    v.totalAmountText = AmountText(v.invoiceNet);
}

}  // namespace quorbit
