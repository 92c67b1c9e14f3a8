#include "preinvoices/PreInvoiceGrid.h"
#include "sales/ui/ItemGridPanel.h"

#include "platform/ui/RuleGrid.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The item-grid panel with the pre-invoice's layout and policy in a bare window, on
// the sample database: company 01, location 01, the header's warehouse 01, a cash
// pre-invoice in pesos, 18 % ITBIS included in typed prices. Article 0010 (60.00,
// cost 35) may have its price typed here; the shared price check is a stub that
// counts its questions and answers as told.
class PreInvoiceGridPanel : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        s.CostMethod = "P";
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        db().execute("UPDATE articulos SET art_modificar_precio = ? WHERE cia_codigo = ? AND art_codigo = ?",
                     {"S", "01", "0010"});
        LoadPreInvoiceGridSettings(dm.context(), doc, *state);
        doc.settings.itbisShownApart = true;
        doc.cpa_codigo = "00";
        doc.mon_codigo = "DOP";
        doc.exchangeRate = 1;
        doc.fac_fecha = QDate::currentDate();
        state->warehouse = "01";
        state->stateWord = "P";

        PriceEntryCheck check;
        check.keyTyped = [this](SessionContext, SaleDocument&, int) {
            ++approvalsAsked;
            return approves;
        };
        panel = new ItemGridPanel(dm, doc, PreInvoiceItemGridLayout(), PreInvoiceItemGridPolicy(state, check),
                                  &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        grid = panel->grid();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        QCoreApplication::processEvents();
        prompt.clear();
    }

    void type(const QString& text) { grid->setCell(grid->currentRow(), grid->currentColumn(), text); }
    void enter() { QTest::keyClick(grid, Qt::Key_Return); }
    std::pair<int, int> cursor() const { return {grid->currentRow(), grid->currentColumn()}; }
    QString totals(int section) const
    {
        auto* header = panel->findChild<QHeaderView*>("HeaderControl3");
        return header->model()->headerData(section, Qt::Horizontal).toString();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    SaleDocument doc;
    std::shared_ptr<PreInvoiceGridState> state = std::make_shared<PreInvoiceGridState>();
    QWidget window;
    ItemGridPanel* panel = nullptr;
    RuleGrid* grid = nullptr;
    bool approves = false;
    int approvalsAsked = 0;
};

// 118.00 typed with ITBIS included: the line shows 18.00 of ITBIS and 118.00, the
// footer 100.00, 18.00 and 118.00; Enter walks article, quantity, price, discount
// and opens a new row.
TEST_P(PreInvoiceGridPanel, TypedLineWithItbisIncludedGivesItsTotals)
{
    ASSERT_EQ(grid->columnCount(), 20);
    EXPECT_TRUE(grid->isColumnHidden(18));
    EXPECT_FALSE(grid->isColumnHidden(9));
    type("0010");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 4));
    EXPECT_EQ(grid->cell(0, 1), "AGUA 1 GALON (EJEMPLO)");
    EXPECT_EQ(grid->cell(0, 5), "60.00");
    type("1");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 5));
    type("118");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 6));
    enter();
    EXPECT_EQ(cursor(), std::pair(1, 0)) << "a new row after the discount";
    EXPECT_EQ(grid->cell(0, 7), "18.00");
    EXPECT_EQ(grid->cell(0, 8), "118.00");
    EXPECT_EQ(totals(1), "100.00");
    EXPECT_EQ(totals(4), "18.00");
    EXPECT_EQ(totals(5), "118.00");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();

    panel->readLines();
    EXPECT_TRUE(doc.lines.at(0).priceChangeAllowed);
    EXPECT_DOUBLE_EQ(doc.lines.at(0).enteredPrice, 118);
    EXPECT_DOUBLE_EQ(doc.lines.at(0).unitCost, 35);
}

// A quantity above the stock: the message, the quantity emptied, the cursor kept
// and the save turned off until a quantity that fits is confirmed.
TEST_P(PreInvoiceGridPanel, StockRefusalKeepsTheCursorAndTurnsTheSaveOff)
{
    state->stockControl = true;
    type("0002");
    enter();
    type("500");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 4));
    EXPECT_EQ(prompt.shown, QStringList{"Esta cantidad es mayor que la existencia."});
    EXPECT_EQ(grid->cell(0, 4), "");
    EXPECT_FALSE(state->saveEnabled);
    type("5");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 5));
    EXPECT_TRUE(state->saveEnabled);
}

// A character typed into the price asks the shared price check; its refusal drops
// the character, and an article whose price may not be typed drops it after the
// approval.
TEST_P(PreInvoiceGridPanel, PriceTypingGoesThroughThePriceCheck)
{
    type("0010");
    enter();
    type("1");
    enter();
    ASSERT_EQ(cursor(), std::pair(0, 5));
    QTest::keyClick(grid, Qt::Key_9);
    EXPECT_EQ(approvalsAsked, 1);
    EXPECT_EQ(grid->cell(0, 5), "60.00") << "refused";

    // The character that opens the editor reaches the check again inside it: asking
    // once per price entry is the shared check's own work.
    approves = true;
    QTest::keyClick(grid, Qt::Key_9);
    EXPECT_GE(approvalsAsked, 2);
    grid->commitEditor();
    EXPECT_EQ(grid->cell(0, 5), "9");
}

// RETIRO turns both ways on a double click; Ctrl+Delete needs no right.
TEST_P(PreInvoiceGridPanel, RetiroTogglesAndLinesDeleteWithoutARight)
{
    type("0010");
    enter();
    type("1");
    enter();
    enter();
    enter();
    ASSERT_EQ(cursor(), std::pair(1, 0));
    grid->moveCursor(0, 9);
    EXPECT_EQ(grid->cell(0, 9), "N");
    EXPECT_TRUE(panel->doubleClick());
    EXPECT_EQ(grid->cell(0, 9), "S");
    EXPECT_TRUE(panel->doubleClick());
    EXPECT_EQ(grid->cell(0, 9), "N");

    doc.settings.userMayDeleteItems = false;
    grid->moveCursor(0, 0);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->cell(0, 0), "");
    EXPECT_EQ(totals(5), "0.00");
}

QUORBIT_ON_ALL_ENGINES(PreInvoiceGridPanel);

}  // namespace
