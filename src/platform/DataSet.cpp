#include "platform/DataSet.h"

#include "platform/Errors.h"
#include "platform/TypedNumber.h"

#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QSet>

#include <cmath>

namespace quorbit {

namespace {

QStringList lowerCased(const QStringList& names)
{
    QStringList out;
    out.reserve(names.size());
    for (const QString& n : names)
        out << n.toLower();
    return out;
}

// Two column values are the same when both are NULL, or their texts match once the
// padding of CHAR columns is dropped; numbers compare by value ("18" and 18.0).
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    bool aNumber = false, bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    if (aNumber && bNumber)
        return x == y;
    return Row({{QStringLiteral("v"), a}}).text(QStringLiteral("v")) == Row({{QStringLiteral("v"), b}}).text(QStringLiteral("v"));
}

const ColumnDef* findColumn(const TableDef& table, const QString& column)
{
    for (const ColumnDef& c : table.columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// What a control typed (a text) as the column's type binds it: an empty text of a
// number or date column is NULL, a date is read as "dd/MM/yyyy" or "yyyy-MM-dd", and
// anything that is not a number or date is refused before it reaches the database.
QVariant typedValue(const ColumnDef& column, const QVariant& value, const QString& caption)
{
    const QString named = caption.isEmpty() ? column.name : QLatin1Char('"') + caption + QLatin1Char('"');
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString().trimmed();
    const bool textColumn = column.type == ColumnType::Text || column.type == ColumnType::Char
                            || column.type == ColumnType::Memo || column.type == ColumnType::Blob
                            || column.type == ColumnType::Time;
    if (text.isEmpty() && !textColumn)
        return {};
    bool ok = false;
    switch (column.type) {
    case ColumnType::Integer:
    case ColumnType::BigInt: {
        // A typed number read the one strict way; a count has no decimals.
        const std::optional<QString> plain = PlainTypedNumber(text);
        const qlonglong n = plain ? plain->toLongLong(&ok) : 0;
        if (!ok)
            throw UserError(QStringLiteral("El valor «%1» de %2 no es un número entero.").arg(text, named));
        return n;
    }
    case ColumnType::Money:
    case ColumnType::Decimal:
    case ColumnType::Float: {
        // A typed number read the one strict way: a number shown with its thousands
        // grouped ("1,500.00") reads back as typed; "1,00", "1e5" are no numbers.
        const std::optional<QString> plain = PlainTypedNumber(text);
        const double n = plain ? QLocale::c().toDouble(*plain, &ok) : 0;
        if (!ok)
            throw UserError(QStringLiteral("El valor «%1» de %2 no es un número.").arg(text, named));
        // What the column cannot hold is refused here, not by the database (SQLite
        // would store 1.0e+26 in a NUMERIC(18,2) column): beyond the range of an
        // amount, as every box and grid cell refuses it, or beyond the whole digits of
        // a NUMERIC(p,s) column.
        TypedAmountIfNumber(*plain);
        if (column.type == ColumnType::Decimal && column.size > column.scale
            && std::fabs(n) >= std::pow(10.0, column.size - column.scale))
            throw UserError(QStringLiteral("Monto fuera de rango."));
        return n;
    }
    case ColumnType::Date:
    case ColumnType::DateTime: {
        QDate date = QDate::fromString(text.left(10), QStringLiteral("dd/MM/yyyy"));
        if (!date.isValid())
            date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            throw UserError(QStringLiteral("La fecha «%1» de %2 no es válida.").arg(text, named));
        if (column.type == ColumnType::DateTime)
            return QDateTime(date, QTime(0, 0));
        return date;
    }
    default:
        return value;
    }
}

}  // namespace

struct DataSet::Private {
    Database& db;
    TableDef table;
    QStringList keys;
    QString sql;
    QVariantList params;
    QPointer<DataSet> master;
    QList<std::pair<QString, QString>> links;  // detail column, master column
    QList<QPointer<DataSet>> details;
    bool open = false;
    DataSetState state = DataSetState::Inactive;
    QList<Row> rows;
    int position = -1;
    Row edited;            // the row being inserted or edited
    QSet<QString> changed; // columns set while editing
    QHash<QString, QString> captions;  // lower-case column -> the caption of its box
    QMetaObject::Connection masterConnection;

    Private(Database& database, const TableDef& t) : db(database), table(t) {}

    // The rows of the query, with the master's current values after its own.
    void read()
    {
        QVariantList bound = params;
        if (master) {
            const Row masterRow = master->current();
            for (const auto& link : std::as_const(links))
                bound << masterRow.value(link.second);
        }
        rows = db.rows(sql.isEmpty() ? QStringLiteral("SELECT * FROM %1").arg(table.name) : sql, bound);
    }

    int find(const Row& values) const
    {
        for (int i = 0; i < rows.size(); ++i) {
            bool match = true;
            for (auto it = values.cbegin(); it != values.cend() && match; ++it)
                match = sameValue(rows.at(i).value(it.key().toLower()), it.value());
            if (match)
                return i;
        }
        return -1;
    }

    // A change in progress here or in a detail is posted before the current row changes,
    // as a data-aware window does; a failing post leaves everything where it was.
    void postPending(DataSet& self)
    {
        postDetails();
        self.post();
    }

    // The details follow the current row: their pending changes are posted before it
    // changes, never dropped with the rows read again.
    void postDetails()
    {
        for (const QPointer<DataSet>& detail : std::as_const(details))
            if (detail && detail->isEditing())
                detail->post();
    }

    Row keyOf(const Row& row) const
    {
        Row key;
        for (const QString& k : keys)
            key.insert(k, row.value(k));
        return key;
    }
};

DataSet::DataSet(Database& db, const TableDef& table, QStringList keyColumns, QObject* parent)
    : QObject(parent)
    , d(new Private(db, table))
{
    d->keys = lowerCased(keyColumns.isEmpty() ? table.primaryKey : keyColumns);
}

DataSet::~DataSet()
{
    if (d->master)
        d->master->d->details.removeAll(QPointer<DataSet>(this));
    delete d;
}

const TableDef& DataSet::table() const { return d->table; }
QStringList DataSet::keyColumns() const { return d->keys; }

void DataSet::setQuery(const QString& sql, const QVariantList& params)
{
    d->sql = sql;
    d->params = params;
}

void DataSet::setParams(const QVariantList& params) { d->params = params; }

void DataSet::setMaster(DataSet* master, const QList<std::pair<QString, QString>>& detailToMaster)
{
    if (d->master) {
        d->master->d->details.removeAll(QPointer<DataSet>(this));
        disconnect(d->masterConnection);
    }
    d->master = master;
    d->links.clear();
    for (const auto& [detail, masterColumn] : detailToMaster)
        d->links.append({detail.toLower(), masterColumn.toLower()});
    if (!master)
        return;
    master->d->details.append(this);
    // The master has moved or read its rows again: this data set follows it. A pending
    // change here was posted by the master before it moved.
    d->masterConnection = connect(master, &DataSet::currentChanged, this, [this] {
        if (d->open)
            open();
    });
}

void DataSet::open()
{
    d->read();
    d->open = true;
    d->state = DataSetState::Browse;
    d->edited.clear();
    d->changed.clear();
    d->position = d->rows.isEmpty() ? -1 : 0;
    emit stateChanged();
    emit currentChanged();
}

void DataSet::close()
{
    if (!d->open)
        return;
    d->open = false;
    d->state = DataSetState::Inactive;
    d->rows.clear();
    d->position = -1;
    d->edited.clear();
    d->changed.clear();
    emit stateChanged();
    emit currentChanged();
}

void DataSet::refresh()
{
    if (!d->open) {
        open();
        return;
    }
    d->postDetails();
    cancel();
    const Row key = d->position >= 0 ? d->keyOf(d->rows.at(d->position)) : Row();
    const int oldPosition = d->position;
    open();
    if (!key.isEmpty() && !d->keys.isEmpty() && locate(key))
        return;
    if (!d->rows.isEmpty() && oldPosition > 0)
        moveTo(qMin(oldPosition, int(d->rows.size()) - 1));
}

bool DataSet::isOpen() const { return d->open; }
DataSetState DataSet::state() const { return d->state; }
bool DataSet::isEditing() const { return d->state == DataSetState::Insert || d->state == DataSetState::Edit; }
int DataSet::count() const { return int(d->rows.size()); }
int DataSet::position() const { return d->position; }
bool DataSet::isEmpty() const { return d->rows.isEmpty(); }
bool DataSet::atFirst() const { return d->position <= 0; }
bool DataSet::atLast() const { return d->position >= int(d->rows.size()) - 1; }

// Posting reads the rows again and stays on the row written, so each move is taken
// from where the post left the data set.
void DataSet::first()
{
    d->postPending(*this);
    moveTo(0);
}

void DataSet::prior()
{
    d->postPending(*this);
    moveTo(d->position - 1);
}

void DataSet::next()
{
    d->postPending(*this);
    moveTo(d->position + 1);
}

void DataSet::last()
{
    d->postPending(*this);
    moveTo(int(d->rows.size()) - 1);
}

void DataSet::moveTo(int position)
{
    if (!d->open)
        return;
    d->postPending(*this);
    if (d->rows.isEmpty())
        return;
    position = qBound(0, position, int(d->rows.size()) - 1);
    if (position == d->position)
        return;
    d->position = position;
    emit currentChanged();
}

bool DataSet::locate(const Row& values)
{
    d->postPending(*this);
    const int found = d->find(values);
    if (found >= 0)
        moveTo(found);
    return found >= 0;
}

void DataSet::insert()
{
    if (!d->open)
        throw UserError(QStringLiteral("La tabla %1 no está abierta.").arg(d->table.name));
    d->postPending(*this);
    if (beforeInsert)
        beforeInsert();
    Row row;
    if (d->master) {
        const Row masterRow = d->master->current();
        for (const auto& [detail, masterColumn] : d->links)
            row.insert(detail, masterRow.value(masterColumn));
    }
    if (onNewRecord)
        onNewRecord(row);
    Row lowered;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        lowered.insert(it.key().toLower(), it.value());
    d->edited = lowered;
    d->changed = QSet<QString>(lowered.keyBegin(), lowered.keyEnd());
    d->state = DataSetState::Insert;
    emit stateChanged();
    emit currentChanged();
}

void DataSet::edit()
{
    if (!d->open)
        throw UserError(QStringLiteral("La tabla %1 no está abierta.").arg(d->table.name));
    if (isEditing())
        return;
    if (d->position < 0) {
        insert();
        return;
    }
    if (beforeEdit)
        beforeEdit(d->rows.at(d->position));
    d->edited = d->rows.at(d->position);
    d->changed.clear();
    d->state = DataSetState::Edit;
    emit stateChanged();
}

void DataSet::post()
{
    if (!isEditing())
        return;
    d->postDetails();
    if (beforePost)
        beforePost(d->edited, d->state);
    // Only the table's own columns are written (a query may join others), and on an
    // edit only those the user changed.
    Row values;
    for (auto it = d->edited.cbegin(); it != d->edited.cend(); ++it) {
        const ColumnDef* column = findColumn(d->table, it.key());
        if (!column)
            continue;
        if (d->state == DataSetState::Edit && !d->changed.contains(it.key()))
            continue;
        if (d->state == DataSetState::Insert && d->table.identityKey && !d->table.columns.empty()
            && it.key() == d->table.columns.front().name.toLower() && (it.value().isNull() || !it.value().isValid()))
            continue;
        values.insert(it.key(), typedValue(*column, it.value(), d->captions.value(it.key())));
    }
    Row written = d->edited;
    if (d->state == DataSetState::Edit && values.isEmpty() && !onWrite) {
        d->state = DataSetState::Browse;
        d->edited.clear();
        emit stateChanged();
        return;
    }
    {
        Transaction tx(d->db);
        // A failing statement must not spoil a transaction that the caller began.
        Savepoint sp(d->db);
        const Row key = d->state == DataSetState::Edit ? d->keyOf(d->rows.at(d->position)) : Row();
        if (onWrite) {
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                written.insert(it.key(), it.value());
            onWrite(written, d->state, key);
        } else if (d->state == DataSetState::Insert) {
            d->db.insert(d->table, values);
        } else {
            if (d->keys.isEmpty())
                throw UserError(QStringLiteral("La tabla %1 no tiene clave para modificar la fila.").arg(d->table.name));
            const int changedRows = d->db.update(d->table, key, values);
            if (changedRows == 0)
                throw UserError(QStringLiteral("La fila ya no existe en la tabla %1.").arg(d->table.name));
        }
        sp.release();
        tx.commit();
    }
    d->state = DataSetState::Browse;
    d->edited.clear();
    d->changed.clear();
    if (afterPost)
        afterPost(written);
    // Read the rows again and stay on the row written, wherever the order puts it.
    const int oldPosition = d->position;
    d->read();
    d->position = d->rows.isEmpty() ? -1 : qBound(0, oldPosition, int(d->rows.size()) - 1);
    const int found = d->keys.isEmpty() ? -1 : d->find(d->keyOf(written));
    if (found >= 0)
        d->position = found;
    emit stateChanged();
    emit currentChanged();
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    d->postDetails();
    d->state = DataSetState::Browse;
    d->edited.clear();
    d->changed.clear();
    emit stateChanged();
    // The controls show the row as it was read; after an insert, the row it came from.
    emit currentChanged();
}

void DataSet::remove()
{
    if (!d->open)
        return;
    if (d->state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (d->position < 0)
        return;
    if (d->keys.isEmpty())
        throw UserError(QStringLiteral("La tabla %1 no tiene clave para borrar la fila.").arg(d->table.name));
    d->postDetails();
    if (beforeDelete)
        beforeDelete(d->rows.at(d->position));
    const Row key = d->keyOf(d->rows.at(d->position));
    QStringList where;
    QVariantList values;
    for (auto it = key.cbegin(); it != key.cend(); ++it) {
        where << QStringLiteral("%1 = ?").arg(it.key());
        values << it.value();
    }
    {
        Transaction tx(d->db);
        Savepoint sp(d->db);
        if (onDelete)
            onDelete(d->rows.at(d->position));
        else
            d->db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(d->table.name, where.join(QStringLiteral(" AND "))),
                          values);
        sp.release();
        tx.commit();
    }
    const int oldPosition = d->position;
    d->state = DataSetState::Browse;
    d->edited.clear();
    d->changed.clear();
    open();
    if (!d->rows.isEmpty() && oldPosition > 0)
        moveTo(qMin(oldPosition, int(d->rows.size()) - 1));
}

Row DataSet::current() const
{
    if (isEditing())
        return d->edited;
    if (d->position < 0 || d->position >= d->rows.size())
        return {};
    return d->rows.at(d->position);
}

Row DataSet::rowAt(int position) const
{
    if (position < 0 || position >= d->rows.size())
        return {};
    return d->rows.at(position);
}

QVariant DataSet::field(const QString& column) const { return current().value(column.toLower()); }

QStringList DataSet::changedColumns() const
{
    QStringList columns(d->changed.cbegin(), d->changed.cend());
    columns.sort();
    return columns;
}

void DataSet::setField(const QString& column, const QVariant& value)
{
    const QString name = column.toLower();
    if (!isEditing()) {
        if (!d->open)
            throw UserError(QStringLiteral("La tabla %1 no está abierta.").arg(d->table.name));
        if (sameValue(field(name), value))
            return;
        edit();
    }
    d->edited.insert(name, value);
    d->changed.insert(name);
    emit fieldChanged(name);
}

void DataSet::setCaption(const QString& column, const QString& caption)
{
    d->captions.insert(column.toLower(), caption);
}

void DataSet::checkTyped(const QString& column, const QVariant& value) const
{
    if (const ColumnDef* def = findColumn(d->table, column))
        typedValue(*def, value, d->captions.value(column.toLower()));
}

}  // namespace quorbit
