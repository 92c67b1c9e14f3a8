#include "session/DescriptionCandidates.h"

#include "platform/Database.h"
#include "schema/ArticleTrigramIndex.h"

#include <QStringList>

namespace quorbit {

QString DescriptionCandidates::condition(const QString& rowid) const
{
    if (isEmpty())
        return {};
    return QStringLiteral(" AND %1 IN (SELECT rowid FROM %2 WHERE %2 MATCH ?)").arg(rowid, ArticleTrigramTable());
}

QVariantList DescriptionCandidates::params() const
{
    if (isEmpty())
        return {};
    return {trigramQuery};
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

BoundStatement DescriptionCandidatesCount(const QString& trigramQuery)
{
    return {QStringLiteral("SELECT COUNT(*) FROM (SELECT rowid FROM %1 WHERE %1 MATCH ? LIMIT ?) found")
                .arg(ArticleTrigramTable()),
            {trigramQuery, kMostDescriptionCandidates + 1}};
}

DescriptionCandidates ChooseDescriptionCandidates(Database& db, const QString& term)
{
    if (db.dialect().engine() != Engine::SQLite)
        return {};
    const QString query = TrigramQuery(term);
    if (query.isEmpty() || !HasArticleTrigramIndex(db))
        return {};
    const BoundStatement count = DescriptionCandidatesCount(query);
    if (db.scalar(count.sql, count.params).toInt() > kMostDescriptionCandidates)
        return {};
    return {query};
}

}  // namespace quorbit
