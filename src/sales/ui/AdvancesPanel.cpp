#include "sales/ui/AdvancesPanel.h"

#include "sales/InvoiceAdvances.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "platform/TypedNumber.h"
#include "platform/ui/RuleGrid.h"
#include "session/DataModule.h"

#include <QHeaderView>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyle>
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

// The amount a cell holds, read the one strict way a typed number is read (a blank
// is 0); nothing when the text is no amount or beyond an amount's range. Such a text
// is never read as another amount: the cell's leave and "Grabar" refuse it.
std::optional<Money> CellAmount(const QString& text)
{
    try {
        return TypedAmountIfNumber(text);
    } catch (const UserError&) {
        return std::nullopt;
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

// The column a refusal of the advance rules names, if any. The one place that reads
// the advance rules' refusals.
std::optional<int> ColumnOfRefusal(const QString& focus)
{
    if (const std::optional<AdvanceColumn> column = AdvanceColumnOfFocus(focus))
        return int(*column);
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------
// Building

AdvancesPanel::AdvancesPanel(Tfdatamodulo& dm, SaleDocument& doc, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_doc(doc)
{
    setObjectName(QStringLiteral("pnlAnticipos"));
    // Its own header stands above the grid.
    m_grid = new RuleGrid(1, kAdvanceColumns, this);
    m_grid->setObjectName(QStringLiteral("sgAnticipo"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Localidad"), QStringLiteral("Tipo"), QStringLiteral("Numero"), QStringLiteral("Monto"),
         QString()});
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(19);
    m_grid->setColumnHidden(AdvMaximum, true);
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::DoubleClicked);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setMaximumHeight(120);
    // Wide enough for its four columns: no sideways scrolling.
    const int widths[] = {70, 60, 110, 120};
    int width = 0;
    for (int c = 0; c < AdvMaximum; ++c) {
        m_grid->setColumnWidth(c, widths[c]);
        width += widths[c];
    }
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setFixedWidth(width + 2 * m_grid->frameWidth() + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    // Number and amount right-aligned; no editor in the location column.
    m_grid->setColumnRules([](int column) { return column != AdvLocation; },
                           [](int column) { return column == AdvNumber || column == AdvAmount; });
    m_grid->leaveCell = [this](int row, int column) { return leaveCell(column, row); };
    m_grid->keyDown = [this](int key, Qt::KeyboardModifiers modifiers) { return keyDown(key, modifiers); };
    m_grid->keyPress = [this](const QString& text) { return keyPress(text); };
    m_grid->editorHandsOver = [](int key, Qt::KeyboardModifiers) { return key == Qt::Key_Escape; };
    // Enter walks a row to the amount, where the row must be complete; the next row
    // starts at the number.
    RuleGrid::RowEntry entry;
    entry.lastColumn = AdvAmount;
    entry.firstColumn = AdvLocation;
    entry.nextRowColumn = AdvNumber;
    entry.complete = [this](int row, int column) { return completeRow(row, column); };
    entry.deleteRow = [this](int) { deleteCurrentRow(); };
    m_grid->setRowEntry(entry);
    m_grid->setCurrentCell(0, AdvLocation);

    m_caption = NewCaptionBar(QStringLiteral("hcAnticipoC"), {QStringLiteral("Aplicar Anticipo(s) a factura")}, this);
    m_header = NewCaptionBar(QStringLiteral("hcAnticipo"),
                             {QStringLiteral("Localidad"), QStringLiteral("Tipo"), QStringLiteral("Numero"),
                              QStringLiteral("Monto")},
                             this);
    m_totals = NewCaptionBar(QStringLiteral("hcanticipot"),
                             {QStringLiteral("ESC (Salir)"), kTotalCaption, QStringLiteral("0.00")}, this);
    // The header's sections follow the grid's columns.
    for (int c = 0; c < AdvMaximum; ++c)
        m_header->resizeSection(c, m_grid->columnWidth(c));
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < AdvMaximum)
            m_header->resizeSection(section, size);
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_caption);
    column->addWidget(m_header);
    column->addWidget(m_grid);
    column->addWidget(m_totals);
    setGridVisible(false);
}

void AdvancesPanel::setGridVisible(bool visible)
{
    for (QWidget* part : {static_cast<QWidget*>(m_caption), static_cast<QWidget*>(m_header),
                          static_cast<QWidget*>(m_grid), static_cast<QWidget*>(m_totals)})
        part->setVisible(visible);
}

// ---------------------------------------------------------------------------
// The document and the grid

QList<AppliedAdvance> AdvancesPanel::advancesOnGrid() const
{
    QList<AppliedAdvance> advances;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        AppliedAdvance advance;
        advance.loc_codigo = m_grid->cell(r, AdvLocation).trimmed();
        advance.tdo_codigo = m_grid->cell(r, AdvType).trimmed();
        advance.cxc_codigo = m_grid->cell(r, AdvNumber).trimmed().toLongLong();
        // A cell that holds no amount leaves the row's figure as the document holds it,
        // as a refused line of the item grid is left.
        const AppliedAdvance held = m_doc.advances.value(r);
        advance.amount = CellAmount(m_grid->cell(r, AdvAmount)).value_or(held.amount);
        advance.maximum = CellAmount(m_grid->cell(r, AdvMaximum)).value_or(held.maximum);
        advances << advance;
    }
    return advances;
}

QList<Money> AdvancesPanel::appliedAmounts() const
{
    QList<Money> amounts;
    for (const AppliedAdvance& advance : advancesOnGrid())
        amounts << advance.amount;
    return amounts;
}

bool AdvancesPanel::typedCellsRead()
{
    const QPointer<AdvancesPanel> alive(this);
    m_grid->commitEditor();
    runReadScreen();
    const Money invoice = total();
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const QString number = m_grid->cell(row, AdvNumber);
        const QString amount = m_grid->cell(row, AdvAmount);
        // A row without an amount applies nothing.
        if (amount.trimmed().isEmpty())
            continue;
        // The row is read as leaving its number, then its amount, reads it: the
        // document's figure again, and the amount typed against it. The checks work on
        // a copy: what the grid shows stays as typed.
        QList<AppliedAdvance> advances = m_doc.advances;
        const ActionResult read = RunAction(m_dm.prompt(), [&] {
            CheckAdvanceNumberLeave(m_dm.context(), m_doc.clt_codigo, advances, row, number, invoice,
                                    customerCodeCase, QString(), 0, m_doc.mon_codigo);
            CheckAdvanceAmountLeave(advances, row, amount, invoice);
        });
        if (read)
            continue;
        if (alive) {
            setGridVisible(true);
            m_grid->moveCursor(row, ColumnOfRefusal(read.focus).value_or(AdvAmount));
            // Without running the exit of the box the cursor was in.
            const auto intoGrid = [this] { m_grid->setFocus(Qt::OtherFocusReason); };
            if (withoutBoxExits)
                withoutBoxExits(intoGrid);
            else
                intoGrid();
        }
        return false;
    }
    return true;
}

void AdvancesPanel::readAdvances() { m_doc.advances = advancesOnGrid(); }

void AdvancesPanel::runReadScreen()
{
    if (readScreen)
        readScreen();
    else
        readAdvances();
}

void AdvancesPanel::showAdvances()
{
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
    m_grid->withoutRules([&] {
        m_grid->setRowCount(std::max<qsizetype>(1, wanted.size()));
        for (int r = 0; r < m_grid->rowCount(); ++r) {
            const QStringList cells = CellsOf(wanted.value(r));
            for (int c = 0; c < kAdvanceColumns; ++c)
                m_grid->setCell(r, c, cells.at(c));
        }
    });
    // An emptied grid (a new invoice) shows 0 where a total stood; the caption stays
    // until there is a total.
    if (m_totalShown || !AppliedAdvanceTotal(m_doc.advances).isZero())
        showTotal();
    if (wanted.isEmpty() && m_totalShown)
        m_totals->model()->setHeaderData(1, Qt::Horizontal, QStringLiteral("0"));
}

void AdvancesPanel::showTotal()
{
    m_totalShown = true;
    m_totals->model()->setHeaderData(1, Qt::Horizontal, AdvanceAmountText(AppliedAdvanceTotal(m_doc.advances)));
}

Money AdvancesPanel::total() const { return invoiceTotal ? invoiceTotal() : Money(); }

// ---------------------------------------------------------------------------
// "Anticipo"

void AdvancesPanel::open()
{
    const Money invoice = total();
    if (!RunAction(m_dm.prompt(), [&] { CheckAdvancesMayOpen(invoice); }))
        return;
    setGridVisible(true);
    m_grid->setFocus();
    runReadScreen();
    RunAction(m_dm.prompt(), [this] { ProposeFirstAdvance(m_dm.context(), m_doc.advances); });
    showAdvances();
}

// ---------------------------------------------------------------------------
// Leave rules

bool AdvancesPanel::leaveCell(int column, int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return true;
    m_grid->commitEditor();
    runReadScreen();
    const QString typed = m_grid->cell(row, column);
    const Money invoice = total();
    std::optional<RuleGrid::RuleScope> rule(std::in_place, *m_grid);
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        switch (column) {
        case AdvLocation:
            CheckAdvanceLocationLeave(m_dm, m_doc.advances, row);
            break;
        case AdvType:
            CheckAdvanceTypeLeave(m_dm.context(), m_doc.advances, row);
            break;
        case AdvNumber:
            CheckAdvanceNumberLeave(m_dm.context(), m_doc.clt_codigo, m_doc.advances, row, typed, invoice,
                                    customerCodeCase, m_doc.loadedKey.tdo_codigo, m_doc.loadedKey.fac_codigo,
                                    m_doc.mon_codigo);
            break;
        case AdvAmount:
            CheckAdvanceAmountLeave(m_doc.advances, row, typed, invoice);
            break;
        default:
            break;
        }
    });
    const std::optional<int> cursor = ColumnOfRefusal(passed.focus);
    showAdvances();
    // The total follows an accepted number or amount only.
    if (passed && !typed.trimmed().isEmpty() && (column == AdvNumber || column == AdvAmount))
        showTotal();
    rule.reset();
    return m_grid->endLeaveRule(row, column, cursor, passed);
}

// ---------------------------------------------------------------------------
// Keys

bool AdvancesPanel::keyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Escape)
        return false;
    m_grid->commitEditor();
    setGridVisible(false);
    return true;
}

std::optional<int> AdvancesPanel::completeRow(int row, int column)
{
    runReadScreen();
    try {
        CheckAdvanceRowComplete(m_doc.advances, row);
    } catch (const Refusal& refusal) {
        // The cursor goes to the cell to fill (the amount's leave rules run), then the reason.
        const std::optional<int> named = ColumnOfRefusal(refusal.focus());
        if (named && *named != column && !m_grid->gotoCell(row, *named))
            return std::nullopt;
        ShowRefusal(m_dm.prompt(), refusal);
        return std::nullopt;
    }
    if (!leaveCell(column, row))
        return std::nullopt;
    if (row == m_grid->rowCount() - 1) {
        // A new row carries the location and type of the row above.
        const AppliedAdvance above = m_doc.advances.value(row);
        m_grid->setRowCount(row + 2);
        m_grid->setItem(row + 1, AdvLocation, new QTableWidgetItem(above.loc_codigo));
        m_grid->setItem(row + 1, AdvType, new QTableWidgetItem(above.tdo_codigo));
    }
    return row + 1;
}

bool AdvancesPanel::keyPress(const QString& text)
{
    Q_UNUSED(text);
    return m_grid->currentColumn() != AdvLocation;
}

void AdvancesPanel::deleteCurrentRow()
{
    if (m_grid->deleteCurrentRow() < 0)
        return;
    runReadScreen();
    showTotal();
}

}  // namespace quorbit
