#pragma once

#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>

// Bank transactions of money a customer paid into one of the company's bank
// accounts (deposit or transfer), with their two accounting lines.

namespace quorbit {

struct BankTransactionRequest {
    QString bank;           // ban_codigo
    QString account;        // cta_numero
    QString kind;           // bat_tipo ("DPT")
    QString location;       // loc_codigo of the accounting lines
    QString conceptCode;    // cdc_codigo (parametros_bco's concept of customer deposits)
    QDate date;
    QString conceptText;    // bat_concepto
    QString reference;      // bat_referencia
    Money amount;
};

// Writes one bank transaction of the current company ('P', numbered from the
// account's deposit counter) and its accounting lines: the bank account's ledger
// account debited, the concept's credited. Joins the open transaction or runs in one
// of its own (committed only then). A bank, account or concept that does not exist,
// or has no ledger account, refuses with a Refusal naming it.
void PostBankTransaction(SessionContext ctx, const BankTransactionRequest& request);

// Adds 1 to the integer counter column of the bank account's row (current company)
// and gives the new value, in one statement. counterColumn is a column of
// bancos_cuentas ("cta_dpt_numero"); no such account: Refusal.
int NextBankAccountCounter(SessionContext ctx, const QString& bank, const QVariant& account,
                           const QString& counterColumn);

}  // namespace quorbit
