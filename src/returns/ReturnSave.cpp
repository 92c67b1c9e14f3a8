#include "returns/ReturnSave.h"

namespace quorbit {

ReturnSaveResult SaveReturn(SessionContext, const ReturnDocumentKind&, const ReturnDocument&, const ReturnState&,
                            const QTime&, Notices&, const ReturnSaveHook&)
{
    return {};
}

}  // namespace quorbit
