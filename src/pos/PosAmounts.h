#pragma once

#include "pos/PosSale.h"

#include <QList>

namespace quorbit {

// What decides a line's price without ITBIS and its ITBIS.
struct PosTaxRules {
    bool transparentItbis = false;   // par_transparentar_itbis: also a customer who pays no ITBIS sees it taken out
    bool locationIssuesNcf = false;
    bool customerPaysItbis = true;
    QString receiptTypeDigits;       // "44" the special regime, "46" an export: both sold without ITBIS

    bool specialRegime() const { return receiptTypeDigits == QLatin1String("44"); }
};

// The unit price without ITBIS of a price as typed: the ITBIS is taken out of a
// taxed line at an NCF location, whose counter price includes it (transparent
// prices or not; with prices not transparent, not for a customer who pays no
// ITBIS, who pays the price as typed), and always on the special regime.
double PosPriceWithoutItbis(const PosTaxRules& rules, const PosLine& line, double price);

// The line's price without ITBIS, discount, ITBIS and net amount from the price as typed
// (column 3), its quantity and discount. Products are held to four decimals, each
// amount rounded to cents halves away from zero.
void ComputePosLineAmounts(const PosTaxRules& rules, PosLine& line);

// After a line is posted from the entry fields: the net amount is forced to what
// the customer was shown (the entry subtotal when the line has a discount, else
// quantity x price), the difference going into the line's ITBIS. A line that bears no
// ITBIS on its price as typed (an exempt article) never takes one: its net is what
// was shown and its discount the gross less that net. A line whose price
// had its ITBIS taken out and that bears none (the special regime, an export, or a
// customer who pays no ITBIS where prices include it) keeps its own amount instead,
// so that no ITBIS comes back through the difference; the shown subtotal is then
// replaced by that amount. Returns the subtotal to show.
Money ApplyEntryCorrection(const PosTaxRules& rules, PosLine& line, Money shownSubtotal);

// What the customer is shown for a line: quantity x the price as typed less its
// discount (the unit discount and the net unit price each to the cent), rounded to
// cents; the entry's subtotal.
Money PosLineShownAmount(const PosLine& line);

// The line's gross (quantity x price without ITBIS) and discount, rounded to cents.
Money PosLineGross(const PosLine& line);
Money PosLineDiscount(const PosLine& line);

// The totals of the rows: gross, the lines' discounts and ITBIS summed rounded to cents, the
// total forced to the sum of the line net amounts (the difference going into the
// ITBIS), so that the total always equals what the save writes line by line. The
// row count includes the grid's empty entry row.
PosTotals PosTotalsOf(const QList<PosLine>& lines);

// Every line that allows a discount takes the global discount (when above 0).
void ApplyGlobalDiscount(QList<PosLine>& lines, double percent);

// "Quitar Descto": every line's discount becomes 0.
void RemoveLineDiscounts(QList<PosLine>& lines);

// Recomputes every line's amounts and the totals. Each line is brought back to what
// the customer is shown for it (PosLineShownAmount) as the entry correction does, so
// that removing or giving a discount never loses a cent to the ITBIS taken out.
PosTotals RecomputePosAmounts(const PosTaxRules& rules, QList<PosLine>& lines);

}  // namespace quorbit
