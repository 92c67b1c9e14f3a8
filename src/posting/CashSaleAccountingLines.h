#pragma once

#include "platform/Money.h"
#include "posting/InvoiceAccountingEntries.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>

namespace quorbit {

// One line of a cash document's journal entry (facturas_detalle_contable).
struct CashSaleAccountingLine {
    QString account;  // cat_codigo
    Money debit;
    Money credit;

    bool operator==(const CashSaleAccountingLine&) const = default;
};

// Where a document's entry differs from a counter sale's. The defaults are the
// counter sale's entry.
struct CashSaleAccountingOptions {
    // A cash document (not credit) debits each of its payment rows
    // (facturas_formas_pago, in item order) to its payment method's account, in place
    // of one cash line for the whole. A row whose method has no account refuses the
    // entry ("STOP!!! Cuenta contable de Forma de pago no válida !!!").
    bool debitEachPayment = false;
    // The customer type's premium line (the exchange difference) is written always,
    // at 0: every line is in the company's currency. With this option it is left out.
    bool premiumOnlyInOtherCurrency = false;
    // With debitEachPayment: a payment row's card charge and its ITBIS
    // (fpa_monto_cargo, fpa_monto_itbis) are debited apart, to the card-charge and
    // card-ITBIS accounts of the parameters (cat_cargo_tarjeta, cat_itbis_tarjeta),
    // at the row's rate, and the row's own line carries the rest.
    bool cardChargeApart = false;
};

// What the entry takes beside the stored document.
struct CashSaleAccountingTerms {
    bool credit = false;     // tdo_afecta_cxc: the customer owes the document
    Money downPayment;       // the financing breakdown's down payment
    double rate = 1;         // the document's exchange rate (mon_tasa)
    CashSaleAccountingOptions options;
};

// The entry of a stored cash-class document (facturas: the counter sale, and others
// written like it), built from one grouped query over its header, lines, sub-lines,
// customer type, document type and the accounting parameters: the main account (the
// customer type's, or receivables, for a credit document; cash otherwise) debited
// with the net total less the down payment and the advances applied
// (AdvancesAppliedToDocument; with debitEachPayment they come off the first payment
// rows instead); the advances debited to the advances account (AdvancesAccount);
// the customer type's premium account (0);
// the down payment's cash line once; then per revenue account (the sub-line's, else
// the document type's) the cost debited, the discount debited, the ITBIS credited,
// the revenue credited with the group's net less ITBIS plus discount, and the
// inventory credited with the cost.
//
// Every line is in the company's currency: a document in another currency has its
// amounts converted at its rate and rounded to cents, each payment row at its own
// currency and rate, its revenue, discount and ITBIS are its lines' in the company's
// currency (ConvertDocumentLine, as its e-CF and its 607 row declare them), and what
// that leaves goes on a line of its own to the rounding-difference account
// (cat_diferencia_redondeo), last; a document in the company's currency paid in
// another has the residue of rounding on its first line (the one that settles it).
// Either way the entry balances.
//
// Refusals (thrown as Refusal, nothing written): no line to build from ("No se puede
// generar el desglose contable."), an account that is blank (one text per account),
// and an entry whose debits and credits differ.
QList<CashSaleAccountingLine> BuildCashSaleAccountingLines(SessionContext ctx, const InvoiceEntryKey& key,
                                                          const CashSaleAccountingTerms& terms);

// Writes the entry of BuildCashSaleAccountingLines as items 1, 2, ... ('P', dated
// key.date, referring to "type-number"), and removes the items above the last one of
// an earlier save. Joins the caller's transaction.
void WriteCashSaleAccountingLines(SessionContext ctx, const InvoiceEntryKey& key, const CashSaleAccountingTerms& terms);

}  // namespace quorbit
