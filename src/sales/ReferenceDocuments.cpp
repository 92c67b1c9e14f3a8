/*
 * Reads stored quotations and pre-invoices and turns them into headers and sale lines that an
 * invoice can take over. ReadQuotation and ReadPreInvoice each load one document with a joined
 * statement, whose rows repeat the header beside every line. SearchPreInvoices lists candidates,
 * and ReadMergedPreInvoices makes one document of several: it reads the headers, checks that
 * customer and currency agree, then reads the lines of just those headers. Long lists of picked
 * keys are split over several statements and the results are sorted and regrouped in memory. The
 * documents come from the session's company and location, and nothing is written.
 */
#include "sales/ReferenceDocuments.h"

#include "sales/InvoiceGridRules.h"
#include "platform/Prompt.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace quorbit {

namespace {

// The warehouse, article, unit, tax flag, line and sub-line of a quotation or
// pre-invoice line, which both read under the same column names.
SaleLine ArticleLineOf(const Row& r)
{
    // Codes are trimmed because they are compared and tested for emptiness later: a warehouse of
    // blanks must count as missing in ReadQuotation. Description and reference are kept as stored.
    SaleLine line;
    line.alm_codigo = r.text(QStringLiteral("alm_codigo")).trimmed();
    line.art_codigo = r.text(QStringLiteral("art_codigo")).trimmed();
    line.art_descripcion = r.text(QStringLiteral("art_descripcion"));
    line.art_referencia = r.text(QStringLiteral("art_referencia"));
    line.unm_codigo = r.text(QStringLiteral("unm_codigo")).trimmed();
    line.taxable = r.flag(QStringLiteral("art_ind_impuesto"));
    line.lin_codigo = r.text(QStringLiteral("lin_codigo")).trimmed();
    line.sbl_codigo = r.text(QStringLiteral("sbl_codigo")).trimmed();
    return line;
}

// A pre-invoice line as the grid takes it: what a single import and a merge share.
SaleLine PreInvoiceLineOf(const Row& r)
{
    // Two statements feed this, kPreInvoiceSql and the grouped one in ReadMergedPreInvoices, so a
    // column read here must be returned by both under the same name. Tax amount and line total are
    // not among them; ReadPreInvoice adds those itself.
    SaleLine line = ArticleLineOf(r);
    line.discountPercent = r.number(QStringLiteral("dpf_pdescuento"));
    line.quantity = r.number(QStringLiteral("dpf_cantidad"));
    line.netPrice = r.number(QStringLiteral("dpf_precio"));
    line.price = r.number(QStringLiteral("dpf_precio_itbis"));
    line.commissionPercent = r.number(QStringLiteral("ven_comision"));
    line.unitCost = r.number(QStringLiteral("dpf_costo_unitario"));
    // BaseUnitCostOf is handed the line as filled so far, so whatever it works from has to be
    // assigned above this call.
    line.baseUnitCost = BaseUnitCostOf(line);
    line.priceWithoutInterest = r.number(QStringLiteral("dpf_precio_sin_interes"));
    line.initialShare = r.number(QStringLiteral("dpf_proporcion_inicial"));
    return line;
}

// The quotation's header must have a known seller and payment term; the lines'
// product lines and sublines are only carried along.
const QString kQuotationSql = QStringLiteral(
    "SELECT c.clt_codigo, c.clt_nombres, c.clt_direccion, c.clt_telefono, c.ven_codigo, c.cpa_codigo, "
    "c.cot_concepto, c.cot_estado, c.mon_codigo, c.mon_tasa, c.alm_codigo alm_cotizacion, c.cot_bruto, "
    "c.cot_monto_descuento, c.cot_subtotal, c.cot_impuesto, c.cot_neto, c.cot_costo_total, "
    "c.cot_porciento_descuento, d.dco_item, d.alm_codigo, d.art_codigo, d.art_descripcion, d.unm_codigo, "
    "d.dco_cantidad, d.dco_precio, d.dco_precio_itbis, d.dco_impuesto, d.dco_neto, d.dco_costo_unitario, "
    "d.lin_codigo, d.sbl_codigo, a.art_referencia, a.art_ind_impuesto, a.unm_codigo unm_articulo, "
    "a.art_despacho_conduce, a.art_descuento_maximo, a.art_modificar_precio, a.art_controla_existencia "
    "FROM cotizaciones c "
    "INNER JOIN cotizaciones_detalle d ON d.cia_codigo = c.cia_codigo AND d.loc_codigo = c.loc_codigo "
    "AND d.tdo_codigo = c.tdo_codigo AND d.cot_codigo = c.cot_codigo "
    "INNER JOIN companias cia ON cia.cia_codigo = c.cia_codigo "
    "INNER JOIN localidades loc ON loc.cia_codigo = c.cia_codigo AND loc.loc_codigo = c.loc_codigo "
    "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = c.cia_codigo AND tdo.tdo_codigo = c.tdo_codigo "
    "INNER JOIN vendedores ven ON ven.cia_codigo = c.cia_codigo AND ven.ven_codigo = c.ven_codigo "
    "INNER JOIN condiciones_pago cpa ON cpa.cia_codigo = c.cia_codigo AND cpa.cpa_codigo = c.cpa_codigo "
    "INNER JOIN articulos a ON a.cia_codigo = d.cia_codigo AND a.tpi_codigo = COALESCE(d.tpi_codigo, ?) "
    "AND a.art_codigo = d.art_codigo "
    "WHERE c.cia_codigo = ? AND c.loc_codigo = ? AND c.tdo_codigo = ? AND c.cot_codigo = ? "
    "ORDER BY d.dco_item");

// The first placeholder is the inventory type used for lines stored without one; company,
// location, type and number follow. The inner joins mean that a pre-invoice without lines gives no
// rows, and that a line whose article is not found drops out. Unlike the quotation's statement, it
// does not require the seller or payment term to exist.
const QString kPreInvoiceSql = QStringLiteral(
    "SELECT p.clt_codigo, p.nombre_cliente, p.direccion_cliente, p.telefono_cliente, p.rnc_cliente, p.ven_codigo, "
    "p.cpa_codigo, p.caj_codigo, p.ncf_codigo, p.prf_concepto, p.prf_delivery, p.prf_estado, p.mon_codigo, p.mon_tasa, "
    "p.prf_interes, p.prf_inicial, p.prf_cantidad_cuotas, d.dpf_item, d.dpf_precio_sin_interes, d.dpf_proporcion_inicial, "
    "d.alm_codigo, d.art_codigo, d.unm_codigo, d.dpf_pdescuento, d.dpf_cantidad, d.dpf_precio, d.dpf_precio_itbis, "
    "d.dpf_precio_minimo, d.dpf_impuesto, d.dpf_neto, d.ven_comision, d.dpf_costo_unitario, d.art_despacho_conduce, "
    "d.dpf_comentario, a.art_descripcion, a.art_referencia, a.art_ind_impuesto, a.lin_codigo, a.sbl_codigo "
    "FROM prefacturas p "
    "INNER JOIN prefacturas_detalle d ON d.cia_codigo = p.cia_codigo AND d.loc_codigo = p.loc_codigo "
    "AND d.tdo_codigo = p.tdo_codigo AND d.prf_codigo = p.prf_codigo "
    "INNER JOIN articulos a ON a.cia_codigo = d.cia_codigo AND a.tpi_codigo = COALESCE(d.tpi_codigo, ?) "
    "AND a.art_codigo = d.art_codigo "
    "WHERE p.cia_codigo = ? AND p.loc_codigo = ? AND p.tdo_codigo = ? AND p.prf_codigo = ? "
    "ORDER BY d.dpf_item");

// Only the unaccented letters A to Z count, in either case. Digits, punctuation and letters such
// as Ñ do not, so a text made of those alone is not taken for a label.
bool ContainsLetter(const QString& text)
{
    for (const QChar c : text)
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return true;
    return false;
}

// Fills the fields whose columns have the same names in cotizaciones and prefacturas. The
// customer's name, address and phone are named differently in the two, so each reader sets them
// itself.
void SetHeader(ReferenceDocument& doc, const Row& r)
{
    doc.clt_codigo = r.text(QStringLiteral("clt_codigo")).trimmed();
    doc.ven_codigo = r.text(QStringLiteral("ven_codigo")).trimmed();
    doc.cpa_codigo = r.text(QStringLiteral("cpa_codigo")).trimmed();
    doc.mon_codigo = r.text(QStringLiteral("mon_codigo")).trimmed();
    doc.exchangeRate = r.number(QStringLiteral("mon_tasa"));
}

// Builds the placeholders of an IN list: a count of 3 gives "?,?,?". A count of 0 gives an empty
// text and so an empty IN list, which is why callers must come with at least one value.
QString Marks(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// At most this many keys go into one statement: well under the bound parameters
// either engine takes in one statement.
constexpr qsizetype kKeysPerStatement = 500;

// The keys in statements of at most kKeysPerStatement each, in the order given.
QList<QList<PreInvoiceKey>> KeyChunks(const QList<PreInvoiceKey>& keys)
{
    // 1200 keys give chunks of 500, 500 and 200, since mid() stops at the end of the list. An
    // empty list gives no chunks at all, and ReadMergedPreInvoices relies on that to tell that no
    // keys were picked.
    QList<QList<PreInvoiceKey>> chunks;
    for (qsizetype i = 0; i < keys.size(); i += kKeysPerStatement)
        chunks << keys.mid(i, kKeysPerStatement);
    return chunks;
}

// " AND ((p.tdo_codigo = ? AND p.prf_codigo IN (?, ...)) OR ...)": the keys named by
// number within each document type, so that both engines look each one up through
// the pre-invoices' key however many are picked (a chain of one OR per key walks every
// row of the location and, past a few hundred keys, is too deep for SQLite).
QString KeysCondition(const QList<PreInvoiceKey>& keys, const QString& alias, QVariantList& params)
{
    // The types are kept in a list of their own, in order of first appearance, because a QHash has
    // no dependable order. Keys A-1, B-7, A-3 give types A, B with the numbers 1, 3 and 7, and the
    // parameters A, 1, 3, B, 7.
    QStringList types;
    QHash<QString, QList<qint64>> numbers;
    for (const PreInvoiceKey& k : keys) {
        if (!numbers.contains(k.tdo_codigo))
            types << k.tdo_codigo;
        numbers[k.tdo_codigo] << k.prf_codigo;
    }
    QStringList perType;
    for (const QString& type : types) {
        // value() returns a temporary list; binding it to a const reference keeps it alive until
        // the end of this pass.
        const QList<qint64>& ofType = numbers.value(type);
        perType << QStringLiteral("(%1.tdo_codigo = ? AND %1.prf_codigo IN (%2))").arg(alias, Marks(ofType.size()));
        // The type goes in before its numbers, matching the order of the placeholders just
        // written. Changing one order without the other would bind values to the wrong columns.
        params << type;
        for (qint64 n : ofType)
            params << n;
    }
    // The outer parentheses are needed because AND binds tighter than OR: without them the second
    // type's keys would escape the company and location conditions in front. The list of keys must
    // not be empty, or the text would end in "AND ()".
    return QStringLiteral(" AND (") + perType.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The merged lines read in several statements, added up as one statement would have
// grouped them: one line per warehouse, article, unit, prices, discount and initial's
// share, its quantity summed and the rest the greatest of the parts; in the
// statement's order (article, price with ITBIS, warehouse).
QList<Row> MergeLineGroups(const QList<Row>& parts)
{
    static const QStringList grouped{QStringLiteral("alm_codigo"),       QStringLiteral("art_codigo"),
                                     QStringLiteral("unm_codigo"),       QStringLiteral("dpf_precio"),
                                     QStringLiteral("dpf_precio_itbis"), QStringLiteral("dpf_pdescuento"),
                                     QStringLiteral("dpf_precio_sin_interes"), QStringLiteral("dpf_proporcion_inicial")};
    // Numbers compare as numbers whichever way the engine gives them (PostgreSQL's
    // numeric comes as text).
    const auto greater = [](const QVariant& a, const QVariant& b) {
        // Compared as text, "9.50" would come out greater than "10.00". Text comparison is left
        // for values where at least one side is not a number, such as descriptions.
        bool aNumber = false, bNumber = false;
        const double x = a.toDouble(&aNumber), y = b.toDouble(&bNumber);
        if (aNumber && bNumber)
            return x > y;
        return a.toString() > b.toString();
    };
    QList<Row> merged;
    // Maps a group's key to its position in merged. Positions stay valid when the list grows and
    // moves its rows, which pointers or references would not.
    QHash<QString, qsizetype> at;
    for (const Row& part : parts) {
        QStringList key;
        for (const QString& column : grouped)
            key << part.valueOf(column).toString();
        // The separator is a control character, so neighbouring values cannot run together: "A1"
        // with "2" and "A" with "12" stay different keys.
        const QString k = key.join(QChar(0x1f));
        const auto found = at.constFind(k);
        // The first part of a group is taken over whole, quantity included; only later parts are
        // added to it.
        if (found == at.constEnd()) {
            at.insert(k, merged.size());
            merged << part;
            continue;
        }
        Row& line = merged[*found];
        for (auto it = part.cbegin(); it != part.cend(); ++it) {
            // The grouping columns are equal in both rows by the way the key was built, so there
            // is nothing to combine.
            if (grouped.contains(it.key()))
                continue;
            // This repeats SUM and MAX over the partial results: quantities 3 and 2 from two
            // statements become 5, while unit costs 40 and 42 become 42. It works because a sum of
            // sums and a greatest of greatests equal those of the whole.
            if (it.key() == QLatin1String("dpf_cantidad"))
                line.insert(it.key(), line.number(it.key()) + part.number(it.key()));
            else if (greater(it.value(), line.valueOf(it.key())))
                line.insert(it.key(), it.value());
        }
    }
    // Each statement's rows came sorted, but joined one after another they are not, so the order
    // has to be made again. It must match the ORDER BY in ReadMergedPreInvoices, or the line order
    // would depend on how many keys were picked.
    std::stable_sort(merged.begin(), merged.end(), [](const Row& a, const Row& b) {
        const auto key = [](const Row& r) {
            return std::make_tuple(r.text(QStringLiteral("art_codigo")), r.number(QStringLiteral("dpf_precio_itbis")),
                                   r.text(QStringLiteral("alm_codigo")));
        };
        return key(a) < key(b);
    });
    return merged;
}


}  // namespace

// Splits a label into a document type and the rest, or returns nothing when the text has no
// letter, as with a plain number. The rest stays text and is not checked to be numeric.
std::optional<ReferenceLabel> SplitScannedLabel(const QString& text)
{
    const QString t = text.trimmed();
    if (!ContainsLetter(t))
        return std::nullopt;
    // The type always takes the first four characters, so a shorter one must be padded: "cot 125"
    // gives "COT" and "125", while "cot125" would give "COT1" and "25".
    return ReferenceLabel{t.left(4).toUpper().trimmed(), t.mid(4).trimmed()};
}

// Looks up the class of the type in the session's company. The class decides, not the type's code,
// so a company can have several quotation types; padding and case in the stored class do not
// matter.
bool IsQuotationType(SessionContext ctx, const QString& type)
{
    const QVariant cls = ctx.db.scalar(
        QStringLiteral("SELECT tdo_tipo FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?"),
        {ctx.session.CurrentCompany, type.trimmed()});
    return cls.toString().trimmed().toUpper() == QLatin1String("CV");
}

std::optional<ReferenceDocument> ReadQuotation(SessionContext ctx, const QString& type, qint64 number)
{
    const Session& s = ctx.session;
    // The inventory type comes first because its placeholder stands in the join to articulos,
    // ahead of the WHERE clause.
    const QList<Row> rows =
        ctx.db.rows(kQuotationSql, {s.CurrentInventoryType, s.CurrentCompany, s.CurrentLocation, type, number});
    // No rows can mean more than an unknown number: the inner joins also leave out a quotation
    // without lines, or one whose seller or payment term does not exist.
    if (rows.isEmpty())
        return std::nullopt;
    ReferenceDocument ref;
    ref.quotation = true;
    ref.tdo_codigo = type;
    ref.number = number;
    // Every row carries the same header columns, so the first one is enough for the header.
    const Row& h = rows.first();
    SetHeader(ref, h);
    // The state is handed on without being judged: a quotation in any state is read alike, and
    // refusing one is up to the caller.
    ref.state = h.text(QStringLiteral("cot_estado")).trimmed().toUpper();
    ref.customerName = h.text(QStringLiteral("clt_nombres"));
    ref.address = h.text(QStringLiteral("clt_direccion"));
    ref.phone = h.text(QStringLiteral("clt_telefono"));
    ref.concepto = h.text(QStringLiteral("cot_concepto"));
    ref.alm_codigo = h.text(QStringLiteral("alm_cotizacion")).trimmed();
    ref.totals.gross = h.money(QStringLiteral("cot_bruto"));
    ref.totals.discount = h.money(QStringLiteral("cot_monto_descuento"));
    ref.totals.subtotal = h.money(QStringLiteral("cot_subtotal"));
    ref.totals.itbis = h.money(QStringLiteral("cot_impuesto"));
    ref.totals.net = h.money(QStringLiteral("cot_neto"));
    ref.totals.cost = h.money(QStringLiteral("cot_costo_total"));
    ref.discountPercent = h.number(QStringLiteral("cot_porciento_descuento"));
    for (const Row& r : rows) {
        SaleLine line = ArticleLineOf(r);
        // A line stored without a warehouse falls back to the session's default one, not to the
        // warehouse in the quotation's header, which is returned separately in ref.alm_codigo.
        if (line.alm_codigo.isEmpty())
            line.alm_codigo = s.DefaultWarehouse;
        // A line stored without its unit is in the article's own unit.
        if (line.unm_codigo.isEmpty())
            line.unm_codigo = r.text(QStringLiteral("unm_articulo")).trimmed();
        line.unitCost = r.number(QStringLiteral("dco_costo_unitario"));
        line.deliveredLater = r.text(QStringLiteral("art_despacho_conduce")).trimmed().toUpper() == QLatin1String("S");
        line.stockControlled = r.flag(QStringLiteral("art_controla_existencia"));
        line.maximumDiscountPercent = r.number(QStringLiteral("art_descuento_maximo"));
        line.priceChangeAllowed = r.text(QStringLiteral("art_modificar_precio")).trimmed().toUpper() == QLatin1String("S");
        line.quantity = r.number(QStringLiteral("dco_cantidad"));
        // The quotation's discount is its header's, on every line: its lines' ITBIS and
        // net are after it, and the document that takes them over gives it too.
        line.discountPercent = ref.discountPercent;
        line.netPrice = r.number(QStringLiteral("dco_precio"));
        line.price = r.number(QStringLiteral("dco_precio_itbis"));
        line.itbis = r.money(QStringLiteral("dco_impuesto"));
        line.total = r.money(QStringLiteral("dco_neto"));
        // This comes after the unit fallback and the unit cost, so the line passed in already has
        // its final unit.
        line.baseUnitCost = BaseUnitCostOf(line);
        ref.lines << line;
    }
    return ref;
}

std::optional<ReferenceDocument> ReadPreInvoice(SessionContext ctx, const QString& type, qint64 number)
{
    const Session& s = ctx.session;
    const QList<Row> rows =
        ctx.db.rows(kPreInvoiceSql, {s.CurrentInventoryType, s.CurrentCompany, s.CurrentLocation, type, number});
    if (rows.isEmpty())
        return std::nullopt;
    ReferenceDocument ref;
    ref.tdo_codigo = type;
    ref.number = number;
    const Row& h = rows.first();
    SetHeader(ref, h);
    // As with quotations, the state is only reported. The statement does not filter on it or on
    // the invoiced flag, so an already invoiced pre-invoice is read too.
    ref.state = h.text(QStringLiteral("prf_estado")).trimmed().toUpper();
    ref.customerName = h.text(QStringLiteral("nombre_cliente"));
    ref.address = h.text(QStringLiteral("direccion_cliente"));
    ref.phone = h.text(QStringLiteral("telefono_cliente"));
    ref.rnc = h.text(QStringLiteral("rnc_cliente")).trimmed();
    ref.caj_codigo = h.text(QStringLiteral("caj_codigo")).trimmed();
    ref.ncf_codigo = h.text(QStringLiteral("ncf_codigo")).trimmed();
    ref.concepto = h.text(QStringLiteral("prf_concepto"));
    ref.delivery = h.text(QStringLiteral("prf_delivery")).trimmed();
    ref.interestPercent = h.number(QStringLiteral("prf_interes"));
    ref.initial = h.money(QStringLiteral("prf_inicial"));
    // The column is read as a floating-point number and the cast drops any fraction.
    ref.instalments = static_cast<int>(h.number(QStringLiteral("prf_cantidad_cuotas")));
    for (const Row& r : rows) {
        SaleLine line = PreInvoiceLineOf(r);
        // These fields belong to a single stored line and are set here, not in PreInvoiceLineOf,
        // because the grouped rows of a merge do not have their columns.
        line.itbis = r.money(QStringLiteral("dpf_impuesto"));
        line.total = r.money(QStringLiteral("dpf_neto"));
        line.deliveredLater = r.flag(QStringLiteral("art_despacho_conduce"));
        line.comment = r.text(QStringLiteral("dpf_comentario"));
        // Marks a line whose price with ITBIS is below the minimum stored with it: 95.00 against
        // 100.00 is outside, exactly 100.00 is not.
        line.outsideLimits = r.money(QStringLiteral("dpf_precio_itbis")) < r.money(QStringLiteral("dpf_precio_minimo"));
        ref.lines << line;
    }
    return ref;
}

QList<PreInvoiceListRow> SearchPreInvoices(SessionContext ctx, const PreInvoiceSearch& search)
{
    const Session& s = ctx.session;
    QString sql = QStringLiteral("SELECT tdo_codigo, prf_codigo, prf_fecha, clt_nombre, prf_neto, prf_orden, "
                                 "prf_indicador_facturada, prf_estado FROM vwprefacturas "
                                 "WHERE cia_codigo = ? AND loc_codigo = ?");
    // From here on, each condition adds its text and its parameters together, which keeps
    // placeholders and values in the same order.
    QVariantList params{s.CurrentCompany, s.CurrentLocation};
    // Both boxes set or neither set means no restriction. When just one is set, a pre-invoice with
    // no stored indicator counts as not invoiced.
    const bool both = search.invoiced == search.notInvoiced;
    if (!both) {
        sql += QStringLiteral(" AND COALESCE(prf_indicador_facturada, 'N') = ?");
        params << (search.invoiced ? QStringLiteral("S") : QStringLiteral("N"));
    }
    // Both end dates are included, and the range is applied on every search; ReadMergedPreInvoices
    // leaves it out unless both dates are valid.
    sql += QStringLiteral(" AND prf_fecha BETWEEN ? AND ?");
    params << search.from << search.to;
    if (!search.customer.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND clt_codigo = ?");
        params << search.customer.trimmed();
    }
    if (!search.type.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND tdo_codigo = ?");
        params << search.type.trimmed();
    }
    switch (search.state) {
    case PreInvoiceStateFilter::All:
        // "All" still leaves out states R and N. Those in N are listed only through the Null
        // filter, and those in R through no filter.
        sql += QStringLiteral(" AND prf_estado <> 'R' AND prf_estado <> 'N'");
        break;
    case PreInvoiceStateFilter::Pending:
    case PreInvoiceStateFilter::Authorised:
    case PreInvoiceStateFilter::Null:
        sql += QStringLiteral(" AND prf_estado = ?");
        params << (search.state == PreInvoiceStateFilter::Pending      ? QStringLiteral("P")
                   : search.state == PreInvoiceStateFilter::Authorised ? QStringLiteral("A")
                                                                       : QStringLiteral("N"));
        break;
    }
    sql += QStringLiteral(" ORDER BY prf_fecha, tdo_codigo, prf_codigo");

    QList<PreInvoiceListRow> list;
    for (const Row& r : ctx.db.rows(sql, params)) {
        PreInvoiceListRow row;
        // Type and number are kept together because the same number can exist under several types.
        row.key = {r.text(QStringLiteral("tdo_codigo")).trimmed(), r.integer(QStringLiteral("prf_codigo"))};
        row.date = r.date(QStringLiteral("prf_fecha"));
        row.customerName = r.text(QStringLiteral("clt_nombre"));
        row.net = r.money(QStringLiteral("prf_neto"));
        row.order = r.text(QStringLiteral("prf_orden"));
        row.invoiced = r.text(QStringLiteral("prf_indicador_facturada")).trimmed();
        row.state = r.text(QStringLiteral("prf_estado")).trimmed();
        list << row;
    }
    return list;
}

std::optional<MergedPreInvoices> ReadMergedPreInvoices(SessionContext ctx, const PreInvoiceMergeFilter& filter)
{
    const Session& s = ctx.session;
    // Only pre-invoices still open to invoicing are merged. The COALESCE calls matter because
    // comparing NULL with <> is never true in SQL: without them, rows with no stored state would
    // silently disappear.
    QString where = QStringLiteral(" WHERE p.cia_codigo = ? AND p.loc_codigo = ? "
                                   "AND COALESCE(p.prf_indicador_facturada, 'N') = 'N' "
                                   "AND COALESCE(p.prf_estado, 'P') <> 'R' AND COALESCE(p.prf_estado, 'P') <> 'N'");
    QVariantList params{s.CurrentCompany, s.CurrentLocation};
    if (filter.from.isValid() && filter.to.isValid()) {
        where += QStringLiteral(" AND p.prf_fecha BETWEEN ? AND ?");
        params << filter.from << filter.to;
    }
    if (!filter.type.trimmed().isEmpty()) {
        where += QStringLiteral(" AND p.tdo_codigo = ?");
        params << filter.type.trimmed();
    }
    if (!filter.customer.trimmed().isEmpty()) {
        where += QStringLiteral(" AND p.clt_codigo = ?");
        params << filter.customer.trimmed();
    }
    if (!filter.numbers.isEmpty()) {
        where += QStringLiteral(" AND p.prf_codigo IN (") + Marks(filter.numbers.size()) + QLatin1Char(')');
        // These numbers match under every document type unless filter.type narrows them;
        // filter.keys is the way to name exact documents.
        for (qint64 n : filter.numbers)
            params << n;
    }

    const QString select = QStringLiteral(
        "SELECT p.tdo_codigo, p.prf_codigo, p.prf_fecha, p.clt_codigo, p.nombre_cliente, p.direccion_cliente, "
        "p.rnc_cliente, p.ven_codigo, p.cpa_codigo, p.prf_concepto, p.mon_codigo, p.mon_tasa FROM prefacturas p");
    const QString order = QStringLiteral(" ORDER BY p.prf_fecha, p.tdo_codigo, p.prf_codigo");
    QList<Row> headers;
    const QList<QList<PreInvoiceKey>> chunks = KeyChunks(filter.keys);
    if (chunks.isEmpty()) {
        // Without picked keys a single statement covers the whole filter, so the database can do
        // the ordering.
        headers = ctx.db.rows(select + where + order, params);
    } else {
        // Picked keys are read through the key and put in order here: ordered by date
        // in the statement, SQLite walks the location's date index instead.
        for (const QList<PreInvoiceKey>& chunk : chunks) {
            // Each statement starts from a fresh copy of the common parameters, so the keys of one
            // chunk do not leak into the next. The other conditions still hold: a picked
            // pre-invoice that has since been invoiced is not returned.
            QVariantList chunkParams = params;
            const QString keys = KeysCondition(chunk, QStringLiteral("p"), chunkParams);
            headers += ctx.db.rows(select + where + keys, chunkParams);
        }
        // The sort uses date, type and number, like the ORDER BY of the other branch. The order
        // has an effect beyond display, because the first header supplies the merged document's
        // header.
        std::stable_sort(headers.begin(), headers.end(), [](const Row& a, const Row& b) {
            const auto key = [](const Row& r) {
                return std::make_tuple(r.date(QStringLiteral("prf_fecha")), r.text(QStringLiteral("tdo_codigo")),
                                       r.integer(QStringLiteral("prf_codigo")));
            };
            return key(a) < key(b);
        });
    }
    // Past this point there is at least one header, which headers.first() below depends on.
    if (headers.isEmpty())
        return std::nullopt;

    // One invoice is for one customer.
    QSet<QString> customers;
    // Codes are trimmed so that padding does not make two customers of one. A blank code counts as
    // a value of its own, so it does not mix with a named customer.
    for (const Row& h : headers)
        customers.insert(h.text(QStringLiteral("clt_codigo")).trimmed());
    if (customers.size() > 1)
        ctx.prompt.refuse(QStringLiteral("Las PRE-FACTURAS seleccionadas son de clientes distintos. Seleccione "
                                         "PRE-FACTURAS de un solo cliente."));
    // Nor for prices in several currencies: a pre-invoice without a currency is in
    // the company's, whose rate is 1 whatever is stored.
    QSet<QString> currencies;
    for (const Row& h : headers) {
        const QString currency = h.text(QStringLiteral("mon_codigo")).trimmed();
        const bool own = currency.isEmpty() || currency == s.CompanyCurrency.trimmed();
        currencies.insert(own ? QString() : currency + QLatin1Char('@') + QString::number(h.number(QStringLiteral("mon_tasa")), 'g', 12));
    }
    if (currencies.size() > 1)
        ctx.prompt.refuse(QStringLiteral("Las PRE-FACTURAS seleccionadas son de monedas o tasas distintas. "
                                         "Seleccione PRE-FACTURAS de una sola moneda y tasa."));

    MergedPreInvoices merged;
    // Seller, payment term and concept may differ between the pre-invoices and are not compared;
    // those of the earliest one are used.
    const Row& first = headers.first();
    merged.clt_codigo = first.text(QStringLiteral("clt_codigo")).trimmed();
    merged.customerName = first.text(QStringLiteral("nombre_cliente"));
    merged.address = first.text(QStringLiteral("direccion_cliente"));
    merged.rnc = first.text(QStringLiteral("rnc_cliente")).trimmed();
    merged.ven_codigo = first.text(QStringLiteral("ven_codigo")).trimmed();
    merged.cpa_codigo = first.text(QStringLiteral("cpa_codigo")).trimmed();
    merged.concepto = first.text(QStringLiteral("prf_concepto"));
    merged.mon_codigo = first.text(QStringLiteral("mon_codigo")).trimmed();
    merged.exchangeRate = first.number(QStringLiteral("mon_tasa"));
    // The keys are taken from the headers found, not from the filter, so the lines read below
    // belong to exactly the pre-invoices that passed the conditions and checks.
    for (const Row& h : headers)
        merged.keys << PreInvoiceKey{h.text(QStringLiteral("tdo_codigo")).trimmed(),
                                     h.integer(QStringLiteral("prf_codigo"))};

    // Lines of the same article are added up only where they share warehouse, unit,
    // price and discount (and, with the interest built into the price, the price
    // without it and the initial's share): a summed quantity at one price keeps
    // quantity x price equal to the line's amount.
    const QString lineSelect = QStringLiteral(
        "SELECT d.alm_codigo, d.art_codigo, d.unm_codigo, d.dpf_precio, d.dpf_precio_itbis, "
        "d.dpf_pdescuento, d.dpf_precio_sin_interes, d.dpf_proporcion_inicial, "
        "SUM(d.dpf_cantidad) AS dpf_cantidad, "
        "MAX(COALESCE(a.art_descripcion, d.art_descripcion)) AS art_descripcion, "
        "MAX(a.art_referencia) AS art_referencia, MAX(a.art_ind_impuesto) AS art_ind_impuesto, "
        "MAX(d.ven_comision) AS ven_comision, MAX(d.dpf_costo_unitario) AS dpf_costo_unitario, "
        "MAX(a.lin_codigo) AS lin_codigo, MAX(a.sbl_codigo) AS sbl_codigo "
        "FROM prefacturas_detalle d "
        "LEFT JOIN articulos a ON a.cia_codigo = d.cia_codigo AND a.tpi_codigo = COALESCE(d.tpi_codigo, ?) "
        "AND a.art_codigo = d.art_codigo "
        "WHERE d.cia_codigo = ? AND d.loc_codigo = ?");
    // Two lines of 2 and 3 units at 100 become one of 5 at 100, still 500, while a line at 90
    // stays apart. The selected columns not listed here must sit inside SUM or MAX, as PostgreSQL
    // refuses them otherwise. A grouping column added here also has to be added to
    // MergeLineGroups.
    const QString grouping = QStringLiteral(
        " GROUP BY d.alm_codigo, d.art_codigo, d.unm_codigo, d.dpf_precio, d.dpf_precio_itbis, "
        "d.dpf_pdescuento, d.dpf_precio_sin_interes, d.dpf_proporcion_inicial ORDER BY d.art_codigo, "
        "d.dpf_precio_itbis, d.alm_codigo");
    QList<Row> lines;
    const QList<QList<PreInvoiceKey>> lineChunks = KeyChunks(merged.keys);
    for (const QList<PreInvoiceKey>& chunk : lineChunks) {
        // The inventory type is first again, for the join. That join is a LEFT JOIN, so a line
        // whose article is missing is kept with the description stored on the line itself.
        QVariantList lineParams{s.CurrentInventoryType, s.CurrentCompany, s.CurrentLocation};
        const QString keys = KeysCondition(chunk, QStringLiteral("d"), lineParams);
        lines += ctx.db.rows(lineSelect + keys + grouping, lineParams);
    }
    // Lines of the same group may come back from different chunks and have to be added up again.
    // With one chunk the database has already grouped and sorted everything.
    if (lineChunks.size() > 1)
        lines = MergeLineGroups(lines);
    // These lines get no tax amount or total from the database, and their unit cost is the
    // greatest in the group, not an average.
    for (const Row& r : lines)
        merged.lines << PreInvoiceLineOf(r);
    return merged;
}

}  // namespace quorbit
