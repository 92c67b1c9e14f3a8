/*
 * Draws a return or a credit note on letter paper from the records of qryDatos and a set of values
 * worked out by the caller. The constructor places the components of both layouts once; each
 * render then stores the values, writes them into the captions of the chosen layout and runs it
 * over the records. Component names tie the two halves together: a caption is found by the name it
 * was built with, so a rename has to be made in both. Rendering changes the stored layout and
 * m_values, so renders on one object must follow one another.
 */
#include "returns/ReturnPrintLayouts.h"

#include "output/LayoutComponents.h"

namespace quorbit {

namespace {

using layout::field;
using layout::label;

// 215.9 - 2 x 6.35 = 203.2. Right-hand positions are taken from it, while the column positions are
// plain numbers chosen to end at about 203.
constexpr double kWide = 203.2;  // letter width inside 6.35 mm margins
const QString kAmount = QStringLiteral("#,###,##0.00");
const QString kQuantity = QStringLiteral("#,0.00");
// Used both as a field's format and with QDate::toString, so it has to stay a valid Qt date
// format: capital MM is the month, and 5 March 2024 gives 05/03/2024.
const QString kDate = QStringLiteral("dd/MM/yyyy");
const auto kLeft = ReportAlign::Left;
const auto kRight = ReportAlign::Right;
const auto kCenter = ReportAlign::Center;

ReportComponent rule(const QString& name, double x, double y, double w, double pen = 0.2)
{
    return layout::rule(name, x, y, w, pen);
}

// Starts as a right-aligned label to get its place and size, then changes kind so that it counts
// as a system variable and not as fixed text.
ReportComponent pageNumber(const QString& name, double x, double y, double w)
{
    ReportComponent c = label(name, QStringLiteral("{page}"), x, y, w, kRight);
    c.kind = ComponentKind::SystemVariable;
    return c;
}

// The code is square, so one side serves as width and height, in millimetres. It has no content
// yet: setValues puts the stamp's QR data in its caption.
ReportComponent qrCode(const QString& name, double x, double y, double side)
{
    ReportComponent c;
    c.name = name;
    c.kind = ComponentKind::QrCode;
    c.rectMm = QRectF(x, y, side, side);
    return c;
}

// A signature rule with its caption under it.
void addSignature(ReportBand& band, const QString& name, const QString& caption, double x, double y, double w,
                  bool dotted)
{
    // The flag reaches the rule as its pen width, 0.1 when set and 0.2 otherwise. Both components
    // take their names from one stem: RealizadaPor gives lnRealizadaPor and lblRealizadaPor.
    band.add(rule("ln" + name, x, y, w, dotted ? 0.1 : 0.2));
    band.add(label("lbl" + name, caption, x, y + 1, w, kCenter));
}

// The print's date, time and page at the top right of both reports.
void addPrintStamp(ReportBand& band, double y)
{
    // Captions run from 153.2 to 167.2 and the values from there to the right edge at 203.2, clear
    // of the location's fields, which end at 140. The date and time are left blank for setValues
    // to fill.
    band.add(label("lblFechaImpCap", QStringLiteral("Fecha:"), kWide - 50, y, 14));
    band.add(label("lblFechaImp", {}, kWide - 36, y, 36, kRight));
    band.add(label("lblHoraImpCap", QStringLiteral("Hora:"), kWide - 50, y + 4, 14));
    band.add(label("lblHoraImp", {}, kWide - 36, y + 4, 36, kRight));
    band.add(label("lblPaginaCap", QStringLiteral("Pagina:"), kWide - 50, y + 8, 14));
    band.add(pageNumber("ppSystemVariable1", kWide - 36, y + 8, 36));
}

// Adds one column over the records, giving zero when there are none. Pass it only columns of the
// lines (dde_): a document column is repeated in each record, so a dev_neto of 100.00 on a
// three-line return would come to 300.00.
Money Sum(const ReturnPrintData& data, const QString& column)
{
    Money total;
    for (const Row& row : data.rows)
        total += row.money(column);
    return total;
}

}  // namespace

// The build methods add bands to their layout, so each is called just once, here. Both reports
// have the same name, but each layout has its own components, so names shared between them do not
// clash.
ReturnPrintLayouts::ReturnPrintLayouts()
    : m_return(QStringLiteral("repDevoluciones"), ReportPageSetup::letter())
    , m_creditNote(QStringLiteral("repDevoluciones"), ReportPageSetup::letter())
{
    buildReturn();
    buildCreditNote();
}

// Places the sales return: document data and column captions in the page header, a detail row per
// record, totals and stamp in the summary, signatures in the page footer. Fields name a column of
// qryDatos; labels built with an empty caption wait for setValues.
void ReturnPrintLayouts::buildReturn()
{
    ReportLayout& l = m_return;
    ReportBand& header = l.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand2"), 66);
    header.add(field("dbLoc_Descripcion", "loc_descripcion", 0, 0, 140, {}, kLeft, true, 14));
    header.add(field("dbLoc_Direccion", "loc_direccion", 0, 7, 140));
    header.add(label("lblTelefono", QString::fromUtf8("Teléfono:"), 0, 11, 16));
    header.add(field("dbLoc_Telefono", "loc_telefono", 16, 11, 60));
    addPrintStamp(header, 0);
    header.add(field("dbTdo_Descripcion", "tdo_descripcion", 0, 18, kWide, {}, kCenter, true, 12));
    header.add(label("lblCliente", QStringLiteral("Cliente:"), 0, 26, 18));
    header.add(field("dbClt_Codigo", "clt_codigo", 18, 26, 20));
    header.add(label("lblNombreCliente", {}, 40, 26, 90));
    header.add(label("lblDevolucion", QStringLiteral("Devolucion No.:"), 135, 26, 28));
    header.add(field("dbDev_Codigo", "dev_codigo", 163, 26, 40, {}, kRight, true));
    header.add(label("lblFechaDev", QStringLiteral("Fecha:"), 135, 30, 28));
    header.add(field("dbDev_Fecha", "dev_fecha", 163, 30, 40, kDate, kRight));
    header.add(label("lblFactura", QStringLiteral("Factura No.:"), 135, 34, 28));
    header.add(field("dbFac_Codigo_Referencia", "fac_codigo_referencia", 163, 34, 40, {}, kRight));
    header.add(label("lblncf", {}, 0, 30, 100));
    header.add(label("lblncfafectado", {}, 0, 34, 100));
    header.add(label("lblConcepto", QStringLiteral("Concepto:"), 0, 40, 18));
    // The concept is a memo with 15 mm before the rule at 55. The prefix layout:: still means the
    // namespace inside this class, although it has a member function layout(), because a name
    // before :: is looked up without regard to functions.
    header.add(layout::memo(field("dbDev_Concepto", "dev_concepto", 18, 40, kWide - 18)));
    header.add(rule("lnEncabezado1", 0, 55, kWide));
    header.add(label("lblArticulo", QStringLiteral("Articulo"), 0, 57, 25, kLeft, true));
    header.add(label("lblDescripcion", QStringLiteral("Descripcion"), 27, 57, 90, kLeft, true));
    header.add(label("lblCantidad", QStringLiteral("Cantidad"), 118, 57, 25, kRight, true));
    header.add(label("lblPrecio", QStringLiteral("Precio"), 145, 57, 27, kRight, true));
    header.add(label("lblImporte", QStringLiteral("Importe"), 174, 57, 29, kRight, true));
    header.add(rule("lnEncabezado2", 0, 62, kWide));

    // These columns repeat the positions and widths of the captions in the page header, so move
    // both together. Importe shows dde_bruto, the amount before discount and tax, which is why the
    // column adds up to Valor Bruto and not to Valor Neto.
    ReportBand& detail = l.addBand(BandKind::Detail, QStringLiteral("ppDetailBand2"), 4.5);
    detail.add(field("dbArt_Codigo", "art_codigo", 0, 0, 25));
    detail.add(field("dbArt_Descripcion", "art_descripcion", 27, 0, 90));
    detail.add(field("dbDde_Cantidad", "dde_cantidad", 118, 0, 25, kQuantity, kRight));
    detail.add(field("dbDde_Precio", "dde_precio", 145, 0, 27, kAmount, kRight));
    detail.add(field("dbDde_Bruto", "dde_bruto", 174, 0, 29, kAmount, kRight));

    ReportBand& summary = l.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), 48);
    summary.add(rule("lnTotales", 120, 1, kWide - 120));
    // Each name makes two labels, the caption itself and, with Total appended, the amount that
    // setValues looks up, as in lblValorBrutoTotal. The captions go through fromLatin1, so an
    // accented one would need fromUtf8, as Teléfono has.
    const struct {
        const char* name;
        const char* caption;
    } totals[] = {{"lblValorBruto", "Valor Bruto"},
                  {"lblDescuento", "Descuento"},
                  {"lblImpuesto", "Impuesto"},
                  {"lblValorNeto", "Valor Neto"}};
    // The four totals fall at 3, 7.5, 12 and 16.5, which leaves y at 21 for the currency line
    // below them.
    double y = 3;
    for (const auto& t : totals) {
        summary.add(label(QString::fromLatin1(t.name), QString::fromLatin1(t.caption), 130, y, 40, kLeft, true));
        summary.add(label(QString::fromLatin1(t.name) + QStringLiteral("Total"), {}, 170, y, 33, kRight, true));
        y += 4.5;
    }
    summary.add(label("lblMoneda", {}, 130, y, kWide - 130, kRight, true));
    summary.add(qrCode("pp2DBarCode1", 0, 2, 30));
    summary.add(label("lblCodigoSeguridad", {}, 32, 10, 90));
    summary.add(label("lblFechayfirma", {}, 32, 15, 90));

    ReportBand& footer = l.addBand(BandKind::PageFooter, QStringLiteral("ppFooterBand2"), 16);
    // The user's name stands right above the rule of Realizada Por, with the same left edge and
    // width, so it reads as that signature.
    footer.add(label("lblusuario", {}, 10, 4, 70, kCenter));
    addSignature(footer, QStringLiteral("RealizadaPor"), QStringLiteral("Realizada Por"), 10, 9, 70, false);
    addSignature(footer, QStringLiteral("RecibidoPor"), QStringLiteral("Recibido Por"), 123, 9, 70, false);
}

// Reuses the component names of the return for everything setValues fills in both reports, though
// some sit in other bands. It has no totals block, and setValues tells the two apart by that.
void ReturnPrintLayouts::buildCreditNote()
{
    ReportLayout& l = m_creditNote;
    ReportBand& header = l.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand2"), 60);
    header.add(field("dbLoc_Descripcion", "loc_descripcion", 0, 0, 140, {}, kLeft, true, 14));
    header.add(field("dbLoc_Direccion", "loc_direccion", 0, 7, 140));
    header.add(label("lblTelefono", QString::fromUtf8("Teléfono:"), 0, 11, 16));
    header.add(field("dbLoc_Telefono", "loc_telefono", 16, 11, 60));
    addPrintStamp(header, 0);
    header.add(field("dbTdo_Descripcion", "tdo_descripcion", 0, 18, kWide, {}, kCenter, true, 14));
    header.add(label("lblncf", {}, 0, 26, 100));
    header.add(label("lblNumero", QString::fromUtf8("Número:"), 135, 26, 28));
    header.add(field("dbDev_Codigo", "dev_codigo", 163, 26, 40, {}, kRight, true));
    header.add(label("lblCliente", QStringLiteral("Cliente:"), 0, 31, 18));
    header.add(field("dbClt_Codigo", "clt_codigo", 18, 31, 20));
    header.add(label("lblNombreCliente", {}, 40, 31, 90));
    header.add(label("lblFechaDev", QStringLiteral("Fecha:"), 135, 31, 28));
    header.add(field("dbDev_Fecha", "dev_fecha", 163, 31, 40, kDate, kRight));
    header.add(label("lblConcepto", QStringLiteral("Concepto:"), 0, 36, 18));
    // Here the concept is the article's description, where the return prints dev_concepto.
    header.add(field("dbArt_Descripcion", "art_descripcion", 18, 36, kWide - 18));
    header.add(label("lblMoneda", {}, 135, 41, kWide - 135, kRight, true));
    header.add(rule("lnEncabezado1", 0, 48, kWide));
    header.add(label("lblFacturaAfectada", QStringLiteral("Factura afectada"), 0, 50, 35, kLeft, true));
    header.add(label("lblNcfAfectadoCap", QStringLiteral("NCF Afectado"), 37, 50, 50, kLeft, true));
    header.add(label("lblSubtotal", QStringLiteral("Subtotal"), 90, 50, 35, kRight, true));
    header.add(label("lblItbis", QStringLiteral("Itbis"), 128, 50, 35, kRight, true));
    header.add(label("lblTotal", QStringLiteral("Total"), 166, 50, 37, kRight, true));
    header.add(rule("lnEncabezado2", 0, 55, kWide));

    ReportBand& detail = l.addBand(BandKind::Detail, QStringLiteral("ppDetailBand2"), 4.5);
    detail.add(field("dbFac_Codigo_Referencia", "fac_codigo_referencia", 0, 0, 35));
    // A label inside the detail band, so the same affected NCF appears on each row. The invoice
    // number beside it repeats too, being a column of the document.
    detail.add(label("lblncfafectado", {}, 37, 0, 50));
    detail.add(field("dbDde_Subtotal", "dde_subtotal", 90, 0, 35, kAmount, kRight));
    detail.add(field("dbDde_Impuesto", "dde_impuesto", 128, 0, 35, kAmount, kRight));
    detail.add(field("dbDde_Neto", "dde_neto", 166, 0, 37, kAmount, kRight));

    // Takes no height, since this report keeps its signatures in the summary, after the last row.
    l.addBand(BandKind::PageFooter, QStringLiteral("ppFooterBand2"), 0);

    ReportBand& summary = l.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), 48);
    summary.add(qrCode("pp2DBarCode1", 0, 4, 30));
    summary.add(label("lblCodigoSeguridad", {}, 32, 12, 90));
    summary.add(label("lblFechayfirma", {}, 32, 17, 90));
    // Name at 36, rule at 41 and caption at 42 keep the signature block below the QR code, which
    // ends at 34, and inside the band's 48 mm.
    summary.add(label("lblusuario", {}, 10, 36, 70, kCenter));
    addSignature(summary, QStringLiteral("RealizadaPor"), QStringLiteral("Realizada Por"), 10, 41, 70, true);
    addSignature(summary, QStringLiteral("RecibidoPor"), QStringLiteral("Recibido Por"), 123, 41, 70, true);
}

// Every caption the print sets, on every run: a layout keeps them between renders.
void ReturnPrintLayouts::setValues(ReportLayout& l, const ReturnPrintData& data)
{
    // Reads the member and not a parameter, so render must have stored the values of this run
    // first.
    const ReturnReportValues& v = m_values;
    l.component(QStringLiteral("lblNombreCliente")).caption = v.customerName;
    l.component(QStringLiteral("lblncf")).caption = v.ncfLabel;
    l.component(QStringLiteral("lblncfafectado")).caption = v.affectedNcf;
    l.component(QStringLiteral("lblusuario")).caption = v.createdBy;
    l.component(QStringLiteral("lblMoneda")).caption = v.currency;
    l.component(QStringLiteral("lblFechaImp")).caption = v.printedAt.date().toString(kDate);
    // Without an AM/PM mark hh counts 24 hours, so five past three in the afternoon prints as
    // 15:05:00.
    l.component(QStringLiteral("lblHoraImp")).caption = v.printedAt.time().toString(QStringLiteral("hh:mm:ss"));
    l.component(QStringLiteral("pp2DBarCode1")).caption = v.stamp.qrData;
    l.component(QStringLiteral("lblCodigoSeguridad")).caption =
        QStringLiteral("Codigo de Seguridad : ") + v.stamp.securityCode.trimmed();
    l.component(QStringLiteral("lblFechayfirma")).caption =
        QStringLiteral("Fecha de firma digital : ") + v.stamp.signingDate.trimmed();
    // Only the return has the totals, so this label is searched for with find() and its presence
    // stands for all four; add or remove them as a group. The amounts are summed from the printed
    // lines, not read from the document's own totals, and use the format of the columns: 100.00
    // and 50.25 give 150.25.
    if (ReportComponent* gross = l.find(QStringLiteral("lblValorBrutoTotal"))) {
        gross->caption = FormatReportValue(Sum(data, QStringLiteral("dde_bruto")).toVariant(), kAmount);
        l.component(QStringLiteral("lblDescuentoTotal")).caption =
            FormatReportValue(Sum(data, QStringLiteral("dde_descuento")).toVariant(), kAmount);
        l.component(QStringLiteral("lblImpuestoTotal")).caption =
            FormatReportValue(Sum(data, QStringLiteral("dde_impuesto")).toVariant(), kAmount);
        l.component(QStringLiteral("lblValorNetoTotal")).caption =
            FormatReportValue(Sum(data, QStringLiteral("dde_neto")).toVariant(), kAmount);
    }
}

// Fills the chosen layout and runs it over the records in the order they came, which is the item
// order set by the query.
ReportDocument ReturnPrintLayouts::render(ReturnReportKind kind, const ReturnPrintData& data,
                                          const ReturnReportValues& values)
{
    m_values = values;
    // Taken by reference, so the captions are set on the stored layout itself and stay there after
    // the call; setValues must therefore overwrite each one that varies, even with an empty text,
    // or the previous document's would print again.
    ReportLayout& l = layout(kind);
    setValues(l, data);
    QList<QVariantMap> rows;
    for (const Row& row : data.rows)
        rows << row;
    return l.render(rows);
}

}  // namespace quorbit
