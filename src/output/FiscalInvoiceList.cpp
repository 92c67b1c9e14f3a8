/*
 * Lists the invoices of one company whose document type carries a fiscal number, grouped by
 * receipt class, with amounts in the company's currency. One shared FROM/WHERE text feeds both the
 * main query and the lookups, so they all see the same set of invoices. The reading fills its
 * caches of rates, foreign lines, customers and classes first, then opens a cursor and hands out
 * completed rows one at a time. The layout runs no query: it pulls rows from a callback or a list,
 * adds them up as the details print, and writes the sums into the footers just before these print.
 * It relies on rows arriving sorted by class.
 */
#include "output/FiscalInvoiceList.h"

#include "output/LayoutComponents.h"
#include "output/ReportPageSink.h"
#include "platform/Money.h"
#include "platform/Row.h"
#include "session/CodeLookups.h"
#include "session/CurrencyConversion.h"
#include "session/FiscalNumbering.h"


namespace quorbit {

namespace {

using layout::Column;
using layout::field;
using layout::label;

constexpr double kWidth = 203.2;  // letter less two margins of 6.35 mm
const QString kAmount = QStringLiteral("#,###,##0.00");
const QString kClassSum = QStringLiteral("###,###,##0.00");
const QString kTotal = QStringLiteral("##,###,##0.00");
const auto kLeft = ReportAlign::Left;
const auto kRight = ReportAlign::Right;
const auto kCenter = ReportAlign::Center;

// Each column is its left edge and width in millimetres, shared by headings, details and sums so
// that they line up. The columns must not overlap and must end inside kWidth: the last one ends at
// 182 + 21.2 = 203.2, exactly the usable width.
constexpr Column kFecha{0, 17};
constexpr Column kNumero{18, 14};
constexpr Column kNcf{35, 25};
constexpr Column kCodigo{61, 14};
constexpr Column kCliente{76, 47};
constexpr Column kBruto{124, 19.5};
constexpr Column kDescto{144, 18.5};
constexpr Column kItbis{163, 18.5};
constexpr Column kNeto{182, 21.2};

// The amounts that complete() converts one by one when an invoice has no line totals; the same
// five are replaced when it has them.
const char* const kAmounts[] = {"fac_bruto", "fac_descuento", "fac_subtotal", "fac_impuesto", "fac_neto"};

ReportComponent Rule(const QString& name, double x, double y, double w) { return layout::rule(name, x, y, w, 0.2); }

// A label with an empty caption. The band's beforePrint finds it by name and fills it, so a name
// changed here must also change there.
ReportComponent Sum(const QString& name, Column column, double y, bool bold = false)
{
    return label(name, {}, column.x, y, column.w, kRight, bold);
}

// The joins and conditions of the invoice query, every value bound.
BoundQuery InvoiceSource(const FiscalInvoiceFilter& f)
{
    // Company and state are bound in every case; the other conditions depend on what the filter
    // holds. COALESCE makes an invoice with a null state count as not voided, where a plain <>
    // would drop it.
    BoundConditions where;
    where.add(QStringLiteral("cia.cia_codigo = ?"), {f.company});
    if (!f.receiptClass.trimmed().isEmpty())
        where.add(QStringLiteral("fac.ncf_codigo = ?"), {f.receiptClass.trimmed()});
    where.addIn(QStringLiteral("loc.loc_codigo"), f.locations);
    // The invoice date may carry a time of day: the last day counts whole.
    if (f.from.isValid())
        where.add(QStringLiteral("fac.fac_fecha >= ?"), {f.from});
    // A strict limit on the following day: with `to` = 31 March the condition is < 1 April, so an
    // invoice of 31 March at 18:45 is still in. An invalid date leaves its side of the period
    // open.
    if (f.to.isValid())
        where.add(QStringLiteral("fac.fac_fecha < ?"), {f.to.addDays(1)});
    where.add(f.state == FiscalInvoiceState::Voided ? QStringLiteral("COALESCE(fac.fac_estado, '') = ?")
                                                    : QStringLiteral("COALESCE(fac.fac_estado, '') <> ?"),
              {QStringLiteral("R")});
    // Document types that carry a fiscal receipt number.
    where.add(QStringLiteral("tdo.tdo_ind_ncf = ?"), {QStringLiteral("S")});
    // The text ends with the conditions, so callers append further AND terms or an ORDER BY
    // directly. What they append carries no placeholders, which is why the parameters can be
    // passed on unchanged.
    return {QStringLiteral(" FROM companias cia "
                           "JOIN localidades loc ON loc.cia_codigo = cia.cia_codigo "
                           "JOIN facturas fac ON fac.cia_codigo = loc.cia_codigo AND fac.loc_codigo = loc.loc_codigo "
                           "JOIN tipos_documentos tdo ON tdo.cia_codigo = fac.cia_codigo AND tdo.tdo_codigo = "
                           "fac.tdo_codigo")
                + where.sql,
            where.params};
}

// Identifies a saved rate by currency, rate and day, for example "USD|58.5|2024-03-31". Seventeen
// significant digits keep two different doubles apart, and the date drops any time of day. The
// constructor and complete() must build the key from the same three columns, or the lookup misses
// and a foreign invoice is treated as one in the company's currency.
QString RateKey(const QString& currency, double rate, const QDate& date)
{
    return currency.trimmed() + QLatin1Char('|') + QString::number(rate, 'g', 17) + QLatin1Char('|')
           + date.toString(Qt::ISODate);
}

}  // namespace

// Sorts by class before number because the report opens a new group whenever ncf_codigo changes.
// The chosen order only decides whether the fiscal number or the invoice number ranks the rows
// within a class.
BoundQuery FiscalInvoiceQuery(const FiscalInvoiceFilter& f)
{
    const BoundQuery source = InvoiceSource(f);
    BoundQuery q;
    // Invoice and company both have a mon_codigo, so the company's is given an alias to keep the
    // two apart in the row.
    q.sql = QStringLiteral(
                "SELECT cia.cia_descripcion, cia.cia_rnc, cia.mon_codigo AS cia_mon_codigo, loc.loc_descripcion, "
                "loc.loc_direccion, loc.loc_telefono, loc.loc_responsable, loc.responsable_puesto, fac.cia_codigo, "
                "fac.loc_codigo, fac.tdo_codigo, fac.fac_codigo, fac.clt_codigo, fac.ven_codigo, fac.cpa_codigo, "
                "fac.alm_codigo, fac.fac_estado, fac.fac_fecha, fac.fac_ncf, fac.clt_nombres, fac.fac_bruto, "
                "fac.fac_descuento, fac.fac_subtotal, fac.fac_impuesto, fac.fac_neto, fac.mon_codigo, fac.mon_tasa, "
                "fac.ncf_codigo, tdo.tdo_descripcion, tdo.tdo_afecta_cxc, tdo.tdo_ind_ncf")
            + source.sql + QStringLiteral(" ORDER BY fac.cia_codigo, fac.ncf_codigo, ")
            + (f.order == FiscalInvoiceOrder::Ncf ? QStringLiteral("fac.fac_ncf, ") : QStringLiteral("fac.fac_codigo, "))
            + QStringLiteral("fac.loc_codigo, fac.tdo_codigo");
    q.params = source.params;
    return q;
}

// Fills all the caches before the first row is fetched, because that row is completed here
// already, at the end of the constructor.
FiscalInvoiceListReading::FiscalInvoiceListReading(SessionContext ctx, const FiscalInvoiceFilter& filter)
{
    const BoundQuery source = InvoiceSource(filter);
    // The rates of the invoices in another currency than the company's, once each.
    const QList<Row> foreign = ctx.db.rows(
        QStringLiteral("SELECT DISTINCT fac.mon_codigo, cia.mon_codigo AS cia_mon_codigo, fac.mon_tasa, fac.fac_fecha")
            + source.sql
            + QStringLiteral(" AND COALESCE(fac.mon_codigo, '') <> '' "
                             "AND COALESCE(fac.mon_codigo, '') <> COALESCE(cia.mon_codigo, '')"),
        source.params);
    for (const Row& r : foreign) {
        const QString currency = r.text(QStringLiteral("mon_codigo"));
        const double rate = r.number(QStringLiteral("mon_tasa"));
        const QDate date = r.date(QStringLiteral("fac_fecha"));
        const QString key = RateKey(currency, rate, date);
        // DISTINCT can still return the same key twice, for instance two invoices of one day saved
        // at different hours, so a known key is skipped. The SQL compares the currency codes as
        // plain text; IsForeignCurrency has the last word.
        if (m_rates.contains(key) || !IsForeignCurrency(currency, r.text(QStringLiteral("cia_mon_codigo"))))
            continue;
        const DocumentRate found =
            SavedDocumentRate(ctx.db, currency, r.text(QStringLiteral("cia_mon_codigo")), rate, date);
        // An entry here is also what marks an invoice as foreign: complete() asks for its lines
        // only when the key is found.
        m_rates.insert(key, {found.rate, found.inverse});
    }
    // The lines of those invoices: their amounts are their lines' in the company's
    // currency, as their e-CF and their 607 row declare them.
    m_foreignLines.read(
        ctx.db,
        QStringLiteral("SELECT 'F', d.cia_codigo, d.loc_codigo, d.tdo_codigo, d.fac_codigo, d.dfa_subtotal, "
                       "d.dfa_descuento, d.dfa_impuesto, d.dfa_porciento_itbis FROM facturas_detalle d "
                       "JOIN (SELECT fac.cia_codigo, fac.loc_codigo, fac.tdo_codigo, fac.fac_codigo")
            + source.sql
            + QStringLiteral(" AND COALESCE(fac.mon_codigo, '') <> '' "
                             "AND COALESCE(fac.mon_codigo, '') <> COALESCE(cia.mon_codigo, '')) k "
                             "ON d.cia_codigo = k.cia_codigo AND d.loc_codigo = k.loc_codigo "
                             "AND d.tdo_codigo = k.tdo_codigo AND d.fac_codigo = k.fac_codigo"),
        source.params);
    // Each distinct customer is looked up once for the whole list instead of once per invoice; the
    // receipt classes below work the same way.
    for (const Row& r : ctx.db.rows(QStringLiteral("SELECT DISTINCT fac.clt_codigo") + source.sql, source.params)) {
        const QString code = r.text(QStringLiteral("clt_codigo"));
        if (!m_customers.contains(code))
            m_customers.insert(code, FindCustomer(ctx, code, true).text);
    }
    for (const Row& r : ctx.db.rows(QStringLiteral("SELECT DISTINCT fac.ncf_codigo") + source.sql, source.params)) {
        const QString code = r.text(QStringLiteral("ncf_codigo"));
        if (!m_classes.contains(code))
            m_classes.insert(code, FindFiscalReceiptType(ctx, code, true).text);
    }
    const BoundQuery q = FiscalInvoiceQuery(filter);
    m_cursor.emplace(ctx.db.cursor(q.sql, q.params));
    // Reads one row ahead: m_row holds the next row to hand out and m_pending tells whether there
    // is one. With no invoices m_pending is false from the start and next() returns false at once.
    m_pending = m_cursor->next(m_row);
    if (m_pending)
        complete(m_row);
}

// Turns a row of the query into a row of the report: amounts in the company's currency, plus the
// texts of customer and class. It must run exactly once per row, since a second run would convert
// amounts already converted.
void FiscalInvoiceListReading::complete(Row& row) const
{
    DocumentRate rate;
    const auto found = m_rates.constFind(RateKey(row.text(QStringLiteral("mon_codigo")),
                                                 row.number(QStringLiteral("mon_tasa")),
                                                 row.date(QStringLiteral("fac_fecha"))));
    if (found != m_rates.constEnd())
        rate = {found->rate, found->inverse};
    // An invoice in another currency: its lines in the company's currency.
    const std::optional<LinesInCompanyCurrency> lines =
        found == m_rates.constEnd()
            ? std::nullopt
            : m_foreignLines.of(ForeignDocumentLines::kInvoice, row.text(QStringLiteral("cia_codigo")),
                                row.text(QStringLiteral("loc_codigo")), row.text(QStringLiteral("tdo_codigo")),
                                row.integer(QStringLiteral("fac_codigo")), rate);
    // Line totals replace the five amounts together, so that gross, discount, tax and net come
    // from the same source and not partly from the invoice header.
    if (lines) {
        row.insert(QStringLiteral("fac_bruto"), lines->gross().toVariant());
        row.insert(QStringLiteral("fac_descuento"), lines->discount.toVariant());
        row.insert(QStringLiteral("fac_subtotal"), lines->amount.toVariant());
        row.insert(QStringLiteral("fac_impuesto"), lines->tax.toVariant());
        row.insert(QStringLiteral("fac_neto"), lines->net().toVariant());
    } else {
        // Reached by invoices in the company's currency, which keep the default rate, and by
        // foreign ones for which no line totals were found, whose header amounts are converted at
        // the saved rate.
        for (const char* column : kAmounts) {
            const QString name = QString::fromLatin1(column);
            row.insert(name, InCompanyCurrency(row.money(name), rate).toVariant());
        }
    }
    // The list prints this looked-up text, not the clt_nombres stored on the invoice. A code
    // absent from the map gives an empty text. The names "cliente" and "ncf_descripcion" are the
    // ones the layout's fields bind to.
    row.insert(QStringLiteral("cliente"), m_customers.value(row.text(QStringLiteral("clt_codigo"))));
    row.insert(QStringLiteral("ncf_descripcion"), m_classes.value(row.text(QStringLiteral("ncf_codigo"))));
}

// Hands out the row read ahead and fetches the following one. With two invoices, the first call
// returns the first and loads the second, the second call returns the second and closes the
// cursor, and the third returns false, leaving `row` untouched.
bool FiscalInvoiceListReading::next(QVariantMap& row)
{
    if (!m_pending)
        return false;
    // Must come before the cursor moves on, because the fetch writes into m_row.
    row = m_row;
    m_pending = m_cursor->next(m_row);
    if (m_pending)
        complete(m_row);
    else
        m_cursor.reset();
    // True even when the cursor has just run out: the row handed out is valid, and the end shows
    // at the next call.
    return true;
}

// Holds the whole list in memory. A long period can instead pass next() as the row source of
// renderTo, which takes rows one at a time.
QList<QVariantMap> ReadFiscalInvoiceList(SessionContext ctx, const FiscalInvoiceFilter& filter)
{
    FiscalInvoiceListReading reading(ctx, filter);
    QList<QVariantMap> rows;
    QVariantMap row;
    while (reading.next(row))
        rows << row;
    return rows;
}

// Expects a completed row. Adding across invoices makes sense only because complete() has brought
// the amounts to one currency.
void FiscalInvoiceListLayout::Sums::add(const QVariantMap& row)
{
    bruto += Money::fromVariant(row.value(QStringLiteral("fac_bruto")));
    descuento += Money::fromVariant(row.value(QStringLiteral("fac_descuento")));
    impuesto += Money::fromVariant(row.value(QStringLiteral("fac_impuesto")));
    neto += Money::fromVariant(row.value(QStringLiteral("fac_neto")));
}

// Builds the bands once; each render reuses them. The beforePrint handlers capture `this`, so the
// object must stay where it was constructed: in a copied or moved layout they would still point to
// the old one.
FiscalInvoiceListLayout::FiscalInvoiceListLayout()
    : m_layout(QStringLiteral("repFacturasComprobantesFiscales"),
               ReportPageSetup{QSizeF(215.9, 279.4), {6.35, 6.35, 6.35, 6.35}, false})
{
    ReportBand& header = m_layout.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 30);
    // The 45 mm kept free on both sides centre the text on the page and leave room for the print
    // stamp: 45 + (203.2 - 90) / 2 = 101.6, half of kWidth.
    header.add(field("dbCia_Descripcion", "cia_descripcion", 45, 0, kWidth - 90, {}, kCenter, true, 12));
    header.add(field("dbLoc_Descripcion", "loc_descripcion", 45, 6, kWidth - 90, {}, kCenter, true));
    header.add(label("lblTitulo", QStringLiteral("Relacion de Facturas"), 45, 11, kWidth - 90, kCenter, true, 11));
    layout::addPrintStamp(header, kWidth);
    header.add(Rule(QStringLiteral("lnTitulos1"), 0, 20, kWidth));
    header.add(layout::heading(QStringLiteral("lblColFecha"), QStringLiteral("FECHA"), kFecha, 21, kLeft));
    header.add(layout::heading(QStringLiteral("lblColNumero"), QStringLiteral("NUMERO"), kNumero, 21, kRight));
    header.add(layout::heading(QStringLiteral("lblColNcf"), QStringLiteral("NCF"), kNcf, 21, kLeft));
    // Stands over the customer code; the name in the next column has no heading of its own.
    header.add(layout::heading(QStringLiteral("lblColCliente"), QStringLiteral("CLIENTE"), kCodigo, 21, kLeft));
    header.add(layout::heading(QStringLiteral("lblColBruto"), QStringLiteral("BRUTO"), kBruto, 21, kRight));
    header.add(layout::heading(QStringLiteral("lblColDescto"), QStringLiteral("DESCTO"), kDescto, 21, kRight));
    header.add(layout::heading(QStringLiteral("lblColItbis"), QStringLiteral("ITBIS"), kItbis, 21, kRight));
    header.add(layout::heading(QStringLiteral("lblColNeto"), QStringLiteral("NETO"), kNeto, 21, kRight));
    header.add(Rule(QStringLiteral("lnTitulos2"), 0, 26, kWidth));
    // The stamp is taken from m_printedAt, which renderTo sets before any page is produced.
    header.beforePrint = [this](ReportBand& band, const BandContext&) { layout::setPrintStamp(band, m_printedAt); };

    ReportBand& classHeader = m_layout.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand3"), 6);
    // A group starts whenever the value changes from one row to the next. Unsorted classes 01, 02,
    // 01 would give three groups, with the sums of 01 split in two. The footer must break on the
    // same field.
    classHeader.breakField = QStringLiteral("ncf_codigo");
    classHeader.add(field("dbNcf_Codigo", "ncf_codigo", 0, 1, 17, {}, kLeft, true));
    classHeader.add(field("lblncf_descripcion", "ncf_descripcion", 18, 1, 120, {}, kLeft, true));
    // Clears the class sums before the first detail of the class adds to them.
    classHeader.beforePrint = [this](ReportBand&, const BandContext&) { m_class = {}; };

    ReportBand& detail = m_layout.addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 4);
    detail.add(field("dbFac_Fecha", "fac_fecha", kFecha.x, 0, kFecha.w, QStringLiteral("dd/MM/yyyy")));
    detail.add(field("dbFac_Codigo", "fac_codigo", kNumero.x, 0, kNumero.w, {}, kRight));
    detail.add(field("dbFac_Ncf", "fac_ncf", kNcf.x, 0, kNcf.w));
    detail.add(field("dbClt_Codigo", "clt_codigo", kCodigo.x, 0, kCodigo.w));
    detail.add(field("lblclt_nombre", "cliente", kCliente.x, 0, kCliente.w));
    detail.add(field("dbFac_Bruto", "fac_bruto", kBruto.x, 0, kBruto.w, kAmount, kRight));
    detail.add(field("dbFac_Descuento", "fac_descuento", kDescto.x, 0, kDescto.w, kAmount, kRight));
    detail.add(field("dbFac_Impuesto", "fac_impuesto", kItbis.x, 0, kItbis.w, kAmount, kRight));
    detail.add(field("dbFac_Neto", "fac_neto", kNeto.x, 0, kNeto.w, kAmount, kRight));
    // Adds each invoice to its class and to the grand total as its line prints, so both sums are
    // complete when the footers that follow read them.
    detail.beforePrint = [this](ReportBand&, const BandContext& context) {
        m_class.add(*context.record);
        m_total.add(*context.record);
    };

    ReportBand& classFooter = m_layout.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand3"), 6);
    classFooter.breakField = QStringLiteral("ncf_codigo");
    // Runs from the first amount column to the right edge: 203.2 - 124 = 79.2 mm.
    classFooter.add(Rule(QStringLiteral("lnGrupo"), kBruto.x, 0.5, kWidth - kBruto.x));
    classFooter.add(Sum(QStringLiteral("lblSumaBruto"), kBruto, 1));
    classFooter.add(Sum(QStringLiteral("lblSumaImpuesto"), kItbis, 1));
    classFooter.add(Sum(QStringLiteral("lblSumaNeto"), kNeto, 1));
    // Writes the captions at the last moment, when the class has been added up. The class discount
    // is not printed here; the summary shows the discount for the whole list.
    classFooter.beforePrint = [this](ReportBand& band, const BandContext&) {
        band.component(QStringLiteral("lblSumaBruto")).caption = FormatReportValue(m_class.bruto.toVariant(), kClassSum);
        band.component(QStringLiteral("lblSumaImpuesto")).caption =
            FormatReportValue(m_class.impuesto.toVariant(), kClassSum);
        band.component(QStringLiteral("lblSumaNeto")).caption = FormatReportValue(m_class.neto.toVariant(), kClassSum);
    };

    ReportBand& summary = m_layout.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), 8);
    summary.add(Rule(QStringLiteral("lnTotal"), kBruto.x, 0.5, kWidth - kBruto.x));
    summary.add(label("lblTotalVentas", QStringLiteral("Total Ventas"), kCliente.x, 1.5, kCliente.w, kRight, true));
    summary.add(Sum(QStringLiteral("lblTotalBruto"), kBruto, 1.5, true));
    summary.add(Sum(QStringLiteral("lblTotalDescuento"), kDescto, 1.5, true));
    summary.add(Sum(QStringLiteral("lblTotalImpuesto"), kItbis, 1.5, true));
    summary.add(Sum(QStringLiteral("lblTotalNeto"), kNeto, 1.5, true));
    // m_total is not touched by the class header, so it runs across all classes until the next
    // render clears it.
    summary.beforePrint = [this](ReportBand& band, const BandContext&) {
        band.component(QStringLiteral("lblTotalBruto")).caption = FormatReportValue(m_total.bruto.toVariant(), kTotal);
        band.component(QStringLiteral("lblTotalDescuento")).caption =
            FormatReportValue(m_total.descuento.toVariant(), kTotal);
        band.component(QStringLiteral("lblTotalImpuesto")).caption =
            FormatReportValue(m_total.impuesto.toVariant(), kTotal);
        band.component(QStringLiteral("lblTotalNeto")).caption = FormatReportValue(m_total.neto.toVariant(), kTotal);
    };
}

ReportDocument FiscalInvoiceListLayout::render(const QList<QVariantMap>& rows, const QDateTime& printedAt)
{
    qsizetype index = 0;
    // The lambda holds references to `index` and `rows`, which is enough because renderFrom
    // finishes with it before returning.
    return renderFrom(
        [&](QVariantMap& row) {
            if (index >= rows.size())
                return false;
            row = rows.at(index++);
            return true;
        },
        printedAt);
}

ReportDocument FiscalInvoiceListLayout::renderFrom(const ReportLayout::RowSource& next, const QDateTime& printedAt)
{
    ReportDocumentCollector collector;
    renderTo(next, printedAt, collector);
    // The move is needed because a member of a local object is not moved implicitly on return;
    // without it the document would be copied.
    return std::move(collector.document);
}

// The other two render methods end here, so state is prepared in this one place.
void FiscalInvoiceListLayout::renderTo(const ReportLayout::RowSource& next, const QDateTime& printedAt,
                                       ReportPageSink& sink)
{
    // The handlers read these members while the bands print, so they are set before m_layout runs.
    // Clearing the sums lets one layout render several times; otherwise a second run would add to
    // the totals of the first.
    m_printedAt = printedAt;
    m_class = {};
    m_total = {};
    RenamedReportSink named(sink, QStringLiteral("Relacion de Facturas"));
    m_layout.renderTo(next, named);
}

}  // namespace quorbit
