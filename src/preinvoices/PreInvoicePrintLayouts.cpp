/*
 * Builds the four pre-invoice layouts (letter, roll, preprinted form and ticket) and fills them
 * with a document's rows. Each builder places its bands and components once, when
 * PreInvoicePrintLayouts is constructed; render then picks a layout, applies the look, passes the
 * rows on as records and names the result. Components are found by name, both in render and in the
 * beforePrint handlers, so a name changed in a builder must be changed there too. The layouts are
 * kept and altered from print to print, so whatever depends on the look or the record has to be
 * set each time, not only when it differs.
 */
#include "preinvoices/PreInvoicePrintLayouts.h"

#include "output/LayoutComponents.h"
#include "output/PrintedDocumentNames.h"
#include "platform/Errors.h"
#include "preinvoices/SaleLetterColumns.h"

namespace quorbit {

namespace {

using layout::field;
using layout::label;

// Also the length of the roll's page, see RollLayout.
constexpr double kLetterHeight = 279.4;
constexpr double kLetterWidth = 203.2;  // letter less two margins of 6.35 mm
constexpr double kRollPaper = 88.9;
constexpr double kRollMargin = 3;
// 88.9 less two margins of 3 leaves 82.9 mm to print on.
constexpr double kRollWidth = kRollPaper - 2 * kRollMargin;
// Has no thousands separator, so that document 12345 does not read as an amount.
const QString kNumber = QStringLiteral("#####0");
const QString kDate = QStringLiteral("dd/MM/yyyy");
const QString kQuantity = QStringLiteral("###,##0.00");
const QString kPrice = QStringLiteral("#,###,##0.00");
const QString kAmount = QStringLiteral("###,###,##0.00");
// Used for amounts that stand inside or right after a text, as in the plan captions and on the
// ticket.
const QString kPlain = QStringLiteral("#,0.00");
const auto kLeft = ReportAlign::Left;
const auto kRight = ReportAlign::Right;
const auto kCenter = ReportAlign::Center;

// Bound to prf_codigo_barra, which the print rows carry as the type followed by the number. The
// roll and the ticket both use it.
ReportComponent barCode(const QString& name, double x, double y, double w, double h)
{
    ReportComponent c;
    c.name = name;
    c.kind = ComponentKind::BarCode128;
    c.field = QStringLiteral("prf_codigo_barra");
    c.rectMm = QRectF(x, y, w, h);
    return c;
}

// The lines' columns, shared with the other sale letters.
constexpr SaleLetterColumns kColumns;

std::unique_ptr<ReportLayout> LetterLayout()
{
    auto l = std::make_unique<ReportLayout>(QStringLiteral("repPrefacturas"), ReportPageSetup::letter());
    ReportBand& header = l->addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 66);
    ReportComponent logo;
    logo.name = QStringLiteral("imgLogo");
    logo.kind = ComponentKind::Image;
    logo.rectMm = QRectF(0, 0, 40, 18);
    // Hidden and without a file until render receives one in the look.
    logo.visible = false;
    header.add(logo);
    // After the name and the column or text come x, y and width in millimetres within the band;
    // format, alignment, bold and font size follow where they are given.
    header.add(field("dbLoc_Descripcion", "loc_descripcion", 45, 0, 113, {}, kCenter, true, 11));
    header.add(field("dbLoc_Direccion", "loc_direccion", 45, 6, 113, {}, kCenter));
    header.add(label("lblLocTelefono", QStringLiteral("Teléfono:"), 45, 10, 15));
    header.add(field("dbLoc_Telefono", "loc_telefono", 60, 10, 40));
    header.add(field("dbLoc_Email", "loc_email", 100, 10, 58));
    header.add(label("lblLocRnc", QStringLiteral("RNC:"), 45, 14, 10));
    header.add(field("dbLoc_Rnc", "loc_rnc", 55, 14, 50));
    header.add(field("dbTdo_Descripcion", "tdo_descripcion", 0, 21, kLetterWidth, {}, kCenter, true, 12));
    header.add(label("lblNumero", QStringLiteral("Número:"), 150, 28, 20));
    // 170 + 33.2 is 203.2, the letter's printable width, so the right-aligned number ends at the
    // margin. The date below uses the same figures.
    header.add(field("dbPrf_Codigo", "prf_codigo", 170, 28, 33.2, kNumber, kRight, true));
    header.add(label("lblFecha", QStringLiteral("Fecha:"), 150, 32, 20));
    header.add(field("dbPrf_Fecha", "prf_fecha", 170, 32, 33.2, kDate, kRight));
    header.add(label("lblVendedor", QStringLiteral("Vendedor:"), 0, 28, 22));
    header.add(field("dbVen_Nombre", "ven_nombre", 22, 28, 120));
    header.add(label("lblCliente", QStringLiteral("Cliente:"), 0, 32, 22, kLeft, true));
    header.add(field("dbNombre_Cliente", "nombre_cliente", 22, 32, 120, {}, kLeft, true));
    header.add(label("lblRncCliente", QStringLiteral("RNC:"), 0, 36, 22));
    header.add(field("dbRnc_Cliente", "rnc_cliente", 22, 36, 60));
    header.add(label("lblDireccion", QStringLiteral("Direccion:"), 0, 40, 22));
    header.add(field("dbDireccion_Cliente", "direccion_cliente", 22, 40, 180));
    header.add(label("lblTelefono", QStringLiteral("Telefono:"), 0, 44, 22));
    header.add(field("dbTelefono_Cliente", "telefono_cliente", 22, 44, 60));
    header.add(label("lblObservacion", QStringLiteral("Observacion:"), 0, 48, 22));
    header.add(field("dbPrf_Concepto", "prf_concepto", 22, 48, 180));
    header.add(label("lblReferencia", QStringLiteral("Referencia:"), 0, 52, 22));
    // Left empty here; the handler below fills it from the record being printed.
    header.add(label("lblReferenciaDocumento", {}, 22, 52, 80));
    // Joins the reference's type and number: "CT" and 15 give "CT - 15". Without a type the
    // caption is emptied, whatever number is stored, so that no lone dash is printed and nothing
    // remains from the document before.
    header.beforePrint = [](ReportBand& band, const BandContext& at) {
        const Row r(*at.record);
        const QString type = r.text(QStringLiteral("tdo_codigo_referencia")).trimmed();
        const QString number = FormatReportValue(r.valueOf(QStringLiteral("prf_codigo_referencia")), kNumber);
        band.component(QStringLiteral("lblReferenciaDocumento")).caption =
            type.isEmpty() ? QString() : type + QStringLiteral(" - ") + number;
    };
    header.add(layout::rule(QStringLiteral("lnTitulos"), 0, 58.5, kLetterWidth, 0.3));
    // The headings take x and width from kColumns, as the detail fields do, so a column changed
    // there moves its title and its values together.
    header.add(label("lblCodigo", QStringLiteral("Codigo"), kColumns.article.x, 60, kColumns.article.w, kLeft, true));
    header.add(label("lblDescripcion", QStringLiteral("Descripcion"), kColumns.description.x, 60,
                     kColumns.description.w, kLeft, true));
    header.add(
        label("lblCantidad", QStringLiteral("Cantidad"), kColumns.quantity.x, 60, kColumns.quantity.w, kRight, true));
    header.add(label("lblPrecio", QStringLiteral("Precio"), kColumns.price.x, 60, kColumns.price.w, kRight, true));
    header.add(label("lblItbis", QStringLiteral("Itbis"), kColumns.itbis.x, 60, kColumns.itbis.w, kRight, true));
    header.add(label("lblImporte", QStringLiteral("Importe"), kColumns.amount.x, 60, kColumns.amount.w, kRight, true));
    header.add(layout::rule(QStringLiteral("lnDetalle"), 0, 64.5, kLetterWidth, 0.3));

    // Grouped by the pre-invoice: its group closes with the footer below.
    l->addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand1"), 0).breakField =
        QStringLiteral("prf_codigo");

    ReportBand& detail = l->addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 4.5);
    // The description is a memo and may need more than one line; the band grows with it.
    detail.growHeight = true;
    detail.add(field("dbArt_Codigo", "art_codigo", kColumns.article.x, 0, kColumns.article.w));
    detail.add(layout::memo(
        field("dbDescripcion", "descripcion_articulo", kColumns.description.x, 0, kColumns.description.w)));
    detail.add(field("dbDpf_Cantidad", "dpf_cantidad", kColumns.quantity.x, 0, kColumns.quantity.w, kQuantity, kRight));
    // The column is only the starting value: render switches this component between dpf_precio and
    // dpf_precio_itbis.
    detail.add(field("dbDpf_Precio", "dpf_precio", kColumns.price.x, 0, kColumns.price.w, kPrice, kRight));
    detail.add(field("dbDpf_Impuesto", "dpf_impuesto", kColumns.itbis.x, 0, kColumns.itbis.w, kPrice, kRight));
    detail.add(field("dbDpf_Neto", "dpf_neto", kColumns.amount.x, 0, kColumns.amount.w, kAmount, kRight));

    // The totals, the payment plan, the footer message and the signatures close each
    // pre-invoice.
    ReportBand& footer = l->addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand1"), 46);
    // Breaks on the same column as the group header, so both belong to the same group.
    footer.breakField = QStringLiteral("prf_codigo");
    footer.add(layout::rule(QStringLiteral("lnTotales"), 120, 1, kLetterWidth - 120, 0.3));
    // Each entry makes three components: caption, currency and amount. The currency labels are
    // named again in beforePrint, which has to know a total added here or its currency stays
    // blank.
    const struct {
        const char* caption;
        const char* captionName;
        const char* currencyName;
        const char* amountName;
        const char* column;
    } totals[] = {
        {"Subtotal:", "lblSubtotal", "lblSubtotalMoneda", "dbPrf_Subtotal", "prf_subtotal"},
        {"ITBIS:", "lblImpuesto", "lblImpuestoMoneda", "dbPrf_Impuesto", "prf_impuesto"},
        {"Total:", "lblTotal", "lblTotalMoneda", "dbPrf_Neto", "prf_neto"},
    };
    // The three totals land at 3, 7.5 and 12, clear of the footer message at 18.
    double y = 3;
    for (const auto& t : totals) {
        footer.add(label(QString::fromLatin1(t.captionName), QString::fromLatin1(t.caption), 125, y, 25, kLeft, true));
        footer.add(label(QString::fromLatin1(t.currencyName), {}, 150, y, 15, kLeft, true));
        footer.add(field(QString::fromLatin1(t.amountName), QString::fromLatin1(t.column), 165, y, 38.2, kAmount,
                         kRight, true));
        y += 4.5;
    }
    // Both plan lines start empty and stand at the height of the first two totals, to their left;
    // beforePrint fills or hides them.
    footer.add(label("lblInicial", {}, 0, 3, 110, kLeft, true));
    footer.add(label("lblCuotas", {}, 0, 7.5, 110, kLeft, true));
    footer.add(layout::memo(field("dbTdo_Msg_Pie_Pagina", "tdo_msg_pie_pagina", 0, 18, kLetterWidth)));
    footer.add(layout::rule(QStringLiteral("lnRealizado"), 0, 38, 70, 0.2));
    footer.add(label("lblRealizado", QStringLiteral("Realizado Por"), 0, 39, 70, kCenter));
    // 133.2 + 70 is 203.2, so the customer's signature line ends at the right margin as the other
    // one begins at the left.
    footer.add(layout::rule(QStringLiteral("lnFirmaCliente"), 133.2, 38, 70, 0.2));
    footer.add(label("lblFirmaCliente", QStringLiteral("Firma del Cliente"), 133.2, 39, 70, kCenter));
    footer.beforePrint = [](ReportBand& band, const BandContext& at) {
        const Row r(*at.record);
        // The sign is put after the currency code: "RD" prints as "RD$" and "US" as "US$".
        const QString currency = r.text(QStringLiteral("mon_codigo")).trimmed() + QLatin1Char('$');
        for (const char* name : {"lblSubtotalMoneda", "lblImpuestoMoneda", "lblTotalMoneda"})
            band.component(QString::fromLatin1(name)).caption = currency;
        const PreInvoicePlanCaptions plan = PreInvoicePaymentPlanCaptions(r);
        ReportComponent& initial = band.component(QStringLiteral("lblInicial"));
        ReportComponent& instalments = band.component(QStringLiteral("lblCuotas"));
        // Set in both directions, because the layout outlives the print: if it were only hidden,
        // one pre-invoice without a plan would take the plan lines away from those printed after
        // it.
        initial.visible = plan.shown;
        instalments.visible = plan.shown;
        initial.caption = plan.initial;
        instalments.caption = plan.instalments;
    };
    return l;
}

std::unique_ptr<ReportLayout> RollLayout()
{
    ReportPageSetup page;
    // The roll is treated as a page of fixed size, so a long document runs over several of them.
    page.sizeMm = QSizeF(kRollPaper, kLetterHeight);
    page.marginsMm = ReportMargins{kRollMargin, kRollMargin, kRollMargin, kRollMargin};
    auto l = std::make_unique<ReportLayout>(QStringLiteral("ppReport1"), page);
    ReportBand& header = l->addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 43);
    header.add(field("dbCia_Descripcion", "cia_descripcion", 0, 0, kRollWidth, {}, kCenter, true, 9));
    header.add(field("dbLoc_Descripcion", "loc_descripcion", 0, 5, kRollWidth, {}, kCenter));
    header.add(label("lblTelefono", QStringLiteral("Teléfono:"), 0, 9, 16));
    header.add(field("dbLoc_Telefono", "loc_telefono", 16, 9, 50));
    header.add(field("dbTdo_Descripcion", "tdo_descripcion", 0, 14, kRollWidth, {}, kCenter, true));
    header.add(label("lblNumero", QStringLiteral("Número:"), 0, 19, 16));
    header.add(field("dbPrf_Codigo", "prf_codigo", 16, 19, 30, kNumber));
    header.add(label("lblFecha", QStringLiteral("Fecha:"), 0, 23, 16));
    header.add(field("dbPrf_Fecha", "prf_fecha", 16, 23, 30, kDate));
    // Empty until render writes the print time into it.
    header.add(label("lblHora", {}, 50, 23, kRollWidth - 50, kRight));
    header.add(label("lblVendedor", QStringLiteral("Vendedor:"), 0, 27, 16));
    header.add(field("dbVen_Nombre", "ven_nombre", 16, 27, kRollWidth - 16));
    header.add(label("lblCliente", QStringLiteral("CLIENTE:"), 0, 31, 16, kLeft, true));
    header.add(field("dbNombre_Cliente", "nombre_cliente", 16, 31, kRollWidth - 16, {}, kLeft, true));
    header.add(layout::rule(QStringLiteral("lnTitulos"), 0, 36, kRollWidth, 0.2));
    // The columns run from 0 to 25, 27 to 52 and 54 to 82.9, with gaps of 2 mm. The detail band
    // repeats these numbers, so a change to one has to be made in both.
    header.add(label("lblCantidad", QStringLiteral("CANTIDAD"), 0, 37, 25, kRight, true));
    header.add(label("lblPrecio", QStringLiteral("PRECIO"), 27, 37, 25, kRight, true));
    header.add(label("lblImporte", QStringLiteral("IMPORTE"), 54, 37, kRollWidth - 54, kRight, true));
    header.add(layout::rule(QStringLiteral("lnDetalle"), 0, 41.5, kRollWidth, 0.2));

    // Each line takes two rows: the description over the whole width and, 4 mm lower, quantity,
    // price and amount.
    ReportBand& detail = l->addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 8.5);
    detail.growHeight = true;
    detail.add(layout::memo(field("dbArt_Descripcion", "art_descripcion", 0, 0, kRollWidth)));
    detail.add(field("dbDpf_Cantidad", "dpf_cantidad", 0, 4, 25, kQuantity, kRight));
    // The roll takes dpf_precio_itbis for every print, where the letter does so only for prices
    // with interest.
    detail.add(field("dbDpf_Precio_Itbis", "dpf_precio_itbis", 27, 4, 25, kPrice, kRight));
    detail.add(field("dbDpf_Neto", "dpf_neto", 54, 4, kRollWidth - 54, kAmount, kRight));

    // The total closes the report in a summary band, so unlike the letter the roll has no group
    // and no break column.
    ReportBand& summary = l->addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), 34);
    summary.add(layout::rule(QStringLiteral("lnTotal"), 0, 1, kRollWidth, 0.2));
    summary.add(label("lblTotal", QStringLiteral("TOTAL:"), 27, 2, 25, kRight, true));
    summary.add(field("dbPrf_Neto", "prf_neto", 54, 2, kRollWidth - 54, kAmount, kRight, true));
    summary.add(label("lblFin", QStringLiteral("***Fin del documento***"), 0, 8, kRollWidth, kCenter));
    // 4 mm are left free on either side: 82.9 less 8 makes a bar code 74.9 wide, centred on the
    // paper.
    summary.add(barCode(QStringLiteral("bcPrf_Codigo_Barra"), 4, 14, kRollWidth - 8, 16));
    return l;
}

std::unique_ptr<ReportLayout> TulexLayout()
{
    // A form printed beforehand: the values only, where its boxes are.
    auto l = std::make_unique<ReportLayout>(QStringLiteral("repTULEX"), ReportPageSetup::letter());
    // The heading belongs to the document's group here, not to a page header as in the letter and
    // the roll.
    ReportBand& header = l->addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand1"), 52);
    header.breakField = QStringLiteral("prf_codigo");
    header.add(field("dbPrf_Fecha", "prf_fecha", 150, 10, 53.2, kDate, kRight));
    header.add(field("dbPrf_Codigo", "prf_codigo", 150, 15, 53.2, kNumber, kRight, true));
    header.add(field("dbTdo_Descripcion", "tdo_descripcion", 0, 24, 120, {}, kLeft, true));
    header.add(field("dbVen_Nombre", "ven_nombre", 0, 29, 120));
    header.add(field("dbClt_Codigo", "clt_codigo", 0, 34, 25));
    header.add(field("dbNombre_Cliente", "nombre_cliente", 27, 34, 150));
    header.add(field("dbDireccion_Cliente", "direccion_cliente", 27, 39, 170));

    ReportBand& detail = l->addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 4.5);
    detail.growHeight = true;
    detail.add(layout::memo(field("dbArt_Descripcion", "art_descripcion", 0, 0, 110)));
    // The columns end at 132, 164 and 203.2, each 2 mm before the next begins. The footer amounts
    // use the last column's x and width, so they stand under the line amounts.
    detail.add(field("dbDpf_Cantidad", "dpf_cantidad", 112, 0, 20, kQuantity, kRight));
    detail.add(field("dbDpf_Precio", "dpf_precio", 134, 0, 30, kPrice, kRight));
    // Lines show dpf_bruto, where the letter and the roll show dpf_neto; the footer accordingly
    // starts from prf_bruto and goes through discount, subtotal and tax to the net total.
    detail.add(field("dbDpf_Bruto", "dpf_bruto", 166, 0, 37.2, kAmount, kRight));

    ReportBand& footer = l->addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand1"), 26);
    footer.breakField = QStringLiteral("prf_codigo");
    footer.add(field("dbPrf_Bruto", "prf_bruto", 166, 2, 37.2, kAmount, kRight));
    // Discount and subtotal are the two amounts that bring their own caption.
    footer.add(label("lblDescuento", QStringLiteral("DESCUENTO:"), 130, 6.5, 34, kRight));
    footer.add(field("dbPrf_Descuento", "prf_descuento", 166, 6.5, 37.2, kAmount, kRight));
    footer.add(label("lblSubtotal", QStringLiteral("SUBTOTAL:"), 130, 11, 34, kRight));
    footer.add(field("dbPrf_Subtotal", "prf_subtotal", 166, 11, 37.2, kAmount, kRight));
    footer.add(field("dbPrf_Impuesto", "prf_impuesto", 166, 15.5, 37.2, kAmount, kRight));
    footer.add(field("dbPrf_Neto", "prf_neto", 166, 20, 37.2, kAmount, kRight, true));
    return l;
}

std::unique_ptr<ReportLayout> TicketLayout()
{
    auto l = std::make_unique<ReportLayout>(QStringLiteral("rPuntoVenta"), ReportPageSetup::letter());
    // The whole ticket is one group header without a detail band, so it comes out once for the
    // pre-invoice and not once per line.
    ReportBand& summary = l->addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand1"), 48);
    summary.breakField = QStringLiteral("prf_codigo");
    summary.add(field("dbCia_Descripcion", "cia_descripcion", 0, 0, kLetterWidth, {}, kCenter, true, 12));
    summary.add(field("dbNombre_Cliente", "nombre_cliente", 0, 8, kLetterWidth, {}, kCenter, false, 10));
    summary.add(label("lblMonto", QStringLiteral("MONTO: RD$"), 60, 15, 40, kRight, true, 10));
    summary.add(field("dbPrf_Neto", "prf_neto", 102, 15, 40, kPlain, kLeft, true, 10));
    // 56.6 + 90 + 56.6 is 203.2, which centres the bar code on the letter.
    summary.add(barCode(QStringLiteral("bcPrf_Codigo_Barra"), 56.6, 23, 90, 20));
    return l;
}

}  // namespace

// Repeats the names the builders give their layouts; a layout renamed in one place has to be
// renamed in the other.
QString PreInvoiceLayoutName(PreInvoiceLayout layout)
{
    switch (layout) {
    case PreInvoiceLayout::Letter:
        return QStringLiteral("repPrefacturas");
    case PreInvoiceLayout::Roll:
        return QStringLiteral("ppReport1");
    case PreInvoiceLayout::Tulex:
        return QStringLiteral("repTULEX");
    case PreInvoiceLayout::Ticket:
        return QStringLiteral("rPuntoVenta");
    }
    // For a value without a case above the name is empty.
    return {};
}

PreInvoicePlanCaptions PreInvoicePaymentPlanCaptions(const Row& header)
{
    PreInvoicePlanCaptions c;
    // An instalment amount of 0 or less means there is no plan to print: the captions go back
    // before shown is set, and the letter hides both lines.
    if (header.money(QStringLiteral("prf_monto_cuota")) <= Money()) return c;
    c.shown = true;
    c.initial =
        QStringLiteral("INICIAL DE RD$ ") + FormatReportValue(header.valueOf(QStringLiteral("prf_inicial")), kPlain);
    // A plan with 200 down and 4 instalments of 200 reads "INICIAL DE RD$ 200.00" and "4 CUOTAS DE
    // RD$ 200.00".
    c.instalments = QString::number(header.integer(QStringLiteral("prf_cantidad_cuotas"))) +
                    QStringLiteral(" CUOTAS DE RD$ ") +
                    FormatReportValue(header.valueOf(QStringLiteral("prf_monto_cuota")), kPlain);
    return c;
}

// All four are built here, whichever is printed later, so that render only has to adjust a
// finished layout.
PreInvoicePrintLayouts::PreInvoicePrintLayouts()
    : m_letter(LetterLayout()), m_roll(RollLayout()), m_tulex(TulexLayout()), m_ticket(TicketLayout())
{
}

// Defined where ReportLayout is a complete type, which std::unique_ptr needs in order to delete
// it.
PreInvoicePrintLayouts::~PreInvoicePrintLayouts() = default;

// Returns the kept layout itself, not a copy: what a caller changes through it is still there at
// the next print.
ReportLayout& PreInvoicePrintLayouts::layout(PreInvoiceLayout which)
{
    switch (which) {
    case PreInvoiceLayout::Letter:
        return *m_letter;
    case PreInvoiceLayout::Roll:
        return *m_roll;
    case PreInvoiceLayout::Tulex:
        return *m_tulex;
    case PreInvoiceLayout::Ticket:
        return *m_ticket;
    }
    return *m_letter;
}

ReportDocument PreInvoicePrintLayouts::render(PreInvoiceLayout which, const QList<Row>& rows,
                                              const PreInvoicePrintLook& look)
{
    // The calls to first() further down need at least one row.
    if (rows.isEmpty())
        throw Refusal(QStringLiteral("Transacción no encontrada.!"));
    ReportLayout& l = layout(which);
    const auto show = [&l](const char* name, bool shown) { l.component(QString::fromLatin1(name)).visible = shown; };
    switch (which) {
    case PreInvoiceLayout::Letter: {
        // The layout is kept between prints: every component a look may hide is set.
        const QStringList standardHidden{"lblPrecio", "lblItbis", "lblSubtotalMoneda", "dbDpf_Precio", "dbDpf_Neto",
                                         "dbPrf_Subtotal"};
        const QStringList withInterestHidden{"lblPrecio", "lblImporte", "dbDpf_Precio", "dbDpf_Neto", "lblTotal",
                                             "dbPrf_Neto"};
        // The lists matter only when the look hides prices. A standard print then drops lblItbis
        // but keeps lblImporte, while one with interest does the opposite.
        const QStringList& hidden = look.pricesWithInterest ? withInterestHidden : standardHidden;
        // Going through both lists brings back what an earlier print hid: lblItbis, hidden by a
        // standard print without prices, is shown again by one with interest, because the list in
        // force does not name it. A component in both lists gets the same value twice. With
        // showPrices set, everything named becomes visible.
        for (const QStringList* names : {&standardHidden, &withInterestHidden})
            for (const QString& name : *names)
                l.component(name).visible = look.showPrices || !hidden.contains(name);
        // Written on each print, so that a standard letter after one with interest goes back to
        // dpf_precio.
        l.component(QStringLiteral("dbDpf_Precio")).field =
            look.pricesWithInterest ? QStringLiteral("dpf_precio_itbis") : QStringLiteral("dpf_precio");
        show("dbLoc_Direccion", look.showHeading);
        ReportComponent& logo = l.component(QStringLiteral("imgLogo"));
        // An image component takes its file from the caption. An empty file name clears it and
        // hides the component, so a logo does not carry over to the next letter.
        logo.caption = look.logoFile;
        logo.visible = !look.logoFile.isEmpty();
        break;
    }
    case PreInvoiceLayout::Roll:
        // On the roll the heading switch governs the company's name; on the letter it governs the
        // location's address.
        show("dbCia_Descripcion", look.showHeading);
        l.component(QStringLiteral("lblHora")).caption = look.printedAt.toString(QStringLiteral("hh:mm:ss"));
        break;
    // These two take nothing from the look, so their amounts are printed even when showPrices is
    // false.
    case PreInvoiceLayout::Tulex:
    case PreInvoiceLayout::Ticket:
        break;
    }
    QList<QVariantMap> records;
    records.reserve(rows.size());
    for (const Row& r : rows)
        records << r;
    // The ticket is the document's summary: one record is all it reads.
    if (which == PreInvoiceLayout::Ticket)
        records = {records.first()};
    ReportDocument document = l.render(records);
    const Row& first = rows.first();
    // The title is made from the same kind, type and number that PrintPreInvoice passes to its
    // message when the output fails, so both speak of the same document. The first row is enough,
    // as the rows share one header.
    document.name = PrintedDocumentTitle(PreInvoicePrintedKind(), first.text(QStringLiteral("tdo_codigo")).trimmed(),
                                         first.integer(QStringLiteral("prf_codigo")));
    return document;
}

}  // namespace quorbit
