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

// What finds a term of one or two characters on SQLite, where the trigram table
// cannot (its pieces are three characters long):
//   - articulos_trigram_vocab, an fts5vocab table listing the trigram table's
//     entries one (piece, article) pair a row, in the order of the pieces: the
//     articles holding a piece that starts with the term are a range of it;
//   - two indexes of the description's last character and last two characters (in
//     upper case, as the searches compare them), which find the term where no piece
//     starts with it: in the last two characters of the description, or in a
//     description shorter than three characters.
// Made beside the trigram table and only with it.
QString ArticleTrigramVocabTable();
QString ArticleDescriptionLastCharacterIndexName();
QString ArticleDescriptionLastTwoCharactersIndexName();
// The expressions those two indexes hold, as a search must write them to use them.
QString ArticleDescriptionLastCharacter();
QString ArticleDescriptionLastTwoCharacters();

// True when the database has the trigram table and all three of those (SQLite).
bool HasArticleShortTermIndex(Database& db);

// Creates the index when it is missing and fills it from the articles already
// there. When the engine cannot make it (SQLite without FTS5's trigram tokenizer,
// PostgreSQL without pg_trgm or without the right to create the extension) the
// database is left as it was, a warning is logged and false is returned: the
// searches then read every description, as they do without it. True when it exists
// afterwards. On SQLite, with the trigram table there, it also makes whatever is
// missing of the short-term index (HasArticleShortTermIndex); a failure there is
// only logged, and short terms are then searched without it.
bool EnsureArticleTrigramIndex(Database& db);

}  // namespace quorbit
