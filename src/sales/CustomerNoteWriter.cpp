/*
 * Completes and stores customer notes. Both entry points open a Transaction, finish the number,
 * reference and dates in the caller's own Row, then write a copy cut down to the table's columns.
 * The commit comes last, so the counter and the note are kept together.
 */
#include "sales/CustomerNoteWriter.h"

#include "schema/BaseSchema.h"
#include "session/DocumentNumbering.h"

#include <QDate>
#include <QDateTime>

namespace quorbit {

namespace {

const QString kTable = QStringLiteral("nota_cliente");

// A date column kept without its time; a value that is no date stays as it is.
void keepDateOnly(Row& note, const QString& column)
{
    // An absent column stays absent, so a partial update does not write it.
    if (!note.contains(column))
        return;
    const QVariant v = note.value(column);
    if (v.typeId() == QMetaType::QDateTime)
        note.insert(column, v.toDateTime().date());
}

// The number and the reference every note keeps, taken inside the caller's transaction.
void numberAndReference(SessionContext ctx, Row& note)
{
    if (note.value(QStringLiteral("ncl_codigo")).toLongLong() < 1)
        note.insert(QStringLiteral("ncl_codigo"), NextSequenceValue(ctx, QStringLiteral("CRM"), true));
    // Runs after the numbering because the reference is built from the number. A reference of
    // spaces only counts as blank; any other text is kept.
    if (note.contains(QStringLiteral("ncl_referencia")) && note.text(QStringLiteral("ncl_referencia")).trimmed().isEmpty())
        note.insert(QStringLiteral("ncl_referencia"), note.text(QStringLiteral("status_notaid")).trimmed() + QLatin1Char('-')
                                                          + note.text(QStringLiteral("ncl_codigo")).trimmed());
    keepDateOnly(note, QStringLiteral("ncl_fecha"));
    keepDateOnly(note, QStringLiteral("ncl_fecha_relacion"));
}

// Drops the keys that are not columns of the table, so a caller's row may carry extra values.
Row tableColumns(const Row& note)
{
    const TableDef& table = BaseTable(kTable);
    Row values;
    for (auto it = note.cbegin(); it != note.cend(); ++it)
        if (FindColumn(table, it.key()))
            values.insert(it.key(), it.value());
    return values;
}

}  // namespace

void InsertCustomerNote(SessionContext ctx, Row& note)
{
    Transaction tx(ctx.db);
    // These replace whatever the caller put in the row.
    note.insert(QStringLiteral("cia_codigo"), ctx.session.CurrentCompany);
    note.insert(QStringLiteral("ncl_estado"), QStringLiteral("A"));
    note.insert(QStringLiteral("usr_codigo"), ctx.session.CurrentUser);
    // numberAndReference completes a blank reference only when the column is present, so a missing
    // one is added empty first.
    if (!note.contains(QStringLiteral("ncl_referencia")))
        note.insert(QStringLiteral("ncl_referencia"), QString());
    numberAndReference(ctx, note);
    ctx.db.insert(BaseTable(kTable), tableColumns(note));
    tx.commit();
}

int UpdateCustomerNotes(SessionContext ctx, const Row& match, Row& note)
{
    Transaction tx(ctx.db);
    // A row without `ncl_codigo` must not draw a new number from the counter; only its dates are
    // normalised.
    if (note.contains(QStringLiteral("ncl_codigo")))
        numberAndReference(ctx, note);
    else {
        keepDateOnly(note, QStringLiteral("ncl_fecha"));
        keepDateOnly(note, QStringLiteral("ncl_fecha_relacion"));
    }
    Row values = tableColumns(note);
    // Only the written values lose the company; `match` is used as given, so it is the caller who
    // limits the update to a company.
    values.remove(QStringLiteral("cia_codigo"));
    const int changed = ctx.db.update(BaseTable(kTable), match, values);
    tx.commit();
    return changed;
}

}  // namespace quorbit
