#pragma once

#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace quorbit {

// Quantity on hand and costs of the articles in their warehouses
// (articulos_almacen), for the current company and inventory type of the session.
//
// Quantities are plain numbers in the article's base unit; costs are amounts.
// These routines show nothing: a refusal is thrown as a Refusal carrying its text,
// which the caller shows once its transaction has been rolled back.

// One component of an assembled article: the component's code, how many of it one
// unit of the assembled article holds, and its article's art_controla_existencia.
struct AssemblyComponent {
    QString code;
    double quantity = 0;
    QString controlsStock;
};

// The components of an assembled article, in the order of their codes; a
// component whose article row is missing is not listed.
QList<AssemblyComponent> AssemblyComponents(SessionContext ctx, const QString& article);

// Moves the quantity on hand of an article in a warehouse. kind "E" adds the
// quantity; any other kind subtracts it, "S" after checking that the warehouse
// holds it. An assembled article ('S' in art_ind_ensamblado) moves its components
// instead (component quantity x quantity each); its own row is never touched.
//
// First sets the session's StockControlEnabled from the billing parameter
// par_controlar_existencia_pos ('S': on), overridden by the current division's
// controlar_existencia_pos when it is exactly 'S' or 'N'. With stock control on,
// the quantity on hand may not go below zero.
//
// A missing warehouse row is refused, except with createMissingRow and stock
// control off: then it is created with nothing on hand and no costs.
//
// Each row changes in one UPDATE that adds to the stored quantity, so that two
// workstations moving the same article never lose one another's movement; the
// stock checks are conditions of that same statement. Joins the caller's
// transaction (or runs in one of its own); a component refused after others were
// moved leaves their rows written until the caller rolls back.
//
// Refusals (texts exact):
//   "Articulo no encontrado en el maestro: 'A'"
//   "El Articulo no tiene componentes: 'A'"
//   "Artículo: 'A' no encontrado en el almacén: 'W'"
//   "La cantidad es mayor que la existencia para el artículo: 'A'"   (kind "S")
//   "La cantidad es mayor que la existencia para el articulo: 'A'"   (other kinds)
void UpdateWarehouseStock(SessionContext ctx, const QString& warehouse, const QString& article, const QString& kind,
                          double quantity, bool createMissingRow);

// The stock-control switch: the billing parameter par_controlar_existencia_pos ('S':
// on), overridden by the current division's controlar_existencia_pos when it is
// exactly 'S' or 'N'. The second form takes the billing parameter from a caller that
// has read the billing parameters already, and reads only the division.
bool StockControlSwitch(SessionContext ctx);
bool StockControlSwitch(SessionContext ctx, bool billingParameterOn);

// UpdateWarehouseStock without reading the switch: the session's StockControlEnabled
// as it stands decides. A posting sets it once (StockControlSwitch) for all its lines.
void MoveWarehouseStock(SessionContext ctx, const QString& warehouse, const QString& article, const QString& kind,
                        double quantity, bool createMissingRow);

// Checks that the warehouse holds every component of an assembled article for that
// quantity of it, whatever the stock-control switch says. Refusals:
//   "El Articulo no tiene componentes: 'A'"
//   "Artículo: 'C' no encontrado en el almacén: 'W'"
//   "Cantidad mayor que existencia para el componente: 'C' en el almacén: 'W'"
void CheckAssemblyStock(SessionContext ctx, const QString& warehouse, const QString& article, double quantity);

// The cost of one unit of an assembled article in the warehouse: the sum of each
// component's quantity times its last cost (cost method 'U') or its average cost
// (any other method), each product rounded to the nearest 1/10000. A component
// without a warehouse row adds nothing; no components: 0.
Money AssembledArticleCost(SessionContext ctx, const QString& warehouse, const QString& article);

// One column of the article's warehouse row (joined with its article) and the
// article's art_facturar_debajo_costo.
struct ArticleCostReading {
    bool found = false;               // the warehouse row (with its article) exists
    QVariant value;                   // the column as stored; null when not found
    QString billBelowCost;            // articulos.art_facturar_debajo_costo
    Money amount() const;             // the value as an amount (a cost column); 0 when null
    double number() const;            // the value as a number (ara_existencia); 0 when null
};

// The column "COSTO" (in any case, blanks around it ignored) means the cost column
// of the session's cost method: ara_ultimo_costo ('U'), ara_costo_promedio ('P'),
// ara_costo_estandar (any other). An empty column name reads nothing. Any other
// name must be a column of articulos_almacen or articulos; an unknown one throws
// DatabaseError (the name becomes part of the SQL, so it is never taken unchecked).
ArticleCostReading ArticleCost(SessionContext ctx, const QString& warehouse, const QString& article,
                               const QString& column);

// True when the warehouse holds at least the quantity of the article; a missing
// warehouse row holds 0.
bool HasStock(SessionContext ctx, const QString& warehouse, const QString& article, double quantity);

// True when viewalmacen_localidad pairs the warehouse with the location (current
// company).
bool WarehouseBelongsToLocation(SessionContext ctx, const QString& warehouse, const QString& location);

}  // namespace quorbit
