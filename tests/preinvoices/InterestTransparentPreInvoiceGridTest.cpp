#include "preinvoices/InterestTransparentPreInvoiceGrid.h"
#include "preinvoices/PreInvoicePaymentPlan.h"
#include "sales/InvoiceGridColumns.h"
#include "session/SessionRoutinesFixture.h"

#include <string>

using namespace quorbit;

namespace {

// Company 01 at location 001 (issues NCF), inventory type T1, average costs, warehouse
// 01. Articles without ITBIS whose price may be typed: P1 at 1,000.00 (cost 60) and P2
// at 500.00 (cost 40); M1 at 200.00 (cost 100) with a cost markup of 10 % and a
// minimum sale margin of 20 %, so that its minimum is 132.00. DOP is the company's
// currency, USD at 58 DOP.
class InterestTransparentPreInvoiceGrid : public quorbit::test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        session.CurrentInventoryType = "T1";
        session.CompanyTaxRate = 18;
        session.CostMethod = "P";
        session.LocationIssuesNcf = true;
        session.CompanyCurrency = "DOP";
        insert("parametros_fac", {"cia_codigo", "par_transparentar_itbis", "par_porciento_interes"}, {"01", "S", 2});
        insert("unidades_medidas", {"unm_codigo", "unm_descripcion"}, {"UND", "UNIDAD"});
        article("P1", 1000, 60);
        article("P2", 500, 40);
        article("M1", 200, 100, {{"art_markup_costo", 10}, {"art_margen_minimo_venta", 20}});
        insert("monedas", {"mon_codigo", "mon_descripcion"}, {"DOP", "PESOS"});
        insert("monedas", {"mon_codigo", "mon_descripcion"}, {"USD", "DOLARES"});
        insert("monedas_conversion", {"mon_codigo", "mon_codigo_base", "fecha", "mon_tasa"},
               {"USD", "DOP", QDate(2026, 1, 1), 58});

        doc.fac_fecha = QDate(2026, 6, 15);
        doc.cpa_codigo = "30";
        doc.paymentTermDays = 30;
        doc.mon_codigo = "DOP";
        doc.exchangeRate = 1;
        doc.rateOperator = "*";
        doc.customerPaysItbis = true;
        doc.customerGetsOffers = true;
        LoadPreInvoiceGridSettings(ctx(), doc, *state);
        state->warehouse = "01";
        state->stateWord = "P";
        state->initialAmount = Money::fromWhole(100);
        state->interestPercent = 2;
        state->instalments = 12;
    }

    void article(const QString& code, double price, double cost,
                 const QList<std::pair<QString, QVariant>>& more = {})
    {
        QStringList columns{"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_estado",
                            "art_precio", "unm_codigo", "art_ind_impuesto", "art_controla_existencia",
                            "art_modificar_precio"};
        QVariantList values{"01", "T1", code, "ARTICULO " + code, "A", price, "UND", "N", "S", "S"};
        for (const auto& [column, value] : more) {
            columns << column;
            values << value;
        }
        insert("articulos", columns, values);
        insert("articulos_almacen",
               {"cia_codigo", "tpi_codigo", "alm_codigo", "art_codigo", "ara_costo_promedio", "ara_existencia"},
               {"01", "T1", "01", code, cost, 100});
    }

    void setCost(const QString& code, double cost)
    {
        db().execute("UPDATE articulos_almacen SET ara_costo_promedio = ? WHERE art_codigo = ?", {cost, code});
    }

    SaleLine& addLine(const QString& code, double quantity, double priceWithoutInterest)
    {
        SaleLine line;
        line.art_codigo = code;
        line.art_descripcion = "ARTICULO " + code;
        line.alm_codigo = "01";
        line.unm_codigo = "UND";
        line.quantity = quantity;
        line.priceWithoutInterest = priceWithoutInterest;
        line.priceChangeAllowed = true;
        line.stockControlled = true;
        doc.lines << line;
        return doc.lines.last();
    }

    // Leaves the price cell of `row`; the text it refused with, or "".
    QString leavePrice(int row, QString* focus = nullptr)
    {
        try {
            InterestTransparentPreInvoicePriceLeave(ctx(), doc, *state, row);
        } catch (const Refusal& refusal) {
            if (focus)
                *focus = refusal.focus();
            return refusal.text();
        }
        return {};
    }

    // The two lines of costs 60 and 40, quantities 1 and 2, priced at 1,000.00 and
    // 500.00, each price cell left in turn.
    void typeTwoLines()
    {
        addLine("P1", 1, 1000);
        addLine("P2", 2, 500);
        ASSERT_EQ(leavePrice(0), "");
        ASSERT_EQ(leavePrice(1), "");
    }

    SaleDocument doc;
    std::shared_ptr<InterestTransparentPreInvoiceGridState> state =
        std::make_shared<InterestTransparentPreInvoiceGridState>();
};

// The initial of 100 spread by the costs' weights (0.6 and 0.4: 60 and 20 a unit) and
// 2 % a month over 12 instalments on what is left of each price: 1,225.60 and 615.20,
// while the price typed stays 1,000.00 and 500.00 and the totals use the prices with
// interest. With external codes the lines carry no interest; with every cost 0 the
// shares are 0 and the interest is on the whole price.
TEST_P(InterestTransparentPreInvoiceGrid, PriceCellPricesEveryLineWithTheHeadersTerms)
{
    struct Case {
        const char* name;
        double cost1, cost2;
        bool externalCodes;
        double share1, share2;
        double withInterest1, withInterest2;
        const char* net;
    };
    const Case cases[] = {
        {"costs 60 and 40", 60, 40, false, 60, 20, 1225.60, 615.20, "2456.00"},
        {"external codes", 60, 40, true, 60, 20, 1000, 500, "2000.00"},
        {"all costs 0", 0, 0, false, 0, 0, 1240, 620, "2480.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCost("P1", c.cost1);
        setCost("P2", c.cost2);
        state->externalCodes = c.externalCodes;
        doc.lines.clear();
        typeTwoLines();
        EXPECT_DOUBLE_EQ(doc.lines[0].initialShare, c.share1);
        EXPECT_DOUBLE_EQ(doc.lines[1].initialShare, c.share2);
        EXPECT_DOUBLE_EQ(doc.lines[0].price, c.withInterest1);
        EXPECT_DOUBLE_EQ(doc.lines[1].price, c.withInterest2);
        EXPECT_DOUBLE_EQ(doc.lines[0].priceWithoutInterest, 1000);
        EXPECT_DOUBLE_EQ(doc.lines[1].priceWithoutInterest, 500);
        // A change of currency starts from the price typed.
        EXPECT_DOUBLE_EQ(doc.lines[1].enteredPrice, 500);
        EXPECT_EQ(recalcular(ctx(), doc, *state, false).totals.net, Money::parse(c.net));
        const QStringList cells = CellsFromLine(InterestTransparentPreInvoiceItemGridLayout(), doc.lines[0]);
        EXPECT_EQ(cells.at(4), "1,000.00");
        EXPECT_DOUBLE_EQ(doc.lines[0].unitCost, c.cost1);
    }
}

// A line without a quantity keeps the share and price with interest it had.
TEST_P(InterestTransparentPreInvoiceGrid, ALineWithoutQuantityKeepsItsPriceWithInterest)
{
    typeTwoLines();
    doc.lines[1].quantity = 0;
    state->interestPercent = 5;
    ASSERT_EQ(leavePrice(0), "");
    EXPECT_DOUBLE_EQ(doc.lines[1].price, 615.20);
    EXPECT_DOUBLE_EQ(doc.lines[1].initialShare, 20);
}

// A refused price goes back to the list price and the cursor to the price typed; the
// price with interest is not touched.
TEST_P(InterestTransparentPreInvoiceGrid, PriceCellRefusals)
{
    struct Case {
        const char* article;
        double price;
        const char* refusal;
        double listPrice;
    };
    const Case cases[] = {
        {"P1", 60, "El precio debe ser mayor que el costo.", 1000},
        {"M1", 131.99, "Precio de venta no válido. Verifique margen mínimo.", 200},
        {"M1", 132, "", 132},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.article) + " at " + std::to_string(c.price));
        doc.lines.clear();
        addLine(c.article, 1, c.price).price = 7;
        QString focus;
        EXPECT_EQ(leavePrice(0, &focus), c.refusal);
        EXPECT_DOUBLE_EQ(doc.lines[0].priceWithoutInterest, c.listPrice);
        if (*c.refusal) {
            EXPECT_EQ(focus, LineFieldFocus(LineField::PriceWithoutInterest));
            EXPECT_DOUBLE_EQ(doc.lines[0].price, 7);
        }
    }
}

// Leaving the grid checks the current row against its cost and the minimum sale
// margin without the cost markup (120.00 here), then every line's quantity and price.
TEST_P(InterestTransparentPreInvoiceGrid, LeavingTheGrid)
{
    addLine("M1", 1, 119.99).unitCost = 100;
    std::optional<GridExitStop> stop = InterestTransparentPreInvoiceGridExit(ctx(), doc, 0);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->text, "Precio de venta no válido. Verifique margen mínimo.");
    EXPECT_EQ(stop->field, LineField::PriceWithoutInterest);
    EXPECT_DOUBLE_EQ(doc.lines[0].priceWithoutInterest, 200);

    doc.lines[0].priceWithoutInterest = 120;
    addLine("P1", 0, 1000).unitCost = 60;
    stop = InterestTransparentPreInvoiceGridExit(ctx(), doc, 0);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->text,
              "STOP!!! Hay cantidades o precios en cero(0). Por favor, verifique y trate nuevamente.");
    EXPECT_EQ(stop->row, 1);
    doc.lines[1].quantity = 1;
    EXPECT_FALSE(InterestTransparentPreInvoiceGridExit(ctx(), doc, 0));
}

// A change of the header's boxes waits for the next price, but a deleted line prices
// the rest again at once with the terms they were priced with; the save prices them
// with the header's when those differ, and its plan keeps them.
TEST_P(InterestTransparentPreInvoiceGrid, DeletionRepricesWithThePricedTermsAndTheSaveWithTheHeaders)
{
    typeTwoLines();
    state->interestPercent = 5;
    doc.lines.removeFirst();
    // All of the initial on the one line: 50 a unit, (500 - 50) x 2 % x 12 = 108.
    const PreInvoiceRecalculation deleted = InterestTransparentPreInvoiceLineDeleted(ctx(), doc, *state);
    EXPECT_DOUBLE_EQ(doc.lines[0].price, 608);
    EXPECT_EQ(deleted.totals.net, Money::parse("1216.00"));

    // (500 - 50) x 5 % x 12 = 270.
    const PreInvoiceRecalculation saved = PrepareInterestTransparentPreInvoiceSave(ctx(), doc, *state);
    EXPECT_DOUBLE_EQ(doc.lines[0].price, 770);
    EXPECT_EQ(saved.totals.net, Money::parse("1540.00"));
    ASSERT_TRUE(state->pricedTerms);
    EXPECT_EQ(state->pricedTerms->percent, 5);
    // The plan, never opened, keeps the terms: 1,440.00 left in 12 instalments of 120.00.
    EXPECT_EQ(doc.financing.initialPayment, Money::fromWhole(100));
    EXPECT_EQ(doc.financing.instalments, 12);
    EXPECT_EQ(doc.financing.remainder, Money::parse("1440.00"));
    EXPECT_EQ(doc.financing.instalmentAmount.roundTo2Decimals(), Money::parse("120.00"));

    // Priced with the header's terms already: the save leaves the prices as they are.
    doc.lines[0].price = 771;
    PrepareInterestTransparentPreInvoiceSave(ctx(), doc, *state);
    EXPECT_DOUBLE_EQ(doc.lines[0].price, 771);
}

// The currency converts the price typed (kept as entered) and prices the lines again:
// 1,160.00 DOP is 20.00 USD, which with no initial and 2 % over 12 instalments is 24.80.
TEST_P(InterestTransparentPreInvoiceGrid, ACurrencyChangeConvertsThePriceTypedAndPricesAgain)
{
    state->initialAmount = Money::fromWhole(0);
    addLine("P1", 1, 1160);
    ASSERT_EQ(leavePrice(0), "");
    ASSERT_DOUBLE_EQ(doc.lines[0].price, 1438.40);
    PreInvoicePriceCurrency currency;
    currency.noteCurrencyExit("DOP");
    doc.mon_codigo = "USD";
    doc.exchangeRate = 58;
    InterestTransparentPreInvoiceCurrencyChanged(ctx(), doc, *state, currency);
    EXPECT_DOUBLE_EQ(doc.lines[0].priceWithoutInterest, 20);
    EXPECT_DOUBLE_EQ(doc.lines[0].enteredPrice, 1160);
    EXPECT_DOUBLE_EQ(doc.lines[0].price, 24.80);
    // The cost of 60 DOP in dollars.
    EXPECT_NEAR(doc.lines[0].unitCost, 60.0 / 58, 1e-6);
}

TEST_P(InterestTransparentPreInvoiceGrid, LayoutMapsTheColumns)
{
    const ItemGridLayout& layout = InterestTransparentPreInvoiceItemGridLayout();
    EXPECT_EQ(layout.columnCount(), 21);
    EXPECT_EQ(layout.captions().mid(0, 9),
              QStringList({"Código", "Descripción del Artículo", "UNM", "Cant.", "Precio", "%Descto", "ITBIS",
                           "Total", "RETIRO"}));
    const std::pair<LineField, int> columns[] = {
        {LineField::PriceWithoutInterest, 4}, {LineField::UnitCost, 11}, {LineField::NetPrice, 14},
        {LineField::EnteredPrice, 15},        {LineField::Price, 18},    {LineField::InitialShare, 19},
        {LineField::Reference, 20},
    };
    for (const auto& [field, column] : columns)
        EXPECT_EQ(layout.columnOf(field), column);
}

// The plan's "Aceptar" compares the initial's parts in cents; with external codes the
// balance takes the interest: (2,000.00 - 100.00) x 1.24.
TEST(InterestTransparentPreInvoicePlan, InitialPartsAndTheBalanceWithInterest)
{
    struct Case {
        const char *initial, *topUp, *unpaid, *header;
        bool matches;
    };
    const Case cases[] = {
        {"50", "30", "20", "100", true},
        {"50", "30", "20", "90", false},
        {"10.10", "20.20", "69.70", "100.00", true},
    };
    for (const Case& c : cases) {
        FinancingBreakdown plan;
        plan.initialPayment = Money::fromDouble(std::stod(c.initial), Rounding::RoundTo2Decimals());
        plan.initialTopUp = Money::fromDouble(std::stod(c.topUp), Rounding::RoundTo2Decimals());
        plan.unpaidInitial = Money::fromDouble(std::stod(c.unpaid), Rounding::RoundTo2Decimals());
        EXPECT_EQ(InitialBreakdownMatches(plan, Money::parse(c.header)), c.matches) << c.header;
    }

    FinancingBreakdown plan;
    plan.initialPayment = Money::fromWhole(100);
    plan.instalments = 12;
    ASSERT_TRUE(GetTotalDesglose(plan, Money::fromWhole(2000), 1 + 2.0 / 100 * 12));
    EXPECT_EQ(plan.remainder, Money::parse("2356.00"));
    EXPECT_EQ(plan.instalmentAmount.roundTo2Decimals(), Money::parse("196.33"));
}

QUORBIT_ON_ALL_ENGINES(InterestTransparentPreInvoiceGrid);

}  // namespace
