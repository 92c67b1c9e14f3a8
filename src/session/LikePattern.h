#pragma once

#include <QString>

namespace quorbit {

// Typed text matched inside a column with LIKE. The text is bound as a value; its
// wildcard characters are escaped so that "50%" or "A_B" match themselves.
// '!' is the escape character: SQLite, PostgreSQL and SQL Server all take
// "ESCAPE '!'" alike, where a backslash would depend on PostgreSQL's string settings.
// '[' is escaped too, as SQL Server reads it as the start of a character class.
inline constexpr char16_t kLikeEscapeCharacter = u'!';

// The text with '%', '_', '[' and the escape character itself escaped.
QString EscapeLike(const QString& text);
// "%text%" for a substring match, the text escaped.
QString LikeContains(const QString& text);
// " LIKE ? ESCAPE '!'": the condition to write after the matched expression; the
// pattern is bound in place of the '?'.
QString LikeParameter();

}  // namespace quorbit
