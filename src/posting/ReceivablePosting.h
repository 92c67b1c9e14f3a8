#pragma once

#include "session/SessionContext.h"

#include <QString>

// Posting of receivable transactions (income receipts, debit and credit notes on
// account) to the documents and installments they apply to, and the customer's
// classification by how late the customer pays.

namespace quorbit {

// Applies the pending ('P') receivable transaction of the current company and
// location: lowers (credit types) or raises (debit types) the balance of every
// installment it applies to by each application's amount and discount (a note's
// application with a charge, class NC or ND, by its amount alone), stamping payment date and days late on the
// installments a receipt (class RI) pays; records the customer's last payment date;
// marks the transaction 'A' and authorised and its applications 'A'; writes a bank
// transaction for each deposit or transfer payment; and re-classifies the customer
// after a receipt. Transactions of class FT, RE and OI apply nothing but are still
// marked and get their bank transactions.
//
// Installments over-applied by more than half a unit are listed in the session's
// SystemMessageText (emptied first); the posting still completes and the caller
// decides whether to refuse.
//
// Runs inside the caller's open transaction (refused without one) and shows
// nothing. A refusal is thrown (UserError or Refusal) after undoing whatever this
// call wrote, so that the caller's transaction holds nothing of a posting that was
// refused: in particular an application whose document or installment is not found
// at the current company and location refuses the whole transaction and names the
// document.
void PostReceivableTransaction(SessionContext ctx, const QString& documentType, qint64 number);

// The average days late of the customer's invoice installments paid late (days
// late above 0, applied, of a debit document type of class FT), rounded to a whole
// number with halves away from zero; 0 when there is none.
int AverageLateDays(SessionContext ctx, const QString& customer);

// The class of clasificacion_cliente (current company, not the default one) whose
// range of days holds the customer's AverageLateDays, written on the customer;
// empty, and the customer left as it was, when no class fits.
QString UpdateCustomerClassification(SessionContext ctx, const QString& customer);

// Whether the customer has a receivable document or an invoice that is not voided
// ('R'), at the current company.
bool CustomerHasTransactions(SessionContext ctx, const QString& customer);

}  // namespace quorbit
