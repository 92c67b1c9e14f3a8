#include "platform/Database.h"

#include <atomic>

#include "platform/DatabaseErrorText.h"
#include "platform/Errors.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>
#include <QtDebug>
#include <utility>

namespace quorbit {

namespace {

QString driverName(Engine engine)
{
    switch (engine) {
    case Engine::SQLite: return QStringLiteral("QSQLITE");
    case Engine::PostgreSQL: return QStringLiteral("QPSQL");
    case Engine::SqlServer: return QStringLiteral("QODBC");
    }
    return {};
}

// ODBC connection-string value, braced so that ';', '=' and '{' stay inside it. The
// driver reads a braced value up to the first '}': such values are refused before
// (SqlServerValueProblem), as the ODBC escape "}}" is not undone by it.
QString odbcValue(const QString& value)
{
    return '{' + value + '}';
}

// The text with every occurrence of the secret hidden: a driver's message, or a
// database name that happens to hold the password, never shows it.
QString withoutSecret(QString text, const QString& secret)
{
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("****"));
    return text;
}

// The driver's text without what would show the statement or the values bound to it,
// as the user sees it: PostgreSQL's context lines (the statement's line with a caret
// under it, the failing row, the key's values), the statement fragment a syntax error
// quotes (Qt's PostgreSQL driver sends the values inside the statement) and a value
// quoted at the end of a message; SQL Server's duplicate key and truncated value. The
// whole text goes to the log when something was left out.
QString withoutStatementOrValues(const QString& text)
{
    static const QRegularExpression contextLine(
        QStringLiteral("^(LINE \\d+:|DETAIL:|HINT:|QUERY:|CONTEXT:|STATEMENT:|WHERE:|\\s*\\^\\s*$)"));
    static const QRegularExpression quotedTail[] = {
        QRegularExpression(QStringLiteral("\\s+(at or near|en o cerca de)\\s.*$")),
        QRegularExpression(QStringLiteral(":\\s+[\"«].*[\"»]\\s*$")),
        QRegularExpression(QStringLiteral("\\s*The duplicate key value is \\(.*\\)\\.?")),
        QRegularExpression(QStringLiteral("\\s*Truncated value: '.*'\\.?")),
    };
    QStringList kept;
    const QStringList lines = text.split('\n');
    for (QString line : lines) {
        if (contextLine.match(line).hasMatch())
            continue;
        for (const QRegularExpression& tail : quotedTail)
            line.remove(tail);
        kept << line;
    }
    const QString shown = kept.join('\n').trimmed();
    if (shown != text)
        qWarning("Database error: %s", qUtf8Printable(text));
    return shown;
}

QString errorText(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return withoutStatementOrValues(text);
}

// Refuses, before anything is sent, a value that the SQL Server driver would not
// carry intact. The message names the value's role, never the value.
void checkSqlServerValues(const ConnectionSettings& settings)
{
    const std::pair<const char*, const QString*> values[] = {
        {"del servidor", &settings.host},          {"de la instancia", &settings.instance},
        {"de la base de datos", &settings.database}, {"del usuario", &settings.user},
        {"de la clave", &settings.password},         {"del controlador ODBC", &settings.odbcDriver}};
    for (const auto& [what, value] : values) {
        const QString problem = SqlServerValueProblem(*value);
        if (!problem.isEmpty())
            throw DatabaseError(QStringLiteral("No se puede abrir la conexión con SQL Server: el valor %1 %2, "
                                               "y el controlador no lo enviaría tal como está escrito.")
                                    .arg(QString::fromUtf8(what), problem));
    }
}

// The value as it is bound: an empty text as an empty text (Qt binds a null QString
// as NULL); a NULL is asked for with an invalid QVariant. A text never carries a NUL
// character to the database: PostgreSQL refuses it and SQLite would keep a text
// that ends early for every other reader.
QVariant boundForm(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QString)
        return value;
    QString text = value.toString();
    if (text.isNull())
        return QString("");
    if (text.contains(QChar(0)))
        return text.remove(QChar(0));
    return value;
}

void bindAll(QSqlQuery& query, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, boundForm(params.at(i)));
}

// Whether a kept statement may keep the value bound last time: the same text or
// whole number (the keys a counter is taken by). Binding through Qt costs more than
// running a small statement on SQLite, and a statement keeps its bound values from
// one run to the next.
bool sameBinding(const QVariant& bound, const QVariant& value)
{
    if (bound.metaType() != value.metaType())
        return false;
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return bound == value;
    default:
        return false;
    }
}

// How many prepared statements a connection keeps.
constexpr size_t kKeptStatements = 256;

bool startsWithAny(const QString& sql, std::initializer_list<const char*> words)
{
    const QString head = sql.trimmed().left(8).toUpper();
    for (const char* word : words)
        if (head.startsWith(QLatin1String(word)))
            return true;
    return false;
}

// Whether a statement is kept prepared. A statement without values is kept only on
// SQLite, where preparing is the costly part; elsewhere running it unprepared is one
// round trip as well, and only statements that every engine can prepare are kept
// (not CREATE DATABASE, PRAGMA, SAVEPOINT ...).
bool keptStatement(Engine engine, const QString& sql, bool hasParams)
{
    return hasParams || (engine == Engine::SQLite && startsWithAny(sql, {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE"}));
}

// The row's columns as the table spells them, and their values in the same order.
void columnsOf(const TableDef& table, const Row& row, QStringList& columns, QVariantList& values)
{
    if (row.isEmpty())
        throw DatabaseError(QStringLiteral("No hay columnas que grabar en la tabla %1.").arg(table.name));
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const ColumnDef* column = FindColumn(table, it.key());
        if (!column)
            throw DatabaseError(QStringLiteral("La tabla %1 no tiene la columna %2.").arg(table.name, it.key()));
        columns << column->name;
        values << it.value();
    }
}

QString valuesGroup(int columns)
{
    return '(' + QStringList(columns, QStringLiteral("?")).join(QStringLiteral(", ")) + ')';
}

}  // namespace

QString ShownDatabaseText(const QString& driverText)
{
    return withoutStatementOrValues(driverText.trimmed());
}

QString ShownDatabaseError(const QSqlError& error)
{
    return errorText(error);
}

QString SqlServerValueProblem(const QString& value)
{
    if (value.contains('}'))
        return QStringLiteral("contiene una llave de cierre «}»");
    for (QChar c : value)
        if (c.unicode() < 0x20 && c != '\t')
            return QStringLiteral("contiene un carácter de control");
    if (value.contains(QStringLiteral(".dsn"), Qt::CaseInsensitive))
        return QStringLiteral("contiene el texto «.dsn»");
    if (value.size() > kSqlServerValueMax)
        return QStringLiteral("tiene más de %1 caracteres").arg(kSqlServerValueMax);
    return {};
}

QString ConnectionSettings::describe() const
{
    if (engine == Engine::SQLite)
        return QStringLiteral("SQLite %1").arg(database);
    QString server = host;
    if (!instance.isEmpty())
        server += '\\' + instance;
    if (port > 0)
        server += ':' + QString::number(port);
    return QStringLiteral("%1 %2/%3").arg(EngineName(engine), server, database);
}

Database::Database(const QString& connectionName)
    : m_name(connectionName.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : connectionName)
    , m_dialect(SqlDialect::create(Engine::SQLite))
{
}

Database::~Database()
{
    close();
}

QSqlDatabase Database::handle() const
{
    return m_handle;
}

bool Database::isOpen() const
{
    return m_handle.isValid() && m_handle.isOpen();
}

void Database::open(const ConnectionSettings& settings)
{
    close();
    if (settings.engine == Engine::SqlServer)
        checkSqlServerValues(settings);
    m_settings = settings;
    static std::atomic<quint64> opened{0};
    m_openSerial = ++opened;
    m_dialect = SqlDialect::create(settings.engine);
    QSqlDatabase db = QSqlDatabase::addDatabase(driverName(settings.engine), m_name);
    if (!db.isValid())
        throw DatabaseError(QStringLiteral("El controlador de base de datos %1 no está instalado.")
                                .arg(driverName(settings.engine)));
    const int timeout = qMax(1, settings.connectTimeoutSeconds);
    switch (settings.engine) {
    case Engine::SQLite:
        db.setDatabaseName(settings.database);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeout * 3000));
        break;
    case Engine::PostgreSQL:
        db.setHostName(settings.host);
        if (settings.port > 0)
            db.setPort(settings.port);
        db.setDatabaseName(settings.database);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(timeout));
        break;
    case Engine::SqlServer: {
        QString server = settings.host;
        if (!settings.instance.isEmpty())
            server += '\\' + settings.instance;
        QStringList parts;
        parts << "DRIVER=" + odbcValue(settings.odbcDriver) << "SERVER=" + odbcValue(server);
        if (settings.port > 0)
            parts << "PORT=" + QString::number(settings.port);
        parts << "DATABASE=" + odbcValue(settings.database) << "UID=" + odbcValue(settings.user)
              << "PWD=" + odbcValue(settings.password) << QStringLiteral("TDS_Version=7.4")
              << QStringLiteral("ClientCharset=UTF-8");
        db.setDatabaseName(parts.join(';'));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(timeout));
        break;
    }
    }
    // NUMERIC values come back as their exact decimal text where the driver can give
    // it (PostgreSQL, ODBC), so amounts beyond a double's 15 digits are read exactly.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QString text = errorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DatabaseError(withoutSecret(
            QStringLiteral("No se pudo abrir la base de datos %1: %2").arg(settings.describe(), text),
            settings.password));
    }
    m_handle = db;
    if (settings.engine == Engine::SQLite) {
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
}

void Database::forgetStatements()
{
    m_lastColumns = nullptr;
    m_statementIndex.clear();
    m_statements.clear();
}

void Database::clearStatements()
{
    forgetStatements();
    m_discarded.clear();
    m_oneOff.reset();
    m_begin.reset();
    m_commit.reset();
    m_rollback.reset();
}

void Database::close()
{
    // Every query of the connection goes before the connection itself.
    clearStatements();
    if (!QSqlDatabase::contains(m_name)) {
        m_handle = QSqlDatabase();
        return;
    }
    if (m_handle.isOpen()) {
        if (m_inTransaction)
            m_handle.rollback();
        m_handle.close();
    }
    m_handle = QSqlDatabase();
    m_inTransaction = false;
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& params)
{
    if (!isOpen())
        throw DatabaseError(QStringLiteral("La conexión con la base de datos no está abierta."));
    requireNoCursor();
    ++m_statementsRun;
    QSqlQuery query(m_handle);
    query.setForwardOnly(true);
    if (params.isEmpty()) {
        // A change of the schema may change what a kept statement returns.
        if (startsWithAny(sql, {"CREATE", "ALTER", "DROP"}))
            forgetStatements();
        // Nothing to bind: run it as it stands (statements such as CREATE DATABASE
        // cannot be prepared).
        if (!query.exec(sql))
            throw DatabaseError(errorText(query.lastError()));
        return query;
    }
    if (!query.prepare(sql))
        throw DatabaseError(errorText(query.lastError()));
    bindAll(query, params);
    if (!query.exec())
        throw DatabaseError(errorText(query.lastError()));
    return query;
}

QSqlQuery& Database::run(const QString& sql, const QVariantList& params)
{
    if (!isOpen())
        throw DatabaseError(QStringLiteral("La conexión con la base de datos no está abierta."));
    requireNoCursor();
    m_lastColumns = nullptr;
    if (!keptStatement(m_settings.engine, sql, !params.isEmpty())) {
        m_oneOff = exec(sql, params);
        return *m_oneOff;
    }
    auto found = m_statementIndex.find(sql);
    const bool kept = found != m_statementIndex.end();
    if (kept) {
        m_statements.splice(m_statements.begin(), m_statements, found.value());
        if (m_statements.front().query.isActive())
            m_statements.front().query.finish();
    } else {
        QSqlQuery query(m_handle);
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw DatabaseError(errorText(query.lastError()));
        m_statements.push_front({sql, std::move(query), {}, {}});
        m_statementIndex.insert(sql, m_statements.begin());
        if (m_statements.size() > kKeptStatements) {
            m_statementIndex.remove(m_statements.back().sql);
            if (m_inTransaction)
                m_discarded.push_back(std::move(m_statements.back().query));
            m_statements.pop_back();
        }
    }
    KeptStatement& statement = m_statements.front();
    QSqlQuery& query = statement.query;
    ++m_statementsRun;
    if (statement.bound.size() != params.size()) {
        statement.bound.clear();
        for (const QVariant& value : params)
            statement.bound << boundForm(value);
        bindAll(query, statement.bound);
    } else {
        for (int i = 0; i < params.size(); ++i) {
            const QVariant value = boundForm(params.at(i));
            if (!sameBinding(statement.bound.at(i), value)) {
                query.bindValue(i, value);
                statement.bound[i] = value;
            }
        }
    }
    if (!query.exec()) {
        const QString text = errorText(query.lastError());
        // Prepared anew next time: the failure may come from a statement that no
        // longer fits the schema (a column added by another workstation). Outside a
        // transaction that is tried at once; a failed statement has changed nothing.
        m_statementIndex.remove(sql);
        if (m_inTransaction) {
            // PostgreSQL takes no DEALLOCATE inside a failed transaction: the
            // statement goes once the transaction has ended.
            m_discarded.push_back(std::move(m_statements.front().query));
        }
        m_statements.pop_front();
        if (kept && !m_inTransaction)
            return run(sql, params);
        throw DatabaseError(text);
    }
    m_lastColumns = &m_statements.front().columns;
    return query;
}

QStringList Database::keptColumns(const QSqlQuery& query)
{
    // A kept statement's names are read once; they are read again only when the
    // number of columns changed (a SELECT * over a table that gained a column).
    const QSqlRecord record = query.record();
    if (m_lastColumns && m_lastColumns->size() == record.count())
        return *m_lastColumns;
    QStringList names;
    names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i).toLower();
    if (m_lastColumns)
        *m_lastColumns = names;
    return names;
}

Row Database::rowOf(const QSqlQuery& query, const QStringList& columns)
{
    Row row;
    for (int i = 0; i < columns.size(); ++i)
        row.insert(columns.at(i), query.value(i));
    return row;
}

void Database::requireNoCursor() const
{
    if (m_openCursors > 0)
        throw DatabaseError(QStringLiteral(
            "Otra consulta está leyendo filas de esta conexión: no se puede ejecutar otra sentencia hasta que termine."));
}

RowCursor Database::cursor(const QString& sql, const QVariantList& params)
{
    return RowCursor(this, exec(sql, params));
}

RowCursor::RowCursor(Database* db, QSqlQuery query) : m_db(db), m_query(std::move(query))
{
    const QSqlRecord record = m_query.record();
    m_columns.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        m_columns << record.fieldName(i).toLower();
    ++m_db->m_openCursors;
}

RowCursor::RowCursor(RowCursor&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_query(std::move(other.m_query)), m_columns(std::move(other.m_columns))
{
}

RowCursor::~RowCursor()
{
    close();
}

bool RowCursor::next(Row& row)
{
    if (!m_db)
        return false;
    if (!m_query.next()) {
        if (m_query.lastError().isValid()) {
            const QString error = errorText(m_query.lastError());
            close();
            throw DatabaseError(error);
        }
        close();
        return false;
    }
    // A row handed back again (a report reads into the same two rows turn about)
    // takes the new values in place: no entry is made per row and value.
    if (row.size() >= m_columns.size()) {
        bool inPlace = true;
        for (int i = 0; i < m_columns.size() && inPlace; ++i) {
            const auto it = row.find(m_columns.at(i));
            if (it == row.end())
                inPlace = false;
            else
                it.value() = m_query.value(i);
        }
        if (inPlace)
            return true;
    }
    row.clear();
    for (int i = 0; i < m_columns.size(); ++i)
        row.insert(m_columns.at(i), m_query.value(i));
    return true;
}

void RowCursor::close()
{
    if (!m_db)
        return;
    m_query.finish();
    --m_db->m_openCursors;
    m_db = nullptr;
}

int Database::execute(const QString& sql, const QVariantList& params)
{
    QSqlQuery& query = run(sql, params);
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery& query = run(sql, params);
    QVariant value;
    if (query.next())
        value = query.value(0);
    query.finish();
    return value;
}

std::optional<Row> Database::row(const QString& sql, const QVariantList& params)
{
    QSqlQuery& query = run(sql, params);
    std::optional<Row> result;
    if (query.next())
        result = rowOf(query, keptColumns(query));
    query.finish();
    return result;
}

QList<Row> Database::rows(const QString& sql, const QVariantList& params)
{
    QSqlQuery& query = run(sql, params);
    QList<Row> result;
    if (query.next()) {
        // The record is read once per run: on PostgreSQL building it looks up every
        // column's table, which would cost more than the row itself.
        const QStringList columns = keptColumns(query);
        // Every row has the same columns: the first is built by name, the others copy
        // it and set their values in its order, which spares looking each name up.
        const Row first = rowOf(query, columns);
        QList<int> order;  // the column of each entry, in the row's order
        order.reserve(first.size());
        for (auto it = first.cbegin(); it != first.cend(); ++it)
            order << int(columns.lastIndexOf(it.key()));  // a repeated name keeps its last value
        result << first;
        while (query.next()) {
            Row row = first;
            int entry = 0;
            for (auto it = row.begin(); it != row.end(); ++it)
                it.value() = query.value(order.at(entry++));
            result << row;
        }
    }
    query.finish();
    return result;
}

void Database::insert(const TableDef& table, const Row& row)
{
    QStringList columns;
    QVariantList values;
    columnsOf(table, row, columns, values);
    execute(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                .arg(table.name, columns.join(QStringLiteral(", ")), valuesGroup(columns.size())),
            values);
}

int Database::update(const TableDef& table, const Row& key, const Row& row)
{
    if (key.isEmpty())
        throw DatabaseError(QStringLiteral("Falta la clave de la fila de la tabla %1.").arg(table.name));
    QStringList columns, keyColumns;
    QVariantList values, keyValues;
    columnsOf(table, row, columns, values);
    columnsOf(table, key, keyColumns, keyValues);
    for (QString& c : columns)
        c += QStringLiteral(" = ?");
    for (QString& c : keyColumns)
        c += QStringLiteral(" = ?");
    return execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                       .arg(table.name, columns.join(QStringLiteral(", ")), keyColumns.join(QStringLiteral(" AND "))),
                   values + keyValues);
}

void Database::insertBatch(const TableDef& table, const QList<Row>& rows)
{
    Transaction tx(*this);
    qsizetype first = 0;
    while (first < rows.size()) {
        // The run of rows with the same columns as the first one.
        const QStringList shape = rows.at(first).keys();
        qsizetype end = first + 1;
        while (end < rows.size() && rows.at(end).keys() == shape)
            ++end;
        QStringList columns;
        QVariantList values;
        columnsOf(table, rows.at(first), columns, values);
        QList<QVariantList> run;
        run.reserve(end - first);
        for (qsizetype i = first; i < end; ++i)
            run << rows.at(i).values();
        insertRows(table, columns, run);
        first = end;
    }
    tx.commit();
}

void Database::insertRows(const TableDef& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    if (rows.isEmpty())
        return;
    QStringList names;
    for (const QString& name : columns) {
        const ColumnDef* column = FindColumn(table, name);
        if (!column)
            throw DatabaseError(QStringLiteral("La tabla %1 no tiene la columna %2.").arg(table.name, name));
        names << column->name;
    }
    if (names.isEmpty())
        throw DatabaseError(QStringLiteral("No hay columnas que grabar en la tabla %1.").arg(table.name));
    Transaction tx(*this);
    // SQL Server takes at most 1000 rows in one VALUES list.
    const qsizetype perStatement = qBound<qsizetype>(1, m_dialect->maxParameters() / names.size(), qsizetype(1000));
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table.name, names.join(QStringLiteral(", ")));
    const QString group = valuesGroup(names.size());
    qsizetype first = 0;
    while (first < rows.size()) {
        const qsizetype count = qMin(perStatement, rows.size() - first);
        QVariantList params;
        params.reserve(count * names.size());
        for (qsizetype i = first; i < first + count; ++i) {
            if (rows.at(i).size() != names.size())
                throw DatabaseError(QStringLiteral("Una fila de la tabla %1 no tiene %2 valores.")
                                        .arg(table.name)
                                        .arg(names.size()));
            params += rows.at(i);
        }
        execute(head + QStringList(count, group).join(QStringLiteral(", ")), params);
        first += count;
    }
    tx.commit();
}

void Database::begin()
{
    if (m_inTransaction)
        throw DatabaseError(QStringLiteral("Ya hay una transacción abierta en esta conexión."));
    if (!isOpen())
        throw DatabaseError(QStringLiteral("La conexión con la base de datos no está abierta."));
    ++m_statementsRun;
    if (m_settings.engine == Engine::SQLite) {
        // Take the write lock at once: two writers never deadlock upgrading a read lock.
        QSqlQuery& query = transactionStatement(m_begin, "BEGIN IMMEDIATE");
        const bool ok = query.exec();
        query.finish();
        if (!ok)
            throw DatabaseError(errorText(query.lastError()));
    } else {
        QSqlDatabase db = m_handle;
        if (!db.transaction())
            throw DatabaseError(errorText(db.lastError()));
    }
    m_inTransaction = true;
}

void Database::commit()
{
    if (!m_inTransaction)
        return;
    bool ok = false;
    QString error;
    ++m_statementsRun;
    if (m_settings.engine == Engine::SQLite) {
        QSqlQuery& query = transactionStatement(m_commit, "COMMIT");
        ok = query.exec();
        query.finish();
        if (!ok)
            error = errorText(query.lastError());
    } else {
        QSqlDatabase db = m_handle;
        ok = db.commit();
        if (!ok)
            error = errorText(db.lastError());
    }
    if (!ok) {
        rollback();
        throw DatabaseError(error);
    }
    m_inTransaction = false;
    m_discarded.clear();
}

void Database::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (!isOpen())
        return;
    ++m_statementsRun;
    if (m_settings.engine == Engine::SQLite) {
        // Never throws: the transaction guards roll back from their destructors.
        try {
            QSqlQuery& query = transactionStatement(m_rollback, "ROLLBACK");
            query.exec();
            query.finish();
        } catch (const DatabaseError&) {
            QSqlQuery(m_handle).exec(QStringLiteral("ROLLBACK"));
        }
    } else {
        m_handle.rollback();
    }
    m_discarded.clear();
}

QSqlQuery& Database::transactionStatement(std::optional<QSqlQuery>& slot, const char* sql)
{
    requireNoCursor();
    if (!slot) {
        slot.emplace(m_handle);
        if (!slot->prepare(QString::fromLatin1(sql))) {
            const QString text = errorText(slot->lastError());
            slot.reset();
            throw DatabaseError(text);
        }
    }
    return *slot;
}

QDateTime Database::serverDateTime()
{
    // "yyyy-MM-dd HH:mm:ss", read in its two ISO halves (a format string would go
    // through Qt's general parser, which takes longer than the query).
    const QString text = scalar(m_dialect->serverDateTimeQuery()).toString();
    const QDateTime value(QDate::fromString(QStringView(text).left(10), Qt::ISODate),
                          QTime::fromString(QStringView(text).mid(11, 8), Qt::ISODate));
    if (!value.isValid())
        throw DatabaseError(QStringLiteral("No se pudo leer la fecha del servidor."));
    return value;
}

bool Database::tableExists(const QString& table)
{
    const QString wanted = table.toLower();
    for (const Row& r : rows(m_dialect->tablesQuery()))
        if (r.first().toString().toLower() == wanted)
            return true;
    return false;
}

QStringList Database::tableColumns(const QString& table)
{
    QStringList columns;
    const QString name = m_settings.engine == Engine::SQLite ? table : table.toLower();
    QSqlQuery query = exec(m_dialect->tableColumnsQuery(), {name});
    while (query.next())
        columns << query.value(0).toString().toLower();
    return columns;
}

bool Database::hasColumn(const QString& table, const QString& column)
{
    return tableColumns(table).contains(column.toLower());
}

Transaction::Transaction(Database& db)
    : m_db(db)
{
    if (!m_db.inTransaction()) {
        m_db.begin();
        m_owner = true;
    }
}

Transaction::~Transaction()
{
    if (m_owner && !m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (m_owner)
        m_db.commit();
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (m_owner)
        m_db.rollback();
}

Savepoint::Savepoint(Database& db)
    : m_db(db)
{
    static QAtomicInt counter;
    m_name = QStringLiteral("qsp%1").arg(counter.fetchAndAddRelaxed(1));
    m_db.exec(m_db.dialect().savepoint(m_name));
}

Savepoint::~Savepoint()
{
    if (!m_done) {
        // A destructor must not throw; the transaction around it is rolled back by its
        // own guard anyway, so a savepoint that cannot be undone is only logged.
        try {
            rollback();
        } catch (const DatabaseError& e) {
            qWarning("savepoint %s not rolled back: %s", qPrintable(m_name), qPrintable(e.text()));
        }
    }
}

void Savepoint::release()
{
    m_done = true;
    const QString sql = m_db.dialect().releaseSavepoint(m_name);
    if (!sql.isEmpty())
        m_db.exec(sql);
}

void Savepoint::rollback()
{
    m_done = true;
    m_db.exec(m_db.dialect().rollbackToSavepoint(m_name));
}

}  // namespace quorbit
