/*
 * Builds the letter template of a printed quotation once and fills it for each print. The
 * constructor places named components in four bands and binds them to column names; render then
 * looks some of them up by name, sets captions, binding and visibility from the print options,
 * merges the quotation's header into every line and hands the rows to the template. The template
 * is the object's only state and outlives a print, so whatever render changes it sets again on
 * every call. A component renamed in the constructor must be renamed in render too.
 */
#include "preinvoices/QuotationLayout.h"

#include "output/LayoutComponents.h"
#include "output/PrintedDocumentNames.h"
#include "platform/Errors.h"
#include "preinvoices/SaleLetterColumns.h"

namespace quorbit {

namespace {

using layout::field;
using layout::label;

constexpr double kWidth = 203.2;  // letter less two margins of 6.35 mm
const QString kAmount = QStringLiteral("###,###,##0.00");
const auto kRight = ReportAlign::Right;
const auto kCenter = ReportAlign::Center;

// The lines' columns, shared with the other sale letters.
constexpr SaleLetterColumns kColumns;

// The summary's rows: caption and amount, top to bottom.
struct TotalRow {
    // The label's component name, not its text: the text ends in the currency, so render writes
    // it.
    const char* caption;
    const char* amount;
    const char* column;
};
// Array order is the order on paper. The constructor starts at y 3 and steps 4.5 mm, which puts
// the fifth row at 21 and leaves y at 25.5 in a band 26 high; a sixth row needs a taller band.
constexpr TotalRow kTotals[] = {
    {"lblMontoCotizado", "dbCot_Bruto", "cot_bruto"},
    {"lblTotalDescuento", "dbCot_Monto_Descuento", "cot_monto_descuento"},
    {"lblSubTotal", "dbCot_Subtotal", "cot_subtotal"},
    {"lblTotalItbis", "dbCot_Impuesto", "cot_impuesto"},
    {"lblTotalNeto", "dbCot_Neto", "cot_neto"},
};

// Writes the flag both ways, so a print without prices does not leave its amounts hidden for the
// next print from the same object. The name must be one the constructor gave to a component.
void Show(ReportLayout& layout, const char* name, bool shown)
{
    layout.component(QString::fromLatin1(name)).visible = shown;
}

}  // namespace

QString QuotationDocumentName(const QString& type, qint64 number)
{
    // The type code is trimmed so that padding in the stored value does not get into the title or
    // the names made from it.
    return PrintedDocumentTitle(PrintedDocumentKind{QStringLiteral("cotización"), true}, type.trimmed(), number);
}

QuotationLayout::QuotationLayout()
    : m_layout(QStringLiteral("ppReport1"), ReportPageSetup::letter())
{
    // Each band is filled through its reference before the next one is added, so nothing depends
    // on an earlier reference staying valid after addBand.
    ReportBand& header = m_layout.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 66);
    header.add(field("dbLoc_Descripcion", "loc_descripcion", 0, 0, 150, {}, ReportAlign::Left, true, 11));
    header.add(field("dbLoc_Direccion", "loc_direccion", 0, 6, 150));
    header.add(label("lblLocRnc", QStringLiteral("RNC:"), 0, 10, 10));
    header.add(field("dbLoc_Rnc", "loc_rnc", 10, 10, 40));
    header.add(label("lblLocTelefono", QString::fromUtf8("Teléfono:"), 55, 10, 15));
    header.add(field("dbLoc_Telefono", "loc_telefono", 70, 10, 45));
    header.add(field("dbLoc_Email", "loc_email", 0, 14, 110));
    ReportComponent logo;
    logo.name = QStringLiteral("imgLogo");
    logo.kind = ComponentKind::Image;
    logo.rectMm = QRectF(kWidth - 45, 0, 45, 18);
    // Hidden until a print brings a logo file; render sets both the file and the visibility.
    logo.visible = false;
    header.add(logo);
    header.add(field("dbTdo_Descripcion", "tdo_descripcion", 0, 21, kWidth, {}, kCenter, true, 12));
    header.add(label("lblNumero", QStringLiteral("Numero:"), 145, 28, 18));
    // The width is worked out by hand to end at the right edge: 163 + 40.2 = 203.2, as are 155 +
    // 48.2 and 108 + 95.2 further down. They do not follow a change of kWidth.
    header.add(field("dbCot_Codigo", "cot_codigo", 163, 28, 40.2, {}, kRight, true));
    header.add(label("lblFecha", QStringLiteral("Fecha:"), 145, 32, 18));
    header.add(field("dbCot_Fecha", "cot_fecha", 163, 32, 40.2, QStringLiteral("dd/MM/yyyy"), kRight));
    header.add(label("lblVendedor", QStringLiteral("Vendedor:"), 0, 28, 22));
    header.add(field("dbVen_Nombre", "ven_nombre", 22, 28, 110));
    header.add(label("lblCondicion", QStringLiteral("Condicion:"), 0, 32, 22));
    header.add(field("dbCpa_Descripcion", "cpa_descripcion", 22, 32, 110));
    header.add(label("lblReferido", QStringLiteral("Referido por:"), 0, 36, 22));
    // A label and not a bound field, because the adviser's name comes with the print options and
    // is in no column of the rows.
    header.add(label("lblAsesor", {}, 22, 36, 110));
    header.add(label("lblCliente", QStringLiteral("CLIENTE:"), 0, 41, 22, ReportAlign::Left, true));
    header.add(field("dbClt_Nombres", "clt_nombres", 22, 41, 120, {}, ReportAlign::Left, true));
    header.add(label("lblCltRnc", QStringLiteral("RNC:"), 145, 41, 10));
    header.add(field("dbClt_Rnc", "clt_rnc", 155, 41, 48.2));
    header.add(label("lblDireccion", QStringLiteral("Direccion:"), 0, 45, 22));
    header.add(field("dbClt_Direccion", "clt_direccion", 22, 45, 180));
    header.add(label("lblTelefono", QStringLiteral("Telefono:"), 0, 49, 22));
    header.add(field("dbClt_Telefono", "clt_telefono", 22, 49, 60));
    header.add(label("lblContacto", QStringLiteral("Contacto:"), 90, 49, 18));
    header.add(field("dbClt_Contacto", "clt_contacto", 108, 49, 95.2));
    header.add(label("lblComentario", QStringLiteral("Comentario:"), 0, 53, 22));
    header.add(field("dbCot_Concepto", "cot_concepto", 22, 53, 180));
    header.add(layout::rule(QStringLiteral("lnTitulos"), 0, 58.5, kWidth, 0.3));
    // The titles take x and width from the same kColumns entries as the detail fields, so moving a
    // column there moves its title and its figures together.
    header.add(label("lblProducto", QStringLiteral("Producto"), kColumns.article.x, 60, kColumns.article.w,
                     ReportAlign::Left, true));
    header.add(label("lblDescripcion", QStringLiteral("Descripcion"), kColumns.description.x, 60,
                     kColumns.description.w, ReportAlign::Left, true));
    header.add(
        label("lblCantidad", QStringLiteral("Cantidad"), kColumns.quantity.x, 60, kColumns.quantity.w, kRight, true));
    header.add(label("lblPrecio", QStringLiteral("Precio"), kColumns.price.x, 60, kColumns.price.w, kRight, true));
    header.add(label("lblItbis", QStringLiteral("ITBIS"), kColumns.itbis.x, 60, kColumns.itbis.w, kRight, true));
    header.add(label("lblImporte", QStringLiteral("Importe"), kColumns.amount.x, 60, kColumns.amount.w, kRight, true));
    header.add(layout::rule(QStringLiteral("lnDetalle"), 0, 64.5, kWidth, 0.3));

    ReportBand& detail = m_layout.addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 4.5);
    // The 4.5 mm is the height of a one-line row; growing lets the description, a memo, take more
    // lines.
    detail.growHeight = true;
    detail.add(field("dbArt_Codigo", "art_codigo", kColumns.article.x, 0, kColumns.article.w));
    detail.add(layout::memo(
        field("dbDescripcion", "descripcion_articulo", kColumns.description.x, 0, kColumns.description.w)));
    detail.add(field("dbDco_Cantidad", "dco_cantidad", kColumns.quantity.x, 0, kColumns.quantity.w,
                     QStringLiteral("###,##0.00"), kRight));
    detail.add(
        field("dbDco_Precio", "dco_precio", kColumns.price.x, 0, kColumns.price.w, QStringLiteral("#,0.00"), kRight));
    detail.add(field("dbDco_Impuesto", "dco_impuesto", kColumns.itbis.x, 0, kColumns.itbis.w, QStringLiteral("#,0.00"),
                     kRight));
    // The column bound here is only a starting value: render binds this field again for every
    // print.
    detail.add(field("dbImporte", "dco_neto", kColumns.amount.x, 0, kColumns.amount.w, kAmount, kRight));

    ReportBand& summary = m_layout.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), 26);
    summary.add(layout::rule(QStringLiteral("lnTotales"), 120, 1, kWidth - 120, 0.3));
    double y = 3;
    for (const TotalRow& row : kTotals) {
        // The caption stays empty here because the currency is known only when printing.
        summary.add(label(QString::fromLatin1(row.caption), {}, 125, y, 45, ReportAlign::Left, true));
        summary.add(field(QString::fromLatin1(row.amount), QString::fromLatin1(row.column), 170, y, 33.2, kAmount,
                          kRight, true));
        y += 4.5;
    }

    ReportBand& footer = m_layout.addBand(BandKind::PageFooter, QStringLiteral("ppFooterBand1"), 20);
    // The message shares the footer with the signature lines, which start at 13 mm.
    footer.add(layout::memo(field("dbTdo_Msg_Pie_Pagina", "tdo_msg_pie_pagina", 0, 0, kWidth)));
    footer.add(layout::rule(QStringLiteral("lnRealizado"), 0, 13, 70, 0.2));
    footer.add(label("lblRealizado", QStringLiteral("Realizado Por"), 0, 14, 25));
    footer.add(field("dbUsr_Nombre", "usr_nombre", 25, 14, 45));
    footer.add(layout::rule(QStringLiteral("lnRevisado"), 120, 13, 70, 0.2));
    footer.add(label("lblRevisado", QStringLiteral("Revisado Por"), 120, 14, 70));
}

// Not const: the options are written into the shared template before it is rendered, so one object
// serves one print at a time.
ReportDocument QuotationLayout::render(const QuotationRecord& record, const QuotationPrintOptions& options)
{
    // Checked before the template is touched. The header reaches the page only through the line
    // rows, so without lines there would be no row to carry it.
    if (record.lines.isEmpty())
        throw Refusal(QString::fromUtf8("Transacción no encontrada."));
    const Row& h = record.header;
    ReportLayout& l = m_layout;
    // The code "RD" gives "RD$", and the caption becomes "SubTotal RD$"; a blank code leaves just
    // "$".
    const QString currency = options.currency.trimmed() + QLatin1Char('$');
    l.component(QStringLiteral("dbTdo_Descripcion")).font.underline = options.underlinedTitle;
    l.component(QStringLiteral("lblAsesor")).caption = options.adviserName;
    l.component(QStringLiteral("lblMontoCotizado")).caption = QStringLiteral("Monto Cotizado ") + currency;
    l.component(QStringLiteral("lblTotalDescuento")).caption = QStringLiteral("Descuento ") + currency;
    l.component(QStringLiteral("lblSubTotal")).caption = QStringLiteral("SubTotal ") + currency;
    l.component(QStringLiteral("lblTotalItbis")).caption = QStringLiteral("ITBIS ") + currency;
    l.component(QStringLiteral("lblTotalNeto")).caption = QStringLiteral("Total Neto ") + currency;
    ReportComponent& logo = l.component(QStringLiteral("imgLogo"));
    logo.caption = options.logoFile;
    // Assigned and not just switched on, so a print without a logo after one with a logo hides the
    // image again.
    logo.visible = !options.logoFile.isEmpty();

    // The line amount: the net by default; grouped by line, the gross when the
    // quotation shows its ITBIS apart, without the ITBIS total otherwise.
    bool itbis = true;
    // For a line with dco_bruto 100.00 and dco_neto 118.00: not grouped, it prints 118.00 with the
    // ITBIS total shown, whatever itbisOnQuotation says; grouped with itbisOnQuotation, 100.00
    // with that total; grouped without it, 118.00 and no ITBIS total. Grouping only chooses the
    // amount here: the template has no group band.
    QString lineAmount = QStringLiteral("dco_neto");
    if (options.groupByLine) {
        itbis = options.itbisOnQuotation;
        if (options.itbisOnQuotation)
            lineAmount = QStringLiteral("dco_bruto");
    }
    l.component(QStringLiteral("dbImporte")).field = lineAmount;
    // A discount shows the discount and the amount it came off.
    const bool discount = h.number("cot_porciento_descuento") > 0;
    // Without a discount the quoted amount equals the subtotal, so printing both would show the
    // same figure twice.
    const bool quoted = discount;
    const bool prices = options.printPrices;
    // Only visibility changes. The coordinates stay as built, so SubTotal keeps its place at y 12
    // even when the two rows above it are hidden.
    Show(l, "lblMontoCotizado", prices && quoted);
    Show(l, "dbCot_Bruto", prices && quoted);
    Show(l, "lblTotalDescuento", prices && discount);
    Show(l, "dbCot_Monto_Descuento", prices && discount);
    Show(l, "lblTotalItbis", prices && itbis);
    Show(l, "dbCot_Impuesto", prices && itbis);
    // Without prices no amount prints at all.
    for (const char* name : {"lblSubTotal", "dbCot_Subtotal", "lblTotalNeto", "dbCot_Neto", "lblPrecio", "lblImporte",
                             "dbDco_Precio", "dbImporte", "lnTotales"})
        Show(l, name, prices);

    QList<QVariantMap> rows;
    for (const Row& line : record.lines) {
        // Every row starts as a copy of the header, which lets the page header, summary and footer
        // fields find their columns in any row. The line's values go in second and win where both
        // have a column of the same name.
        QVariantMap row = h;
        for (auto it = line.cbegin(); it != line.cend(); ++it)
            row.insert(it.key(), it.value());
        rows << row;
    }
    ReportDocument document = l.render(rows);
    // Taken from the stored header and not from the options, so the name matches the number
    // printed on the page.
    document.name = QuotationDocumentName(h.text("tdo_codigo"), h.integer("cot_codigo"));
    return document;
}

}  // namespace quorbit
