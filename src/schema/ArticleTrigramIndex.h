#pragma once

#include <QString>

namespace quorbit {

class Database;

// The index of the articles' descriptions by their pieces of three characters, with
// which a term typed anywhere in a description is found without reading every
// description:
//   - SQLite: the FTS5 table articulos_trigram (trigram tokenizer, no positions),
//     reading its text from articulos and keyed on the article's rowid; triggers on
//     insert, delete and change of the description keep it in step;
//   - PostgreSQL: a GIN index of pg_trgm on UPPER(art_descripcion), the expression
//     the searches compare with LIKE;
//   - SQL Server: none.
// The SQLite table answers with a superset of the rows (it ignores the case of every
// letter, SQLite's LIKE only that of ASCII letters): the searches keep their LIKE on
// the description and take the table only to narrow the rows read.
QString ArticleTrigramTable();
QString ArticleTrigramIndexName();

// True when the database has that index.
bool HasArticleTrigramIndex(Database& db);

// Creates the index when it is missing and fills it from the articles already
// there. When the engine cannot make it (SQLite without FTS5's trigram tokenizer,
// PostgreSQL without pg_trgm or without the right to create the extension) the
// database is left as it was, a warning is logged and false is returned: the
// searches then read every description, as they do without it. True when it exists
// afterwards.
bool EnsureArticleTrigramIndex(Database& db);

}  // namespace quorbit
