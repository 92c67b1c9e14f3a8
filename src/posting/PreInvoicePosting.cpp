/*
 * Turns a saved pre-invoice into an authorised one and takes its goods out of the warehouse
 * records. The reader returns joined rows, which the caller hands back to the posting; the posting
 * picks the lines that move stock, converts their units and checks the warehouse, and only then
 * sets the flag and writes the inventory. That order lets a shortage or a missing conversion
 * refuse while nothing is written yet. Company and location come from the session throughout, so
 * it must be the same for reading and posting. The first row stands for the document's header.
 */
#include "posting/PreInvoicePosting.h"

#include "platform/Errors.h"
#include "posting/PostingHelpers.h"
#include "posting/WarehouseStock.h"

#include <QHash>
#include <QStringList>
#include <vector>

namespace quorbit {

namespace {

const QString kApplied = QStringLiteral("A");

// A line that moves stock, with its quantity in the article's base unit.
struct StockLine {
    // Points into the caller's list of rows, so that list must stay alive and unchanged for as
    // long as the stock lines are used.
    const Row* row = nullptr;
    QString article;
    bool assembled = false;
    double quantity = 0;  // base units
};

// The document type has the first word: unless it affects stock, no article moves. An assembled
// article moves even when it is not stock-controlled itself, because its components are what gets
// checked.
bool MovesStock(const Row& row)
{
    return row.text(QStringLiteral("tdo_afecta_existencia")) == QLatin1String("S") &&
           (row.text(QStringLiteral("art_controla_existencia")) == QLatin1String("S") ||
            row.text(QStringLiteral("art_ind_ensamblado")) == QLatin1String("S"));
}

// The lines that move stock, each decided on its own; their units converted before
// anything is written, so that a missing conversion refuses the whole posting.
std::vector<StockLine> StockLines(SessionContext ctx, const QList<Row>& rows)
{
    std::vector<StockLine> lines;
    // The loop variable must stay a reference: its address is kept in the stock line, and the
    // address of a copy would dangle after each pass.
    for (const Row& row : rows) {
        if (!MovesStock(row))
            continue;
        const double factor = UnitConversionFactor(ctx, row.text(QStringLiteral("unm_prefactura")),
                                                   row.text(QStringLiteral("unm_articulo")));
        lines.push_back({&row, row.text(QStringLiteral("art_codigo")),
                         row.text(QStringLiteral("art_ind_ensamblado")) == QLatin1String("S"),
                         row.number(QStringLiteral("dpf_cantidad")) * factor});
    }
    return lines;
}

// Refuses when the warehouse lacks what the lines take: a plain article must cover
// all its lines together; an assembled one must find each component.
void CheckStock(SessionContext ctx, const QString& warehouse, const std::vector<StockLine>& lines)
{
    QStringList shortArticles;
    QHash<QString, double> taken;
    for (const StockLine& line : lines) {
        bool enough = true;
        if (line.assembled) {
            try {
                // The refusal is caught so that the loop goes on and the final message can name
                // the other short articles too. Other exceptions pass through.
                CheckAssemblyStock(ctx, warehouse, line.article, line.quantity);
            } catch (const Refusal&) {
                enough = false;
            }
        } else {
            // The check asks for the running total, not for the line alone. With 10 in stock and
            // two lines of 6, the first asks for 6 and passes; the second asks for 12 and marks
            // the article short.
            taken[line.article] += line.quantity;
            enough = HasStock(ctx, warehouse, line.article, taken[line.article]);
        }
        if (!enough && !shortArticles.contains(line.article))
            shortArticles << line.article;
    }
    if (!shortArticles.isEmpty())
        throw Refusal(QStringLiteral("Existencia insuficiente para los siguientes articulos: ")
                      + shortArticles.join(QStringLiteral("; ")));
}

void Authorise(SessionContext ctx, const QString& type, qint64 number, const QString& cashBox)
{
    const QString where = QStringLiteral(" WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND prf_codigo = ?");
    const QVariantList key{ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, number};
    // The bound values follow the order of the placeholders: the SET columns first, then the four
    // key columns of the shared WHERE.
    if (cashBox.trimmed().isEmpty())
        ctx.db.execute(QStringLiteral("UPDATE prefacturas SET prf_indicador_autorizada = ?") + where,
                       QVariantList{QStringLiteral("S")} + key);
    else
        ctx.db.execute(QStringLiteral("UPDATE prefacturas SET prf_indicador_autorizada = ?, caj_codigo = ?") + where,
                       QVariantList{QStringLiteral("S"), cashBox} + key);
}

// A line's cost in the company's currency. A pre-invoice in another currency gives
// its unit cost x quantity converted at its rate and rounded to the cent once, as
// the invoice that takes it over and the return of that invoice count it: its line
// cost, already a cent of the other currency, converted would be rounded twice.
Money LineCost(const CostsInCompanyCurrency& costs, const Row& row)
{
    if (!costs.foreign())
        return row.money(QStringLiteral("dpf_costo_total"));
    // The product is passed on before any rounding to the cent. With 3 units at 0.3333 and a rate
    // of 60, 0.9999 becomes 59.994 and is kept as 59.99; a stored line cost of 1.00 would give
    // 60.00.
    return costs.amount(Money::fromProduct(row.number(QStringLiteral("dpf_cantidad")),
                                           row.number(QStringLiteral("dpf_costo_unitario")), Rounding::TiesToEven()));
}

// The document's cost in the company's currency: prf_costo, or in another currency
// the lines' unit cost x quantity added up, converted and rounded once.
Money DocumentCost(const CostsInCompanyCurrency& costs, const QList<Row>& rows)
{
    const Row& header = rows.first();
    if (!costs.foreign())
        return header.money(QStringLiteral("prf_costo"));
    // Every row counts here, also those that move no stock. Because rounding comes after the sum,
    // the result can differ by a cent from the line costs added up: two lines of 0.9999 at a rate
    // of 60 give 119.99 here, but 59.99 twice, 119.98, on the lines.
    Money cost;
    for (const Row& row : rows)
        cost += Money::fromProduct(row.number(QStringLiteral("dpf_cantidad")),
                                   row.number(QStringLiteral("dpf_costo_unitario")), Rounding::TiesToEven());
    return costs.amount(cost);
}

void WriteInventory(SessionContext ctx, const QList<Row>& rows, const std::vector<StockLine>& lines)
{
    const Row& header = rows.first();
    // The transaction's number is the pre-invoice's own, so writing under this key again rewrites
    // the same row instead of adding a second one.
    const Row key{{QStringLiteral("cia_codigo"), ctx.session.CurrentCompany},
                  {QStringLiteral("loc_codigo"), ctx.session.CurrentLocation},
                  {QStringLiteral("tdo_codigo"), header.text(QStringLiteral("tdo_codigo"))},
                  {QStringLiteral("tri_codigo"), header.integer(QStringLiteral("prf_codigo"))}};
    const QDate date = header.date(QStringLiteral("prf_fecha"));
    const QString warehouse = header.text(QStringLiteral("alm_codigo"));

    // The pre-invoice keeps its costs in its own currency (they entered its lines
    // converted by its rate); the stock counts them in the company's.
    const QString currency = header.text(QStringLiteral("mon_codigo"));
    const CostsInCompanyCurrency costs(ctx, currency, header.number(QStringLiteral("mon_tasa")), date);
    const Money documentCost = DocumentCost(costs, rows);
    // Converted costs are stored with the company's currency and a rate of 1, so that they are not
    // taken for foreign amounts and converted again. Gross and net are equal, since no discount or
    // tax is booked here.
    UpsertRow(ctx.db, QStringLiteral("transacciones_inv"), key,
              Row{{QStringLiteral("tri_fecha"), date},
                  {QStringLiteral("alm_codigo"), warehouse},
                  {QStringLiteral("tri_costo_bruto"), documentCost.toVariant()},
                  {QStringLiteral("tri_costo_neto"), documentCost.toVariant()},
                  {QStringLiteral("mon_codigo"), costs.foreign() ? ctx.session.CompanyCurrency : currency},
                  {QStringLiteral("mon_tasa"), costs.foreign() ? 1.0 : header.number(QStringLiteral("mon_tasa"))},
                  {QStringLiteral("tri_estado"), kApplied}});

    // The stock-control switch is read once for the whole document.
    ctx.session.StockControlEnabled = StockControlSwitch(ctx);
    // The type's own code tells the stock movement its direction; the quantity goes along without
    // a change of sign.
    const QString kind = header.text(QStringLiteral("tdo_entrada_salida"));
    for (const StockLine& line : lines) {
        const Row& row = *line.row;
        // Unlike the row writes around it, this is a movement and not a rewrite: running it twice
        // would move the goods twice. The authorised check in PostPreInvoiceInventory prevents
        // that.
        MoveWarehouseStock(ctx, warehouse, line.article, kind, line.quantity, false);
        // Lines keep their pre-invoice item number, so the detail may have gaps: if only items 1
        // and 3 move stock, it holds 1 and 3.
        Row lineKey = key;
        lineKey.insert(QStringLiteral("dti_item"), row.integer(QStringLiteral("dpf_item")));
        const Money lineCost = LineCost(costs, row);
        UpsertRow(ctx.db, QStringLiteral("transacciones_inv_detalle"), lineKey,
                  Row{{QStringLiteral("dti_fecha"), date},
                      {QStringLiteral("alm_codigo"), warehouse},
                      {QStringLiteral("tpi_codigo"), row.text(QStringLiteral("tpi_codigo"))},
                      {QStringLiteral("art_codigo"), line.article},
                      {QStringLiteral("unm_codigo"), row.text(QStringLiteral("unm_articulo"))},
                      {QStringLiteral("dti_cantidad"), line.quantity},
                      {QStringLiteral("dti_costo_unitario"),
                       costs.unitCost(row, QStringLiteral("dpf_costo_unitario")).toVariant()},
                      {QStringLiteral("dti_costo_total"), lineCost.toVariant()},
                      {QStringLiteral("dti_costo_neto"), lineCost.toVariant()},
                      {QStringLiteral("dti_monto_descuento"), QStringLiteral("0")},
                      {QStringLiteral("dti_monto_itbis"), QStringLiteral("0")},
                      {QStringLiteral("dti_estado"), kApplied}});
    }
}

}  // namespace

QList<Row> ReadPreInvoiceForPosting(SessionContext ctx, const QString& documentType, qint64 number)
{
    // The article is joined with a LEFT JOIN so that a line without one still comes back, with
    // art_encontrado empty, and can be refused by name below. An inner join would silently drop it
    // from the posting.
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT prf.cia_codigo, prf.loc_codigo, prf.tdo_codigo, prf.prf_codigo, prf.prf_fecha, "
                       "prf.prf_costo, prf.alm_codigo, prf.mon_codigo, prf.mon_tasa, dpf.dpf_item, dpf.dpf_cantidad, "
                       "dpf.tpi_codigo, dpf.art_codigo, dpf.dpf_costo_unitario, dpf.dpf_costo_total, "
                       "dpf.unm_codigo unm_prefactura, tdo.tdo_afecta_existencia, tdo.tdo_entrada_salida, "
                       "art.art_codigo art_encontrado, art.art_controla_existencia, art.art_ind_ensamblado, "
                       "art.unm_codigo unm_articulo "
                       "FROM prefacturas prf "
                       "JOIN tipos_documentos tdo ON tdo.cia_codigo = prf.cia_codigo AND tdo.tdo_codigo = prf.tdo_codigo "
                       "JOIN prefacturas_detalle dpf ON dpf.cia_codigo = prf.cia_codigo AND dpf.loc_codigo = prf.loc_codigo "
                       "AND dpf.tdo_codigo = prf.tdo_codigo AND dpf.prf_codigo = prf.prf_codigo "
                       "LEFT JOIN articulos art ON art.cia_codigo = dpf.cia_codigo AND art.tpi_codigo = dpf.tpi_codigo "
                       "AND art.art_codigo = dpf.art_codigo "
                       "WHERE prf.cia_codigo = ? AND prf.loc_codigo = ? AND prf.tdo_codigo = ? AND prf.prf_codigo = ? "
                       "ORDER BY dpf.dpf_item"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, documentType, number});
    if (rows.isEmpty())
        throw UserError(QStringLiteral("Prefactura no encontrada. Por favor verifique."));
    for (const Row& row : rows)
        if (row.text(QStringLiteral("art_encontrado")).isEmpty())
            throw Refusal(QStringLiteral("Articulo no encontrado en el maestro: '") + row.text(QStringLiteral("art_codigo"))
                          + QLatin1Char('\''));
    return rows;
}

void PostPreInvoiceInventory(SessionContext ctx, const QList<Row>& preInvoice, const QString& cashBox)
{
    // The caller owns the transaction: it commits what this writes, or rolls it back.
    if (!ctx.db.inTransaction())
        throw UserError(QStringLiteral("La prefactura solo se puede autorizar dentro de una transacción abierta."));
    if (preInvoice.isEmpty())
        throw UserError(QStringLiteral("Prefactura no encontrada. Por favor verifique."));

    const Row& header = preInvoice.first();
    const QString type = header.text(QStringLiteral("tdo_codigo"));
    const qint64 number = header.integer(QStringLiteral("prf_codigo"));
    // The flag is read from the table now, since the rows do not carry it and may have been read
    // some time before.
    const QVariant authorised = ctx.db.scalar(
        QStringLiteral("SELECT prf_indicador_autorizada FROM prefacturas "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND prf_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, number});
    if (authorised.toString().trimmed() == QLatin1String("S"))
        return;

    // Both steps can refuse, so they stay ahead of Authorise, the first write.
    const std::vector<StockLine> lines = StockLines(ctx, preInvoice);
    CheckStock(ctx, header.text(QStringLiteral("alm_codigo")), lines);
    Authorise(ctx, type, number, cashBox);
    // With no line that moves stock, the pre-invoice is authorised and no empty inventory
    // transaction is left behind.
    if (!lines.empty())
        WriteInventory(ctx, preInvoice, lines);
}

}  // namespace quorbit
