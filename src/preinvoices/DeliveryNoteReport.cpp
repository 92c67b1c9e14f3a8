/*
 * Lays out and renders delivery notes as a half-letter document. The bands and their components
 * are built once, in the constructor, and fixed by name; render then stores the values, fills the
 * captions that stay the same for the whole document and turns the lines into records keyed by
 * column name. While the layout prints those records, the two band handlers read the stored values
 * to fill what depends on the current note. The values are loaded beforehand by a separate
 * function, so rendering itself makes no database query here.
 */
#include "preinvoices/DeliveryNoteReport.h"

#include "output/LayoutComponents.h"
#include "output/PrintedDocumentNames.h"
#include "platform/Row.h"
#include "session/CodeLookups.h"

namespace quorbit {

namespace {

using layout::field;
using layout::label;

// The page width less both margins: 215.9 - 2 * 6.35 = 203.2. It must change together with
// HalfLetter, since the right-hand columns are measured from it.
constexpr double kWide = 203.2;   // half-letter width inside 6.35 mm margins
constexpr double kText = 11;      // the report's text size
constexpr double kSmall = 8;      // the print stamp at the top right
const QString kQuantity = QStringLiteral("#,0.00");
const QString kDate = QStringLiteral("dd/MM/yyyy");
const auto kLeft = ReportAlign::Left;
const auto kRight = ReportAlign::Right;
const auto kCenter = ReportAlign::Center;

ReportPageSetup HalfLetter()
{
    ReportPageSetup page;
    page.sizeMm = QSizeF(215.9, 139.7);
    page.marginsMm = {6.35, 6.35, 6.35, 6.35};
    return page;
}

// Fixes the text size, so callers give only position and style. The print stamp calls label
// directly because it needs the smaller size. A component created with an empty caption is filled
// later by render or by a band handler.
ReportComponent text(const QString& name, const QString& caption, double x, double y, double w,
                     ReportAlign align = kLeft, bool bold = false)
{
    return label(name, caption, x, y, w, align, bold, kText);
}

// The counterpart of text for a value taken from the record. The column must be one of the keys
// that DeliveryNoteRecord writes, spelled the same way.
ReportComponent data(const QString& name, const QString& column, double x, double y, double w,
                     const QString& format = {}, ReportAlign align = kLeft, bool bold = false)
{
    return field(name, column, x, y, w, format, align, bold, kText);
}

ReportComponent rule(const QString& name, double x, double y, double w)
{
    return layout::rule(name, x, y, w, 0.2);
}

// Sets up the rectangle component by hand, with one side length for both directions so that it
// comes out square.
ReportComponent box(const QString& name, double x, double y, double side)
{
    ReportComponent c;
    c.name = name;
    c.kind = ComponentKind::Rectangle;
    c.rectMm = QRectF(x, y, side, side);
    return c;
}

// The warranty terms ticked by hand on a furniture store's notes.
const struct {
    // These names link two places: build creates the box and a label called "lbl" plus the box
    // name, and summaryBeforePrint finds both again by the same rule. A new entry is therefore
    // picked up by both loops, but the row is nearly full: the fourth label ends at 115 + 3 * 22 +
    // 4.5 + 17 = 202.5 of 203.2 mm.
    const char* box;
    const char* caption;
} kWarranties[] = {{"chk3Meses", "3 meses"}, {"chk6Meses", "6 meses"}, {"chk1Anio", "1 año"}, {"chkNoGarantia", "No garantía"}};


}  // namespace

// The loader stores customers under this key and the page header looks them up with it, so both
// must go through this function.
QString DeliveryNoteName(const QString& documentType, qint64 number)
{
    return documentType + QLatin1Char('-') + QString::number(number);
}

// The keys are the names that the layout's data components and the header handler ask for;
// renaming one here means renaming it there. The time and the printed flag are turned into text:
// an invalid time becomes an empty string, and the flag becomes "S" or "N".
QVariantMap DeliveryNoteRecord(const DeliveryNoteLine& l)
{
    return QVariantMap{
        {"cia_codigo", l.cia_codigo},
        {"loc_codigo", l.loc_codigo},
        {"tdo_codigo", l.tdo_codigo},
        {"con_numero", l.con_numero},
        {"con_item", l.con_item},
        {"con_fecha", l.con_fecha},
        {"tdo_codigo_factura", l.tdo_codigo_factura},
        {"fac_numero", l.fac_numero},
        {"fac_fecha", l.fac_fecha},
        {"clt_codigo", l.clt_codigo},
        {"alm_codigo", l.alm_codigo},
        {"tpi_codigo", l.tpi_codigo},
        {"art_codigo", l.art_codigo},
        {"unm_codigo", l.unm_codigo},
        {"con_cantidad", l.con_cantidad},
        {"con_comentario", l.con_comentario},
        {"cho_codigo", l.cho_codigo},
        {"mtr_codigo", l.mtr_codigo},
        {"art_serie", l.art_serie},
        {"hora_add", l.hora_add.isValid() ? l.hora_add.toString(QStringLiteral("hh:mm:ss")) : QString()},
        {"con_direccion", l.con_direccion},
        {"ven_codigo", l.ven_codigo},
        {"con_ind_impreso", l.con_ind_impreso ? QStringLiteral("S") : QStringLiteral("N")},
        {"con_entregado_a", l.con_entregado_a},
        {"cia_descripcion", l.cia_descripcion},
        {"cia_slogan", l.cia_slogan},
        {"loc_descripcion", l.loc_descripcion},
        {"loc_direccion", l.loc_direccion},
        {"loc_telefono", l.loc_telefono},
        {"loc_fax", l.loc_fax},
        {"tdo_descripcion", l.tdo_descripcion},
        {"tdo_ind_encabezados", l.tdo_ind_encabezados},
        {"tdo_msg_encabezado", l.tdo_msg_encabezado},
        {"tdo_msg_pie_pagina", l.tdo_msg_pie_pagina},
        {"tdo_descripcion_factura", l.tdo_descripcion_factura},
        {"tdo_afecta_cxc", l.tdo_afecta_cxc},
        {"alm_descripcion", l.alm_descripcion},
        {"art_descripcion", l.art_descripcion},
        {"mod_codigo", l.mod_codigo},
        {"art_referencia", l.art_referencia},
        {"mtr_descripcion", l.mtr_descripcion},
        {"mtr_placa", l.mtr_placa},
        {"cho_nombres", l.cho_nombres},
        {"ven_nombre", l.ven_nombre},
    };
}

// Gathers in advance what the handlers will need while printing. With no lines the customers and
// observations stay empty, but the session values are still filled.
DeliveryNoteReportValues LoadDeliveryNoteReportValues(SessionContext ctx, const QList<DeliveryNoteLine>& lines,
                                                      const QDateTime& printedAt)
{
    DeliveryNoteReportValues v;
    v.businessType = ctx.session.CompanyBusinessType;
    v.userCode = ctx.session.CurrentUser;
    v.printedAt = printedAt;
    // A location that is not found leaves the indicator at false, so the description is not
    // underlined.
    if (const std::optional<Row> location = FindCompanyLocation(ctx, ctx.session.CurrentLocation))
        v.locationIndicator = location->flag(QStringLiteral("loc_indicador"));
    if (!lines.isEmpty())
        v.observations = DeliveryNoteObservations(lines.first());
    for (const DeliveryNoteLine& line : lines) {
        const QString name = DeliveryNoteName(line.tdo_codigo, line.con_numero);
        // Rows of the same note share one customer lookup: three rows of CO-1 and one of CO-2 cost
        // two lookups, not four.
        if (!v.customers.contains(name))
            v.customers.insert(name, DeliveryNoteCustomerOf(ctx, line));
    }
    return v;
}

ReporteConduces::ReporteConduces() : m_layout(QStringLiteral("ReporteConduces"), HalfLetter())
{
    build();
}

// Positions are in millimetres from the band's left and top. The component names matter beyond
// this method, because render and the handlers fetch components by them.
void ReporteConduces::build()
{
    ReportLayout& l = m_layout;
    ReportBand& header = l.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 54);
    header.add(data("dbLoc_Descripcion", "loc_descripcion", 45, 0, kWide - 90, {}, kCenter, true));
    // The stamp starts at 203.2 - 42 = 161.2, and its caption of 17 plus value of 25 end exactly
    // at the right margin. The centred location name runs from 45 to 158.2, so the two do not
    // overlap.
    const double stampX = kWide - 42;
    header.add(label("lblFechaImpCap", QStringLiteral("Fecha Imp:"), stampX, 0, 17, kLeft, false, kSmall));
    header.add(label("lblFechaImp", {}, stampX + 17, 0, 25, kRight, false, kSmall));
    header.add(label("lblHoraImpCap", QStringLiteral("Hora Imp:"), stampX, 3.5, 17, kLeft, false, kSmall));
    header.add(label("lblHoraImp", {}, stampX + 17, 3.5, 25, kRight, false, kSmall));
    header.add(label("lblImpresoPor", QStringLiteral("Impreso por:"), stampX, 7, 17, kLeft, false, kSmall));
    header.add(label("lblusuario", {}, stampX + 17, 7, 25, kRight, false, kSmall));

    header.add(text("lblFechaCap", QStringLiteral("Fecha:"), 0, 6, 14));
    header.add(data("dbCON_FECHA", "con_fecha", 14, 6, 28, kDate));
    header.add(text("lblTelefonoLoc", QStringLiteral("Telefono:"), 45, 6, 20));
    header.add(data("dbLoc_Telefono", "loc_telefono", 65, 6, 40));
    header.add(text("lblFaxLoc", QStringLiteral("Fax: "), 108, 6, 11));
    header.add(data("dbLoc_Fax", "loc_fax", 119, 6, 40));
    header.add(text("lblHoraCap", QStringLiteral("Hora:"), 0, 11, 14));
    header.add(text("lblHora", {}, 14, 11, 28));
    header.add(data("dbTDO_DESCRIPCION", "tdo_descripcion", 45, 11, kWide - 90, {}, kCenter, true));

    header.add(text("lblClienteTitulo", QStringLiteral("CLIENTE "), 0, 17, 115, kLeft, true));
    header.add(text("lblDocumentoTitulo", QStringLiteral("DOCUMENTO"), 120, 17, kWide - 120, kLeft, true));
    header.add(rule("lnCliente", 0, 22, 117));
    header.add(rule("lnDocumento", 120, 22, kWide - 120));

    header.add(data("dbClt_codigo", "clt_codigo", 0, 23, 16, {}, kRight));
    // The customer's name, address, description and telephone start empty; headerBeforePrint
    // writes them for the note that opens the page.
    header.add(text("lblNombreCliente", {}, 18, 23, 100));
    header.add(text("lblFechaDoc", QStringLiteral("Fecha:"), 120, 23, 20));
    header.add(data("dbCon_fecha", "con_fecha", 140, 23, kWide - 140, kDate));
    header.add(text("lblDireccionCliente", {}, 0, 28, 118));
    header.add(text("lblConduce", QStringLiteral("Conduce:"), 120, 28, 20));
    header.add(data("dbCon_numero", "con_numero", 140, 28, kWide - 140));
    header.add(text("lbldescripcion", {}, 0, 33, 118));
    header.add(text("lblFactura", QStringLiteral("Factura:"), 120, 33, 20));
    header.add(text("lblfac_tipo", {}, 140, 33, kWide - 140));
    header.add(text("lblTelefono", {}, 0, 38, 118));
    header.add(text("lblVendedor", QStringLiteral("Vendedor:"), 120, 38, 20));
    header.add(data("dbVEN_CODIGO", "ven_codigo", 140, 38, 8));
    header.add(data("dbven_nombre", "ven_nombre", 149, 38, kWide - 149));

    header.add(rule("lnTitulos1", 0, 44, kWide));
    // The headings use the same left edges and widths as the detail fields below: 0, 13, 39, 110,
    // 141 and 172, with 1 mm between columns. Moving a column means changing both bands.
    header.add(text("lblALM", QStringLiteral("ALM"), 0, 45, 12, kLeft, true));
    header.add(text("lblArticulo", QStringLiteral("Articulo"), 13, 45, 25, kLeft, true));
    header.add(text("lblDescripcion", QStringLiteral("Descripcion"), 39, 45, 70, kLeft, true));
    header.add(text("lblReferencia", QStringLiteral("Referencia"), 110, 45, 30, kLeft, true));
    header.add(text("lblSerie", QStringLiteral("Serie"), 141, 45, 30, kLeft, true));
    header.add(text("lblCantidad", QStringLiteral("Cantidad"), 172, 45, kWide - 172, kRight, true));
    header.add(rule("lnTitulos2", 0, 51, kWide));
    // The lambda captures this, so the layout must be rendered while this object is alive and at
    // the same address. The same holds for the summary handler.
    header.beforePrint = [this](ReportBand& band, const BandContext& context) { headerBeforePrint(band, context); };

    // This band and the group footer have no height and no components; they serve to carry the
    // break on con_numero.
    ReportBand& group = l.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand1"), 0);
    group.breakField = QStringLiteral("con_numero");

    ReportBand& detail = l.addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 6);
    detail.add(data("dbALM_CODIGO", "alm_codigo", 0, 0, 12));
    detail.add(data("dbArt_codigo", "art_codigo", 13, 0, 25));
    detail.add(data("dbart_descripcion", "art_descripcion", 39, 0, 70));
    detail.add(data("dbart_referencia", "art_referencia", 110, 0, 30));
    detail.add(data("dbART_SERIE", "art_serie", 141, 0, 30));
    detail.add(data("dbCon_cantidad", "con_cantidad", 172, 0, kWide - 172, kQuantity, kRight));
    // Drawn at 5.3 inside a band 6 high, so the line closes the row beneath its text.
    detail.add(rule("lnDetalle", 0, 5.3, kWide));

    ReportBand& footer = l.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand1"), 0);
    footer.breakField = QStringLiteral("con_numero");

    ReportBand& summary = l.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), 40);
    // The comment is a memo placed last, at 31 of 40 mm, so that a long text can extend the band
    // downwards without running into other components.
    summary.growHeight = true;
    summary.add(text("lblTransporte", QStringLiteral("Transporte:"), 0, 1, 24));
    summary.add(data("dbmtr_descripcion", "mtr_descripcion", 24, 1, 70));
    summary.add(data("dbmtr_placa", "mtr_placa", 95, 1, 30));
    const double signatureWidth = 46;
    // Spreads four lines of 46 over the full width: (203.2 - 184) / 3 = 6.4 between them. They
    // start at 0, 52.4, 104.8 and 157.2, and the last ends at 203.2.
    const double signatureGap = (kWide - 4 * signatureWidth) / 3;
    const char* signatures[] = {"Fecha de Entrega", "Despachado por", "Chofer", "Firma Cliente"};
    for (int i = 0; i < 4; ++i) {
        const double x = i * (signatureWidth + signatureGap);
        summary.add(rule(QStringLiteral("lnFirma%1").arg(i + 1), x, 13, signatureWidth));
        summary.add(text(QStringLiteral("lblFirma%1").arg(i + 1), QString::fromUtf8(signatures[i]), x, 13.5,
                         signatureWidth, kCenter));
        // Index 2 is "Chofer"; the driver's name is put at 8, above the signature line at 13.
        // Reordering the captions requires changing this index.
        if (i == 2)
            summary.add(data("dbcho_nombres", "cho_nombres", x, 8, signatureWidth, {}, kCenter));
    }
    summary.add(text("lblObservacionCliente", QString::fromUtf8("Observación del cliente:"), 0, 20, 50));
    summary.add(data("dbtdo_msg_pie_pagina", "tdo_msg_pie_pagina", 50, 20, kWide - 100, {}, kCenter));
    summary.add(text("lblObservaciones", {}, 0, 25.5, 110, kLeft, true));
    double x = 115;
    for (const auto& w : kWarranties) {
        summary.add(box(QString::fromLatin1(w.box), x, 26, 3.5));
        summary.add(text(QStringLiteral("lbl") + QString::fromLatin1(w.box), QString::fromUtf8(w.caption), x + 4.5,
                         25.5, 17));
        // One box and its label take 4.5 + 17 = 21.5, so a step of 22 leaves half a millimetre
        // before the next box.
        x += 22;
    }
    summary.add(layout::memo(data("dbCON_COMENTARIO", "con_comentario", 0, 31, kWide, {}, kCenter)));
    summary.beforePrint = [this](ReportBand& band, const BandContext&) { summaryBeforePrint(band); };
}

// Runs on the row that starts the page: the invoice, the customer block and the
// location's telephone and fax belong to that row's note.
void ReporteConduces::headerBeforePrint(ReportBand& band, const BandContext& context)
{
    const Row row(*context.record);
    // Invoice type FA and number 57 print as "FA-57".
    band.component(QStringLiteral("lblfac_tipo")).caption =
        row.text(QStringLiteral("tdo_codigo_factura")) + QLatin1Char('-')
        + QString::number(row.integer(QStringLiteral("fac_numero")));
    // A note without an entry yields an empty customer, so its name, description and telephone
    // print blank and the address falls back to the one on the row.
    const DeliveryNoteCustomer customer =
        m_values.customers.value(DeliveryNoteName(row.text(QStringLiteral("tdo_codigo")), row.integer(QStringLiteral("con_numero"))));
    band.component(QStringLiteral("lblNombreCliente")).caption = customer.name;
    band.component(QStringLiteral("lblDireccionCliente")).caption =
        customer.address.isEmpty() ? row.text(QStringLiteral("con_direccion")).trimmed() : customer.address;
    band.component(QStringLiteral("lbldescripcion")).caption = customer.description;
    band.component(QStringLiteral("lblTelefono")).caption = customer.phone;

    // Already text in the record, so no time format is applied here.
    band.component(QStringLiteral("lblHora")).caption = row.text(QStringLiteral("hora_add"));

    // Only "N", in either case and with or without spaces around it, hides the telephone and fax;
    // an empty indicator shows them. Visibility is set on every call, since the next page may
    // belong to a note with another indicator.
    const bool headings = row.text(QStringLiteral("tdo_ind_encabezados")).trimmed().toUpper() != QLatin1String("N");
    for (const char* name : {"lblTelefonoLoc", "dbLoc_Telefono", "lblFaxLoc", "dbLoc_Fax"})
        band.component(QString::fromLatin1(name)).visible = headings;
}

void ReporteConduces::summaryBeforePrint(ReportBand& band)
{
    // Spaces and case are ignored, so " muebleria " matches too. Visibility is assigned in both
    // cases because the layout is reused: a render for another business must not inherit the
    // earlier state.
    const bool furniture = m_values.businessType.trimmed().toUpper() == QLatin1String("MUEBLERIA");
    for (const auto& w : kWarranties) {
        band.component(QString::fromLatin1(w.box)).visible = furniture;
        band.component(QStringLiteral("lbl") + QString::fromLatin1(w.box)).visible = furniture;
    }
    band.component(QStringLiteral("lblObservaciones")).caption = m_values.observations;
}

// May be called repeatedly on one object, as it overwrites the captions and styles it set before.
ReportDocument ReporteConduces::render(const QList<DeliveryNoteLine>& lines, const DeliveryNoteReportValues& values)
{
    // Must come before the layout is rendered, because the band handlers read m_values during that
    // call.
    m_values = values;
    ReportLayout& l = m_layout;
    l.component(QStringLiteral("lblusuario")).caption = values.userCode;
    l.component(QStringLiteral("lblFechaImp")).caption = values.printedAt.date().toString(kDate);
    l.component(QStringLiteral("lblHoraImp")).caption = values.printedAt.time().toString(QStringLiteral("hh:mm:ss"));
    ReportComponent& type = l.component(QStringLiteral("dbTDO_DESCRIPCION"));
    type.font.bold = true;
    type.font.underline = values.locationIndicator;
    QList<QVariantMap> records;
    // Records keep the order of the lines, which decides which row opens a page and where the note
    // number changes.
    for (const DeliveryNoteLine& line : lines)
        records << DeliveryNoteRecord(line);
    ReportDocument doc = l.render(records);
    // Named after the notes it prints ("Conduce CO-1", or each of several), not after the layout.
    QStringList titles;
    for (const DeliveryNoteKey& note : DeliveryNotesOf(lines))
        titles << PrintedDocumentTitle(DeliveryNoteKind(), note.tdo_codigo, note.con_numero);
    // Without lines there are no titles, and the document keeps the name the layout gave it.
    if (!titles.isEmpty())
        doc.name = titles.join(QStringLiteral(", "));
    return doc;
}

}  // namespace quorbit
