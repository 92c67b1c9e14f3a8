#include "invoicing/ui/TFProFacturas.h"

#include "platform/ui/CellGrid.h"

#include "sales/InvoiceAdvances.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "platform/ui/GridHelpers.h"
#include "session/DataModule.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorbit {

namespace {

const int kAdvanceColumns = 5;
const QString kTotalCaption = QStringLiteral("Total Aplicado");

// A bar of header sections with the given captions.
QHeaderView* NewCaptionBar(const QString& name, const QStringList& texts, QWidget* parent)
{
    auto* model = new QStandardItemModel(0, int(texts.size()), parent);
    for (int i = 0; i < texts.size(); ++i)
        model->setHeaderData(i, Qt::Horizontal, texts.at(i));
    auto* bar = new QHeaderView(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setModel(model);
    bar->setSectionsClickable(false);
    bar->setStretchLastSection(true);
    bar->setFixedHeight(22);
    return bar;
}

// An amount typed or shown in a cell; 0 when the text holds none.
Money CellAmount(const QString& text)
{
    try {
        return Money::fromText(text.trimmed()).value_or(Money());
    } catch (const UserError&) {
        return Money();
    }
}

bool SameAdvance(const AppliedAdvance& a, const AppliedAdvance& b)
{
    return a.loc_codigo.trimmed() == b.loc_codigo.trimmed() && a.tdo_codigo.trimmed() == b.tdo_codigo.trimmed() &&
           a.cxc_codigo == b.cxc_codigo && a.amount == b.amount && a.maximum == b.maximum;
}

// The cell texts of an advance: amounts "###,###,##0.00", nothing for an empty number
// or amount.
QStringList CellsOf(const AppliedAdvance& advance)
{
    return {advance.loc_codigo,
            advance.tdo_codigo,
            advance.cxc_codigo != 0 ? QString::number(advance.cxc_codigo) : QString(),
            advance.amount.isZero() ? QString() : AdvanceAmountText(advance.amount),
            advance.maximum.isZero() ? QString() : AdvanceAmountText(advance.maximum)};
}

}  // namespace

// ---------------------------------------------------------------------------
// Building

void TFProFacturas::buildAdvances()
{
    // The advances grid: location, type, number, amount applied and (hidden) the most
    // that may be applied from the document. Its own header stands above it.
    m_advances = new QTableWidget(1, kAdvanceColumns, this);
    m_advances->setObjectName(QStringLiteral("sgAnticipo"));
    m_advances->setHorizontalHeaderLabels(
        {QStringLiteral("Localidad"), QStringLiteral("Tipo"), QStringLiteral("Numero"), QStringLiteral("Monto"),
         QString()});
    m_advances->horizontalHeader()->hide();
    m_advances->verticalHeader()->hide();
    m_advances->verticalHeader()->setDefaultSectionSize(19);
    m_advances->setColumnHidden(AdvMaximum, true);
    m_advances->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                QAbstractItemView::DoubleClicked);
    m_advances->setSelectionMode(QAbstractItemView::SingleSelection);
    m_advances->setMaximumHeight(120);
    // Wide enough for its four columns: no sideways scrolling.
    const int widths[] = {70, 60, 110, 120};
    int width = 0;
    for (int c = 0; c < AdvMaximum; ++c) {
        m_advances->setColumnWidth(c, widths[c]);
        width += widths[c];
    }
    m_advances->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_advances->setFixedWidth(width + 2 * m_advances->frameWidth() +
                              m_advances->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    // Number and amount right-aligned; no editor in the location column.
    m_advanceDelegate = new CellDelegate(
        m_advances, [](int column) { return column != AdvLocation; },
        [](int column) { return column == AdvNumber || column == AdvAmount; });
    m_advanceDelegate->editorKey = [this](QWidget* editor, QKeyEvent* event) { return advanceEditorKey(editor, event); };
    m_advances->setItemDelegate(m_advanceDelegate);
    QItemSelectionModel* original = m_advances->selectionModel();
    m_advances->setSelectionModel(new GatedSelectionModel(
        m_advances->model(), m_advances, [this](const QModelIndex& from, const QModelIndex&) {
            if (m_advanceMoving || m_inAdvanceRule)
                return true;
            return sgAnticipoSelectCell(from.column(), from.row());
        }));
    delete original;
    m_advances->setCurrentCell(0, AdvLocation);
    m_advances->installEventFilter(new EventHook(this, [this](QObject* watched, QEvent* event) {
        return advanceGridEvent(watched, event);
    }));

    m_advanceCaption = NewCaptionBar(QStringLiteral("hcAnticipoC"), {QStringLiteral("Aplicar Anticipo(s) a factura")}, this);
    m_advanceHeader = NewCaptionBar(QStringLiteral("hcAnticipo"),
                                    {QStringLiteral("Localidad"), QStringLiteral("Tipo"), QStringLiteral("Numero"),
                                     QStringLiteral("Monto")},
                                    this);
    m_advanceTotals = NewCaptionBar(QStringLiteral("hcanticipot"),
                                    {QStringLiteral("ESC (Salir)"), kTotalCaption, QStringLiteral("0.00")}, this);
    // The header's sections follow the grid's columns.
    for (int c = 0; c < AdvMaximum; ++c)
        m_advanceHeader->resizeSection(c, m_advances->columnWidth(c));
    connect(m_advances->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < AdvMaximum)
            m_advanceHeader->resizeSection(section, size);
    });

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlAnticipos"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_advanceCaption);
    column->addWidget(m_advanceHeader);
    column->addWidget(m_advances);
    column->addWidget(m_advanceTotals);
    auto* beside = new QHBoxLayout;
    beside->setContentsMargins(0, 0, 0, 0);
    beside->addWidget(panel);
    beside->addWidget(buildOrderPanel());
    beside->addStretch();
    if (auto* screen = qobject_cast<QVBoxLayout*>(layout()))
        screen->addLayout(beside);
    setAdvancesVisible(false);

    QPushButton* advance = m_buttons.value(QStringLiteral("btnAnticipo"));
    advance->setToolTip(QStringLiteral("Hacer desglose de pagos."));
    advance->setEnabled(false);
    connect(advance, &QPushButton::clicked, this, [this] { btnAnticipoClick(); });

    addButton(QStringLiteral("btnOrden"), QStringLiteral("Ordenes"));
    connect(m_buttons.value(QStringLiteral("btnOrden")), &QPushButton::clicked, this, [this] { btnOrdenClick(); });
    addButton(QStringLiteral("btn1"), QStringLiteral("Solicitudes"))
        ->setToolTip(QStringLiteral("Solicitudes de crédito del cliente"));
    connect(m_buttons.value(QStringLiteral("btn1")), &QPushButton::clicked, this, [this] { btn1Click(); });
}

QWidget* TFProFacturas::buildOrderPanel()
{
    m_orderPanel = new QFrame(this);
    m_orderPanel->setObjectName(QStringLiteral("pnlOrden"));
    m_orderPanel->setFrameShape(QFrame::Panel);
    auto* layout = new QVBoxLayout(m_orderPanel);
    auto* caption = new QLabel(QStringLiteral("No. Orden"), m_orderPanel);
    caption->setObjectName(QStringLiteral("lblOrden"));
    layout->addWidget(caption);
    m_orderMemo = new QPlainTextEdit(m_orderPanel);
    m_orderMemo->setObjectName(QStringLiteral("mmoOrden"));
    m_orderMemo->setMaximumHeight(90);
    layout->addWidget(m_orderMemo);
    auto* buttons = new QHBoxLayout;
    auto* accept = new QPushButton(QStringLiteral("Aceptar"), m_orderPanel);
    accept->setObjectName(QStringLiteral("btn2"));
    accept->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), m_orderPanel);
    cancel->setObjectName(QStringLiteral("btn3"));
    cancel->setAutoDefault(false);
    cancel->setToolTip(QStringLiteral("Borra Orden(es)"));
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(accept, &QPushButton::clicked, this, [this] { btn2Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { btn3Click(); });
    m_orderPanel->hide();
    return m_orderPanel;
}

void TFProFacturas::setAdvancesVisible(bool visible)
{
    for (QWidget* part : {static_cast<QWidget*>(m_advanceCaption), static_cast<QWidget*>(m_advanceHeader),
                          static_cast<QWidget*>(m_advances), static_cast<QWidget*>(m_advanceTotals)})
        part->setVisible(visible);
}

// ---------------------------------------------------------------------------
// The document and the grid

QList<AppliedAdvance> TFProFacturas::advancesOnGrid() const
{
    QList<AppliedAdvance> advances;
    for (int r = 0; r < m_advances->rowCount(); ++r) {
        auto cell = [&](int c) {
            const QTableWidgetItem* item = m_advances->item(r, c);
            return item ? item->text() : QString();
        };
        AppliedAdvance advance;
        advance.loc_codigo = cell(AdvLocation).trimmed();
        advance.tdo_codigo = cell(AdvType).trimmed();
        advance.cxc_codigo = cell(AdvNumber).trimmed().toLongLong();
        advance.amount = CellAmount(cell(AdvAmount));
        advance.maximum = CellAmount(cell(AdvMaximum));
        advances << advance;
    }
    return advances;
}

void TFProFacturas::readAdvances()
{
    m_doc.advances = advancesOnGrid();
    m_doc.orderNumbers = m_orderMemo->toPlainText();
}

void TFProFacturas::showAdvances()
{
    if (m_orderMemo->toPlainText() != m_doc.orderNumbers)
        m_orderMemo->setPlainText(m_doc.orderNumbers);

    // The grid is rewritten only when the document holds other advances than the
    // grid shows, so that what is being typed stays as typed.
    const QList<AppliedAdvance> shown = advancesOnGrid();
    const QList<AppliedAdvance>& wanted = m_doc.advances;
    bool same = shown.size() == wanted.size() ||
                (wanted.isEmpty() && shown.size() == 1 && SameAdvance(shown.first(), AppliedAdvance()));
    for (int r = 0; same && r < wanted.size(); ++r)
        same = SameAdvance(shown.at(r), wanted.at(r));
    if (same)
        return;
    const bool was = m_advanceMoving;
    m_advanceMoving = true;
    m_advances->setRowCount(std::max<qsizetype>(1, wanted.size()));
    for (int r = 0; r < m_advances->rowCount(); ++r) {
        const QStringList cells = CellsOf(wanted.value(r));
        for (int c = 0; c < kAdvanceColumns; ++c) {
            if (QTableWidgetItem* item = m_advances->item(r, c))
                item->setText(cells.at(c));
            else
                m_advances->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        }
    }
    m_advanceMoving = was;
    // An emptied grid (a new invoice) shows 0 where a total stood; the caption stays
    // until there is a total.
    if (m_advanceTotalShown || !AppliedAdvanceTotal(m_doc).isZero())
        showAdvanceTotal();
    if (wanted.isEmpty() && m_advanceTotalShown)
        m_advanceTotals->model()->setHeaderData(1, Qt::Horizontal, QStringLiteral("0"));
}

void TFProFacturas::showAdvanceTotal()
{
    m_advanceTotalShown = true;
    m_advanceTotals->model()->setHeaderData(1, Qt::Horizontal, AdvanceAmountText(AppliedAdvanceTotal(m_doc)));
}

Money TFProFacturas::shownInvoiceTotal() const
{
    return CellAmount(m_totalsHeader->model()->headerData(5, Qt::Horizontal).toString());
}

// ---------------------------------------------------------------------------
// "Anticipo"

void TFProFacturas::btnAnticipoClick()
{
    const Money total = shownInvoiceTotal();
    if (!RunAction(m_dm.prompt(), [&] { CheckAdvancesMayOpen(total); }))
        return;
    setAdvancesVisible(true);
    m_advances->setFocus();
    readControls();
    RunAction(m_dm.prompt(), [this] { ProposeFirstAdvance(m_dm.context(), m_doc); });
    showAdvances();
}

// ---------------------------------------------------------------------------
// Cursor and leave rules

void TFProFacturas::commitAdvanceEditor()
{
    const QModelIndex current = m_advances->currentIndex();
    if (!current.isValid())
        return;
    if (QWidget* editor = m_advances->indexWidget(current))
        m_advanceDelegate->commitAndClose(editor);
}

void TFProFacturas::moveAdvanceCursor(int row, int column)
{
    const bool was = m_advanceMoving;
    m_advanceMoving = true;
    m_advances->setCurrentCell(row, column);
    m_advanceMoving = was;
}

bool TFProFacturas::gotoAdvanceCell(int row, int column)
{
    m_advances->setCurrentCell(row, column);
    return m_advances->currentRow() == row && m_advances->currentColumn() == column;
}

bool TFProFacturas::sgAnticipoSelectCell(int column, int row)
{
    if (row < 0 || row >= m_advances->rowCount())
        return true;
    commitAdvanceEditor();
    readControls();
    auto cell = [&](int c) {
        const QTableWidgetItem* item = m_advances->item(row, c);
        return item ? item->text() : QString();
    };
    const QString typed = cell(column);
    const Money invoiceTotal = shownInvoiceTotal();
    m_inAdvanceRule = true;
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        switch (column) {
        case AdvLocation:
            CheckAdvanceLocationLeave(m_dm, m_doc, row);
            break;
        case AdvType:
            CheckAdvanceTypeLeave(m_dm.context(), m_doc, row);
            break;
        case AdvNumber:
            CheckAdvanceNumberLeave(m_dm.context(), m_doc, row, typed, invoiceTotal);
            break;
        case AdvAmount:
            CheckAdvanceAmountLeave(m_doc, row, typed, invoiceTotal);
            break;
        default:
            break;
        }
    });
    const std::optional<AdvanceColumn> cursor = AdvanceColumnOfFocus(passed.focus);
    showAdvances();
    // The total follows an accepted number or amount only.
    if (passed && !typed.trimmed().isEmpty() && (column == AdvNumber || column == AdvAmount))
        showAdvanceTotal();
    m_inAdvanceRule = false;
    if (cursor && int(*cursor) != column) {
        moveAdvanceCursor(row, int(*cursor));
        return false;
    }
    return passed;
}

// ---------------------------------------------------------------------------
// Keys

bool TFProFacturas::advanceGridEvent(QObject* watched, QEvent* event)
{
    if (watched != m_advances || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (sgAnticipoKeyDown(key->key(), key->modifiers()))
        return true;
    return IsTypedCharacter(key) && !sgAnticipoKeyPress(key->text());
}

bool TFProFacturas::advanceEditorKey(QWidget* editor, QKeyEvent* event)
{
    const int key = event->key();
    const bool handled = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                         (key == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier);
    if (!handled)
        return false;
    // The cell takes what was typed, then the grid handles the key as it would
    // without an editor.
    QKeyEvent copy(event->type(), key, event->modifiers(), event->text());
    m_advanceDelegate->commitAndClose(editor);
    QCoreApplication::sendEvent(m_advances, &copy);
    return true;
}

bool TFProFacturas::sgAnticipoKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Escape) {
        commitAdvanceEditor();
        setAdvancesVisible(false);
        return true;
    }
    if (key == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        deleteCurrentAdvance();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const int row = m_advances->currentRow();
    const int column = m_advances->currentColumn();
    if (row < 0 || column < 0)
        return true;
    commitAdvanceEditor();
    if (column < AdvAmount) {
        gotoAdvanceCell(row, column + 1);
        return true;
    }
    readControls();
    try {
        CheckAdvanceRowComplete(m_doc, row);
    } catch (const Refusal& refusal) {
        // The cursor goes to the cell to fill (the amount's leave rules run), then the reason.
        const std::optional<AdvanceColumn> cell = AdvanceColumnOfFocus(refusal.focus());
        if (cell && *cell != column && !gotoAdvanceCell(row, *cell))
            return true;
        ShowRefusal(m_dm.prompt(), refusal);
        return true;
    }
    if (!sgAnticipoSelectCell(column, row))
        return true;
    if (row == m_advances->rowCount() - 1) {
        // A new row carries the location and type of the row above.
        const AppliedAdvance above = m_doc.advances.value(row);
        m_advances->setRowCount(row + 2);
        m_advances->setItem(row + 1, AdvLocation, new QTableWidgetItem(above.loc_codigo));
        m_advances->setItem(row + 1, AdvType, new QTableWidgetItem(above.tdo_codigo));
    }
    moveAdvanceCursor(row + 1, AdvNumber);
    return true;
}

bool TFProFacturas::sgAnticipoKeyPress(const QString& text)
{
    Q_UNUSED(text);
    return m_advances->currentColumn() != AdvLocation;
}

void TFProFacturas::deleteCurrentAdvance()
{
    const int row = m_advances->currentRow();
    if (row < 0)
        return;
    commitAdvanceEditor();
    const bool was = m_advanceMoving;
    m_advanceMoving = true;
    DeleteGridRow(*m_advances, row, false);
    m_advanceMoving = was;
    readControls();
    showAdvanceTotal();
}

// ---------------------------------------------------------------------------
// Order numbers and the credit applications

void TFProFacturas::btnOrdenClick()
{
    m_orderPanel->show();
    m_orderMemo->setFocus();
}

void TFProFacturas::btn2Click()
{
    m_orderPanel->hide();
    readControls();
}

void TFProFacturas::btn3Click()
{
    if (m_orderMemo->toPlainText().trimmed().isEmpty())
        return;
    if (m_dm.prompt().confirm(QStringLiteral("Desea borrar la(s) órden(es) digitada(s)?"))) {
        m_orderMemo->clear();
        readControls();
    }
}

void TFProFacturas::btn1Click()
{
    Session& s = m_dm.session();
    s.PresetCustomerCode = m_edits.value(QStringLiteral("editclt_codigo"))->text();
    // The inquiry window is a child of the main window, which opens it (or brings the
    // open one to the front) when the screen stands in it.
    QWidget* top = window();
    bool opened = false;
    if (top != this && top->metaObject()->indexOfMethod("openWindow(QString)") >= 0) {
        QMetaObject::invokeMethod(top, "openWindow", Q_RETURN_ARG(bool, opened),
                                  Q_ARG(QString, QStringLiteral("TFconsultasolicitudcredito")));
        return;
    }
    m_dm.prompt().info(QStringLiteral("Opción no disponible."));
}

}  // namespace quorbit
