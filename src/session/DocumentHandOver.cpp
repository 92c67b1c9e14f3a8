/*
 * Moves a document hand-over out of the session into a value the receiving window owns, and
 * supplies the type tests that window can pass in. The document part is settled first, because
 * whether a numbered document was taken decides if the reference may be taken too.
 */
#include "session/DocumentHandOver.h"

#include "session/CodeLookups.h"

namespace quorbit {

std::optional<DocumentHandOver> TakeDocumentHandOver(SessionContext ctx, const std::function<bool(const Row&)>& opens,
                                                     HandedReference reference)
{
    Session& s = ctx.session;
    std::optional<DocumentHandOver> taken;
    const QString type = s.PresetDocumentType.trimmed();
    if (!type.isEmpty()) {
        const LookupResult found = FindDocumentType(ctx, type);
        if (found.found() && opens(*found.row)) {
            // Negative numbers become 0, so a preset number of -1 hands over the type alone.
            taken = DocumentHandOver{type, qMax(0, s.PresetDocumentNumber), qMax(0, s.PresetDeliveryNoteNumber),
                                     s.DocumentViewOnly, {}, 0};
            s.PresetDocumentType.clear();
            s.PresetDocumentNumber = 0;
            s.PresetDeliveryNoteNumber = 0;
            s.DocumentViewOnly = false;
        }
    } else {
        s.DocumentViewOnly = false;
    }
    const QString referenceType = s.PresetReferenceType.trimmed();
    // A type taken with number 0 still gets the reference added to it; with number 12 the
    // reference stays in the session.
    if (reference == HandedReference::Taken && !referenceType.isEmpty() && !(taken && taken->number > 0)) {
        if (!taken)
            taken = DocumentHandOver();
        taken->referenceType = referenceType;
        taken->referenceNumber = qMax(0, s.PresetReferenceNumber);
        s.PresetReferenceType.clear();
        s.PresetReferenceNumber = 0;
    }
    return taken;
}

bool AnyDocumentType(const Row&) { return true; }

std::function<bool(const Row&)> TypeOfClass(const QStringList& classes)
{
    // The list is captured by copy, so the test may outlive the caller's list. Only the row's side
    // is trimmed and upper-cased: " fa " matches "FA", but an entry "fa" in the list matches
    // nothing.
    return [classes](const Row& type) {
        return classes.contains(type.text(QStringLiteral("tdo_tipo")).trimmed().toUpper());
    };
}

}  // namespace quorbit
