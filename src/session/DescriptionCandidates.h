#pragma once

#include "session/BoundStatement.h"

#include <QString>
#include <QVariantList>

namespace quorbit {

class Database;

// The articles that may hold a term typed anywhere in their description, as the
// articles' trigram index (schema/ArticleTrigramIndex.h) gives them on SQLite. The
// searches keep their LIKE on the description, so the rows they find are the same
// with it or without it: only how many descriptions are read changes.
struct DescriptionCandidates {
    // The FTS5 query of the term's pieces; empty: no narrowing, every description of
    // the company is read.
    QString trigramQuery;

    bool isEmpty() const { return trigramQuery.isEmpty(); }
    // " AND <rowid> IN (SELECT rowid FROM articulos_trigram WHERE ... MATCH ?)", to
    // be added to the conditions of a search of articulos; empty without narrowing.
    QString condition(const QString& rowid) const;
    // The value bound in place of that condition's '?' (none without narrowing).
    QVariantList params() const;
};

// The FTS5 query that finds every description holding the term in SQLite's LIKE
// sense (and some more, which the LIKE leaves out): the term's pieces of three
// characters from its start on, side by side, and its last three characters, each
// quoted, all of them required. Empty when the index cannot answer for the term: shorter than three
// characters, or holding a LIKE wildcard ('%', '_').
QString TrigramQuery(const QString& term);

// Most articles the index may hand over; a term found in more of them is searched
// by reading the descriptions in the order shown, which soon finds the first rows
// of so common a term, where sorting that many articles would cost more.
inline constexpr int kMostDescriptionCandidates = 5000;

// The statement counting the index's articles for a trigram query, at most
// kMostDescriptionCandidates + 1.
BoundStatement DescriptionCandidatesCount(const QString& trigramQuery);

// The narrowing of a search for that term (as the search compares it, in upper
// case): on SQLite with the index, when the term has a trigram query and the index
// finds at most kMostDescriptionCandidates articles for it; else none (PostgreSQL's
// planner takes its trigram index by itself).
DescriptionCandidates ChooseDescriptionCandidates(Database& db, const QString& term);

}  // namespace quorbit
