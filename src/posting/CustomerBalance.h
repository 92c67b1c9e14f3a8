#pragma once

#include "platform/Database.h"
#include "platform/Money.h"
#include "schema/SchemaUpgrade.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>

namespace quorbit {

// What a saved document's amount (in its currency `currency`, at its rate `rate`,
// dated `date`) is worth in the company's currency, the currency of clt_balance.
// Without a company currency in the session the amount stays as it is.
Money AmountInCompanyCurrency(SessionContext ctx, Money amount, const QString& currency, double rate, QDate date);

// Adds `change` (in the company's currency; negative lowers it) to what the customer
// owes, clt_balance, in one statement from the stored value, the sum rounded to the
// cent in that statement (an engine that keeps binary floating point leaves no
// residue below the cent). Every posting that
// changes a customer's open balances moves it the same way. Returns the number of
// customers changed (0 when the customer is not found).
// Whether the rows of the document type count in what a customer owes: the debit-side
// instalments of invoices (class FT), the rows the recount below adds up. A credit-side
// row (a down payment received) or a note's own row does not.
bool CountsInCustomerBalance(Database& db, const QString& company, const QString& documentType);

int MoveCustomerBalance(SessionContext ctx, const QString& company, const QString& customer, Money change);

// What the customer owes in the current company: the balances of the receivables of
// its debit sales documents (tdo_tipo 'FT', tdo_debito_credito 'D') at every
// location, each converted into the company's currency at its own rate (mon_codigo,
// mon_tasa). 0 without any. The figure clt_balance keeps.
Money CustomerOpenBalance(SessionContext ctx, const QString& customer);

// Sets clt_balance of every customer of every company to CustomerOpenBalance, from
// transacciones_cxc: the correction, made once by the schema upgrade, of balances
// that earlier versions raised at the invoice and never lowered. Joins the caller's
// transaction.
void RecomputeCustomerBalances(Database& db);

// That correction as a data step of the schema upgrade.
UpgradeDataStep CustomerBalancesUpgradeStep();

}  // namespace quorbit
