/*
 * Decides whether a release text read from a database is later than the program's own and whether
 * the notice should blink. CheckPublishedRelease reads and normalises the text, and IsNewerRelease
 * parses both and compares them as numbers; a text that does not parse simply counts as not newer.
 */
#include "net/ReleaseCheck.h"

#include "platform/Database.h"
#include "platform/Errors.h"

#include <QtGlobal>
#include <algorithm>

namespace quorbit {

namespace {

// Characters of the release text that decide whether the notice blinks.
constexpr int kBlinkPrefix = 13;

}  // namespace

std::optional<QList<int>> ParseReleaseText(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
        t.remove(0, 1);
    if (t.isEmpty())
        return std::nullopt;
    QList<int> parts;
    for (const QString& part : t.split(QLatin1Char('.'))) {
        // split keeps empty parts, so "20..1" is refused here. Nine digits at most reach
        // 999999999, which fits an int.
        if (part.isEmpty() || part.size() > 9)
            return std::nullopt;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        parts << part.toInt();
    }
    return parts;
}

int CompareReleases(const QList<int>& a, const QList<int>& b)
{
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The default of 0 fills in the shorter list: {20, 0} against {20, 0, 1} differs in the
        // third round, 0 against 1, and gives -1.
        const int x = a.value(i, 0), y = b.value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool IsNewerRelease(const QString& published, const QString& own)
{
    const auto p = ParseReleaseText(published);
    const auto o = ParseReleaseText(own);
    return p && o && CompareReleases(*p, *o) > 0;
}

ReleaseCheckResult CheckPublishedRelease(Database* vendor, const QString& ownRelease)
{
    ReleaseCheckResult result;
    if (!vendor)
        return result;
    try {
        const auto row = vendor->row(QStringLiteral("SELECT value_6 FROM systemconfiguration"));
        result.published = row ? row->text(QStringLiteral("value_6")).trimmed().toLower() : QString();
        // Set even when the table has no row; the published text is then empty and never newer.
        result.checked = true;
    } catch (const UserError& e) {
        qWarning("Release check: the vendor's published release could not be read: %s", qPrintable(e.text()));
        return result;
    }
    const QString own = ownRelease.trimmed().toLower();
    result.newer = IsNewerRelease(result.published, own);
    // Both texts are in lower case here, so only real differences count. Against
    // "v20.0.2026.06.10", an own release of "v20.0.2026.06.02" is older but shares the prefix
    // "v20.0.2026.06" and does not blink.
    result.blink = result.newer && result.published.left(kBlinkPrefix) != own.left(kBlinkPrefix);
    return result;
}

}  // namespace quorbit
