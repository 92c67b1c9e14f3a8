#pragma once

#include "platform/Database.h"
#include "platform/Money.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>

struct pg_result;

namespace quorbit {

// Rows that one answer of a server carries when a large result is read in chunks.
inline constexpr int kRowsPerChunk = 10000;

// One row of a chunked read, its values by position and read as the caller wants
// them, each as a QVariant from the driver would convert (a NULL reads as empty, 0 or
// an invalid date). On PostgreSQL the values are read from the server's text without
// a QVariant per value; elsewhere through the query.
class ChunkRow {
public:
    bool isNull(int column) const;
    QString text(int column) const;      // as stored, blanks kept
    qint64 integer(int column) const;    // 0 for a text that is no whole number
    double number(int column) const;
    Money money(int column) const;       // as Money::fromVariant reads it
    QDate date(int column) const;

private:
    friend class ChunkRowSource;
    explicit ChunkRow(const QSqlQuery& query) : m_query(&query) {}
    ChunkRow(const pg_result* result, int row) : m_result(result), m_row(row) {}

    const QSqlQuery* m_query = nullptr;
    const pg_result* m_result = nullptr;
    int m_row = 0;
};

// The rows of a large result (a month of documents), handed to `each` in the
// statement's order, one at a time.
//
// On PostgreSQL the rows come through a cursor on the server, `rowsPerChunk` rows to
// an answer: what a read holds at once is bounded by the chunk, with one result per
// chunk rather than one per row. The cursor lives in the open
// transaction, behind a savepoint so that a failure leaves that transaction usable,
// or in a transaction of its own; it is gone when the read ends, however it ends.
// Elsewhere the statement is run once and its rows read as they come.
//
// `each` runs no statement on the connection. A failure of the statement, at its
// start or part-way, throws DatabaseError (rows already handed over stay handed
// over); an exception thrown by `each` ends the read and passes on unchanged.
void ReadInChunks(Database& db, const QString& sql, const QVariantList& params,
                  const std::function<void(const ChunkRow&)>& each, int rowsPerChunk = kRowsPerChunk);

}  // namespace quorbit
