#pragma once

#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>

// The journal entry an invoice carries (facturas_detalle_contable).

namespace quorbit {

class Database;

// The invoice whose entry is being written.
struct InvoiceEntryKey {
    QString company;
    QString location;
    QString documentType;
    qint64 number = 0;
    QDate date;  // the invoice's fac_fecha, the date of every line
};

// Writes line `item` of the invoice's entry ('P', no cost centre): the row is
// rewritten when it exists, else inserted. A blank account is refused (Refusal
// naming `accountName`, the parameter that should hold it): a line without an
// account would leave the entry unbalanced in the ledger.
void WriteInvoiceAccountingLine(SessionContext ctx, const InvoiceEntryKey& key, int item, const QString& account,
                                const QString& accountName, Money debit, Money credit);

// The account the advances applied to a sale are debited to: that of the document
// type of advance receipts (parametros_cxc.tdo_recibos_cr); empty when none is set.
QString AdvancesAccount(Database& db, const QString& company);

// The invoice's accounting lines, written by the save when the document type asks
// for them; the financing's lines, written by the posting. The invoice's entry is
// built whole before a line is written: one whose debits and credits differ is
// refused (Refusal naming both sums) and nothing of it is written. Every line is in
// the company's currency: an invoice in another currency has its amounts (costs
// included) converted at its rate and rounded to cents, each payment row of a cash
// invoice at its own currency and rate, and the residue of rounding put on the line
// that settles the invoice (the receivable of a credit invoice, the first payment
// line of a cash one), so that such an entry always balances.
void BuildInvoiceAccountingEntries(SessionContext ctx, const QString& company, const QString& location,
                                   const QString& documentType, qint64 number);
bool BuildFinancingAccountingEntries(SessionContext ctx, const QString& company, const QString& location,
                                     const QString& documentType, qint64 number);

}  // namespace quorbit
