/*
 * Gives back no ticket lines and no bytes whatever delivery lines come in, and puntoventa returns
 * without any effect.
 */
#include "output/DeliveryNoteTicket.h"

namespace quorbit {

QStringList DeliveryNoteTicketLines(SessionContext, const QList<DeliveryNoteLine>&) { return {}; }

QByteArray DeliveryNoteTicketBytes(SessionContext, const QList<DeliveryNoteLine>&) { return {}; }

void puntoventa(SessionContext, const QString&, const QList<DeliveryNoteLine>&, const QList<DeliveryNoteKey>&) {}

}  // namespace quorbit
