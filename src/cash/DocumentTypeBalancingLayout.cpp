/*
 * Lays out and prints the balancing by document type. The constructor builds the bands once;
 * render then feeds them the rows of a report. Columns of the current row print through fields,
 * while totals are labels filled by beforePrint callbacks, which look up figures the report has
 * already computed instead of adding while printing. The callbacks reach the report through
 * m_report, set only for the length of a render call, and they hold this, so the object has to
 * stay in place for as long as its layout is used.
 */
#include "cash/DocumentTypeBalancingLayout.h"

#include "output/LayoutComponents.h"
#include "platform/Row.h"

namespace quorbit {

namespace {

using layout::field;
using layout::label;

// Page width less both side margins: 215.9 - 2 x 6.35 = 203.2.
constexpr double kWidth = 203.2;
const QString kDate = QStringLiteral("dd/MM/yyyy");
const auto kRight = ReportAlign::Right;
const auto kCenter = ReportAlign::Center;

// Gives the lines of this report the same last argument. The qualified call is needed to reach the
// function of the same name in layout.
ReportComponent rule(const QString& name, double x, double y, double w)
{
    return layout::rule(name, x, y, w, 0.2);
}

// Reads codes through Row, as LoadDocumentTypeBalancing does when it builds its keys. Codes read
// in another way might not match, and the lookups would come back empty.
QString codeOf(const QVariantMap& record, const char* column)
{
    return Row(record).text(QString::fromLatin1(column));
}

}  // namespace

DocumentTypeBalancingLayout::DocumentTypeBalancingLayout()
    : m_layout(QStringLiteral("ppCuadreCajaTipoDocumento"),
               ReportPageSetup{QSizeF(215.9, 279.4), {6.35, 6.35, 6.35, 6.35}, false})
{
    ReportBand& header = m_layout.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 30);
    // Texts that depend on the report can only be set in a callback: while the constructor runs,
    // m_report is still null and report() must not be called.
    header.beforePrint = [this](ReportBand& band, const BandContext&) {
        const DocumentTypeBalancingCriteria& c = report().criteria;
        band.component(QStringLiteral("lblFechaImp")).caption =
            QStringLiteral("Fecha Imp.: ") + report().printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        band.component(QStringLiteral("lblPeriodo")).caption = QStringLiteral("Desde: ") + c.from.toString(kDate)
                                                               + QStringLiteral("    Hasta: ") + c.to.toString(kDate);
    };
    header.add(field("dbCia_Descripcion", "cia_descripcion", 0, 0, kWidth, {}, kCenter, true, 12));
    header.add(field("dbLoc_Descripcion", "loc_descripcion", 30, 6, kWidth - 60, {}, kCenter, true));
    // Created without a caption; the callback finds it by this name, so both spellings must stay
    // the same. The other empty labels work likewise.
    header.add(label("lblFechaImp", {}, kWidth - 55, 6, 55, kRight));
    header.add(label("lblTelefono", QStringLiteral("Telefono:"), 70, 10, 15));
    header.add(field("dbLoc_Telefono", "loc_telefono", 85, 10, 45));
    header.add(label("lblTitulo", QStringLiteral("CUADRE DE CAJA POR TIPO DE DOCUMENTO"), 0, 14, kWidth, kCenter,
                     true, 10));
    header.add(label("lblPeriodo", {}, 0, 19, kWidth, kCenter));
    // The column positions 8, 60, 102 and 153 return in the type footer, whose values stand under
    // these headings.
    header.add(label("lblColFormaPago", QStringLiteral("Forma de Pago"), 8, 24, 50, ReportAlign::Left, true));
    header.add(label("lblColMoneda", QStringLiteral("Moneda"), 60, 24, 40, ReportAlign::Left, true));
    header.add(label("lblColTipo", QStringLiteral("Tipo"), 102, 24, 50, ReportAlign::Left, true));
    header.add(label("lblColMonto", QStringLiteral("Monto"), 153, 24, 25, kRight, true));
    header.add(rule("lnColumnas", 0, 28.5, kWidth));

    // Headings that print nothing; they mark where the groups break.
    const char* groups[] = {"mon_codigo", "caj_codigo", "fpa_codigo", "tdo_codigo"};
    // Runs parallel to groups, outermost group first. The order has to follow the ORDER BY of
    // LoadDocumentTypeBalancing, or the same codes would open a group more than once.
    const char* headers[] = {"ppGroupHeaderMoneda", "ppGroupHeaderCaja", "ppGroupHeaderFormaPago",
                             "ppGroupHeaderTipo"};
    for (int i = 0; i < 4; ++i) {
        ReportBand& band = m_layout.addBand(BandKind::GroupHeader, QString::fromLatin1(headers[i]), i == 1 ? 5 : 0);
        band.breakField = QString::fromLatin1(groups[i]);
        // The type heading stays visible as well, but with height 0 and no components it shows
        // nothing; the drawer heading, i == 1, is the one with content.
        band.visible = i == 1 || i == 3;
        if (i == 1) {
            band.add(label("lblCaja", QStringLiteral("CAJA: "), 0, 0.5, 12, ReportAlign::Left, true));
            band.add(field("dbCaj_Codigo", "caj_codigo", 12, 0.5, 30, {}, ReportAlign::Left, true));
        }
    }
    ReportBand& detail = m_layout.addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 4);
    detail.visible = false;

    // Footers are added from the innermost group outwards, the reverse of the headings. This one
    // prints the report's actual lines, one for each type within a payment form.
    ReportBand& typeFooter = m_layout.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterTipo"), 4.5);
    typeFooter.breakField = QStringLiteral("tdo_codigo");
    // The codes of one record identify the sum, because rows of the same group share all four. The
    // record must therefore belong to the group being closed.
    typeFooter.beforePrint = [this](ReportBand& band, const BandContext& context) {
        const QVariantMap& r = *context.record;
        band.component(QStringLiteral("lblSumaTipo")).caption =
            report()
                .documentTypeSum(codeOf(r, "mon_codigo"), codeOf(r, "caj_codigo"), codeOf(r, "fpa_codigo"),
                                 codeOf(r, "tdo_codigo"))
                .toText(2);
    };
    typeFooter.add(field("dbFpa_Descripcion", "fpa_descripcion", 8, 0, 50));
    typeFooter.add(field("dbMon_Descripcion", "mon_descripcion", 60, 0, 40));
    typeFooter.add(field("dbTdo_Descripcion", "tdo_descripcion", 102, 0, 50));
    typeFooter.add(label("lblSumaTipo", {}, 153, 0, 25, kRight));

    ReportBand& paymentFooter = m_layout.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterFormaPago"), 0);
    // Closes the payment-form level between type and drawer without printing a subtotal.
    paymentFooter.breakField = QStringLiteral("fpa_codigo");
    paymentFooter.visible = false;

    ReportBand& drawerFooter = m_layout.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterCaja"), 19);
    drawerFooter.breakField = QStringLiteral("caj_codigo");
    drawerFooter.beforePrint = [this](ReportBand& band, const BandContext& context) {
        // The lookup gives null for a pair of currency and drawer that the report does not hold;
        // the default values of none are printed then. It is a local of the callback, so the
        // reference b stays valid to the end.
        const DocumentTypeDrawer* d =
            report().drawer(codeOf(*context.record, "mon_codigo"), codeOf(*context.record, "caj_codigo"));
        const DocumentTypeDrawer none;
        const DocumentTypeDrawer& b = d ? *d : none;
        band.component(QStringLiteral("lblBalanceInicial")).caption = b.openingFloat.toText(2);
        band.component(QStringLiteral("lblBalanceFinal")).caption = b.finalBalance.toText(2);
        band.component(QStringLiteral("lblNeto")).caption = b.net.toText(2);
    };
    drawerFooter.add(rule("lnCaja", 100, 0.5, kWidth - 100));
    drawerFooter.add(label("lblSubTotal", QStringLiteral("SubTotal"), 100, 1, 18, ReportAlign::Left, true));
    drawerFooter.add(field("dbMon_Descripcion2", "mon_descripcion", 118, 1, 60, {}, ReportAlign::Left, true));
    drawerFooter.add(label("lblCapBalanceInicial", QStringLiteral("Balance Inicial:"), 100, 5, 50));
    drawerFooter.add(label("lblBalanceInicial", {}, 153, 5, 25, kRight, true));
    drawerFooter.add(label("lblCapBalanceFinal", QStringLiteral("Balance Final:"), 100, 9, 50));
    drawerFooter.add(label("lblBalanceFinal", {}, 153, 9, 25, kRight, true));
    drawerFooter.add(label("lblCapNeto", QStringLiteral("Neto:"), 100, 13, 50));
    drawerFooter.add(label("lblNeto", {}, 153, 13, 25, kRight, true));

    ReportBand& currencyFooter = m_layout.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterMoneda"), 8);
    currencyFooter.breakField = QStringLiteral("mon_codigo");
    // The total is made of final balances, floats included, and not of the lines printed above:
    // drawers ending at 1,200.00 and 300.00 give 1,500.00.
    currencyFooter.beforePrint = [this](ReportBand& band, const BandContext& context) {
        band.component(QStringLiteral("lblTotalMoneda")).caption =
            report().currencyTotal(codeOf(*context.record, "mon_codigo")).toText(2);
    };
    currencyFooter.add(rule("lnMoneda", 100, 0.5, kWidth - 100));
    currencyFooter.add(label("lblCapTotalMoneda", QStringLiteral("Total"), 100, 1.5, 14, ReportAlign::Left, true));
    currencyFooter.add(field("dbMon_Descripcion3", "mon_descripcion", 114, 1.5, 38, {}, ReportAlign::Left, true));
    currencyFooter.add(label("lblTotalMoneda", {}, 153, 1.5, 25, kRight, true));

    ReportBand& summary = m_layout.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), 22);
    // The two signature lines mirror each other: the left one starts 10 from the edge, the right
    // one runs from 123.2 to 193.2, ending 10 before the full width.
    summary.add(rule("lnPreparadoPor", 10, 14, 70));
    summary.add(label("lblPreparadoPor", QStringLiteral("Preparado Por"), 10, 15, 70, kCenter));
    summary.add(rule("lnRecibidoPor", kWidth - 80, 14, 70));
    summary.add(label("lblRecibidoPor", QStringLiteral("Recibido Por"), kWidth - 80, 15, 70, kCenter));
}

ReportDocument DocumentTypeBalancingLayout::render(const DocumentTypeBalancingReport& r)
{
    // Keeps a pointer and no copy, so the caller's report has to live only until this call
    // returns.
    m_report = &r;
    // Clears m_report on return and on exception alike, so no pointer to the caller's report
    // remains. The struct holds a reference to the member, which lets its destructor reset the
    // member itself. The destructor runs after the document has been rendered, so the callbacks
    // still find the report.
    struct Reset {
        const DocumentTypeBalancingReport*& report;
        ~Reset() { report = nullptr; }
    } reset{m_report};
    return m_layout.render(r.rows);
}

}  // namespace quorbit
