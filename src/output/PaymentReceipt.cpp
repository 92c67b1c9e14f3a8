/*
 * Prints the receipt for an invoice's down payment on half-letter paper, in one of two layouts
 * chosen by a company parameter. LoadPaymentReceipt reads everything about the payment into one
 * record; render() runs a layout over that single record and names the resulting document. Both
 * layouts are built once, in the constructor, with some captions left empty; the page headers'
 * events fill them from the record and, for ppReport2, from the screen values that m_values points
 * to while render() runs. Components are found by name, so a name in a build method must match the
 * one used in the events.
 */
#include "output/PaymentReceipt.h"

#include "output/LayoutComponents.h"
#include "output/PrintedDocumentNames.h"
#include "platform/Database.h"
#include "platform/Row.h"
#include "session/CodeLookups.h"
#include "session/Session.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

using layout::field;
using layout::label;
using layout::memo;

// Fixes the last argument at 0.2, so that the lines of ppReport2 are all drawn alike.
ReportComponent rule(const QString& name, double x, double y, double w)
{
    return layout::rule(name, x, y, w, 0.2);
}

// 215.9 - 2 x 6.35 = 203.2. Change it together with halfLetter(), since right-hand positions and
// widths are computed from it.
constexpr double kWidth = 203.2;  // half letter inside its 6.35 mm margins
const QString kAmount = QStringLiteral("###,###,##0.00");
const QString kDate = QStringLiteral("dd/MM/yyyy");
// Ends in a blank because both layouts append the invoice number directly.
const QString kConcept = QStringLiteral("Pago de inicial para la factura No. ");

// The margins leave 139.7 - 2 x 6.35 = 127 mm of height for the bands.
ReportPageSetup halfLetter()
{
    return {QSizeF(215.9, 139.7), {6.35, 6.35, 6.35, 6.35}, false};
}

// The company and location heading of ppReport2 that a document type printing
// without headings leaves out.
const QStringList kLocationBlock2 = {"dbCia_Descripcion2", "dbLoc_Descripcion2", "dbLoc_Direccion2",
                                     "lblTelefono2",       "dbLoc_Telefono2",    "lblFax2",
                                     "dbLoc_Fax2"};

QString invoiceNumberText(const QVariantMap& record)
{
    return QString::number(Row(record).integer(QStringLiteral("fac_codigo")));
}

}  // namespace

// Names the document after the receivables entry when the record has one, and otherwise after the
// invoice itself.
QString DownPaymentReceiptTitle(const QVariantMap& receipt)
{
    const Row row(receipt);
    const qint64 number = row.integer(QStringLiteral("cxc_codigo"));
    // The title needs both the type and the number, so a zero number or a blank type alone is
    // enough to fall back. Invoice "FC" 12 without an entry is then titled as a "recibo de
    // inicial" with "FC" and 12.
    if (number == 0 || row.text(QStringLiteral("cxc_tdo_codigo")).trimmed().isEmpty())
        return PrintedDocumentTitle({QStringLiteral("recibo de inicial"), false}, row.text(QStringLiteral("tdo_codigo")),
                                    row.integer(QStringLiteral("fac_codigo")));
    return PrintedDocumentTitle(ReceiptKind(), row.text(QStringLiteral("cxc_tdo_codigo")), number);
}

// The joins are all inner: nullopt comes back not only for an unknown invoice but also when it has
// no facturas_desglose row, when that row's receivables type is not in tipos_documentos, or when
// the customer's master row is gone.
std::optional<QVariantMap> LoadPaymentReceipt(SessionContext ctx, const QString& documentType, qint64 number)
{
    // tdo is joined on cxc_tdo_codigo, so the description and messages printed are those of the
    // receivables type, not the invoice's. The customer's name is the one stored on the invoice,
    // while the cédula, telephone and address come from the master row. The amounts and fac_fecha
    // arrive through des.*, so the layouts depend on the column names of facturas_desglose.
    std::optional<Row> row = ctx.db.row(
        QStringLiteral(
            "SELECT cia.cia_descripcion, cia.cia_rnc, loc.loc_descripcion, loc.loc_direccion, loc.loc_telefono, "
            "loc.loc_fax, fac.clt_codigo, fac.clt_nombres, des.*, tdo.tdo_descripcion, tdo.tdo_formato_impresion, "
            "tdo.tdo_msg_pie_pagina, tdo.tdo_msg_encabezado, clt.clt_cedula, clt.clt_telefono, clt.clt_direccion "
            "FROM facturas fac "
            "INNER JOIN companias cia ON cia.cia_codigo = fac.cia_codigo "
            "INNER JOIN localidades loc ON loc.cia_codigo = fac.cia_codigo AND loc.loc_codigo = fac.loc_codigo "
            "INNER JOIN facturas_desglose des ON des.cia_codigo = fac.cia_codigo AND des.loc_codigo = fac.loc_codigo "
            "AND des.tdo_codigo = fac.tdo_codigo AND des.fac_codigo = fac.fac_codigo "
            "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = des.cia_codigo "
            "AND tdo.tdo_codigo = des.cxc_tdo_codigo "
            "INNER JOIN clientes clt ON clt.cia_codigo = fac.cia_codigo AND clt.clt_codigo = fac.clt_codigo "
            "WHERE fac.cia_codigo = ? AND fac.loc_codigo = ? AND fac.tdo_codigo = ? AND fac.fac_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, documentType, number});
    if (!row)
        return std::nullopt;
    return QVariantMap(*row);
}

// An unknown user gives an empty name, and the cashier's line then prints with nothing above it.
QString ReceiptUserName(SessionContext ctx)
{
    const LookupResult user = FindUser(ctx, ctx.session.CurrentUser);
    return user.found() ? user.row->text(QStringLiteral("usr_nombre")) : QString();
}

// Only a capital "P", blanks around it aside, selects repRecibo. An empty text, "p" or another
// value selects ppReport2.
ReceiptLayout ChooseReceiptLayout(const QString& parFormatoFacturaCr)
{
    return parFormatoFacturaCr.trimmed() == QLatin1String("P") ? ReceiptLayout::RepRecibo : ReceiptLayout::PpReport2;
}

// A null parameter turns into an empty text and so ends up as ppReport2.
ReceiptLayout CompanyReceiptLayout(SessionContext ctx)
{
    return ChooseReceiptLayout(
        ctx.db.scalar(QStringLiteral("SELECT par_formato_factura_cr FROM parametros_fac WHERE cia_codigo = ?"),
                      {ctx.session.CurrentCompany})
            .toString());
}

bool PreviewMaximised(ReceiptLayout layout) { return layout == ReceiptLayout::PpReport2; }

// The header events set in the build methods capture this, so the object has to stay at the same
// address for as long as its layouts are used.
PaymentReceiptLayouts::PaymentReceiptLayouts()
    : m_report2(QStringLiteral("ppReport2"), halfLetter()), m_recibo(QStringLiteral("repRecibo"), halfLetter())
{
    buildReport2();
    buildRecibo();
}

// Returns the layout itself, not a copy: what a caller changes on it carries over to later
// renders.
ReportLayout& PaymentReceiptLayouts::layout(ReceiptLayout which)
{
    return which == ReceiptLayout::RepRecibo ? m_recibo : m_report2;
}

// Builds the full layout: heading, one table row and signatures. lblMontoLetras, lblConcepto and
// lblFechaImpValor2 start empty for header2BeforePrint to fill, and lblusuariorecibo for render().
// Positions are in millimetres from the margins.
void PaymentReceiptLayouts::buildReport2()
{
    const auto C = ReportAlign::Center;
    const auto R = ReportAlign::Right;

    ReportBand& header = m_report2.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand3"), 83.9);
    // Goes with the memos in this band (type message, address, amount in words, concept), whose
    // length is not known when the layout is built.
    header.growHeight = true;
    header.beforePrint = [this](ReportBand& band, const BandContext& context) {
        header2BeforePrint(band, *context.record);
    };
    header.add(memo(field("dbTdo_Msg_Encabezado2", "tdo_msg_encabezado", 0, 0, kWidth, {}, C)));
    header.add(field("dbCia_Descripcion2", "cia_descripcion", 30, 5, kWidth - 60, {}, C, true, 12));
    header.add(field("dbLoc_Descripcion2", "loc_descripcion", 40, 11, kWidth - 80, {}, C, true));
    header.add(label("lblFechaImp2", QStringLiteral("Fecha Imp:"), kWidth - 40, 11, 16));
    header.add(label("lblFechaImpValor2", {}, kWidth - 24, 11, 24, R));
    header.add(field("dbLoc_Direccion2", "loc_direccion", 30, 15, kWidth - 60, {}, C));
    header.add(label("lblTelefono2", QStringLiteral("Telefono:"), 55, 19, 15));
    header.add(field("dbLoc_Telefono2", "loc_telefono", 70, 19, 35));
    header.add(label("lblFax2", QStringLiteral("Fax:"), 110, 19, 8));
    header.add(field("dbLoc_Fax2", "loc_fax", 118, 19, 35));
    header.add(field("dbTdo_Descripcion2", "tdo_descripcion", 30, 25, kWidth - 60, {}, C, true, 10));

    // The document and the customer: captions in a 20 mm column, values after them.
    constexpr double kValue = 20;
    header.add(label("lblNumero2", QStringLiteral("Numero: "), 0, 31, kValue));
    header.add(field("dbCxc_Codigo2", "cxc_codigo", kValue, 31, 40, {}, ReportAlign::Left, true));
    header.add(label("lblFecha2", QStringLiteral("Fecha: "), kWidth - 45, 31, 15));
    header.add(field("dbFac_Fecha2", "fac_fecha", kWidth - 30, 31, 30, kDate, R));
    header.add(label("lblCliente2", QStringLiteral("Cliente:"), 0, 36, kValue));
    header.add(field("dbClt_Codigo2", "clt_codigo", kValue, 36, 20));
    // Starts at 20 + 22 = 42 and takes the remaining 161.2 mm, up to the right margin.
    header.add(field("dbClt_Nombres2", "clt_nombres", kValue + 22, 36, kWidth - kValue - 22));
    header.add(label("lblDireccion2", QStringLiteral("Dirección: "), 0, 40, kValue));
    header.add(memo(field("dbClt_Direccion2", "clt_direccion", kValue, 40, kWidth - kValue)));
    header.add(label("lblTelefonoCliente2", QStringLiteral("Telefono: "), 0, 44, kValue));
    header.add(field("dbClt_Telefono2", "clt_telefono", kValue, 44, 45));
    header.add(label("lblCedula2", QStringLiteral("Cedula: "), 70, 44, 15));
    header.add(field("dbClt_Cedula2", "clt_cedula", 85, 44, 45));
    header.add(label("lblLaSuma2", QStringLiteral("la suma de: "), 0, 50, kValue));
    header.add(memo(label("lblMontoLetras", {}, kValue, 50, kWidth - kValue, ReportAlign::Left, true)));
    header.add(label("lblConceptoCap2", QStringLiteral("Concepto: "), 0, 59, kValue));
    header.add(memo(label("lblConcepto", {}, kValue, 59, kWidth - kValue)));

    // Column headings over the detail row.
    struct Column {
        const char* heading;
        const char* detailName;
        const char* detailField;
        double x;
        double width;
    };
    // One entry feeds both the heading in the page header and the cell in the detail band, so the
    // two share x and width and stay aligned. A null detailField marks a fixed caption instead of
    // a field. The last column ends at 161 + 42.2 = 203.2, the full width.
    static const Column columns[] = {
        {"TIPO", "dbTdo_Codigo2", "tdo_codigo", 0, 20},
        {"FACTURA", "dbFac_Codigo2", "fac_codigo", 22, 25},
        {"PAG.", "lblInicial2", nullptr, 49, 20},
        {"MONTO FACTURA", "dbFac_Neto2", "fac_neto", 71, 42},
        {"VALOR RECIBIDO", "dbFac_Inicial2", "fac_inicial", 116, 42},
        {"PENDIENTE", "dbFac_Restante2", "fac_restante", 161, 42.2},
    };
    ReportBand& detail = m_report2.addBand(BandKind::Detail, QStringLiteral("ppDetailBand3"), 5);
    for (int i = 0; i < int(std::size(columns)); ++i) {
        const Column& col = columns[i];
        // Goes by position: entries 3 to 5 are the money columns, right-aligned and, in the detail
        // row, formatted with kAmount. A column inserted before them needs this index moved too.
        const bool amount = i >= 3;
        header.add(label(QStringLiteral("lblColumna%1").arg(i + 1), QString::fromLatin1(col.heading), col.x, 75,
                         col.width, amount ? R : ReportAlign::Left, true));
        if (col.detailField)
            detail.add(field(QString::fromLatin1(col.detailName), QString::fromLatin1(col.detailField), col.x, 0.5,
                             col.width, amount ? kAmount : QString(), amount ? R : ReportAlign::Left));
        else
            detail.add(label(QString::fromLatin1(col.detailName), QStringLiteral("INICIAL"), col.x, 0.5, col.width));
    }
    // Lies between the headings at 75 and the band's end at 83.9, just above the detail row.
    header.add(rule("lnColumnas2", 0, 80, kWidth));

    // The printing user over the cashier's line, the customer's line beside it, and
    // the receivables type's footer message under both.
    ReportBand& footer = m_report2.addBand(BandKind::PageFooter, QStringLiteral("ppFooterBand3"), 24.6);
    constexpr double kSignature = 70;
    // 203.2 - 70 - 10 = 123.2, so the customer's line ends 10 mm from the right edge, as the
    // cashier's starts 10 mm from the left.
    const double customerX = kWidth - kSignature - 10;
    footer.add(label("lblusuariorecibo", {}, 10, 3, kSignature, C));
    footer.add(rule("lnCajero2", 10, 8, kSignature));
    footer.add(label("lblCajero2", QStringLiteral("Cajero(a)"), 10, 9, kSignature, C));
    footer.add(rule("lnCliente2", customerX, 8, kSignature));
    footer.add(label("lblClienteFirma2", QStringLiteral("Cliente"), customerX, 9, kSignature, C));
    footer.add(memo(field("dbTdo_Msg_Pie_Pagina2", "tdo_msg_pie_pagina", 0, 15, kWidth, {}, C)));
}

// Builds the short layout, which reads as running text and has no detail band: the amount, the
// concept and the date all stand in the page header, and only the signature follows.
void PaymentReceiptLayouts::buildRecibo()
{
    const auto C = ReportAlign::Center;

    ReportBand& header = m_recibo.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand5"), 99.2);
    header.growHeight = true;
    header.beforePrint = [this](ReportBand& band, const BandContext& context) {
        header5BeforePrint(band, *context.record);
    };
    header.add(field("dbCia_Descripcion5", "cia_descripcion", 0, 0, kWidth, {}, C, true, 12));
    header.add(field("dbLoc_Descripcion5", "loc_descripcion", 0, 7, kWidth, {}, C, true));
    header.add(field("dbLoc_Direccion5", "loc_direccion", 0, 11, kWidth, {}, C));
    header.add(label("lblTelefono5", QStringLiteral("Telefono:"), 70, 15, 15));
    header.add(field("dbLoc_Telefono5", "loc_telefono", 85, 15, 50));

    header.add(label("lblHemosRecibido5", QStringLiteral("Hemos recibido de :"), 0, 26, 40, ReportAlign::Left, true));
    header.add(memo(field("dbClt_Nombres5", "clt_nombres", 0, 31, kWidth, {}, ReportAlign::Left, true, 10)));
    header.add(label("lblCedula5", QStringLiteral("Cedula:"), 0, 38, 15));
    header.add(field("dbClt_Cedula5", "clt_cedula", 15, 38, 45));
    header.add(label("lblTelefonoCliente5", QStringLiteral("Telefono:"), 70, 38, 15));
    header.add(field("dbClt_Telefono5", "clt_telefono", 85, 38, 45));
    // The figure stands on its own after "RD$"; the words follow on their own line.
    header.add(label("lblLaSuma5", QStringLiteral("la suma de :"), 0, 45, 20));
    header.add(label("lblRD5", QStringLiteral("RD$"), 20, 45, 8, ReportAlign::Left, true));
    header.add(field("dbFac_Inicial5", "fac_inicial", 28, 45, 35, kAmount, ReportAlign::Left, true));
    header.add(memo(label("lblMontoLetras2", {}, 0, 51, kWidth)));
    header.add(label("lblPorConcepto5", QStringLiteral("Por concepto de :"), 0, 62, 40));
    header.add(memo(label("lblConcepto2", {}, 0, 67, kWidth)));
    header.add(label("lblFecha5", QStringLiteral("Fecha:"), 0, 78, 15));
    header.add(field("dbFac_Fecha5", "fac_fecha", 15, 78, 30, kDate));

    // The invoice group (one receipt): its footer carries the cashier's signature.
    // It is kept short enough to print on the receipt's one page under the heading;
    // "-." at its foot marks where the sheet ends.
    ReportBand& group = m_recibo.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand5"), 0);
    // Header and footer must break on the same field to form one group. The header has no height;
    // with a single record the footer prints once.
    group.breakField = QStringLiteral("fac_codigo");
    // 99.2 + 27 = 126.2 of the 127 mm available, so less than a millimetre is left before either
    // band has to shrink for the other.
    ReportBand& footer = m_recibo.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand5"), 27);
    footer.breakField = QStringLiteral("fac_codigo");
    // The signature line is text, 68 hyphens. It shares x, width and centring with the caption
    // below, which keeps the two lined up.
    footer.add(label("lblLineaFirma5", QString(68, QLatin1Char('-')), 0, 6, 110, C));
    footer.add(label("lblFirmaCajero5", QStringLiteral("Firma del Cajero(a)"), 0, 10, 110, C));
    footer.add(label("lblFin5", QStringLiteral("-."), 0, 22, 10));
}

// Fills what ppReport2 cannot take straight from a field. It reads m_values, which is null outside
// render(), so the layout must be run through render() and not directly.
void PaymentReceiptLayouts::header2BeforePrint(ReportBand& band, const QVariantMap& record)
{
    const ReceiptScreenValues& values = *m_values;
    const Money initial = Row(record).money(QStringLiteral("fac_inicial"));
    // Words and figure come from the same Money value, so the two cannot disagree.
    band.component(QStringLiteral("lblMontoLetras")).caption =
        AmountInWords(true, initial) + QStringLiteral("   RD$ ") + initial.toText(2);
    // For invoice 123 this reads "Pago de inicial para la factura No. 123 de fecha " and then the
    // date text exactly as the screen handed it in.
    band.component(QStringLiteral("lblConcepto")).caption =
        kConcept + invoiceNumberText(record) + QStringLiteral(" de fecha ") + values.invoiceDateText;
    // A print date that is not set falls back to today's.
    const QDate printed = values.printDate.isValid() ? values.printDate : QDate::currentDate();
    band.component(QStringLiteral("lblFechaImpValor2")).caption = printed.toString(kDate);

    // A document type printing without headings leaves the location block out; the
    // company's name then follows the location indicator alone.
    const bool headings = values.invoiceTypeHeaders.trimmed().toUpper() != QLatin1String("N");
    // Sets visibility both ways on each run, because the components keep their state and a receipt
    // printed without headings would otherwise leave the next one without them.
    for (const QString& name : kLocationBlock2)
        band.component(name).visible = headings;
    // Must come after the loop, whose list also holds the company's name: this line overrides it
    // whatever the document type says. With type headers "N" and the indicator on, the company
    // prints without its location; with "S" and the indicator off, the location prints without the
    // company.
    band.component(QStringLiteral("dbCia_Descripcion2")).visible = values.locationIndicator;
}

// Shorter than its ppReport2 counterpart because the figure after "RD$" and the date are
// components of their own here. It does not use the screen values.
void PaymentReceiptLayouts::header5BeforePrint(ReportBand& band, const QVariantMap& record)
{
    band.component(QStringLiteral("lblMontoLetras2")).caption =
        AmountInWords(true, Row(record).money(QStringLiteral("fac_inicial")));
    band.component(QStringLiteral("lblConcepto2")).caption = kConcept + invoiceNumberText(record);
}

// Runs the chosen layout for one receipt. The values are borrowed, not copied, and need to live
// only until the call returns.
ReportDocument PaymentReceiptLayouts::render(ReceiptLayout which, const QVariantMap& receipt,
                                             const ReceiptScreenValues& values)
{
    m_values = &values;
    // Holds a reference to the member pointer and clears it on leaving, also when the layout
    // throws, so that m_values never outlives the caller's object.
    struct Reset {
        const ReceiptScreenValues*& values;
        ~Reset() { values = nullptr; }
    } reset{m_values};
    // Set here because ppReport2's page footer has no event of its own. It is done whichever
    // layout runs; repRecibo does not print the user's name.
    m_report2.component(QStringLiteral("lblusuariorecibo")).caption = values.userName;
    // One record in the list means one detail row in ppReport2 and one invoice group in repRecibo.
    ReportDocument doc = layout(which).render({receipt});
    doc.name = DownPaymentReceiptTitle(receipt);
    return doc;
}

}  // namespace quorbit
