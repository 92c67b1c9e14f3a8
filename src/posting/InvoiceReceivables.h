#pragma once

#include "platform/Money.h"
#include "posting/InvoicePostingSteps.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>

// What a posted credit invoice leaves in receivables: the customer's balance, the
// rows of the down payment (INI), of its unpaid part (INP) and of its complement
// (CIN), and the installment schedule (transacciones_cxc).

namespace quorbit {

// The amount the invoice books in receivables and how it falls due.
struct ReceivableSchedule {
    Money amount;               // what the customer owes on the invoice
    bool numbered = false;      // installments coded by number (the type takes promissory notes)
    int installments = 1;       // installments plus grace installments
    Money installmentAmount;    // one installment, in cents
    Money lastInstallmentAmount;  // the last one: what the others leave of the amount
    QDate firstDue;             // due date of the first installment
    int paymentDay = 0;         // day of the month installments fall due; 0: every term's days
    Money capital;              // capital and interest contained in one installment
    Money interest;
};

// Reads what the invoice owes and its financing breakdown (a type that takes
// promissory notes only); leaves the breakdown in pc.financing. Writes nothing.
// The breakdown's installment is taken to cents; when the installments differ from
// the amount by that rounding only, the last one takes the rest, so that they add up
// to the amount. A breakdown whose first due date does not read as a date throws
// UserError.
ReceivableSchedule ReadReceivableSchedule(SessionContext ctx, PostingContext& pc);

// Books the receivables of the invoice: financing accounting lines (external codes
// and interest shown apart), the posting customer's balance, the INI row, the down
// payment and advances (PostDownPaymentAndAdvances), the CIN and INP rows and the
// installments. The balance changes in one statement that adds to the stored value;
// a posting customer that does not exist is refused.
void PostReceivables(SessionContext ctx, PostingContext& pc, const ReceivableSchedule& schedule);

// Due date of the installment after `current`: term days later when there is no
// payment day; the next day on a daily term; else the payment day of the next
// month, capped at 28 in February and at 30 in April, June, September and November.
// A payment day that gives no date (32 and above) throws UserError.
QDate NextInstallmentDueDate(const QDate& current, int paymentDay, int termDays);

// Code of installment k written on item `item`: two digits while the item has at
// most two, three from item 100 on; a longer k keeps its first digits.
QString InstallmentCode(int k, int item);

// A due date kept as 'dd/mm/yyyy' text in the breakdown; UserError when it is none.
QDate DueDateFromText(const QString& text);

}  // namespace quorbit
