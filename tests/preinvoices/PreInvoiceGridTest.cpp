#include "preinvoices/PreInvoiceGrid.h"
#include "sales/InvoiceGridColumns.h"
#include "session/SessionRoutinesFixture.h"

#include <functional>

using namespace quorbit;

namespace {

// Company 01 at location 001 (issues NCF, 10 % maximum discount), inventory type T1,
// average costs, 18 % ITBIS, ITBIS included in typed prices. Warehouse 01.
// Articles (list price 100.00, unit UND, ITBIS, stock controlled, price may be typed):
//   A1  bar code 7501, 10 in stock at cost 50, cash margin 20 %, credit markup 50 %,
//       cost markup 10 %, maximum discount 5 %
//   A2  no stock row, may be sold below cost
//   OF  on offer: 80.00 from 1 unit, 15 % from 5 units
//   CJ  sold by the box (CAJ of 12 UND), 24 in stock at cost 2 per unit
// Currencies: DOP (the company's), USD at 58 DOP since 2026-01-01.
class PreInvoiceGrid : public quorbit::test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        session.CurrentInventoryType = "T1";
        session.CompanyTaxRate = 18;
        session.CostMethod = "P";
        session.LocationIssuesNcf = true;
        session.CompanyCurrency = "DOP";
        db().execute("UPDATE localidades SET loc_descuento_ventas = ? WHERE cia_codigo = ? AND loc_codigo = ?",
                     {10, "01", "001"});
        insert("parametros_fac",
               {"cia_codigo", "par_transparentar_itbis", "par_presentar_costos", "par_presentar_existencia",
                "par_controlar_existencia_pos", "par_porciento_interes"},
               {"01", "S", "S", "S", "S", 2});
        insert("unidades_medidas", {"unm_codigo", "unm_descripcion"}, {"UND", "UNIDAD"});
        insert("unidades_medidas", {"unm_codigo", "unm_descripcion"}, {"CAJ", "CAJA"});
        insert("unidades_medidas_conversion", {"unm_codigo", "unm_codigo_base", "unm_cantidad"}, {"CAJ", "UND", 12});
        article("A1", {{"art_codigo_barra", "7501"},
                       {"art_margen_minimo_venta", 20},
                       {"art_markup_credito", 50},
                       {"art_markup_costo", 10},
                       {"art_descuento_maximo", 5}});
        article("A2", {{"art_facturar_debajo_costo", "S"}});
        article("OF", {});
        article("CJ", {{"art_ind_precio_unm", "N"}});
        stock("A1", 10, 50);
        stock("CJ", 24, 2);
        stock("OF", 100, 10);
        for (const auto& [threshold, price, percent] : {std::tuple{1, 80, 0}, std::tuple{5, 0, 15}})
            insert("oferta_articulo",
                   {"cia_codigo", "art_codigo", "fecha_inicio", "fecha_fin", "cantidad_vendida", "precio",
                    "porciento_descuento", "estado"},
                   {"01", "OF", QDate(2026, 1, 1), QDate(2026, 12, 31), threshold, price, percent, "A"});
        insert("monedas", {"mon_codigo", "mon_descripcion"}, {"DOP", "PESOS"});
        insert("monedas", {"mon_codigo", "mon_descripcion"}, {"USD", "DOLARES"});
        insert("monedas_conversion", {"mon_codigo", "mon_codigo_base", "fecha", "mon_tasa"},
               {"USD", "DOP", QDate(2026, 1, 1), 58});

        doc.fac_fecha = QDate(2026, 6, 15);
        doc.cpa_codigo = "00";
        doc.mon_codigo = "DOP";
        doc.exchangeRate = 1;
        doc.rateOperator = "*";
        doc.customerPaysItbis = true;
        doc.customerGetsOffers = true;
        LoadPreInvoiceGridSettings(ctx(), doc, state);
        state.warehouse = "01";
        state.stateWord = "P";
        doc.lines << SaleLine();
    }

    void article(const QString& code, const QList<std::pair<QString, QVariant>>& more)
    {
        QStringList columns{"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_estado",
                            "art_precio", "art_otro_precio", "unm_codigo", "art_ind_impuesto",
                            "art_controla_existencia", "art_modificar_precio", "art_porciento_itbis"};
        QVariantList values{"01", "T1", code, "ARTICULO " + code, "A", 100, 90, "UND", "S", "S", "S", 18};
        for (const auto& [column, value] : more) {
            const qsizetype at = columns.indexOf(column);
            if (at >= 0) {
                values[at] = value;
            } else {
                columns << column;
                values << value;
            }
        }
        insert("articulos", columns, values);
    }

    void stock(const QString& code, double quantity, double cost)
    {
        insert("articulos_almacen",
               {"cia_codigo", "tpi_codigo", "alm_codigo", "art_codigo", "ara_costo_promedio", "ara_existencia"},
               {"01", "T1", "01", code, cost, quantity});
    }

    // Runs a rule; the text it refused with, or "" when it passed.
    QString refusalOf(const std::function<void()>& rule)
    {
        try {
            rule();
        } catch (const UserError& refusal) {
            return refusal.text();
        }
        return {};
    }

    // The row's line; rows not there yet are added empty, as the grid shows them.
    SaleLine& line(int row = 0)
    {
        while (doc.lines.size() <= row)
            doc.lines << SaleLine();
        return doc.lines[row];
    }

    // The article typed and its cell left on a row (the cursor entered it holding `before`).
    QString enterArticle(int row, const QString& typed, const QString& before = QString())
    {
        line(row).art_codigo = typed;
        CellLeaveEntry entry;
        entry.articleBeforeEdit = before;
        return refusalOf([&] { PreInvoiceArticleLeave(ctx(), doc, state, row, entry); });
    }

    QString confirmQuantity(int row, double quantity)
    {
        line(row).quantity = quantity;
        return refusalOf([&] { PreInvoiceQuantityLeave(ctx(), doc, state, row); });
    }

    QString leavePrice(int row, double price)
    {
        line(row).price = price;
        return refusalOf([&] { PreInvoicePriceLeave(ctx(), doc, row); });
    }

    SaleDocument doc;
    PreInvoiceGridState state;
};

// 118.00 typed with ITBIS included, at a location that issues NCF, to a customer who
// pays ITBIS: a net price of 100, 18.00 of ITBIS, 118.00 in all. Without one of the
// conditions the price is the net price and bears no ITBIS (or, at a customer who
// pays it with ITBIS not included, the ITBIS is added).
TEST_P(PreInvoiceGrid, PriceWithItbisIncludedSplitsIntoNetAndTax)
{
    struct Case {
        const char* name;
        bool included;
        bool customerPays;
        bool locationIssuesNcf;
        double net;
        double itbis;
        double total;
    };
    const Case cases[] = {
        {"included", true, true, true, 100, 18, 118},
        {"not included", false, true, true, 118, 21.24, 139.24},
        {"customer pays none", true, false, true, 118, 0, 118},
        {"location issues no NCF", true, true, false, 118, 0, 118},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.settings.itbisShownApart = c.included;
        doc.customerPaysItbis = c.customerPays;
        doc.settings.locationIssuesNcf = c.locationIssuesNcf;
        doc.lines = {SaleLine()};
        ASSERT_EQ(enterArticle(0, "A1"), "");
        ASSERT_EQ(confirmQuantity(0, 1), "");
        ASSERT_EQ(leavePrice(0, 118), "");
        const PreInvoiceRecalculation r = recalcular(ctx(), doc, state, false);
        EXPECT_NEAR(line().netPrice, c.net, 1e-6);
        EXPECT_EQ(line().itbis, Money::fromDouble(c.itbis, Rounding::RoundTo2Decimals()));
        EXPECT_EQ(line().total, Money::fromDouble(c.total, Rounding::RoundTo2Decimals()));
        EXPECT_EQ(r.totals.gross, Money::fromDouble(c.net, Rounding::RoundTo2Decimals()));
        EXPECT_EQ(r.totals.net, Money::fromDouble(c.total, Rounding::RoundTo2Decimals()));
        EXPECT_EQ(CellsFromLine(PreInvoiceItemGridLayout(), line()).at(8), QString::number(c.total, 'f', 2));
    }
}

// The footer's sums are taken to cents as each line is added: three lines of 0.333
// give 0.99, not 1.00.
TEST_P(PreInvoiceGrid, FooterSumsAreRoundedLineByLine)
{
    doc.customerPaysItbis = false;
    doc.lines.clear();
    for (const char* code : {"A1", "A2", "CJ"}) {
        SaleLine l;
        l.art_codigo = code;
        l.quantity = 1;
        l.price = 0.333;
        l.taxable = true;
        doc.lines << l;
    }
    const PreInvoiceRecalculation r = recalcular(ctx(), doc, state, false);
    EXPECT_EQ(r.totals.gross, Money::fromDouble(0.99, Rounding::RoundTo2Decimals()));
    EXPECT_EQ(r.totals.subtotal, Money::fromDouble(0.99, Rounding::RoundTo2Decimals()));
    EXPECT_EQ(r.totals.net, Money::fromDouble(0.99, Rounding::RoundTo2Decimals()));
}

// Entering an article fills the line from it and the header's warehouse; a bar code
// is replaced by the code; the same article keeps the price it has, another takes
// the offer (a price, or the list price with the offer's percent).
TEST_P(PreInvoiceGrid, EnteringAnArticleFillsTheLine)
{
    ASSERT_EQ(enterArticle(0, "7501"), "");
    EXPECT_EQ(line().art_codigo, "A1");
    EXPECT_EQ(line().alm_codigo, "01");
    EXPECT_EQ(line().art_descripcion, "ARTICULO A1");
    EXPECT_EQ(line().unm_codigo, "UND");
    EXPECT_DOUBLE_EQ(line().price, 100);
    EXPECT_DOUBLE_EQ(line().maximumDiscountPercent, 5);
    EXPECT_TRUE(line().priceChangeAllowed);
    EXPECT_TRUE(line().taxable);
    EXPECT_TRUE(line().stockControlled);
    EXPECT_DOUBLE_EQ(line().stock, 10);
    EXPECT_DOUBLE_EQ(line().unitCost, 50);
    EXPECT_FALSE(line().deliveredLater);

    line().price = 95;
    ASSERT_EQ(enterArticle(0, "A1", "A1"), "");
    EXPECT_DOUBLE_EQ(line().price, 95) << "the same article keeps its price";

    line().quantity = 1;
    ASSERT_EQ(enterArticle(0, "OF", "A1"), "");
    EXPECT_DOUBLE_EQ(line().price, 80) << "the offer's price";
    EXPECT_DOUBLE_EQ(line().stock, 100);

    line().quantity = 5;
    ASSERT_EQ(enterArticle(0, "OF", "A1"), "");
    EXPECT_DOUBLE_EQ(line().price, 100) << "the list price with the offer's percent";
    EXPECT_DOUBLE_EQ(line().discountPercent, 15);

    doc.customerGetsOffers = false;
    line() = SaleLine();
    line().quantity = 1;
    ASSERT_EQ(enterArticle(0, "OF"), "");
    EXPECT_DOUBLE_EQ(line().price, 100) << "no offers for this customer";

    state.delivery = true;
    ASSERT_EQ(enterArticle(1, "A2"), "");
    EXPECT_TRUE(line(1).deliveredLater) << "DELIVERY ticked";
    EXPECT_DOUBLE_EQ(line(1).stock, 0) << "no stock row";

    line(2).taxable = false;
    ASSERT_EQ(enterArticle(2, ""), "");
    EXPECT_TRUE(line(2).taxable) << "an empty article cell bears ITBIS";
}

TEST_P(PreInvoiceGrid, ArticleRefusals)
{
    doc.cpa_codigo.clear();
    EXPECT_EQ(enterArticle(0, "A1"), "Por favor, digite una condición de pago");
    doc.cpa_codigo = "00";
    ASSERT_EQ(enterArticle(0, "A1"), "");
    EXPECT_EQ(enterArticle(1, "A1"), "Este código ya fue digitado en esta transacción.");
    EXPECT_EQ(enterArticle(1, "NOPE"), "Articulo no encontrado.");
}

// A quantity of a unit converts the cost once and the quantity to base units; the
// stock refusal empties the quantity and turns the save off, a quantity that fits
// turns it on again; a related party's price becomes cost + 1.
TEST_P(PreInvoiceGrid, ConfirmingAQuantity)
{
    ASSERT_EQ(enterArticle(0, "CJ"), "");
    line().unm_codigo = "CAJ";
    ASSERT_EQ(confirmQuantity(0, 2), "");
    EXPECT_DOUBLE_EQ(line().baseQuantity, 24);
    EXPECT_DOUBLE_EQ(line().unitCost, 24);
    ASSERT_EQ(confirmQuantity(0, 2), "");
    EXPECT_DOUBLE_EQ(line().unitCost, 24) << "converted once";

    EXPECT_EQ(confirmQuantity(0, 3), "Esta cantidad es mayor que la existencia.");
    EXPECT_DOUBLE_EQ(line().quantity, 0);
    EXPECT_FALSE(state.saveEnabled);
    ASSERT_EQ(confirmQuantity(0, 1), "");
    EXPECT_TRUE(state.saveEnabled);

    state.stockControl = false;
    EXPECT_EQ(confirmQuantity(0, 3), "") << "without stock control";

    doc.customerIsRelatedParty = true;
    ASSERT_EQ(confirmQuantity(0, 1), "");
    EXPECT_DOUBLE_EQ(line().price, 25);
}

// The price cell's checks: above the cost unless the article may be sold below it;
// not below the minimum by margin (cost with its markup, then the cash margin or the
// credit markup) unless the customer is a related party. A refused price goes back to
// the list price; the line keeps the minimum apart from its price permission.
TEST_P(PreInvoiceGrid, PriceRefusals)
{
    struct Case {
        const char* name;
        QString article;
        double price;
        int termDays;
        bool relatedParty;
        QString refusal;
        double priceAfter;
        double minimum;
    };
    const Case cases[] = {
        {"equal to the cost", "A1", 50, 0, false, "El precio debe ser mayor que el costo.", 100, 0},
        {"below the cost, allowed", "A2", 0.5, 0, false, "", 0.5, 0},
        {"below the cash minimum", "A1", 65.99, 0, false, "STOP!!! Precio no válido.", 100, 66},
        {"the cash minimum", "A1", 66, 0, false, "", 66, 66},
        {"below the credit minimum", "A1", 80, 30, false, "STOP!!! Precio no válido.", 100, 82.5},
        {"related party below the minimum", "A1", 60, 0, true, "", 60, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.paymentTermDays = c.termDays;
        doc.customerIsRelatedParty = c.relatedParty;
        doc.lines = {SaleLine()};
        ASSERT_EQ(enterArticle(0, c.article), "");
        line().quantity = 1;
        EXPECT_EQ(leavePrice(0, c.price), c.refusal);
        EXPECT_DOUBLE_EQ(line().price, c.priceAfter);
        EXPECT_DOUBLE_EQ(line().dpf_precio_minimo, c.minimum);
        EXPECT_TRUE(line().priceChangeAllowed);
    }
}

// Discounts: above the article's maximum it is shown and set to 0; above the
// location's it is refused.
TEST_P(PreInvoiceGrid, DiscountRefusals)
{
    ASSERT_EQ(enterArticle(0, "A1"), "");
    line().discountPercent = 6;
    EXPECT_EQ(refusalOf([&] { PreInvoiceDiscountLeave(ctx(), doc, 0); }), "");
    EXPECT_DOUBLE_EQ(line().discountPercent, 0);
    EXPECT_TRUE(prompt.contains("STOP!!! Descuento no válido para este artículo. Verifique el descuento máximo"));

    ASSERT_EQ(enterArticle(1, "A2"), "");
    line(1).discountPercent = 12;
    EXPECT_EQ(refusalOf([&] { PreInvoiceDiscountLeave(ctx(), doc, 1); }), "Descuento no valido para esta localidad");
    line(1).discountPercent = 10;
    EXPECT_EQ(refusalOf([&] { PreInvoiceDiscountLeave(ctx(), doc, 1); }), "");
}

// A dollar pre-invoice: the warehouse's cost in pesos enters the line in dollars, so
// that a dollar price above it is taken and one below it refused.
TEST_P(PreInvoiceGrid, DollarPricesMeetConvertedCosts)
{
    doc.mon_codigo = "USD";
    doc.exchangeRate = 58;
    doc.rateOperator = "*";
    ASSERT_EQ(enterArticle(0, "A1"), "");
    EXPECT_NEAR(line().unitCost, 50.0 / 58, 1e-9);
    ASSERT_EQ(confirmQuantity(0, 1), "");
    EXPECT_EQ(leavePrice(0, 2), "");
    EXPECT_EQ(leavePrice(0, 0.8), "El precio debe ser mayor que el costo.");
}

// The price currency is the first currency the session's currency exit saw; a
// change of the document's currency converts the prices as entered from it, and the
// costs follow the new rate.
TEST_P(PreInvoiceGrid, RecalcularTasaConvertsFromThePriceCurrency)
{
    PreInvoicePriceCurrency currency;
    currency.noteCurrencyExit("");
    EXPECT_EQ(currency.code(), "");
    ASSERT_EQ(enterArticle(0, "A1"), "");
    ASSERT_EQ(confirmQuantity(0, 1), "");
    ASSERT_EQ(leavePrice(0, 580), "");
    PreInvoiceCurrencyChanged(ctx(), doc, state, currency);
    EXPECT_EQ(currency.code(), "DOP");
    EXPECT_DOUBLE_EQ(line().price, 580);

    doc.mon_codigo = "USD";
    doc.exchangeRate = 58;
    const PreInvoiceRecalculation r = PreInvoiceCurrencyChanged(ctx(), doc, state, currency);
    EXPECT_EQ(currency.code(), "DOP") << "never replaced";
    EXPECT_DOUBLE_EQ(line().price, 10);
    EXPECT_DOUBLE_EQ(line().enteredPrice, 580);
    EXPECT_NEAR(line().unitCost, 50.0 / 58, 1e-9);
    EXPECT_EQ(r.totals.net, Money::fromDouble(10, Rounding::RoundTo2Decimals()));

    doc.mon_codigo = "DOP";
    doc.exchangeRate = 1;
    PreInvoiceCurrencyChanged(ctx(), doc, state, currency);
    EXPECT_DOUBLE_EQ(line().price, 580) << "back in the price currency";
    EXPECT_DOUBLE_EQ(line().unitCost, 50);

    // A currency without a rate to the price currency leaves the prices as entered.
    insert("monedas", {"mon_codigo", "mon_descripcion"}, {"EUR", "EUROS"});
    doc.mon_codigo = "EUR";
    doc.exchangeRate = 60;
    PreInvoiceCurrencyChanged(ctx(), doc, state, currency);
    EXPECT_DOUBLE_EQ(line().price, 580);
}

// The save's recalculation on a credit term: a net below the expected total (cost,
// credit markup and ITBIS, plus the instalments' interest on what the down payment
// leaves) asks before the save goes on; a related party is not asked.
TEST_P(PreInvoiceGrid, InterestBelowTheExpectedIsAskedAtTheSave)
{
    doc.paymentTermDays = 30;
    doc.financing.instalments = 2;
    doc.financing.initialPayment = Money::fromDouble(10, Rounding::RoundTo2Decimals());
    ASSERT_EQ(enterArticle(0, "A1"), "");
    ASSERT_EQ(confirmQuantity(0, 1), "");
    ASSERT_EQ(leavePrice(0, 100), "");
    // 50 x 1.5 x 1.18 = 88.50; + 2 x 2 % x (88.50 - 10) = 91.64; the net is 100.
    PreInvoiceRecalculation r = recalcular(ctx(), doc, state, true);
    EXPECT_EQ(r.expected, Money::fromDouble(91.64, Rounding::RoundTo2Decimals()));
    EXPECT_FALSE(r.interestBelowExpected);
    EXPECT_TRUE(ConfirmPreInvoiceInterest(ctx(), r));
    EXPECT_TRUE(prompt.questions.isEmpty());

    ASSERT_EQ(leavePrice(0, 90), "");
    r = recalcular(ctx(), doc, state, true);
    EXPECT_TRUE(r.interestBelowExpected);
    prompt.queueAnswer(false);
    EXPECT_FALSE(ConfirmPreInvoiceInterest(ctx(), r));
    EXPECT_EQ(prompt.questions,
              QStringList({"Esta Pre-factura debe ser autorizada debido a que el interés es menor que el esperado. "
                           "¿Desea continuar de todos modos?"}));
    EXPECT_FALSE(recalcular(ctx(), doc, state, false).interestBelowExpected) << "the grid does not ask";

    doc.customerIsRelatedParty = true;
    EXPECT_FALSE(recalcular(ctx(), doc, state, true).interestBelowExpected);
}

// Enter walks the row and refuses a line without quantity; leaving the grid checks
// the current row's price and every line's quantity and price.
TEST_P(PreInvoiceGrid, EnterAndLeavingTheGrid)
{
    const ItemGridLayout& layout = PreInvoiceItemGridLayout();
    ASSERT_EQ(enterArticle(0, "A1"), "");
    auto next = PreInvoiceNextCell(ctx(), doc, layout, 0, 0);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->column, 4);
    EXPECT_EQ(PreInvoiceNextCell(ctx(), doc, layout, 0, 4)->column, 5);
    EXPECT_EQ(refusalOf([&] { PreInvoiceNextCell(ctx(), doc, layout, 0, 6); }), "STOP!!! Cantidad no válidad.");
    EXPECT_TRUE(prompt.contains("Debe especificar una cantidad."));
    line().quantity = 1;
    next = PreInvoiceNextCell(ctx(), doc, layout, 0, 6);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->row, 1);
    EXPECT_EQ(next->column, 0);
    EXPECT_TRUE(next->appendRow);

    EXPECT_FALSE(PreInvoiceGridExit(ctx(), doc, 0));
    line().price = 59;
    auto stop = PreInvoiceGridExit(ctx(), doc, 0);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->text, "STOP!!! Precio de venta no válido.");
    EXPECT_EQ(stop->field, LineField::Price);
    EXPECT_DOUBLE_EQ(line().price, 100);

    ASSERT_EQ(enterArticle(1, "A2"), "");
    stop = PreInvoiceGridExit(ctx(), doc, 0);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->row, 1);
    EXPECT_EQ(stop->text, "STOP!!! Hay cantidades o precios en cero(0). Por favor, verifique y trate nuevamente.");
}

// A character typed into the price: the approval first (the shared price check, here
// a stub), then the article's permission; without a check the operator's right.
// Leaving the price cell asks the check before the price checks run.
TEST_P(PreInvoiceGrid, PriceTypingAsksTheApprovalThenThePermission)
{
    ASSERT_EQ(enterArticle(0, "A1"), "");
    ASSERT_EQ(confirmQuantity(0, 1), "");
    bool approves = false;
    int asked = 0;
    PriceEntryCheck check;
    check.keyTyped = [&](SessionContext, SaleDocument&, int) {
        ++asked;
        return approves;
    };
    check.cellLeft = [&](SessionContext, SaleDocument& d, int row) {
        if (!approves) {
            d.lines[row].price = 100;
            throw Refusal("Usted no puede modificar este precio.");
        }
    };
    const ItemGridPolicy policy = PreInvoiceItemGridPolicy(std::make_shared<PreInvoiceGridState>(state), check);
    EXPECT_FALSE(policy.rules->priceKey(ctx(), doc, 0));
    approves = true;
    EXPECT_TRUE(policy.rules->priceKey(ctx(), doc, 0));
    line().priceChangeAllowed = false;
    EXPECT_FALSE(policy.rules->priceKey(ctx(), doc, 0));
    EXPECT_EQ(asked, 3);

    approves = false;
    line().price = 95;
    EXPECT_EQ(refusalOf([&] { policy.rules->leaveCell(ctx(), doc, 0, LineField::Price, CellLeaveEntry()); }),
              "Usted no puede modificar este precio.");
    EXPECT_DOUBLE_EQ(line().price, 100);
    approves = true;
    line().price = 95;
    const CellLeaveOutcome left = policy.rules->leaveCell(ctx(), doc, 0, LineField::Price, CellLeaveEntry());
    ASSERT_TRUE(left.totals);
    EXPECT_EQ(left.totals->net, Money::fromDouble(95, Rounding::RoundTo2Decimals()));

    const ItemGridPolicy withoutCheck = PreInvoiceItemGridPolicy(std::make_shared<PreInvoiceGridState>(state));
    line().priceChangeAllowed = true;
    doc.settings.userMayChangePrices = false;
    EXPECT_FALSE(withoutCheck.rules->priceKey(ctx(), doc, 0)) << "denied by default";
    doc.settings.userMayChangePrices = true;
    EXPECT_TRUE(withoutCheck.rules->priceKey(ctx(), doc, 0));
}

// The operator's price right counts at a location he is assigned to only.
TEST_P(PreInvoiceGrid, PriceRightComesFromTheOperatorsLocation)
{
    insert("usuarios", {"usr_codigo", "usr_nombre", "usr_modifica_precio"}, {"OPER", "OPERADOR", "S"});
    session.CurrentUser = "OPER";
    LoadPreInvoiceGridSettings(ctx(), doc, state);
    EXPECT_FALSE(doc.settings.userMayChangePrices);
    insert("usuarios_localidades", {"cia_codigo", "loc_codigo", "usr_codigo"}, {"01", "001", "OPER"});
    LoadPreInvoiceGridSettings(ctx(), doc, state);
    EXPECT_TRUE(doc.settings.userMayChangePrices);
    EXPECT_TRUE(state.stockControl);
    EXPECT_DOUBLE_EQ(state.interestRate, 2);
    EXPECT_TRUE(doc.settings.itbisShownApart);
}

QUORBIT_ON_ALL_ENGINES(PreInvoiceGrid);

// The 20 columns, and column 18's two meanings as two fields of their own that a row
// of the grid carries and gives back.
TEST(PreInvoiceItemGridLayout, TwentyColumnsWithThePermissionAndTheMinimumApart)
{
    const ItemGridLayout& layout = PreInvoiceItemGridLayout();
    ASSERT_EQ(layout.columnCount(), 20);
    EXPECT_EQ(layout.captions().mid(0, 10),
              QStringList({"Artículo", "Descripción del Artículo", "Referencia", "UNM", "Cantidad", "Precio", "%D.",
                           "Impuesto", "Total", "RETIRO"}));
    for (int c = 10; c < 20; ++c)
        EXPECT_TRUE(layout.column(c).hidden) << c;
    EXPECT_EQ(layout.columnOf(LineField::PriceChangeAllowed), 18);
    EXPECT_EQ(layout.columnOf(LineField::MinimumPrice), 19);
    EXPECT_EQ(layout.columnOf(LineField::EnteredPrice), 16);
    EXPECT_EQ(layout.columnOf(LineField::MaximumDiscount), 17);
    EXPECT_EQ(layout.entryColumn(), 0);

    SaleLine line;
    line.art_codigo = "A1";
    line.priceChangeAllowed = true;
    line.dpf_precio_minimo = 66;
    line.enteredPrice = 580;
    line.maximumDiscountPercent = 5;
    const QStringList cells = CellsFromLine(layout, line);
    EXPECT_EQ(cells.at(18), "S");
    EXPECT_EQ(cells.at(19), "66.00");
    const SaleLine back = LineFromCells(layout, cells);
    EXPECT_TRUE(back.priceChangeAllowed);
    EXPECT_DOUBLE_EQ(back.dpf_precio_minimo, 66);
    EXPECT_DOUBLE_EQ(back.enteredPrice, 580);
    EXPECT_DOUBLE_EQ(back.maximumDiscountPercent, 5);
}

}  // namespace
