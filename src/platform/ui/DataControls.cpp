/*
 * Keeps widgets and the current row of a data set in step, in both directions. Signals of the data
 * set lead to fill, which writes row values into the widgets; signals of the widgets lead to
 * setField or moveTo, wrapped in run so that errors become messages. The shared flag m_filling
 * separates the two directions: while it is set, changes in check boxes, combo boxes and grids are
 * not taken as user input. m_source protects the edit being typed in, and m_refusedIn keeps a
 * refused row from repeating its message at each key.
 */
#include "platform/ui/DataControls.h"

#include <QLocale>

#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTableWidget>

namespace quorbit {

namespace {

enum class Kind { Edit, Secret, Check, Combo, Grid };

// Finds a column by name without regard to case; null when the table does not define it, which
// callers must allow for.
const ColumnDef* columnOf(const DataSet& ds, const QString& column)
{
    for (const ColumnDef& c : ds.table().columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool IsNumberColumn(const ColumnDef* column)
{
    if (!column)
        return false;
    switch (column->type) {
    case ColumnType::Integer:
    case ColumnType::BigInt:
    case ColumnType::Money:
    case ColumnType::Decimal:
    case ColumnType::Float:
        return true;
    default:
        return false;
    }
}

// The text a control shows for a column's value: dates as "dd/MM/yyyy", numbers
// without the padding of their scale, texts without the padding of CHAR columns.
QString displayText(const DataSet& ds, const Row& row, const QString& column)
{
    const QVariant value = row.valueOf(column);
    if (!value.isValid() || value.isNull())
        return {};
    const ColumnDef* def = columnOf(ds, column);
    // A column outside the table definition counts as text, but a date in it is still recognised
    // by the type of the value itself.
    const ColumnType type = def ? def->type : ColumnType::Text;
    if (type == ColumnType::Date || type == ColumnType::DateTime || value.typeId() == QMetaType::QDate
        || value.typeId() == QMetaType::QDateTime) {
        const QDate date = row.date(column);
        if (date.isValid())
            return date.toString(QStringLiteral("dd/MM/yyyy"));
    }
    if (type == ColumnType::Money || type == ColumnType::Decimal || type == ColumnType::Float) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // The number is always written with decimals, so the pattern strips zeros only after a
        // point: 100 becomes "100.00" and then "100", and 10.5 becomes "10.50" and then "10.5".
        // Without decimals, "100" would be cut down to "1".
        if (ok)
            return QString::number(number, 'f', def && def->scale > 0 ? def->scale : 2)
                .remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    }
    return row.text(column);
}

}  // namespace

// What one bound widget needs to be filled and read. The signal handlers keep raw pointers to it,
// so it stays allocated until the DataControls is destroyed; the widget is held by a QPointer and
// may go earlier.
struct DataControls::Binding {
    Kind kind = Kind::Edit;
    QPointer<QWidget> widget;
    QString column;  // lower case
    bool upperCase = false;
    QString checked, unchecked;
    QList<std::pair<QString, QString>> choices;
    QList<std::pair<QString, QString>> gridColumns;
    // A secret's stored value before the user started typing on this row, so that
    // emptying the edit again leaves it as it was.
    bool secretTouched = false;
    QVariant secretOriginal;
};

DataControls::DataControls(DataSet& dataSet, QObject* parent)
    : QObject(parent)
    , m_dataSet(dataSet)
{
    // Another row means a new attempt, so an earlier refusal is forgotten before the controls are
    // filled.
    connect(&dataSet, &DataSet::currentChanged, this, [this] {
        m_refusedIn = nullptr;
        refreshControls();
    });
    connect(&dataSet, &DataSet::stateChanged, this, [this] { m_refusedIn = nullptr; });
    connect(&dataSet, &DataSet::fieldChanged, this, [this](const QString& column) {
        // A grid is filled on a change to whichever column, since it may show it; other controls
        // only when the name equals their lower-case column.
        for (Binding* b : std::as_const(m_bindings))
            if (b->kind == Kind::Grid || b->column == column)
                fill(*b);
    });
}

DataControls::DataControls(DataSet& dataSet, Prompt& prompt, QObject* parent)
    : DataControls(dataSet, parent)
{
    m_prompt = &prompt;
}

DataControls::~DataControls()
{
    qDeleteAll(m_bindings);
}

// Runs an action and tells whether it finished. With a prompt the user sees the error; without one
// a UserError only goes to the log, and exceptions other than the two kinds caught here pass on to
// the caller.
bool DataControls::run(const std::function<void()>& action)
{
    if (m_prompt)
        return RunAction(*m_prompt, action);
    try {
        action();
        return true;
    } catch (const UserError& e) {
        qWarning("%s", qPrintable(e.text()));
    } catch (const SilentAbort&) {
    }
    return false;
}

void DataControls::change(Binding& binding, const std::function<void()>& action)
{
    // Read before the action runs, because setField may itself put the data set into its edit
    // state.
    const bool starting = !m_dataSet.isEditing();
    // After a refusal in this same widget the action is skipped and only the stored value is put
    // back, so typing five letters into a locked row shows one message, not five.
    if (!(starting && m_refusedIn && m_refusedIn == binding.widget)) {
        // Only a failure to enter the edit state goes further. If the row is already being edited,
        // a failed write leaves the user's entry in the control.
        if (run(action) || !starting || m_dataSet.isEditing())
            return;
        m_refusedIn = binding.widget;
    }
    // The row was not changed: the control shows what is stored.
    QWidget* const source = m_source;
    // Cleared so that fill overwrites even the edit being typed in, then restored for the handler
    // that set it.
    m_source = nullptr;
    fill(binding);
    m_source = source;
}

void DataControls::bind(QLineEdit* edit, const QString& column, bool upperCase, const QString& caption)
{
    auto* b = new Binding;
    b->kind = Kind::Edit;
    b->widget = edit;
    b->column = column.toLower();
    b->upperCase = upperCase;
    m_bindings << b;
    if (!caption.isEmpty())
        m_dataSet.setCaption(column, caption);
    // Only boxes of number columns are watched for losing the focus; the other edits never reach
    // leaveNumberBox.
    if (IsNumberColumn(columnOf(m_dataSet, column)))
        edit->installEventFilter(this);
    // textEdited is emitted for the user's typing and not for setText, so neither fill nor the
    // upper-case rewrite below calls this handler again.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, b](const QString& typed) {
        QString text = typed;
        if (b->upperCase && text != text.toUpper()) {
            // setText moves the cursor to the end, so its place is kept for a letter typed in the
            // middle of the text.
            const int cursor = edit->cursorPosition();
            text = text.toUpper();
            edit->setText(text);
            edit->setCursorPosition(cursor);
        }
        // Writing the field can signal fieldChanged, which fills this same edit; m_source makes
        // fill leave its text alone. Otherwise "1." in a number box could be rewritten as "1"
        // before the decimals are typed.
        m_source = edit;
        change(*b, [&] { m_dataSet.setField(b->column, text); });
        m_source = nullptr;
    });
    fill(*b);
}

bool DataControls::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and still goes on to the base class, so the edit handles its loss
    // of focus as usual.
    if (event->type() == QEvent::FocusOut && !m_filling && !m_leaving) {
        // A message box or another window taking the focus for a while is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (Binding* b : std::as_const(m_bindings))
                if (b->kind == Kind::Edit && b->widget == watched) {
                    leaveNumberBox(*b);
                    break;
                }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Checks the typed text of a number box as the cursor leaves it. The value was already passed to
// setField key by key; here checkTyped decides whether the finished text is acceptable, and a
// refusal brings the cursor back.
void DataControls::leaveNumberBox(Binding& binding)
{
    auto* edit = static_cast<QLineEdit*>(binding.widget.data());
    // Only a value typed on this row is read: what the row holds was read before.
    if (!edit || !m_dataSet.isEditing() || !m_dataSet.changedColumns().contains(binding.column))
        return;
    const QString typed = edit->text();
    // Stays set until the method returns, which covers the setFocus below. When the cursor goes
    // from box A to box B and A is refused, B loses the focus again and would otherwise be checked
    // as well.
    const QScopedValueRollback<bool> leaving(m_leaving, true);
    const bool read = run([&] {
        try {
            m_dataSet.checkTyped(binding.column, typed);
        } catch (const Refusal&) {
            throw;
        } catch (const UserError& e) {
            // Turned into a Refusal so that the prompt shows it as a warning instead of a
            // cancelled process.
            throw Refusal(e.text()).withFocus(edit->objectName());
        }
    });
    if (!read)
        edit->setFocus();
}

void DataControls::bindSecret(QLineEdit* edit, const QString& column)
{
    auto* b = new Binding;
    b->kind = Kind::Secret;
    b->widget = edit;
    b->column = column.toLower();
    m_bindings << b;
    edit->setEchoMode(QLineEdit::Password);
    edit->clear();
    connect(edit, &QLineEdit::textEdited, this, [this, b](const QString& text) {
        // The stored value is taken once, before the first key is written. Typing "ab" and
        // deleting both letters therefore writes back the old value and not an empty one.
        if (!b->secretTouched) {
            b->secretOriginal = m_dataSet.field(b->column);
            b->secretTouched = true;
        }
        m_filling = true;
        run([&] { m_dataSet.setField(b->column, text.isEmpty() ? b->secretOriginal : QVariant(text)); });
        m_filling = false;
    });
}

void DataControls::bind(QCheckBox* box, const QString& column, const QString& checked, const QString& unchecked)
{
    auto* b = new Binding;
    b->kind = Kind::Check;
    b->widget = box;
    b->column = column.toLower();
    b->checked = checked;
    b->unchecked = unchecked;
    m_bindings << b;
    connect(box, &QCheckBox::toggled, this, [this, b](bool on) {
        // toggled is also emitted when fill calls setChecked, and that must not be written back to
        // the row.
        if (m_filling)
            return;
        // Set during the write as well, so that putting the stored value back after a refusal does
        // not start a second write.
        m_filling = true;
        change(*b, [&] { m_dataSet.setField(b->column, on ? b->checked : b->unchecked); });
        m_filling = false;
    });
    fill(*b);
}

void DataControls::bind(QComboBox* box, const QString& column, const QList<std::pair<QString, QString>>& choices)
{
    auto* b = new Binding;
    b->kind = Kind::Combo;
    b->widget = box;
    b->column = column.toLower();
    m_bindings << b;
    // activated comes from a choice by the user, not from setCurrentIndex; the item's data holds
    // the stored value and its text the caption.
    connect(box, &QComboBox::activated, this, [this, box, b](int index) {
        if (m_filling || index < 0)
            return;
        m_filling = true;
        change(*b, [&] { m_dataSet.setField(b->column, box->itemData(index).toString()); });
        m_filling = false;
    });
    // Finds the box through m_bindings, so the binding has to be in the list by now; it also shows
    // the row's value.
    setChoices(box, choices);
}

void DataControls::setChoices(QComboBox* box, const QList<std::pair<QString, QString>>& choices)
{
    for (Binding* b : std::as_const(m_bindings)) {
        if (b->kind != Kind::Combo || b->widget != box)
            continue;
        b->choices = choices;
        // The earlier value is restored instead of false, because this may run inside another fill
        // that still needs the flag.
        const bool wasFilling = m_filling;
        m_filling = true;
        box->clear();
        for (const auto& [value, caption] : choices)
            box->addItem(caption, value);
        m_filling = wasFilling;
        fill(*b);
    }
}

void DataControls::bindGrid(QTableWidget* grid, const QList<std::pair<QString, QString>>& columns, bool editable)
{
    auto* b = new Binding;
    b->kind = Kind::Grid;
    b->widget = grid;
    b->gridColumns.clear();
    for (const auto& [column, caption] : columns)
        b->gridColumns.append({column.toLower(), caption});
    m_bindings << b;
    grid->setColumnCount(int(columns.size()));
    QStringList captions;
    for (const auto& c : columns)
        captions << c.second;
    grid->setHorizontalHeaderLabels(captions);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    connect(grid, &QTableWidget::currentCellChanged, this, [this, b](int row, int, int previousRow, int) {
        // Moves made by fillGrid and moves within the same row do not concern the data set.
        if (m_filling || row == previousRow || row < 0)
            return;
        gridMoved(*b, row);
    });
    connect(grid, &QTableWidget::itemChanged, this, [this, b, grid](QTableWidgetItem* item) {
        if (m_filling || !item)
            return;
        // During an insert the new row is drawn after the stored ones, at index count(). Edits in
        // a row other than the current one are ignored, since setField writes to the current row
        // only.
        const int current = m_dataSet.state() == DataSetState::Insert ? m_dataSet.count() : m_dataSet.position();
        if (item->row() != current || item->column() >= b->gridColumns.size())
            return;
        const QString column = b->gridColumns.at(item->column()).first;
        const QString text = item->text();
        run([&] { m_dataSet.setField(column, text); });
        Q_UNUSED(grid);
    });
    fill(*b);
}

void DataControls::gridMoved(Binding& binding, int row)
{
    const bool inserting = m_dataSet.state() == DataSetState::Insert;
    // The cursor is on the row being inserted, which the data set does not count yet, so there is
    // nothing to move to.
    if (inserting && row == m_dataSet.count())
        return;
    run([&] { m_dataSet.moveTo(row); });
    // A refused move, or one that a post re-ordered, shows where the data set is.
    fill(binding);
}

void DataControls::refreshControls()
{
    for (Binding* b : std::as_const(m_bindings)) {
        // Reset before fill, which then empties the edit; the next key takes the stored value of
        // the row now shown.
        if (b->kind == Kind::Secret)
            b->secretTouched = false;
        fill(*b);
    }
}

// Writes the current row into one control with m_filling set, so the widget's own signals are
// ignored. It does nothing once the widget is gone, and the casts rely on bind having stored the
// kind that matches the widget.
void DataControls::fill(Binding& b)
{
    if (!b.widget)
        return;
    const bool wasFilling = m_filling;
    m_filling = true;
    const Row row = m_dataSet.current();
    switch (b.kind) {
    case Kind::Edit: {
        auto* edit = static_cast<QLineEdit*>(b.widget.data());
        const QString text = shown(row, b.column);
        // The edit being typed in keeps its text and cursor: its text is the value.
        if (edit != m_source && edit->text() != text)
            edit->setText(text);
        break;
    }
    case Kind::Secret: {
        // Never shown back: the edit only ever holds what the user types on this row.
        auto* edit = static_cast<QLineEdit*>(b.widget.data());
        if (!b.secretTouched)
            edit->clear();
        break;
    }
    case Kind::Check: {
        auto* box = static_cast<QCheckBox*>(b.widget.data());
        // A value other than the checked one, including an empty one, shows as unchecked.
        box->setChecked(row.text(b.column).compare(b.checked, Qt::CaseInsensitive) == 0);
        break;
    }
    case Kind::Combo: {
        auto* box = static_cast<QComboBox*>(b.widget.data());
        // findData gives -1 for a value that is not among the choices, which leaves the box with
        // nothing selected.
        box->setCurrentIndex(box->findData(row.text(b.column)));
        break;
    }
    case Kind::Grid:
        fillGrid(b);
        break;
    }
    m_filling = wasFilling;
}

void DataControls::setDisplayFormat(const QString& column, const QString& format)
{
    m_formats.insert(column.toLower(), format);
    refreshControls();
}

// Gives the text of a value for edits and grid cells alike. A column with a display format uses it
// if its value reads as a number; otherwise displayText decides.
QString DataControls::shown(const Row& row, const QString& column) const
{
    const auto format = m_formats.constFind(column.toLower());
    if (format != m_formats.constEnd()) {
        const QVariant value = row.valueOf(column);
        if (!value.isValid() || value.isNull())
            return {};
        bool ok = false;
        const double number = value.toString().remove(QLatin1Char(',')).toDouble(&ok);
        if (ok) {
            const int point = format->indexOf(QLatin1Char('.'));
            // Counts the characters after the point: "#,0.00" has six with the point at index 3,
            // giving 2 decimals, so 1234.5 shows as "1,234.50". "#,0" has no point and gives 0.
            const int decimals = point < 0 ? 0 : int(format->size()) - point - 1;
            QLocale english(QLocale::English);
            if (!format->contains(QLatin1Char(',')))
                english.setNumberOptions(QLocale::OmitGroupSeparator);
            return english.toString(number, 'f', decimals);
        }
    }
    return displayText(m_dataSet, row, column);
}

void DataControls::fillGrid(Binding& b)
{
    auto* grid = static_cast<QTableWidget*>(b.widget.data());
    const bool inserting = m_dataSet.state() == DataSetState::Insert;
    // A pending insert adds one row at the end: with three stored rows the grid has four, and
    // index 3 is the current one.
    const int rows = m_dataSet.count() + (inserting ? 1 : 0);
    if (grid->rowCount() != rows)
        grid->setRowCount(rows);
    const int current = inserting ? m_dataSet.count() : m_dataSet.position();
    for (int r = 0; r < rows; ++r) {
        // The current row is read through current(), which also serves the insert row, for which
        // rowAt has no index.
        const Row row = r == current ? m_dataSet.current() : m_dataSet.rowAt(r);
        for (int c = 0; c < b.gridColumns.size(); ++c) {
            const QString text = shown(row, b.gridColumns.at(c).first);
            QTableWidgetItem* item = grid->item(r, c);
            if (!item)
                grid->setItem(r, c, new QTableWidgetItem(text));
            else if (item->text() != text)
                item->setText(text);
        }
    }
    // Brings the grid's cursor to the data set's row, keeping its column, or column 0 when no cell
    // was current. With no current row the cursor is left alone. fill has m_filling set here, so
    // this does not come back as a move by the user.
    if (current >= 0 && grid->currentRow() != current)
        grid->setCurrentCell(current, qMax(0, grid->currentColumn()));
}

}  // namespace quorbit
