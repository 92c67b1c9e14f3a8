/*
 * Lays out the receipt reports once, then fills them in for one receipt at a time and renders
 * them. The constructor builds bands whose fields read a column of the record by name and whose
 * empty labels wait for a caption. Each render method finds those components by name, sets the
 * captions and visibility that depend on the receipt or on the values worked out beforehand, and
 * passes the records to the layout. The layouts are members and keep what the last render set, so
 * a property changed for one receipt has to be set again for the next.
 */
#include "receivables/ReceiptPrintLayouts.h"

#include "output/LayoutComponents.h"

namespace quorbit {

namespace {

using layout::field;
using layout::label;
using layout::memo;

// Half a letter sheet in height: 5.5 in x 25.4 = 139.7 mm. The three layouts start with it, and
// renderDetailed replaces it on its own layout with the height of the print.
constexpr double kHalfLetterMm = 139.7;
constexpr double kWide = 203.2;  // 8.5 in inside 6.35 mm margins
const QString kAmount = QStringLiteral("#,0.00");
const QString kLineAmount = QStringLiteral("#,###,##0.00");
const QString kPaymentAmount = QStringLiteral("###,##0.00");
// Serves as the mask of the date fields and as the QDate::toString format of the print date, so it
// has to stay valid for both.
const QString kDate = QStringLiteral("dd/MM/yyyy");
const auto kLeft = ReportAlign::Left;
const auto kRight = ReportAlign::Right;
const auto kCenter = ReportAlign::Center;

// Gives the separators and the signature lines the same last argument, so their look is changed in
// one place.
ReportComponent rule(const QString& name, double x, double y, double w) { return layout::rule(name, x, y, w, 0.2); }

// The margins leave 215.9 - 2 x 6.35 = 203.2 mm of width, which is kWide. A change of paper or
// margins here needs the same change there, or the right-aligned parts no longer end at the
// margin.
ReportPageSetup widePage(double heightMm) { return {QSizeF(215.9, heightMm), {6.35, 6.35, 6.35, 6.35}, false}; }

// The receipt's currency and an amount: "DOP$1,234.50".
QString CurrencyAmount(const Row& header, const Money& amount)
{
    // The currency code is trimmed so that padding in the column does not come between it and the
    // sign.
    return header.text(QStringLiteral("mon_codigo")).trimmed() + QLatin1Char('$') + amount.toText(2);
}

}  // namespace

// Takes the band down to the row at 29 mm; both reports place their own parts from 35 mm on. The
// suffix is what the render methods rely on: "1" gives dbCia_Descripcion1 and lblCobCodigo1 in the
// detailed report, and "3" gives the same pair in the summary report.
void AddReceiptHeading(ReportBand& band, const QString& n)
{
    band.add(field("dbCia_Descripcion" + n, "cia_descripcion", 0, 0, kWide, {}, kCenter, true, 12));
    band.add(field("dbLoc_Descripcion" + n, "loc_descripcion", 0, 6, kWide, {}, kCenter));
    band.add(field("dbLoc_Direccion" + n, "loc_direccion", 0, 10, kWide, {}, kCenter));
    band.add(label("lblTelefono" + n, QStringLiteral("Telefono:"), 55, 14, 15));
    band.add(field("dbLoc_Telefono" + n, "loc_telefono", 70, 14, 35));
    band.add(label("lblFax" + n, QStringLiteral("Fax:"), 110, 14, 8));
    band.add(field("dbLoc_Fax" + n, "loc_fax", 118, 14, 35));
    band.add(field("dbTdo_Descripcion" + n, "tdo_descripcion", 0, 19, kWide, {}, kCenter, true, 10));
    band.add(label("lblNumero" + n, QStringLiteral("Numero:"), 0, 25, 16));
    band.add(field("dbCxc_Codigo" + n, "cxc_codigo", 16, 25, 30, {}, kLeft, true));
    // The date is set against the right edge: the caption runs from 158.2 to 173.2 mm and the
    // value from there to 203.2.
    band.add(label("lblFecha" + n, QStringLiteral("Fecha:"), kWide - 45, 25, 15));
    band.add(field("dbCxc_Fecha" + n, "cxc_fecha", kWide - 30, 25, 30, kDate, kRight));
    band.add(label("lblCobrador" + n, QStringLiteral("Cobrador:"), 0, 29, 16));
    band.add(field("dbCob_Nombre" + n, "cob_nombre", 16, 29, 60));
    // Has no caption yet: the render methods write the collector's code here in brackets, next to
    // the name.
    band.add(label("lblCobCodigo" + n, {}, 76, 29, 20));
}

// `name` is a stem: "Cajero1" gives lnCajero1 for the line and lblCajero1 for its caption, so it
// must differ from the other names of the report. The caption goes 1 mm below the line, and a
// signer's name, where there is one, is placed by the caller 4 mm above it.
void AddSignatureLine(ReportBand& band, const QString& name, const QString& caption, double x, double y, double w)
{
    band.add(rule("ln" + name, x, y, w));
    band.add(label("lbl" + name, caption, x, y + 1, w, kCenter));
}

// m_payments is created in the initializer list because buildDetailed copies that pointer into its
// sub-report component. Both then share one payment layout, which lives as long as either of them
// holds it.
ReceiptPrintLayouts::ReceiptPrintLayouts()
    : m_detailed(QStringLiteral("ppReport1"), widePage(kHalfLetterMm))
    , m_summary(QStringLiteral("ppReport2"), widePage(kHalfLetterMm))
    , m_payments(std::make_shared<ReportLayout>(QStringLiteral("ppSubReport1"), widePage(kHalfLetterMm)))
{
    buildPayments();
    buildDetailed();
    buildSummary();
}

// The payment table that prints inside the detailed receipt. Titles and rows are separate bands
// with the same x positions and widths (Monto is at 74 mm and 30 wide in both), so a column has to
// be moved in both.
void ReceiptPrintLayouts::buildPayments()
{
    ReportLayout& l = *m_payments;
    ReportBand& title = l.addBand(BandKind::Title, QStringLiteral("ppTitleBand2"), 9);
    title.add(label("lblFormaPago", QStringLiteral("Forma de Pago:"), 0, 0, 40, kLeft, true));
    title.add(label("lblTipoFP", QStringLiteral("Tipo"), 0, 4.5, 50, kLeft, true));
    title.add(label("lblMonedaFP", QStringLiteral("Moneda"), 52, 4.5, 20, kLeft, true));
    title.add(label("lblMontoFP", QStringLiteral("Monto"), 74, 4.5, 30, kRight, true));
    title.add(label("lblNumeroLoteFP", QStringLiteral("Numero/Lote"), 110, 4.5, 40, kLeft, true));
    title.add(label("lblAprobacionFP", QStringLiteral("Aprobacion"), 152, 4.5, 40, kLeft, true));

    ReportBand& detail = l.addBand(BandKind::Detail, QStringLiteral("ppDetailBand2"), 4);
    detail.add(field("dbFpa_Descripcion", "fpa_descripcion", 0, 0, 50));
    detail.add(field("dbMon_CodigoFP", "mon_codigo", 52, 0, 20));
    detail.add(field("dbFpa_Monto", "fpa_monto", 74, 0, 30, kPaymentAmount, kRight));
    detail.add(label("lblChk_Numero", {}, 110, 0, 40));
    detail.add(label("lblFpa_Numero_Aprobacion", {}, 152, 0, 40));
    // "N/A" where the row has no cheque or lot number, or no approval.
    detail.beforePrint = [](ReportBand& band, const BandContext& c) {
        // Blank text is settled as 0 before the column is read as a number, so 0 and blank end the
        // same way. A row with chk_numero 4521 and a blank approval prints "4521" and "N/A".
        const Row row(*c.record);
        const qint64 cheque = row.text(QStringLiteral("chk_numero")).trimmed().isEmpty()
                                  ? 0
                                  : row.integer(QStringLiteral("chk_numero"));
        band.component(QStringLiteral("lblChk_Numero")).caption =
            cheque > 0 ? QString::number(cheque) : QStringLiteral("N/A");
        const QString approval = row.text(QStringLiteral("fpa_numero_aprobacion")).trimmed();
        band.component(QStringLiteral("lblFpa_Numero_Aprobacion")).caption =
            approval.isEmpty() ? QStringLiteral("N/A") : approval;
    };
}

// Labels added here without a caption are filled in by renderDetailed, which looks them up by
// name: renaming one means renaming it there too.
void ReceiptPrintLayouts::buildDetailed()
{
    ReportLayout& l = m_detailed;
    ReportBand& header = l.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 82);
    header.growHeight = true;
    AddReceiptHeading(header, QStringLiteral("1"));
    header.add(label("lblDatosCliente1", QStringLiteral("Datos del Cliente"), 0, 35, 60, kLeft, true));
    header.add(field("dbClt_Codigo1", "clt_codigo", 0, 39, 20));
    header.add(label("lblNombreCliente1", {}, 20, 39, 90));
    header.add(label("lblRnc1", QStringLiteral("RNC:"), 0, 43, 10));
    header.add(field("dbClt_Rnc1", "clt_rnc", 10, 43, 40));
    header.add(label("lblTelefonoCliente1", QStringLiteral("Telefono:"), 55, 43, 15));
    header.add(field("dbClt_Telefono1", "clt_telefono", 70, 43, 40));
    header.add(label("lblDireccion1", QStringLiteral("Dirección:"), 0, 47, 16));
    header.add(field("dbClt_Direccion1", "clt_direccion", 16, 47, 100));
    header.add(label("lblDatosDocumento1", QStringLiteral("Datos del Documento"), 120, 35, 60, kLeft, true));
    header.add(label("lblConcepto1", QStringLiteral("Concepto:"), 120, 39, 16));
    header.add(field("dbCxc_Concepto1", "cxc_concepto", 136, 39, kWide - 136));
    header.add(label("lblCapMonto1", QStringLiteral("Monto:"), 120, 43, 16));
    header.add(label("lblMonto1", {}, 136, 43, 40));
    header.add(label("lblUsrAdd1", QStringLiteral("Usr Add:"), 120, 47, 16));
    header.add(field("dbUsr_Codigo_Add1", "usr_codigo_add", 136, 47, 30));
    header.add(label("lblFechaImp1", {}, 120, 51, 20));
    header.add(label("lblCapHora1", QStringLiteral("Hora:"), 142, 51, 10));
    header.add(label("lblHoraImp1", {}, 152, 51, 20));
    header.add(memo(field("dbTdo_Msg_Encabezado1", "tdo_msg_encabezado", 0, 55, kWide, {}, kCenter)));
    // The caption is fixed and renderDetailed just switches it on or off, unlike lblEstado1 beside
    // it, whose text comes from the values.
    header.add(label("lblNulo1", QStringLiteral("***NULO***"), 0, 60, 50, kLeft, true, 12));
    header.add(label("lblEstado1", {}, 60, 60, 40, kLeft, true));
    header.add(label("lblCapTotalPagado1", QStringLiteral("Total pagado a factura:"), 120, 60, 38));
    header.add(label("lblTotalPagado1", {}, 158, 60, 45, kRight));
    // Top of the column titles. The rule below them lands at 72 + 5 = 77 mm, inside the 82 mm of
    // the band. The detail fields repeat these x positions and widths, so both lists change
    // together.
    const double cy = 72;
    header.add(label("lblCapTipo1", QStringLiteral("Tipo"), 0, cy, 18, kLeft, true));
    header.add(label("lblCapFactura1", QStringLiteral("Factura"), 18, cy, 25, kLeft, true));
    header.add(label("lblCapPagare1", QStringLiteral("Pagare"), 43, cy, 22, kLeft, true));
    header.add(label("lblCapPendCuota1", QStringLiteral("Pend Cuota"), 65, cy, 27, kRight, true));
    header.add(label("lblCapMora1", QStringLiteral("Mora"), 92, cy, 25, kRight, true));
    header.add(label("lblCapCobrado1", QStringLiteral("Cobrado"), 117, cy, 27, kRight, true));
    header.add(label("lblCapDescuento1", QStringLiteral("Descuento"), 144, cy, 27, kRight, true));
    header.add(label("lblCapFechaVence1", QStringLiteral("Fecha Vence"), 173, cy, 30.2, kRight, true));
    header.add(rule("lnColumnas1", 0, cy + 5, kWide));

    // One group per receipt (its payment methods below it), one per referenced document.
    ReportBand& receipt = l.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand1"), 0);
    // The two group headers are 0 mm high and print nothing; they are there to declare the breaks.
    // The receipt comes first as the outer group and the document second as the inner one, and the
    // footers are added the other way round, document before receipt.
    receipt.breakField = QStringLiteral("cxc_codigo");
    ReportBand& document = l.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand2"), 0);
    document.breakField = QStringLiteral("documento_referencia");

    ReportBand& detail = l.addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 4.5);
    detail.add(field("dbTdo_Codigo_Referencia1", "tdo_codigo_referencia", 0, 0.25, 18));
    detail.add(field("dbCxc_Codigo_Referencia1", "cxc_codigo_referencia", 18, 0.25, 25));
    detail.add(label("lblPagare1", {}, 43, 0.25, 22));
    detail.add(field("dbDcc_Monto_Pendiente1", "dcc_monto_pendiente", 65, 0.25, 27, kLineAmount, kRight));
    detail.add(field("dbDcc_Cargo1", "dcc_cargo", 92, 0.25, 25, kLineAmount, kRight));
    detail.add(field("dbDcc_Monto1", "dcc_monto", 117, 0.25, 27, kLineAmount, kRight));
    detail.add(field("dbDcc_Descuento1", "dcc_descuento", 144, 0.25, 27, kLineAmount, kRight));
    detail.add(field("dbDcc_Fecha_Vence1", "dcc_fecha_vence", 173, 0.25, 30.2, kDate, kRight));
    // The instalment and how many the invoice has ("02/12").
    detail.beforePrint = [](ReportBand& band, const BandContext& c) {
        // An invoice without a breakdown has an empty fac_cuotas, and its line then reads "02/".
        const Row row(*c.record);
        band.component(QStringLiteral("lblPagare1")).caption =
            row.text(QStringLiteral("pag_codigo_referencia")).trimmed() + QLatin1Char('/') +
            row.text(QStringLiteral("fac_cuotas"));
    };

    // The open balance belongs to the document and comes repeated on its lines, so it is printed
    // in the group's footer, once per document. It stands under the Descuento column, with its
    // caption under Cobrado.
    ReportBand& documentFooter = l.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand2"), 5);
    documentFooter.breakField = QStringLiteral("documento_referencia");
    documentFooter.add(label("lblCapBalanceFactura1", QStringLiteral("Balance Factura:"), 117, 0.5, 27, kRight, true));
    documentFooter.add(field("dbBalanceFactura1", "balance_factura", 144, 0.5, 27, kAmount, kRight, true));

    ReportBand& receiptFooter = l.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand1"), 6);
    receiptFooter.breakField = QStringLiteral("cxc_codigo");
    // The payment sub-report stretches with its rows: the band grows with it, so the
    // summary below never prints over the payments.
    receiptFooter.growHeight = true;
    receiptFooter.add(rule("lnFormaPago1", 0, 0.5, kWide));
    // Placed with a height of 1 mm, since the number of payment rows decides the real one. The
    // rows are not known here: renderDetailed puts them in subReportRows before it renders.
    ReportComponent payments;
    payments.name = QStringLiteral("ppSubReport1");
    payments.kind = ComponentKind::SubReport;
    payments.rectMm = QRectF(0, 1.5, kWide, 1);
    payments.subReport = m_payments;
    receiptFooter.add(payments);

    ReportBand& summary = l.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), 40);
    summary.growHeight = true;
    summary.add(label("lblCapMontoPagado1", QStringLiteral("Monto pagado:"), 120, 2, 38, kLeft, true));
    summary.add(label("lblMontoPagado1", {}, 158, 2, 45, kRight, true));
    summary.add(label("lblCapMoraTotal1", QStringLiteral("Mora:"), 120, 6, 38));
    summary.add(label("lblMoraTotal1", {}, 158, 6, 45, kRight));
    summary.add(label("lblCapBalancePendiente1", QStringLiteral("Balance Pendiente:"), 120, 10, 38));
    summary.add(label("lblBalancePendiente1", {}, 158, 10, 45, kRight));
    summary.add(label("lblCapMoraPendiente1", QStringLiteral("Mora pendiente:"), 120, 14, 38));
    summary.add(label("lblMoraPendiente1", {}, 158, 14, 45, kRight));
    // Three blocks of 60 mm share the width: starting at 0, 71.6 and 143.2 they leave gaps of 11.6
    // mm and end at 203.2. The first two carry a name above the line, and the cashier's is left
    // blank.
    summary.add(label("lblUsuario1", {}, 0, 22, 60, kCenter));
    AddSignatureLine(summary, QStringLiteral("RealizadoPor1"), QStringLiteral("Realizado por"), 0, 26, 60);
    summary.add(label("lblNombreCliente2", {}, 71.6, 22, 60, kCenter));
    AddSignatureLine(summary, QStringLiteral("Cliente1"), QStringLiteral("Cliente"), 71.6, 26, 60);
    AddSignatureLine(summary, QStringLiteral("Cajero1"), QStringLiteral("Cajero"), 143.2, 26, 60);
    summary.add(memo(field("dbTdo_Msg_Pie_Pagina1", "tdo_msg_pie_pagina", 0, 32, kWide, {}, kCenter)));
}

// This layout has no detail band and no groups because it is rendered with a single record. The
// page header therefore holds the body of the receipt, and the summary band holds the closing
// message and the signatures.
void ReceiptPrintLayouts::buildSummary()
{
    ReportLayout& l = m_summary;
    ReportBand& header = l.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand3"), 78);
    header.growHeight = true;
    AddReceiptHeading(header, QStringLiteral("3"));
    header.add(label("lblCliente3", QStringLiteral("Cliente:"), 0, 35, 16));
    header.add(field("dbClt_Codigo3", "clt_codigo", 16, 35, 20));
    header.add(label("lblNombreCliente3", {}, 36, 35, 100));
    header.add(label("lblCedula3", QStringLiteral("Cedula:"), 0, 39, 16));
    header.add(field("dbClt_Cedula3", "clt_cedula", 16, 39, 40));
    header.add(label("lblTelefonoCliente3", QStringLiteral("Telefono:"), 60, 39, 15));
    header.add(field("dbClt_Telefono3", "clt_telefono", 75, 39, 40));
    header.add(memo(field("dbClt_Direccion3", "clt_direccion", 0, 43, kWide)));
    header.add(label("lblConcepto3", QStringLiteral("Concepto:"), 0, 48, 16));
    header.add(memo(field("dbCxc_Concepto3", "cxc_concepto", 16, 48, kWide - 16)));
    header.add(label("lblCapMonto3", QStringLiteral("Monto:"), 0, 53, 16));
    header.add(label("lblMonto3", {}, 16, 53, 50, kLeft, true));
    header.add(label("lblLaSuma3", QStringLiteral("La suma de:"), 0, 57, 20));
    header.add(memo(label("lblMontoLetras3", {}, 20, 57, kWide - 20)));
    header.add(label("lblRealizadoPor3", QStringLiteral("Realizado por:"), 0, 62, 22));
    header.add(field("dbUsr_Codigo_Add3", "usr_codigo_add", 22, 62, 30));
    header.add(label("lblCapFechaImp3", QStringLiteral("Fecha Imp:"), 60, 62, 16));
    header.add(label("lblFechaImp3", {}, 76, 62, 20));
    header.add(label("lblCapHoraImp3", QStringLiteral("Hora Imp:"), 100, 62, 16));
    header.add(label("lblHoraImp3", {}, 116, 62, 20));
    header.add(label("lblVendedor3", {}, 140, 62, kWide - 140));
    header.add(label("lblEstado3", {}, 0, 67, 40, kLeft, true));
    header.add(memo(field("dbTdo_Msg_Encabezado3", "tdo_msg_encabezado", 0, 72, kWide, {}, kCenter)));

    ReportBand& summary = l.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand3"), 24);
    summary.growHeight = true;
    summary.add(memo(field("dbTdo_Msg_Pie_Pagina3", "tdo_msg_pie_pagina", 0, 0, kWide, {}, kCenter)));
    summary.add(label("lblUsuario3", {}, 10, 12, 70, kCenter));
    AddSignatureLine(summary, QStringLiteral("Cajero3"), QStringLiteral("Cajero(a)"), 10, 16, 70);
    // Starting at kWide - 80 = 123.2 mm and 70 wide, this block ends at 193.2, which leaves the
    // same 10 mm at the right as the first block has at the left.
    summary.add(label("lblNombreCliente4", {}, kWide - 80, 12, 70, kCenter));
    AddSignatureLine(summary, QStringLiteral("ClienteFirma3"), QStringLiteral("Cliente"), kWide - 80, 16, 70);
}

// Changes the member layout before rendering it, so two renders on the same object must not
// overlap.
ReportDocument ReceiptPrintLayouts::renderDetailed(const ReceiptPrintData& data, const ReceiptReportValues& v)
{
    ReportLayout& l = m_detailed;
    const Row& h = data.header;
    l.page.sizeMm.setHeight(v.pageHeightMm);
    // The name is hidden and not removed, so the other parts of the heading keep their places
    // whichever way the document type is set.
    l.component(QStringLiteral("dbCia_Descripcion1")).visible = h.flag(QStringLiteral("tdo_imprimir_cia"));
    l.component(QStringLiteral("dbTdo_Descripcion1")).font.underline = v.underlineType;
    l.component(QStringLiteral("lblCobCodigo1")).caption =
        QLatin1Char('(') + h.text(QStringLiteral("cob_codigo")) + QLatin1Char(')');
    l.component(QStringLiteral("lblNombreCliente1")).caption = data.customerName();
    l.component(QStringLiteral("lblNombreCliente2")).caption = data.customerName();
    // "Monto" leaves the late fees out, while "Monto pagado" in the summary band is the whole
    // cxc_monto_original. A receipt of 1,050.00 with 50.00 of fees shows 1,000.00 here, 50.00 as
    // "Mora" and 1,050.00 as paid.
    l.component(QStringLiteral("lblMonto1")).caption = CurrencyAmount(h, h.money(QStringLiteral("monto_sinmora")));
    l.component(QStringLiteral("lblFechaImp1")).caption = v.printedAt.date().toString(kDate);
    l.component(QStringLiteral("lblHoraImp1")).caption = v.printedAt.time().toString(QStringLiteral("hh:mm:ss"));
    l.component(QStringLiteral("lblNulo1")).visible = data.state() == QLatin1String("R");
    l.component(QStringLiteral("lblEstado1")).caption = v.stateLabel;
    l.component(QStringLiteral("lblTotalPagado1")).caption = CurrencyAmount(h, v.paidToInvoice);
    l.band(QStringLiteral("ppGroupFooterBand2")).visible = v.showInvoiceBalance;
    // Emptied first because the layout still holds the payments of the receipt rendered before;
    // without this they would print again together with the new ones.
    l.component(QStringLiteral("ppSubReport1")).subReportRows = {};
    for (const Row& payment : data.payments)
        l.component(QStringLiteral("ppSubReport1")).subReportRows << payment;

    l.component(QStringLiteral("lblMontoPagado1")).caption =
        CurrencyAmount(h, h.money(QStringLiteral("cxc_monto_original")));
    l.component(QStringLiteral("lblMoraTotal1")).caption = data.lateFees().toText(2);
    // The pending late fee needs both switches: with the total balance turned off it stays hidden
    // even where fees are presented.
    const bool fee = v.showTotalBalance && v.showLateFee;
    l.component(QStringLiteral("lblCapMoraPendiente1")).visible = fee;
    l.component(QStringLiteral("lblMoraPendiente1")).visible = fee;
    l.component(QStringLiteral("lblMoraPendiente1")).caption = v.pendingLateFee.toText(2);
    l.component(QStringLiteral("lblCapBalancePendiente1")).visible = v.showTotalBalance;
    l.component(QStringLiteral("lblBalancePendiente1")).visible = v.showTotalBalance;
    l.component(QStringLiteral("lblBalancePendiente1")).caption = v.pendingBalance.toText(2);
    l.component(QStringLiteral("lblUsuario1")).caption = v.userName;

    QList<QVariantMap> rows;
    for (const Row& line : data.lines) {
        // The record starts as a copy of the header and takes the line's columns over it, so a
        // column present in both ends up with the line's value. That lets the heading, the groups
        // and the detail read from one record.
        QVariantMap record = h;
        for (auto it = line.constBegin(); it != line.constEnd(); ++it)
            record.insert(it.key(), it.value());
        rows << record;
    }
    // A receipt without application lines still needs a record for its bands to read, so the
    // header goes in alone.
    if (rows.isEmpty())
        rows << h;
    return l.render(rows);
}

// Works from the header row and the values; the application lines and the payments have no place
// on this report. The page height is not touched either and stays at the one given by the
// constructor.
ReportDocument ReceiptPrintLayouts::renderSummary(const ReceiptPrintData& data, const ReceiptReportValues& v)
{
    ReportLayout& l = m_summary;
    const Row& h = data.header;
    l.component(QStringLiteral("dbCia_Descripcion3")).visible = h.flag(QStringLiteral("tdo_imprimir_cia"));
    l.component(QStringLiteral("lblCobCodigo3")).caption =
        QLatin1Char('(') + h.text(QStringLiteral("cob_codigo")) + QLatin1Char(')');
    l.component(QStringLiteral("lblNombreCliente3")).caption = data.customerName();
    l.component(QStringLiteral("lblNombreCliente4")).caption = data.customerName();
    // Shows the whole original amount, late fees included, through a mask with thousands
    // separators.
    l.component(QStringLiteral("lblMonto3")).caption =
        h.text(QStringLiteral("mon_codigo")).trimmed() + QLatin1Char('$') +
        FormatReportValue(h.money(QStringLiteral("cxc_monto_original")).toVariant(), QStringLiteral("###,###,##0.00"));
    l.component(QStringLiteral("lblMontoLetras3")).caption = v.amountInWords;
    l.component(QStringLiteral("lblFechaImp3")).caption = v.printedAt.date().toString(kDate);
    l.component(QStringLiteral("lblHoraImp3")).caption = v.printedAt.time().toString(QStringLiteral("hh:mm:ss"));
    // Without a seller code the whole label is emptied, so the word "Vendedor:" does not print
    // with nothing after it.
    const QString seller = h.text(QStringLiteral("ven_codigo")).trimmed();
    l.component(QStringLiteral("lblVendedor3")).caption =
        seller.isEmpty() ? QString() : QStringLiteral("Vendedor: ") + h.text(QStringLiteral("ven_nombre"));
    l.component(QStringLiteral("lblEstado3")).caption = v.stateLabel;
    l.component(QStringLiteral("lblUsuario3")).caption = v.userName;
    return l.render({h});
}

}  // namespace quorbit
