/*
 * Defines the invoice posting steps as functions that leave the posting context and the database
 * untouched; the one that returns a result gives true for any arguments.
 */
#include "session/InvoicePostingSteps.h"

namespace quorbit {

void PostCashInvoiceReceipt(SessionContext, PostingContext&) {}
void PostDownPaymentAndAdvances(SessionContext, PostingContext&) {}
void SettlePendingAdvances(SessionContext, PostingContext&) {}
void PostBankTransactions(SessionContext, PostingContext&) {}
void BuildInvoiceAccountingEntries(SessionContext, const QString&, const QString&, const QString&, qint64) {}
bool BuildFinancingAccountingEntries(SessionContext, const QString&, const QString&, const QString&, qint64)
{
    return true;
}

}  // namespace quorbit
