/*
 * Draws the invoice totals as two header views stacked without a gap, each over a model without
 * rows whose header texts are its whole content. The constructor builds both with the same
 * sections and then gives them equal widths, so that a caption stays above its figure. Figures are
 * written through setSection and kept as text in the lower bar's model alone; netText and net read
 * the net total back from there, so there is no second copy to keep in step with the screen.
 */
#include "sales/ui/ItemTotalsBar.h"

#include "sales/ItemGridLayout.h"

#include <QHeaderView>
#include <QLocale>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace quorbit {

namespace {

// A caption's position is the section number that showTotals and netText use: 0 for the items, 5
// for the net total, 6 for the cost, whose caption is empty.
const QStringList kTotalsCaptions{QStringLiteral("Total Items"),     QStringLiteral("Monto Bruto"),
                                  QStringLiteral("Monto Descuento"), QStringLiteral("Sub Total"),
                                  QStringLiteral("Monto Impuesto"),  QStringLiteral("Monto Neto"),
                                  QString()};

// The model and the bar are both owned by `parent`. The number of texts sets the number of
// sections and must not exceed seven, the size of `widths`.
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
    // Fixed stops the user from dragging a section out of line with the other bar; resizeSection
    // still works from code.
    bar->setSectionResizeMode(QHeaderView::Fixed);
    const int widths[] = {90, 110, 110, 110, 110, 110, 40};
    for (int i = 0; i < texts.size(); ++i)
        bar->resizeSection(i, widths[i]);
    bar->setFixedHeight(22);
    return bar;
}

// The width a section of a header bar needs for `text` without cutting it.
int SectionWidthFor(const QHeaderView* bar, const QString& text)
{
    // The style's margin counts on both sides: a text 80 pixels wide with a margin of 4 needs 80 +
    // 8 + 4 = 92.
    const int margin = bar->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, bar);
    return bar->fontMetrics().horizontalAdvance(text) + 2 * margin + 4;
}

}  // namespace

ItemTotalsBar::ItemTotalsBar(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_captions = NewSectionBar(QStringLiteral("HeaderControl2"), kTotalsCaptions, this);
    m_figures = NewSectionBar(QStringLiteral("HeaderControl3"),
                              {QStringLiteral("0"), QString(), QString(), QString(), QString(), QString(), QString()},
                              this);
    // Captions above their amounts: both bars as wide as the wider of a caption and
    // the largest total.
    for (int section = 1; section < kTotalsCaptions.size() - 1; ++section) {
        // Runs for sections 1 to 5: section 0 is sized below from its caption, and section 6 keeps
        // its first 40 pixels in both bars. From a start of 110, a caption hint of 125 and a
        // widest figure of 118 give both bars 125.
        const int width = std::max({m_captions->sectionSize(section), m_captions->sectionSizeHint(section),
                                    SectionWidthFor(m_figures, WidestAmountFigure())});
        m_captions->resizeSection(section, width);
        m_figures->resizeSection(section, width);
    }
    const int itemsWidth = std::max(m_captions->sectionSize(0), m_captions->sectionSizeHint(0));
    m_captions->resizeSection(0, itemsWidth);
    m_figures->resizeSection(0, itemsWidth);
    layout->addWidget(m_captions);
    layout->addWidget(m_figures);
}

void ItemTotalsBar::setSection(int section, const QString& text)
{
    m_figures->model()->setHeaderData(section, Qt::Horizontal, text);
}

void ItemTotalsBar::showItemCount(int items)
{
    // The fixed locale groups digits the same way on every system: 1234 items show as "1,234".
    setSection(0, QLocale(QLocale::English, QLocale::UnitedStates).toString(items));
}

void ItemTotalsBar::showTotals(int items, const InvoiceTotals& totals)
{
    showItemCount(items);
    setSection(1, totals.gross.toText(2));
    setSection(2, totals.discount.toText(2));
    setSection(3, totals.subtotal.toText(2));
    setSection(4, totals.itbis.toText(2));
    setSection(5, totals.net.toText(2));
    setSection(6, totals.cost.toDecimalText());
}

QString ItemTotalsBar::netText() const
{
    return m_figures->model()->headerData(5, Qt::Horizontal).toString();
}

Money ItemTotalsBar::net() const
{
    // The section holds an amount written by showTotals (or nothing): never out of range.
    return Money::fromText(netText().trimmed()).value_or(Money());
}

}  // namespace quorbit
