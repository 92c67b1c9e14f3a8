#pragma once

#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorbit {

// A document handed from one window to another in the session (PresetDocumentType,
// with PresetDocumentNumber when a document of that type is to be shown), with what
// is handed beside it: the delivery note of a handed invoice (PresetDeliveryNoteNumber),
// whether the document is only to be looked at (DocumentViewOnly) and the document a
// new one is to be made from (PresetReferenceType and PresetReferenceNumber).
struct DocumentHandOver {
    QString type;    // trimmed; empty when only a reference was taken
    int number = 0;  // 0: the type alone
    int deliveryNoteNumber = 0;  // 0: none
    bool viewOnly = false;       // shown for viewing only, nothing changed or saved
    QString referenceType;       // trimmed; empty: none
    int referenceNumber = 0;
};

// Whether a window takes a reference handed over (a quotation or pre-invoice to be
// made into a new invoice) beside the documents it opens.
enum class HandedReference { Left, Taken };

// Takes the document handed over when its type is one the window opens (`opens` is
// asked with the type's row of tipos_documentos), with the delivery note and the
// view-only mode handed with it, and clears them, so that they are taken once and no
// other window reads them. A hand-over of a type the window does not open (another
// window's, or an unknown type) is left in the session for the window it is meant
// for, its view-only mode with it; so is an empty one, but a view-only mode handed
// with no document goes with nothing and is cleared. A window that takes references
// (`reference` Taken) takes and clears a handed reference when no numbered document
// was taken for it; another leaves it. Nothing taken: nothing is returned.
// Every window that takes hand-overs calls it at each activation: a window already
// open takes what was handed to it after it opened.
std::optional<DocumentHandOver> TakeDocumentHandOver(SessionContext ctx, const std::function<bool(const Row&)>& opens,
                                                     HandedReference reference = HandedReference::Left);

// Any document type: for a window that shows whatever document is handed to it.
bool AnyDocumentType(const Row& type);

// Whether a document type's class (tdo_tipo) is one of `classes`.
std::function<bool(const Row&)> TypeOfClass(const QStringList& classes);

}  // namespace quorbit
