#include "variants/TransportVehicleGrid.h"

#include "sales/InvoicePricing.h"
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

// Columns of the transport-vehicle grid.
constexpr int kArticle = 1;
constexpr int kUnit = 5;
constexpr int kQuantity = 6;
constexpr int kPrice = 7;
constexpr int kDiscount = 8;
constexpr int kItbis = 9;

// The item-grid panel with the transport-vehicle layout and policy in a bare window,
// on the sample database: company 01, location 01 (sales discount at most 10 %),
// warehouse 01, the cash invoice FC in pesos, 18 % ITBIS, NCF issued. Every sample
// article has 100 in stock in warehouse 01 and may have its price typed; the user
// may change prices.
class TransportVehicleGrid : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CurrentUser = "CAJERO";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        s.CostMethod = "P";
        s.DefaultWarehouse = "01";
        s.LocationIssuesNcf = true;
        s.StockControlEnabled = true;
        dm.AttachMainDatabase(db());
        db().execute("UPDATE articulos SET art_modificar_precio = ? WHERE cia_codigo = ?", {"S", "01"});
        doc.settings = LoadInvoiceSettings(dm.context());
        doc.settings.userMayChangePrices = true;
        doc.tdo_codigo = "FC";
        doc.documentIssuesNcf = true;
        doc.mon_codigo = "DOP";
        doc.exchangeRate = 1;
        doc.fac_fecha = QDate::currentDate();
        doc.customerGetsOffers = true;
        doc.clt_codigo = "2";

        auto* layout = new QVBoxLayout(&window);
        panel = new ItemGridPanel(dm, doc, TransportVehicleItemGridLayout(), TransportVehicleItemGridPolicy(state),
                                  &window);
        layout->addWidget(panel);
        grid = panel->grid();
        panel->setLookup([this](const QString& field) { lookups << field; });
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
    // The article typed into the current row's article cell, Enter to the quantity.
    void typeArticle(const QString& code)
    {
        grid->moveCursor(grid->currentRow(), kArticle);
        type(code);
        enter();
    }
    // A whole line: article, quantity, price (empty: the one proposed), Enter through
    // the discount to the next row.
    void typeLine(const QString& code, const QString& quantity, const QString& price = {})
    {
        typeArticle(code);
        type(quantity);
        enter();
        if (!price.isEmpty())
            type(price);
        enter();
        enter();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    SaleDocument doc;
    std::shared_ptr<TransportVehicleGridState> state = std::make_shared<TransportVehicleGridState>();
    QWidget window;
    ItemGridPanel* panel = nullptr;
    RuleGrid* grid = nullptr;
    QStringList lookups;
};

TEST_P(TransportVehicleGrid, LayoutIsTheStandardGridsFirst23Columns)
{
    const ItemGridLayout layout = TransportVehicleItemGridLayout();
    const ItemGridLayout& standard = StandardItemGridLayout();
    ASSERT_EQ(layout.columnCount(), 23);
    for (int c = 0; c < 23; ++c) {
        EXPECT_EQ(layout.fieldAt(c), standard.fieldAt(c)) << c;
        EXPECT_EQ(grid->isColumnHidden(c), c >= 12) << c;
    }
    EXPECT_EQ(layout.captions().mid(0, 12),
              QStringList({"Alm", "Artículo", "Descripción del Artículo", "Referencia", "Serie", "UNM", "Cantidad",
                           "Precio", "%Des", "Impuesto", "Total", "RETIRO"}));
    EXPECT_EQ(layout.fieldAt(22), LineField::StandardCost);
    EXPECT_FALSE(layout.has(LineField::SoldWithoutStock));
    EXPECT_FALSE(layout.has(LineField::OutsideLimits));
}

// The vehicle's capacity is the quantity of each article entered after it was chosen;
// without a vehicle the quantity stays as typed; passing through the article cell of
// a line keeps the quantity typed on it.
TEST_P(TransportVehicleGrid, VehicleCapacityIsTheQuantityOfEachArticleEntered)
{
    typeArticle("0010");
    EXPECT_EQ(grid->cell(0, kQuantity), "") << "no vehicle";
    type("2");
    enter();
    enter();
    enter();
    ASSERT_EQ(cursor(), std::pair(1, 0));

    state->vehicleCapacity = 12;
    typeArticle("0001");
    EXPECT_EQ(cursor(), std::pair(1, kQuantity));
    EXPECT_EQ(grid->cell(1, kQuantity), "12.00");
    type("3");
    enter();
    enter();
    enter();
    // Back through the first line's article cell: its quantity stays.
    grid->moveCursor(0, kArticle);
    panel->enterCell();
    enter();
    EXPECT_EQ(grid->cell(0, kQuantity), "2.00");
    EXPECT_EQ(grid->cell(1, kQuantity), "3.00");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

// With typed prices including ITBIS, 118.00 at the company's 18 % gives a net price of
// 100 and 18.00 of ITBIS, whatever rate the article carries.
TEST_P(TransportVehicleGrid, PriceWithItbisIncludedGivesNetAndCompanyRate)
{
    db().execute("UPDATE articulos SET art_porciento_itbis = ? WHERE cia_codigo = ? AND art_codigo = ?",
                 {16, "01", "0010"});
    doc.settings.itbisShownApart = true;
    typeLine("0010", "1", "118");
    ASSERT_EQ(cursor(), std::pair(1, 0));
    EXPECT_EQ(grid->cell(0, kItbis), "18.00");
    panel->readLines();
    EXPECT_DOUBLE_EQ(doc.lines.at(0).netPrice, 100);
    EXPECT_EQ(totals(3), "100.00");
    EXPECT_EQ(totals(4), "18.00");
    EXPECT_EQ(totals(5), "118.00");
}

// The price an article is proposed: an offer's price; an offer's percent with the list
// price of the chosen price list; the customer's own price over both. Leaving the
// quantity looks no offer up again.
TEST_P(TransportVehicleGrid, ProposedPriceFromOfferListAndCustomer)
{
    const int year = QDate::currentDate().year();
    for (const auto& [article, price, percent] :
         {std::tuple{"0012", 0.0, 5.0}, std::tuple{"0015", 110.0, 0.0}})
        db().execute("INSERT INTO oferta_articulo (cia_codigo, art_codigo, fecha_inicio, fecha_fin, "
                     "cantidad_vendida, estado, precio, porciento_descuento, margen_minimo_venta) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {"01", article, QDate(year, 1, 1), QDate(year + 1, 12, 31), 1, "A", price, percent, 0});
    struct Case {
        const char* name;
        QString customer;
        PriceType list;
        QString article;
        QString price;
        QString discount;
    };
    const Case cases[] = {
        {"offer price", "2", PriceType::Retail, "0014", "49.00", "0.00"},
        {"offer percent, retail list", "2", PriceType::Retail, "0012", "285.00", "5.00"},
        {"offer percent, wholesale list", "2", PriceType::Wholesale, "0012", "270.75", "5.00"},
        {"customer price over the offer", "3", PriceType::Retail, "0015", "100.00", "0.00"},
        {"offer price without customer price", "2", PriceType::Retail, "0015", "110.00", "0.00"},
    };
    // Offers are looked up when the article is entered, for the vehicle's capacity.
    state->vehicleCapacity = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.clt_codigo = c.customer;
        doc.priceType = c.list;
        doc.lines = {SaleLine()};
        panel->showLines();
        grid->moveCursor(0, kArticle);
        panel->enterCell();
        typeArticle(c.article);
        EXPECT_EQ(grid->cell(0, kPrice), c.price);
        EXPECT_EQ(QString::number(grid->cell(0, kDiscount).toDouble(), 'f', 2), c.discount);
    }
    // A quantity below the offer's threshold keeps the offer's price.
    db().execute("UPDATE oferta_articulo SET cantidad_vendida = ? WHERE cia_codigo = ? AND art_codigo = ?",
                 {3, "01", "0014"});
    doc.lines = {SaleLine()};
    panel->showLines();
    grid->moveCursor(0, kArticle);
    panel->enterCell();
    typeArticle("0014");
    type("1");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, kPrice));
    EXPECT_EQ(grid->cell(0, kPrice), "49.00");
}

// The discount is limited by the location's maximum only: above it refused with the
// cursor kept on the discount, equal to it accepted without a question.
TEST_P(TransportVehicleGrid, DiscountLimitedByTheLocation)
{
    doc.settings.userMaximumDiscount = 0;
    typeArticle("0001");
    type("1");
    enter();
    enter();
    ASSERT_EQ(cursor(), std::pair(0, kDiscount));
    type("10.01");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, kDiscount));
    EXPECT_EQ(prompt.shown, QStringList{"Descuento no válido para esta localidad.!"});
    prompt.clear();
    type("10");
    enter();
    // The row the refused Enter added is there already: the cursor goes to its article.
    EXPECT_EQ(cursor(), std::pair(1, kArticle));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    EXPECT_TRUE(prompt.questions.isEmpty());
}

// A price below the cost or below the minimum margin is refused outright (no
// question), the cursor kept on the price; a related party may buy below both.
TEST_P(TransportVehicleGrid, PriceBelowCostOrMarginRefusedUnlessRelatedParty)
{
    db().execute("UPDATE articulos SET art_margen_minimo_venta = ? WHERE cia_codigo = ? AND art_codigo = ?",
                 {20, "01", "0010"});
    struct Case {
        const char* name;
        bool related;
        QString price;
        QString refusal;
    };
    const Case cases[] = {
        {"below cost", false, "30", "El precio debe ser mayor que el costo.!"},
        {"below the margin", false, "40", "STOP!!! Precio de venta no válido. Verifique margen mínimo."},
        {"at the margin", false, "42", ""},
        {"below cost, related party", true, "30", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.customerIsRelatedParty = c.related;
        doc.lines = {SaleLine()};
        panel->showLines();
        grid->moveCursor(0, kArticle);
        panel->enterCell();
        typeArticle("0010");
        type("1");
        enter();
        prompt.clear();
        type(c.price);
        enter();
        EXPECT_TRUE(prompt.questions.isEmpty());
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(cursor(), std::pair(0, kDiscount));
            EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
        } else {
            EXPECT_EQ(cursor(), std::pair(0, kPrice));
            EXPECT_EQ(prompt.shown, QStringList{c.refusal});
        }
    }
}

// A quantity above the stock is refused outright even where back orders are allowed.
TEST_P(TransportVehicleGrid, QuantityAboveStockRefused)
{
    s.BackorderAllowed = true;
    doc.settings = LoadInvoiceSettings(dm.context());
    typeArticle("0001");
    type("101");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, kQuantity));
    EXPECT_EQ(prompt.shown, QStringList{"Esta cantidad es mayor que la existencia.!"});
    EXPECT_TRUE(prompt.questions.isEmpty());
}

// A generic article takes the line and sub-line of the row above from row index 2 on;
// on row index 1 it keeps its own.
TEST_P(TransportVehicleGrid, GenericArticleInheritsLineFromRowIndexTwo)
{
    for (const auto& [article, line, generic] : {std::tuple{"0001", "L1", "N"}, std::tuple{"0002", "L2", "S"},
                                                 std::tuple{"0003", "L3", "S"}})
        db().execute("UPDATE articulos SET lin_codigo = ?, sbl_codigo = ?, art_ind_generico = ? "
                     "WHERE cia_codigo = ? AND art_codigo = ?",
                     {line, QString(line) + "S", generic, "01", article});
    typeLine("0001", "1");
    typeLine("0002", "1");
    typeLine("0003", "1");
    ASSERT_EQ(cursor(), std::pair(3, 0));
    panel->readLines();
    EXPECT_EQ(doc.lines.at(1).lin_codigo, "L2");
    EXPECT_EQ(doc.lines.at(1).sbl_codigo, "L2S");
    EXPECT_EQ(doc.lines.at(2).lin_codigo, "L2");
    EXPECT_EQ(doc.lines.at(2).sbl_codigo, "L2S");
}

// The first character typed into the price asks for the right: a user without it
// needs a supervisor's approval before any character goes in, and the session's
// user stays who he was.
TEST_P(TransportVehicleGrid, PriceTypingNeedsTheRightFromTheFirstCharacter)
{
    doc.settings.userMayChangePrices = false;
    int asked = 0;
    panel->setSupervisorAuthorisation([&]() -> std::optional<Row> {
        ++asked;
        return std::nullopt;
    });
    typeArticle("0001");
    type("1");
    enter();
    ASSERT_EQ(cursor(), std::pair(0, kPrice));
    prompt.clear();
    QTest::keyClick(grid, Qt::Key_9);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(prompt.shown, QStringList{"Usted no puede modificar este precio."});
    EXPECT_EQ(grid->cell(0, kPrice), "250.00");
    EXPECT_EQ(s.CurrentUser, "CAJERO");
}

// A unit without a conversion to the article's stops the quantity: the message, the
// unit emptied and the cursor on it, no stock passed at a cost of 0.
TEST_P(TransportVehicleGrid, MissingUnitConversionStopsOnTheUnit)
{
    db().execute("INSERT INTO unidades_medidas (unm_codigo, unm_descripcion) VALUES (?, ?)", {"CAJ", "CAJA"});
    typeArticle("0001");
    grid->setCell(0, kUnit, "CAJ");
    type("1");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, kUnit));
    EXPECT_EQ(prompt.shown, QStringList{"No ha definido las conversiones de unidades de medidas.!"});
    EXPECT_EQ(grid->cell(0, kUnit), "");
}

// On an invoice in another currency the cost is converted once as it enters the line:
// the recalculation keeps it in the invoice's currency.
TEST_P(TransportVehicleGrid, CostInAnotherCurrencyConvertedOnce)
{
    doc.mon_codigo = "USD";
    doc.exchangeRate = 50;
    typeLine("0010", "1", "5");
    panel->readLines();
    EXPECT_DOUBLE_EQ(doc.lines.at(0).unitCost, 0.70);
    panel->recalculate(false);
    panel->readLines();
    EXPECT_DOUBLE_EQ(doc.lines.at(0).unitCost, 0.70);
}

// A serial number is no article code here: it opens the article lookup.
TEST_P(TransportVehicleGrid, SerialNumberIsNoArticleCode)
{
    typeArticle("LIC-0001");
    EXPECT_EQ(lookups, QStringList{"art_codigo"});
    EXPECT_NE(grid->cell(0, kArticle), "0016");
}

// `Recalcular` with the stock list names the lines short of stock delivered now, not
// those delivered later; without it lists nothing.
TEST_P(TransportVehicleGrid, RecalculationListsArticlesShortOfStock)
{
    typeLine("0001", "5");
    typeLine("0002", "5");
    db().execute("UPDATE articulos_almacen SET ara_existencia = ? WHERE cia_codigo = ?", {1, "01"});
    grid->setCell(1, 11, "S");
    prompt.clear();
    panel->recalculate(false);
    EXPECT_TRUE(panel->outOfStockArticles().isEmpty());
    panel->recalculate(true);
    EXPECT_EQ(panel->outOfStockArticles(), QStringList{"0001"});
    EXPECT_EQ(totals(1), "2,850.00");
}

// A credit sale below what its margins and financing interest should earn is not
// sent for authorisation by the recalculation: this grid has no such check.
TEST_P(TransportVehicleGrid, NoExpectedInterestCheckOnCredit)
{
    db().execute("UPDATE articulos SET art_margen_minimo_venta = ? WHERE cia_codigo = ? AND art_codigo = ?",
                 {20, "01", "0010"});
    doc.creditDocument = true;
    doc.settings.interestPercent = 2;
    doc.financing.instalments = 6;
    typeLine("0010", "1", "42");
    ASSERT_EQ(cursor(), std::pair(1, 0));
    prompt.clear();
    panel->recalculate(true);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    panel->readLines();
    EXPECT_FALSE(doc.lines.at(0).outsideLimits);
}

// Ctrl+Delete: without the right a supervisor without it is refused and the row
// stays; with the right the row goes and the totals follow.
TEST_P(TransportVehicleGrid, DeletingALineNeedsTheRight)
{
    typeLine("0001", "1");
    typeLine("0002", "1");
    Row supervisor;
    supervisor.insert("usr_borra_item", "N");
    panel->setSupervisorAuthorisation([&]() -> std::optional<Row> { return supervisor; });
    doc.settings.userMayDeleteItems = false;
    grid->moveCursor(0, kArticle);
    prompt.clear();
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(prompt.shown, QStringList{"Usted no puede borrar item."});
    EXPECT_EQ(grid->cell(0, kArticle), "0001");

    doc.settings.userMayDeleteItems = true;
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->cell(0, kArticle), "0002");
    EXPECT_EQ(totals(1), "320.00");
}

QUORBIT_ON_ALL_ENGINES(TransportVehicleGrid);

}  // namespace
