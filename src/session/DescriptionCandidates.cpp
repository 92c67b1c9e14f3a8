#include "session/DescriptionCandidates.h"

#include "platform/Database.h"
#include "schema/ArticleTrigramIndex.h"

#include <QStringList>

namespace quorbit {

namespace {

// The first text after every text that starts with the given one (ASCII).
QString afterEveryStartingWith(const QString& text)
{
    QString after = text;
    after.back() = QChar(after.back().unicode() + 1);
    return after;
}

// The rowids of the articles that may hold a short term (upper case) somewhere in
// their description. Where a description of three characters or more holds the term,
// the piece of three characters starting there starts with the term, unless the term
// lies in the description's last two characters: the pieces starting with the term
// are a range of the vocab table, in lower case as the trigram table folds them; the
// last characters (and a description shorter than three characters) are found by
// the indexes of the description's last one and two characters.
BoundStatement shortTermRowids(const QString& term)
{
    const QString folded = term.toLower();
    BoundStatement st{QStringLiteral("SELECT doc FROM %1 WHERE term >= ? AND term < ?").arg(ArticleTrigramVocabTable()),
                      {folded, afterEveryStartingWith(folded)}};
    const QString lastTwo = ArticleDescriptionLastTwoCharacters();
    if (term.size() == 2) {
        st.sql += QStringLiteral(" UNION ALL SELECT rowid FROM articulos WHERE %1 = ?").arg(lastTwo);
        st.params << term;
    } else {
        // The last character, or the one before it.
        st.sql += QStringLiteral(" UNION ALL SELECT rowid FROM articulos WHERE %1 = ?"
                                 " UNION ALL SELECT rowid FROM articulos WHERE %2 >= ? AND %2 < ?")
                      .arg(ArticleDescriptionLastCharacter(), lastTwo);
        st.params << term << term << afterEveryStartingWith(term);
    }
    return st;
}

}  // namespace

BoundStatement DescriptionCandidates::rowids() const
{
    if (!trigramQuery.isEmpty())
        return {QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(ArticleTrigramTable()), {trigramQuery}};
    if (!shortTerm.isEmpty())
        return shortTermRowids(shortTerm);
    return {};
}

QString DescriptionCandidates::condition(const QString& rowid) const
{
    if (isEmpty())
        return {};
    return QStringLiteral(" AND %1 IN (%2)").arg(rowid, rowids().sql);
}

QVariantList DescriptionCandidates::params() const
{
    return rowids().params;
}

QString TrigramQuery(const QString& term)
{
    if (term.contains(QLatin1Char('%')) || term.contains(QLatin1Char('_')))
        return {};
    // The tokenizer cuts the text into pieces of three characters (code points), as
    // here; it folds their case itself. Pieces that cover the term side by side (and
    // the last one) are enough to find every description that holds it, and each
    // piece fewer is one list of articles fewer for the index to merge.
    const QList<uint> characters = term.toUcs4();
    const qsizetype last = characters.size() - 3;  // where the last piece starts
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < last; i += 3)
        starts << i;
    if (last >= 0)
        starts << last;
    QStringList pieces;
    for (qsizetype i : starts) {
        const QString piece = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData() + i), 3);
        const QString quoted = QLatin1Char('"') + QString(piece).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                               + QLatin1Char('"');
        if (!pieces.contains(quoted))
            pieces << quoted;
    }
    return pieces.join(QLatin1Char(' '));
}

QString ShortTerm(const QString& term)
{
    if (term.isEmpty() || term.size() > 2)
        return {};
    for (QChar c : term) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || c == QLatin1Char('%') || c == QLatin1Char('_'))
            return {};
    }
    return term.toUpper();
}

DescriptionCandidates PossibleDescriptionCandidates(Database& db, const QString& term)
{
    if (db.dialect().engine() != Engine::SQLite)
        return {};
    const QString query = TrigramQuery(term);
    if (!query.isEmpty())
        return HasArticleTrigramIndex(db) ? DescriptionCandidates{query, {}} : DescriptionCandidates{};
    const QString shortTerm = ShortTerm(term);
    if (!shortTerm.isEmpty() && HasArticleShortTermIndex(db))
        return {{}, shortTerm};
    return {};
}

BoundStatement DescriptionCandidatesCount(const DescriptionCandidates& candidates)
{
    BoundStatement st = candidates.rowids();
    st.sql = QStringLiteral("SELECT COUNT(*) FROM (%1 LIMIT ?) found").arg(st.sql);
    st.params << kMostDescriptionCandidates + 1;
    return st;
}

DescriptionCandidates ChooseDescriptionCandidates(Database& db, const QString& term)
{
    const DescriptionCandidates candidates = PossibleDescriptionCandidates(db, term);
    if (candidates.isEmpty())
        return {};
    const BoundStatement count = DescriptionCandidatesCount(candidates);
    if (db.scalar(count.sql, count.params).toInt() > kMostDescriptionCandidates)
        return {};
    return candidates;
}

}  // namespace quorbit
