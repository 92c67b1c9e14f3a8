#include "session/DocumentHandOver.h"

#include "session/CodeLookups.h"

namespace quorbit {

std::optional<DocumentHandOver> TakeDocumentHandOver(SessionContext ctx, const std::function<bool(const Row&)>& opens)
{
    Session& s = ctx.session;
    const QString type = s.PresetDocumentType.trimmed();
    if (type.isEmpty())
        return std::nullopt;
    const LookupResult found = FindDocumentType(ctx, type);
    if (!found.found() || !opens(*found.row))
        return std::nullopt;
    DocumentHandOver taken{type, qMax(0, s.PresetDocumentNumber)};
    s.PresetDocumentType.clear();
    s.PresetDocumentNumber = 0;
    return taken;
}

std::function<bool(const Row&)> TypeOfClass(const QStringList& classes)
{
    return [classes](const Row& type) {
        return classes.contains(type.text(QStringLiteral("tdo_tipo")).trimmed().toUpper());
    };
}

}  // namespace quorbit
