/*
 * Builds the bands of two letter-size reports once, in the constructors, and then draws any number
 * of reports with them. Captions and choices that differ from report to report are not fixed at
 * construction: the bands' beforePrint functions read them through m_report, which RenderReport
 * sets for the length of one drawing. Rows come either from the report's list or from a row
 * source, and pages go into a document or to a sink. Group headers depend on the order in which
 * the rows arrive, which the queries of the readings set.
 */
#include "preinvoices/DeliveryNoteReportsLayout.h"

#include "output/LayoutComponents.h"
#include "output/ReportPageSink.h"

namespace quorbit {

namespace {

using layout::field;
using layout::label;

constexpr double kWidth = 203.2;  // letter less two margins of 6.35 mm
const QString kDate = QStringLiteral("dd/MM/yyyy");
const auto kLeft = ReportAlign::Left;
const auto kRight = ReportAlign::Right;
const auto kCenter = ReportAlign::Center;

// Sizes are in millimetres. The width less both side margins, 215.9 - 6.35 - 6.35, is the 203.2 of
// kWidth, so a change of margin or paper has to be made in both places.
ReportPageSetup LetterPage()
{
    return ReportPageSetup{QSizeF(215.9, 279.4), {6.35, 6.35, 6.35, 6.35}, false};
}

// Looks the title up by name, so both page headers must hold a label called lblTitulo. The
// underline is assigned in either case, so a layout used again does not keep the one of the
// previous report.
void SetTitle(ReportBand& band, bool underlined)
{
    ReportComponent& title = band.component(QStringLiteral("lblTitulo"));
    title.font.bold = true;
    title.font.underline = underlined;
}

// Runs from the left margin across the full printable width; y is measured within the band that
// receives it.
ReportComponent Rule(const QString& name, double y) { return layout::rule(name, 0, y, kWidth, 0.2); }

using layout::Column;

// Columns of the delivery-note list, in millimetres from the left margin.
constexpr Column kConFecha{0, 16};
constexpr Column kConNumero{17, 13};
constexpr Column kFacFecha{33, 16};
constexpr Column kFacNumero{50, 13};
constexpr Column kCliente{66, 58};
constexpr Column kArticulo{126, 18};
constexpr Column kDescripcion{145, 40};
// The last column ends at 186 + 17.2 = 203.2, exactly the printable width. The columns before it
// leave at least one millimetre between them, so widening one means moving those to its right.
constexpr Column kCantidad{186, 17.2};

// Columns of the lines report.
constexpr Column kTipo{0, 14};
constexpr Column kNumero{15, 18};
constexpr Column kFecha{34, 19};
constexpr Column kNombre{55, 82};
constexpr Column kFacturada{139, 20};
constexpr Column kDespachada{161, 20};
// Ends at the right margin as well: 183 + 20.2 = 203.2.
constexpr Column kPendiente{183, 20.2};


// Draws the report with `current` pointing at its header while the bands' beforePrint
// read it, and at nothing again afterwards (also when drawing throws).
void RenderReport(const DeliveryNoteReport*& current, const DeliveryNoteReport& header,
                  const std::function<void()>& draw)
{
    // `current` is a reference to the layout's own m_report, so this assignment is what the
    // beforePrint functions see.
    current = &header;
    // Holds a reference to the pointer, not a copy, so that its destructor clears the layout's
    // member. No pointer to the caller's report is left once the drawing ends.
    struct Reset {
        const DeliveryNoteReport*& report;
        ~Reset() { report = nullptr; }
    } reset{current};
    draw();
}

ReportDocument Collected(const std::function<void(ReportPageSink&)>& draw)
{
    ReportDocumentCollector collector;
    draw(collector);
    // The document is a member of a local object, which a plain return would copy; the explicit
    // move hands its pages over.
    return std::move(collector.document);
}

}  // namespace

DeliveryNoteListLayout::DeliveryNoteListLayout()
    : m_layout(QStringLiteral("repConduces"), LetterPage())
{
    ReportBand& header = m_layout.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 35);
    // The closure keeps `this`, so the layout object has to stay where it was constructed. It also
    // dereferences m_report, so drawing has to go through render, renderFrom or renderTo, which
    // set it first.
    header.beforePrint = [this](ReportBand& band, const BandContext&) {
        SetTitle(band, m_report->underlinedTitle);
        band.component(QStringLiteral("lblRangoFecha")).caption = m_report->dateCaption;
        layout::setPrintStamp(band, m_report->printedAt);
    };
    // The centred texts leave 45 mm free on either side: 45 + 113.2 + 45 = 203.2. Company and
    // location names come from the rows, while the labels' captions are fixed or set in
    // beforePrint.
    header.add(field("dbCia_Descripcion", "cia_descripcion", 45, 0, kWidth - 90, {}, kCenter, true, 12));
    header.add(field("dbLoc_Descripcion", "loc_descripcion", 45, 6, kWidth - 90, {}, kCenter, true));
    header.add(label("lblTitulo", QStringLiteral("Relacion de Conduces"), 45, 11, kWidth - 90, kCenter, true, 11));
    // Left blank here; beforePrint fills it with the date range, and it stays blank when no date
    // was typed.
    header.add(label("lblRangoFecha", {}, 45, 17, kWidth - 90, kCenter));
    layout::addPrintStamp(header, kWidth);
    // "[ Conduce ]" and "[ Factura ]" over the date and number columns of each.
    const auto bracket = [&](const QString& name, const QString& caption, double x, double w) {
        // The two brackets take 3 mm each at the ends and the caption is centred in what remains.
        // For Factura, x is 33 and w is 50 + 13 - 33 = 30, so the caption runs from 36 to 60 and
        // the closing bracket from 60 to 63.
        header.add(label(QStringLiteral("lblAbre") + name, QStringLiteral("["), x, 24, 3, kLeft, true));
        header.add(label(QStringLiteral("lbl") + name, caption, x + 3, 24, w - 6, kCenter, true));
        header.add(label(QStringLiteral("lblCierra") + name, QStringLiteral("]"), x + w - 3, 24, 3, kRight, true));
    };
    // The width is the right edge of the number column, 17 + 13 = 30, which works as a width
    // because the date column starts at 0.
    bracket(QStringLiteral("Conduce"), QStringLiteral("Conduce"), kConFecha.x, kConNumero.x + kConNumero.w);
    bracket(QStringLiteral("Factura"), QStringLiteral("Factura"), kFacFecha.x,
            kFacNumero.x + kFacNumero.w - kFacFecha.x);
    header.add(layout::heading(QStringLiteral("lblConFecha"), QStringLiteral("Fecha"), kConFecha, 28, kLeft));
    header.add(layout::heading(QStringLiteral("lblConNumero"), QStringLiteral("Numero"), kConNumero, 28, kRight));
    header.add(layout::heading(QStringLiteral("lblFacFecha"), QStringLiteral("Fecha"), kFacFecha, 28, kLeft));
    header.add(layout::heading(QStringLiteral("lblFacNumero"), QStringLiteral("Numero"), kFacNumero, 28, kRight));
    header.add(layout::heading(QStringLiteral("lblCliente"), QStringLiteral("Cliente"), kCliente, 28, kLeft));
    header.add(layout::heading(QStringLiteral("lblArticulo"), QStringLiteral("Articulo"), kArticulo, 28, kLeft));
    header.add(layout::heading(QStringLiteral("lblCantidad"), QStringLiteral("Cantidad"), kCantidad, 28, kRight));
    header.add(Rule(QStringLiteral("lnTitulos"), 32.5));

    // The outer group, matching the query, which sorts by type ahead of location, date and number.
    // Sorting by another column first would repeat this header for the same type.
    ReportBand& type = m_layout.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand1"), 6);
    type.breakField = QStringLiteral("tdo_codigo");
    type.add(field("dbTdo_Descripcion", "tdo_descripcion", 0, 1, 80, {}, kLeft, true));
    type.add(field("dbTdo_Codigo", "tdo_codigo", 82, 1, 25, {}, kLeft, true));

    // The note's own group prints nothing.
    ReportBand& note = m_layout.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand2"), 0);
    note.breakField = QStringLiteral("con_numero");
    // Closes the group opened above, so it must break on the same field.
    ReportBand& noteFooter = m_layout.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand2"), 0);
    noteFooter.breakField = QStringLiteral("con_numero");

    // A name or description longer than its column goes on below in the same column.
    ReportBand& detail = m_layout.addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 4);
    detail.growHeight = true;
    // The component keeps its name dbArt_Codigo while its source field is chosen here. Both cases
    // assign the field, so a report without serials drawn after one with them goes back to the
    // article code.
    detail.beforePrint = [this](ReportBand& band, const BandContext&) {
        band.component(QStringLiteral("dbArt_Codigo")).field =
            m_report->includeSerial ? QStringLiteral("sar_codigo") : QStringLiteral("art_codigo");
    };
    detail.add(field("dbCon_Fecha", "con_fecha", kConFecha.x, 0, kConFecha.w, kDate));
    detail.add(field("dbCon_Numero", "con_numero", kConNumero.x, 0, kConNumero.w, {}, kRight));
    detail.add(field("dbFac_Fecha", "fac_fecha", kFacFecha.x, 0, kFacFecha.w, kDate));
    detail.add(field("dbFac_Numero", "fac_numero", kFacNumero.x, 0, kFacNumero.w, {}, kRight));
    detail.add(layout::memo(field("dbNombre_Cliente", "nombre_cliente", kCliente.x, 0, kCliente.w)));
    detail.add(field("dbArt_Codigo", "art_codigo", kArticulo.x, 0, kArticulo.w));
    detail.add(layout::memo(field("dbArt_Descripcion", "art_descripcion", kDescripcion.x, 0, kDescripcion.w)));
    detail.add(field("dbCon_Cantidad", "con_cantidad", kCantidad.x, 0, kCantidad.w, QStringLiteral("#,0.00"), kRight));
}

// Draws from the list in the report itself; the same object serves as the header for the
// beforePrint functions.
ReportDocument DeliveryNoteListLayout::render(const DeliveryNoteReport& report)
{
    ReportDocument doc;
    RenderReport(m_report, report, [&] { doc = m_layout.render(report.rows); });
    return doc;
}

// Goes through renderTo with a collecting sink, so a change there reaches this form too.
ReportDocument DeliveryNoteListLayout::renderFrom(const DeliveryNoteReport& header, const ReportLayout::RowSource& next)
{
    return Collected([&](ReportPageSink& sink) { renderTo(header, next, sink); });
}

// Takes the captions from `header` and the rows from `next`; header.rows is not looked at.
// `header` must stay alive until the call returns, as m_report points at it meanwhile.
void DeliveryNoteListLayout::renderTo(const DeliveryNoteReport& header, const ReportLayout::RowSource& next,
                                      ReportPageSink& sink)
{
    RenderReport(m_report, header, [&] { m_layout.renderTo(next, sink); });
}

PendingDeliveriesLayout::PendingDeliveriesLayout()
    : m_layout(QStringLiteral("repFacturasSinConduces"), LetterPage())
{
    ReportBand& header = m_layout.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 29);
    // Works like the header of the delivery-note list, with the state caption added. The same
    // conditions hold: the layout stays at its address and m_report is set while drawing.
    header.beforePrint = [this](ReportBand& band, const BandContext&) {
        SetTitle(band, m_report->underlinedTitle);
        band.component(QStringLiteral("lblEstado")).caption = m_report->stateCaption;
        band.component(QStringLiteral("lblRangoFecha")).caption = m_report->dateCaption;
        layout::setPrintStamp(band, m_report->printedAt);
    };
    header.add(field("dbCia_Descripcion", "cia_descripcion", 45, 0, kWidth - 90, {}, kCenter, true, 12));
    header.add(label("lblTitulo", QStringLiteral("Facturas sin conduces"), 45, 6, kWidth - 90, kCenter, true, 11));
    header.add(label("lblEstado", {}, 45, 12, kWidth - 90, kCenter));
    header.add(label("lblRangoFecha", {}, 45, 16, kWidth - 90, kCenter));
    layout::addPrintStamp(header, kWidth);
    header.add(layout::heading(QStringLiteral("lblTipo"), QStringLiteral("Tipo"), kTipo, 22, kLeft));
    header.add(layout::heading(QStringLiteral("lblNumero"), QStringLiteral("Numero"), kNumero, 22, kLeft));
    header.add(layout::heading(QStringLiteral("lblFecha2"), QStringLiteral("Fecha"), kFecha, 22, kLeft));
    header.add(layout::heading(QStringLiteral("lblCliente"), QStringLiteral("Cliente"), kNombre, 22, kLeft));
    header.add(layout::heading(QStringLiteral("lblFacturada"), QStringLiteral("Facturada"), kFacturada, 22, kRight));
    header.add(layout::heading(QStringLiteral("lblDespachada"), QStringLiteral("Despachada"), kDespachada, 22, kRight));
    header.add(layout::heading(QStringLiteral("lblPendiente"), QStringLiteral("Pendiente"), kPendiente, 22, kRight));
    header.add(Rule(QStringLiteral("lnTitulos"), 26.5));

    // The location's name stands here and not in the page header, because one report may cover
    // several locations. The query sorts by location ahead of date, which keeps each one in a
    // single run.
    ReportBand& location = m_layout.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand1"), 6);
    location.breakField = QStringLiteral("loc_codigo");
    location.add(field("dbLoc_Descripcion", "loc_descripcion", 0, 1, 120, {}, kLeft, true));

    ReportBand& invoice = m_layout.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand2"), 5);
    invoice.growHeight = true;
    // This field is not a column of the query: the reading adds it to each row. Invoices FA 120
    // and FB 120 can follow one another, and breaking on the number alone would put the lines of
    // the second under the first; FA-120 and FB-120 differ.
    invoice.breakField = kPendingDeliveryInvoiceKey;
    invoice.add(field("dbTdo_Codigo", "tdo_codigo", kTipo.x, 0.5, kTipo.w, {}, kLeft, true));
    invoice.add(field("dbFac_Codigo", "fac_codigo", kNumero.x, 0.5, kNumero.w, {}, kLeft, true));
    invoice.add(field("dbFac_Fecha", "fac_fecha", kFecha.x, 0.5, kFecha.w, kDate, kLeft, true));
    invoice.add(layout::memo(field("dbNombre_Completo", "nombre_completo", kNombre.x, 0.5, kNombre.w, {}, kLeft, true)));

    ReportBand& detail = m_layout.addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 4);
    detail.growHeight = true;
    const QString whole = QStringLiteral("#,0");
    // Invoice lines borrow the columns of the invoice row above them: the warehouse stands under
    // Numero, the article code under Fecha and the description under Cliente. Moving one of those
    // columns moves both kinds of row.
    detail.add(field("dbAlm_Codigo_Detalle", "alm_codigo_detalle", kNumero.x, 0, kNumero.w));
    detail.add(field("dbArt_Codigo", "art_codigo", kFecha.x, 0, kFecha.w));
    detail.add(layout::memo(field("dbArt_Descripcion", "art_descripcion", kNombre.x, 0, kNombre.w)));
    detail.add(field("dbDfa_Cantidad", "dfa_cantidad", kFacturada.x, 0, kFacturada.w, whole, kRight));
    detail.add(field("dbDfa_Entregadas", "dfa_entregadas", kDespachada.x, 0, kDespachada.w, whole, kRight));
    detail.add(field("dbDfa_Pendientes", "dfa_pendientes", kPendiente.x, 0, kPendiente.w, whole, kRight));

    // Drawn after the last row, with the closing rule 1 mm below the top of the band.
    ReportBand& summary = m_layout.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), 3);
    summary.add(Rule(QStringLiteral("lnResumen"), 1));
}

ReportDocument PendingDeliveriesLayout::render(const DeliveryNoteReport& report)
{
    ReportDocument doc;
    RenderReport(m_report, report, [&] { doc = m_layout.render(report.rows); });
    return doc;
}

// As in the delivery-note list, collects into a document the pages that renderTo produces.
ReportDocument PendingDeliveriesLayout::renderFrom(const DeliveryNoteReport& header, const ReportLayout::RowSource& next)
{
    return Collected([&](ReportPageSink& sink) { renderTo(header, next, sink); });
}

// Rows from `next` must carry the invoice key, as those of ReadPendingDeliveries do, for the
// invoice group to break.
void PendingDeliveriesLayout::renderTo(const DeliveryNoteReport& header, const ReportLayout::RowSource& next,
                                       ReportPageSink& sink)
{
    RenderReport(m_report, header, [&] { m_layout.renderTo(next, sink); });
}

}  // namespace quorbit
