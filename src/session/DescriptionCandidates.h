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
    // The FTS5 query of the term's pieces, for a term of three characters or more.
    QString trigramQuery;
    // A term of one or two characters (ShortTerm), found through the index of short
    // terms.
    QString shortTerm;

    // Empty: no narrowing, every description of the company is read.
    bool isEmpty() const { return trigramQuery.isEmpty() && shortTerm.isEmpty(); }
    // The SELECT of the rowids of the candidate articles (each may come more than
    // once) and its values; empty without narrowing.
    BoundStatement rowids() const;
    // " AND <rowid> IN (<rowids>)", to be added to the conditions of a search of
    // articulos; empty without narrowing.
    QString condition(const QString& rowid) const;
    // The values bound in place of that condition's '?' (none without narrowing).
    QVariantList params() const;
};

// The FTS5 query that finds every description holding the term in SQLite's LIKE
// sense (and some more, which the LIKE leaves out): the term's pieces of three
// characters from its start on, side by side, and its last three characters, each
// quoted, all of them required. Empty when the index cannot answer for the term: shorter than three
// characters, or holding a LIKE wildcard ('%', '_').
QString TrigramQuery(const QString& term);

// The term in upper case when the index of short terms can answer for it: one or two
// printable ASCII characters, neither a LIKE wildcard ('%', '_'); else empty. SQLite's
// LIKE ignores the case of ASCII letters only, and the trigram table folds every
// letter: for ASCII characters the two agree, so the articles found hold every row
// of the LIKE.
QString ShortTerm(const QString& term);

// Most articles the index may hand over; a term found in more of them is searched
// by reading the descriptions in the order shown, which soon finds the first rows
// of so common a term, where sorting that many articles would cost more.
inline constexpr int kMostDescriptionCandidates = 5000;

// The narrowing the database's indexes allow for the term (as the search compares
// it, in upper case), before its articles are counted: the trigram query with the
// trigram index, the short term with the index of short terms; else none.
DescriptionCandidates PossibleDescriptionCandidates(Database& db, const QString& term);

// The statement counting those candidates' rowids, at most kMostDescriptionCandidates
// + 1 (a rowid found more than once counts each time).
BoundStatement DescriptionCandidatesCount(const DescriptionCandidates& candidates);

// The narrowing of a search for that term (as the search compares it, in upper
// case): on SQLite, PossibleDescriptionCandidates when its count is at most
// kMostDescriptionCandidates; else none (PostgreSQL's planner takes its trigram
// index by itself).
DescriptionCandidates ChooseDescriptionCandidates(Database& db, const QString& term);

}  // namespace quorbit
