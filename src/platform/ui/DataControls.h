#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace quorbit {

class DataSet;
class Prompt;
struct Row;

// Data-aware controls: a control bound to a column of a data set shows the current
// row's value whenever the row moves or is read again, and writes what the user
// enters back into the column (which puts the data set into its edit state). A window
// keeps one DataControls per data set it shows.
class DataControls : public QObject {
    Q_OBJECT
public:
    explicit DataControls(DataSet& dataSet, QObject* parent = nullptr);
    // With a prompt, a move that a grid asks for and that fails (the pending change
    // could not be posted) shows its message through the handler wrapper.
    DataControls(DataSet& dataSet, Prompt& prompt, QObject* parent = nullptr);
    ~DataControls() override;

    // A text column; `upperCase` converts what is typed, as the original fields do.
    // `caption` is the box's caption as the window shows it (DataSet::setCaption). The
    // box of a number column refuses a text that is no number when the cursor leaves
    // it, naming its caption, and the cursor goes back into it.
    void bind(QLineEdit* edit, const QString& column, bool upperCase = false, const QString& caption = {});
    // A secret column (a password): entered masked and never shown back; the edit stays
    // empty, and only what the user types is written.
    void bindSecret(QLineEdit* edit, const QString& column);
    // A yes/no column stored as `checked` / `unchecked` ("S"/"N").
    void bind(QCheckBox* box, const QString& column, const QString& checked = QStringLiteral("S"),
              const QString& unchecked = QStringLiteral("N"));
    // A column chosen from a list of (stored value, caption) pairs.
    void bind(QComboBox* box, const QString& column, const QList<std::pair<QString, QString>>& choices);
    // Replaces the choices of a bound combo box (a list read again), showing the row's value.
    void setChoices(QComboBox* box, const QList<std::pair<QString, QString>>& choices);
    // A read-only grid of the data set's rows; `columns` are (column, caption) pairs.
    // Selecting a grid row moves the data set; editing a cell sets the column of the
    // current row.
    void bindGrid(QTableWidget* grid, const QList<std::pair<QString, QString>>& columns, bool editable = true);

    // Shows a number column with a display format: "#,0.00" groups thousands with two
    // decimals, "#,0" without decimals (the digits after the point count). What the
    // user types is read back leniently.
    void setDisplayFormat(const QString& column, const QString& format);

    // Shows the current row in every bound control again.
    void refreshControls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding;
    void fill(Binding& binding);
    void fillGrid(Binding& binding);
    void gridMoved(Binding& binding, int row);
    bool run(const std::function<void()>& action);
    // Writes what the user entered in a control. When the row may not be changed (the
    // data set refuses its edit state) the control shows the stored value again, and
    // the refusal is shown once per attempt: the keys typed on in the same control of
    // the same row are that attempt, and say nothing more.
    void change(Binding& binding, const std::function<void()>& action);
    // Leaving the box of a number column: its text is read as the column's number.
    void leaveNumberBox(Binding& binding);

    DataSet& m_dataSet;
    Prompt* m_prompt = nullptr;
    QList<Binding*> m_bindings;
    QString shown(const Row& row, const QString& column) const;

    QHash<QString, QString> m_formats;  // column -> display format
    bool m_filling = false;
    // A box's text being read as it is left: the cursor sent back to it leaves no other
    // box.
    bool m_leaving = false;
    QWidget* m_source = nullptr;  // the edit whose typing is being written
    // The control whose change the data set refused to edit the current row for;
    // cleared when the row or the data set's state changes.
    QPointer<QWidget> m_refusedIn;
};

}  // namespace quorbit
