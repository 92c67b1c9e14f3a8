/*
 * Validates one line of a return against the database, cell by cell, and fills it from its
 * article. The unit and quantity checks fetch the article again through FindReturnArticle, so they
 * rest on the line's article code and not on what FillReturnLineArticle copied earlier. A blank
 * unit or a quantity of zero passes its own check; CheckReturnLineComplete is where a missing
 * article, quantity or price is refused. Refusals leave as exceptions, so a caller that gets
 * control back may go on.
 */
#include "returns/ReturnGridRules.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "posting/PostingHelpers.h"
#include "posting/WarehouseStock.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"

namespace quorbit {

void CheckReturnWarehouse(Tfdatamodulo& dm, QString& warehouse)
{
    const QString code = warehouse.trimmed();
    if (code.isEmpty())
        return;
    const LookupResult found = FindWarehouse(dm, code, true);
    // The caller's string is emptied before the throw because it is held by reference and keeps
    // its value after the exception.
    if (found.value(QStringLiteral("alm_ind_facturable")).toString().trimmed() != QLatin1String("S")) {
        warehouse.clear();
        throw Refusal(QStringLiteral("Almace no valido. Por favor, verifique y trate nuevamente."));
    }
    if (!WarehouseBelongsToLocation(dm.context(), code, dm.session().CurrentLocation)) {
        warehouse.clear();
        throw Refusal(QStringLiteral("Este almacén no es válido para la localidad actual."));
    }
}

std::optional<Row> FindReturnArticle(SessionContext ctx, const QString& code)
{
    if (code.trimmed().isEmpty())
        return std::nullopt;
    // Company and inventory type come from the session, so a code that exists only under another
    // inventory type is not found.
    return ctx.db.row(QStringLiteral("SELECT * FROM articulos WHERE cia_codigo = ? AND tpi_codigo = ? AND art_codigo = ?"),
                      {ctx.session.CurrentCompany, ctx.session.CurrentInventoryType, code.trimmed()});
}

bool FillReturnLineArticle(SessionContext ctx, ReturnLine& line, const Row& article)
{
    line.description = article.text(QStringLiteral("art_descripcion"));
    // A unit already on the line wins over the article's, so refilling a line does not undo the
    // user's choice.
    if (line.unit.trimmed().isEmpty())
        line.unit = article.text(QStringLiteral("unm_codigo")).trimmed();
    line.controlsStock = article.text(QStringLiteral("art_controla_existencia")).trimmed();
    // Both false returns leave line.stock untouched, so it may still hold the figure of an earlier
    // article; read it only after a true result.
    if (line.controlsStock != QLatin1String("S"))
        return false;
    // The stock is that of the line's warehouse, which must therefore be set before this call.
    const auto stock = ctx.db.row(QStringLiteral("SELECT ara_existencia FROM articulos_almacen WHERE cia_codigo = ? "
                                                 "AND alm_codigo = ? AND tpi_codigo = ? AND art_codigo = ?"),
                                  {ctx.session.CurrentCompany, line.warehouse.trimmed(),
                                   ctx.session.CurrentInventoryType, article.text(QStringLiteral("art_codigo"))});
    if (!stock)
        return false;
    line.stock = stock->number(QStringLiteral("ara_existencia"));
    return true;
}

void CheckReturnUnit(SessionContext ctx, ReturnLine& line)
{
    const QString unit = line.unit.trimmed();
    if (unit.isEmpty())
        return;
    if (!ctx.db.row(QStringLiteral("SELECT unm_codigo FROM unidades_medidas WHERE unm_codigo = ?"), {unit}))
        throw Refusal(QStringLiteral("Unidad no encontrada."));
    // With an unknown article there is no base unit to compare with, so the unit passes once it is
    // known to exist.
    const auto article = FindReturnArticle(ctx, line.article);
    if (!article)
        return;
    const QString baseUnit = article->text(QStringLiteral("unm_codigo")).trimmed();
    if (unit == baseUnit)
        return;
    // The pair has a direction: the line's unit first, the article's base unit second. For a line
    // in CJ of an article kept in UN, a row (CJ, UN) is needed and a row (UN, CJ) does not satisfy
    // it.
    if (!ctx.db.row(QStringLiteral("SELECT unm_cantidad FROM unidades_medidas_conversion "
                                   "WHERE unm_codigo = ? AND unm_codigo_base = ?"),
                    {unit, baseUnit})) {
        line.unit.clear();
        throw Refusal(QStringLiteral("Conversion no definida para esta unidad de medida."));
    }
}

void CheckReturnQuantityUnit(SessionContext ctx, const ReturnLine& line)
{
    if (line.quantity <= 0)
        return;
    const auto article = FindReturnArticle(ctx, line.article);
    if (!article)
        return;
    // Throws "No ha definido las conversiones de unidades de medidas." without one.
    UnitConversionFactor(ctx, line.unit.trimmed(), article->text(QStringLiteral("unm_codigo")).trimmed());
}

void CheckReturnLineComplete(const ReturnLine& line)
{
    // The first gap found is the one reported: a line with neither article nor price gets the
    // article message only.
    if (line.article.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un articulo"));
    if (line.quantity <= 0)
        throw Refusal(QStringLiteral("Debe especificar una cantidad."));
    if (line.price <= 0)
        throw Refusal(QStringLiteral("Debe especificar un precio."));
}

}  // namespace quorbit
