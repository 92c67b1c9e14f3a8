#include "ecf/CreditNoteEcfFiller.h"

#include "ecf/EcfFiles.h"
#include "ecf/EcfFillerText.h"
#include "ecf/EcfOtherCurrency.h"
#include "ecf/EcfTaxTotals.h"
#include "ecf/EcfIssue.h"
#include "ecf/EcfSchemaCheck.h"
#include "ecf_model/EcfModel.h"
#include "platform/Errors.h"
#include "session/AuditLog.h"
#include "session/TextHelpers.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

namespace quorbit {

namespace {

// Dates as the e-CF writes them.
const QString kDateFormat = QStringLiteral("dd-MM-yyyy");

// A return whose net is at most this much below its invoice's cancels the invoice
// (code 1); one further below corrects its amounts (code 3).
const Money kWholeReturnTolerance = Money::fromWhole(5);

// The modification codes of InformacionReferencia.
constexpr int kCancelsTheInvoice = 1;
constexpr int kCorrectsAmounts = 3;

QString DocumentNoun(CreditDocumentKind kind)
{
    return kind == CreditDocumentKind::CreditNote ? QStringLiteral("la nota de crédito")
                                                  : QStringLiteral("la devolución");
}

// The saved document's header.
struct DocumentHeader {
    qint64 number = 0;
    QString encf;     // dev_ncf
    QDate date;       // dev_fecha
    QString seller;   // ven_codigo
    Money tax;        // dev_impuesto
    Money net;        // dev_neto
    QString currency; // mon_codigo: the invoice's currency, that of the amounts above
    double rate = 1;  // mon_tasa
};

// The referenced invoice, its location and its buyer's identification.
struct ReferencedInvoice {
    QDate date;            // fac_fecha
    QString encf;          // fac_ncf
    Money net;             // fac_neto
    QString customerCode;  // clt_codigo
    QString issuerRnc;     // loc_rnc
    QString issuerName;    // loc_descripcion
    QString issuerAddress; // loc_direccion
    QString buyerId;       // the customer's or walk-in buyer's identification, as stored
};

struct DocumentLine {
    qint64 item = 0;
    QString article;
    QString description;
    int rate = 0;          // dde_porciento_itbis
    double quantity = 0;   // dde_cantidad
    double price = 0;      // dde_precio
    Money discount;        // dde_descuento
    Money subtotal;        // dde_subtotal
    Money tax;             // dde_impuesto
    Money net;             // dde_neto
};

DocumentHeader ReadHeader(SessionContext ctx, const CreditNoteKey& key)
{
    const std::optional<Row> row = ctx.db.row(
        QStringLiteral("SELECT dev_codigo, dev_ncf, dev_fecha, ven_codigo, dev_impuesto, dev_neto, mon_codigo, mon_tasa"
                       "  FROM devoluciones_ventas"
                       " WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND dev_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, key.documentType.trimmed(), key.number});
    if (!row)
        throw UserError(QStringLiteral("Transacción no encontrada. Por favor verifíque.!"));
    DocumentHeader h;
    h.number = row->integer(QStringLiteral("dev_codigo"));
    h.encf = row->text(QStringLiteral("dev_ncf")).trimmed();
    h.date = row->date(QStringLiteral("dev_fecha"));
    h.seller = row->text(QStringLiteral("ven_codigo"));
    h.tax = row->money(QStringLiteral("dev_impuesto"));
    h.net = row->money(QStringLiteral("dev_neto"));
    h.currency = row->text(QStringLiteral("mon_codigo")).trimmed();
    h.rate = row->number(QStringLiteral("mon_tasa"));
    return h;
}

// The buyer of a credit invoice is its customer (an RNC wins over a cédula); that of a
// cash invoice its walk-in record (a passport wins over a cédula).
QString ReadBuyerId(SessionContext ctx, bool creditInvoice, const QString& invoiceType, qint64 invoiceNumber,
                    const QString& customerCode)
{
    const auto preferred = [](const Row& row, const char* first, const char* winner) {
        const QString won = row.text(QString::fromLatin1(winner)).trimmed();
        return won.isEmpty() ? row.text(QString::fromLatin1(first)).trimmed() : won;
    };
    if (creditInvoice) {
        const std::optional<Row> customer =
            ctx.db.row(QStringLiteral("SELECT clt_cedula, clt_rnc FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                       {ctx.session.CurrentCompany, customerCode});
        return customer ? preferred(*customer, "clt_cedula", "clt_rnc") : QString();
    }
    const std::optional<Row> walkIn = ctx.db.row(
        QStringLiteral("SELECT clt_cedula, clt_pasaporte FROM facturas_clientes_contado"
                       " WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, invoiceType, invoiceNumber});
    return walkIn ? preferred(*walkIn, "clt_cedula", "clt_pasaporte") : QString();
}

ReferencedInvoice ReadInvoice(SessionContext ctx, const CreditNoteShownValues& shown)
{
    const QString type = shown.invoiceDocumentType.trimmed();
    bool whole = false;
    const qint64 number = shown.invoiceNumber.trimmed().toLongLong(&whole);
    if (!whole)
        throw UserError(QStringLiteral("El número de la factura de referencia \"%1\" no es un número entero válido.")
                            .arg(shown.invoiceNumber.trimmed()));
    const std::optional<Row> row = ctx.db.row(
        QStringLiteral("SELECT f.fac_fecha, f.fac_ncf, f.fac_neto, f.clt_codigo, l.loc_rnc, l.loc_descripcion,"
                       "       l.loc_direccion, t.tdo_afecta_cxc"
                       "  FROM facturas f"
                       "  JOIN localidades l ON l.cia_codigo = f.cia_codigo AND l.loc_codigo = f.loc_codigo"
                       "  LEFT JOIN tipos_documentos t ON t.cia_codigo = f.cia_codigo AND t.tdo_codigo = f.tdo_codigo"
                       " WHERE f.cia_codigo = ? AND f.loc_codigo = ? AND f.tdo_codigo = ? AND f.fac_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, number});
    if (!row)
        throw UserError(QStringLiteral("La factura de referencia %1 %2 no existe. Por favor verifíque.!")
                            .arg(type)
                            .arg(number));
    ReferencedInvoice inv;
    inv.date = row->date(QStringLiteral("fac_fecha"));
    inv.encf = row->text(QStringLiteral("fac_ncf")).trimmed();
    inv.net = row->money(QStringLiteral("fac_neto"));
    inv.customerCode = row->text(QStringLiteral("clt_codigo")).trimmed();
    inv.issuerRnc = row->text(QStringLiteral("loc_rnc"));
    inv.issuerName = row->text(QStringLiteral("loc_descripcion"));
    inv.issuerAddress = row->text(QStringLiteral("loc_direccion"));
    const bool creditInvoice = row->text(QStringLiteral("tdo_afecta_cxc")).trimmed() == QLatin1String("S");
    inv.buyerId = ReadBuyerId(ctx, creditInvoice, type, number, inv.customerCode);
    return inv;
}

// The document's lines in item order with their articles' descriptions. A line whose
// article is not in the article table cannot be described to the tax authority, and
// leaving it out would understate the document: the fill stops naming it.
QList<DocumentLine> ReadLines(SessionContext ctx, const CreditNoteKey& key, CreditDocumentKind kind)
{
    QSqlQuery query = ctx.db.exec(
        QStringLiteral("SELECT dde.dde_item, dde.art_codigo, dde.dde_porciento_itbis, dde.dde_cantidad, dde.dde_precio,"
                       "       dde.dde_descuento, dde.dde_subtotal, dde.dde_impuesto, dde.dde_neto,"
                       "       art.art_codigo AS articulo_encontrado, art.art_descripcion"
                       "  FROM devoluciones_ventas_detalle dde"
                       "  LEFT JOIN articulos art ON art.cia_codigo = dde.cia_codigo AND art.tpi_codigo = dde.tpi_codigo"
                       "                         AND art.art_codigo = dde.art_codigo"
                       " WHERE dde.cia_codigo = ? AND dde.loc_codigo = ? AND dde.tdo_codigo = ? AND dde.dev_codigo = ?"
                       " ORDER BY dde.dde_item"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, key.documentType.trimmed(), key.number});
    QList<DocumentLine> lines;
    while (query.next()) {
        DocumentLine line;
        line.item = query.value(0).toLongLong();
        line.article = query.value(1).toString().trimmed();
        if (query.value(9).isNull())
            throw UserError(QStringLiteral("La línea %1 de %2 %3 tiene el artículo %4, que no existe en el catálogo de "
                                           "artículos. No se puede generar el comprobante electrónico.")
                                .arg(line.item)
                                .arg(DocumentNoun(kind))
                                .arg(key.number)
                                .arg(line.article));
        line.rate = int(std::lround(query.value(2).toDouble()));
        line.quantity = query.value(3).toDouble();
        line.price = query.value(4).toDouble();
        line.discount = Money::fromVariant(query.value(5));
        line.subtotal = Money::fromVariant(query.value(6));
        line.tax = Money::fromVariant(query.value(7));
        line.net = Money::fromVariant(query.value(8));
        line.description = query.value(10).toString();
        lines.append(line);
    }
    return lines;
}

// The taxable bases, taxes and exempt amount of the lines. A line without tax counts
// as exempt whatever its rate.
EcfTaxTotals LineTotals(const QList<DocumentLine>& lines)
{
    EcfTaxTotals totals;
    for (const DocumentLine& line : lines) {
        Money base;
        if (line.tax > Money())
            base = line.subtotal.roundTo2Decimals();
        else
            totals.addExempt(line.subtotal);
        totals.add(line.rate, base, line.tax.roundTo2Decimals());
    }
    return totals;
}

// The identification of the buyer as the e-CF carries it: an RNC (9 digits) or
// cédula (11), without its dashes, as RNCComprador; anything else (a passport) as
// IdentificadorExtranjero, as stored.
struct BuyerIdentification {
    QString taxId;
    QString foreignId;
};

BuyerIdentification SplitBuyerId(const QString& stored)
{
    static const QRegularExpression taxIdPattern(QStringLiteral("^(?:[0-9]{9}|[0-9]{11})$"));
    const QString clean = StripDashes(stored).trimmed();
    if (clean.isEmpty())
        return {};
    if (taxIdPattern.match(clean).hasMatch())
        return {CutTaxId(clean), QString()};
    return {QString(), ElementText("IdentificadorExtranjero", stored)};
}

// The items as written (EcfItems), as the invoice's e-CF writes them: with the amount
// indicator 1 a price and amount include the ITBIS (the line's net over its quantity,
// to four decimals, and its net); with 0, and against a special-regime (44) invoice,
// the saved price, the discount apart and the subtotal.
QList<EcfItemFigures> ItemFigures(const QList<DocumentLine>& lines, bool amountsWithItbis, bool mark44)
{
    QList<EcfItemLine> items;
    for (const DocumentLine& line : lines)
        items.append({line.quantity, line.price, line.discount, line.subtotal, line.net,
                      BillingIndicator(DeclaredRate(line.rate, line.tax))});
    return EcfItems(items, amountsWithItbis && !mark44);
}

// A document's lines and totals in one currency.
struct DocumentAmounts {
    QList<DocumentLine> lines;
    EcfTaxTotals totals;
    Money tax;    // TotalITBIS
    Money total;  // MontoTotal
};

// The amounts as saved, in the document's currency (its invoice's).
DocumentAmounts SavedAmounts(const DocumentHeader& header, const QList<DocumentLine>& lines)
{
    return {lines, LineTotals(lines), header.tax, header.net};
}

// The amounts converted into the company's currency at `rate`, each line as the
// invoice's e-CF, the 607 and the journal take it (ConvertDocumentLine): its amount
// and discount converted, its tax its rate on that amount, its net the two together,
// its unit price its amount before the discount over its quantity (FittedUnitPrice). The totals add up those
// lines, and the total is the bases, the exempt amount and the taxes.
DocumentAmounts ConvertedAmounts(const QList<DocumentLine>& lines, const DocumentRate& rate)
{
    DocumentAmounts d;
    for (const DocumentLine& line : lines) {
        const LineInCompanyCurrency item = ConvertDocumentLine(line.subtotal, line.discount, line.tax, line.rate, rate);
        DocumentLine converted = line;
        converted.price = FittedUnitPrice(item, line.quantity, InCompanyCurrency(line.price, rate));
        converted.discount = item.discount;
        converted.subtotal = item.amount;
        converted.tax = item.tax;
        converted.net = item.net();
        d.lines.append(converted);
    }
    d.totals = LineTotals(d.lines);
    d.tax = d.totals.tax18 + d.totals.tax16;
    d.total = d.totals.totalBase + d.totals.exempt + d.tax;
    return d;
}

// Everything the fill gathered before it builds the tree.
struct FillInput {
    CreditDocumentKind kind;
    CreditNoteShownValues shown;
    DocumentHeader header;
    ReferencedInvoice invoice;
    QList<DocumentLine> lines;
    BuyerIdentification buyer;
    bool amountsWithItbis = false;  // IndicadorMontoGravado 1
    bool mark44 = false;
    QString sellerCode;
    // The amounts declared (in the company's currency) and, for a document in another
    // currency, the same in its own (OtraMoneda).
    DocumentAmounts declared;
    DocumentAmounts own;
    bool otherCurrency = false;
    DocumentRate rate;
};

void FillDocument(const ecf_model::eCF34v10::IXMLECF& root, const FillInput& in, CreditNoteEcfResult& r)
{
    root->OwnerDocument()->SetEncoding(QStringLiteral("utf-8"));
    auto header = root->Get_Encabezado();
    header->Set_Version(QStringLiteral("1.0"));

    auto id = header->Get_IdDoc();
    id->Set_TipoeCF(r.ecfType);
    id->Set_eNCF(r.encf);
    id->Set_IndicadorNotaCredito(r.creditNoteIndicator);
    id->Set_IndicadorMontoGravado(in.amountsWithItbis ? 1 : 0);
    id->Set_TipoIngresos(QStringLiteral("01"));
    id->Set_TipoPago(1);

    auto issuer = header->Get_Emisor();
    const QString issuerName = ElementText("RazonSocialEmisor", in.invoice.issuerName);
    const QString tradeName = ElementText("NombreComercial", in.invoice.issuerName);
    const QString issuerAddress = ElementText("DireccionEmisor", in.invoice.issuerAddress);
    issuer->Set_RNCEmisor(r.issuerRnc);
    issuer->Set_RazonSocialEmisor(issuerName);
    if (!tradeName.isEmpty())
        issuer->Set_NombreComercial(tradeName);
    if (!issuerAddress.isEmpty())
        issuer->Set_DireccionEmisor(issuerAddress);
    issuer->Set_Municipio(QStringLiteral("010101"));
    issuer->Set_Provincia(QStringLiteral("010000"));
    if (!in.sellerCode.isEmpty())
        issuer->Set_CodigoVendedor(in.sellerCode);
    issuer->Set_NumeroFacturaInterna(QString::number(in.header.number));
    issuer->Set_FechaEmision(r.issueDate);

    auto buyer = header->Get_Comprador();
    const QString buyerName = ElementText("RazonSocialComprador", in.shown.customerName);
    const QString customerCode = ElementText("CodigoInternoComprador", r.invoiceCustomerCode);
    if (!in.buyer.taxId.isEmpty())
        buyer->Set_RNCComprador(in.buyer.taxId);
    if (!in.buyer.foreignId.isEmpty())
        buyer->Set_IdentificadorExtranjero(in.buyer.foreignId);
    if (!buyerName.isEmpty())
        buyer->Set_RazonSocialComprador(buyerName);
    buyer->Set_FechaEntrega(r.issueDate);
    if (!customerCode.isEmpty())
        buyer->Set_CodigoInternoComprador(customerCode);

    auto sums = header->Get_Totales();
    WriteEcfTaxTotals(sums, in.declared.totals, in.declared.tax);
    sums->Set_MontoTotal(r.totalAmountText);
    if (in.otherCurrency)
        WriteEcfOtherCurrency(header, in.header.currency, in.rate, in.declared.totals, in.declared.tax, true,
                              {in.own.totals, in.own.tax, in.own.total});

    const bool creditNote = in.kind == CreditDocumentKind::CreditNote;
    const QList<EcfItemFigures> writtenItems = ItemFigures(in.declared.lines, in.amountsWithItbis, in.mark44);
    const QList<EcfItemFigures> ownItems =
        in.otherCurrency ? ItemFigures(in.own.lines, in.amountsWithItbis, in.mark44) : QList<EcfItemFigures>();
    auto items = root->Get_DetallesItems();
    int number = 0;
    for (qsizetype i = 0; i < in.declared.lines.size(); ++i) {
        const DocumentLine& line = in.declared.lines.at(i);
        const EcfItemFigures& written = writtenItems.at(i);
        auto item = items->Add();
        item->Set_NumeroLinea(++number);
        // A line without tax is exempt, as LineTotals counts it.
        item->Set_IndicadorFacturacion(BillingIndicator(DeclaredRate(line.rate, line.tax)));
        item->Set_NombreItem(ElementText("NombreItem", line.description));
        item->Set_IndicadorBienoServicio(creditNote ? 2 : 1);
        item->Set_CantidadItem(written.quantity);
        item->Set_UnidadMedida(QStringLiteral("43"));
        item->Set_PrecioUnitarioItem(written.price);
        if (WrittenAboveZero(written.discount))
            item->Set_DescuentoMonto(AmountText(written.discount));
        if (in.otherCurrency) {
            const EcfItemFigures& inOwn = ownItems.at(i);
            WriteEcfOtherCurrencyItem(item, inOwn.price, inOwn.discount, true, inOwn.amount);
        }
        item->Set_MontoItem(AmountText(written.amount));
    }

    auto reference = root->Get_InformacionReferencia();
    reference->Set_NCFModificado(r.modifiedNcf);
    reference->Set_FechaNCFModificado(r.invoiceDate.toString(kDateFormat));
    reference->Set_CodigoModificacion(r.modificationCode);
    if (creditNote && !in.lines.isEmpty()) {
        const QString reason = ElementText("RazonModificacion", in.lines.last().description);
        if (!reason.isEmpty())
            reference->Set_RazonModificacion(reason);
    }

    root->Set_FechaHoraFirma(r.signatureDateTime);
    DeclareSchemaNamespaces(root);
}

// Lines the e-CF cannot declare: taxed at a rate it has no indicator for, or (their
// price being their amount over their quantity) of quantity 0.
void RequireWritableLines(const FillInput& in, qint64 number)
{
    for (const DocumentLine& line : in.lines) {
        if (line.rate != 18 && line.rate != 16 && line.rate != 0 && line.tax > Money())
            throw UserError(QStringLiteral("La línea %1 de %2 %3 (artículo %4) lleva ITBIS a la tasa de %5 %, que el "
                                           "comprobante electrónico no admite (18 %, 16 % o 0 %).")
                                .arg(line.item)
                                .arg(DocumentNoun(in.kind))
                                .arg(number)
                                .arg(line.article)
                                .arg(line.rate));
        if (!in.mark44 && line.quantity == 0)
            throw UserError(QStringLiteral("La línea %1 de %2 %3 (artículo %4) tiene cantidad 0: no se puede calcular "
                                           "su precio unitario.")
                                .arg(line.item)
                                .arg(DocumentNoun(in.kind))
                                .arg(number)
                                .arg(line.article));
    }
}

QString SchemaProblemsText(const QString& encf, const QStringList& problems)
{
    QStringList told;
    for (QString problem : problems) {
        if (problem.endsWith(QLatin1Char('.')))
            problem.chop(1);
        if (!problem.isEmpty())
            problem[0] = problem.at(0).toLower();
        told << problem;
    }
    return QStringLiteral("El comprobante electrónico %1 no cumple el formato de la DGII y no fue firmado: %2.")
        .arg(encf, told.join(QStringLiteral("; ")));
}

}  // namespace

FilledCreditNoteEcf FillCreditNoteEcf(SessionContext ctx, const CreditNoteKey& key,
                                      const CreditNoteShownValues& shown, CreditDocumentKind kind)
{
    FillInput in;
    in.kind = kind;
    in.shown = shown;
    in.header = ReadHeader(ctx, key);
    in.invoice = ReadInvoice(ctx, shown);
    in.lines = ReadLines(ctx, key, kind);
    in.buyer = SplitBuyerId(in.invoice.buyerId);
    in.mark44 = shown.invoiceEncf.trimmed().mid(1, 2) == QLatin1String("44");
    in.sellerCode = ElementText("CodigoVendedor", in.header.seller);
    in.amountsWithItbis =
        ctx.db.scalar(QStringLiteral("SELECT par_transparentar_itbis FROM parametros_fac WHERE cia_codigo = ?"),
                      {ctx.session.CurrentCompany})
            .toString() == QLatin1String("S");
    RequireWritableLines(in, key.number);
    // A document against an invoice in another currency is declared in the company's,
    // converted at the invoice's rate, with its own amounts beside (OtraMoneda).
    const QString& companyCurrency = ctx.session.CompanyCurrency;
    in.otherCurrency = IsForeignCurrency(in.header.currency, companyCurrency);
    RequireEcfCurrency(in.header.currency, companyCurrency);
    in.own = SavedAmounts(in.header, in.lines);
    if (in.otherCurrency) {
        in.rate = SavedDocumentRate(ctx.db, in.header.currency, companyCurrency, in.header.rate, in.header.date);
        in.declared = ConvertedAmounts(in.lines, in.rate);
    } else {
        in.declared = in.own;
    }

    FilledCreditNoteEcf out;
    CreditNoteEcfResult& r = out.result;
    const QString shownEncf = shown.encf.trimmed();
    bool ok = false;
    r.ecfType = shownEncf.mid(1, 2).toInt(&ok);
    if (!ok)
        throw UserError(QStringLiteral("'%1' no es un número entero válido.").arg(shownEncf.mid(1, 2)));
    r.encf = in.header.encf;
    r.folder = ReadEcfLocationSettings(ctx).folder;
    RequireFolder(r.folder, kEcfFolder);
    r.issuerRnc = CutTaxId(StripDashes(in.invoice.issuerRnc));
    r.buyerTaxId = in.buyer.taxId;
    r.foreignBuyerId = in.buyer.foreignId;
    r.issueDate = in.header.date.toString(kDateFormat);
    r.signatureDateTime = r.issueDate + QLatin1Char(' ') + ServerTime(ctx);
    r.documentNet = in.declared.total;
    r.totalAmountText = AmountText(in.declared.total);
    r.modificationCode = kind == CreditDocumentKind::CreditNote ||
                                 in.invoice.net.abs() - in.header.net.abs() > kWholeReturnTolerance
                             ? kCorrectsAmounts
                             : kCancelsTheInvoice;
    r.creditNoteIndicator = in.invoice.date.daysTo(in.header.date) > 30 ? 1 : 0;
    r.modifiedNcf = in.invoice.encf;
    r.invoiceDate = in.invoice.date;
    r.invoiceCustomerCode = in.invoice.customerCode;
    r.fileName = EcfFileName(r.issuerRnc, shownEncf);
    r.ecfFilePath = EcfFilePath(r.folder, r.fileName);

    try {
        auto root = ecf_model::NewECF34();
        FillDocument(root, in, r);
        out.filled.document = root->OwnerDocument();
        out.filled.xml = out.filled.document->SaveToXML();
    } catch (const ecf_model::XmlError& error) {
        ThrowDocumentError(error);
    }
    const QStringList problems = EcfSchemaProblems(out.filled.document->xmlDocument(), 34, false);
    if (!problems.isEmpty())
        throw UserError(SchemaProblemsText(r.encf, problems));
    return out;
}

CreditNoteEcfResult GeneraFacturaXML_Local(SessionContext ctx, const CreditNoteKey& key,
                                           const CreditNoteShownValues& shown, CreditDocumentKind kind)
{
    const FilledCreditNoteEcf filled = FillCreditNoteEcf(ctx, key, shown, kind);
    try {
        filled.filled.document->SaveToFile(filled.result.ecfFilePath);
    } catch (const ecf_model::XmlError& error) {
        ThrowDocumentError(error);
    }
    return filled.result;
}

}  // namespace quorbit
