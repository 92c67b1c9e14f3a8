/*
 * Moves quantities on hand in articulos_almacen and answers questions about stock and cost for the
 * session's company and inventory type. A movement enters through UpdateWarehouseStock, which
 * works out whether stock control applies and stores that in the session, or directly through
 * MoveWarehouseStock, which relies on the value already there. An assembled article is replaced by
 * its components, and each resulting article goes through MoveStock, where one conditional UPDATE
 * both checks and writes. Refused movements leave as exceptions before the commit is reached. The
 * remaining functions only read, and share the same four-part row key.
 */
#include "posting/WarehouseStock.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/ModuleParameters.h"

#include <QDate>

namespace quorbit {

namespace {

// The placeholders are bound by position, so their order must match the list built by stockKey,
// and the column list of the insert in CreateStockRow as well.
const QString kStockKey = QStringLiteral("cia_codigo = ? AND alm_codigo = ? AND tpi_codigo = ? AND art_codigo = ?");

// Used for the texts of messages only; it escapes nothing, and values reach SQL as bound
// parameters instead.
QString quoted(const QString& code) { return QLatin1Char('\'') + code + QLatin1Char('\''); }

QString notInWarehouse(const QString& article, const QString& warehouse)
{
    return QStringLiteral("Artículo: ") + quoted(article) + QStringLiteral(" no encontrado en el almacén: ")
           + quoted(warehouse);
}

QString noComponents(const QString& article)
{
    return QStringLiteral("El Articulo no tiene componentes: ") + quoted(article);
}

// Company and inventory type come from the session, so the same article code under another
// inventory type is another row. AddToStock appends this list after its own SET parameters.
QVariantList stockKey(const SessionContext& ctx, const QString& warehouse, const QString& article)
{
    return {ctx.session.CurrentCompany, warehouse, ctx.session.CurrentInventoryType, article};
}

}  // namespace

// Reads the billing module's parameters and lets the other overload apply the division's setting.
// Without a parameters row the starting value is off, and the division can still turn control on.
bool StockControlSwitch(SessionContext ctx)
{
    const std::optional<Row> parameters = OpenModuleParameters(ctx, QStringLiteral("FAC"));
    return StockControlSwitch(
        ctx, parameters && parameters->text(QStringLiteral("par_controlar_existencia_pos")) == QLatin1String("S"));
}

// For callers that already hold the billing parameter. The division's own 'S' or 'N' wins over it:
// parameter on and division 'N' gives false. With no division row, or any other value in it, the
// parameter stands.
bool StockControlSwitch(SessionContext ctx, bool billingParameterOn)
{
    bool enabled = billingParameterOn;
    const std::optional<Row> division =
        ctx.db.row(QStringLiteral("SELECT controlar_existencia_pos FROM divisiones WHERE cia_codigo = ? AND div_codigo = ?"),
                   {ctx.session.CurrentCompany, ctx.session.CurrentDivision});
    if (division) {
        const QString own = division->text(QStringLiteral("controlar_existencia_pos"));
        if (own == QLatin1String("S"))
            enabled = true;
        else if (own == QLatin1String("N"))
            enabled = false;
    }
    return enabled;
}

namespace {

// Adds `change` to the row's quantity on hand in one statement. With notBelowZero the
// row changes only when the result stays at or above zero (checked against the row
// as it stands when the statement runs, so a concurrent movement is counted). A
// result at or below zero stamps today's date as the day stock ran out; a back-order
// that is not positive becomes 0. True when the row changed.
bool AddToStock(SessionContext ctx, const QVariantList& key, double change, bool notBelowZero)
{
    // The sum is repeated inside the CASE because SET expressions in standard SQL read the row as
    // it was before the update. With 5 on hand and a change of -5 the result is 0 and today's date
    // is stamped; with -4 the result is 1 and the earlier date stays. A null quantity counts as 0.
    QString sql = QStringLiteral(
        "UPDATE articulos_almacen SET ara_existencia = COALESCE(ara_existencia, 0) + ?, "
        "ara_fecha_fin_existencia = CASE WHEN COALESCE(ara_existencia, 0) + ? <= 0 THEN ? "
        "ELSE ara_fecha_fin_existencia END, "
        "ara_backorder = CASE WHEN ara_backorder > 0 THEN ara_backorder ELSE 0 END "
        "WHERE ")
        + kStockKey;
    // Binding order follows the text: the sum, the CASE test, the date, the four key values and,
    // last, the optional check. A placeholder added to the statement needs its value at the same
    // position here.
    QVariantList params{change, change, QDate::currentDate()};
    params += key;
    if (notBelowZero) {
        sql += QStringLiteral(" AND COALESCE(ara_existencia, 0) + ? >= 0");
        params << change;
    }
    return ctx.db.execute(sql, params) > 0;
}

bool StockRowExists(SessionContext ctx, const QVariantList& key)
{
    return ctx.db.scalar(QStringLiteral("SELECT 1 FROM articulos_almacen WHERE ") + kStockKey, key).isValid();
}

// The quantity on hand of the row; no value when there is no row.
std::optional<double> OnHand(SessionContext ctx, const QVariantList& key)
{
    const std::optional<Row> row =
        ctx.db.row(QStringLiteral("SELECT ara_existencia FROM articulos_almacen WHERE ") + kStockKey, key);
    if (!row)
        return std::nullopt;
    return row->number(QStringLiteral("ara_existencia"));
}

// Creates the row with nothing on hand and no costs. Another workstation may have
// created it in the meantime: the failed insert is undone alone and the row is
// there all the same.
void CreateStockRow(SessionContext ctx, const QVariantList& key)
{
    Savepoint savepoint(ctx.db);
    try {
        ctx.db.execute(QStringLiteral("INSERT INTO articulos_almacen (cia_codigo, alm_codigo, tpi_codigo, art_codigo, "
                                      "ara_existencia, ara_costo_promedio, ara_ultimo_costo) VALUES (?, ?, ?, ?, 0, 0, 0)"),
                       key);
        savepoint.release();
    } catch (const DatabaseError&) {
        savepoint.rollback();
        // When the row is still absent, the insert failed for some reason other than a duplicate,
        // so the original database error goes on to the caller.
        if (!StockRowExists(ctx, key))
            throw;
    }
}

// One article's row: the missing-row rule, the exit and negative checks, the write.
void MoveStock(SessionContext ctx, const QString& warehouse, const QString& article, const QString& kind,
               double quantity, bool createMissingRow)
{
    // Taken from the session, not worked out here, so it must be set before the movement starts;
    // UpdateWarehouseStock does that just before its call.
    const bool control = ctx.session.StockControlEnabled;
    const bool exit = kind == QLatin1String("S");
    // Only 'E' adds; any other kind subtracts. A quantity of 3 gives +3 for 'E' and -3 for 'S',
    // and a negative quantity reverses the direction.
    const double change = kind == QLatin1String("E") ? quantity : -quantity;
    const QVariantList key = stockKey(ctx, warehouse, article);

    // With control on, an exit needs quantity <= on hand (the exit check) and any
    // movement needs on hand + change >= 0 (the negative check): for an exit both are
    // the same condition, so a refused exit always gives the exit check's message.
    if (AddToStock(ctx, key, change, control))
        return;
    if (StockRowExists(ctx, key)) {
        // Another workstation may have created the row after the update looked for it
        // (its insert was not committed yet): the movement is tried once more.
        if (AddToStock(ctx, key, change, control))
            return;
        if (exit)
            throw Refusal(QStringLiteral("La cantidad es mayor que la existencia para el artículo: ") + quoted(article));
        // Reached by movements other than 'S' whose result stays below zero: with -5 on hand, an
        // entry of 3 would leave -2 and is refused under control, while an entry of 5 reaches 0
        // and passes.
        throw Refusal(QStringLiteral("La cantidad es mayor que la existencia para el articulo: ") + quoted(article));
    }
    // Under stock control a missing row is refused even for an entry and even when the caller
    // allows creating it.
    if (!createMissingRow || control)
        throw Refusal(notInWarehouse(article, warehouse));
    CreateStockRow(ctx, key);
    // Control is off at this point, so the movement is written without the zero check, and an exit
    // of 4 on the new row leaves -4.
    if (!AddToStock(ctx, key, change, false))
        throw Refusal(notInWarehouse(article, warehouse));
}

}  // namespace

// Lists one level only: a component that is itself assembled is not broken down further. The inner
// join drops components without a master record, and the order by code makes repeated movements of
// one assembly touch the stock rows in the same sequence.
QList<AssemblyComponent> AssemblyComponents(SessionContext ctx, const QString& article)
{
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT e.art_codigo_componente, e.art_cantidad, a.art_controla_existencia "
                       "FROM articulos_ensamblados e INNER JOIN articulos a ON a.cia_codigo = e.cia_codigo "
                       "AND a.tpi_codigo = e.tpi_codigo AND a.art_codigo = e.art_codigo_componente "
                       "WHERE e.cia_codigo = ? AND e.tpi_codigo = ? AND e.art_codigo = ? "
                       "ORDER BY e.art_codigo_componente"),
        {ctx.session.CurrentCompany, ctx.session.CurrentInventoryType, article});
    QList<AssemblyComponent> components;
    for (const Row& row : rows)
        components.append({row.text(QStringLiteral("art_codigo_componente")), row.number(QStringLiteral("art_cantidad")),
                           row.text(QStringLiteral("art_controla_existencia"))});
    return components;
}

void UpdateWarehouseStock(SessionContext ctx, const QString& warehouse, const QString& article, const QString& kind,
                          double quantity, bool createMissingRow)
{
    Transaction tx(ctx.db);
    // This must come before the call below, because MoveStock reads the switch from the session.
    ctx.session.StockControlEnabled = StockControlSwitch(ctx);
    MoveWarehouseStock(ctx, warehouse, article, kind, quantity, createMissingRow);
    tx.commit();
}

void MoveWarehouseStock(SessionContext ctx, const QString& warehouse, const QString& article, const QString& kind,
                        double quantity, bool createMissingRow)
{
    Transaction tx(ctx.db);
    const std::optional<Row> master =
        ctx.db.row(QStringLiteral("SELECT art_ind_ensamblado FROM articulos WHERE cia_codigo = ? AND tpi_codigo = ? "
                                  "AND art_codigo = ?"),
                   {ctx.session.CurrentCompany, ctx.session.CurrentInventoryType, article});
    // The master record is required before any stock row is touched, since it decides whether the
    // article or its components move.
    if (!master)
        throw Refusal(QStringLiteral("Articulo no encontrado en el maestro: ") + quoted(article));

    if (master->text(QStringLiteral("art_ind_ensamblado")) == QLatin1String("S")) {
        const QList<AssemblyComponent> components = AssemblyComponents(ctx, article);
        if (components.isEmpty())
            throw Refusal(noComponents(article));
        // The assembled article's own stock row is not changed. Moving 3 units of an article that
        // takes 2 of a component moves 6 of that component. If a later component is refused, the
        // exception skips the commit although earlier ones were already updated.
        for (const AssemblyComponent& component : components)
            MoveStock(ctx, warehouse, component.code, kind, component.quantity * quantity, createMissingRow);
    } else {
        MoveStock(ctx, warehouse, article, kind, quantity, createMissingRow);
    }
    tx.commit();
}

// Checks without writing or reserving, and whatever the stock control switch says. It stops at the
// first component that has no row or too little: 3 assemblies at 2 each need 6 on hand. Stock may
// change before the actual movement, whose own check is made within its UPDATE.
void CheckAssemblyStock(SessionContext ctx, const QString& warehouse, const QString& article, double quantity)
{
    const QList<AssemblyComponent> components = AssemblyComponents(ctx, article);
    if (components.isEmpty())
        throw Refusal(noComponents(article));
    for (const AssemblyComponent& component : components) {
        const std::optional<double> onHand = OnHand(ctx, stockKey(ctx, warehouse, component.code));
        if (!onHand)
            throw Refusal(notInWarehouse(component.code, warehouse));
        if (*onHand < component.quantity * quantity)
            throw Refusal(QStringLiteral("Cantidad mayor que existencia para el componente: ") + quoted(component.code)
                          + QStringLiteral(" en el almacén: ") + quoted(warehouse));
    }
}

Money AssembledArticleCost(SessionContext ctx, const QString& warehouse, const QString& article)
{
    // Any cost method but 'U' falls back to the average cost here, whereas ArticleCost takes the
    // standard cost when the method is neither 'U' nor 'P'.
    const QString costColumn = ctx.session.CostMethod == QLatin1String("U") ? QStringLiteral("ara_ultimo_costo")
                                                                            : QStringLiteral("ara_costo_promedio");
    Money cost;
    for (const AssemblyComponent& component : AssemblyComponents(ctx, article)) {
        const std::optional<Row> row = ctx.db.row(
            QStringLiteral("SELECT ") + costColumn + QStringLiteral(" FROM articulos_almacen WHERE ") + kStockKey,
            stockKey(ctx, warehouse, component.code));
        // Each component's product is rounded, ties to even, before it is added, so the total can
        // differ from rounding the sum once. A component without a row in this warehouse adds
        // nothing.
        if (row)
            cost += row->money(costColumn).times(component.quantity, Rounding::TiesToEven());
    }
    return cost;
}

Money ArticleCostReading::amount() const { return Money::fromVariant(value); }

// Wraps the value in a one-column Row so that it is converted by the same rules as a number read
// straight from a query.
double ArticleCostReading::number() const
{
    Row row;
    row.insert(QStringLiteral("v"), value);
    return row.number(QStringLiteral("v"));
}

// Reads one cost column, named by the caller, with the article's below-cost billing flag. The name
// 'costo' stands for the column that the session's cost method selects. An empty name, or no
// matching row, returns the reading with found not set, while an unknown column throws.
ArticleCostReading ArticleCost(SessionContext ctx, const QString& warehouse, const QString& article,
                               const QString& column)
{
    ArticleCostReading reading;
    QString name = column.trimmed().toLower();
    if (name.isEmpty())
        return reading;
    if (name == QLatin1String("costo")) {
        const QString& method = ctx.session.CostMethod;
        name = method == QLatin1String("U")   ? QStringLiteral("ara_ultimo_costo")
               : method == QLatin1String("P") ? QStringLiteral("ara_costo_promedio")
                                              : QStringLiteral("ara_costo_estandar");
    }
    // A column name cannot be bound as a parameter, so it goes into the SQL text only after
    // matching the schema exactly; that is why it was lowercased above.
    const auto hasColumn = [&name](const QString& table) {
        for (const ColumnDef& c : BaseTable(table).columns)
            if (c.name == name)
                return true;
        return false;
    };
    QString qualified;
    // The warehouse table is tried first, so a name present in both tables, such as art_codigo, is
    // read from the warehouse row.
    if (hasColumn(QStringLiteral("articulos_almacen")))
        qualified = QStringLiteral("aa.") + name;
    else if (hasColumn(QStringLiteral("articulos")))
        qualified = QStringLiteral("a.") + name;
    else
        throw DatabaseError(QStringLiteral("La columna ") + column.trimmed()
                            + QStringLiteral(" no existe en articulos_almacen ni en articulos."));

    const std::optional<Row> row = ctx.db.row(
        QStringLiteral("SELECT ") + qualified + QStringLiteral(" AS valor, a.art_facturar_debajo_costo "
                                                              "FROM articulos_almacen aa INNER JOIN articulos a "
                                                              "ON a.cia_codigo = aa.cia_codigo AND a.tpi_codigo = aa.tpi_codigo "
                                                              "AND a.art_codigo = aa.art_codigo "
                                                              "WHERE aa.cia_codigo = ? AND aa.alm_codigo = ? "
                                                              "AND aa.tpi_codigo = ? AND aa.art_codigo = ?"),
        stockKey(ctx, warehouse, article));
    if (!row)
        return reading;
    reading.found = true;
    reading.value = row->valueOf(QStringLiteral("valor"));
    reading.billBelowCost = row->text(QStringLiteral("art_facturar_debajo_costo"));
    return reading;
}

bool HasStock(SessionContext ctx, const QString& warehouse, const QString& article, double quantity)
{
    // A missing row counts as 0 on hand, so a quantity of 0 is satisfied without one, unlike
    // CheckAssemblyStock, which refuses. Components are not looked at.
    return OnHand(ctx, stockKey(ctx, warehouse, article)).value_or(0.0) >= quantity;
}

bool WarehouseBelongsToLocation(SessionContext ctx, const QString& warehouse, const QString& location)
{
    // The query selects a constant, so a valid result means just that the view has a matching row.
    return ctx.db
        .scalar(QStringLiteral("SELECT 1 FROM viewalmacen_localidad WHERE cia_codigo = ? AND alm_codigo = ? "
                               "AND loc_codigo = ?"),
                {ctx.session.CurrentCompany, warehouse, location})
        .isValid();
}

}  // namespace quorbit
