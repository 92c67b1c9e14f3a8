#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

class Database;

// A release text such as "V20.0.2026.06.10" as its numeric parts {20, 0, 2026, 6,
// 10}: an optional leading "v" (either case), then numbers of at most nine digits
// separated by dots. Blanks around the text are ignored; anything else is not a
// release (nullopt).
std::optional<QList<int>> ParseReleaseText(const QString& text);

// Compares two parsed releases part by part; a missing part counts as 0, so
// "v20.0" equals "v20.0.0". Negative, 0 or positive.
int CompareReleases(const QList<int>& a, const QList<int>& b);

// True when `published` names a later release than `own`; a text that is not a
// release is never newer.
bool IsNewerRelease(const QString& published, const QString& own);

// What the release check found.
struct ReleaseCheckResult {
    bool checked = false;   // the vendor's published release was read
    QString published;      // as read, trimmed and in lower case
    bool newer = false;     // a later release is published: red button, download shown
    // The update notice blinks: a newer release whose first 13 characters (up to and
    // including the month of "v20.0.2026.06.10") differ from the program's.
    bool blink = false;
};

// The release check against the vendor's central database (nullptr: not available,
// nothing is checked). The published release is value_6 of the first row of
// systemconfiguration. A failing read counts as not checked (logged).
ReleaseCheckResult CheckPublishedRelease(Database* vendor, const QString& ownRelease);

}  // namespace quorbit
