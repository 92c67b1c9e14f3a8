#pragma once

#include "platform/Money.h"
#include "receivables/Receipt.h"
#include "session/CurrencyConversion.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>

namespace quorbit {

// The accounting lines of a receipt whose document type keeps its own journal
// (tdo_ediario_banco 'E'): built from the application lines, the payment breakdown,
// the accounting parameters and the accounts of the document type and of the
// customer's type. Building only reads, so the save runs it before its transaction.

// The accounts the lines are made of. A blank one is an account that is not set:
// its line keeps the blank account, is not counted in the totals and is not stored.
struct ReceiptJournalAccounts {
    QString cash;                // parametros_con.cat_efectivo
    QString lateFeeIncome;       // parametros_con.cat_otros_ingresos
    QString discount;            // parametros_con.cat_descuento_recibos
    QString cardCharge;          // parametros_con.cat_cargo_tarjeta
    QString cardChargeItbis;     // parametros_con.cat_itbis_tarjeta
    QString rounding;            // parametros_con.cat_diferencia_redondeo
    QString unearnedInterest;    // parametros_con.cat_intereses_nopercibidos
    QString earnedInterest;      // parametros_con.cat_intereses_percibidos
    QString documentType;        // tipos_documentos.cat_codigo of the receipt's type
    QString customerReceivable;  // tipos_clientes.cat_codigo of the customer's type
    QString customerExchange;    // tipos_clientes.cat_codigo_prima
};

// What the lines depend on besides the receipt value.
struct ReceiptJournalBasis {
    QString typeClass;                // tdo_tipo
    QString side;                     // tdo_debito_credito
    bool presentsBreakdown = false;   // tdo_presentar_desglose 'S'
    QString companyCurrency;
    DocumentRate rate;                // the receipt's (mon_codigo, mon_tasa) into the company's currency
    Money unearnedInterest;           // the interest the applied capital carries; 0: none
    ReceiptJournalAccounts accounts;
};

// Reads the basis of the receipt's lines: its document type, the accounting
// parameters ("CNT"), the customer's type and, at a financing location, the unearned
// interest of the first applied document: its instalment "01" gives the ratio
// p = interest / capital (the original amount when there is no capital), and the
// interest is p x applied capital / (1 + p).
ReceiptJournalBasis ReadReceiptJournalBasis(SessionContext ctx, const Receipt& receipt);

// The lines, in order, without descriptions and without the rounding line: with a
// breakdown, per payment line with a method its method line, card charge and charge
// ITBIS; then, for a credit-side type, the cash line (no breakdown), discount, late
// fee, receivable (the type's account for a class that applies its whole net) and the
// two interest lines. Each amount is rounded to cents; the other side stays 0.
//
// Every line is in the company's currency: the receipt's amounts converted at its
// rate, each payment line's at its own (a payment in another currency without a rate
// above 1 takes the receipt's; one without a currency is in the receipt's). The
// exchange-difference lines that bridged amounts left in another currency are
// therefore 0 and not written. When the receipt or a payment is in another currency,
// the residue of rounding and of the payments' own rates goes on the receivable line,
// which settles the receipt, so that the entry balances.
QList<ReceiptJournalLine> BuildReceiptJournal(const Receipt& receipt, const ReceiptJournalBasis& basis);

struct ReceiptJournalTotals {
    Money debit;
    Money credit;
};

// The totals shown under the grid: the rows whose account and description are both
// not blank.
ReceiptJournalTotals JournalTotals(const QList<ReceiptJournalLine>& lines);

// "DetalleContable": the receipt's lines built, each with its account's description
// (an account that does not exist shows "Cuenta no encontrada. Por favor verifique."
// and keeps an empty description; a blank account is not looked up), then balanced:
// a difference under 1.00 adds a rounding line (on the credit side when credits do
// not exceed debits), one of 1.00 or more is refused with "Error en detalle contable.
// Débitos y Créditos no Balanceados." (Refusal, for the caller to show). Shows the
// message of an unknown account: call it while no transaction is open.
QList<ReceiptJournalLine> DetalleContable(SessionContext ctx, const Receipt& receipt);

}  // namespace quorbit
