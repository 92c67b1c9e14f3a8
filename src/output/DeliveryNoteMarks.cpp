/*
 * Both functions ignore their arguments: the check returns a value-initialized result, and marking
 * does nothing.
 */
#include "output/DeliveryNoteMarks.h"

namespace quorbit {

DeliveryNoteReprintCheck CheckDeliveryNoteReprint(SessionContext, const QList<DeliveryNoteLine>&) { return {}; }

void MarkDeliveryNotesPrinted(SessionContext, const QList<DeliveryNoteKey>&, const QList<DeliveryNoteKey>&, bool) {}

}  // namespace quorbit
