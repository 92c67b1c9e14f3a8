/*
 * Drives the return lines' grid through real key presses and cell writes on a test database, then
 * reads back the cells, the totals strip, the cursor and the messages shown. A test sets `state`,
 * loads lines into the panel, moves to a cell and presses Enter; the panel asks for `state`
 * through its context callback, checks or recomputes the row and passes the sums to the strip.
 * `state` therefore has to be set before the key press that depends on it. Columns 0 to 8 are the
 * visible ones, from warehouse to net, and the later ones carry hidden data such as unit cost,
 * taxed flag and tax percent.
 */
#include "returns/ui/ReturnDetailGrid.h"

#include "platform/ui/RuleGrid.h"
#include "returns/ui/ReturnTotalsStrip.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The grid and its totals strip in a bare window on the sample database (company 01,
// location 01, warehouse 01, article 0001 in UND), with warehouse 02 that does not
// invoice and unit CAJ that has no conversion to UND. The window's state is the
// fixture's `state`: a customer paying ITBIS at a location and type issuing NCF, an
// invoice balance of 10,000.00 and a return that affects receivables.
class ReturnDetailGridTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts and the data module below both need
        // db().
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        dm.AttachMainDatabase(db());
        db().insert(BaseTable("almacenes"), {{"cia_codigo", "01"}, {"alm_codigo", "02"},
                                             {"alm_descripcion", "NO FACTURA"}, {"alm_ind_facturable", "N"}});
        db().insert(BaseTable("unidades_medidas"), {{"unm_codigo", "CAJ"}, {"unm_descripcion", "CAJA"}});

        state.invoiceBalance = Money::parse("10000");
        state.affectsReceivables = true;
        state.defaultWarehouse = "01";
        totals = new ReturnTotalsStrip(&window);
        panel = new ReturnDetailGrid(dm, *totals, &window);
        // The lambda reads the member on each call, so a test can change `state` after set-up and
        // the panel sees the new values.
        panel->context = [this] { return state; };
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        layout->addWidget(totals);
        window.show();
        window.activateWindow();
        // Key clicks and focus depend on an active window. A fatal failure here keeps the test
        // body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        grid = panel->ruleGrid();
        grid->setFocus();
        QCoreApplication::processEvents();
        // Tests compare the whole list of messages, so anything shown during set-up has to be
        // dropped first.
        prompt.clear();
    }

    // Three units of 0001 at 100.00 with 18 % ITBIS, as the picker hands them over
    // (the invoice line's tax and net), and one untaxed unit of 0002 at 50.00.
    static QList<ReturnLine> PickedLines()
    {
        ReturnLine taxed;
        taxed.warehouse = "01";
        taxed.article = "0001";
        taxed.description = "ARROZ 5 LB (EJEMPLO)";
        taxed.unit = "UND";
        taxed.quantity = 3;
        taxed.price = 100;
        taxed.gross = Money::parse("300.00");
        taxed.tax = Money::parse("54.00");
        taxed.net = Money::parse("354.00");
        taxed.unitCost = 60;
        taxed.taxed = true;
        taxed.taxPercent = 18;
        // The copy keeps the warehouse, unit and description of the first line; only what differs
        // is set again, and the description still reads as that of 0001.
        ReturnLine untaxed = taxed;
        untaxed.article = "0002";
        untaxed.quantity = 1;
        untaxed.price = 50;
        untaxed.gross = Money::parse("50.00");
        untaxed.tax = Money();
        untaxed.net = Money::parse("50.00");
        untaxed.unitCost = 30;
        untaxed.taxed = false;
        untaxed.taxPercent = 0;
        return {taxed, untaxed};
    }

    // Enter is what makes the panel check a cell and recompute a line; setCell alone leaves the
    // row's tax and net as they were.
    void enter() { QTest::keyClick(grid, Qt::Key_Return); }
    std::pair<int, int> cursor() const { return {grid->currentRow(), grid->currentColumn()}; }
    // Lowers the first line to two units and presses Enter up to the "%Des" cell.
    void lowerFirstLineToTwo()
    {
        // Enter goes from quantity (4) to price (5) and then to the discount (6), without leaving
        // the discount, so the line is not yet recomputed. A failed ASSERT here ends only this
        // helper; the calling test goes on.
        grid->moveCursor(0, 4);
        grid->setCell(0, 4, "2");
        enter();
        enter();
        ASSERT_EQ(cursor(), std::pair(0, 6));
    }

    // The order of these members matters: dm is built from s, and window, destroyed before state,
    // dm and s, takes its child panel with it while everything the panel refers to still exists.
    Session s;
    Tfdatamodulo dm{s, prompt};
    ReturnGridContext state;
    QWidget window;
    ReturnTotalsStrip* totals = nullptr;
    ReturnDetailGrid* panel = nullptr;
    RuleGrid* grid = nullptr;
};

TEST_P(ReturnDetailGridTest, PickedLinesFillTheColumnsAndTheTotals)
{
    // The spy is made before the lines are loaded and expects one signal for the whole batch, not
    // one per line.
    QSignalSpy changed(panel, &ReturnDetailGrid::linesChanged);
    panel->setPickedLines(PickedLines());
    EXPECT_EQ(changed.size(), 1);
    ASSERT_EQ(grid->rowCount(), 3) << "two lines and the empty row";
    // Quantity, discount and amounts show two decimals and the price six, while cost and tax
    // percent appear unpadded. Columns 9 and 10 stay empty for picked lines; looking up an article
    // fills them.
    const QStringList first{"01", "0001", "ARROZ 5 LB (EJEMPLO)", "UND", "3.00", "100.000000", "0.00",
                            "54.00", "354.00", "", "", "60", "S", "18"};
    for (int c = 0; c < first.size(); ++c)
        EXPECT_EQ(grid->cell(0, c), first.at(c)) << "column " << c;
    EXPECT_EQ(grid->cell(1, 12), "N");
    for (int c = 0; c < ReturnDetailGrid::kColumns; ++c)
        EXPECT_EQ(grid->isColumnHidden(c), c >= 9) << c;
    EXPECT_EQ(totals->sectionText(0), "0") << "only Enter counts the items";
    // Gross is 300.00 + 50.00, net is 354.00 + 50.00, and the cost in section 6 is 3 × 60 + 1 × 30
    // = 210.
    EXPECT_EQ(totals->sectionText(1), "350.00");
    EXPECT_EQ(totals->sectionText(4), "54.00");
    EXPECT_EQ(totals->sectionText(5), "404.00");
    EXPECT_EQ(totals->sectionText(6), "210");
    // The trailing empty row is not counted as a line, and clear() leaves just that row.
    EXPECT_EQ(panel->lines().size(), 2);

    panel->clear();
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(panel->lines().isEmpty());
}

TEST_P(ReturnDetailGridTest, ALoweredQuantityIsRecomputedWhenTheDiscountIsLeft)
{
    struct Case {
        const char* name;
        bool customerPaysTax;
        bool soldOnTheInvoice;  // the line gives back its share of the invoice's line
        const char* tax;
        const char* net;
        const char* totalTax;
        const char* totalNet;
        // Null leaves the picked price alone. The defaults let most cases omit the last two
        // values.
        const char* typedPrice = nullptr;  // typed by an administrator
        const char* totalGross = "250.00";
    };
    // Two units at 100.00 give 200.00 and 36.00 of tax, or none if the customer pays no ITBIS.
    // With the sale known, the tax is the invoice's share, 54.00 × 2 / 3 = 36.00, whatever the
    // customer pays today. At a typed price of 90 the base is 180.00 and the tax 32.40. The
    // untouched second line adds 50.00 to gross and net.
    const Case cases[] = {
        {"customer pays ITBIS", true, false, "36.00", "236.00", "36.00", "286.00"},
        {"customer pays no ITBIS", false, false, "0.00", "200.00", "0.00", "250.00"},
        {"the invoice's line, its customer paying no ITBIS today", false, true, "36.00", "236.00", "36.00",
         "286.00"},
        {"the invoice's line at a price an administrator typed", true, true, "32.40", "212.40", "32.40", "262.40",
         "90", "230.00"},
    };
    for (const Case& c : cases) {
        state.tax.customerPaysTax = c.customerPaysTax;
        state.administrator = c.typedPrice != nullptr;
        // Without this, the sale added by an earlier case would still set the tax of the next one.
        state.sold.clear();
        if (c.soldOnTheInvoice) {
            SalePool sold;
            sold.article = "0001";
            sold.unit = "UND";
            sold.price = 100;
            sold.items = {1};
            sold.quantity = 3;
            sold.gross = Money::parse("300.00");
            sold.tax = Money::parse("54.00");
            state.sold << sold;
        }
        panel->setPickedLines(PickedLines());
        // The price has to be written after the lines are loaded, since loading fills the price
        // cell again.
        if (c.typedPrice)
            grid->setCell(0, 5, c.typedPrice);
        lowerFirstLineToTwo();
        EXPECT_EQ(grid->cell(0, 7), "54.00") << c.name << ": kept until the discount is left";
        EXPECT_EQ(grid->cell(0, 8), "354.00") << c.name;
        enter();
        // Leaving the discount goes to the next row's article, skipping its warehouse.
        EXPECT_EQ(cursor(), std::pair(1, 1)) << c.name;
        EXPECT_EQ(grid->cell(0, 7), c.tax) << c.name;
        EXPECT_EQ(grid->cell(0, 8), c.net) << c.name;
        EXPECT_EQ(totals->sectionText(1), c.totalGross) << c.name;
        EXPECT_EQ(totals->sectionText(4), c.totalTax) << c.name;
        EXPECT_EQ(totals->sectionText(5), c.totalNet) << c.name;
        EXPECT_EQ(panel->lines().at(0).net, Money::parse(c.net)) << c.name;
    }
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

TEST_P(ReturnDetailGridTest, TheBalanceWarningBlocksNothing)
{
    struct Case {
        const char* balance;
        bool affectsReceivables;
        bool warned;
    };
    // The total net of the return, 236.00 + 50.00 = 286.00, is compared with the balance, with a
    // tolerance of 0.10: 285.90 passes and 285.89 warns. A return that does not affect receivables
    // is not compared, even at 100.00.
    const Case cases[] = {
        {"286.00", true, false},
        {"285.90", true, false},
        {"285.89", true, true},
        {"100.00", false, false},
    };
    for (const Case& c : cases) {
        prompt.clear();
        state.invoiceBalance = Money::parse(c.balance);
        state.affectsReceivables = c.affectsReceivables;
        panel->setPickedLines(PickedLines());
        lowerFirstLineToTwo();
        enter();
        EXPECT_EQ(cursor(), std::pair(1, 1)) << c.balance;
        EXPECT_EQ(prompt.shown, c.warned ? QStringList{"El monto es mayor al balance de la factura."} : QStringList())
            << c.balance << " " << c.affectsReceivables;
    }
}

TEST_P(ReturnDetailGridTest, EnterOnTheDiscountChecksTheLineThenCountsAndAddsARow)
{
    struct Case {
        const char* name;
        const char* article;
        const char* quantity;
        const char* price;
        const char* message;
    };
    // Each case spoils a single field, so exactly one message is expected and the cursor stays on
    // the discount.
    const Case cases[] = {
        {"no article", "", "1", "10", "Debe especificar un articulo"},
        {"zero quantity", "0001", "0", "100.000000", "Debe especificar una cantidad."},
        {"no price", "0001", "1", "", "Debe especificar un precio."},
    };
    for (const Case& c : cases) {
        panel->setPickedLines(PickedLines());
        prompt.clear();
        grid->setCell(1, 1, c.article);
        grid->setCell(1, 4, c.quantity);
        grid->setCell(1, 5, c.price);
        grid->moveCursor(1, 6);
        enter();
        EXPECT_EQ(cursor(), std::pair(1, 6)) << c.name;
        EXPECT_EQ(prompt.shown, QStringList{c.message}) << c.name;
    }

    // On the last row the item count becomes the row count and a row is added.
    panel->setPickedLines(PickedLines());
    prompt.clear();
    grid->setCell(2, 0, "01");
    grid->setCell(2, 1, "0003");
    grid->setCell(2, 4, "1");
    grid->setCell(2, 5, "25");
    grid->moveCursor(2, 6);
    enter();
    EXPECT_EQ(cursor(), std::pair(3, 1));
    EXPECT_EQ(grid->rowCount(), 4);
    // The count is taken before the new row is added: three filled rows give 3, while the grid now
    // holds four.
    EXPECT_EQ(totals->sectionText(0), "3");
    EXPECT_EQ(panel->lines().size(), 3);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

TEST_P(ReturnDetailGridTest, OnlyAnAdministratorTypesOutsideTheQuantity)
{
    struct Case {
        bool administrator;
        int column;
        const char* typed;
        const char* after;
    };
    // A typed key replaces the cell's text instead of extending it, and the committed text is not
    // reformatted: 2 stays "2", not "2.00".
    const Case cases[] = {
        {false, 2, "X", "ARROZ 5 LB (EJEMPLO)"},
        {false, 5, "7", "100.000000"},
        {false, 4, "2", "2"},
        {true, 5, "7", "7"},
    };
    for (const Case& c : cases) {
        state.administrator = c.administrator;
        panel->setPickedLines(PickedLines());
        grid->moveCursor(0, c.column);
        // Keys go to the grid's focused child, such as an open editor, or to the grid itself if
        // there is none.
        QTest::keyClicks(grid->focusWidget() ? grid->focusWidget() : grid, c.typed);
        grid->commitEditor();
        EXPECT_EQ(grid->cell(0, c.column), c.after) << c.administrator << " column " << c.column;
        EXPECT_EQ(cursor(), std::pair(0, c.column)) << "a dropped key moves nothing";
        // Escape and the refocus put the next case back on the grid rather than in a leftover
        // editor.
        QTest::keyClick(grid, Qt::Key_Escape);
        grid->setFocus();
    }
}

TEST_P(ReturnDetailGridTest, ARefusedCellKeepsTheCursor)
{
    struct Case {
        int column;
        const char* text;
        const char* message;
        const char* after;
    };
    // A warehouse that does not invoice and a known unit without a conversion are both erased from
    // the cell; an unknown unit code is left there for correction.
    const Case cases[] = {
        {0, "02", "Almace no valido. Por favor, verifique y trate nuevamente.", ""},
        {3, "CAJ", "Conversion no definida para esta unidad de medida.", ""},
        {3, "ZZZ", "Unidad no encontrada.", "ZZZ"},
    };
    state.administrator = true;
    for (const Case& c : cases) {
        panel->setPickedLines(PickedLines());
        prompt.clear();
        grid->moveCursor(0, c.column);
        grid->setCell(0, c.column, c.text);
        enter();
        EXPECT_EQ(cursor(), std::pair(0, c.column)) << c.text;
        EXPECT_EQ(prompt.shown, QStringList{c.message}) << c.text;
        EXPECT_EQ(grid->cell(0, c.column), c.after) << c.text;
    }

    // A quantity in a unit without conversion.
    panel->setPickedLines(PickedLines());
    prompt.clear();
    // Writing the unit directly skips the check made on leaving its own column, so Enter on the
    // quantity has to catch it, with a different message.
    grid->setCell(0, 3, "CAJ");
    grid->moveCursor(0, 4);
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 4));
    EXPECT_EQ(prompt.shown, QStringList{"No ha definido las conversiones de unidades de medidas."});
}

TEST_P(ReturnDetailGridTest, AnUnknownArticleRunsTheGenericSearch)
{
    state.administrator = true;
    QString searchedFor;
    QString field;
    // This stands in for the search window: it notes what it was asked for and writes the chosen
    // code into the current cell. The panel then reads that cell again to fill in the description,
    // unit and hidden columns, and empties the search text.
    panel->lookup = [&](const QString& fieldCode) {
        searchedFor = s.SearchText;
        field = fieldCode;
        grid->setCell(grid->currentRow(), grid->currentColumn(), "0001");
    };
    grid->moveCursor(0, 1);
    grid->setCell(0, 1, "arroz");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 2));
    EXPECT_EQ(searchedFor, "arroz");
    EXPECT_EQ(field, "art_codigo");
    EXPECT_TRUE(s.SearchText.isEmpty());
    EXPECT_EQ(grid->cell(0, 1), "0001");
    EXPECT_EQ(grid->cell(0, 2), "ARROZ 5 LB (EJEMPLO)");
    EXPECT_EQ(grid->cell(0, 3), "UND");
    EXPECT_EQ(grid->cell(0, 9), "S");
    EXPECT_EQ(grid->cell(0, 10), "100");
    EXPECT_EQ(grid->cell(0, 0), "01") << "the default warehouse of an empty row";

    // Entering a cell names the field the search looks for.
    grid->gotoCell(0, 3);
    // The unit column also passes on the row's article; moving to the quantity puts the search
    // back on articles.
    EXPECT_EQ(s.SearchFieldOfGrid, "unm_codigo");
    EXPECT_EQ(s.SearchArticleForUnits, "0001");
    grid->gotoCell(0, 4);
    EXPECT_EQ(s.SearchFieldOfGrid, "art_codigo");
}

TEST_P(ReturnDetailGridTest, CtrlDeleteRemovesTheRowAndRecomputes)
{
    panel->setPickedLines(PickedLines());
    grid->moveCursor(0, 2);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->rowCount(), 2);
    // The cursor keeps its row number, which now holds the line that moved up, and goes to the
    // article column.
    EXPECT_EQ(cursor(), std::pair(0, 1));
    EXPECT_EQ(grid->cell(0, 1), "0002");
    EXPECT_EQ(totals->sectionText(1), "50.00");
    EXPECT_EQ(totals->sectionText(5), "50.00");

    // The empty last row stays: removing it would leave the last line out of the return.
    // (Entering it gave it the default warehouse; it is still no line.)
    grid->moveCursor(1, 2);
    EXPECT_EQ(grid->cell(1, 0), "01");
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->rowCount(), 2);
    ASSERT_EQ(panel->lines().size(), 1);
    EXPECT_EQ(panel->lines().at(0).article, "0002");
    EXPECT_EQ(totals->sectionText(5), "50.00");
}

TEST_P(ReturnDetailGridTest, ASavedReturnKeepsItsDiscountTaxedFlagAndPrice)
{
    StoredReturnLine stored;
    stored.warehouse = "01";
    stored.article = "0001";
    stored.description = "ARROZ 5 LB (EJEMPLO)";
    stored.unit = "UND";
    stored.quantity = 2;
    // The cell shows 100.85 but lines() must return the full price. From the rounded one, 201.70 -
    // 20.17 = 181.53 would give 32.68 of tax and a net of 214.21, no longer the saved amounts.
    stored.price = 100.847458;
    stored.discount = Money::parse("20.17");
    stored.tax = Money::parse("32.67");
    stored.net = Money::parse("214.19");
    stored.unitCost = 60;
    stored.taxPercent = 18;
    // The stored line carries a discount amount and no taxed flag is set on it, so the conversion
    // has to supply both the percentage, 20.17 of 201.69 or about 10 %, and the flag.
    const ReturnLine line = ReturnLineFromStored(stored);

    // Only the net is filled in, to show that loading stored lines does not overwrite totals
    // already on the strip.
    ReturnTotals shown;
    shown.net = Money::parse("214.19");
    totals->show(shown);
    panel->showStoredLines({line});
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->cell(0, 4), "2.00");
    EXPECT_EQ(grid->cell(0, 5), "100.85");
    EXPECT_EQ(grid->cell(0, 7), "32.67");
    EXPECT_EQ(grid->cell(0, 8), "214.19");
    EXPECT_EQ(grid->cell(0, 12), "S");
    EXPECT_EQ(grid->cell(0, 6), QLocale(QLocale::English).toString(line.discountPercent, 'f', 2));
    EXPECT_EQ(totals->sectionText(5), "214.19") << "the totals are the caller's";

    const QList<ReturnLine> read = panel->lines();
    ASSERT_EQ(read.size(), 1);
    EXPECT_TRUE(read.at(0).taxed);
    EXPECT_DOUBLE_EQ(read.at(0).discountPercent, line.discountPercent);
    EXPECT_DOUBLE_EQ(read.at(0).price, 100.847458);

    // Leaving its discount recomputes it as it was saved.
    grid->moveCursor(0, 6);
    enter();
    EXPECT_EQ(grid->cell(0, 7), "32.67");
    EXPECT_EQ(grid->cell(0, 8), "214.19");
    EXPECT_EQ(totals->sectionText(2), "20.17");
}

// TEST_P bodies run only for the parameters an instantiation supplies, so the suite depends on
// this line.
QUORBIT_ON_ALL_ENGINES(ReturnDetailGridTest);

}  // namespace
