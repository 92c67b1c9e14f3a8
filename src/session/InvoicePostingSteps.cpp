#include "session/InvoicePostingSteps.h"

namespace quorbit {

void PostCashInvoiceReceipt(SessionContext, PostingContext&) {}
void PostDownPaymentAndAdvances(SessionContext, PostingContext&) {}
void SettlePendingAdvances(SessionContext, PostingContext&) {}
void PostBankTransactions(SessionContext, PostingContext&) {}

}  // namespace quorbit
