#pragma once

#include "platform/Database.h"
#include "platform/Money.h"

#include <QDate>
#include <QString>

namespace quorbit {

// A saved document's exchange rate (mon_tasa) and the way it converts the document's
// amounts into the company's currency. The invoice screen takes the rate of the
// stored pair (currency → company currency: company units per document unit, which
// multiply) or, when only the inverse pair is stored, its rate (document units per
// company unit, which divide). The document keeps the rate but not the direction.
struct DocumentRate {
    double rate = 1;
    bool inverse = false;
};

// The rate of a saved document in `currency` dated `date`, with its direction found
// as the screen found it: the inverse pair when only that pair is stored, the direct
// one otherwise. A document in the company's own currency (or a blank one) converts
// at 1. Shows nothing.
DocumentRate SavedDocumentRate(Database& db, const QString& currency, const QString& companyCurrency, double rate,
                               QDate date);

// Whether the document's amounts are in another currency than the company's.
bool IsForeignCurrency(const QString& currency, const QString& companyCurrency);

// An amount of the document's currency in the company's currency, rounded to two
// decimals. A rate of 0 or less leaves the amount as it is.
Money InCompanyCurrency(Money amount, const DocumentRate& rate);

// A unit price or cost of the document's currency in the company's currency, not
// rounded (prices and costs keep their decimals).
double InCompanyCurrency(double value, const DocumentRate& rate);

// One line of a document in another currency as the company's currency counts it:
// the one set of figures its e-CF (items and totals), its 607 row and its journal
// entry declare. The line's amount after its discount (its base, or its exempt
// amount) and its discount are each converted at the document's rate to the cent;
// its ITBIS is its rate on that converted amount, to the cent, so that amount and
// tax agree in the company's currency whatever the rounding of the conversion. A line
// without tax has none. The document's net converted at its rate (its receivable)
// may so differ from its lines' amounts and taxes by the rounding of the conversion.
struct LineInCompanyCurrency {
    Money discount;
    Money amount;
    Money tax;

    Money gross() const { return amount + discount; }
    Money net() const { return amount + tax; }
};

// `amount` is the line's amount after its discount, `tax` its ITBIS as saved (only
// whether it has any counts, and its rate `taxPercent`: a line with tax at no rate
// has it converted instead).
LineInCompanyCurrency ConvertDocumentLine(Money amount, Money discount, Money tax, double taxPercent,
                                          const DocumentRate& rate);

// The sums of a document's lines in the company's currency (ConvertDocumentLine).
struct LinesInCompanyCurrency {
    Money discount;
    Money amount;
    Money tax;

    void add(const LineInCompanyCurrency& line)
    {
        discount += line.discount;
        amount += line.amount;
        tax += line.tax;
    }
    Money gross() const { return amount + discount; }
    Money net() const { return amount + tax; }
};

// A journal entry of a document in another currency is kept in the company's: each
// line's debit and credit converted at the document's rate and rounded to cents
// (ConvertJournalLines), lines already in the company's currency (costs, a payment
// row converted at its own rate) added after, and then the residue of rounding put
// on the line that settles the document, the receivable or the cash line
// (SettleJournalResidue), so that the entry balances by construction. `Lines` is
// any list of lines with Money members `debit` and `credit`.
template <class Lines>
void ConvertJournalLines(Lines& lines, const DocumentRate& rate)
{
    for (auto& line : lines) {
        line.debit = InCompanyCurrency(line.debit, rate);
        line.credit = InCompanyCurrency(line.credit, rate);
    }
}

// What an entry's debits leave above its credits (negative: its credits above its
// debits).
template <class Lines>
Money JournalResidue(const Lines& lines)
{
    Money debits, credits;
    for (const auto& line : lines) {
        debits += line.debit;
        credits += line.credit;
    }
    return debits - credits;
}

// Puts the difference between the entry's debits and credits on line `settling`: a
// debit line takes it on its debit, a credit line on its credit. Leaves the entry as
// it is when `settling` is not one of its lines.
template <class Lines>
void SettleJournalResidue(Lines& lines, qsizetype settling)
{
    if (settling < 0 || settling >= qsizetype(lines.size()))
        return;
    const Money residue = JournalResidue(lines);
    auto& line = lines[settling];
    if (!line.debit.isZero() || line.credit.isZero())
        line.debit -= residue;
    else
        line.credit += residue;
}

}  // namespace quorbit
