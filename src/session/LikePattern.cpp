/*
 * Builds the two parts of a LIKE search, the condition and its bound pattern, around one shared
 * escape character.
 */
#include "session/LikePattern.h"

namespace quorbit {

QString EscapeLike(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (QChar c : text) {
        // The escape character is doubled too: "a!5%" becomes "a!!5!%".
        if (c == u'%' || c == u'_' || c == u'[' || c == QChar(kLikeEscapeCharacter))
            escaped += QChar(kLikeEscapeCharacter);
        escaped += c;
    }
    return escaped;
}

QString LikeContains(const QString& text)
{
    return QLatin1Char('%') + EscapeLike(text) + QLatin1Char('%');
}

QString LikeParameter()
{
    return QStringLiteral(" LIKE ? ESCAPE '") + QChar(kLikeEscapeCharacter) + QLatin1Char('\'');
}

}  // namespace quorbit
