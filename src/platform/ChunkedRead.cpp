#include "platform/ChunkedRead.h"

#include "platform/DatabaseErrorText.h"
#include "platform/Errors.h"
#include "platform/LazyLibrary.h"

// libpq's declarations only: its functions are looked up in the library that Qt's
// PostgreSQL driver has loaded (the program is not linked with it).
#include <libpq-fe.h>

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>

#include <optional>
#include <utility>
#include <vector>

namespace quorbit {
namespace {

LazyLibrary& Libpq()
{
#ifdef Q_OS_WIN
    static LazyLibrary library(QStringLiteral("la biblioteca de PostgreSQL (libpq)"), {{QStringLiteral("libpq"), -1}});
#else
    static LazyLibrary library(QStringLiteral("la biblioteca de PostgreSQL (libpq)"), {{QStringLiteral("pq"), 5}});
#endif
    return library;
}

// The functions of libpq that a read calls, looked up once.
struct LibpqFunctions {
#define QUORBIT_LIBPQ_FUNCTION(name) decltype(&::name) name = reinterpret_cast<decltype(&::name)>(Libpq().resolve(#name))
    QUORBIT_LIBPQ_FUNCTION(PQexecParams);
    QUORBIT_LIBPQ_FUNCTION(PQsendQuery);
    QUORBIT_LIBPQ_FUNCTION(PQgetResult);
    QUORBIT_LIBPQ_FUNCTION(PQresultStatus);
    QUORBIT_LIBPQ_FUNCTION(PQresultErrorMessage);
    QUORBIT_LIBPQ_FUNCTION(PQerrorMessage);
    QUORBIT_LIBPQ_FUNCTION(PQclear);
    QUORBIT_LIBPQ_FUNCTION(PQntuples);
    QUORBIT_LIBPQ_FUNCTION(PQgetisnull);
    QUORBIT_LIBPQ_FUNCTION(PQgetvalue);
    QUORBIT_LIBPQ_FUNCTION(PQgetlength);
#undef QUORBIT_LIBPQ_FUNCTION
};

const LibpqFunctions& Pq()
{
    static const LibpqFunctions functions;
    return functions;
}

// A result of libpq, cleared when it goes.
class PgResult {
public:
    explicit PgResult(PGresult* result) : m_result(result) {}
    ~PgResult()
    {
        if (m_result)
            Pq().PQclear(m_result);
    }
    PgResult(PgResult&& other) noexcept : m_result(std::exchange(other.m_result, nullptr)) {}
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PGresult* get() const { return m_result; }
    // Throws DatabaseError with the server's message unless the result has the status.
    void require(PGconn* connection, ExecStatusType status) const
    {
        if (m_result && Pq().PQresultStatus(m_result) == status)
            return;
        const char* message = m_result ? Pq().PQresultErrorMessage(m_result) : Pq().PQerrorMessage(connection);
        throw DatabaseError(ShownDatabaseText(QString::fromUtf8(message)));
    }

private:
    PGresult* m_result;
};

// The connection under Qt's driver, null when there is none.
PGconn* ConnectionOf(Database& db)
{
    const QVariant handle = db.handle().driver() ? db.handle().driver()->handle() : QVariant();
    // Qt names the type after the structure behind libpq's typedef.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// The statement with its positional '?' numbered as the server takes them ($1, $2 …);
// a '?' inside a quoted text or name stays as it is.
QString Numbered(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int number = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++number);
            continue;
        }
        out += c;
    }
    return out;
}

// A value as the server reads it: its text (none for NULL) and, where the text alone
// would not say it, its type.
struct Parameter {
    std::optional<QByteArray> text;
    Oid type = 0;  // 0: the server infers it from where the value stands
};

// Values go as Database binds them through Qt's driver, so that a value compares as
// it does in any other statement: an empty or null text as '', without NUL
// characters; an instant as a timestamp with time zone in UTC (the server reads it
// into the session's zone for a column without one).
Parameter ParameterOf(const QVariant& value)
{
    constexpr Oid kTimestampWithTimeZone = 1184;
    const int type = value.metaType().id();
    if (type == QMetaType::QString) {
        QString text = value.toString();
        text.remove(QChar(0));
        return {text.toUtf8()};
    }
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case QMetaType::QByteArray:
        return {QByteArray("\\x") + value.toByteArray().toHex()};
    case QMetaType::QDate:
        return {value.toDate().toString(Qt::ISODate).toLatin1()};
    case QMetaType::QTime:
        return {value.toTime().toString(Qt::ISODateWithMs).toLatin1()};
    case QMetaType::QDateTime:
        return {value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1() + 'Z',
                kTimestampWithTimeZone};
    default:
        return {value.toString().toUtf8()};
    }
}

// Declares the cursor over the statement, its values bound as parameters.
void Declare(PGconn* connection, const QString& cursor, const QString& sql, const QVariantList& params)
{
    const QByteArray statement = (QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(cursor) + Numbered(sql)).toUtf8();
    std::vector<Parameter> parameters;
    parameters.reserve(params.size());
    for (const QVariant& value : params)
        parameters.push_back(ParameterOf(value));
    std::vector<const char*> values;
    std::vector<Oid> types;
    for (const Parameter& p : parameters) {
        values.push_back(p.text ? p.text->constData() : nullptr);
        types.push_back(p.type);
    }
    const PgResult result(Pq().PQexecParams(connection, statement.constData(), int(values.size()), types.data(),
                                            values.data(), nullptr, nullptr, 0));
    result.require(connection, PGRES_COMMAND_OK);
}

// A value's text as the server sent it (libpq ends it with a NUL).
QByteArrayView ValueText(const PGresult* result, int row, int column)
{
    return QByteArrayView(Pq().PQgetvalue(result, row, column), Pq().PQgetlength(result, row, column));
}

// "yyyy-mm-dd", the server's form of a date (Qt's driver asks for ISO dates), or of
// the day of a timestamp ("yyyy-mm-dd hh:mm:ss"), as a column of a view that unites
// dates and timestamps gives it.
QDate IsoDate(QByteArrayView text)
{
    const auto digits = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char c = text.at(i);
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    if (text.size() >= 10 && text.at(4) == '-' && text.at(7) == '-' && (text.size() == 10 || text.at(10) == ' ')) {
        const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
        if (year >= 0 && month >= 0 && day >= 0)
            return QDate(year, month, day);
    }
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// A whole number or an amount of up to four decimals as the server writes it
// ("-1234", "1180.00") in ten-thousandths; nothing for any other form (left to the
// general readers). Up to 14 whole digits, far inside the range.
std::optional<qint64> PlainUnits(QByteArrayView text, int decimalsWanted)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.at(0) == '-';
    if (negative)
        ++i;
    qint64 value = 0;
    int whole = 0, decimals = 0;
    for (; i < text.size() && text.at(i) >= '0' && text.at(i) <= '9'; ++i, ++whole)
        value = value * 10 + (text.at(i) - '0');
    if (whole == 0 || whole > 14)
        return std::nullopt;
    if (i < text.size() && text.at(i) == '.') {
        for (++i; i < text.size() && text.at(i) >= '0' && text.at(i) <= '9'; ++i, ++decimals)
            value = value * 10 + (text.at(i) - '0');
        if (decimals == 0 || decimals > decimalsWanted)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    for (; decimals < decimalsWanted; ++decimals)
        value *= 10;
    return negative ? -value : value;
}

}  // namespace

// Makes the rows that ReadInChunks hands over.
class ChunkRowSource {
public:
    static ChunkRow of(const QSqlQuery& query) { return ChunkRow(query); }
    static ChunkRow of(const PGresult* result, int row) { return ChunkRow(result, row); }
};

bool ChunkRow::isNull(int column) const
{
    if (m_query)
        return m_query->isNull(column);
    return Pq().PQgetisnull(m_result, m_row, column) != 0;
}

QString ChunkRow::text(int column) const
{
    if (m_query)
        return m_query->value(column).toString();
    return isNull(column) ? QString() : QString::fromUtf8(ValueText(m_result, m_row, column));
}

qint64 ChunkRow::integer(int column) const
{
    if (m_query)
        return m_query->value(column).toLongLong();
    if (isNull(column))
        return 0;
    const QByteArrayView value = ValueText(m_result, m_row, column);
    if (const std::optional<qint64> whole = PlainUnits(value, 0))
        return *whole;
    return value.toLongLong();
}

double ChunkRow::number(int column) const
{
    if (m_query)
        return m_query->value(column).toDouble();
    return isNull(column) ? 0 : ValueText(m_result, m_row, column).toDouble();
}

Money ChunkRow::money(int column) const
{
    if (m_query)
        return Money::fromVariant(m_query->value(column));
    if (isNull(column))
        return Money();
    const QByteArrayView value = ValueText(m_result, m_row, column);
    if (const std::optional<qint64> units = PlainUnits(value, 4))
        return Money::fromUnits(*units);
    const QString text = QString::fromLatin1(value);
    return text.trimmed().isEmpty() ? Money() : Money::parse(text);
}

QDate ChunkRow::date(int column) const
{
    if (m_query)
        return m_query->value(column).toDate();
    return isNull(column) ? QDate() : IsoDate(ValueText(m_result, m_row, column));
}

void ReadInChunks(Database& db, const QString& sql, const QVariantList& params,
                  const std::function<void(const ChunkRow&)>& each, int rowsPerChunk)
{
    if (db.engine() != Engine::PostgreSQL) {
        QSqlQuery query = db.exec(sql, params);
        while (query.next())
            each(ChunkRowSource::of(query));
        // A statement that fails part-way ends the rows early: never taken for their end.
        if (query.lastError().isValid())
            throw DatabaseError(ShownDatabaseError(query.lastError()));
        return;
    }
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("La conexión con la base de datos no está abierta."));
    PGconn* connection = ConnectionOf(db);
    if (!connection)
        throw DatabaseError(QStringLiteral("El controlador de PostgreSQL no da acceso a su conexión."));
    rowsPerChunk = qMax(1, rowsPerChunk);
    static QAtomicInt serial;
    const QString cursor = QStringLiteral("quorbit_chunks_%1").arg(serial.fetchAndAddRelaxed(1));

    // A cursor lives inside a transaction. A failure aborts the whole transaction on
    // PostgreSQL: in a joined one the savepoint takes it back to where it was. Either
    // guard, undone, closes the cursor.
    std::optional<Transaction> own;
    std::optional<Savepoint> savepoint;
    if (db.inTransaction())
        savepoint.emplace(db);
    else
        own.emplace(db);
    Declare(connection, cursor, sql, params);
    // The next chunk is asked for before the rows of the one at hand are handed over:
    // the server makes it while they are handled.
    const QByteArray fetch = QStringLiteral("FETCH FORWARD %1 FROM %2").arg(rowsPerChunk).arg(cursor).toLatin1();
    bool asked = false;
    const auto ask = [&] {
        if (!Pq().PQsendQuery(connection, fetch.constData()))
            throw DatabaseError(ShownDatabaseText(QString::fromUtf8(Pq().PQerrorMessage(connection))));
        asked = true;
    };
    const auto answer = [&] {
        asked = false;
        PgResult chunk(Pq().PQgetResult(connection));
        // The statement's end, after its one result.
        while (PGresult* rest = Pq().PQgetResult(connection))
            Pq().PQclear(rest);
        chunk.require(connection, PGRES_TUPLES_OK);
        return chunk;
    };
    // A read that ends early (a failure of `each`) takes the chunk asked for before
    // the guards end the transaction.
    struct Unanswered {
        PGconn* connection;
        const bool& asked;
        ~Unanswered()
        {
            if (asked)
                while (PGresult* rest = Pq().PQgetResult(connection))
                    Pq().PQclear(rest);
        }
    } unanswered{connection, asked};
    ask();
    for (;;) {
        const PgResult chunk = answer();
        const int rows = Pq().PQntuples(chunk.get());
        const bool last = rows < rowsPerChunk;
        if (!last)
            ask();
        for (int row = 0; row < rows; ++row)
            each(ChunkRowSource::of(chunk.get(), row));
        if (last)
            break;
    }
    if (own) {
        own->commit();  // which closes the cursor
    } else {
        db.exec(QStringLiteral("CLOSE ") + cursor);
        savepoint->release();
    }
}

}  // namespace quorbit
