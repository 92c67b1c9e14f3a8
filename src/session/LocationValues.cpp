/*
 * Moves the session's location values about as one group: they are copied out of a session,
 * written into one, or built from a localidades row of the current company. Reading a location
 * changes nothing in the session, so a caller can check that it exists before applying it.
 */
#include "session/LocationValues.h"

#include "platform/Database.h"

namespace quorbit {

LocationValues LocationValues::of(const Session& s)
{
    // Filled by position, so the order must follow the field declarations; two strings or two
    // flags swapped here would still compile.
    return {s.CurrentLocation,     s.CurrentDivision,      s.LocationTemplate,  s.DefaultWarehouse,
            s.LocationDescription, s.LocationPrintType,    s.LocationIsSalesPoint, s.LocationIndicator,
            s.LocationIsFinancial, s.LocationIssuesNcf};
}

void LocationValues::applyTo(Session& s) const
{
    s.CurrentLocation = CurrentLocation;
    s.CurrentDivision = CurrentDivision;
    s.LocationTemplate = LocationTemplate;
    s.DefaultWarehouse = DefaultWarehouse;
    s.LocationDescription = LocationDescription;
    s.LocationPrintType = LocationPrintType;
    s.LocationIsSalesPoint = LocationIsSalesPoint;
    s.LocationIndicator = LocationIndicator;
    s.LocationIsFinancial = LocationIsFinancial;
    s.LocationIssuesNcf = LocationIssuesNcf;
}

std::optional<LocationValues> ReadLocationValues(SessionContext ctx, const QString& location)
{
    const std::optional<Row> row =
        ctx.db.row(QStringLiteral("SELECT loc_codigo, div_codigo, loc_template, alm_default, loc_descripcion, "
                                  "loc_tipo_impresion, loc_indicador, loc_tipo_financiera, loc_ind_ncf "
                                  "FROM localidades WHERE cia_codigo = ? AND loc_codigo = ?"),
                   {ctx.session.CurrentCompany, location});
    if (!row)
        return std::nullopt;
    LocationValues v;
    // The code is taken from the row, not from the argument.
    v.CurrentLocation = row->text("loc_codigo");
    v.CurrentDivision = row->text("div_codigo");
    v.LocationTemplate = row->text("loc_template");
    v.DefaultWarehouse = row->text("alm_default");
    v.LocationDescription = row->text("loc_descripcion");
    v.LocationPrintType = row->text("loc_tipo_impresion");
    // Derived from the print type: "adm" in either case is no sales point, and every other value,
    // an empty one included, is.
    v.LocationIsSalesPoint = v.LocationPrintType.toLower() != QLatin1String("adm");
    v.LocationIndicator = row->flag("loc_indicador");
    v.LocationIsFinancial = row->flag("loc_tipo_financiera");
    v.LocationIssuesNcf = row->flag("loc_ind_ncf");
    return v;
}

}  // namespace quorbit
