/*
 * Builds the boxes, application grid, pending list, buttons and optional journal tab of a
 * receivables window from a policy, and carries the document between these controls and a Receipt.
 * The controls hold the state: document() reads them into a Receipt, a policy rule changes that
 * copy, and writeLine(), writeLines() and writeTotals() put the result back. leaveCell() drives
 * this cycle when the cursor leaves a cell, deleteRow() when a line is removed. The policy's rules
 * and button steps run inside RunAction(), whose result tells whether to go on and where the
 * cursor belongs.
 */
#include "receivables/ui/ReceivableApplicationPanel.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/UpperCaseEdit.h"
#include "receivables/ui/ReceivableJournalGrid.h"
#include "receivables/ui/ReceiptWindowFields.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
// These names serve twice: they find the edit, and they travel as the focus of a refusal, which
// leaveCell() matches to a box again.
const QString kNet = QStringLiteral("editNetoAplicar");
const QString kApplied = QStringLiteral("editaplicado");
const QString kPending = QStringLiteral("editpendienteaplicar");
const QString kAmountToPay = QStringLiteral("editmonto");

bool RightAlignedField(ApplicationField field)
{
    return field == ApplicationField::Number || field == ApplicationField::Instalment || IsAmountField(field);
}

}  // namespace

ReceivableApplicationPanel::ReceivableApplicationPanel(Tfdatamodulo& dm, QWidget& window,
                                                       ApplicationPanelPolicy policy)
    : QObject(&window)
    , m_dm(dm)
    , m_window(window)
    , m_policy(std::move(policy))
    , m_exits(dm.prompt())
{
    // The order matters: the pending list is a child of the m_documents widget that buildGrid()
    // creates, and buildLayout() places the controls of all three earlier steps.
    buildBoxes();
    buildGrid();
    buildPendingList();
    buildLayout();
}

// ---------------------------------------------------------------------------
// Boxes

void ReceivableApplicationPanel::buildBoxes()
{
    for (const ApplicationBox& box : std::as_const(m_policy.boxes)) {
        auto* field = new QLineEdit(&m_window);
        const QString name = QString::fromLatin1(box.name);
        field->setObjectName(name);
        if (box.lookup)
            field->setProperty("tag", 99);  // F5 looks the field up
        // A box that is not typed in is filled by code. ClickFocus keeps it out of the Tab chain
        // while its text can still be selected with the mouse.
        if (!box.typed) {
            field->setReadOnly(true);
            field->setFocusPolicy(Qt::ClickFocus);
        }
        if (box.upperCase)
            MakeUpperCase(field);
        if (box.rightAligned)
            field->setAlignment(Qt::AlignRight);
        m_edits.insert(name, field);
    }
}

// A box this window does not have reads as empty text, and setText() ignores it, so the shared
// steps can name fields that only some windows show.
QString ReceivableApplicationPanel::text(const QString& name) const
{
    const QLineEdit* field = edit(name);
    return field ? field->text().trimmed() : QString();
}

void ReceivableApplicationPanel::setText(const QString& name, const QString& value)
{
    if (QLineEdit* field = edit(name))
        field->setText(value);
}

QWidget* ReceivableApplicationPanel::widget(const QString& name) const
{
    if (QLineEdit* field = edit(name))
        return field;
    // Falls back to any named child of the window, so a refusal can also send the cursor to a
    // control that is no box. The empty name is stopped here because findChild() with a null name
    // matches any child.
    return name.isEmpty() ? nullptr : m_window.findChild<QWidget*>(name);
}

bool ReceivableApplicationPanel::focusField(const QString& name)
{
    QWidget* target = widget(name);
    if (!target)
        return false;
    target->setFocus();
    return true;
}

void ReceivableApplicationPanel::addExit(const QString& name, std::function<void()> exit)
{
    if (QLineEdit* field = edit(name))
        m_exits.add(field, [this, name, exit = std::move(exit)] { runInBox(name, exit); });
}

// The converted number is dropped: the call is there to stop the step on text that is no amount.
// It runs in the same action as `exit`, so when it refuses, `exit` does not run and runInBox()
// places the cursor.
void ReceivableApplicationPanel::addAmountExit(const QString& name, std::function<void()> exit)
{
    addExit(name, [this, name, exit = std::move(exit)] {
        AmountTextToNumber(text(name), name);
        exit();
    });
}

// Runs a box's step as an action and keeps the cursor near the trouble when it fails: first the
// control the failure names, then, if it names none or one that cannot be found, the box itself.
// Success moves no focus.
bool ReceivableApplicationPanel::runInBox(const QString& name, const std::function<void()>& step)
{
    const ActionResult done = RunAction(m_dm.prompt(), step);
    if (!done && !(done.focus.isEmpty() ? false : focusField(done.focus)))
        focusField(name);
    return done;
}

// Null entries are skipped and the chain closes over them: {A, null, B} links A to B. A window can
// therefore list controls that it only sometimes has.
void ReceivableApplicationPanel::setTabOrder(std::initializer_list<QWidget*> order)
{
    QWidget* previous = nullptr;
    for (QWidget* next : order) {
        if (previous && next)
            QWidget::setTabOrder(previous, next);
        if (next)
            previous = next;
    }
}

// ---------------------------------------------------------------------------
// The grid and the pending list

void ReceivableApplicationPanel::buildGrid()
{
    const ApplicationGridLayout& layout = m_policy.grid;
    m_documents = new QWidget(&m_window);
    m_documents->setObjectName(QStringLiteral("tsDocumentos"));
    m_grid = new RuleGrid(1, layout.count(), m_documents);
    m_grid->setObjectName(QStringLiteral("sgDetalle"));
    QStringList captions;
    for (const ApplicationColumn& column : layout.columns)
        captions << column.caption;
    m_grid->setHorizontalHeaderLabels(captions);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::DoubleClicked);
    // The first rule tells which columns take input, the second which are right-aligned. readOnly
    // is asked on each call and not remembered, so the grid follows a document that becomes
    // read-only after it was built.
    m_grid->setColumnRules(
        [this](int column) {
            const ApplicationColumn& c = m_policy.grid.columns.value(column);
            return (c.typed || c.hidden) && !(m_policy.readOnly && m_policy.readOnly());
        },
        [this](int column) {
            const ApplicationColumn& c = m_policy.grid.columns.value(column);
            return !c.hidden && RightAlignedField(c.field);
        },
        Qt::AlignVCenter);
    for (int column = 0; column < layout.count(); ++column)
        m_grid->setColumnHidden(column, layout.columns[column].hidden);
    m_grid->leaveCell = [this](int row, int column) { return leaveCell(row, column); };
    m_grid->setCurrentCell(0, 0);
}

void ReceivableApplicationPanel::buildPendingList()
{
    // The list shares its parent with the grid, so the grid's geometry can be used for it as it
    // stands and raise() can bring it in front.
    m_list = new QTableWidget(0, int(m_policy.listCaptions.size()), m_documents);
    m_list->setObjectName(QStringLiteral("sgBalance"));
    m_list->setHorizontalHeaderLabels(m_policy.listCaptions);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int column : std::as_const(m_policy.listHiddenColumns))
        m_list->setColumnHidden(column, true);
    m_list->setToolTip(QStringLiteral("Haga Doble Click para seleccionar o Retornar"));
    m_list->hide();
    const auto pick = [this] {
        if (m_policy.pick)
            RunAction(m_dm.prompt(), [this] { m_policy.pick(m_list->currentRow()); });
    };
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [pick](int, int) { pick(); });
    // Enter takes the line under the cursor; Esc hides the list and gives the cursor
    // back to the grid.
    InstallPickListKeys(*m_list, pick, [this] { m_grid->setFocus(); });
}

void ReceivableApplicationPanel::showPendingRows(const QList<QStringList>& rows, bool focusList)
{
    // Emptying the table first drops the old items. Null values are skipped below, so without this
    // a cell could keep the text of the list shown before.
    m_list->setRowCount(0);
    m_list->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row].size() && column < m_list->columnCount(); ++column) {
            if (rows[row][column].isNull())
                continue;
            auto* item = new QTableWidgetItem(rows[row][column]);
            if (m_policy.listRightAligned.contains(column))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_list->setItem(row, column, item);
        }
    }
    placePendingList();
    m_list->setCurrentCell(0, 0);
    if (focusList)
        m_list->setFocus();
}

void ReceivableApplicationPanel::placePendingList()
{
    // Band lays a strip over the grid, worked out anew at each showing so that it follows the
    // grid's present width: with the grid's top at 0 the list covers 15 to 157. For the other
    // placements the layout sets the position, and raise() matters for Over, where list and grid
    // share one layout cell.
    if (m_policy.listPlacement == PendingListPlacement::Band) {
        const QRect area = m_grid->geometry();
        m_list->setGeometry(area.x(), area.y() + 15, area.width(), 142);
    }
    m_list->raise();
    m_list->show();
}

void ReceivableApplicationPanel::hidePendingList()
{
    m_list->hide();
}

// ---------------------------------------------------------------------------
// Layout

void ReceivableApplicationPanel::buildLayout()
{
    m_header = new QGridLayout;
    m_header->setColumnStretch(2, 1);
    m_documentsLayout = new QGridLayout(m_documents);
    m_documentsLayout->setContentsMargins(0, 0, 0, 0);
    m_documentsLayout->addWidget(m_grid, 0, 0);
    // A Band list is left out of the layout, which would otherwise override the geometry
    // placePendingList() gives it.
    if (m_policy.listPlacement == PendingListPlacement::Over)
        m_documentsLayout->addWidget(m_list, 0, 0);
    else if (m_policy.listPlacement == PendingListPlacement::Below)
        m_documentsLayout->addWidget(m_list, 1, 0);

    m_balance = new QPushButton(m_policy.balanceCaption, &m_window);
    m_balance->setObjectName(m_policy.balanceButton);
    // Each button's step runs inside an action, as the boxes' exits do.
    connect(m_balance, &QPushButton::clicked, this, [this] {
        if (m_policy.balance)
            RunAction(m_dm.prompt(), m_policy.balance);
    });
    m_save = new QPushButton(m_policy.saveCaption, &m_window);
    m_save->setObjectName(QStringLiteral("btnGrabar"));
    m_print = new QPushButton(QStringLiteral("Imprimir"), &m_window);
    m_print->setObjectName(QStringLiteral("BtnImprimir"));
    m_clear = new QPushButton(QStringLiteral("Limpiar"), &m_window);
    m_clear->setObjectName(QStringLiteral("btnLimpiar"));
    // The lambda keeps a pointer to the policy member, not the step itself, so the step is looked
    // up at the click; a button whose step is empty does nothing.
    for (auto [button, action] : {std::pair{m_save, &ApplicationPanelPolicy::save},
                                  std::pair{m_print, &ApplicationPanelPolicy::print},
                                  std::pair{m_clear, &ApplicationPanelPolicy::clear}})
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (m_policy.*action)
                RunAction(m_dm.prompt(), m_policy.*action);
        });

    QWidget* documentsControl = m_documents;
    // With a journal page the documents widget becomes the first tab, and the tab widget takes its
    // place in the window's layout. Without one there is no journal grid, which is why document()
    // and clearInputs() test for it.
    if (m_policy.journalPage) {
        m_pages = new QTabWidget(&m_window);
        m_pages->setObjectName(QStringLiteral("PageControl1"));
        m_journalPage = new QWidget;
        m_journalPage->setObjectName(QStringLiteral("tsDetalleContable"));
        auto* journalGrid = m_journalGrid = new RuleGrid(1, 5, m_journalPage);
        journalGrid->setObjectName(QStringLiteral("sgDetalleContable"));
        auto* debit = new QLabel(QStringLiteral("0.00"), m_journalPage);
        auto* credit = new QLabel(QStringLiteral("0.00"), m_journalPage);
        auto* accounting = new QVBoxLayout(m_journalPage);
        accounting->setContentsMargins(0, 0, 0, 0);
        accounting->addWidget(journalGrid, 1);
        auto* accountingTotals = new QHBoxLayout;
        accountingTotals->addStretch(1);
        accountingTotals->addWidget(debit);
        accountingTotals->addWidget(credit);
        accounting->addLayout(accountingTotals);
        m_pages->addTab(m_documents, m_policy.documentsCaption);
        m_pages->addTab(m_journalPage, QStringLiteral("Detalle Contable"));
        m_journal = new ReceivableJournalGrid(
            m_dm, journalGrid, debit, credit, [this] { return m_policy.readOnly && m_policy.readOnly(); }, this);
        documentsControl = m_pages;
    }

    m_totals = new QHBoxLayout;
    m_rows = new QVBoxLayout;
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    for (QPushButton* button : {m_save, m_print, m_clear})
        m_buttons->addWidget(button);

    // Installs the layout on the window itself, which must not have one yet, as a widget takes a
    // single layout. Only the documents area stretches; the totals and extra rows are still empty
    // here and are filled by addTotal() and addRow().
    auto* layout = new QVBoxLayout(&m_window);
    layout->addLayout(m_header);
    layout->addWidget(documentsControl, 1);
    layout->addLayout(m_totals);
    layout->addLayout(m_rows);
    layout->addLayout(m_buttons);
}

// Puts the caption in `column` and the boxes in the columns after it, one each, the last one
// spreading over `span` columns. With column 0, two boxes and a span of 2, the caption is in 0,
// the first box in 1 and the second in 2 and 3. Each name must be one of the policy's boxes.
void ReceivableApplicationPanel::place(int row, int column, const QString& caption,
                                       std::initializer_list<const char*> boxes, int span)
{
    m_header->addWidget(new QLabel(caption, &m_window), row, column);
    int at = column + 1;
    int left = int(boxes.size());
    for (const char* name : boxes) {
        --left;
        m_header->addWidget(edit(QString::fromLatin1(name)), row, at, 1, left == 0 ? span : 1);
        ++at;
    }
}

void ReceivableApplicationPanel::placeDocumentRow()
{
    // Fills columns 0 to 5 of the first row: caption, type code, description, edittrs, caption,
    // number. The description falls in column 2, the one buildLayout() lets stretch.
    place(0, 0, QStringLiteral("Tipo Docmto"), {"edittdo_codigo", "editDocumento"});
    m_header->addWidget(edit(QStringLiteral("edittrs")), 0, 3);
    place(0, 4, QStringLiteral("Número"), {"editcxc_codigo"});
}

void ReceivableApplicationPanel::placeRow(int row, int column, const QString& caption,
                                          std::initializer_list<QWidget*> controls)
{
    m_header->addWidget(new QLabel(caption, &m_window), row, column);
    auto* box = new QHBoxLayout;
    for (QWidget* control : controls)
        box->addWidget(control);
    m_header->addLayout(box, row, column + 1);
}

void ReceivableApplicationPanel::addTotal(const QString& caption, const char* box)
{
    if (!caption.isEmpty())
        m_totals->addWidget(new QLabel(caption, &m_window));
    m_totals->addWidget(edit(QString::fromLatin1(box)));
}

// Clears the window with the cell rules of both grids off; otherwise emptying the cells could run
// rules on a half-cleared document.
void ReceivableApplicationPanel::clearInputs()
{
    m_grid->withoutRules([this] {
        if (m_journalGrid)
            m_journalGrid->withoutRules([this] { ClearFormInputs(m_window); });
        else
            ClearFormInputs(m_window);
    });
}

void ReceivableApplicationPanel::addRow(QHBoxLayout* row)
{
    m_rows->addLayout(row);
}

void ReceivableApplicationPanel::addButton(QPushButton* button)
{
    // Keeps "Limpiar" last: it starts at index 3, after the stretch, "Grabar" and "Imprimir", so
    // the first added button takes 3 and "Limpiar" moves to 4.
    m_buttons->insertWidget(m_buttons->indexOf(m_clear), button);
}

// ---------------------------------------------------------------------------
// The document

Receipt ReceivableApplicationPanel::document() const
{
    // Takes a fresh copy of what is on screen. A box or cell that holds no number is refused by an
    // exception, so call this inside an action. documentRead comes last, when header, amounts,
    // lines and journal are all in place.
    Receipt r;
    ReadReceiptHeaderFields(r, [this](const QString& name) { return text(name); });
    // Read from the edit directly, since text() would trim the reference.
    if (QLineEdit* reference = edit(QStringLiteral("editcxc_referencia")))
        r.cxc_referencia = reference->text();
    // Amounts and the rate are rounded as they are read, so the rules see 7.46 for a typed 7.456
    // although the cell or box still shows the longer text.
    const auto amountOf = [this](const QString& box) { return TypedAmount(text(box), box).roundTo2Decimals(); };
    r.mon_tasa = amountOf(QStringLiteral("editmon_tasa")).toDouble();
    r.net = amountOf(kNet);
    r.applied = amountOf(kApplied);
    r.pendingToApply = amountOf(kPending);
    if (edit(kAmountToPay))
        r.amountToPay = amountOf(kAmountToPay);
    // Blank rows are read too, so that line i is grid row i. leaveCell() and showChanges() index
    // the lines by grid row and depend on this.
    for (int row = 0; row < m_grid->rowCount(); ++row)
        r.lines << lineOfRow(row);
    if (m_journal)
        r.journal = m_journal->lines();
    if (m_policy.documentRead)
        m_policy.documentRead(r);
    return r;
}

// The focus given with a bad amount is the column number as text, such as "3". leaveCell()
// converts it back with toInt(), which is also how it tells a column from a box name.
ReceiptLine ReceivableApplicationPanel::lineOfRow(int row) const
{
    ReceiptLine line;
    const ApplicationGridLayout& layout = m_policy.grid;
    for (int column = 0; column < layout.count(); ++column) {
        // A cell that holds no number is refused, the cursor back in that column.
        const QString focus = QString::number(column);
        SetLineField(line, layout.columns[column].field, m_grid->cell(row, column).trimmed(),
                     [&focus](const QString& typed) { return TypedAmount(typed, focus).roundTo2Decimals(); });
    }
    if (m_policy.lineRead)
        m_policy.lineRead(line);
    return line;
}

// Writes only the fields whose text differs between the two lines and leaves columns without a
// field alone. A value the rule did not change keeps the text the user typed, so leaveCell()
// rewrites the amount cell being left by itself.
void ReceivableApplicationPanel::writeLine(int row, const ReceiptLine& line, const ReceiptLine& before)
{
    const ApplicationGridLayout& layout = m_policy.grid;
    for (int column = 0; column < layout.count(); ++column) {
        const ApplicationField field = layout.columns[column].field;
        if (field == ApplicationField::None)
            continue;
        const QString now = LineFieldText(line, field);
        if (now == LineFieldText(before, field))
            continue;
        // An amount that went back to 0 on a line with nothing else is shown blank.
        const bool blankAmount = IsAmountField(field) && line.isBlank() && now == Money().toText();
        m_grid->setCell(row, column, blankAmount ? QString() : now);
    }
}

void ReceivableApplicationPanel::writeLines(const QList<ReceiptLine>& lines)
{
    const ApplicationGridLayout& layout = m_policy.grid;
    m_grid->withoutRules([&] {
        // At least one row stays, so an empty document still has a row to type in.
        m_grid->setRowCount(std::max<int>(1, int(lines.size())));
        for (int row = 0; row < m_grid->rowCount(); ++row) {
            for (int column = 0; column < m_grid->columnCount(); ++column)
                m_grid->setCell(row, column, QString());
            // A line with nothing to show stays blank and does not fill its amount columns with
            // zeros.
            if (row >= lines.size() || LineShowsNothing(layout, lines[row]))
                continue;
            for (int column = 0; column < layout.count(); ++column)
                if (layout.columns[column].field != ApplicationField::None)
                    m_grid->setCell(row, column, LineFieldText(lines[row], layout.columns[column].field));
        }
    });
}

// Writes the totals that changed, and also fills an empty applied or pending box, so these two
// show a zero from the first step on. An empty net box stays empty until the net itself changes.
void ReceivableApplicationPanel::writeTotals(const Receipt& after, const Receipt& before)
{
    if (after.net != before.net)
        setText(kNet, after.net.toText());
    if (after.applied != before.applied || text(kApplied).isEmpty())
        setText(kApplied, after.applied.toText());
    if (after.pendingToApply != before.pendingToApply || text(kPending).isEmpty())
        setText(kPending, after.pendingToApply.toText());
    if (after.amountToPay != before.amountToPay && edit(kAmountToPay))
        setText(kAmountToPay, after.amountToPay.toText());
}

void ReceivableApplicationPanel::showTotals(const Receipt& document)
{
    setText(kNet, document.net.toText());
    setText(kApplied, document.applied.toText());
    setText(kPending, document.pendingToApply.toText());
}

// Redraws line `row` and the totals only. A rule that changed another line would lose that change,
// because the next document() reads the grid again. The row is checked against both lists because
// a rule may leave fewer lines than it was given.
void ReceivableApplicationPanel::showChanges(const Receipt& after, const Receipt& before, int row)
{
    m_grid->withoutRules([&] {
        if (row >= 0 && row < after.lines.size() && row < before.lines.size())
            writeLine(row, after.lines[row], before.lines[row]);
    });
    writeTotals(after, before);
}

// Runs the policy's rule for the cell being left and tells the grid whether the cursor may go on.
// The rule works on a copy of the document, and its changes are drawn whether it accepts, refuses
// or is answered No.
bool ReceivableApplicationPanel::leaveCell(int row, int column)
{
    if (row < 0 || row >= m_grid->rowCount())
        return true;
    // The open editor's text has to reach the cell first, or the rule would judge the old value.
    m_grid->commitEditor();
    RuleGrid::RuleScope scope(*m_grid);
    if (m_policy.readOnly && m_policy.readOnly())
        return true;
    const QString value = m_grid->cell(row, column).trimmed();
    // Stays empty until document() has succeeded, so further down it tells a failure in reading
    // the screen from one in the rule.
    std::optional<Receipt> before;
    Receipt r;
    bool refused = false;
    std::optional<int> refusedColumn;
    QString refusedBox;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        r = document();
        before = r;
        if (!m_policy.cellRule)
            return;
        try {
            m_policy.cellRule(r, row, column, value);
        } catch (const Refusal& refusal) {
            // The refusal's focus decides where the cursor goes: a number is a column of this row,
            // a known box name is that box, and anything else leaves it in the column being left.
            // What the rule wrote before refusing is drawn here, then the refusal goes on to
            // RunAction().
            refused = true;
            bool numbered = false;
            const int named = refusal.focus().toInt(&numbered);
            if (numbered)
                refusedColumn = named;
            else if (edit(refusal.focus()))
                refusedBox = refusal.focus();
            showChanges(r, *before, row);
            throw;
        }
    });
    if (!done) {
        // A refusal before the rule (a cell or box that holds no number) names its place.
        if (!refused && !done.focus.isEmpty()) {
            bool numbered = false;
            const int named = done.focus.toInt(&numbered);
            if (numbered)
                refusedColumn = named;
            else if (edit(done.focus))
                refusedBox = done.focus;
            refused = numbered;
        }
        // The cursor goes to the box, while the grid is told to stay in the same column, so its
        // own move does not go ahead.
        if (!refusedBox.isEmpty()) {
            focusField(refusedBox);
            return m_grid->endLeaveRule(row, column, column, false);
        }
        if (refused)
            return m_grid->endLeaveRule(row, column, refusedColumn.value_or(column), false);
        // A question answered No (or a failure): what the rule wrote stays, the move
        // is cancelled.
        if (before)
            showChanges(r, *before, row);
        return m_grid->endLeaveRule(row, column, std::nullopt, false);
    }
    // `before` is set here, since the action succeeds only after document() has returned.
    showChanges(r, *before, row);
    const ApplicationField field = m_policy.grid.field(column);
    // Puts the amount in its standard form. For a typed 7.456 both copies hold 7.46, so
    // writeLine() saw no change and the cell would keep 7.456. An empty cell is left blank.
    if (IsAmountField(field) && !value.isEmpty())
        m_grid->withoutRules([&] { m_grid->setCell(row, column, LineFieldText(r.lines.value(row), field)); });
    return m_grid->endLeaveRule(row, column, std::nullopt, true);
}

// Deletes through the policy and redraws every row, as the lines below move up. If a cell holds no
// number, document() refuses and the grid stays as it was.
void ReceivableApplicationPanel::deleteRow(int row)
{
    RunAction(m_dm.prompt(), [&] {
        Receipt r = document();
        const Receipt before = r;
        if (m_policy.deleteLine)
            m_policy.deleteLine(r, row);
        writeLines(r.lines);
        writeTotals(r, before);
    });
    // Keeps the cursor on the same row number, or on the new last row: after deleting row 4 of
    // rows 0 to 4 it stands on row 3.
    m_grid->moveCursor(std::min(row, m_grid->rowCount() - 1), 0);
}

// ---------------------------------------------------------------------------
// Header steps

QDate ReceivableApplicationPanel::documentDate() const
{
    return QDate::fromString(text(QStringLiteral("editcxc_fecha")), kDateFormat);
}

void ReceivableApplicationPanel::clearCustomer(std::initializer_list<const char*> more)
{
    for (const char* name : {"editclt_nombre", "editclt_direccion", "editclt_rnc", "editclt_telefono"})
        setText(QString::fromLatin1(name), QString());
    for (const char* name : more)
        setText(QString::fromLatin1(name), QString());
}

void ReceivableApplicationPanel::showCustomer(const LookupResult& customer)
{
    setText(QStringLiteral("editclt_nombre"), customer.text);
    // Without a row only the name box is written; address, RNC and telephone keep their text
    // unless clearCustomer() ran before.
    if (!customer.row)
        return;
    const Row& c = *customer.row;
    setText(QStringLiteral("editclt_direccion"), c.text(QStringLiteral("clt_direccion")).trimmed());
    setText(QStringLiteral("editclt_rnc"), c.text(QStringLiteral("clt_rnc")).trimmed());
    setText(QStringLiteral("editclt_telefono"), c.text(QStringLiteral("clt_telefono")).trimmed());
}

// True for an empty box, since the collector may be left out. When the lookup itself fails, the
// result stays empty and counts as not found, so the cursor goes back to the code as it does for
// an unknown one.
bool ReceivableApplicationPanel::collectorExit()
{
    setText(m_policy.collectorName, QString());
    const QString code = text(QStringLiteral("editcob_codigo"));
    if (code.isEmpty())
        return true;
    LookupResult collector;
    RunAction(m_dm.prompt(), [&] { collector = FindCollector(m_dm.context(), code); });
    setText(m_policy.collectorName, collector.text);
    if (!collector.found())
        focusField(QStringLiteral("editcob_codigo"));
    return collector.found();
}

// Same order as collectorExit(): clear the name, accept an empty box, look up, and return to the
// code when nothing was found.
bool ReceivableApplicationPanel::sellerExit()
{
    setText(QStringLiteral("editvendedor"), QString());
    const QString code = text(QStringLiteral("editven_codigo"));
    if (code.isEmpty())
        return true;
    LookupResult seller;
    RunAction(m_dm.prompt(), [&] { seller = FindSeller(m_dm.context(), code, true); });
    setText(QStringLiteral("editvendedor"), seller.text);
    if (!seller.found())
        focusField(QStringLiteral("editven_codigo"));
    return seller.found();
}

void ReceivableApplicationPanel::currencyExit()
{
    const QString code = text(QStringLiteral("editmon_codigo"));
    if (code.isEmpty())
        return;
    // The rate is the one for the document's date, so the date has to be filled in before this
    // runs. Two decimals match the rounding document() applies when it reads the box back. If the
    // lookup fails, the earlier rate stays in the box.
    RunAction(m_dm.prompt(), [&] {
        const ExchangeRate rate =
            GetExchangeRate(m_dm.context(), code, m_dm.session().CompanyCurrency, documentDate());
        setText(QStringLiteral("editmon_tasa"), QString::number(rate.rate, 'f', 2));
    });
}

// Has three outcomes the caller must tell apart: no value when the drawer was refused or the
// lookup failed, an empty text when no drawer was typed, and otherwise the drawer's shift.
std::optional<QString> ReceivableApplicationPanel::drawerExit(bool refusesPettyCash)
{
    const QString code = text(QStringLiteral("editcaj_codigo"));
    if (code.isEmpty())
        return QString();
    const QString field = QStringLiteral("editcaj_codigo");
    QString shift;
    const bool done = runInBox(field, [&] {
        const LookupResult drawer = FindCashRegister(m_dm.context(), code);
        if (!m_policy.drawerName.isEmpty())
            setText(m_policy.drawerName, drawer.text);
        // Has to come before the checks below, which read the drawer's row. The name is already on
        // screen by then, so a closed or petty cash drawer is refused with its name showing.
        if (!drawer.found())
            throw Refusal(QStringLiteral("Caja no encontrada.")).withFocus(field);
        // A closed drawer is still shown with a saved document.
        if (drawer.row->text(QStringLiteral("caj_estado")).trimmed() != QLatin1String("A") &&
            text(QStringLiteral("editcxc_codigo")).isEmpty())
            throw Refusal(QStringLiteral("Esta caja no esta abierta.")).withFocus(field);
        if (refusesPettyCash && drawer.row->text(QStringLiteral("caj_ind_cajachica")).trimmed() == QLatin1String("S"))
            throw Refusal(QStringLiteral("STOP!!! Esta es una caja chica por lo que no se puede usar en "
                                         "este tipo de transacción."))
                .withFocus(field);
        // Reached only when no check has thrown, so a refused drawer never hands out its shift.
        shift = drawer.row->text(QStringLiteral("caj_turno")).trimmed();
    });
    if (!done)
        return std::nullopt;
    return shift;
}

}  // namespace quorbit
