#include "sales/ui/ItemTotalsBar.h"
#include "sales/ui/ItemValuesBar.h"

#include <QHeaderView>
#include <QLabel>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// The totals bar on its own, as a grid with its own rules places it: the item count,
// the five amounts and the cost, and the net total read back.
TEST(ItemGridBars, TheTotalsBarShowsTheTotals)
{
    ItemTotalsBar bar;
    auto* figures = bar.findChild<QHeaderView*>("HeaderControl3");
    auto* captions = bar.findChild<QHeaderView*>("HeaderControl2");
    ASSERT_TRUE(figures && captions);
    const auto section = [&](int s) { return figures->model()->headerData(s, Qt::Horizontal).toString(); };
    EXPECT_EQ(captions->model()->headerData(5, Qt::Horizontal).toString(), "Monto Neto");
    EXPECT_EQ(section(0), "0");
    EXPECT_EQ(bar.net(), Money()) << "nothing shown yet";

    InvoiceTotals totals;
    totals.gross = Money::parse("1234.50");
    totals.discount = Money::parse("34.50");
    totals.subtotal = Money::parse("1200");
    totals.itbis = Money::parse("216");
    totals.net = Money::parse("1416");
    totals.cost = Money::parse("700.1234");
    bar.showTotals(3, totals);
    const QStringList shown{section(0), section(1), section(2), section(3), section(4), section(5), section(6)};
    EXPECT_EQ(shown, (QStringList{"3", "1,234.50", "34.50", "1,200.00", "216.00", "1,416.00", "700.1234"}));
    EXPECT_EQ(bar.netText(), "1,416.00");
    EXPECT_EQ(bar.net(), Money::parse("1416"));

    bar.showItemCount(1200);
    EXPECT_EQ(section(0), "1,200");
    EXPECT_EQ(bar.net(), Money::parse("1416"));
}

// The values beside the line: each shows with its caption when given, the others
// hide; emptying them keeps what is shown.
TEST(ItemGridBars, TheValuesBarShowsTheValuesAskedFor)
{
    QWidget window;
    auto* bar = new ItemValuesBar(&window);
    const auto value = [&](const char* name) { return bar->findChild<QLabel*>(name); };
    for (const char* name : {"lblotroprecio", "lblCosto", "lblExistencia"})
        EXPECT_FALSE(value(name)->isVisibleTo(&window)) << name;

    bar->showValues(1234.5, std::nullopt, 10);
    EXPECT_EQ(value("lblotroprecio")->text(), "1,234.50");
    EXPECT_TRUE(value("lblotroprecio")->isVisibleTo(&window));
    EXPECT_FALSE(value("lblCosto")->isVisibleTo(&window));
    EXPECT_EQ(value("lblExistencia")->text(), "10.00");
    EXPECT_TRUE(value("lblExistencia")->isVisibleTo(&window));
    int captionsShown = 0;
    for (QLabel* label : bar->findChildren<QLabel*>())
        captionsShown += label->objectName().isEmpty() && label->isVisibleTo(&window) ? 1 : 0;
    EXPECT_EQ(captionsShown, 2);

    bar->clearValues();
    EXPECT_EQ(value("lblotroprecio")->text(), "");
    EXPECT_TRUE(value("lblotroprecio")->isVisibleTo(&window));
}

}  // namespace
