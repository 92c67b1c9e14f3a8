#include "returns/ReturnSaveChecks.h"

namespace quorbit {

void CheckReturnForSave(SessionContext, const ReturnDocumentKind&, const ReturnDocument&, const ReturnState&) {}

}  // namespace quorbit
