/*
 * Prints the drawer balancing report in two formats, a full letter-width page and a narrow strip,
 * plus a list of credit invoices nested in the large one. The constructor builds the bands once,
 * and each render then only switches bands on or off and feeds them rows. Bound fields take their
 * values from the current row, while totals and headings are filled by beforePrint callbacks that
 * read the report held in m_report. That pointer is set only while renderTo runs. Components are
 * found by name, so a name given in a build method must match the one used in callbacks and in
 * renderTo.
 */
#include "cash/ShiftBalancingLayouts.h"

#include "output/LayoutComponents.h"
#include "output/ReportPageSink.h"
#include "platform/Row.h"

namespace quorbit {

namespace {

using layout::field;
using layout::label;
using layout::memo;

constexpr double kLargeWidth = 203.2;  // letter inside margins of 0.25 in
// The strip's columns are laid out against this: 40 mm for the text and 28 mm for the amount.
constexpr double kNarrowWidth = 68;
const QString kAmount = QStringLiteral("###,###,##0.00");
const QString kDate = QStringLiteral("dd/MM/yyyy");
const auto kRight = ReportAlign::Right;
const auto kCenter = ReportAlign::Center;

// Measures are in millimetres: 215.9 less two margins of 6.35 gives the 203.2 of kLargeWidth.
ReportPageSetup largePage()
{
    return {QSizeF(215.9, 279.4), {6.35, 6.35, 6.35, 6.35}, false};
}

// The same sheet, with the third margin widened to 215.9 - 6.35 - 68 = 141.55 so that only a strip
// of kNarrowWidth remains to print on.
ReportPageSetup narrowPage()
{
    return {QSizeF(215.9, 279.4), {6.35, 6.35, 215.9 - 6.35 - kNarrowWidth, 6.35}, false};
}

// Shortens layout::rule for this file by fixing the last argument at 0.2, so that the separators
// and signature lines all look alike.
ReportComponent rule(const QString& name, double x, double y, double w)
{
    return layout::rule(name, x, y, w, 0.2);
}

// Used for figures that callbacks put in captions; amounts bound to a row column are formatted by
// kAmount instead, also with two decimals.
QString amountText(const Money& amount) { return amount.toText(2); }

// Reads a group's code from the current record as text, to serve as a key when the footers look up
// totals in the report.
QString codeOf(const QVariantMap& record, const char* column)
{
    return Row(record).text(QString::fromLatin1(column));
}

QString periodCaption(const ShiftBalancingCriteria& c)
{
    return QStringLiteral("Desde: ") + c.from.toString(kDate) + QStringLiteral("    Hasta: ") + c.to.toString(kDate);
}

// The large header's drawer memo: "Caja(s): " and the drawer, then the other drawers.
QString drawersMemo(const ShiftBalancingCriteria& c)
{
    // With no drawer chosen the memo stays empty; otherwise the bare "Caja(s): " title would be
    // printed with nothing under it.
    if (c.drawer.isEmpty() && c.otherDrawers.isEmpty())
        return {};
    // One drawer per line, title first: drawer 01 with others 02 and 03 gives four lines, which is
    // why the large header may need to grow.
    QStringList lines{QStringLiteral("Caja(s): ")};
    if (!c.drawer.isEmpty())
        lines << c.drawer;
    lines << c.otherDrawers;
    return lines.join(QLatin1Char('\n'));
}

// The narrow header's lines.
QString narrowHeading(const ShiftBalancingReport& r)
{
    // Puts everything into one text with line breaks, since the strip has no room for side-by-side
    // headings. Drawers share one line here, separated by commas, unlike the large header's one
    // per line.
    const ShiftBalancingCriteria& c = r.criteria;
    QStringList lines{QStringLiteral("CUADRE DE CAJA")};
    lines << r.locationNames;
    QString drawers = c.drawer;
    for (const QString& other : c.otherDrawers)
        drawers += QStringLiteral(", ") + other;
    // Left out altogether when no drawer was chosen.
    if (!drawers.isEmpty())
        lines << QStringLiteral("Caja(s): ") + drawers;
    lines << QStringLiteral("Fecha Imp.: ") + r.printedAt.date().toString(kDate)
          << QStringLiteral("Hora Imp.: ") + r.printedAt.time().toString(QStringLiteral("hh:mm:ss"))
          << QStringLiteral("Desde: ") + c.from.toString(kDate) << QStringLiteral("Hasta: ") + c.to.toString(kDate)
          << QStringLiteral("Turno: ") + c.shift;
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// m_credit is held by shared pointer because the large layout's subreport component keeps it too,
// while this class still changes its captions and bands. The pointer must exist before buildLarge
// hands it over. The callbacks set in the build methods capture this, so the object must stay at
// the address where it was built.
ShiftBalancingLayouts::ShiftBalancingLayouts()
    : m_large(QStringLiteral("ppCuadreCaja"), largePage())
    , m_narrow(QStringLiteral("ppCuadreCajaPequeno"), narrowPage())
    , m_credit(std::make_shared<ReportLayout>(QStringLiteral("ppFacturasCredito"), largePage()))
{
    buildCreditInvoices();
    buildLarge();
    buildNarrow();
}

// Lays out the credit invoices with the same column positions as the large detail band (18, 31,
// 52, 71, 86, 153, 180), so that they line up under the movements. Moving a column there means
// moving it here as well.
void ShiftBalancingLayouts::buildCreditInvoices()
{
    ReportLayout& l = *m_credit;
    ReportBand& title = l.addBand(BandKind::Title, QStringLiteral("ppTitleFacturasCredito"), 10);
    title.add(label("lblFacturasCredito", QStringLiteral("FACTURAS A CREDITO"), 0, 1, 60, ReportAlign::Left, true));
    title.add(label("lblNotaFacturasCredito",
                    QStringLiteral("El monto de las facturas a crédito es informativo, no afecta el cuadre de caja!!!"),
                    60, 1, kLargeWidth - 60));
    title.add(rule("lnFacturasCredito", 0, 6, kLargeWidth));

    // renderTo hides this band by its name for the summary.
    ReportBand& detail = l.addBand(BandKind::Detail, QStringLiteral("ppDetailFacturasCredito"), 4.5);
    detail.add(field("dbFac_Loc_Codigo", "loc_codigo", 0, 0, 10));
    detail.add(label("lblFacGuion", QStringLiteral("--"), 10, 0, 6));
    detail.add(field("dbFac_Tdo_Codigo", "tdo_codigo", 18, 0, 12));
    detail.add(field("dbFac_Codigo", "fac_codigo", 31, 0, 20));
    detail.add(field("dbFac_Fecha", "fac_fecha", 52, 0, 18, kDate));
    detail.add(field("dbHora_Add", "hora_add", 71, 0, 14));
    detail.add(field("dbClt_Nombres", "clt_nombres", 86, 0, 66));
    detail.add(field("dbFac_Neto", "fac_neto", 153, 0, 25, kAmount, kRight));
    detail.add(field("dbUsr_Codigo_Add", "usr_codigo_add", 180, 0, 23));

    ReportBand& summary = l.addBand(BandKind::Summary, QStringLiteral("ppSummaryFacturasCredito"), 6);
    summary.add(label("lblTotalFacturasCredito", QStringLiteral("TOTAL FACTURAS A CREDITO:"), 60, 1, 45,
                      ReportAlign::Left, true));
    // Left without a caption: the count and, below, the amount are set by the large layout's
    // drawer footer before each drawer's list is printed.
    summary.add(label("lblCantidadFacturasCredito", {}, 105, 1, 15, kRight, true));
    summary.add(label("lblFacturas", QStringLiteral("Factura(s)"), 122, 1, 20));
    summary.add(label("lblMontoFacturasCredito", {}, 153, 1, 25, kRight, true));
}

// Nests the groups from the outside in as currency, drawer, payment form and document type, with
// the footers added from the inside out. A group breaks when its field changes from one row to the
// next, so the rows have to arrive sorted by those four codes.
void ShiftBalancingLayouts::buildLarge()
{
    ReportLayout& l = m_large;
    ReportBand& header = l.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 31);
    // Allowed to grow because the drawer memo at its right takes one line for each drawer.
    header.growHeight = true;
    // These captions depend on the report being printed, which isn't known when the bands are
    // built, so they are filled in on each print of the header.
    header.beforePrint = [this](ReportBand& band, const BandContext&) {
        const ShiftBalancingCriteria& c = report().criteria;
        band.component(QStringLiteral("lblFechaImp")).caption =
            QStringLiteral("Fecha Imp.: ") + report().printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        band.component(QStringLiteral("lblPeriodo")).caption = periodCaption(c);
        band.component(QStringLiteral("lblTurno")).caption = QStringLiteral("Turno: ") + c.shift;
        band.component(QStringLiteral("mmoCajas")).caption = drawersMemo(c);
    };
    header.add(field("dbCia_Descripcion", "cia_descripcion", 0, 0, kLargeWidth, {}, kCenter, true, 12));
    header.add(field("dbLoc_Descripcion", "loc_descripcion", 30, 6, kLargeWidth - 60, {}, kCenter, true));
    header.add(label("lblFechaImp", {}, kLargeWidth - 55, 6, 55, kRight));
    header.add(label("lblTelefono", QStringLiteral("Telefono:"), 70, 10, 15));
    header.add(field("dbLoc_Telefono", "loc_telefono", 85, 10, 45));
    header.add(label("lblTitulo", QStringLiteral("CUADRE DE CAJA"), 0, 14, kLargeWidth, kCenter, true, 10));
    header.add(label("lblPeriodo", {}, 0, 19, kLargeWidth, kCenter));
    header.add(label("lblTurno", {}, 0, 19, 40));
    header.add(memo(label("mmoCajas", {}, kLargeWidth - 50, 19, 50)));
    // A heading above the detail band; x and width repeat those of the field it stands over,
    // except where noted by the table itself.
    struct Column {
        const char* name;
        const char* caption;
        double x;
        double width;
        bool right;
    };
    // "Localidad" covers two detail components, the location code and the dashes after it (0 to 16
    // mm). The last column ends at 180 + 23 = 203, just inside kLargeWidth.
    static const Column columns[] = {
        {"lblColLocalidad", "Localidad", 0, 17, false},
        {"lblColTipo", "Tipo", 18, 12, false},
        {"lblColNumero", "Numero", 31, 20, false},
        {"lblColFecha", "Fecha", 52, 18, false},
        {"lblColHora", "Hora", 71, 14, false},
        {"lblColCliente", "Cliente/Beneficiario/Suplidor", 86, 66, false},
        {"lblColMonto", "Monto", 153, 25, true},
        {"lblColUsuario", "Usuario", 180, 23, false},
    };
    for (const Column& col : columns)
        header.add(label(QString::fromLatin1(col.name), QString::fromUtf8(col.caption), col.x, 25, col.width,
                         col.right ? kRight : ReportAlign::Left, true));
    header.add(rule("lnColumnas", 0, 29.5, kLargeWidth));

    // The outermost group. It has no footer in this format, because the closing figures are
    // printed for each drawer.
    ReportBand& currency = l.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderMoneda"), 6);
    currency.breakField = QStringLiteral("mon_codigo");
    currency.add(field("dbMon_Descripcion", "mon_descripcion", 0, 1, 100, {}, ReportAlign::Left, true, 9));

    ReportBand& drawer = l.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderCaja"), 5);
    drawer.breakField = QStringLiteral("caj_codigo");
    drawer.add(label("lblCaja", QStringLiteral("CAJA: "), 4, 0.5, 12, ReportAlign::Left, true));
    drawer.add(field("dbCaj_Codigo", "caj_codigo", 16, 0.5, 30, {}, ReportAlign::Left, true));

    ReportBand& payment = l.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderFormaPago"), 5);
    payment.breakField = QStringLiteral("fpa_codigo");
    payment.add(field("dbFpa_Descripcion", "fpa_descripcion", 8, 0.5, 100, {}, ReportAlign::Left, true));

    // Has no height and no components: it exists so that the document type forms a group, whose
    // visible part is the footer with the sum.
    ReportBand& type = l.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderTipo"), 0);
    type.breakField = QStringLiteral("tdo_codigo");

    // Hidden as a whole by renderTo for the summary, where one row no longer stands for one
    // movement to list.
    ReportBand& detail = l.addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 4.2);
    detail.add(field("dbLoc_Codigo", "loc_codigo", 0, 0, 10));
    detail.add(label("lblGuion", QStringLiteral("--"), 10, 0, 6));
    detail.add(field("dbTdo_Codigo", "tdo_codigo", 18, 0, 12));
    detail.add(field("dbTrs_Numero", "trs_numero", 31, 0, 20));
    detail.add(field("dbTrs_Fecha", "trs_fecha", 52, 0, 18, kDate));
    detail.add(field("dbTrs_Hora", "trs_hora", 71, 0, 14));
    detail.add(field("dbCliente", "cliente_suplidor_beneficiario", 86, 0, 66));
    detail.add(field("dbTrs_Monto", "trs_monto", 153, 0, 25, kAmount, kRight));
    detail.add(field("dbUsr_Codigo", "usr_codigo", 180, 0, 23));

    ReportBand& typeFooter = l.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterTipo"), 5);
    typeFooter.breakField = QStringLiteral("tdo_codigo");
    // Takes the sum from the report instead of adding up printed rows. All four codes are needed,
    // since the same document type can occur under another payment form, drawer or currency.
    typeFooter.beforePrint = [this](ReportBand& band, const BandContext& context) {
        const QVariantMap& r = *context.record;
        band.component(QStringLiteral("lblSumaTipo")).caption = amountText(report().documentTypeSum(
            codeOf(r, "mon_codigo"), codeOf(r, "caj_codigo"), codeOf(r, "fpa_codigo"), codeOf(r, "tdo_codigo")));
    };
    typeFooter.add(field("dbTdo_Descripcion", "tdo_descripcion", 86, 0.5, 66, {}, kRight));
    typeFooter.add(label("lblSumaTipo", {}, 153, 0.5, 25, kRight));

    ReportBand& paymentFooter = l.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterFormaPago"), 6);
    paymentFooter.breakField = QStringLiteral("fpa_codigo");
    // Shows the payment form's net, where the narrow format's footer for the same group shows
    // paymentFormSum. This band stays visible in the summary, so the net is looked up in the
    // report and doesn't depend on detail lines being printed.
    paymentFooter.beforePrint = [this](ReportBand& band, const BandContext& context) {
        const QVariantMap& r = *context.record;
        band.component(QStringLiteral("lblNetoFormaPago")).caption = amountText(
            report().paymentFormNet(codeOf(r, "mon_codigo"), codeOf(r, "caj_codigo"), codeOf(r, "fpa_codigo")));
    };
    paymentFooter.add(rule("lnFormaPago", 120, 0.5, kLargeWidth - 120));
    paymentFooter.add(label("lblTotalFormaPago", QStringLiteral("TOTAL"), 86, 1, 14, ReportAlign::Left, true));
    paymentFooter.add(field("dbFpa_Descripcion2", "fpa_descripcion", 100, 1, 52, {}, ReportAlign::Left, true));
    paymentFooter.add(label("lblNetoFormaPago", {}, 153, 1, 25, kRight, true));

    // Closes a drawer within a currency: its balances, its count result and, below them, its
    // credit invoices. It must be able to grow because the length of that list varies.
    ReportBand& drawerFooter = l.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterCaja"), 25);
    drawerFooter.breakField = QStringLiteral("caj_codigo");
    drawerFooter.growHeight = true;
    drawerFooter.beforePrint = [this](ReportBand& band, const BandContext& context) {
        const QVariantMap& r = *context.record;
        // The lookup gives a pointer that may be null; a default-constructed drawer then supplies
        // the figures, so the footer prints without dereferencing it. The fallback is declared in
        // the callback because b refers to it until the end.
        const ShiftBalancingDrawer* d = report().drawer(codeOf(r, "mon_codigo"), codeOf(r, "caj_codigo"));
        const ShiftBalancingDrawer none;
        const ShiftBalancingDrawer& b = d ? *d : none;
        band.component(QStringLiteral("lblBalanceInicial")).caption = amountText(b.openingFloat);
        band.component(QStringLiteral("lblBalanceFinal")).caption = amountText(b.finalBalance);
        band.component(QStringLiteral("lblNeto")).caption = amountText(b.net);
        // Caption and amount go together: the count's verdict chooses the wording and the
        // difference is printed beside it.
        band.component(QStringLiteral("lblSobranteFaltante")).caption = OverShortCaption(b.count.verdict);
        band.component(QStringLiteral("lblDiferencia")).caption = amountText(b.count.difference);
        // The one credit layout serves all drawers. Its rows and its two total captions therefore
        // have to be replaced here, before each drawer's footer prints, or a drawer would show the
        // figures of the one before it.
        ReportComponent& credit = band.component(QStringLiteral("srFacturasCredito"));
        credit.subReportRows = b.creditInvoices;
        // The number of invoices is passed through Money, so it is written with two decimals like
        // the amounts.
        m_credit->component(QStringLiteral("lblCantidadFacturasCredito")).caption =
            Money::fromWhole(b.creditInvoices.size()).toText(2);
        m_credit->component(QStringLiteral("lblMontoFacturasCredito")).caption = amountText(b.creditTotal);
    };
    drawerFooter.add(rule("lnCaja", 100, 0.5, kLargeWidth - 100));
    drawerFooter.add(label("lblSubTotal", QStringLiteral("SubTotal"), 100, 1, 18, ReportAlign::Left, true));
    drawerFooter.add(field("dbMon_Descripcion2", "mon_descripcion", 118, 1, 60, {}, ReportAlign::Left, true));
    // Four caption and value pairs, 4 mm apart. The null caption marks the line whose wording
    // depends on the count and is set by the callback above.
    const struct {
        const char* caption;
        const char* captionName;
        const char* valueName;
        double y;
    } lines[] = {
        {"Balance Inicial:", "lblCapBalanceInicial", "lblBalanceInicial", 5},
        {"Balance Final:", "lblCapBalanceFinal", "lblBalanceFinal", 9},
        {"Neto:", "lblCapNeto", "lblNeto", 13},
        {nullptr, "lblSobranteFaltante", "lblDiferencia", 17},
    };
    for (const auto& line : lines) {
        drawerFooter.add(label(QString::fromLatin1(line.captionName),
                               line.caption ? QString::fromLatin1(line.caption) : QString(), 100, line.y, 50,
                               ReportAlign::Left, true));
        drawerFooter.add(label(QString::fromLatin1(line.valueName), {}, 153, line.y, 25, kRight, true));
    }
    // Starts at 22 mm, below the last balance line at 17. Its height of 1 mm is only a starting
    // size, as the rows are supplied for each drawer, and renderTo hides the component when credit
    // invoices aren't wanted.
    ReportComponent credit;
    credit.name = QStringLiteral("srFacturasCredito");
    credit.kind = ComponentKind::SubReport;
    credit.rectMm = QRectF(0, 22, kLargeWidth, 1);
    credit.subReport = m_credit;
    drawerFooter.add(credit);

    // Signature lines at the end of the report, 70 mm wide each and set 10 mm in from either side.
    ReportBand& summary = l.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), 22);
    // The user chosen in the criteria is named under the right-hand line; without one, the generic
    // wording takes its place.
    summary.beforePrint = [this](ReportBand& band, const BandContext&) {
        const QString user = report().criteria.user;
        band.component(QStringLiteral("lblRecibidoPor")).caption = user.isEmpty() ? QStringLiteral("Recibido Por") : user;
    };
    summary.add(rule("lnPreparadoPor", 10, 14, 70));
    summary.add(label("lblPreparadoPor", QStringLiteral("Preparado Por"), 10, 15, 70, kCenter));
    summary.add(rule("lnRecibidoPor", kLargeWidth - 80, 14, 70));
    summary.add(label("lblRecibidoPor", {}, kLargeWidth - 80, 15, 70, kCenter));
}

// The strip version drops what doesn't fit: location, date, time, client and user columns, and the
// document type group. Its closing figures are printed once for each currency, not for each drawer
// as in the large format. Names end in a digit to keep them apart from the large layout's.
void ShiftBalancingLayouts::buildNarrow()
{
    ReportLayout& l = m_narrow;
    ReportBand& header = l.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand2"), 17);
    header.growHeight = true;
    header.beforePrint = [this](ReportBand& band, const BandContext&) {
        band.component(QStringLiteral("mmoEncabezado")).caption = narrowHeading(report());
    };
    // A memo, so that a company name too long for 68 mm can take more than one line.
    header.add(memo(field("dbCia_Descripcion3", "cia_descripcion", 0, 0, kNarrowWidth, {}, kCenter, true, 10)));
    header.add(memo(label("mmoEncabezado", {}, 0, 6, kNarrowWidth, kCenter)));
    header.add(label("lblColNumero2", QStringLiteral("Numero"), 0, 11, 40, ReportAlign::Left, true));
    header.add(label("lblColMonto2", QStringLiteral("Monto"), 40, 11, 28, kRight, true));
    header.add(rule("lnColumnas2", 0, 15.5, kNarrowWidth));

    ReportBand& currency = l.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderMoneda2"), 5);
    currency.breakField = QStringLiteral("mon_codigo");
    currency.add(field("dbMon_Descripcion3", "mon_descripcion", 0, 0.5, kNarrowWidth, {}, ReportAlign::Left, true));

    // Prints nothing, having no height, but keeps drawers apart: the payment footer looks its sum
    // up by drawer, so two drawers in a row with the same payment form must not run together.
    ReportBand& drawer = l.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderCaja2"), 0);
    drawer.breakField = QStringLiteral("caj_codigo");

    ReportBand& payment = l.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderFormaPago2"), 5);
    payment.breakField = QStringLiteral("fpa_codigo");
    payment.add(field("dbFpa_Descripcion3", "fpa_descripcion", 2, 0.5, kNarrowWidth - 2, {}, ReportAlign::Left, true));

    // The three fields fill the strip exactly: 12 + 28 + 28 = 68.
    ReportBand& detail = l.addBand(BandKind::Detail, QStringLiteral("ppDetailBand2"), 4);
    detail.add(field("dbTdo_Codigo2", "tdo_codigo", 0, 0, 12));
    detail.add(field("dbTrs_Numero2", "trs_numero", 12, 0, 28));
    detail.add(field("dbTrs_Monto2", "trs_monto", 40, 0, 28, kAmount, kRight));

    ReportBand& paymentFooter = l.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterFormaPago2"), 5);
    paymentFooter.breakField = QStringLiteral("fpa_codigo");
    // Looks up the payment form's sum by currency, drawer and form. The drawer code is part of the
    // key even though this format never prints it in the body.
    paymentFooter.beforePrint = [this](ReportBand& band, const BandContext& context) {
        const QVariantMap& r = *context.record;
        band.component(QStringLiteral("lblSumaFormaPago2")).caption = amountText(
            report().paymentFormSum(codeOf(r, "mon_codigo"), codeOf(r, "caj_codigo"), codeOf(r, "fpa_codigo")));
    };
    paymentFooter.add(field("dbFpa_Descripcion4", "fpa_descripcion", 0, 0.5, 40, {}, ReportAlign::Left, true));
    paymentFooter.add(label("lblSumaFormaPago2", {}, 40, 0.5, 28, kRight, true));

    // Stays visible in the summary, where the currency's heading is hidden, so the currency is
    // named again beside TOTAL.
    ReportBand& currencyFooter = l.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterMoneda2"), 23);
    currencyFooter.breakField = QStringLiteral("mon_codigo");
    // Reads the currency's own totals, which the report keeps apart from those of the drawers. A
    // currency the report doesn't know prints the figures of a default-constructed entry, as the
    // large drawer footer does.
    currencyFooter.beforePrint = [this](ReportBand& band, const BandContext& context) {
        const ShiftBalancingCurrency* c = report().currency(codeOf(*context.record, "mon_codigo"));
        const ShiftBalancingCurrency none;
        const ShiftBalancingCurrency& b = c ? *c : none;
        band.component(QStringLiteral("lblBalanceInicial2")).caption = amountText(b.openingFloat);
        band.component(QStringLiteral("lblBalanceFinal2")).caption = amountText(b.finalBalance);
        band.component(QStringLiteral("lblNeto2")).caption = amountText(b.net);
        band.component(QStringLiteral("lblSobranteFaltante2")).caption = OverShortCaption(b.count.verdict, true);
        band.component(QStringLiteral("lblDiferencia2")).caption = amountText(b.count.difference);
    };
    currencyFooter.add(rule("lnMoneda2", 0, 0.5, kNarrowWidth));
    currencyFooter.add(label("lblTotalMoneda2", QStringLiteral("TOTAL"), 0, 1, 12, ReportAlign::Left, true));
    currencyFooter.add(field("dbMon_Descripcion4", "mon_descripcion", 12, 1, kNarrowWidth - 12, {}, ReportAlign::Left, true));
    // The same four lines as in the large drawer footer, with captions in the left 38 mm and
    // amounts in the right-hand 28.
    const struct {
        const char* caption;
        const char* captionName;
        const char* valueName;
        double y;
    } lines[] = {
        {"Balance Inicial:", "lblCapBalanceInicial2", "lblBalanceInicial2", 5},
        {"Balance Final:", "lblCapBalanceFinal2", "lblBalanceFinal2", 9},
        {"Neto:", "lblCapNeto2", "lblNeto2", 13},
        {nullptr, "lblSobranteFaltante2", "lblDiferencia2", 17},
    };
    for (const auto& line : lines) {
        currencyFooter.add(label(QString::fromLatin1(line.captionName),
                                 line.caption ? QString::fromLatin1(line.caption) : QString(), 0, line.y, 38,
                                 ReportAlign::Left, true));
        currencyFooter.add(label(QString::fromLatin1(line.valueName), {}, 40, line.y, 28, kRight, true));
    }

    ReportBand& summary = l.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand2"), 18);
    // Unlike the large format there is no substitute wording: with no user in the criteria, the
    // space under the line stays blank.
    summary.beforePrint = [this](ReportBand& band, const BandContext&) {
        band.component(QStringLiteral("lblUsuario2")).caption = report().criteria.user;
    };
    summary.add(rule("lnFirma2", 4, 12, kNarrowWidth - 8));
    summary.add(label("lblUsuario2", {}, 4, 13, kNarrowWidth - 8, kCenter));
}

// Prints from the rows the report already holds: single movements for the detail, summaryRows
// otherwise. They are handed out one at a time through a row source, so this overload and the one
// for an outside listing share the same path.
ReportDocument ShiftBalancingLayouts::render(const ShiftBalancingReport& r, BalancingFormat format,
                                             BalancingDetail detail, bool creditInvoices)
{
    const QList<QVariantMap>& rows = detail == BalancingDetail::Detail ? r.rows : r.summaryRows;
    // Captured by reference and advanced by the lambda, which is used only during this call; each
    // render starts again at the first row.
    qsizetype index = 0;
    return render(r, format, detail, creditInvoices, [&](QVariantMap& row) {
        // False ends the listing and leaves the row untouched. An empty list ends it on the first
        // request.
        if (index >= rows.size())
            return false;
        row = rows.at(index++);
        return true;
    });
}

// Collects the pages in memory by running renderTo with a collecting sink. The document is moved
// out because the collector is discarded on return.
ReportDocument ShiftBalancingLayouts::render(const ShiftBalancingReport& r, BalancingFormat format,
                                             BalancingDetail detail, bool creditInvoices,
                                             const ReportLayout::RowSource& listing)
{
    ReportDocumentCollector collector;
    renderTo(r, format, detail, creditInvoices, listing, collector);
    return std::move(collector.document);
}

// The common path of the render overloads. It changes shared state, namely m_report, the visible
// flags and the credit captions, so one object can't serve two renders at the same time. The
// listing must match the requested detail, because this method only chooses bands and doesn't
// select rows.
void ShiftBalancingLayouts::renderTo(const ShiftBalancingReport& r, BalancingFormat format, BalancingDetail detail,
                                     bool creditInvoices, const ReportLayout::RowSource& listing,
                                     ReportPageSink& sink)
{
    // Keeps just the address, so the report has to outlive the call.
    m_report = &r;
    // Holds a reference to m_report itself and clears it on leaving, by either return or by an
    // exception, so that no pointer to the caller's report is left behind.
    struct Reset {
        const ShiftBalancingReport*& report;
        ~Reset() { report = nullptr; }
    } reset{m_report};
    // The flags below are assigned on each render, not only for the summary, because the layouts
    // are reused: after a summary, a detailed print would otherwise still lack its lines.
    const bool all = detail == BalancingDetail::Detail;
    if (format == BalancingFormat::Large) {
        // The summary keeps the currency and drawer headings, one net line per payment form and
        // the drawer's closing figures.
        m_large.band(QStringLiteral("ppGroupHeaderFormaPago")).visible = all;
        m_large.band(QStringLiteral("ppDetailBand1")).visible = all;
        m_large.band(QStringLiteral("ppGroupFooterTipo")).visible = all;
        // The summary keeps the credit list's title and total, without its lines.
        m_credit->band(QStringLiteral("ppDetailFacturasCredito")).visible = all;
        // Affects the large format only; the narrow one has no credit list and ignores
        // creditInvoices.
        m_large.component(QStringLiteral("srFacturasCredito")).visible = creditInvoices;
        m_large.renderTo(listing, sink);
        return;
    }
    // What remains of the strip in the summary is its heading, a sum for each payment form, the
    // currency's closing figures and the signature line.
    m_narrow.band(QStringLiteral("ppGroupHeaderMoneda2")).visible = all;
    m_narrow.band(QStringLiteral("ppGroupHeaderFormaPago2")).visible = all;
    m_narrow.band(QStringLiteral("ppDetailBand2")).visible = all;
    m_narrow.renderTo(listing, sink);
}

}  // namespace quorbit
