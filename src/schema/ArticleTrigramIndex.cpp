#include "schema/ArticleTrigramIndex.h"

#include "platform/Database.h"
#include "platform/Errors.h"

#include <QStringList>

namespace quorbit {

namespace {

// The FTS5 table reads its text from articulos (external content), so it stores only
// the index; without positions ("detail=none") the index is about a third smaller
// and a term is looked for as the set of its pieces, which the LIKE then checks.
QStringList sqliteStatements()
{
    const QString t = ArticleTrigramTable();
    return {
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(art_descripcion, content='articulos', "
                       "content_rowid='rowid', tokenize='trigram', detail='none')")
            .arg(t),
        QStringLiteral("CREATE TRIGGER %1_ai AFTER INSERT ON articulos BEGIN "
                       "INSERT INTO %1(rowid, art_descripcion) VALUES (new.rowid, new.art_descripcion); END")
            .arg(t),
        // The old text is handed back to be taken out: it must be the text indexed.
        QStringLiteral("CREATE TRIGGER %1_ad AFTER DELETE ON articulos BEGIN "
                       "INSERT INTO %1(%1, rowid, art_descripcion) VALUES ('delete', old.rowid, old.art_descripcion); "
                       "END")
            .arg(t),
        QStringLiteral("CREATE TRIGGER %1_au AFTER UPDATE OF art_descripcion ON articulos BEGIN "
                       "INSERT INTO %1(%1, rowid, art_descripcion) VALUES ('delete', old.rowid, old.art_descripcion); "
                       "INSERT INTO %1(rowid, art_descripcion) VALUES (new.rowid, new.art_descripcion); END")
            .arg(t),
        // The articles already there.
        QStringLiteral("INSERT INTO %1(%1) VALUES ('rebuild')").arg(t),
    };
}

// The vocab table reads the trigram table's index as it stands (it keeps nothing of
// its own); the two indexes follow the articles as any index does.
QStringList sqliteShortTermStatements()
{
    return {
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5vocab(%2, instance)")
            .arg(ArticleTrigramVocabTable(), ArticleTrigramTable()),
        QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON articulos (%2)")
            .arg(ArticleDescriptionLastCharacterIndexName(), ArticleDescriptionLastCharacter()),
        QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON articulos (%2)")
            .arg(ArticleDescriptionLastTwoCharactersIndexName(), ArticleDescriptionLastTwoCharacters()),
    };
}

QStringList postgresStatements()
{
    return {
        QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
        QStringLiteral("CREATE INDEX %1 ON articulos USING gin (UPPER(art_descripcion) gin_trgm_ops)")
            .arg(ArticleTrigramIndexName()),
    };
}

// Runs the statements as one: all of them or, on the first failure, none (logged
// with what they make). True when all ran.
bool runAllOrNone(Database& db, const QStringList& statements, const char* what)
{
    Transaction tx(db);
    {
        // PostgreSQL spoils the whole transaction on a failed statement: the savepoint
        // keeps a caller's transaction usable.
        Savepoint savepoint(db);
        try {
            for (const QString& sql : statements)
                db.exec(sql);
            savepoint.release();
        } catch (const DatabaseError& e) {
            savepoint.rollback();
            qWarning("%s not created, descriptions are searched without it: %s", what, qPrintable(e.text()));
            tx.commit();
            return false;
        }
    }
    tx.commit();
    return true;
}

}  // namespace

QString ArticleTrigramTable() { return QStringLiteral("articulos_trigram"); }

QString ArticleTrigramIndexName() { return QStringLiteral("ix_articulos_descripcion_trigram"); }

QString ArticleTrigramVocabTable() { return QStringLiteral("articulos_trigram_vocab"); }

QString ArticleDescriptionLastCharacterIndexName() { return QStringLiteral("ix_articulos_descripcion_last1"); }

QString ArticleDescriptionLastTwoCharactersIndexName() { return QStringLiteral("ix_articulos_descripcion_last2"); }

QString ArticleDescriptionLastCharacter() { return QStringLiteral("UPPER(substr(art_descripcion, -1))"); }

QString ArticleDescriptionLastTwoCharacters() { return QStringLiteral("UPPER(substr(art_descripcion, -2))"); }

bool HasArticleTrigramIndex(Database& db)
{
    switch (db.dialect().engine()) {
    case Engine::SQLite:
        return db.row(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                      {ArticleTrigramTable()})
            .has_value();
    case Engine::PostgreSQL: return db.row(db.dialect().indexQuery(), {ArticleTrigramIndexName()}).has_value();
    case Engine::SqlServer: break;
    }
    return false;
}

bool HasArticleShortTermIndex(Database& db)
{
    if (db.dialect().engine() != Engine::SQLite)
        return false;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE (type = 'table' AND name IN (?, ?)) "
                                    "OR (type = 'index' AND name IN (?, ?))"),
                     {ArticleTrigramTable(), ArticleTrigramVocabTable(), ArticleDescriptionLastCharacterIndexName(),
                      ArticleDescriptionLastTwoCharactersIndexName()})
               .toInt()
           == 4;
}

bool EnsureArticleTrigramIndex(Database& db)
{
    const Engine engine = db.dialect().engine();
    if (engine == Engine::SqlServer)
        return false;
    if (!HasArticleTrigramIndex(db)
        && !runAllOrNone(db, engine == Engine::SQLite ? sqliteStatements() : postgresStatements(),
                         "articles' trigram index"))
        return false;
    if (engine == Engine::SQLite && !HasArticleShortTermIndex(db))
        runAllOrNone(db, sqliteShortTermStatements(), "articles' index of short terms");
    return true;
}

}  // namespace quorbit
