#pragma once

#include "sales/InvoiceFinancing.h"
#include "platform/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// The payment plan of a sale whose line prices carry the financing interest: the
// down payment, the instalments and the grace instalments (the first ones, which
// pay no capital) over the amount left to finance.

// The header values of the sale that its payment plan reads.
struct InterestTransparentTerms {
    Money initial;               // the initial amount (down payment) of the header
    double interestPercent = 0;  // interest per instalment, percent
    int instalments = 0;         // instalments of the header
};

// What the plan finances. Normally the sale's total, whose line prices already carry
// the interest. With `externalCodes` (the billing parameters' PAR_IND_TRES_D) the
// prices carry none, so the part after the initial takes it here:
// initial + (1 + instalments × percent / 100) × (total − initial), to cents. The save
// checks the breakdown against the same amount.
Money InterestTransparentAmountToFinance(Money total, const InterestTransparentTerms& terms, bool externalCodes);

// Each instalment's amount: the remainder spread over every instalment, the grace
// ones included, kept to the ten-thousandth (the schedule shows it to cents, equal on
// every row). Fewer than one instalment, or fewer than no grace instalments, is
// refused (Refusal, kFewerThanOneInstalment).
Money InterestTransparentInstalmentAmount(Money remainder, int instalments, int graceInstalments);

// The schedule: instalments + grace rows of the same amount. The first falls on the
// first due date as typed. On a 30-day payment term each later row falls a month
// after the row above on the payment day (lowered to 28 in February and to 30 in the
// 30-day months; written d/m/yyyy without leading zeros), or, with payment day 0,
// the term's days after it (dd/mm/yyyy); on any other term always the term's days
// after it. Rows after an invalid date get none. Empty when there are no
// instalments; negative grace instalments are refused as above.
QList<ScheduledInstalment> InterestTransparentSchedule(Money remainder, int instalments, int graceInstalments,
                                                       const QString& firstDueText, int paymentDay, int termDays);

// The first due date may lie from the sale date up to this many days after it
// (FirstDueDateRefusal, earlier dates refused).
constexpr int kInterestTransparentFirstDueWindowDays = kSaleFirstDueWindowDays;

// The grace field is open to a company whose business type reads "dealer" in any case.
bool GraceInstalmentsAllowed(const QString& businessType);

}  // namespace quorbit
