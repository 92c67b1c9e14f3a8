#include "sales/ui/ItemGridPanel.h"

#include "sales/InvoicePricing.h"
#include "sales/ItemGridRuleSet.h"
#include "platform/ui/RuleGrid.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <ostream>
#include <stdexcept>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The standard grid without its reference and serial columns and with another
// caption over the price: warehouse 0, article 1, description 2, unit 3, quantity 4,
// price 5, discount 6, ITBIS 7, total 8.
ItemGridLayout NarrowLayout()
{
    const ItemGridLayout& standard = StandardItemGridLayout();
    QList<ItemGridColumn> columns;
    for (int c = 0; c < standard.columnCount(); ++c) {
        ItemGridColumn column = standard.column(c);
        if (column.field == LineField::Reference || column.field == LineField::Serial)
            continue;
        if (column.field == LineField::Price)
            column.caption = "Precio Unit.";
        columns << column;
    }
    return ItemGridLayout(columns);
}

// The item-grid panel alone in a bare window, on the sample database: company 01,
// location 01, warehouse 01, the cash invoice FC in pesos, article 0001 (250.00),
// 18 % ITBIS. The window has one box of its own, where a refusal naming the document
// type sends the cursor.
class ItemGridPanelTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        doc.settings = LoadInvoiceSettings(dm.context());
        doc.tdo_codigo = "FC";
        doc.documentIssuesNcf = true;
        doc.mon_codigo = "DOP";
        doc.exchangeRate = 1;

        typeBox = new QLineEdit(&window);
        typeBox->setObjectName("editTdo_codigo");
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(typeBox);
        place(new ItemGridPanel(dm, doc, &window));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        QCoreApplication::processEvents();
        prompt.clear();
    }

    // The panel in the window, in place of the one there.
    void place(ItemGridPanel* newPanel)
    {
        delete panel;
        panel = newPanel;
        window.layout()->addWidget(panel);
        panel->focusField = [this](const QString& field) {
            fields << field;
            if (field != typeBox->objectName())
                return false;
            typeBox->setFocus();
            return true;
        };
        grid = panel->grid();
    }

    void type(const QString& text) { grid->setCell(grid->currentRow(), grid->currentColumn(), text); }
    void enter() { QTest::keyClick(grid, Qt::Key_Return); }
    // Warehouse 01 and article 0001 typed into the first row, each with Enter.
    void typeArticle()
    {
        grid->moveCursor(0, 0);
        type("01");
        enter();
        type("0001");
        enter();
    }
    std::pair<int, int> cursor() const { return {grid->currentRow(), grid->currentColumn()}; }
    QString totals(int section) const
    {
        auto* header = panel->findChild<QHeaderView*>("HeaderControl3");
        return header->model()->headerData(section, Qt::Horizontal).toString();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    SaleDocument doc;
    QWidget window;
    QLineEdit* typeBox = nullptr;
    ItemGridPanel* panel = nullptr;
    RuleGrid* grid = nullptr;
    QStringList fields;
};

TEST_P(ItemGridPanelTest, TypedLinesGiveTheTotalsAndGoBackIntoTheDocument)
{
    typeArticle();
    EXPECT_EQ(grid->cell(0, 2), "ARROZ 5 LB (EJEMPLO)");
    EXPECT_EQ(cursor(), std::pair(0, 6));
    type("2");
    enter();
    enter();
    enter();
    EXPECT_EQ(cursor(), std::pair(1, 0)) << "a new row after the discount";
    EXPECT_EQ(totals(0), "1");
    EXPECT_EQ(totals(1), "500.00");
    EXPECT_EQ(totals(4), "90.00");
    EXPECT_EQ(totals(5), "590.00");
    EXPECT_EQ(panel->shownNetTotal(), Money::parse("590"));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();

    panel->readLines();
    ASSERT_EQ(doc.lines.size(), 2);
    EXPECT_EQ(doc.lines.at(0).art_codigo, "0001");
    EXPECT_EQ(doc.lines.at(0).quantity, 2);

    // A document handed in is shown: its lines, and the totals it is given.
    doc.lines.removeLast();
    doc.lines[0].quantity = 3;
    panel->showLines();
    EXPECT_EQ(grid->rowCount(), 1);
    panel->recalculate(false);
    EXPECT_EQ(totals(5), "885.00");
    EXPECT_EQ(grid->cell(0, 10), "885.00");
}

TEST_P(ItemGridPanelTest, SpaceAndEnterOnRetiroMarkTheLineAsADoubleClickDoes)
{
    typeArticle();
    type("2");
    enter();
    const int retiro = 11;
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        grid->withoutRules([&] { grid->setCell(0, retiro, "N"); });
        grid->moveCursor(0, retiro);
        ASSERT_EQ(cursor(), std::pair(0, retiro));
        QTest::keyClick(grid, key);
        EXPECT_EQ(grid->cell(0, retiro), "S") << key;
        EXPECT_EQ(cursor(), std::pair(0, retiro)) << key << ": the cursor stays on the mark";
    }
    // A marked line stays marked: Space changes nothing more.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->cell(0, retiro), "S");
    panel->readLines();
    EXPECT_TRUE(doc.lines.at(0).deliveredLater);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

TEST_P(ItemGridPanelTest, ARefusalPutsTheCursorOnItsColumn)
{
    struct Case {
        const char* name;
        const char* warehouse;
        const char* article;
        std::pair<int, int> cursor;
        const char* message;
    };
    const Case cases[] = {
        {"no warehouse", "", "", {0, 0}, "Debe especificar un almacen.!"},
        {"no article", "01", "", {0, 1}, "Debe especificar un artículo.!"},
    };
    for (const Case& c : cases) {
        prompt.clear();
        grid->moveCursor(0, 0);
        grid->setCell(0, 0, c.warehouse);
        grid->setCell(0, 1, c.article);
        grid->moveCursor(0, 8);
        enter();
        EXPECT_EQ(cursor(), c.cursor) << c.name;
        EXPECT_EQ(prompt.shown, QStringList{c.message}) << c.name;
    }

    // A refusal naming a box of the window sends the cursor there.
    prompt.clear();
    doc.tdo_codigo.clear();
    grid->moveCursor(0, 1);
    type("0001");
    enter();
    QCoreApplication::processEvents();
    EXPECT_EQ(fields, QStringList{"editTdo_codigo"});
    EXPECT_EQ(QApplication::focusWidget(), typeBox);
    EXPECT_EQ(cursor(), std::pair(0, 1));
    EXPECT_EQ(prompt.shown, QStringList{"Antes de especificar un tipo de documento."});
}

// A number cell a clerk types into refuses a text that is no number when it is left
// (Tab, Enter, or the cursor leaving the grid): the message, the cursor back in the
// cell, and the row and the totals as they were.
TEST_P(ItemGridPanelTest, ANumberCellRefusesATextThatIsNoNumberWhenLeft)
{
    typeArticle();
    type("2");
    enter();
    enter();
    enter();
    ASSERT_EQ(totals(5), "590.00");
    const QString letters(2000, QLatin1Char('a'));
    struct Case {
        int column;  // 6 quantity, 7 price, 8 discount
        QString typed;
        QString message;
    };
    const Case cases[] = {
        {8, "10,5", "'10,5' no es un número válido."},
        {6, "1.500.00", "'1.500.00' no es un número válido."},
        {6, "1,00", "'1,00' no es un número válido."},
        {7, "1e5", "'1e5' no es un número válido."},
        {7, QString(26, QLatin1Char('9')), "Monto fuera de rango."},
        {6, letters, "'" + letters + "' no es un número válido."},
    };
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QString("%1 %2 %3").arg(int(key)).arg(c.column).arg(c.typed.left(12)).toStdString());
            const QString shown = grid->cell(0, c.column);
            grid->moveCursor(0, c.column);
            type(c.typed);
            prompt.clear();
            QTest::keyClick(grid, key);
            EXPECT_EQ(prompt.shown, QStringList{c.message});
            EXPECT_EQ(cursor(), std::pair(0, c.column));
            EXPECT_EQ(totals(5), "590.00");
            panel->readLines();
            EXPECT_EQ(doc.lines.at(0).quantity, 2);
            EXPECT_EQ(doc.lines.at(0).price, 250);
            EXPECT_EQ(doc.lines.at(0).discountPercent, 0);
            grid->setCell(0, c.column, shown);
        }
    }

    // The cursor leaving the grid for a box of the window: refused, back in the cell.
    grid->moveCursor(0, 8);
    type("10,5");
    prompt.clear();
    typeBox->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.shown, QStringList{"'10,5' no es un número válido."});
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(cursor(), std::pair(0, 8));

    // Typed in the program's form the quantity counts.
    type("");
    grid->moveCursor(0, 6);
    type("3.0");
    prompt.clear();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    panel->readLines();
    EXPECT_EQ(doc.lines.at(0).quantity, 3);
}

// A grid of another layout: the panel shows its headings, puts a typed line's fields
// in the layout's columns and reads them back, and a refusal puts the cursor on the
// column of its field in that layout.
TEST_P(ItemGridPanelTest, AnotherLayoutShowsAndReadsItsLines)
{
    place(new ItemGridPanel(dm, doc, NarrowLayout(), ItemGridPolicy(), &window));
    panel->show();
    grid->setFocus();
    QCoreApplication::processEvents();
    prompt.clear();
    ASSERT_EQ(grid->columnCount(), 25);
    EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), "Precio Unit.");
    EXPECT_FALSE(grid->isColumnHidden(8));
    EXPECT_TRUE(grid->isColumnHidden(10));

    typeArticle();
    EXPECT_EQ(grid->cell(0, 2), "ARROZ 5 LB (EJEMPLO)");
    EXPECT_EQ(grid->cell(0, 3), "UND");
    EXPECT_EQ(cursor(), std::pair(0, 4)) << "from the article to the quantity";
    type("2");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 5));
    enter();
    enter();
    EXPECT_EQ(cursor(), std::pair(1, 0)) << "a new row after the discount";
    EXPECT_EQ(grid->cell(0, 5), "250.00");
    EXPECT_EQ(grid->cell(0, 7), "90.00");
    EXPECT_EQ(grid->cell(0, 8), "590.00");
    EXPECT_EQ(totals(5), "590.00");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();

    panel->readLines();
    ASSERT_EQ(doc.lines.size(), 2);
    EXPECT_EQ(doc.lines.at(0).art_codigo, "0001");
    EXPECT_EQ(doc.lines.at(0).quantity, 2);
    EXPECT_EQ(doc.lines.at(0).price, 250);
    EXPECT_EQ(doc.lines.at(0).total, Money::parse("590"));

    // The row without a quantity: Enter on its discount sends the cursor to the
    // quantity's column of this layout.
    grid->moveCursor(0, 6);
    grid->setCell(0, 4, "");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 4));
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar una cantidad.!"});

    // Lines priced with interest need the layout's interest columns.
    ItemGridPolicy interest;
    interest.interestColumns = true;
    EXPECT_THROW(ItemGridPanel(dm, doc, NarrowLayout(), interest), std::invalid_argument);
}

// The price right is asked once per price entry, before its first character, however
// the cursor came into the price cell; a price changed without it goes back when the
// cell is left.
TEST_P(ItemGridPanelTest, APriceEntryAsksOnceHoweverTheCursorCameIn)
{
    db().execute("UPDATE articulos SET art_modificar_precio = ? WHERE art_codigo = ?", {"S", "0001"});
    ASSERT_FALSE(doc.settings.userMayChangePrices);
    int asked = 0;
    std::optional<Row> approver;
    // A grid of its own for each way in.
    const auto freshPanel = [&] {
        doc.lines.clear();
        place(new ItemGridPanel(dm, doc, &window));
        panel->setSupervisorAuthorisation([&] {
            ++asked;
            return approver;
        });
        grid->setFocus();
        QCoreApplication::processEvents();
    };
    Row right;
    right.insert("usr_modifica_precio", "S");
    const int price = 7;
    const auto cellCentre = [this](int column) {
        return grid->visualRect(grid->model()->index(0, column)).center();
    };
    struct Way {
        const char* name;
        std::function<void()> in;
    };
    const Way ways[] = {
        {"Enter from the quantity", [&] { enter(); }},
        {"Tab from the quantity", [&] { QTest::keyClick(grid, Qt::Key_Tab); }},
        {"a click", [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(price)); }},
        {"placed there by the screen", [&] { grid->moveCursor(0, price); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        freshPanel();
        typeArticle();
        type("1");
        asked = 0;
        approver.reset();
        prompt.clear();
        way.in();
        ASSERT_EQ(cursor(), std::pair(0, price));
        // Cancelled: the character is discarded.
        QTest::keyClick(grid, Qt::Key_9);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(prompt.shown, QStringList{"Usted no puede modificar este precio."});
        EXPECT_EQ(grid->cell(0, price), "250.00");
        // Approved on the next character; the rest of the entry asks no more, an edit
        // begun again in the same cell included.
        approver = right;
        QTest::keyClick(grid, Qt::Key_3);
        QTest::keyClicks(QApplication::focusWidget(), "00");
        grid->commitEditor();
        QTest::keyClick(grid, Qt::Key_2);
        QTest::keyClicks(QApplication::focusWidget(), "80");
        enter();
        EXPECT_EQ(grid->cell(0, price), "280.00");
        EXPECT_EQ(asked, 2);
        approver.reset();
    }

    // A price that came in without a character typed (pasted) and was never approved
    // goes back to the entry's price when the cell is left; the cursor stays.
    freshPanel();
    typeArticle();
    type("1");
    enter();
    asked = 0;
    prompt.clear();
    grid->setCell(0, price, "1.00");
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(prompt.shown, QStringList{"Usted no puede modificar este precio."});
    EXPECT_EQ(grid->cell(0, price), "250.00");
    EXPECT_EQ(cursor(), std::pair(0, price));
    // Left unchanged now, it goes.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(cursor(), std::pair(0, price + 1));
    EXPECT_EQ(asked, 1);
}

QUORBIT_ON_ALL_ENGINES(ItemGridPanelTest);

}  // namespace

// A grid with rules of its own that takes the shared price check asks it as the
// invoice's grid does: before the first character let in, however the cursor came in,
// and when the price cell is left with a price never approved. Deleting a line runs
// the rules' own recomputation, whose totals are shown.
TEST_P(ItemGridPanelTest, ARuleSetTakesTheSharedPriceCheckAndItsDeletion)
{
    int asked = 0;
    int left = 0;
    std::optional<Row> approver;
    auto rules = std::make_shared<ItemGridRuleSet>();
    rules->leaveCell = [&](SessionContext, SaleDocument&, int, LineField field, const CellLeaveEntry&) {
        left += field == LineField::Price ? 1 : 0;
        return CellLeaveOutcome();
    };
    rules->priceKey = [](SessionContext, SaleDocument& d, int row) { return d.lines.at(row).art_codigo != "FIXED"; };
    rules->sharedPriceCheck = true;
    rules->lineDeleted = [](SessionContext, SaleDocument& d) {
        RecalculationResult result;
        result.totals.net = Money::fromDouble(d.lines.size() * 10.0, Rounding::RoundTo2Decimals());
        return result;
    };
    ItemGridPolicy policy;
    policy.deletionNeedsRight = false;
    policy.rules = rules;
    const int price = 7;
    const auto cellCentre = [this](int column) {
        return grid->visualRect(grid->model()->index(0, column)).center();
    };
    struct Way {
        const char* name;
        std::function<void()> in;
    };
    const Way ways[] = {
        {"a click", [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(price)); }},
        {"Tab from the quantity", [&] { QTest::keyClick(grid, Qt::Key_Tab); }},
        {"placed there by the screen", [&] { grid->moveCursor(0, price); }},
    };
    Row right;
    right.insert("usr_modifica_precio", "S");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        doc.lines = {SaleLine(), SaleLine()};
        doc.lines[0].art_codigo = "0001";
        doc.lines[0].price = 250;
        place(new ItemGridPanel(dm, doc, StandardItemGridLayout(), policy, &window));
        panel->setSupervisorAuthorisation([&] {
            ++asked;
            return approver;
        });
        panel->showLines();
        grid->setFocus();
        grid->moveCursor(0, price - 1);
        QCoreApplication::processEvents();
        asked = 0;
        approver.reset();
        prompt.clear();
        way.in();
        ASSERT_EQ(cursor(), std::pair(0, price));
        QTest::keyClick(grid, Qt::Key_9);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(grid->cell(0, price), "250.00") << "the character is discarded";
        approver = right;
        QTest::keyClick(grid, Qt::Key_3);
        QTest::keyClicks(QApplication::focusWidget(), "00");
        grid->commitEditor();
        EXPECT_EQ(grid->cell(0, price), "300");
        EXPECT_EQ(asked, 2);
    }

    // Pasted and never approved: back to the entry's price, the cursor stays and the
    // leave rule does not run.
    approver.reset();
    grid->moveCursor(0, price - 1);
    grid->moveCursor(0, price);
    asked = 0;
    left = 0;
    grid->setCell(0, price, "1.00");
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(grid->cell(0, price), "300.00");
    EXPECT_EQ(cursor(), std::pair(0, price));
    EXPECT_EQ(left, 0);

    // A line whose price the rules keep fixed takes nothing and asks nothing.
    grid->withoutRules([&] { grid->setCell(0, 1, "FIXED"); });
    grid->moveCursor(0, price - 1);
    grid->moveCursor(0, price);
    QTest::keyClick(grid, Qt::Key_5);
    EXPECT_EQ(asked, 1);

    grid->moveCursor(1, 1);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(totals(5), "10.00");
}
