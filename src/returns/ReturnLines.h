#pragma once

#include "returns/ReturnLine.h"

#include <QtGlobal>

#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

class Database;

// The line and totals rules of a sales return, as plain routines over values: the
// returns window calls them when an invoice line is picked, when a line is left,
// when a saved return is loaded, and the save calls them again before its checks so
// that what it stores is what it computed.

// A line of the reference invoice (facturas_detalle) as the picker reads it.
struct InvoiceLineForReturn {
    QString warehouse;             // alm_codigo
    QString article;               // art_codigo
    QString description;           // art_descripcion
    QString unit;                  // unm_codigo
    double quantity = 0;           // dfa_cantidad
    double returnedQuantity = 0;   // dfa_cantidad_devuelta
    double price = 0;              // dfa_precio (without tax)
    double priceWithTax = 0;       // dfa_precio_itbis
    double discountPercent = 0;    // dfa_pdescuento
    Money tax;                     // dfa_impuesto
    Money net;                     // dfa_neto
    double unitCost = 0;           // dfa_costo_unitario
    double taxPercent = 0;         // dfa_porciento_itbis
};

// What the picker needs of the settings.
struct PickerPriceSettings {
    double companyTaxRate = 0;          // CompanyTaxRate
};

// The quantity still returnable of an invoice line: sold less already returned.
double ReturnableQuantity(const InvoiceLineForReturn& line);

// The return line an accepted picker line becomes: its returnable quantity, the
// invoice line's price without tax as stored (dfa_precio) and discount percent, its
// gross and discount from them, its tax and net as stored (the grid gives the line its
// share of the invoice's when it takes it), its cost, taxed when the invoice line carries tax, and its tax percent (the company's
// when a taxed line stored none).
ReturnLine ReturnLineFromInvoiceLine(const InvoiceLineForReturn& line, const PickerPriceSettings& settings);

// Picker texts: a quantity "#,0.00" (a line returned in full shows "0.00") and a
// unit price "#,0.000000".
QString PickerQuantityText(double quantity);
QString PickerPriceText(double price);

// What decides whether a recomputed line carries tax.
struct ReturnTaxSettings {
    bool customerPaysTax = true;    // clt_paga_itbis 'S'
    bool locationIssuesNcf = true;  // the location issues fiscal receipts
    bool typeIssuesNcf = true;      // the return type has its NCF type (lbTdoNcf)
    bool invoiceOfType44 = false;   // no tax at all: the invoice's NCF is of type 44 (a credit note's save)
};

// Recomputes a line from its quantity, price, discount percent and taxed flag, each
// amount to the cent: gross = quantity x price; the discount only for a percent above
// 0; tax on gross less discount at the line's percent, 0 when the customer pays no
// tax, the line is not taxed, the location or type issues no NCF, or the settings say
// the invoice is of NCF type 44; net = gross - discount + tax.
void RecomputeReturnLine(ReturnLine& line, const ReturnTaxSettings& settings);

// The invoice a return is made against, and the return itself (number 0 while it
// is new), for reading what is still returnable.
struct ReturnReference {
    QString company;
    QString location;
    QString invoiceType;      // tdo_codigo_referencia
    qint64 invoiceNumber = 0; // fac_codigo_referencia
    QString returnType;
    qint64 returnNumber = 0;
};

// The invoice's pools as sold, and what its pending and posted returns other than
// `reference`'s own return gave back of each, their rows read as stored.
SoldArticles ReadSoldArticles(Database& db, const ReturnReference& reference);

// The pool a line takes from: the one its article, unit, price and discount name,
// none (-1) for a line whose price or discount was typed or that names no pool.
qsizetype PoolOfReturnLine(const ReturnLine& line, const SoldArticles& sold);

// Whether the line gives back its share of what its pool took (see
// RecomputeReturnLineAt).
bool GivesBackItsShare(const ReturnLine& line, const SoldArticles& sold);

// Recomputes lines[index]. A line that takes from a pool of the invoice gives back
// what that pool's lines took: its gross, discount and tax each in proportion to its
// quantity, to the cent, whatever the tax settings are today; a line that brings the
// pool's returned quantity (other returns and the lines before it in this one) to
// what was sold gives back what is left of them. The net is gross - discount + tax.
// Any other line is recomputed by RecomputeReturnLine, as typed.
void RecomputeReturnLineAt(QList<ReturnLine>& lines, qsizetype index, const ReturnTaxSettings& settings,
                           const SoldArticles& sold);

// The totals strip from the lines: the sums of their amounts; the item count is kept
// (only the grid's Enter rule sets it).
void RecomputeReturnTotals(const QList<ReturnLine>& lines, ReturnTotals& totals);

// Every line in order (RecomputeReturnLineAt) and then the totals, as the save does
// before its checks: a quantity lowered and saved at once must not keep the net of
// the invoice line.
void RecomputeReturn(QList<ReturnLine>& lines, const ReturnTaxSettings& settings, ReturnTotals& totals,
                     const SoldArticles& sold = {});

// A saved return's lines that no longer hold their share of the invoice (an
// administrator typed their price or discount) are marked so, so that a re-save
// recomputes them as they were saved.
void MarkTypedReturnLines(QList<ReturnLine>& lines, const SoldArticles& sold);

// The warning after a line is recomputed: the net total above the invoice's open
// balance by more than 0.10 when the return affects receivables. It blocks nothing.
std::optional<QString> ReturnBalanceWarning(Money netTotal, Money invoiceBalance, bool affectsReceivables);

// How much of a pool (in its unit) or of an article (in its base units) may still be
// returned.
struct ReturnQuantityBound {
    double sold = 0;               // dfa_cantidad
    double alreadyReturned = 0;    // dfa_cantidad_devuelta (posted returns); of a pool, what its returns hold
    double heldByPendingReturns = 0;  // dde_cantidad of the invoice's other pending returns, and this one's lines above
    double unitFactor = 1;         // the bound's units in one unit of the return line
};

// The unitFactor of a return line whose unit holds returnUnitBase base units while
// the invoice line's unit holds invoiceUnitBase (unidades_medidas_conversion's
// unm_cantidad; 1 for the base unit itself).
double ReturnUnitFactor(double returnUnitBase, double invoiceUnitBase);

// The most a return line may hold, in its own unit (never below 0).
double MaximumReturnQuantity(const ReturnQuantityBound& bound);

// Refuses a return line that gives back more than was sold less what posted and
// other pending returns of the invoice already hold.
void CheckReturnQuantityBound(const ReturnLine& line, const ReturnQuantityBound& bound);

// What the bound of an article of the invoice is made of, in the article's base units
// whatever units its lines were sold and returned in: what its lines sold, what the
// invoice's posted returns gave back of it and what its other pending returns hold;
// this return's own rows are left out, so that a re-save is not counted twice. The
// unit factor (base units in one unit of the return line) is left at 1 for the caller.
ReturnQuantityBound ReadReturnQuantityBound(Database& db, const ReturnReference& reference, const QString& article);

// The article's own unit (articulos.unm_codigo); blank without the article.
QString ArticleBaseUnit(Database& db, const QString& company, const QString& article);

// A line of a saved return (devoluciones_ventas_detalle) as loading reads it.
struct StoredReturnLine {
    QString warehouse;
    QString article;
    QString description;
    QString unit;
    double quantity = 0;     // dde_cantidad
    double price = 0;        // dde_precio
    Money discount;          // dde_descuento (amount)
    // dde_pdescuento: the percent the line was priced at; none for a row saved before
    // rows kept it
    std::optional<double> discountPercent;
    Money tax;               // dde_impuesto
    Money net;               // dde_neto
    double unitCost = 0;     // dde_costo_unitario
    double taxPercent = 0;   // dde_porciento_itbis
};

// The grid line of a saved return with its stored amounts, its stored discount
// percent (for a row saved without one, derived from the stored discount over
// quantity x price) and its taxed flag from its stored tax, so that a re-save
// recomputes it as it was saved, from the pool it was priced from.
ReturnLine ReturnLineFromStored(const StoredReturnLine& stored);

}  // namespace quorbit
