/*
 * Turns application rows into a printable document with one line per row, a total for each day and
 * a closing total. The caption reader takes the company texts, the user and the clock from session
 * and database once; the renderer then works from those captions and the rows alone. It passes
 * over the rows twice, first adding up the days, then copying each row into a record that carries
 * its day's finished totals as extra columns. The bands find their values by column name, so a
 * field and the record key it prints must agree. Rows must arrive with equal dates together,
 * because the day's group breaks on that column.
 */
#include "receivables/CreditApplicationListReport.h"

#include "output/LayoutComponents.h"
#include "output/ReportLayout.h"
#include "platform/Database.h"
#include "platform/Money.h"
#include "session/Session.h"

#include <QHash>

namespace quorbit {

namespace {

using layout::field;
using layout::label;

constexpr double kWidth = 266.7;  // Letter landscape less two margins of 6.35 mm
const QString kDate = QStringLiteral("dd/MM/yyyy");
const QString kAmount = QStringLiteral("###,###,##0.00");
const auto kLeft = ReportAlign::Left;
const auto kRight = ReportAlign::Right;
const auto kCenter = ReportAlign::Center;

using layout::Column;

// Each column is its left edge and its width in millimetres. Up to the amount there is a gap of 2
// mm (0 + 20 = 20, the next starts at 22), after it 4 mm. The last column of either printout ends
// exactly at kWidth: 226 + 40.7 and 202 + 64.7 are both 266.7, so widening one means moving
// others.
constexpr Column kFecha{0, 20};
constexpr Column kNumero{22, 20};
constexpr Column kCliente{44, 22};
constexpr Column kNombre{68, 78};
constexpr Column kVendedor{148, 18};
constexpr Column kMonto{168, 28};
constexpr Column kFactura{200, 22};
constexpr Column kEstado{226, 40.7};
// The acknowledgement's signature line takes the place of the invoice and state.
constexpr Column kRecibido{202, 64.7};

// The day's and the whole report's totals, counted per application.
struct Totals {
    Money amount;
    int count = 0;
};

}  // namespace

CreditApplicationListCaptions ReadCreditApplicationListCaptions(SessionContext ctx, const QString& stateWord,
                                                               const QString& dateRange)
{
    CreditApplicationListCaptions captions;
    const std::optional<Row> company = ctx.db.row(
        QStringLiteral("SELECT cia_descripcion, cia_slogan FROM companias WHERE cia_codigo = ?"),
        {ctx.session.CurrentCompany});
    // Without a row for the company both texts stay empty and the remaining captions are still
    // filled, so the reading itself does not fail.
    if (company) {
        captions.company = company->text(QStringLiteral("cia_descripcion"));
        captions.slogan = company->text(QStringLiteral("cia_slogan"));
    }
    // The caller supplies the plural word of the filter, so "Pendientes" gives "Filtradas por
    // Pendientes".
    captions.state = QStringLiteral("Filtradas por ") + stateWord;
    captions.dateRange = dateRange;
    captions.user = ctx.session.CurrentUser;
    // Read once, so that the date and the hour in the page header belong to the same instant.
    captions.printedAt = ctx.db.serverDateTime();
    return captions;
}

ReportDocument RenderCreditApplicationList(const QList<Row>& rows, const CreditApplicationListCaptions& captions,
                                           CreditApplicationListKind kind)
{
    // This flag decides all differences between the two printouts: names, title, right-hand
    // columns, line height and the signatures at the end.
    const bool list = kind == CreditApplicationListKind::List;
    ReportLayout report(list ? QStringLiteral("ppReport1") : QStringLiteral("repacuserecibo"),
                        ReportPageSetup{QSizeF(279.4, 215.9), {6.35, 6.35, 6.35, 6.35}, false});

    // Each row carries its customer's full name and the totals of its day, which the
    // day's footer prints from its last row.
    QList<QVariantMap> records;
    // Keyed by the date and not by runs of rows: were the dates not together, each fragment of a
    // day would print the whole day's total in its own footer.
    QHash<QDate, Totals> days;
    Totals general;
    for (const Row& row : rows) {
        // The first row of a date creates its entry. Two applications of 100.00 and 250.00 on one
        // day and one of 40.00 on the next give 350.00 with count 2, 40.00 with count 1, and
        // 390.00 with count 3 in general.
        Totals& day = days[row.date(QStringLiteral("clt_fecha_ingreso"))];
        day.amount += row.money(QStringLiteral("art_total"));
        ++day.count;
        general.amount += row.money(QStringLiteral("art_total"));
        ++general.count;
    }
    // A second pass is needed because a day's total is complete only after its last row has been
    // added.
    for (const Row& row : rows) {
        QVariantMap record = row;
        // Each part is trimmed before joining, so padding in the stored names does not open a gap
        // between them. The joining blank stays even when one part is empty.
        record.insert(QStringLiteral("nombre_cliente"),
                      (row.text(QStringLiteral("clt_nombres")).trimmed() + QLatin1Char(' ')
                       + row.text(QStringLiteral("clt_apellidos")).trimmed()));
        // Replaces the column's value with the same Money amount that went into the totals, so the
        // lines and their sums are printed from one reading.
        record.insert(QStringLiteral("art_total"), row.money(QStringLiteral("art_total")).toVariant());
        // value() returns a copy, which the const reference keeps alive until the end of this
        // iteration.
        const Totals& day = days.value(row.date(QStringLiteral("clt_fecha_ingreso")));
        record.insert(QStringLiteral("total_dia"), day.amount.toVariant());
        record.insert(QStringLiteral("solicitudes_dia"), day.count);
        records.append(record);
    }

    ReportBand& header = report.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 40);
    // The centred block leaves 50 mm free on each side. It ends at 216.7, just before the user,
    // date and page block that starts at kWidth - 48 = 218.7.
    header.add(label("lblCia_Descripcion", captions.company, 50, 0, kWidth - 100, kCenter, true, 12));
    header.add(label("lblCia_Slogan", captions.slogan, 50, 6, kWidth - 100, kCenter));
    header.add(label("lblTitulo",
                     list ? QStringLiteral("Reporte de Solicitudes de Creditos")
                          : QStringLiteral("Relacion de Solicitudes de Creditos enviadas a Cobros"),
                     50, 11, kWidth - 100, kCenter, true, 11));
    header.add(label("lblRangoFecha", captions.dateRange, 50, 17, kWidth - 100, kCenter));
    header.add(label("lblEstado", captions.state, 50, 21, kWidth - 100, kCenter));
    header.add(label("lblUsuarioCap", QStringLiteral("Usuario:"), kWidth - 48, 0, 14));
    header.add(label("lblUsuario", captions.user, kWidth - 34, 0, 34, kRight));
    header.add(label("lblFechaCap", QStringLiteral("Fecha:"), kWidth - 48, 4, 14));
    header.add(label("lblFecha", captions.printedAt.toString(kDate), kWidth - 34, 4, 34, kRight));
    header.add(label("lblHoraCap", QStringLiteral("Hora:"), kWidth - 48, 8, 14));
    header.add(label("lblHora", captions.printedAt.toString(QStringLiteral("hh:mm:ss")), kWidth - 34, 8, 34, kRight));
    // The text holds a {page} mark because the number is not known while the layout is being
    // described. The kind is changed from plain label to system variable before the component
    // joins the band.
    ReportComponent page = label("ppSystemVariable1", QStringLiteral("Pagina: {page}"), kWidth - 48, 12, 48, kRight);
    page.kind = ComponentKind::SystemVariable;
    header.add(page);
    // Two-line column heads: "Solicitud" over "Numero" and the like.
    header.add(layout::heading(QStringLiteral("lblFecha2"), QStringLiteral("Fecha"), kFecha, 32, kLeft));
    // Two-line heads use heights 28 and 32; single-line heads use 32 only, so that all of them end
    // level above the rule at 37.
    header.add(layout::heading(QStringLiteral("lblSolicitud"), QStringLiteral("Solicitud"), kNumero, 28, kRight));
    header.add(layout::heading(QStringLiteral("lblNumero"), QStringLiteral("Numero"), kNumero, 32, kRight));
    header.add(layout::heading(QStringLiteral("lblCliente"), QStringLiteral("Cliente"), kCliente, 28, kLeft));
    header.add(layout::heading(QStringLiteral("lblCodigo"), QStringLiteral("Codigo"), kCliente, 32, kLeft));
    header.add(layout::heading(QStringLiteral("lblNombre"), QStringLiteral("Nombre del Cliente"), kNombre, 32, kLeft));
    header.add(layout::heading(QStringLiteral("lblVendedor"), QStringLiteral("Vendedor"), kVendedor, 28, kLeft));
    header.add(layout::heading(QStringLiteral("lblVendedorCodigo"), QStringLiteral("Codigo"), kVendedor, 32, kLeft));
    header.add(layout::heading(QStringLiteral("lblNeto"), QStringLiteral("Neto"), kMonto, 28, kRight));
    header.add(layout::heading(QStringLiteral("lblMonto"), QStringLiteral("Monto"), kMonto, 32, kRight));
    // The signature column starts at 202, inside the invoice column (200 to 222), so the two sets
    // of heads exclude each other. The detail band below makes the same choice and must stay in
    // step.
    if (list) {
        header.add(layout::heading(QStringLiteral("lblFactura"), QStringLiteral("Factura"), kFactura, 28, kRight));
        header.add(layout::heading(QStringLiteral("lblFacturaNumero"), QStringLiteral("Numero"), kFactura, 32, kRight));
        header.add(layout::heading(QStringLiteral("lblEstadoCap"), QStringLiteral("Estado"), kEstado, 28, kLeft));
        header.add(layout::heading(QStringLiteral("lblEnCobros"), QStringLiteral("en Cobros"), kEstado, 32, kLeft));
    } else {
        header.add(layout::heading(QStringLiteral("lblRecibidoPor"), QStringLiteral("Recibido Por"), kRecibido, 32, kCenter));
    }
    header.add(layout::rule(QStringLiteral("lnTitulos"), 0, 37, kWidth, 0.2));

    // The date's group: its header prints nothing, its footer the day's totals.
    ReportBand& dayHeader = report.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand1"), 0);
    // The day's footer names the same column, which is also the key of the day totals. Changing
    // one of the three alone would print totals that do not belong to the group.
    dayHeader.breakField = QStringLiteral("clt_fecha_ingreso");

    // One line per application (the application group's footer of the printout).
    ReportBand& detail = report.addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), list ? 4.5 : 8);
    detail.add(field("dbClt_Fecha_Ingreso", "clt_fecha_ingreso", kFecha.x, 0, kFecha.w, kDate));
    detail.add(field("dbClt_Codigo", "clt_codigo", kNumero.x, 0, kNumero.w, {}, kRight));
    detail.add(field("dbCodigo_Cliente", "codigo_cliente", kCliente.x, 0, kCliente.w));
    detail.add(field("dbNombre_Cliente", "nombre_cliente", kNombre.x, 0, kNombre.w));
    detail.add(field("dbVen_Codigo", "ven_codigo", kVendedor.x, 0, kVendedor.w));
    detail.add(field("dbArt_Total", "art_total", kMonto.x, 0, kMonto.w, kAmount, kRight));
    if (list) {
        detail.add(field("dbNumero_Factura", "numero_factura", kFactura.x, 0, kFactura.w, {}, kRight));
        // Prints the word that ReadCreditApplications adds to the row, not the stored code in
        // clt_estado.
        detail.add(field("dbCltEstado", "cltestado", kEstado.x, 0, kEstado.w));
    } else {
        // The rule lies 6 mm down in a band of 8 mm, which leaves room to sign by hand on every
        // line; the list needs only 4.5 mm.
        detail.add(layout::rule(QStringLiteral("lnRecibido"), kRecibido.x, 6, kRecibido.w, 0.2));
    }

    ReportBand& dayFooter = report.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand1"), 7);
    dayFooter.breakField = QStringLiteral("clt_fecha_ingreso");
    dayFooter.add(layout::rule(QStringLiteral("lnTotalDia"), kMonto.x, 0.5, kMonto.w, 0.2));
    dayFooter.add(label("lblTotalDia", QStringLiteral("Total por dia"), kNombre.x, 1.5, 40, kLeft, true));
    // Every record of a day holds the same total and count, so the footer needs no summing of its
    // own.
    dayFooter.add(field("dbTotalDia", "total_dia", kMonto.x, 1.5, kMonto.w, kAmount, kRight, true));
    // The count ends at 212 and its word starts at 213, so they read as one phrase. The
    // acknowledgement has no invoice column, but the position is free there too, as the footer has
    // no signature line.
    dayFooter.add(field("dbSolicitudesDia", "solicitudes_dia", kFactura.x, 1.5, 12, QStringLiteral("##0"), kRight, true));
    dayFooter.add(label("lblSolicitudesDia", QStringLiteral("Solicitud(es)"), kFactura.x + 13, 1.5, 30, kLeft, true));

    ReportBand& summary = report.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), list ? 10 : 34);
    summary.add(layout::rule(QStringLiteral("lnTotalGeneral"), 0, 1, kWidth, 0.4));
    summary.add(label("lblTotalGeneral", QStringLiteral("Total general"), kNombre.x, 3, 40, kLeft, true));
    // The general totals are in no record, so they are formatted here and placed as fixed text,
    // with the amount in the pattern of the column above.
    summary.add(label("lblMontoGeneral", FormatReportValue(general.amount.toVariant(), kAmount), kMonto.x, 3, kMonto.w,
                      kRight, true));
    summary.add(label("lblSolicitudesGeneral", FormatReportValue(general.count, QStringLiteral("###,##0")), kFactura.x, 3,
                      12, kRight, true));
    summary.add(label("lblSolicitudes", QStringLiteral("Solicitud(es)"), kFactura.x + 13, 3, 30, kLeft, true));
    // The signatures explain the summary's 34 mm: rules at 27 and captions at 28 would not fit in
    // the list's 10 mm. The user's name is printed above the left rule, while the right one stays
    // blank for the receiver.
    if (!list) {
        summary.add(label("lblRealizadoPor", QStringLiteral("Realizado por"), 20, 28, 60, kCenter, true));
        summary.add(layout::rule(QStringLiteral("lnRealizadoPor"), 20, 27, 60, 0.2));
        summary.add(label("lblRealizadoUsuario", captions.user, 20, 22, 60, kCenter));
        summary.add(label("lblRecibidoPorFirma", QStringLiteral("Recibido por"), 160, 28, 60, kCenter, true));
        summary.add(layout::rule(QStringLiteral("lnRecibidoPorFirma"), 160, 27, 60, 0.2));
    }

    // Up to here the bands are only described. The records go in with the order of the caller's
    // rows, which nothing here sorts.
    return report.render(records);
}

}  // namespace quorbit
