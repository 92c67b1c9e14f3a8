#pragma once

#include "platform/Money.h"
#include "session/CurrencyConversion.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>

namespace quorbit {

// What a return gives back is its net, once: first the invoice's down payment and
// advances that no other return of the invoice has given back yet (on the return's
// refund receipt), then the rest as credits to the invoice's instalments from the last
// one back, each no more than it holds now. The return's save (its check, its refund
// receipt, its drawer movement, its journal), its posting and what the instalments
// hold now while it is pending all read this one split. Amounts are in the invoice's
// currency.

// One of the invoice's instalments as the split meets it: its code (pag_codigo,
// trimmed) and what it holds now (its stored balance net of the other pending
// documents).
struct InstalmentRoom {
    QString code;
    Money holds;
};

struct ReturnSplit {
    Money refundable;      // the down payment and advances still to give back, before the cap
    Money refund;          // what the refund receipt gives back: refundable, never above the net
    QList<Money> credits;  // what each instalment is credited, in the order of the rooms given
    Money credited;        // their sum
    Money rest;            // what neither the refund nor the instalments hold
    Money held;            // what the refund and the instalments could take in all
};

// The split of `net`: the refund is `refundable` (never below nothing, never above the
// net); the rest goes to the instalments from the last of `rooms` back, never the down
// payment ("INI") nor one that holds nothing, each no more than it holds.
ReturnSplit SplitReturnNet(Money net, Money refundable, const QList<InstalmentRoom>& rooms);

// The invoice a return refers to and the return itself (its type and number; a number
// of 0 or less: a return not yet saved).
struct ReturnOfInvoice {
    QString company;
    QString location;
    QString invoiceType;
    qint64 invoiceNumber = 0;
    QString returnType;
    qint64 returnNumber = 0;
};

// What the return's refund receipt may still give back, in the invoice's currency:
// the down payment and advance of the invoice's financing breakdown (facturas_desglose)
// or, without one, the advances it applied, less what the refund receipts of the
// invoice's other returns (pending or posted) gave back, converted from the company's
// currency at `rate`; never below nothing.
struct RefundableOfInvoice {
    bool breakdown = false;  // the invoice has a financing breakdown row
    Money amount;
    QString refundType;      // parametros_fac.tdo_recibo_devolucion
};
RefundableOfInvoice ReadRefundable(SessionContext ctx, const ReturnOfInvoice& ref, const DocumentRate& rate);

// What the return's own refund receipt (its cxc_codigo and tdo_codigo_recibo, item 1)
// gives back, converted from the company's currency to the invoice's at the return's
// rate; nothing without one.
Money ReadStoredRefund(SessionContext ctx, const QString& company, const QString& location, const QString& returnType,
                       qint64 returnNumber);

// An amount of the company's currency in the document's, the reverse of
// InCompanyCurrency, rounded to two decimals.
Money InDocumentCurrency(Money amount, const DocumentRate& rate);

}  // namespace quorbit
