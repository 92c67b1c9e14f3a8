#pragma once

#include "receivables/ReceivableRules.h"
#include "receivables/Receipt.h"

#include <QDate>
#include <QList>
#include <functional>
#include <optional>

namespace quorbit {

class Prompt;

// One line of a receipt's pending list: an open instalment with what it still owes
// after the receipt's own lines, and its late fee.
struct PendingLine {
    QString tdo_codigo;
    qint64 cxc_codigo = 0;
    QString pag_codigo;
    QDate fecha_vence;
    Money balance;   // stored balance less the receipt's capital and capital discount on it
    Money lateFee;   // shown late fee on that balance
    QString cxc_referencia;
    QString mon_codigo;
};

// A grid line on the pending instalment: its document, instalment, due date, balance
// and late fee; nothing applied yet.
ReceiptLine LineForInstalment(const PendingLine& pending);

// The pending list of a receipt: the customer's open instalments in their order, each
// lowered by what the receipt's lines already apply to it; one owing the settled limit
// or less is left out. The late fee counts from the document's latest payment when the
// settings say so, up to the receipt date.
QList<PendingLine> FillPendingList(const ReceivableRuleSettings& settings, const ReceivableCustomer& customer,
                                   const QList<OpenInstalment>& instalments, const QList<ReceiptLine>& lines,
                                   const QDate& receiptDate);

// The discounts authorised for one instalment (transacciones_cxc_descuento); none: 0.
struct AuthorisedDiscount {
    Money capital;
    Money lateFee;
};
using AuthorisedDiscountLookup = std::function<AuthorisedDiscount(const PendingLine&)>;

// Spreads an amount over the pending list into the receipt's lines, in the list's
// order while money is left: each instalment's late fee (less its authorised discount)
// first, then its capital less the capital discount (the authorised one, else the
// prompt-payment discount when the server date is early enough). A discount is kept
// only when the instalment is then settled. The receipt's "Aplicado" becomes the
// money applied and "Pendiente Aplicar" its net less that, so an excess stays there.
// An amount not above 0 does nothing. Refusals: a rate not above 0 "Debe especificar
// una moneda."; lines already present "No se puede distribuir el monto debido a que el
// detalle no está en blanco.".
void distribuirpago(Receipt& receipt, const ReceivableRuleSettings& settings, const QList<PendingLine>& pending,
                    Money amount, const QDate& serverDate, const AuthorisedDiscountLookup& authorised = {});

// Whether a line's capital discount needs an authorisation: beyond the user's percent
// of the balance and above the authorised discount (none: any discount is above).
bool CapitalDiscountNeedsAuthorisation(const ReceiptLine& line, const ReceivableRuleSettings& settings,
                                       std::optional<Money> authorised);

// The capital discount typed on a line: kept as it is ("N") when within the user's
// percent of the balance or not above the authorised discount; otherwise the user is
// asked whether to request an authorisation: Yes marks the line "S", No clears the
// discount ("N") and returns false (the cell stops silently). Then the balance after
// the line is the balance less the discount, and a capital above the balance is
// brought down to balance less discount.
bool AcceptCapitalDiscount(ReceiptLine& line, const ReceivableRuleSettings& settings,
                           std::optional<Money> authorised, Prompt& prompt);

}  // namespace quorbit
