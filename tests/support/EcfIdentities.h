#pragma once

#include <QByteArray>
#include <QStringList>

namespace quorbit::test {

// The arithmetic the tax authority checks on a written e-CF or consumer summary
// (RFCE) before it looks at anything else: the items add up to the totals of their
// billing indicator, the totals add up among themselves, each ITBIS total is its rate
// on its base, the payments add up to the total, and a document in another currency
// holds the same in that currency and converts to its pesos at its rate.
//
// Returns one sentence per identity that does not hold (empty: all hold), naming the
// elements and their amounts, for a failing test to print.
//
// Rounding allowed, and why:
// - an item's amount is its unit price times its quantity less its discount (plus its
//   surcharge), rounded to the cent: exactly when the price has at most two decimals;
//   within the authority's tolerance of 1.00 when it has more (the schema takes four at
//   most, so a saved six-decimal price is cut, and the cut price times a large quantity
//   misses the line's amount), and the misses of the items of each billing indicator
//   and of all items together within that tolerance too;
// - with IndicadorMontoGravado 0 the items of an indicator add up to its total
//   exactly; with 1 the items carry the ITBIS (their price is the line's amount with
//   ITBIS divided by its quantity, taken to the cent), so they add up to the base plus
//   its ITBIS within half a cent per unit of quantity and half a cent per item;
// - an ITBIS total is within half a cent per item of its indicator (and at least one
//   cent) of its rate on its base: the lines' taxes are rounded one by one and added;
// - a peso total is within the rounding of each item in both currencies (half a cent
//   of the other currency at the rate plus half a peso cent, per item) of its amount
//   in the other currency at TipoCambio;
// - every other identity is exact to the cent.
QStringList BrokenEcfIdentities(const QByteArray& xml);

}  // namespace quorbit::test
