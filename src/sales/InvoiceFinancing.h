#pragma once

#include "sales/SaleDocument.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// A due date typed as "dd/mm/yyyy" (leading zeros optional, as the schedule writes
// them); an invalid date for anything else, a blank text included.
QDate FinancingDateFromText(const QString& text);

// A due date as the dialog shows it and the breakdown row keeps it: "dd/mm/yyyy";
// empty for a null date.
QString FinancingDateText(const QDate& date);

// The month after `previous` on the payment day: the day is lowered to 28 in
// February (leap years too) and to 30 in April, June, September and November;
// December goes on to January of the next year. paymentDay from 1 to 31.
QDate NextPaymentDayDate(QDate previous, int paymentDay);

// The largest payment day there is.
constexpr int kLastPaymentDay = 31;

// What is left for the instalments once the initial payment, the advance applied,
// the top-up of the initial and the unpaid initial are taken from the invoice total.
Money FinancingRemainder(Money invoiceTotal, Money initial, Money advance, Money topUp, Money unpaidInitial);

// The amount of each instalment: the remainder shared out and rounded once to cents,
// halves away from zero, as the breakdown stores it (1,000.00 / 3 gives 333.33). The
// last instalment takes what the others leave (LastInstalmentAmount: 333.34), so
// that the instalments add up to the remainder. Fewer than one instalment is refused
// (Refusal, kFewerThanOneInstalment).
Money InstalmentAmount(Money remainder, int instalments);
Money LastInstalmentAmount(Money remainder, int instalments);
extern const QString kFewerThanOneInstalment;

// One row of the instalment schedule.
struct ScheduledInstalment {
    int number = 0;   // from 1
    Money amount;
    QDate due;        // invalid when the first due date is no date
    QString dueText;  // as the schedule shows it
};

// Dates `row` of a schedule: the first row falls on the first due date as typed;
// each later row, after a valid date of the row above, a month after it on the
// payment day (written d/m/yyyy without leading zeros) or, with payment day 0, the
// payment term's days after it (dd/mm/yyyy). A row after an invalid date gets none.
void DateScheduleRow(ScheduledInstalment& row, const ScheduledInstalment* previous, const QString& firstDueText,
                     int paymentDay, int termDays);

// The instalment schedule, the last row taking the remainder's rest. The first row
// falls on the first due date as typed; each
// later row a month after the row above on the payment day (written d/m/yyyy without
// leading zeros) or, with payment day 0, the payment term's days after it
// (dd/mm/yyyy). Empty when there are no instalments; fewer than one is refused as
// InstalmentAmount refuses it.
QList<ScheduledInstalment> InstalmentSchedule(Money remainder, int instalments, const QString& firstDueText,
                                              int paymentDay, int termDays);

// The first due date may lie at most this many days from the invoice date: either
// side on the invoice screen; on the point of sale never before the sale date.
constexpr int kInvoiceFirstDueWindowDays = 40;
constexpr int kSaleFirstDueWindowDays = 50;

// Why a typed first due date is refused; nothing when it is accepted. With
// `refusesEarlier` a date before the sale date: "STOP!!! Esta fecha no puede ser
// menor a la fecha de la factura."; no date, or one more than `windowDays` from the
// sale date either way: "STOP!!! Fecha no válida.".
std::optional<QString> FirstDueDateRefusal(const QDate& due, const QDate& saleDate, int windowDays,
                                           bool refusesEarlier);

// The total of the advances applied to the invoice: the advance of its financing.
Money AppliedAdvancesTotal(const SaleDocument& doc);

// What clearing the screen leaves of the breakdown: the financing percent, the
// payment method of the initial and the instalment amount; every other value empty
// or zero, the advance included.
FinancingBreakdown FinancingAfterClear(const FinancingBreakdown& held);

// Why "Desglose" may not open: the text and the header box that takes the cursor
// (empty when none does).
struct FinancingStop {
    QString message;
    QString field;
};

// The invoice needs a date, a payment term and a total above 0 before its payments
// can be broken down.
std::optional<FinancingStop> FinancingOpenRefusal(const SaleDocument& doc, Money invoiceTotal);

// With the interest button in use, the total typed into the interest panel must be
// there and must not be below the invoice total; the message when it is not.
std::optional<QString> InterestTotalRefusal(Money typedTotal, Money invoiceTotal);

// The interest auto-calculation: the difference between the typed total and the
// invoice total is shared over the lines in proportion to their totals and added to
// their unit prices (to cents); the net prices follow provisionally. The caller
// recalculates the invoice (with the stock check) afterwards. Lines whose total is 0
// or less, or without quantity, keep their prices.
void CalculateFinancing(SaleDocument& doc, Money typedTotal, Money invoiceTotal);

}  // namespace quorbit
