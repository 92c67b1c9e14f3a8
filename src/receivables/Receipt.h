#pragma once

#include "platform/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorbit {

// One line of a receipt's application grid: an instalment of an invoice and what the
// receipt pays on it. Amounts hold the value of their two-decimal text.
struct ReceiptLine {
    QString tdo_codigo;        // the invoice's document type
    QString cxc_codigo;        // the invoice's number, as typed
    QString pag_codigo;        // the instalment code
    QDate fecha_vence;         // the instalment's due date
    Money balance;             // the instalment's open balance
    Money lateFee;             // the late fee generated
    Money lateFeeDiscount;     // discount on the late fee
    Money lateFeeCollected;    // late fee collected: generated less its discount
    Money capitalDiscount;     // discount on the capital
    Money capital;             // capital applied
    Money balanceAfter;        // the instalment's balance after the receipt
    QString cxc_referencia;    // the invoice's reference
    QString mon_codigo;        // the invoice's currency
    Money documentBalance;     // the invoice's balance after this and the earlier lines
    QString authorisation;     // "S": a discount awaits authorisation; "N" or blank: none
    QString fac_ncf;           // the invoice's fiscal receipt number (notes on account carry it)

    // A line whose money (capital, late fee collected, capital discount) is above 0.
    bool carriesMoney() const { return capital + lateFeeCollected + capitalDiscount > Money(); }
    bool isBlank() const { return tdo_codigo.trimmed().isEmpty() && cxc_codigo.trimmed().isEmpty() && pag_codigo.trimmed().isEmpty(); }
    bool operator==(const ReceiptLine&) const = default;
};

// One line of a receipt's payment breakdown: a payment method with its amount,
// currency and rate, the card or cheque, the bank and the method's charge.
struct ReceiptPaymentLine {
    QString fpa_codigo;          // payment method
    QString fpa_descripcion;     // its description
    Money amount;                // fpa_monto, in the line's currency
    QString mon_codigo;          // the line's currency
    double mon_tasa = 0;         // the line's rate
    QString cardOrCheque;        // card number (its last four digits) or cheque/lot number
    QString approval;            // card approval number
    QString ban_codigo;          // bank
    QString cta_numero;          // bank account
    double itbisPercent = 0;     // ITBIS percent of the method's charge
    // The charge and its ITBIS keep their exact value, as the breakdown grid shows it
    // (a Money would cut it at the fourth decimal); accounting lines take them to cents.
    double chargeItbis = 0;      // ITBIS of the charge, unrounded
    double chargePercent = 0;    // charge percent of the method
    double charge = 0;           // the charge, unrounded
    QString cat_codigo;          // the method's account
    QString cat_codigo_prima;    // the method's exchange-difference account
    bool needsBank = false;      // a deposit or a transfer: bank and account required
    bool isCard = false;         // cardOrCheque is a card's last four digits, not a cheque number
};

// One accounting line of a receipt (transacciones_cxc_contable).
struct ReceiptJournalLine {
    QString cat_codigo;          // account
    QString cat_descripcion;     // its description
    QString cco_codigo;          // cost centre, optional
    Money debit;
    Money credit;
};

// A queued receipt's key at the current company and location: each document type
// numbers its queued receipts from its own sequence, so the number alone is not one.
struct QueuedReceiptKey {
    QString tdo_codigo;
    qint64 cxc_codigo = 0;

    bool isSet() const { return cxc_codigo > 0 && !tdo_codigo.trimmed().isEmpty(); }
    bool operator==(const QueuedReceiptKey&) const = default;
};

// An income receipt as the receipt window holds it: its header fields, its totals
// and its application lines.
struct Receipt {
    QString tdo_codigo;        // document type
    QString cxc_codigo;        // number; blank until a new receipt is saved
    QDate cxc_fecha;           // receipt date
    QDate cxc_fecha_vence;     // due date (class FT)
    QString clt_codigo;        // customer
    QString clt_nombre;        // the customer's name
    QString cob_codigo;        // collector
    QString ven_codigo;        // seller
    QString caj_codigo;        // cash drawer
    QString mon_codigo;        // currency
    double mon_tasa = 1;       // the currency's rate
    QString cxc_referencia;    // reference
    QString cxc_concepto;      // concept text
    Money net;                 // net amount the receipt applies
    Money applied;             // late fee collected plus capital applied over the lines
    Money pendingToApply;      // what is still to apply
    Money amountToPay;         // the amount typed to pay (0: no cap)
    // The customer belongs to a related group, so no late fee is charged. Each
    // receipt keeps its own customer's flag.
    bool RelatedCustomerFlag = false;
    // The receipt shown is posted, authorised or has its entry generated: a save
    // rewrites neither its header nor its lines.
    bool updated = false;
    // The queued receipt this receipt collects: its save marks it collected ('A') and
    // takes its creator. Unset for any other receipt.
    QueuedReceiptKey queued;
    QList<ReceiptLine> lines;
    QList<ReceiptPaymentLine> payments;  // the payment breakdown (types that present one)
    QList<ReceiptJournalLine> journal;   // the accounting lines (types with their own journal)
};

}  // namespace quorbit
