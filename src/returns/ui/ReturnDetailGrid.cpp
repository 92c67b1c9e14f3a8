#include "returns/ui/ReturnDetailGrid.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "returns/ReturnGridRules.h"
#include "returns/ui/ReturnTotalsStrip.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"
#include "session/ui/SearchByFieldCode.h"

#include <QHeaderView>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace quorbit {

namespace {

// The value a number cell was written with, and the text it was shown as: while the
// cell still shows that text the value is read back exactly (a price shown with two
// decimals keeps its stored decimals), once it was typed over the text is read.
constexpr int kValueRole = Qt::UserRole;
constexpr int kShownRole = Qt::UserRole + 1;
// The line's gross and discount (in ten-thousandths), kept on its "Total" cell: the
// totals add them up as the line was computed. Its article cell keeps whether the
// line's price or discount was typed.
constexpr int kGrossRole = Qt::UserRole + 2;
constexpr int kDiscountRole = Qt::UserRole + 3;
constexpr int kTypedRole = Qt::UserRole + 4;

QString Grouped(double value, int decimals)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', decimals);
}

QString PlainNumber(double value)
{
    return QString::number(value, 'g', 15);
}

}  // namespace

ReturnDetailGrid::ReturnDetailGrid(Tfdatamodulo& dm, ReturnTotalsStrip& totals, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_totals(totals)
{
    m_grid = new RuleGrid(1, kColumns, this);
    m_grid->setObjectName(QStringLiteral("sgDetalle"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Alm."), QStringLiteral("Artículo"),
                                       QStringLiteral("Descripción del Artículo"), QStringLiteral("Unidad Medida"),
                                       QStringLiteral("Cantidad"), QStringLiteral("Precio"), QStringLiteral("%Des"),
                                       QStringLiteral("Impuesto"), QStringLiteral("Total")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(19);
    const int widths[] = {40, 90, 260, 80, 80, 100, 50, 90, 100};
    for (int c = 0; c < kColumns; ++c) {
        if (c <= ColNet)  // at least as wide as its heading
            m_grid->setColumnWidth(c, std::max(widths[c], m_grid->horizontalHeader()->sectionSizeHint(c)));
        else
            m_grid->setColumnHidden(c, true);
    }
    m_grid->setTabKeyNavigation(true);
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::DoubleClicked);
    // An administrator types in every shown column, any other user in the quantity only
    // (the price only, on a credit note).
    m_grid->setColumnRules(
        [this](int column) { return column <= ColNet && (currentContext().administrator || column == ordinaryColumn()); },
        [](int column) { return column >= ColQuantity && column <= ColNet; }, Qt::AlignVCenter);
    m_grid->leaveCell = [this](int row, int column) { return leaveCell(row, column); };
    m_grid->enterCell = [this](int row, int column) { enterCell(row, column); };
    m_grid->keyPress = [this](const QString& text) { return keyPress(text); };
    // Enter walks a line to the "%Des", where the line must be complete before the
    // next one (a cell after it takes no Enter); Ctrl+Delete removes the line.
    RuleGrid::RowEntry entry;
    entry.lastColumn = ColDiscount;
    entry.firstColumn = ColArticle;
    entry.complete = [this](int row, int column) -> std::optional<int> {
        if (column == ColDiscount)
            enterOnDiscount(row);
        return std::nullopt;
    };
    entry.deleteRow = [this](int) { deleteCurrentRow(); };
    m_grid->setRowEntry(entry);
    lookup = [this](const QString& fieldCode) { SearchByFieldCode(m_dm.context(), m_grid, fieldCode, this); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->moveCursor(0, ColWarehouse);
}

QTableWidget* ReturnDetailGrid::table() const
{
    return m_grid;
}

ReturnGridContext ReturnDetailGrid::currentContext() const
{
    return context ? context() : ReturnGridContext();
}

// ---------------------------------------------------------------------------
// Lines in and out

void ReturnDetailGrid::setNumberCell(int row, int column, double value, const QString& text)
{
    m_grid->setCell(row, column, text);
    QTableWidgetItem* item = m_grid->item(row, column);
    item->setData(kValueRole, value);
    item->setData(kShownRole, text);
}

double ReturnDetailGrid::numberAt(int row, int column) const
{
    const QTableWidgetItem* item = m_grid->item(row, column);
    if (!item)
        return 0;
    if (item->data(kValueRole).isValid() && item->data(kShownRole).toString() == item->text())
        return item->data(kValueRole).toDouble();
    return AmountTextToNumber(item->text());
}

bool ReturnDetailGrid::typedOver(int row, int column) const
{
    const QTableWidgetItem* item = m_grid->item(row, column);
    return !item || !item->data(kValueRole).isValid() || item->data(kShownRole).toString() != item->text();
}

void ReturnDetailGrid::setLineAmounts(int row, const ReturnLine& line)
{
    m_grid->setCell(row, ColTax, line.tax.toText(2));
    m_grid->setCell(row, ColNet, line.net.toText(2));
    QTableWidgetItem* net = m_grid->item(row, ColNet);
    net->setData(kGrossRole, line.gross.units());
    net->setData(kDiscountRole, line.discount.units());
    m_grid->item(row, ColArticle)->setData(kTypedRole, line.priceOrDiscountTyped);
}

Money ReturnDetailGrid::amountAt(int row, int column) const
{
    return TypedAmount(m_grid->cell(row, column)).roundTo2Decimals();
}

ReturnLine ReturnDetailGrid::lineAt(int row) const
{
    ReturnLine line;
    line.warehouse = m_grid->cell(row, ColWarehouse).trimmed();
    line.article = m_grid->cell(row, ColArticle).trimmed();
    line.description = m_grid->cell(row, ColDescription);
    line.unit = m_grid->cell(row, ColUnit).trimmed();
    line.quantity = numberAt(row, ColQuantity);
    line.price = numberAt(row, ColPrice);
    line.discountPercent = numberAt(row, ColDiscount);
    line.tax = amountAt(row, ColTax);
    line.net = amountAt(row, ColNet);
    if (const QTableWidgetItem* net = m_grid->item(row, ColNet)) {
        line.gross = Money::fromUnits(net->data(kGrossRole).toLongLong());
        line.discount = Money::fromUnits(net->data(kDiscountRole).toLongLong());
    }
    const QTableWidgetItem* article = m_grid->item(row, ColArticle);
    line.priceOrDiscountTyped = (article && article->data(kTypedRole).toBool()) || typedOver(row, ColPrice) ||
                                typedOver(row, ColDiscount);
    line.controlsStock = m_grid->cell(row, ColControlsStock).trimmed();
    line.stock = numberAt(row, ColStock);
    line.unitCost = numberAt(row, ColUnitCost);
    line.taxed = m_grid->cell(row, ColTaxed).trimmed() == QLatin1String("S");
    line.taxPercent = numberAt(row, ColTaxPercent);
    return line;
}

void ReturnDetailGrid::writeLine(int row, const ReturnLine& line, bool stored)
{
    m_grid->setCell(row, ColWarehouse, line.warehouse);
    m_grid->setCell(row, ColArticle, line.article);
    m_grid->setCell(row, ColDescription, line.description);
    m_grid->setCell(row, ColUnit, line.unit);
    // A picked line as the picker shows it; a saved line in the formats it is loaded in.
    setNumberCell(row, ColQuantity, line.quantity, Grouped(line.quantity, 2));
    setNumberCell(row, ColPrice, line.price, stored ? Grouped(line.price, 2) : PickerPriceText(line.price));
    setNumberCell(row, ColDiscount, line.discountPercent, Grouped(line.discountPercent, 2));
    setLineAmounts(row, line);
    m_grid->setCell(row, ColControlsStock, line.controlsStock);
    if (line.controlsStock == QLatin1String("S"))
        setNumberCell(row, ColStock, line.stock, PlainNumber(line.stock));
    else
        m_grid->setCell(row, ColStock, QString());
    setNumberCell(row, ColUnitCost, line.unitCost, PlainNumber(line.unitCost));
    m_grid->setCell(row, ColTaxed, line.taxed ? QStringLiteral("S") : QStringLiteral("N"));
    setNumberCell(row, ColTaxPercent, line.taxPercent, PlainNumber(line.taxPercent));
}

void ReturnDetailGrid::replaceLines(const QList<ReturnLine>& lines, bool stored)
{
    m_grid->withoutRules([&] {
        ClearGrid(*m_grid, 0);
        m_grid->setRowCount(int(lines.size()) + 1);
        for (int r = 0; r < lines.size(); ++r)
            writeLine(r, lines.at(r), stored);
        m_grid->moveCursor(0, ColWarehouse);
    });
}

void ReturnDetailGrid::setPickedLines(const QList<ReturnLine>& picked)
{
    // A picked line gives back its share of what the invoice's line took (what is left
    // of it, when earlier returns took part of it).
    QList<ReturnLine> lines = picked;
    const ReturnGridContext context = currentContext();
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (GivesBackItsShare(lines.at(i), context.sold))
            RecomputeReturnLineAt(lines, i, context.tax, context.sold);
    replaceLines(lines, false);
    recomputeTotals();
    emit linesChanged();
}

void ReturnDetailGrid::showInvoiceAmountLine(const ReturnLine& line)
{
    replaceLines({line}, true);
    m_grid->withoutRules([&] {
        setNumberCell(0, ColQuantity, line.quantity, PlainNumber(line.quantity));
        for (int column : {int(ColControlsStock), int(ColStock), int(ColUnitCost)})
            m_grid->setCell(0, column, QString());
    });
    // The strip shows the note and its line, not the invoice it credits.
    recomputeTotals();
    m_totals.showItemCount(1);
}

void ReturnDetailGrid::showStoredLines(const QList<ReturnLine>& lines)
{
    replaceLines(lines, true);
}

QList<ReturnLine> ReturnDetailGrid::lines() const
{
    QList<ReturnLine> lines;
    for (int r = 0; r < m_grid->rowCount() - 1; ++r)
        if (!m_grid->cell(r, ColArticle).trimmed().isEmpty())
            lines << lineAt(r);
    return lines;
}

void ReturnDetailGrid::clear()
{
    replaceLines({}, false);
}

// ---------------------------------------------------------------------------
// Leaving a cell

bool ReturnDetailGrid::leaveCell(int row, int column)
{
    if (row < 0 || row >= m_grid->rowCount())
        return true;
    m_grid->commitEditor();
    std::optional<QString> warning;
    const ActionResult passed = [&] {
        RuleGrid::RuleScope rule(*m_grid);
        return RunAction(m_dm.prompt(), [&] {
            switch (column) {
            case ColWarehouse: {
                QString warehouse = m_grid->cell(row, ColWarehouse);
                try {
                    CheckReturnWarehouse(m_dm, warehouse);
                } catch (const Refusal&) {
                    m_grid->setCell(row, ColWarehouse, warehouse);
                    throw;
                }
                break;
            }
            case ColArticle:
                articleLeave(row);
                break;
            case ColUnit: {
                ReturnLine line;
                line.article = m_grid->cell(row, ColArticle).trimmed();
                line.unit = m_grid->cell(row, ColUnit).trimmed();
                try {
                    CheckReturnUnit(m_dm.context(), line);
                } catch (const Refusal&) {
                    m_grid->setCell(row, ColUnit, line.unit);
                    throw;
                }
                break;
            }
            case ColQuantity:
                CheckReturnQuantityUnit(m_dm.context(), lineAt(row));
                break;
            case ColDiscount:
                discountLeave(row);
                warning = ReturnBalanceWarning(m_totals.totals().net, currentContext().invoiceBalance,
                                               currentContext().affectsReceivables);
                break;
            default:
                break;
            }
        });
    }();
    // The warning blocks nothing: the cursor goes where it was going.
    if (warning)
        m_dm.prompt().warning(*warning);
    return m_grid->endLeaveRule(row, column, std::nullopt, passed);
}

void ReturnDetailGrid::articleLeave(int row)
{
    QString code = m_grid->cell(row, ColArticle).trimmed();
    if (code.isEmpty())
        return;
    const SessionContext ctx = m_dm.context();
    std::optional<Row> article = FindReturnArticle(ctx, code);
    if (!article && lookup) {
        // The generic search starts from the code typed and writes the code chosen
        // into the article cell, the current one.
        Session& s = m_dm.session();
        s.SearchText = code;
        lookup(QStringLiteral("art_codigo"));
        s.SearchText.clear();
        code = m_grid->cell(row, ColArticle).trimmed();
        article = FindReturnArticle(ctx, code);
    }
    if (!article)
        return;
    ReturnLine line;
    line.warehouse = m_grid->cell(row, ColWarehouse).trimmed();
    line.unit = m_grid->cell(row, ColUnit).trimmed();
    line.article = article->text(QStringLiteral("art_codigo")).trimmed();
    const bool stockRead = FillReturnLineArticle(ctx, line, *article);
    m_grid->setCell(row, ColArticle, line.article);
    m_grid->setCell(row, ColDescription, line.description);
    const ReturnGridContext context = currentContext();
    if (context.articleSetsTax)
        setNumberCell(row, ColTaxPercent, article->number(QStringLiteral("art_porciento_itbis")),
                      PlainNumber(article->number(QStringLiteral("art_porciento_itbis"))));
    m_grid->setCell(row, ColUnit, line.unit);
    if (context.articleSetsTax) {
        // A taxed article without a percent of its own is taxed at the company's rate.
        m_grid->setCell(row, ColTaxed, article->text(QStringLiteral("art_ind_impuesto")).trimmed());
        if (m_grid->cell(row, ColTaxed) == QLatin1String("S") && numberAt(row, ColTaxPercent) <= 0)
            setNumberCell(row, ColTaxPercent, context.companyTaxRate, PlainNumber(context.companyTaxRate));
    }
    m_grid->setCell(row, ColControlsStock, line.controlsStock);
    if (stockRead)
        setNumberCell(row, ColStock, line.stock, PlainNumber(line.stock));
}

void ReturnDetailGrid::discountLeave(int row)
{
    // A row without an article has no line to work out; the totals follow all the same.
    if (!m_grid->cell(row, ColArticle).trimmed().isEmpty()) {
        // The lines above of the same article count for what is left of it.
        QList<ReturnLine> upToRow;
        for (int r = 0; r < row; ++r)
            if (!m_grid->cell(r, ColArticle).trimmed().isEmpty())
                upToRow << lineAt(r);
        upToRow << lineAt(row);
        const ReturnGridContext context = currentContext();
        RecomputeReturnLineAt(upToRow, upToRow.size() - 1, context.tax, context.sold);
        setLineAmounts(row, upToRow.last());
    }
    recomputeTotals();
    emit linesChanged();
}

void ReturnDetailGrid::recomputeTotals()
{
    ReturnTotals totals = m_totals.totals();
    RecomputeReturnTotals(lines(), totals);
    m_totals.show(totals);
}

// ---------------------------------------------------------------------------
// Entering a cell

void ReturnDetailGrid::enterCell(int row, int column)
{
    Session& s = m_dm.session();
    if (row < 0 || column < 0)
        return;
    if (m_grid->cell(row, ColWarehouse).trimmed().isEmpty()) {
        const QString warehouse = currentContext().defaultWarehouse;
        if (!warehouse.isEmpty())
            m_grid->setCell(row, ColWarehouse, warehouse);
    }
    if (column == ColUnit) {
        s.SearchFieldOfGrid = QStringLiteral("unm_codigo");
        s.SearchArticleForUnits = m_grid->cell(row, ColArticle).trimmed();
    } else {
        s.SearchFieldOfGrid = QStringLiteral("art_codigo");
        if (column == ColArticle)
            s.SearchArticleForUnits = m_grid->cell(row, ColArticle).trimmed();
    }
}

// ---------------------------------------------------------------------------
// Keys

bool ReturnDetailGrid::enterOnDiscount(int row)
{
    if (!RunAction(m_dm.prompt(), [&] { CheckReturnLineComplete(lineAt(row)); }))
        return false;
    if (row == m_grid->rowCount() - 1) {
        m_totals.showItemCount(m_grid->rowCount());
        m_grid->withoutRules([&] { m_grid->setRowCount(m_grid->rowCount() + 1); });
    }
    return m_grid->gotoCell(row + 1, ColArticle);
}

int ReturnDetailGrid::ordinaryColumn() const
{
    return currentContext().ordinaryUserTypesPrice ? ColPrice : ColQuantity;
}

bool ReturnDetailGrid::keyPress(const QString& text)
{
    Q_UNUSED(text);
    return currentContext().administrator || m_grid->currentColumn() == ordinaryColumn();
}

void ReturnDetailGrid::deleteCurrentRow()
{
    const int row = m_grid->deleteCurrentRow();
    if (row < 0)
        return;
    // The grid keeps its empty last row: the lines are the rows above it, so removing
    // that row would leave the last line out of the return.
    // (Entering a row gives it the default warehouse: only an article makes a line.)
    const int last = m_grid->rowCount() - 1;
    if (!m_grid->cell(last, ColArticle).trimmed().isEmpty())
        m_grid->withoutRules([&] { m_grid->setRowCount(last + 2); });
    // Through the "%Des" cell and back to the article: its leave rule recomputes the
    // line that took the removed one's place and the totals.
    const int at = std::min(row, m_grid->rowCount() - 1);
    m_grid->moveCursor(at, ColDiscount);
    m_grid->gotoCell(at, ColArticle);
}

}  // namespace quorbit
