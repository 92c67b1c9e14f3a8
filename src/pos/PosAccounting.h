#pragma once

#include "platform/Money.h"
#include "sales/SaleRows.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorbit {

// One line of a counter sale's journal entry (facturas_detalle_contable).
struct PosAccountingLine {
    QString account;  // cat_codigo
    Money debit;
    Money credit;

    bool operator==(const PosAccountingLine&) const = default;
};

// What the entry takes beside the stored sale.
struct PosAccountingTerms {
    QDate date;              // the sale's date, on every line
    bool credit = false;     // tdo_afecta_cxc: the customer owes the sale
    Money downPayment;       // the financing breakdown's down payment
    double rate = 1;         // SaleExchangeRate
};

// The entry of a stored sale, built from one grouped query over its header, lines,
// sub-lines, customer type, document type and the accounting parameters: the main
// account (the customer type's, or receivables, for a credit sale; cash otherwise)
// debited with the net total less the down payment; the customer type's premium
// account with the exchange difference; the down payment's cash line once; then per
// revenue account (the sub-line's, else the document type's) the cost debited, the
// discount debited, the ITBIS credited, the revenue credited with the group's net
// less ITBIS plus discount, and the inventory credited with the cost.
//
// Refusals (thrown as Refusal, nothing written): no line to build from ("No se puede
// generar el desglose contable."), an account that is blank (one text per account),
// and an entry whose debits and credits differ.
QList<PosAccountingLine> BuildPosAccountingLines(SessionContext ctx, const SaleKey& key,
                                                 const PosAccountingTerms& terms);

// Writes the entry of BuildPosAccountingLines as items 1, 2, ... ('P', referring to
// "type-number"), and removes the items above the last one of an earlier save. Joins
// the caller's transaction.
void WritePosAccountingLines(SessionContext ctx, const SaleKey& key, const PosAccountingTerms& terms);

}  // namespace quorbit
