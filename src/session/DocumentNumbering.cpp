#include "session/DocumentNumbering.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"

namespace quorbit {

namespace {

const QString kInvalidType = QStringLiteral("Tipo de documento no valido.");

const QString kIncrementDocument = QStringLiteral(
    "UPDATE secuencia_documentos_loc SET tdo_secuencia = COALESCE(tdo_secuencia, 0) + 1 "
    "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ?");
const QString kReadDocument = QStringLiteral(
    "SELECT * FROM secuencia_documentos_loc WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ?");

// Increments a counter row; when there is none and `insert` is given, creates it with
// the value 1 instead. A workstation creating the same counter at the same moment
// makes the insert fail on the key: the increment is then tried once more. False when
// no row was changed or created.
bool incrementOrCreate(Database& db, const QString& increment, const QVariantList& key, const QString& insert = {})
{
    if (db.execute(increment, key) > 0)
        return true;
    if (insert.isEmpty())
        return false;
    Savepoint savepoint(db);
    try {
        db.execute(insert, key);
        savepoint.release();
        return true;
    } catch (const DatabaseError&) {
        savepoint.rollback();
        if (db.execute(increment, key) > 0)
            return true;
        throw;
    }
}

}  // namespace

NumberingContext NumberingOf(Tfdatamodulo& dm)
{
    return {dm.db(), dm.session(), dm.prompt()};
}

int TakeNextDocumentNumber(NumberingContext ctx, const QString& documentType)
{
    if (documentType.trimmed().isEmpty())
        throw UserError(kInvalidType);
    const QVariantList key{ctx.session.CurrentCompany, ctx.session.CurrentLocation, documentType};
    Transaction tx(ctx.db);
    if (!incrementOrCreate(ctx.db, kIncrementDocument, key)) {
        ctx.prompt.info(QStringLiteral("Secuencia de documento no encontrada.!"));
        throw UserError(QStringLiteral("Secuencia de documento no encontrada."));
    }
    const int number = ctx.db.scalar(
        QStringLiteral("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE cia_codigo = ? AND loc_codigo = ? "
                       "AND tdo_codigo = ?"),
        key).toInt();
    tx.commit();
    return number;
}

int TakeNextDocumentNumber(Tfdatamodulo& dm, const QString& documentType)
{
    return TakeNextDocumentNumber(NumberingOf(dm), documentType);
}

Row AdvanceDocumentSequence(NumberingContext ctx, const QString& documentType, const QString& location, bool take)
{
    if (documentType.trimmed().isEmpty())
        throw UserError(kInvalidType);
    const QString where = location.trimmed().isEmpty() ? ctx.session.CurrentLocation : location;
    const QVariantList key{ctx.session.CurrentCompany, where, documentType};
    const QString notFound = QStringLiteral("STOP!!! Secuencia de documento no encontrada en esta localidad");
    Transaction tx(ctx.db);
    if (take && !incrementOrCreate(ctx.db, kIncrementDocument, key))
        ctx.prompt.refuse(notFound);
    const std::optional<Row> row = ctx.db.row(kReadDocument, key);
    if (!row)
        ctx.prompt.refuse(notFound);
    tx.commit();
    return *row;
}

Row AdvanceDocumentSequence(Tfdatamodulo& dm, const QString& documentType, const QString& location, bool take)
{
    return AdvanceDocumentSequence(NumberingOf(dm), documentType, location, take);
}

int NextFreeInvoiceNumber(NumberingContext ctx, const QString& documentType)
{
    if (documentType.trimmed().isEmpty())
        throw UserError(kInvalidType);
    const Session& s = ctx.session;
    Transaction tx(ctx.db);
    for (;;) {
        const QVariant next = ctx.db.scalar(
            QStringLiteral("SELECT COALESCE(tdo_secuencia, 0) + 1 FROM secuencia_documentos_loc WHERE cia_codigo = ? "
                           "AND loc_codigo = ? AND tdo_codigo = ?"),
            {s.CurrentCompany, s.CurrentLocation, documentType});
        if (!next.isValid())
            throw UserError(QStringLiteral("Secuencia de documento no encontrada."));
        const int candidate = next.toInt();
        const bool used = ctx.db
                              .scalar(QStringLiteral("SELECT COUNT(*) FROM facturas WHERE cia_codigo = ? AND "
                                                     "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                                      {s.CurrentCompany, s.CurrentLocation, documentType, candidate})
                              .toInt() > 0;
        if (!used) {
            tx.commit();
            return candidate;
        }
        AdvanceDocumentSequence(ctx, documentType, QString(), true);
    }
}

int NextFreeInvoiceNumber(Tfdatamodulo& dm, const QString& documentType)
{
    return NextFreeInvoiceNumber(NumberingOf(dm), documentType);
}

int NextSequenceValue(NumberingContext ctx, const QString& code, bool create)
{
    const QVariantList key{ctx.session.CurrentCompany, code};
    Transaction tx(ctx.db);
    const bool done = incrementOrCreate(
        ctx.db,
        QStringLiteral("UPDATE secuencias SET sec_ultimo = COALESCE(sec_ultimo, 0) + 1 WHERE cia_codigo = ? AND "
                       "sec_codigo = ?"),
        key, create ? QStringLiteral("INSERT INTO secuencias (cia_codigo, sec_codigo, sec_ultimo) VALUES (?, ?, 1)")
                    : QString());
    if (!done)
        ctx.prompt.refuse(QStringLiteral("Error buscando la secuencia: ") + code);
    const int value =
        ctx.db.scalar(QStringLiteral("SELECT sec_ultimo FROM secuencias WHERE cia_codigo = ? AND sec_codigo = ?"), key)
            .toInt();
    tx.commit();
    return value;
}

int NextSequenceValue(Tfdatamodulo& dm, const QString& code, bool create)
{
    return NextSequenceValue(NumberingOf(dm), code, create);
}

int NextIdValue(NumberingContext ctx, const QString& campoid)
{
    Transaction tx(ctx.db);
    incrementOrCreate(ctx.db, QStringLiteral("UPDATE id SET secuencia = COALESCE(secuencia, 0) + 1 WHERE campoid = ?"),
                      {campoid}, QStringLiteral("INSERT INTO id (campoid, secuencia) VALUES (?, 1)"));
    const int value = ctx.db.scalar(QStringLiteral("SELECT secuencia FROM id WHERE campoid = ?"), {campoid}).toInt();
    tx.commit();
    return value;
}

int NextIdValue(Tfdatamodulo& dm, const QString& campoid)
{
    return NextIdValue(NumberingOf(dm), campoid);
}

}  // namespace quorbit
