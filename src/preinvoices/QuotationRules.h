#pragma once

#include "preinvoices/Quotation.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace quorbit {

// The rules of the quotation grid and header over a Quotation value. Each grid rule
// works on quotation.lines[row]; the screen copies its grid in before and back after.

// The settings the rules read: the session's company rate, fiscal location and cost
// method, the billing parameters of the current company, and the working user's
// price right (active user only; no user, no right).
QuotationSettings LoadQuotationSettings(SessionContext ctx);

// The header defaults of the billing parameters: customer, seller, payment term and
// warehouse (codes only). Nothing changes without a parameters row.
void ApplyQuotationDefaults(SessionContext ctx, Quotation& quotation);

// Whether the customer pays ITBIS: true for a blank code, else clt_paga_itbis = 'S'
// (false for a code that does not exist).
bool CustomerPaysItbis(SessionContext ctx, const QString& customer);

// The rate of a currency typed into the header against the company's currency on the
// date: 1 for the company's own, the stored conversion otherwise (0, with the lookup's
// message, when none is stored). Nothing when the currency does not exist.
std::optional<double> QuotationCurrencyRate(SessionContext ctx, const QString& currency, const QDate& date);

// Leaving the article cell. A blank code makes the row taxed without costs. A code
// is read as an article code, a bar code or a serial number; an unknown code goes
// to `lookup` (the code chosen, or the text as typed) and is refused with
// "Articulo no encontrado." when still unknown. The row takes the description, unit,
// tax flag, line and sub-line (a generic article from the second row takes the row
// above's), the list price of the price type unless the row already holds a price
// for the same article (`articleWhenEntered`), and the unit cost by the cost method,
// the warehouse's where it has one, in the quotation's currency: a rate of 0 or less
// leaves the cost in the company's currency.
void QuotationArticleLeave(SessionContext ctx, const QuotationSettings& settings, Quotation& quotation, int row,
                           const QString& articleWhenEntered,
                           const std::function<QString(const QString& typed)>& lookup = {});

// Leaving the quantity, price or discount cell: the cost as a share of the price when
// the row's own article has art_porciento_estandar, the total cost, the quantity and
// price at two decimals, the price without ITBIS, then the gross and the header's
// discount each to the cent once (LineGrossAndDiscountOf) and the ITBIS on their
// difference, to the cent once.
void QuotationAmountLeave(SessionContext ctx, const QuotationSettings& settings, Quotation& quotation, int row);

// Leaving the quantity cell of a row with an article: a quantity of 0 or less is
// refused ("No ha especificado ninguna Cantidad."), the cursor staying in the cell.
void CheckQuotationQuantity(const QuotationLine& line);

// The quotation's discount percent: one below 0 is refused ("Porcentaje de descuento
// no válido.", the cursor in its box).
void CheckQuotationDiscountPercent(double percent);

// Whether a row holds anything: an article, a quantity or a price.
bool QuotationRowHoldsAnything(const QuotationLine& line);

// The row-completion rule a save runs on every row that holds anything: an article
// that exists ("Articulo no encontrado."), a quantity above 0 ("No ha especificado
// ninguna Cantidad.") and a price above 0 ("No ha especificado ningún precio."), each
// refused with the focus of the cell to correct (LineFieldFocus).
void CheckQuotationRowComplete(SessionContext ctx, const Quotation& quotation, int row);

// Every row with an article recalculated as QuotationAmountLeave does (after the
// discount percent changed, and before a save).
void RecalculateQuotation(SessionContext ctx, const QuotationSettings& settings, Quotation& quotation);

// Refuses ("Monto fuera de rango.") rows whose figures take the quotation's totals
// beyond what an amount holds, each row in range or not: the cell being left keeps
// the cursor, where the figure is corrected.
void CheckQuotationFiguresInRange(const Quotation& quotation);

// A row's amounts as it is stored: its gross, discount and ITBIS to the cent, the
// subtotal the gross less the discount and the net the subtotal plus the ITBIS.
struct QuotationLineAmounts {
    Money gross;
    Money discount;
    Money subtotal;
    Money itbis;
    Money net;
};
QuotationLineAmounts QuotationLineAmountsOf(const QuotationLine& line);

// The totals of the rows: each row's gross, discount and ITBIS as it is stored
// (QuotationLineAmountsOf) added up, the subtotal gross less discount, the net
// subtotal plus ITBIS; the stored lines add up to them.
QuotationTotals QuotationTotalsOf(const Quotation& quotation);

}  // namespace quorbit
