/*
 * Hands out consecutive numbers from counter rows kept in the database. Taking a number is a
 * single UPDATE that returns the new value, so two workstations cannot read the same old value and
 * both use it. Document counters are keyed by company, location and document type, and a missing
 * row is refused; the general counters can create their row at 1. The invoice routines also
 * compare each number with the stored invoices and pass over those already used. Each routine
 * commits only once it has a result to return.
 */
#include "session/DocumentNumbering.h"

#include "platform/Errors.h"

#include <map>
#include <utility>

namespace quorbit {

namespace {

const QString kInvalidType = QStringLiteral("Tipo de documento no valido.");
const QString kDocumentTable = QStringLiteral("secuencia_documentos_loc");
const QString kDocumentKey = QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ?");
// A NULL counter counts as 0, so the first number taken from it is 1.
const QString kDocumentIncrement = QStringLiteral("tdo_secuencia = COALESCE(tdo_secuencia, 0) + 1");

// A counter row: its table, key condition, increment and counter column.
struct Counter {
    // These are references, so the strings must outlive the Counter: callers pass namespace
    // constants or function statics, never temporaries. The column is held by value and may be a
    // temporary.
    const QString& table;
    const QString& key;
    const QString& increment;
    QString column;
};

// Increments the counter and gives its new value in one statement; an invalid value
// when the row is missing. The statement is built once per engine and counter table
// (each table has one counter), not for every number.
QVariant increment(Database& db, const Counter& counter, const QVariantList& key)
{
    // One map per thread, so no lock is needed. The key holds neither column nor condition: a
    // second counter in the same table would be given the first one's statement.
    static thread_local std::map<std::pair<int, QString>, QString> built;
    QString& sql = built[{int(db.engine()), counter.table}];
    if (sql.isEmpty())
        sql = db.dialect().updateReturning(counter.table, counter.increment, counter.key, {counter.column});
    return db.scalar(sql, key);
}

// Increments the counter; when there is no row and `insert` is given, creates it
// with the value 1 instead. A workstation creating the same counter at the same
// moment makes the insert fail on the key: the increment is then tried once more.
// An invalid value when no row was changed or created.
QVariant incrementOrCreate(Database& db, const Counter& counter, const QVariantList& key, const QString& insert)
{
    const QVariant value = increment(db, counter, key);
    if (value.isValid() || insert.isEmpty())
        return value;
    // The savepoint confines a failed insert. On PostgreSQL an error blocks the whole transaction
    // until it is rolled back to a savepoint, so the second increment could not run without it.
    Savepoint savepoint(db);
    try {
        // The insert binds the same values as the key condition, so its placeholders must stand in
        // the same order.
        db.execute(insert, key);
        savepoint.release();
        return 1;
    } catch (const DatabaseError&) {
        savepoint.rollback();
        const QVariant again = increment(db, counter, key);
        if (again.isValid())
            return again;
        // Still no row, so the insert did not fail on a duplicate key; the database's own error
        // goes on to the caller.
        throw;
    }
}

}  // namespace

int TakeNextDocumentNumber(SessionContext ctx, const QString& documentType)
{
    if (documentType.trimmed().isEmpty())
        throw UserError(kInvalidType);
    Transaction tx(ctx.db);
    const QVariant number =
        increment(ctx.db, {kDocumentTable, kDocumentKey, kDocumentIncrement, QStringLiteral("tdo_secuencia")},
                  {ctx.session.CurrentCompany, ctx.session.CurrentLocation, documentType});
    if (!number.isValid())
        throw Refusal(QStringLiteral("Secuencia de documento no encontrada.!"),
                      QStringLiteral("Secuencia de documento no encontrada."));
    tx.commit();
    return number.toInt();
}

int TakeNextFreeInvoiceNumber(SessionContext ctx, const QString& documentType)
{
    const Session& s = ctx.session;
    Transaction tx(ctx.db);
    // With the counter at 41 and invoices 42 and 43 stored, the passes take 42, 43 and 44, and 44
    // is returned with the counter left at 44. A missing counter row ends the loop through the
    // refusal thrown by TakeNextDocumentNumber.
    for (;;) {
        const int number = TakeNextDocumentNumber(ctx, documentType);
        const bool used = ctx.db
                              .scalar(QStringLiteral("SELECT COUNT(*) FROM facturas WHERE cia_codigo = ? AND "
                                                     "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                                      {s.CurrentCompany, s.CurrentLocation, documentType, number})
                              .toInt() > 0;
        if (!used) {
            tx.commit();
            return number;
        }
    }
}

Row AdvanceDocumentSequence(SessionContext ctx, const QString& documentType, const QString& location, bool take)
{
    if (documentType.trimmed().isEmpty())
        throw UserError(kInvalidType);
    const QString where = location.trimmed().isEmpty() ? ctx.session.CurrentLocation : location;
    const QVariantList key{ctx.session.CurrentCompany, where, documentType};
    Transaction tx(ctx.db);
    // With the counter at 7, taking returns the row already showing 8; otherwise the row comes
    // back showing 7, the last number taken, and nothing changes.
    const std::optional<Row> row =
        take ? ctx.db.row(ctx.db.dialect().updateReturning(kDocumentTable, kDocumentIncrement, kDocumentKey, {"*"}), key)
             : ctx.db.row("SELECT * FROM " + kDocumentTable + " WHERE " + kDocumentKey, key);
    if (!row)
        throw Refusal(QStringLiteral("STOP!!! Secuencia de documento no encontrada en esta localidad"));
    tx.commit();
    return *row;
}

int NextFreeInvoiceNumber(SessionContext ctx, const QString& documentType)
{
    if (documentType.trimmed().isEmpty())
        throw UserError(kInvalidType);
    const Session& s = ctx.session;
    Transaction tx(ctx.db);
    for (;;) {
        // COALESCE gives 1 for a NULL counter, so an invalid value can only mean that the row is
        // missing.
        const QVariant next = ctx.db.scalar(
            "SELECT COALESCE(tdo_secuencia, 0) + 1 FROM " + kDocumentTable + " WHERE " + kDocumentKey,
            {s.CurrentCompany, s.CurrentLocation, documentType});
        if (!next.isValid())
            throw UserError(QStringLiteral("Secuencia de documento no encontrada."));
        const int candidate = next.toInt();
        const bool used = ctx.db
                              .scalar(QStringLiteral("SELECT COUNT(*) FROM facturas WHERE cia_codigo = ? AND "
                                                     "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                                      {s.CurrentCompany, s.CurrentLocation, documentType, candidate})
                              .toInt() > 0;
        // The number returned is not reserved: the counter stays one below it, and a second call
        // gives the same number until the counter is advanced or that invoice is stored.
        if (!used) {
            tx.commit();
            return candidate;
        }
        // Moves the counter onto the used number, so the next pass tries the one after it; without
        // this step the loop would test the same candidate forever. From 41 with 42 used, the
        // counter becomes 42 and 43 is returned.
        AdvanceDocumentSequence(ctx, documentType, QString(), true);
    }
}

int NextSequenceValue(SessionContext ctx, const QString& code, bool create)
{
    static const QString table = QStringLiteral("secuencias");
    static const QString key = QStringLiteral("cia_codigo = ? AND sec_codigo = ?");
    static const QString add = QStringLiteral("sec_ultimo = COALESCE(sec_ultimo, 0) + 1");
    Transaction tx(ctx.db);
    // Without `create` the insert text is empty, so a missing row comes back as an invalid value
    // and is refused below.
    const QVariant value = incrementOrCreate(
        ctx.db, {table, key, add, QStringLiteral("sec_ultimo")}, {ctx.session.CurrentCompany, code},
        create ? QStringLiteral("INSERT INTO secuencias (cia_codigo, sec_codigo, sec_ultimo) VALUES (?, ?, 1)")
               : QString());
    if (!value.isValid())
        throw Refusal(QStringLiteral("Error buscando la secuencia: ") + code);
    tx.commit();
    return value.toInt();
}

int NextIdValue(SessionContext ctx, const QString& campoid)
{
    static const QString table = QStringLiteral("id");
    static const QString key = QStringLiteral("campoid = ?");
    static const QString add = QStringLiteral("secuencia = COALESCE(secuencia, 0) + 1");
    Transaction tx(ctx.db);
    // The key has no company, so all companies draw from the same counter. An insert is given
    // every time, so the result is a valid value or an exception, and no check for a missing row
    // is needed.
    const QVariant value = incrementOrCreate(ctx.db, {table, key, add, QStringLiteral("secuencia")}, {campoid},
                                             QStringLiteral("INSERT INTO id (campoid, secuencia) VALUES (?, 1)"));
    tx.commit();
    return value.toInt();
}

}  // namespace quorbit
