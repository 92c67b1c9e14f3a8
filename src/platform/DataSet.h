#pragma once

#include "platform/Database.h"
#include "platform/Row.h"
#include "platform/TableDef.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>

namespace quorbit {

// The states of a data set, as the navigator and the bound controls see them.
enum class DataSetState {
    Inactive,  // closed
    Browse,    // open, the current row unchanged
    Insert,    // a new row is being entered; post() inserts it
    Edit,      // the current row is being changed; post() updates it by key
};

// A table-backed record set for the setup windows: the rows of one table read by one
// query with bound values, a current row, and the insert and edit states in which a
// row is changed and then posted back to its table by its key. A setup window keeps one
// per table it shows, binds its controls to it, and points the main window's shared
// navigator at the one of the page in view.
//
// Column names are lower case, as `Row` keeps them. Every change reaches the database
// through the table's definition and bound values; post() and remove() join an open
// transaction or run in their own. Failures of the database (a duplicate key, a missing
// required column) come back as `UserError` with the database's text, and the row stays
// in its insert or edit state so that the user can correct it.
class DataSet : public QObject {
    Q_OBJECT
public:
    // `keyColumns` identify a row for update and delete; by default the table's
    // primary key.
    DataSet(Database& db, const TableDef& table, QStringList keyColumns = {}, QObject* parent = nullptr);
    ~DataSet() override;

    const TableDef& table() const;
    QStringList keyColumns() const;

    // The query that lists the rows ("SELECT * FROM t WHERE cia_codigo = ? ORDER BY …")
    // and its bound values. Read by open() and refresh().
    void setQuery(const QString& sql, const QVariantList& params = {});
    void setParams(const QVariantList& params);

    // Master and detail: the rows are those whose detail columns equal the master's
    // current values of the paired master columns, appended to the query's own bound
    // values in pair order (the query ends with "… AND div_codigo = ?" placeholders for
    // them). The rows are read again whenever the master moves, and a new row takes
    // those values.
    void setMaster(DataSet* master, const QList<std::pair<QString, QString>>& detailToMaster);

    void open();
    void close();
    // Reads the rows again (an unposted change is dropped first), staying on the row
    // with the same key when it is still there.
    void refresh();

    bool isOpen() const;
    DataSetState state() const;
    bool isEditing() const;  // Insert or Edit
    int count() const;
    int position() const;    // -1 when there are no rows
    bool isEmpty() const;
    bool atFirst() const;
    bool atLast() const;

    // Moving posts nothing: an unposted change is posted first, as a data-aware window
    // does, and a failing post keeps the data set where it was (the error propagates).
    void first();
    void prior();
    void next();
    void last();
    void moveTo(int position);
    // Moves to the first row whose columns equal the values; false when none does.
    bool locate(const Row& values);

    void insert();  // a new row with the master's values and the defaults (onNewRecord)
    void edit();    // the current row enters the edit state
    void post();    // writes the row; throws UserError
    void cancel();  // drops the change
    void remove();  // deletes the current row by key; throws UserError

    // The current row as edited (empty when there is none).
    Row current() const;
    // The row at a position as read (grids show every row).
    Row rowAt(int position) const;
    QVariant field(const QString& column) const;
    // The columns set since the row entered its insert or edit state (lower case).
    QStringList changedColumns() const;
    // Sets a column of the current row, entering the edit state when browsing, as a
    // data-aware control does when the user types.
    void setField(const QString& column, const QVariant& value);
    // The caption a window shows for a column's box: a typed value that is not of the
    // column's type is refused naming the box as the window shows it ("La fecha «x»
    // de "Fecha" no es válida."); a column without one is named by its name.
    void setCaption(const QString& column, const QString& caption);
    // Reads a value typed for a column as post() will write it: one that is not of the
    // column's type is refused (UserError) with the message post() gives, naming the
    // column's caption. A column of another table passes.
    void checkTyped(const QString& column, const QVariant& value) const;

    // Checks before a new row is started, a row enters the edit state or the current
    // row is deleted; each throws UserError (or Refusal) to refuse, and the data set
    // stays as it was.
    std::function<void()> beforeInsert;
    std::function<void(const Row&)> beforeEdit;
    std::function<void(const Row&)> beforeDelete;
    // The defaults of a new row, set before it shows.
    std::function<void(Row&)> onNewRecord;
    // Checks a row before it is written; throws UserError (or Refusal) to refuse.
    std::function<void(const Row&, DataSetState)> beforePost;
    // After a row was written.
    std::function<void(const Row&)> afterPost;
    // Writes the row in place of the table's insert or update, for rows whose writing is
    // a routine of its own; runs inside post()'s transaction. `key` holds the key of the
    // row as read (empty for a new row); the routine may set columns of `row` (its new
    // key), which post() then stays on.
    std::function<void(Row& row, DataSetState state, const Row& key)> onWrite;
    // Deletes the current row in place of the table's delete; inside remove()'s transaction.
    std::function<void(const Row& row)> onDelete;

signals:
    void stateChanged();                       // opened, closed, browse/insert/edit
    void currentChanged();                     // another row, or the rows were read again
    void fieldChanged(const QString& column);  // setField on the current row

private:
    struct Private;
    Private* d;
};

}  // namespace quorbit
