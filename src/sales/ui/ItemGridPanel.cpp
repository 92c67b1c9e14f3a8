#include "sales/ui/ItemGridPanel.h"

#include "sales/InvoiceGridColumns.h"
#include "sales/ItemGridRuleSet.h"
#include "sales/StockLinks.h"
#include "sales/ui/ItemTotalsBar.h"
#include "sales/ui/ItemValuesBar.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "platform/ui/RuleGrid.h"
#include "session/DataModule.h"
#include "session/ui/SearchByFieldCode.h"

#include <QAbstractButton>
#include <algorithm>
#include <QApplication>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopedValueRollback>
#include <stdexcept>
#include <QStyle>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// The width a cell of `view` needs for `text` without cutting it.
int CellWidthFor(const QWidget* view, const QString& text)
{
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return view->fontMetrics().horizontalAdvance(text) + 2 * margin + 4;
}

// Where a refusal of the grid rules sends the cursor: a column of the row, or a box
// of the screen.
struct RefusalFocus {
    std::optional<int> column;
    QString field;
};

// The cursor's place a refusal of the grid rules names: the column of a line field
// in the layout (none when the layout does not show it: the cell being left), or
// else a box of the screen. The one place that reads the grid rules' refusals.
RefusalFocus FocusOfRefusal(const ItemGridLayout& layout, const QString& focus)
{
    RefusalFocus place;
    if (const std::optional<LineField> field = LineFieldOfFocus(focus))
        place.column = layout.columnOf(*field);
    else
        place.field = focus;
    return place;
}

// The window a widget works in: its subwindow inside the main window's MDI area, or
// else its own window (window() is the main window for every MDI subwindow).
const QWidget* WorkingWindow(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<const QMdiSubWindow*>(w))
            return w;
    return nullptr;
}

void CheckInterestColumns(const ItemGridLayout& layout, const ItemGridPolicy& policy)
{
    if (policy.interestColumns &&
        !(layout.has(LineField::PriceWithoutInterest) && layout.has(LineField::InitialShare)))
        throw std::invalid_argument("an item grid with interest needs the price without interest and the "
                                    "initial's share in its layout");
}

}  // namespace

// ---------------------------------------------------------------------------
// Building

ItemGridPanel::ItemGridPanel(Tfdatamodulo& dm, SaleDocument& doc, QWidget* parent)
    : ItemGridPanel(dm, doc, StandardItemGridLayout(), ItemGridPolicy(), parent)
{
}

ItemGridPanel::ItemGridPanel(Tfdatamodulo& dm, SaleDocument& doc, ItemGridLayout columns, ItemGridPolicy policy,
                             QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_doc(doc)
    , m_layout(std::move(columns))
    , m_policy(policy)
{
    CheckInterestColumns(m_layout, m_policy);
    setObjectName(QStringLiteral("pnlDetalle"));
    buildGrid();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);

    // What the grid shows beside the line being entered, and the totals under it.
    m_values = new ItemValuesBar(this);
    layout->addWidget(m_values);
    m_totals = new ItemTotalsBar(this);
    layout->addWidget(m_totals);
    showTotals(InvoiceTotals());

    m_lookup = [this](const QString& fieldCode) {
        RunAction(m_dm.prompt(), [&] { SearchByFieldCode(m_dm, m_grid, fieldCode, this); });
    };
}

ItemGridPanel::~ItemGridPanel()
{
    // The focus moves while the controls are destroyed, and the grid's rows go with
    // them: the panel, whose members are gone by then, stops following either.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(m_grid->model(), nullptr, this, nullptr);
}

void ItemGridPanel::buildGrid()
{
    m_grid = new RuleGrid(1, m_layout.columnCount(), this);
    m_grid->setObjectName(QStringLiteral("sgDetalle"));
    m_grid->setHorizontalHeaderLabels(m_layout.captions());
    m_grid->verticalHeader()->setDefaultSectionSize(19);
    m_grid->verticalHeader()->hide();
    // Each visible column at least as wide as its heading and its widest figure.
    for (int c = 0; c < m_layout.columnCount(); ++c) {
        const ItemGridColumn& column = m_layout.column(c);
        if (column.hidden) {
            m_grid->setColumnHidden(c, true);
            continue;
        }
        int width = std::max(column.width, m_grid->horizontalHeader()->sectionSizeHint(c));
        if (!column.widest.isEmpty())
            width = std::max(width, CellWidthFor(m_grid, column.widest));
        m_grid->setColumnWidth(c, width);
    }
    m_grid->setTabKeyNavigation(true);
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Amounts right-aligned; no editor in the columns the rules write.
    m_grid->setColumnRules(
        [this](int column) { return column >= 0 && column < m_layout.columnCount() && !m_layout.column(column).readOnly; },
        [this](int column) {
            return column >= 0 && column < m_layout.columnCount() && m_layout.column(column).rightAligned;
        });
    m_grid->leaveCell = [this](int row, int column) { return leaveCell(column, row); };
    m_grid->enterCell = [this](int, int) { enterCell(); };
    m_grid->keyDown = [this](int key, Qt::KeyboardModifiers modifiers) { return keyDown(key, modifiers); };
    m_grid->keyPress = [this](const QString& text) { return keyPress(text); };
    m_grid->keyUp = [this](int key) { keyUp(key); };
    m_grid->editorHandsOver = [](int key, Qt::KeyboardModifiers modifiers) {
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down ||
               key == Qt::Key_Tab || key == Qt::Key_Backtab ||
               (key == Qt::Key_Delete && modifiers == Qt::ControlModifier);
    };
    m_grid->setCurrentCell(0, m_layout.entryColumn());

    // Cells changed from outside showLines (typed, written by a rule or the screen)
    // make their rows be read again; rows moved or the grid emptied, every row.
    QAbstractItemModel* model = m_grid->model();
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { rowsEdited(from.row(), to.row()); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int) {
        // Rows taken off the end leave the others where they were.
        if (first < m_grid->rowCount()) {
            forgetRows();
            return;
        }
        m_readRows.resize(std::min<qsizetype>(m_readRows.size(), first));
        m_shownRows.resize(std::min<qsizetype>(m_shownRows.size(), first));
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) {
        // Rows added at the end are read when the grid is read.
        if (first < m_readRows.size() || first < m_shownRows.size())
            forgetRows();
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { forgetRows(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { forgetRows(); });
    connect(model, &QAbstractItemModel::rowsMoved, this, [this] { forgetRows(); });

    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { doubleClick(); });
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (m_focusCheckPending)
            return;
        m_focusCheckPending = true;
        QMetaObject::invokeMethod(this, [this] { checkGridFocus(); }, Qt::QueuedConnection);
    });
}

void ItemGridPanel::reset()
{
    m_priceCheck.endEntry();
    m_handoffArticle.clear();
    m_rememberedUnit.clear();
    m_outOfStock.clear();
    // The lines now on the grid were not typed here: the cursor leaving the grid
    // afterwards leaves no line half-entered.
    m_gridEntered = false;
    m_focusByRule = false;
    m_grid->moveCursor(0, m_layout.entryColumn());
    m_values->clearValues();
    showTotals(InvoiceTotals());
}

// ---------------------------------------------------------------------------
// The document in and out

SaleLine ItemGridPanel::readRow(int row) const
{
    QStringList cells;
    for (int c = 0; c < m_layout.columnCount(); ++c)
        cells << m_grid->cell(row, c);
    SaleLine line = LineFromCells(m_layout, cells);
    // The cost of one base unit rides with the cost cell, so that a new unit factor
    // applies to the cost the article entered with.
    const std::optional<int> costColumn = m_layout.columnOf(LineField::UnitCost);
    const QTableWidgetItem* cost = costColumn ? m_grid->item(row, *costColumn) : nullptr;
    const QVariant base = cost ? cost->data(Qt::UserRole) : QVariant();
    line.baseUnitCost = base.isValid() ? base.toDouble() : BaseUnitCostOf(line);
    return line;
}

void ItemGridPanel::rowsEdited(int first, int last)
{
    if (m_showing)
        return;
    for (int r = std::max(0, first); r <= last; ++r) {
        if (r < m_readRows.size())
            m_readRows[r].reset();
        if (r < m_shownRows.size())
            m_shownRows[r].reset();
    }
}

void ItemGridPanel::forgetRows()
{
    m_readRows.clear();
    m_shownRows.clear();
}

void ItemGridPanel::readLines()
{
    const int rows = m_grid->rowCount();
    m_readRows.resize(rows);
    m_doc.lines.resize(rows);
    for (int r = 0; r < rows; ++r) {
        if (!m_readRows[r]) {
            try {
                m_readRows[r] = readRow(r);
            } catch (const Refusal&) {
                // A number cell holds a text that is no number: the row is not read, its
                // line stays as it was. Leaving the cell refuses the text (typedNumberReads).
                continue;
            }
        }
        // A line the document already holds as the grid shows it is left alone.
        if (!(m_doc.lines.at(r) == *m_readRows[r]))
            m_doc.lines[r] = *m_readRows[r];
    }
}

void ItemGridPanel::showLines()
{
    // Only what the rows' cells now show counts: the rows written here are read anew.
    const QScopedValueRollback<bool> showing(m_showing, true);
    m_grid->setRowCount(std::max<qsizetype>(1, m_doc.lines.size()));
    m_shownRows.resize(m_grid->rowCount());
    m_readRows.resize(m_grid->rowCount());
    for (int r = 0; r < m_doc.lines.size(); ++r) {
        if (m_shownRows[r] == m_doc.lines.at(r))
            continue;
        m_shownRows[r] = m_doc.lines.at(r);
        m_readRows[r].reset();
        const QStringList cells = CellsFromLine(m_layout, m_doc.lines.at(r));
        for (int c = 0; c < m_layout.columnCount(); ++c) {
            QTableWidgetItem* item = m_grid->item(r, c);
            if (!item)
                m_grid->setItem(r, c, item = new QTableWidgetItem);
            if (item->text() != cells.value(c))
                item->setText(cells.value(c));
        }
        if (const std::optional<int> costColumn = m_layout.columnOf(LineField::UnitCost))
            m_grid->item(r, *costColumn)->setData(Qt::UserRole, m_doc.lines.at(r).baseUnitCost);
    }
}

void ItemGridPanel::runReadScreen()
{
    if (readScreen)
        readScreen();
    else
        readLines();
}

void ItemGridPanel::showTotals(const InvoiceTotals& totals)
{
    // "Total Items": the lines of the document that carry an article, whichever way
    // the lines came (typed, loaded, cleared).
    int items = 0;
    for (const SaleLine& line : std::as_const(m_doc.lines))
        items += line.hasArticle() ? 1 : 0;
    m_totals->showTotals(items, totals);
}

void ItemGridPanel::showEntryTotals()
{
    m_grid->commitEditor();
    runReadScreen();
    showTotals(RecalculatedTotals(m_doc, true));
}

QString ItemGridPanel::shownNetTotalText() const { return m_totals->netText(); }

Money ItemGridPanel::shownNetTotal() const { return m_totals->net(); }

// ---------------------------------------------------------------------------
// Leave rules

bool ItemGridPanel::leaveCell(int column, int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return true;
    m_grid->commitEditor();
    // The typed number first: the rules read the row only once it holds numbers.
    {
        RuleGrid::RuleScope rule(*m_grid);
        if (!typedNumberReads(row, column))
            return false;
        if (!RunAction(m_dm.prompt(), [this] { runReadScreen(); }))
            return false;
    }
    const SessionContext ctx = m_dm.context();
    RefusalFocus focus;
    std::optional<RuleGrid::RuleScope> rule(std::in_place, *m_grid);
    const auto rules = [&] {
        if (m_policy.rules && m_policy.rules->leaveCell) {
            focus.column = documentCellLeave(row, column);
            return;
        }
        if (isPriceColumn(column)) {
            checkPriceEntryLeave(row, column);
            if (!m_grid->cell(row, column).trimmed().isEmpty())
                CheckPriceLeave(ctx, m_doc, row, m_policy);
            return;
        }
        switch (m_layout.fieldAt(column)) {
        case LineField::Warehouse:
            CheckWarehouseLeave(m_dm, m_doc, row);
            break;
        case LineField::Article:
            articleLeave(row);
            break;
        case LineField::Unit:
            CheckUnitLeave(ctx, m_doc, row, m_rememberedUnit);
            break;
        case LineField::Quantity:
            if (const auto unit = CheckQuantityCellLeave(ctx, m_doc, row, AssemblyStockCheckOf(ctx), m_policy))
                focus.column = m_layout.columnOf(*unit);
            break;
        case LineField::Discount:
            discountLeave(row);
            break;
        default:
            break;
        }
    };
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        // A number cell's figure must leave a line that can be computed: the line is
        // computed with it before the cell's rules and again with what they set, and a
        // figure it cannot hold is refused here, in the cell, where it can be corrected.
        lineFiguresInRange(row, column);
        rules();
        lineFiguresInRange(row, column);
    });
    if (!passed) {
        const RefusalFocus refused = FocusOfRefusal(m_layout, passed.focus);
        focus.column = refused.column;
        focus.field = refused.field;
    }
    showLines();
    rule.reset();

    if (!focus.field.isEmpty()) {
        if (focusField) {
            // Set first: the focus may move at once.
            m_focusByRule = true;
            if (!focusField(focus.field))
                m_focusByRule = false;
        }
        return false;
    }
    // A rule that names a cell puts the cursor there instead of where it was going.
    return m_grid->endLeaveRule(row, column, focus.column, passed);
}

void ItemGridPanel::lineFiguresInRange(int row, int column) const
{
    if (!TakesTypedNumber(m_layout, column) || row < 0 || row >= m_doc.lines.size())
        return;
    CheckLineFiguresInRange(m_doc, m_doc.lines.at(row), LineFieldFocus(m_layout.fieldAt(column)), m_policy);
}

void ItemGridPanel::checkPriceEntryLeave(int row, int column)
{
    // A price changed without the right goes back to the entry's first price.
    if (const auto restore = m_priceCheck.leaveCell(row, column, m_grid->cell(row, column),
                                                    m_doc.settings.userMayChangePrices, m_supervisorAuthorisation)) {
        m_grid->setCell(row, column, *restore);
        runReadScreen();
        throw Refusal(PriceChangeRefusedText());
    }
}

std::optional<int> ItemGridPanel::documentCellLeave(int row, int column)
{
    const LineField field = m_layout.fieldAt(column);
    if (m_policy.rules->sharedPriceCheck && isPriceColumn(column))
        checkPriceEntryLeave(row, column);
    if (field == LineField::Article)
        m_values->clearValues();
    CellLeaveEntry entry;
    entry.articleBeforeEdit = m_handoffArticle;
    entry.unitBeforeEdit = m_rememberedUnit;
    entry.lookupArticle = [this, row](const QString& typed) { return lookupArticle(row, typed); };
    entry.findWarehouse = [this](const QString& code) { return FindWarehouse(m_dm, code, true); };
    const CellLeaveOutcome outcome = m_policy.rules->leaveCell(m_dm.context(), m_doc, row, field, entry);
    if (isPriceColumn(column))
        m_priceCheck.endEntry();
    if (outcome.showValues)
        m_values->showValues(outcome.otherPrice, outcome.cost, outcome.stock);
    if (outcome.totals)
        showTotals(*outcome.totals);
    return outcome.cursorTo ? m_layout.columnOf(*outcome.cursorTo) : std::nullopt;
}

QString ItemGridPanel::lookupArticle(int row, const QString& typed)
{
    // The lookup writes the chosen code into the current cell: the article cell
    // being left.
    Session& s = m_dm.session();
    s.SearchText = typed;
    setFieldCell(row, LineField::Article, typed);
    if (m_lookup)
        m_lookup(QStringLiteral("art_codigo"));
    s.SearchText.clear();
    return fieldCell(row, LineField::Article);
}

void ItemGridPanel::articleLeave(int row)
{
    m_values->clearValues();
    const SessionContext ctx = m_dm.context();
    ArticleEntryHooks hooks;
    hooks.lookup = [this, row](const QString& typed) { return lookupArticle(row, typed); };
    hooks.recalculate = [this] { recalculateDocument(false); };
    if (m_policy.assembledCost)
        hooks.assembledCost = AssembledCostOf(ctx);
    const auto article = CheckArticleLeave(ctx, m_doc, row, m_handoffArticle, hooks, m_policy);
    if (!article)
        return;
    const InvoiceSettings& settings = m_doc.settings;
    const SaleLine& line = m_doc.lines.at(row);
    const auto shown = [](bool show, double value) { return show ? std::optional(value) : std::nullopt; };
    m_values->showValues(shown(settings.showOtherPrice, article->number("art_otro_precio")),
                         shown(settings.showCost, line.unitCost), shown(settings.showStock, line.stock));
}

void ItemGridPanel::discountLeave(int row)
{
    CheckDiscountLeave(m_dm.context(), m_doc, row, m_policy);
    const InvoiceTotals totals = EntryTotals(m_doc);
    showTotals(totals);
    if (!m_policy.locationMaximumWarning)
        return;
    if (const auto warning = LocationMaximumWarning(m_doc, totals))
        m_dm.prompt().warning(*warning);
}

void ItemGridPanel::recalculateDocument(bool checkStock)
{
    const SessionContext ctx = m_dm.context();
    const bool maySave = !saveEnabled || saveEnabled();
    const RecalculationResult result =
        m_policy.rules && m_policy.rules->recalculate
            ? m_policy.rules->recalculate(ctx, m_doc, checkStock)
            : Recalculate(ctx, m_doc, checkStock, m_policy.assembledCost ? AssembledCostOf(ctx) : AssembledCost(),
                          maySave, m_policy);
    m_outOfStock = result.outOfStock;
    showTotals(result.totals);
    for (const QString& message : result.messages)
        m_dm.prompt().warning(message);
}

void ItemGridPanel::recalculate(bool checkStock)
{
    m_grid->commitEditor();
    runReadScreen();
    recalculateDocument(checkStock);
    showLines();
}

// ---------------------------------------------------------------------------
// Entering a cell

void ItemGridPanel::enterCell()
{
    Session& s = m_dm.session();
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    m_rememberedUnit.clear();
    s.SearchFieldOfGrid.clear();
    m_handoffArticle.clear();
    if (row < 0 || column < 0) {
        m_priceCheck.endEntry();
        return;
    }
    // Every way into a price cell begins a price entry.
    if (isPriceColumn(column))
        m_priceCheck.enterCell(row, column, m_grid->cell(row, column));
    else
        m_priceCheck.endEntry();
    if (showComment)
        showComment(fieldCell(row, LineField::Comment));
    const LineField field = m_layout.fieldAt(column);
    if (field == LineField::Unit) {
        m_rememberedUnit = fieldCell(row, LineField::Unit);
        s.SearchFieldOfGrid = QStringLiteral("unm_codigo");
        s.SearchArticleForUnits = fieldCell(row, LineField::Article).trimmed();
    } else if (field == LineField::Article) {
        if (fieldCell(row, LineField::Warehouse).trimmed().isEmpty())
            setFieldCell(row, LineField::Warehouse, s.DefaultWarehouse);
        s.SearchArticleForUnits = fieldCell(row, LineField::Article).trimmed();
        s.SearchFieldOfGrid = QStringLiteral("art_codigo");
        m_handoffArticle = fieldCell(row, LineField::Article).trimmed();
    }
}

// ---------------------------------------------------------------------------
// Keys

bool ItemGridPanel::keyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        deleteCurrentRow();
        return true;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Space and Enter on "RETIRO" mark it as a double-click does; an Enter on a line
    // already marked walks on.
    const bool plain = !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && (key == Qt::Key_Space || enter) &&
        m_layout.fieldAt(m_grid->currentColumn()) == LineField::DeliveredLater) {
        if (doubleClick() || key == Qt::Key_Space)
            return true;
    }
    if (!enter && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    if (row < 0 || column < 0)
        return enter;
    m_grid->commitEditor();
    if (!typedNumberReads(row, column))
        return true;
    runReadScreen();
    std::optional<NextCell> next;
    try {
        next = m_policy.rules && m_policy.rules->nextCell
                   ? m_policy.rules->nextCell(m_dm.context(), m_doc, m_layout, row, column)
                   : NextCellStep(m_doc, m_layout, row, column);
    } catch (const Refusal& refusal) {
        // The cursor goes to the cell to fill (its leave rules run), then the reason.
        const RefusalFocus focus = FocusOfRefusal(m_layout, refusal.focus());
        if (focus.column && !m_grid->gotoCell(row, *focus.column))
            return true;
        ShowRefusal(m_dm.prompt(), refusal);
        return true;
    }
    if (!next)
        return enter;
    if (next->appendRow) {
        m_totals->showItemCount(m_grid->rowCount());
        m_grid->setRowCount(m_grid->rowCount() + 1);
    }
    if (!m_grid->gotoCell(next->row, next->column))
        return true;
    return enter;
}

bool ItemGridPanel::keyPress(const QString& text)
{
    Q_UNUSED(text);
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    if (column < 0 || column >= m_layout.columnCount())
        return true;
    if (m_layout.column(column).ignoresTyping)
        return false;
    if (!isPriceColumn(column))
        return true;
    runReadScreen();
    bool allowed = false;
    RunAction(m_dm.prompt(), [&] {
        if (m_policy.rules && m_policy.rules->priceKey) {
            const bool typable = m_policy.rules->priceKey(m_dm.context(), m_doc, row);
            // A refused approval throws: the character is discarded.
            if (typable && m_policy.rules->sharedPriceCheck)
                m_priceCheck.beforeCharacter(row, column, m_grid->cell(row, column),
                                             m_doc.settings.userMayChangePrices, m_supervisorAuthorisation);
            allowed = typable;
        } else
            allowed = PriceKeyAllowed(m_dm.context(), m_doc, row, column, m_grid->cell(row, column), m_priceCheck,
                                      m_supervisorAuthorisation);
    });
    return allowed;
}

void ItemGridPanel::keyUp(int key)
{
    if (key != Qt::Key_F6) {
        if (keyReleased)
            keyReleased(key);
        return;
    }
    Session& s = m_dm.session();
    const QString field = s.SearchFieldOfGrid;
    if (field.isEmpty() || !m_lookup)
        return;
    s.SearchText = m_grid->cell(m_grid->currentRow(), m_grid->currentColumn());
    m_lookup(field);
    s.SearchText.clear();
}

void ItemGridPanel::deleteCurrentRow()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    bool allowed = !m_policy.deletionNeedsRight;
    if (!allowed)
        RunAction(m_dm.prompt(),
                  [&] { allowed = AuthoriseItemDeletion(m_doc.settings, m_supervisorAuthorisation); });
    if (!allowed)
        return;
    m_grid->commitEditor();
    runReadScreen();
    // The rows below move up; the only row is emptied.
    m_doc.lines.removeAt(row);
    if (m_doc.lines.isEmpty())
        m_doc.lines << SaleLine();
    if (m_policy.rules && m_policy.rules->lineDeleted) {
        const RecalculationResult result = m_policy.rules->lineDeleted(m_dm.context(), m_doc);
        showTotals(result.totals);
        for (const QString& message : result.messages)
            m_dm.prompt().warning(message);
    }
    showLines();
    // The leave rules of the discount and article cells run on the row that took the
    // deleted one's place, which recomputes the totals. Its own article counts as the
    // one entered, so its price is not proposed again.
    const int at = std::min(row, m_grid->rowCount() - 1);
    m_handoffArticle = fieldCell(at, LineField::Article).trimmed();
    if (m_grid->gotoCell(at, m_layout.requiredColumn(LineField::Discount)))
        m_grid->gotoCell(at, m_layout.requiredColumn(LineField::Article));
}

// ---------------------------------------------------------------------------
// Double-click, focus entering and leaving

bool ItemGridPanel::doubleClick()
{
    const int row = m_grid->currentRow();
    if (m_layout.fieldAt(m_grid->currentColumn()) != LineField::DeliveredLater || row < 0)
        return false;
    const QString marked = fieldCell(row, LineField::DeliveredLater).trimmed();
    if (marked != QLatin1String("N")) {
        if (!m_policy.deliveredLaterToggles)
            return false;
        setFieldCell(row, LineField::DeliveredLater, QStringLiteral("N"));
        return true;
    }
    setFieldCell(row, LineField::DeliveredLater, QStringLiteral("S"));
    return true;
}

void ItemGridPanel::checkGridFocus()
{
    m_focusCheckPending = false;
    QWidget* focused = QApplication::focusWidget();
    // A message box or a lookup window over the screen, or another window of the MDI
    // area, taking the focus changes nothing; nor does a screen closing (hidden).
    if (!focused || WorkingWindow(focused) != WorkingWindow(m_grid) || !m_grid->isVisible())
        return;
    const bool inGrid = focused == m_grid || m_grid->isAncestorOf(focused);
    // A button of the screen (a save, the preview box) is no place the cursor goes to
    // work in: its action, and the messages it shows, are not a leaving of the grid.
    if (!inGrid && m_gridEntered && qobject_cast<QAbstractButton*>(focused)) {
        m_focusByRule = false;
        m_gridEntered = false;
        return;
    }
    if (inGrid && !m_gridEntered) {
        m_gridEntered = true;
        enterGrid();
    } else if (!inGrid && m_gridEntered) {
        if (m_focusByRule) {
            m_focusByRule = false;
            m_gridEntered = false;
            return;
        }
        if (exitGrid())
            m_gridEntered = false;
    }
}

void ItemGridPanel::enterFromHeader()
{
    const int row = std::max(0, m_grid->currentRow());
    m_grid->setFocus(Qt::TabFocusReason);
    // Straight to the article: the warehouse cell is passed over (entering the article
    // cell puts the default warehouse there when it is empty).
    m_grid->moveCursor(row, m_layout.requiredColumn(LineField::Article));
    enterCell();
}

void ItemGridPanel::enterGrid()
{
    m_focusByRule = false;
    runReadScreen();
    if (m_policy.rules) {
        if (m_policy.rules->enterGrid)
            m_policy.rules->enterGrid(m_dm.context(), m_doc);
        return;
    }
    EnterItemGrid(m_dm.context(), m_doc);
}

bool ItemGridPanel::exitGrid()
{
    // A message shown here runs the event loop: the screen may be closed, and the panel
    // gone, by the time it returns.
    const QPointer<ItemGridPanel> alive(this);
    m_grid->commitEditor();
    if (!typedNumberReads(m_grid->currentRow(), m_grid->currentColumn())) {
        if (alive && m_grid->isVisible())
            returnIntoGrid();
        return false;
    }
    runReadScreen();
    std::optional<GridExitStop> stop;
    if (m_policy.rules && m_policy.rules->exitGrid) {
        stop = m_policy.rules->exitGrid(m_dm.context(), m_doc, m_grid->currentRow());
        showLines();
    } else if (const auto refusal = GridExitRefusal(m_doc, m_grid->currentRow(), m_handoffArticle, m_policy)) {
        stop = GridExitStop{*refusal, m_grid->currentRow(), std::nullopt};
    }
    if (!stop)
        return true;
    m_dm.prompt().warning(stop->text);
    if (!alive || !m_grid->isVisible())
        return false;
    // Back into the grid, on the cell the stop names.
    const std::optional<int> column = stop->field ? m_layout.columnOf(*stop->field) : std::nullopt;
    if (stop->row != m_grid->currentRow() || column)
        m_grid->moveCursor(stop->row, column.value_or(m_grid->currentColumn()));
    returnIntoGrid();
    return false;
}

bool ItemGridPanel::typedCellsRead()
{
    const QPointer<ItemGridPanel> alive(this);
    m_grid->commitEditor();
    for (int row = 0; row < m_grid->rowCount(); ++row)
        for (int column = 0; column < m_layout.columnCount(); ++column) {
            if (typedNumberReads(row, column))
                continue;
            if (alive && m_grid->isVisible()) {
                m_grid->moveCursor(row, column);
                returnIntoGrid();
            }
            return false;
        }
    // Every number reads: each line must hold what its numbers give, else the cursor
    // goes to its quantity, where the clerk corrects it.
    if (!RunAction(m_dm.prompt(), [this] { readLines(); }))
        return false;
    const std::optional<int> quantity = m_layout.columnOf(LineField::Quantity);
    for (int row = 0; quantity && row < m_grid->rowCount(); ++row) {
        if (RunAction(m_dm.prompt(), [&] { lineFiguresInRange(row, *quantity); }))
            continue;
        if (alive && m_grid->isVisible()) {
            m_grid->moveCursor(row, *quantity);
            returnIntoGrid();
        }
        return false;
    }
    return true;
}

bool ItemGridPanel::rowsComplete()
{
    if (!m_doc.checksApply())
        return true;
    const QPointer<ItemGridPanel> alive(this);
    m_grid->commitEditor();
    if (!RunAction(m_dm.prompt(), [this] { runReadScreen(); }))
        return false;
    const std::shared_ptr<const ItemGridRuleSet>& rules = m_policy.rules;
    for (int row = 0; row < m_doc.lines.size(); ++row) {
        if (!LineHoldsAnything(m_doc.lines.at(row)))
            continue;
        const ActionResult whole = RunAction(m_dm.prompt(), [&] {
            const SessionContext ctx = m_dm.context();
            if (rules && rules->rowComplete)
                rules->rowComplete(ctx, m_doc, row);
            else
                CheckLineWhole(ctx, m_doc, row, m_policy);
        });
        if (whole)
            continue;
        if (alive && m_grid->isVisible()) {
            const std::optional<int> column = FocusOfRefusal(m_layout, whole.focus).column;
            m_grid->moveCursor(row, column.value_or(m_layout.requiredColumn(LineField::Article)));
            returnIntoGrid();
        }
        return false;
    }
    return true;
}

void ItemGridPanel::returnIntoGrid()
{
    // Without running the exit of the box the cursor went to.
    const auto backIntoGrid = [this] { m_grid->setFocus(Qt::OtherFocusReason); };
    if (withoutBoxExits)
        withoutBoxExits(backIntoGrid);
    else
        backIntoGrid();
}

bool ItemGridPanel::typedNumberReads(int row, int column)
{
    if (row < 0 || !TakesTypedNumber(m_layout, column))
        return true;
    const LineField field = m_layout.fieldAt(column);
    const QString typed = m_grid->cell(row, column);
    return RunAction(m_dm.prompt(), [&] { TypedCellNumber(field, typed); });
}

// ---------------------------------------------------------------------------
// Cells of the layout's fields

QString ItemGridPanel::fieldCell(int row, LineField field) const
{
    const std::optional<int> column = m_layout.columnOf(field);
    return column ? m_grid->cell(row, *column) : QString();
}

void ItemGridPanel::setFieldCell(int row, LineField field, const QString& text)
{
    if (const std::optional<int> column = m_layout.columnOf(field))
        m_grid->setCell(row, *column, text);
}

bool ItemGridPanel::isPriceColumn(int column) const
{
    return column >= 0 && column < m_layout.columnCount() && m_layout.column(column).price == PriceRule::Checked;
}

}  // namespace quorbit
