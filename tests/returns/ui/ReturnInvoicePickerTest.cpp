/*
 * Exercises the picker of invoice lines to return, with no database: the fixture owns one picker
 * and finds its table by object name, and each test fills it with invented sale lines. The tests
 * act through keys, clicks and the double-click slot, then read the cells or the lines carried by
 * the accepted signal. Filling shows the picker, and accepting or cancelling hides it.
 */
#include "returns/ui/ReturnInvoicePicker.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// Only the article, the two quantities and the tax vary between lines. The price 95.5 does not
// follow from priceWithTax 118 at 18% tax, which would give 100, so a grid that derived its price
// would be caught.
InvoiceLineForReturn SaleLine(const char* article, double sold, double returned, const char* tax)
{
    InvoiceLineForReturn l;
    l.warehouse = "01";
    l.article = article;
    l.description = QStringLiteral("ARTÍCULO ") + article;
    l.unit = "UND";
    l.quantity = sold;
    l.returnedQuantity = returned;
    l.price = 95.5;
    l.priceWithTax = 118;
    l.discountPercent = 5;
    l.tax = Money::parse(tax);
    l.net = Money::parse("1234.5");
    l.unitCost = 60.25;
    l.taxPercent = 18;
    return l;
}

class ReturnInvoicePickerTest : public testing::Test {
protected:
    // An absent item reads as empty text, so an expected "" passes both for a blank cell and for
    // one without an item.
    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    }
    QPushButton* button(const char* name) const { return picker.findChild<QPushButton*>(name); }

    ReturnInvoicePicker picker;
    // Initialised from picker, so it must stay declared after it. The table belongs to the picker
    // and is not deleted here.
    QTableWidget* grid = picker.findChild<QTableWidget*>("sgFactura");
};

TEST_F(ReturnInvoicePickerTest, ShowsTheInvoiceLinesAtTheirPriceWithoutItbis)
{
    ASSERT_TRUE(grid);
    EXPECT_EQ(picker.objectName(), "pnldetalle");
    EXPECT_TRUE(picker.isHidden());
    // The price offered is the line's price without ITBIS as stored.
    PickerPriceSettings settings;
    settings.companyTaxRate = 18;
    picker.fill({SaleLine("0001", 3, 1, "54.00"), SaleLine("0002", 2, 2, "0")}, settings);
    EXPECT_FALSE(picker.isHidden());
    ASSERT_EQ(grid->rowCount(), 3) << "two lines and the empty row";
    // Column 5 is what is left to return: 3 sold less 1 returned gives 2.00.
    const QStringList first{"", "01", "0001", "ARTÍCULO 0001", "UND", "2.00", "95.500000", "5.00", "54.00",
                            "1,234.50", "", "", "60.25", "S", "18"};
    for (int c = 0; c < first.size(); ++c)
        EXPECT_EQ(cell(0, c), first.at(c)) << "column " << c;
    // A line returned in full offers nothing more, and an untaxed line says so.
    EXPECT_EQ(cell(1, 5), "0.00");
    // This line has no tax amount although its taxPercent is 18 too, so the flag follows the
    // amount and not the rate.
    EXPECT_EQ(cell(1, 13), "N");
    EXPECT_EQ(grid->item(0, 5)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_TRUE(grid->isColumnHidden(12));
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Typing neither edits nor jumps to a row that starts with what was typed.
    grid->setCurrentCell(0, 3);
    QTest::keyClicks(grid, "A");
    EXPECT_EQ(grid->currentRow(), 0);
    // From row 1 a keyboard search would wrap round to row 0, so the key is tried from both rows.
    grid->setCurrentCell(1, 3);
    QTest::keyClicks(grid, "A");
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(cell(1, 3), "ARTÍCULO 0002");
}

TEST_F(ReturnInvoicePickerTest, MarksSelectAllAcceptAndCancel)
{
    PickerPriceSettings settings;
    picker.fill({SaleLine("0001", 3, 0, "54.00"), SaleLine("0002", 2, 2, "36.00"),
                 SaleLine("0003", 1, 0, "0")},
                settings);
    QSignalSpy accepted(&picker, &ReturnInvoicePicker::accepted);

    // A double click toggles the mark of its row; the empty row takes none.
    grid->setCurrentCell(1, 2);
    // The slot works on the row of the current cell, so that cell has to be set first.
    picker.sgFacturaDblClick();
    EXPECT_EQ(cell(1, 0), "#");
    grid->setCurrentCell(3, 2);
    picker.sgFacturaDblClick();
    EXPECT_EQ(cell(3, 0), "");
    ASSERT_EQ(picker.markedLines().size(), 1);
    EXPECT_EQ(picker.markedLines().at(0).article, "0002");
    EXPECT_EQ(picker.markedLines().at(0).quantity, 0) << "returned in full";
    grid->setCurrentCell(1, 2);
    picker.sgFacturaDblClick();
    EXPECT_TRUE(picker.markedLines().isEmpty());

    QPushButton* selectAll = button("btnseleccion");
    ASSERT_TRUE(selectAll);
    selectAll->click();
    EXPECT_EQ(selectAll->text(), "Quitar Seleccion");
    QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
    ASSERT_EQ(accepted.size(), 1);
    // The spy keeps the signal's arguments as variants: first emission, first argument. All three
    // lines arrive, including the one with nothing left to return.
    const auto lines = accepted.at(0).at(0).value<QList<ReturnLine>>();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).article, "0001");
    EXPECT_EQ(lines.at(0).quantity, 3);
    EXPECT_EQ(lines.at(0).discountPercent, 5);
    EXPECT_EQ(lines.at(0).tax, Money::parse("54.00"));
    EXPECT_EQ(lines.at(0).unitCost, 60.25);
    EXPECT_TRUE(lines.at(0).taxed);
    EXPECT_FALSE(lines.at(2).taxed);
    EXPECT_TRUE(picker.isHidden());

    // Pressed again the button clears every mark.
    selectAll->click();
    EXPECT_EQ(selectAll->text(), "Seleccionar Todo");
    for (int r = 0; r < grid->rowCount(); ++r)
        EXPECT_EQ(cell(r, 0), "") << r;

    picker.fill({SaleLine("0001", 3, 0, "54.00")}, settings);
    button("BitBtn3")->click();
    EXPECT_TRUE(picker.isHidden());
    EXPECT_EQ(accepted.size(), 1) << "Cancelar hands nothing over";
}

TEST_F(ReturnInvoicePickerTest, SpaceAndEnterMarkTheLineAsADoubleClickDoes)
{
    PickerPriceSettings settings;
    picker.fill({SaleLine("0001", 3, 0, "54.00"), SaleLine("0002", 2, 0, "36.00")}, settings);
    QSignalSpy accepted(&picker, &ReturnInvoicePicker::accepted);
    const Qt::Key keys[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter};
    for (Qt::Key key : keys) {
        grid->setCurrentCell(1, 3);
        // Each key is pressed twice, so the row is unmarked again before the next key is tried.
        QTest::keyClick(grid, key);
        EXPECT_EQ(cell(1, 0), "#") << key;
        EXPECT_EQ(grid->currentRow(), 1) << key << ": the cursor stays on the line";
        QTest::keyClick(grid, key);
        EXPECT_EQ(cell(1, 0), "") << key << " again unmarks";
        EXPECT_EQ(cell(0, 0), "") << key;
    }
    // The empty row takes no mark, and Enter neither accepts nor hides the picker.
    grid->setCurrentCell(2, 3);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(cell(2, 0), "");
    EXPECT_EQ(accepted.size(), 0);
    EXPECT_FALSE(picker.isHidden());
}

}  // namespace
