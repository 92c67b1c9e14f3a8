#include "invoicing/ui/TFProFacturas.h"
#include "platform/ui/CellGrid.h"

#include "sales/InvoiceGridColumns.h"
#include "sales/StockLinks.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "session/DataModule.h"
#include "session/LoginRoutines.h"
#include "session/ui/Login.h"
#include "session/ui/SearchByFieldCode.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// "###,###,##0.00"
QString Amount(double value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', 2);
}

const QStringList kTotalsCaptions{QStringLiteral("Total Items"),     QStringLiteral("Monto Bruto"),
                                  QStringLiteral("Monto Descuento"), QStringLiteral("Sub Total"),
                                  QStringLiteral("Monto Impuesto"),  QStringLiteral("Monto Neto"),
                                  QString()};

QHeaderView* NewSectionBar(const QString& name, const QStringList& texts, QWidget* parent)
{
    auto* model = new QStandardItemModel(0, int(texts.size()), parent);
    for (int i = 0; i < texts.size(); ++i) {
        model->setHeaderData(i, Qt::Horizontal, texts.at(i));
        model->setHeaderData(i, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
    auto* bar = new QHeaderView(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setModel(model);
    bar->setSectionsClickable(false);
    bar->setSectionResizeMode(QHeaderView::Fixed);
    const int widths[] = {90, 110, 110, 110, 110, 110, 40};
    for (int i = 0; i < texts.size(); ++i)
        bar->resizeSection(i, widths[i]);
    bar->setFixedHeight(22);
    return bar;
}

}  // namespace

// ---------------------------------------------------------------------------
// Building

void TFProFacturas::buildGridRules()
{
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Amounts right-aligned; no editor where typing is ignored.
    m_gridDelegate = new CellDelegate(
        m_grid,
        [](int column) {
            return column != ColReference && column != ColUnit && column != ColItbis && column != ColTotal &&
                   column != ColDeliveredLater;
        },
        [](int column) { return column >= ColQuantity && column <= ColTotal; });
    m_gridDelegate->editorKey = [this](QWidget* editor, QKeyEvent* event) { return gridEditorKey(editor, event); };
    m_grid->setItemDelegate(m_gridDelegate);

    QItemSelectionModel* original = m_grid->selectionModel();
    auto* gated = new GatedSelectionModel(m_grid->model(), m_grid, [this](const QModelIndex& from, const QModelIndex& to) {
        return gridMoveAllowed(from, to);
    });
    m_grid->setSelectionModel(gated);
    delete original;
    connect(gated, &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_gridChanging)
            sgDetalleClick();
    });
    // Rows replaced by the screen (showing a document, clearing) move no cursor by hand.
    connect(m_grid->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_gridChanging = true; });
    connect(m_grid->model(), &QAbstractItemModel::rowsRemoved, this, [this] { m_gridChanging = false; });
    m_grid->setCurrentCell(0, ColWarehouse);

    m_grid->installEventFilter(new EventHook(this, [this](QObject* watched, QEvent* event) {
        return gridEvent(watched, event);
    }));
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { sgDetalleDblClick(); });
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (m_focusCheckPending)
            return;
        m_focusCheckPending = true;
        QMetaObject::invokeMethod(this, [this] { checkGridFocus(); }, Qt::QueuedConnection);
    });

    m_supervisorAuthorisation = [this] { return askSupervisor(); };
    m_gridLookup = [this](const QString& fieldCode) {
        RunAction(m_dm.prompt(), [&] { SearchByFieldCode(m_dm, m_grid, fieldCode, this); });
    };
    m_gridPanel = buildGridPanel();
}

QWidget* TFProFacturas::buildGridPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlDetalle"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);

    // What the grid shows beside the line being entered.
    auto* values = new QHBoxLayout;
    auto addValue = [&](const QString& caption, const char* name) {
        auto* label = new QLabel(caption, panel);
        auto* value = new QLabel(panel);
        value->setObjectName(QString::fromLatin1(name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(80);
        value->setContentsMargins(0, 0, 12, 0);
        values->addWidget(label);
        values->addWidget(value);
        label->setVisible(false);
        value->setVisible(false);
        value->setProperty("caption", QVariant::fromValue<QObject*>(label));
        return value;
    };
    m_otherPriceLabel = addValue(QStringLiteral("Otro Precio"), "lblotroprecio");
    m_costLabel = addValue(QStringLiteral("Costo"), "lblCosto");
    m_stockLabel = addValue(QStringLiteral("Existencia"), "lblExistencia");
    values->addStretch();
    layout->addLayout(values);

    m_totalsCaptions = NewSectionBar(QStringLiteral("HeaderControl2"), kTotalsCaptions, panel);
    m_totalsHeader = NewSectionBar(QStringLiteral("HeaderControl3"),
                                   {QStringLiteral("0"), QString(), QString(), QString(), QString(), QString(), QString()},
                                   panel);
    layout->addWidget(m_totalsCaptions);
    layout->addWidget(m_totalsHeader);
    showTotals(InvoiceTotals());
    return panel;
}

void TFProFacturas::resetGridState()
{
    m_priceEdit = PriceEditState();
    m_handoffArticle.clear();
    m_rememberedUnit.clear();
    m_outOfStock.clear();
    moveGridCursor(0, ColWarehouse);
    for (QLabel* value : {m_otherPriceLabel, m_costLabel, m_stockLabel})
        value->clear();
    showTotals(InvoiceTotals());
}

void TFProFacturas::setTotalsSection(int section, const QString& text)
{
    m_totalsHeader->model()->setHeaderData(section, Qt::Horizontal, text);
}

void TFProFacturas::showTotals(const InvoiceTotals& totals)
{
    setTotalsSection(1, totals.gross.toText(2));
    setTotalsSection(2, totals.discount.toText(2));
    setTotalsSection(3, totals.subtotal.toText(2));
    setTotalsSection(4, totals.itbis.toText(2));
    setTotalsSection(5, totals.net.toText(2));
    setTotalsSection(6, totals.cost.toDecimalText());
}

void TFProFacturas::showTotales()
{
    commitGridEditor();
    readControls();
    showTotals(RecalculatedTotals(m_doc, true));
}

// ---------------------------------------------------------------------------
// Cells and the cursor

QString TFProFacturas::gridCell(int row, int column) const
{
    const QTableWidgetItem* item = m_grid->item(row, column);
    return item ? item->text() : QString();
}

void TFProFacturas::setGridCell(int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = m_grid->item(row, column))
        item->setText(text);
    else
        m_grid->setItem(row, column, new QTableWidgetItem(text));
}

void TFProFacturas::commitGridEditor()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    if (QWidget* editor = m_grid->indexWidget(current))
        m_gridDelegate->commitAndClose(editor);
}

void TFProFacturas::moveGridCursor(int row, int column)
{
    const bool was = m_gridMoving;
    m_gridMoving = true;
    m_grid->setCurrentCell(row, column);
    m_gridMoving = was;
}

bool TFProFacturas::gotoGridCell(int row, int column)
{
    m_grid->setCurrentCell(row, column);
    return m_grid->currentRow() == row && m_grid->currentColumn() == column;
}

bool TFProFacturas::gridMoveAllowed(const QModelIndex& from, const QModelIndex& to)
{
    Q_UNUSED(to);
    if (m_gridMoving || m_gridChanging || m_inGridRule)
        return true;
    return sgDetalleSelectCell(from.column(), from.row());
}

// ---------------------------------------------------------------------------
// Leave rules

bool TFProFacturas::sgDetalleSelectCell(int column, int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return true;
    commitGridEditor();
    readControls();
    const SessionContext ctx = m_dm.context();
    std::optional<GridColumn> cursor;
    m_inGridRule = true;
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        switch (column) {
        case ColWarehouse:
            CheckWarehouseLeave(m_dm, m_doc, row);
            break;
        case ColArticle:
            articleLeave(row);
            break;
        case ColUnit:
            CheckUnitLeave(ctx, m_doc, row, m_rememberedUnit);
            break;
        case ColQuantity:
            cursor = CheckQuantityCellLeave(ctx, m_doc, row, AssemblyStockCheckOf(ctx));
            break;
        case ColPrice:
            if (!gridCell(row, ColPrice).trimmed().isEmpty()) {
                CheckPriceLeave(ctx, m_doc, row);
                m_priceEdit.started = false;
            }
            break;
        case ColDiscount:
            discountLeave(row);
            break;
        default:
            break;
        }
    });
    showGrid();
    m_inGridRule = false;

    // A refusal names a cell of the grid or a header box to fill first.
    if (!passed.focus.isEmpty() && !GridColumnOfFocus(passed.focus)) {
        if (QLineEdit* edit = m_edits.value(passed.focus)) {
            m_focusByRule = true;
            edit->setFocus();
        }
        return false;
    }
    if (!passed)
        cursor = GridColumnOfFocus(passed.focus);
    // A rule that names a cell puts the cursor there instead of where it was going.
    if (cursor) {
        if (int(*cursor) != column)
            moveGridCursor(row, int(*cursor));
        return false;
    }
    return passed;
}

void TFProFacturas::articleLeave(int row)
{
    for (QLabel* value : {m_otherPriceLabel, m_costLabel, m_stockLabel})
        value->clear();
    const SessionContext ctx = m_dm.context();
    ArticleEntryHooks hooks;
    hooks.lookup = [this, row](const QString& typed) {
        // The lookup writes the chosen code into the current cell: the article cell
        // being left.
        Session& s = m_dm.session();
        s.SearchText = typed;
        setGridCell(row, ColArticle, typed);
        if (m_gridLookup)
            m_gridLookup(QStringLiteral("art_codigo"));
        s.SearchText.clear();
        return gridCell(row, ColArticle);
    };
    hooks.recalculate = [this] { recalculateDocument(false); };
    hooks.assembledCost = AssembledCostOf(ctx);
    const auto article = CheckArticleLeave(ctx, m_doc, row, m_handoffArticle, hooks);
    if (!article)
        return;
    const InvoiceSettings& settings = m_doc.settings;
    const InvoiceLine& line = m_doc.lines.at(row);
    if (settings.showOtherPrice)
        m_otherPriceLabel->setText(Amount(article->number("art_otro_precio")));
    if (settings.showCost)
        m_costLabel->setText(Amount(line.unitCost));
    if (settings.showStock)
        m_stockLabel->setText(Amount(line.stock));
    const std::pair<QLabel*, bool> shown[] = {
        {m_otherPriceLabel, settings.showOtherPrice}, {m_costLabel, settings.showCost}, {m_stockLabel, settings.showStock}};
    for (const auto& [value, visible] : shown) {
        value->setVisible(visible);
        if (auto* caption = qobject_cast<QLabel*>(value->property("caption").value<QObject*>()))
            caption->setVisible(visible);
    }
}

void TFProFacturas::discountLeave(int row)
{
    CheckDiscountLeave(m_dm.context(), m_doc, row);
    const InvoiceTotals totals = EntryTotals(m_doc);
    showTotals(totals);
    if (const auto warning = LocationMaximumWarning(m_doc, totals))
        m_dm.prompt().warning(*warning);
}

void TFProFacturas::recalculateDocument(bool checkStock)
{
    const SessionContext ctx = m_dm.context();
    const bool saveEnabled = m_buttons.value(QStringLiteral("btnGrabar"))->isEnabled();
    const RecalculationResult result = Recalculate(ctx, m_doc, checkStock, AssembledCostOf(ctx), saveEnabled);
    m_outOfStock = result.outOfStock;
    showTotals(result.totals);
    for (const QString& message : result.messages)
        m_dm.prompt().warning(message);
}

void TFProFacturas::Recalcular(bool checkStock)
{
    commitGridEditor();
    readControls();
    recalculateDocument(checkStock);
    showGrid();
}

// ---------------------------------------------------------------------------
// Entering a cell

void TFProFacturas::sgDetalleClick()
{
    Session& s = m_dm.session();
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    m_rememberedUnit.clear();
    s.SearchFieldOfGrid.clear();
    m_handoffArticle.clear();
    if (row < 0 || column < 0)
        return;
    if (QLineEdit* comment = m_edits.value(QStringLiteral("editdfa_comentario")))
        comment->setText(gridCell(row, ColComment));
    if (column == ColUnit) {
        m_rememberedUnit = gridCell(row, ColUnit);
        s.SearchFieldOfGrid = QStringLiteral("unm_codigo");
        s.SearchArticleForUnits = gridCell(row, ColArticle).trimmed();
    } else if (column == ColArticle) {
        if (gridCell(row, ColWarehouse).trimmed().isEmpty())
            setGridCell(row, ColWarehouse, s.DefaultWarehouse);
        s.SearchArticleForUnits = gridCell(row, ColArticle).trimmed();
        s.SearchFieldOfGrid = QStringLiteral("art_codigo");
        m_handoffArticle = gridCell(row, ColArticle).trimmed();
    }
}

// ---------------------------------------------------------------------------
// Keys

bool TFProFacturas::gridEvent(QObject* watched, QEvent* event)
{
    if (watched != m_grid)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (sgDetalleKeyDown(key->key(), key->modifiers()))
            return true;
        if (IsTypedCharacter(key) && !sgDetalleKeyPress(key->text()))
            return true;
    } else if (event->type() == QEvent::KeyRelease) {
        sgDetalleKeyUp(static_cast<QKeyEvent*>(event)->key());
    }
    return false;
}

bool TFProFacturas::gridEditorKey(QWidget* editor, QKeyEvent* event)
{
    const int key = event->key();
    const bool moves = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down ||
                       key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                       (key == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier);
    if (moves) {
        // The cell takes what was typed, then the grid handles the key as it would
        // without an editor.
        QKeyEvent copy(event->type(), key, event->modifiers(), event->text());
        m_gridDelegate->commitAndClose(editor);
        QCoreApplication::sendEvent(m_grid, &copy);
        return true;
    }
    return IsTypedCharacter(event) && !sgDetalleKeyPress(event->text());
}

bool TFProFacturas::sgDetalleKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        deleteCurrentGridRow();
        return true;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    if (row < 0 || column < 0)
        return enter;
    commitGridEditor();
    readControls();
    std::optional<NextCell> next;
    try {
        next = NextCellStep(m_doc, row, column);
    } catch (const Refusal& refusal) {
        // The cursor goes to the cell to fill (its leave rules run), then the reason.
        const std::optional<GridColumn> cell = GridColumnOfFocus(refusal.focus());
        if (cell && !gotoGridCell(row, int(*cell)))
            return true;
        ShowRefusal(m_dm.prompt(), refusal);
        return true;
    }
    if (!next)
        return enter;
    if (next->appendRow) {
        setTotalsSection(0, QLocale(QLocale::English, QLocale::UnitedStates).toString(m_grid->rowCount()));
        m_grid->setRowCount(m_grid->rowCount() + 1);
    }
    if (!gotoGridCell(next->row, next->column))
        return true;
    // The Enter that brings the cursor into the price cell starts a price edit.
    if (enter && next->column == ColPrice)
        ArmPriceEdit(m_priceEdit);
    return enter;
}

bool TFProFacturas::sgDetalleKeyPress(const QString& text)
{
    Q_UNUSED(text);
    const int row = m_grid->currentRow();
    switch (m_grid->currentColumn()) {
    case ColReference:
    case ColUnit:
    case ColItbis:
    case ColTotal:
        return false;
    case ColPrice:
        break;
    default:
        return true;
    }
    readControls();
    bool allowed = false;
    RunAction(m_dm.prompt(), [&] {
        allowed = PriceKeyAllowed(m_dm.context(), m_doc, row, m_priceEdit, m_supervisorAuthorisation);
    });
    return allowed;
}

void TFProFacturas::sgDetalleKeyUp(int key)
{
    switch (key) {
    case Qt::Key_F4:
        // The print button when it shows; the view-only text invoice otherwise.
        if (QPushButton* print = m_buttons.value(QStringLiteral("btnImprimir")); print && print->isVisible()) {
            print->click();
        } else {
            dlgImprimirClick();
        }
        break;
    case Qt::Key_F9:
        RunAction(m_dm.prompt(), [this] { btnLimpiarClick(); });
        break;
    case Qt::Key_F6: {
        Session& s = m_dm.session();
        const QString field = s.SearchFieldOfGrid;
        if (field.isEmpty() || !m_gridLookup)
            break;
        s.SearchText = gridCell(m_grid->currentRow(), m_grid->currentColumn());
        m_gridLookup(field);
        s.SearchText.clear();
        break;
    }
    default:
        break;
    }
}

void TFProFacturas::deleteCurrentGridRow()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    bool allowed = false;
    RunAction(m_dm.prompt(),
              [&] { allowed = AuthoriseItemDeletion(m_doc.settings, m_supervisorAuthorisation); });
    if (!allowed)
        return;
    commitGridEditor();
    readControls();
    // The rows below move up; the only row is emptied.
    m_doc.lines.removeAt(row);
    if (m_doc.lines.isEmpty())
        m_doc.lines << InvoiceLine();
    showGrid();
    // The leave rules of the discount and article cells run on the row that took the
    // deleted one's place, which recomputes the totals. Its own article counts as the
    // one entered, so its price is not proposed again.
    const int at = std::min(row, m_grid->rowCount() - 1);
    m_handoffArticle = gridCell(at, ColArticle).trimmed();
    if (gotoGridCell(at, ColDiscount))
        gotoGridCell(at, ColArticle);
}

std::optional<Row> TFProFacturas::askSupervisor()
{
    // The login window answers whether the authorising user holds the right; the
    // working user and location are put back afterwards.
    Session& s = m_dm.session();
    const QString location = s.CurrentLocation;
    const QString user = s.CurrentUser;
    TFPassWord approval(m_dm, TFPassWord::Use::Authorisation, this);
    const bool accepted = approval.exec() == QDialog::Accepted;
    s.CurrentLocation = location;
    s.CurrentUser = user;
    LoadUserLocations(m_dm, s.CurrentCompany, s.CurrentUser, false);
    if (!accepted)
        return std::nullopt;
    return approval.acceptedUser();
}

// ---------------------------------------------------------------------------
// Double-click, focus entering and leaving

void TFProFacturas::sgDetalleDblClick()
{
    const int row = m_grid->currentRow();
    if (m_grid->currentColumn() != ColDeliveredLater || row < 0)
        return;
    if (gridCell(row, ColDeliveredLater).trimmed() == QLatin1String("N"))
        setGridCell(row, ColDeliveredLater, QStringLiteral("S"));
}

void TFProFacturas::checkGridFocus()
{
    m_focusCheckPending = false;
    QWidget* focused = QApplication::focusWidget();
    // A message box or a lookup window over the screen changes nothing.
    if (!focused || focused->window() != m_grid->window())
        return;
    const bool inGrid = focused == m_grid || m_grid->isAncestorOf(focused);
    if (inGrid && !m_gridEntered) {
        m_gridEntered = true;
        sgDetalleEnter();
    } else if (!inGrid && m_gridEntered) {
        if (m_focusByRule) {
            m_focusByRule = false;
            m_gridEntered = false;
            return;
        }
        if (sgDetalleExit())
            m_gridEntered = false;
    }
}

void TFProFacturas::sgDetalleEnter()
{
    m_focusByRule = false;
    readControls();
    if (m_doc.checksApply())
        m_doc.receiptType = ReceiptTypeOfNcf(m_doc.ncf_codigo);
    if (m_doc.mon_codigo.trimmed().isEmpty())
        m_dm.prompt().info(QStringLiteral("Debe especificar un código de moneda.!"));
    if (m_doc.exchangeRate <= 0)
        m_dm.prompt().info(QStringLiteral("Conversión de moneda invalido.!"));
}

bool TFProFacturas::sgDetalleExit()
{
    commitGridEditor();
    readControls();
    const auto refusal = GridExitRefusal(m_doc, m_grid->currentRow(), m_handoffArticle);
    if (!refusal)
        return true;
    m_dm.prompt().warning(*refusal);
    // Back into the grid without running the exit of the box the cursor went to.
    const bool wasInExit = m_inExit;
    m_inExit = true;
    m_grid->setFocus(Qt::OtherFocusReason);
    m_inExit = wasInExit;
    return false;
}

}  // namespace quorbit
