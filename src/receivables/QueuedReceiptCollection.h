#pragma once

#include "platform/Money.h"
#include "receivables/Receipt.h"
#include "receivables/ReceivableRules.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// One queued receipt waiting at the cash desk, as the desk's list shows it.
struct QueuedReceiptListRow {
    QDate cxc_fecha;
    QString tdo_codigo;
    qint64 cxc_codigo = 0;
    QString clt_codigo;
    QString clt_nombres;
    QString clt_apellidos;
    Money cxc_monto_original;

    QueuedReceiptKey key() const { return {tdo_codigo, cxc_codigo}; }
};

// The current location's queued receipts still waiting ('P'), with their customers'
// names, oldest first (then by type and number).
QList<QueuedReceiptListRow> ReadReceiptQueue(SessionContext ctx);

// "Rechazar": the queued receipt becomes 'R', in a transaction of its own (refused
// while another one is open). Only a receipt still waiting changes: one collected or
// rejected meanwhile, or gone, is refused with its state and nothing is written.
void RejectQueuedReceipt(SessionContext ctx, const QueuedReceiptKey& key);

// The queued receipt as a new receipt of its type for the receipt window to save:
// header, totals ("Aplicado" the queued amount, nothing pending) and its application
// lines in their order (late fee generated and its discount left empty), the number
// blank and the queued receipt's key kept. Each capital discount passes the receipt's
// own bound: one beyond the user's percent (`settings`) and above the authorised
// discount marks its line for authorisation, which the save then asks for. None when
// it is not at the current location or has no application lines.
std::optional<Receipt> ReadQueuedReceiptForCollection(SessionContext ctx, const QueuedReceiptKey& key,
                                                      const ReceivableRuleSettings& settings);

// A queued receipt is collected only while every instalment it applies to still owes
// what the receipt applies, as InstalmentOwedNow reads it (the stored balance net of
// the unposted applications of other documents): one paid meanwhile refuses it ("Este
// pagaré no tiene balance pendiente."), as the receipt's instalment column does, and
// one paid in part since (by a note or another receipt, posted or not) refuses a line
// whose capital and discount pass what it owes now by more than a cent, naming the
// document, the instalment and what it owes (CheckTakesWithinOwed). Run before the
// window takes the receipt and again inside the save.
void CheckQueuedReceiptStillOwed(SessionContext ctx, const Receipt& queued);

// Inside the receipt save's transaction: the queued receipt goes from 'P' to 'A' by
// one conditional update; when no row changed (collected or rejected meanwhile, or
// gone) the save is refused with the state it has. Returns the user who queued it.
QString CollectQueuedReceipt(SessionContext ctx, const QueuedReceiptKey& key);

}  // namespace quorbit
