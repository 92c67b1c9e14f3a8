#pragma once

#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorbit {

// A document handed from one window to another in the session (PresetDocumentType,
// with PresetDocumentNumber when a document of that type is to be shown).
struct DocumentHandOver {
    QString type;    // trimmed
    int number = 0;  // 0: the type alone
};

// Takes the document handed over when its type is one the window opens (`opens` is
// asked with the type's row of tipos_documentos) and clears the hand-over, so that it
// is taken once. A hand-over of a type the window does not open (another window's, or
// an unknown type) is left in the session for the window it is meant for, and nothing
// is returned; so is an empty one.
std::optional<DocumentHandOver> TakeDocumentHandOver(SessionContext ctx, const std::function<bool(const Row&)>& opens);

// Whether a document type's class (tdo_tipo) is one of `classes`.
std::function<bool(const Row&)> TypeOfClass(const QStringList& classes);

}  // namespace quorbit
