#include "variants/InterestTransparentGrid.h"

#include "session/SessionRoutinesFixture.h"

#include <functional>

using namespace quorbit;

namespace {

// Company 01, location 001 (issues NCF), inventory type T1, average costs, 18 % ITBIS,
// the warehouse 01 invoicing at every location. Articles, all in stock in 01:
//   A1  list 1,000.00, average cost 300, ITBIS 18 %
//   B1  list 500.00, average cost 100, ITBIS 18 %
//   FX  list 200.00, cost 50, its price may not be typed
//   UN  list 40.00, cost 10, base unit UND; a box CAJ of 12 has no conversion
// A cash document type FT that moves stock and a credit one CR. Lines are taxed
// only where a case says so (the document type issues no NCF by default).
class InterestTransparentGrid : public quorbit::test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        session.CurrentInventoryType = "T1";
        session.CurrentDivision = "D1";
        session.CompanyTaxRate = 18;
        session.CostMethod = "P";
        session.DefaultWarehouse = "01";
        insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion", "alm_ind_facturable", "loc_codigo"},
               {"01", "01", "ALMACEN 01", "S", ""});
        insert("unidades_medidas", {"unm_codigo", "unm_descripcion"}, {"UND", "UNIDAD"});
        insert("unidades_medidas", {"unm_codigo", "unm_descripcion"}, {"CAJ", "CAJA"});
        article("A1", 1000, 300);
        article("B1", 500, 100);
        article("FX", 200, 50, {{"art_modificar_precio", "N"}});
        article("UN", 40, 10);
        for (const auto& [type, credit] : {std::pair{"FT", "N"}, std::pair{"CR", "S"}})
            insert("tipos_documentos",
                   {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_afecta_cxc", "tdo_requiere_scr"},
                   {"01", type, "FACTURA", credit, "N"});

        doc.tdo_codigo = "FT";
        doc.fac_fecha = QDate(2026, 6, 15);
        doc.mon_codigo = "DOP";
        doc.exchangeRate = 1;
        LoadInterestTransparentGridSettings(ctx(), doc, *state);
        doc.lines << SaleLine();
    }

    void article(const QString& code, double price, double cost, const QList<std::pair<QString, QVariant>>& more = {})
    {
        QStringList columns{"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_estado",
                            "art_precio", "art_otro_precio", "unm_codigo", "art_ind_impuesto",
                            "art_porciento_itbis", "art_controla_existencia", "art_modificar_precio"};
        QVariantList values{"01", "T1", code, "ARTICULO " + code, "A", price, price, "UND", "S", 18, "S", "S"};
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
        insert("articulos_almacen",
               {"cia_codigo", "tpi_codigo", "alm_codigo", "art_codigo", "ara_costo_promedio", "ara_existencia"},
               {"01", "T1", "01", code, cost, 100});
    }

    // The text a rule refused with and where it sends the cursor; "" when it passed.
    struct Refused {
        QString text;
        QString focus;
    };
    Refused refusalOf(const std::function<void()>& rule)
    {
        try {
            rule();
        } catch (const Refusal& refusal) {
            return {refusal.text(), refusal.focus()};
        }
        return {};
    }

    SaleLine& line(int row = 0) { return doc.lines[row]; }

    // A line as the article and quantity cells leave it.
    void enterLine(int row, const QString& code, double quantity)
    {
        while (doc.lines.size() <= row)
            doc.lines << SaleLine();
        line(row).alm_codigo = "01";
        line(row).art_codigo = code;
        ASSERT_TRUE(InterestTransparentArticleLeave(ctx(), doc, *state, row, CellLeaveEntry()));
        line(row).quantity = quantity;
        ASSERT_FALSE(InterestTransparentQuantityLeave(ctx(), doc, row, ItemGridPolicy()));
    }

    // The price without interest typed and its cell left.
    std::optional<InvoiceTotals> priceLeave(int row, double price)
    {
        line(row).priceWithoutInterest = price;
        return InterestTransparentPriceLeave(ctx(), doc, *state, row);
    }

    SaleDocument doc;
    std::shared_ptr<InterestTransparentGridState> state = std::make_shared<InterestTransparentGridState>();
};

}  // namespace

TEST_P(InterestTransparentGrid, LayoutShowsThePriceWithAndWithoutInterest)
{
    const ItemGridLayout& layout = InterestTransparentItemGridLayout();
    ASSERT_EQ(layout.columnCount(), 29);
    const QStringList captions = layout.captions();
    EXPECT_EQ(captions.mid(0, 12), QStringList({"Alm", "Artículo", "Descripción del Artículo", "Serie", "UNM",
                                                "Cantidad", "Precio S.I.", "Precio", "%Des", "ITBIS", "Total",
                                                "RETIRO"}));
    for (int c = 12; c < 29; ++c)
        EXPECT_EQ(layout.column(c).hidden, c != 25) << c;
    EXPECT_EQ(layout.fieldAt(6), LineField::PriceWithoutInterest);
    EXPECT_EQ(layout.column(6).price, PriceRule::Checked);
    EXPECT_TRUE(layout.column(7).ignoresTyping);
    EXPECT_EQ(layout.fieldAt(14), LineField::UnitCost);
    EXPECT_EQ(layout.fieldAt(18), LineField::NetPrice);
    EXPECT_EQ(layout.fieldAt(23), LineField::InitialShare);
    EXPECT_EQ(layout.fieldAt(25), LineField::PriceChangeAllowed);
    EXPECT_EQ(layout.fieldAt(28), LineField::FirstProposedPrice);
    // The screen's panel accepts it with the policy's interest columns.
    EXPECT_TRUE(InterestTransparentItemGridPolicy(state).interestColumns);
}

// Two lines, an empty entry row and a row without quantity: accepting a price prices
// every line with the header's terms; the row without quantity keeps what it had and
// weighs in the sum of the costs.
TEST_P(InterestTransparentGrid, AcceptingAPricePricesEveryLine)
{
    state->initialAmount = Money::fromWhole(400);
    state->interestPercent = 5;
    state->instalments = 10;
    enterLine(0, "A1", 2);
    enterLine(1, "B1", 1);
    EXPECT_DOUBLE_EQ(line(0).priceWithoutInterest, 1000);
    ASSERT_TRUE(priceLeave(0, 1000));
    const auto totals = priceLeave(1, 500);
    ASSERT_TRUE(totals);
    EXPECT_DOUBLE_EQ(line(0).price, 1425);
    EXPECT_DOUBLE_EQ(line(1).price, 700);
    EXPECT_DOUBLE_EQ(line(0).initialShare, 150);
    EXPECT_DOUBLE_EQ(line(1).initialShare, 100);
    // No NCF on the document type: no ITBIS, the net price is the price with interest.
    EXPECT_EQ(totals->gross, Money::fromDouble(3550, Rounding::RoundTo2Decimals()));
    EXPECT_EQ(totals->net, totals->gross);
    EXPECT_EQ(state->pricedTerms, (InterestTerms{400, 5, 10, false}));

    // A row without quantity (its cost 0 here) keeps its prices; the interest percent
    // changed in the header reprices every line at the next accepted price.
    doc.lines << SaleLine();
    line(2).art_codigo = "UN";
    line(2).price = 7;
    line(2).initialShare = 3;
    state->interestPercent = 0;
    ASSERT_TRUE(priceLeave(0, 1000));
    EXPECT_DOUBLE_EQ(line(0).price, 1000);
    EXPECT_DOUBLE_EQ(line(1).price, 500);
    EXPECT_DOUBLE_EQ(line(2).price, 7);
    EXPECT_DOUBLE_EQ(line(2).initialShare, 3);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

// The price without interest: nothing without a price; at or below the cost refused
// (the price emptied, the cursor kept); below the user's maximum discount of the
// first proposed price asked when that limit applies to prices.
TEST_P(InterestTransparentGrid, PriceWithoutInterestChecks)
{
    enterLine(0, "A1", 1);
    EXPECT_FALSE(priceLeave(0, 0));

    Refused refused = refusalOf([&] { priceLeave(0, 300); });
    EXPECT_EQ(refused.text, "El precio debe ser mayor que el costo.!");
    EXPECT_EQ(refused.focus, "dfa_precio_sin_interes");
    EXPECT_DOUBLE_EQ(line().priceWithoutInterest, 0);

    doc.settings.discountOverPrice = true;
    doc.settings.userMaximumDiscount = 10;
    ASSERT_EQ(refusalOf([&] { priceLeave(0, 900); }).text, "") << "exactly 10 % off";
    prompt.queueAnswer(false);
    refused = refusalOf([&] { priceLeave(0, 899.99); });
    EXPECT_EQ(refused.text, "STOP!!!");
    EXPECT_DOUBLE_EQ(line().priceWithoutInterest, 0);
    prompt.queueAnswer(true);
    EXPECT_EQ(refusalOf([&] { priceLeave(0, 899.99); }).text, "");
    EXPECT_TRUE(line().outsideLimits);
    EXPECT_EQ(prompt.questions.size(), 2);
}

// A large initial makes a price with interest not above 0: leaving its cell refuses
// and sends the cursor to the price without interest. A row without article passes.
TEST_P(InterestTransparentGrid, PriceWithInterestNotAboveZeroIsRefused)
{
    state->initialAmount = Money::fromWhole(5000);
    state->interestPercent = 5;
    state->instalments = 10;
    enterLine(0, "A1", 1);
    enterLine(1, "B1", 1);
    ASSERT_TRUE(priceLeave(1, 500));
    EXPECT_DOUBLE_EQ(line(0).price, -375);
    const Refused refused =
        refusalOf([&] { InterestTransparentPriceWithInterestLeave(ctx(), doc, *state, 0); });
    EXPECT_EQ(refused.text, "El precio debe ser mayor que cero(0).");
    EXPECT_EQ(refused.focus, "dfa_precio_sin_interes");
    doc.lines << SaleLine();
    EXPECT_EQ(refusalOf([&] { InterestTransparentPriceWithInterestLeave(ctx(), doc, *state, 2); }).text, "");
}

// The ITBIS rule: the net price takes the ITBIS out of the price with interest when
// typed prices include it, or on receipt type 44 (where none is charged).
TEST_P(InterestTransparentGrid, ItbisRule)
{
    struct Case {
        const char* name;
        bool pricesIncludeItbis;
        QString ncfType;
        bool customerPaysItbis;
        double netPrice;
        double itbis;
        double total;
    };
    const Case cases[] = {
        {"prices include ITBIS", true, "B01", true, 100, 18, 118},
        {"ITBIS added on top", false, "B01", true, 118, 21.24, 139.24},
        {"receipt type 44", false, "B44", true, 100, 0, 100},
        {"receipt type 44 with prices including ITBIS", true, "B44", true, 100, 0, 100},
        {"customer without ITBIS", true, "B01", false, 118, 0, 118},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.lines = {SaleLine()};
        doc.documentIssuesNcf = true;
        doc.ncf_codigo = c.ncfType;
        EnterItemGrid(ctx(), doc);
        doc.customerPaysItbis = c.customerPaysItbis;
        doc.settings.itbisShownApart = c.pricesIncludeItbis;
        doc.settings.locationIssuesNcf = true;
        enterLine(0, "UN", 1);
        EXPECT_EQ(line().taxable, c.ncfType != "B44");
        EXPECT_DOUBLE_EQ(line().itbisPercent, 18);
        ASSERT_TRUE(priceLeave(0, 118));
        EXPECT_DOUBLE_EQ(line().price, 118);
        ASSERT_EQ(refusalOf([&] { InterestTransparentPriceWithInterestLeave(ctx(), doc, *state, 0); }).text, "");
        EXPECT_NEAR(line().netPrice, c.netPrice, 1e-9);
        const InvoiceTotals totals = InterestTransparentDiscountLeave(ctx(), doc, 0);
        EXPECT_DOUBLE_EQ(line().itbis.toDouble(), c.itbis);
        EXPECT_DOUBLE_EQ(line().total.toDouble(), c.total);
        // The entry row is the last: the totals leave it out.
        EXPECT_EQ(totals.net, Money());
    }
}

TEST_P(InterestTransparentGrid, MinimumPriceBranches)
{
    Row article;
    article.insert("art_markup_costo", 10);
    article.insert("art_margen_minimo_pormayor", 5);
    article.insert("art_markup_credito", 30);
    article.insert("art_margen_minimo_venta", 15);
    struct Case {
        const char* name;
        double offerMargin;
        bool wholesale;
        double wholesaleMargin;
        bool credit;
        double minimum;
    };
    // Cost 100 with a 10 % cost markup: base 110.
    const Case cases[] = {
        {"the offer's margin first", 20, true, 5, true, 132},
        {"wholesale customer", 0, true, 5, true, 115.5},
        {"wholesale without its margin: credit markup", 0, true, 0, true, 143},
        {"credit document", 0, false, 5, true, 143},
        {"cash document", 0, false, 5, false, 126.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.offerMinimumMargin = c.offerMargin;
        state->customerWholesalePrice = c.wholesale;
        article.insert("art_margen_minimo_pormayor", c.wholesaleMargin);
        doc.creditDocument = c.credit;
        EXPECT_NEAR(InterestTransparentMinimumPrice(doc, *state, 100, article), c.minimum, 1e-9);
    }
}

// A price with interest below the minimum asks for authorisation: No empties both
// prices and refuses with the cursor on the price without interest, Yes marks the
// line. An offer price below the minimum lowers it.
TEST_P(InterestTransparentGrid, PriceBelowTheMinimumAsksForAuthorisation)
{
    db().execute("UPDATE articulos SET art_margen_minimo_venta = ? WHERE art_codigo = ?", {300, "A1"});
    enterLine(0, "A1", 1);
    ASSERT_TRUE(priceLeave(0, 1000));
    prompt.queueAnswer(false);
    const Refused refused = refusalOf([&] { InterestTransparentPriceWithInterestLeave(ctx(), doc, *state, 0); });
    EXPECT_EQ(refused.text, "STOP!!! Precio de venta no válido. Verifique margen mínimo.");
    EXPECT_EQ(refused.focus, "dfa_precio_sin_interes");
    EXPECT_DOUBLE_EQ(line().price, 0);
    EXPECT_DOUBLE_EQ(line().priceWithoutInterest, 0);
    EXPECT_EQ(prompt.questions,
              QStringList{"Precio por debajo del mínimo. Desea enviar una solicitud de autorización?"});

    ASSERT_TRUE(priceLeave(0, 1000));
    prompt.queueAnswer(true);
    EXPECT_EQ(refusalOf([&] { InterestTransparentPriceWithInterestLeave(ctx(), doc, *state, 0); }).text, "");
    EXPECT_TRUE(line().outsideLimits);

    insert("oferta_articulo",
           {"cia_codigo", "art_codigo", "fecha_inicio", "fecha_fin", "cantidad_vendida", "estado", "precio"},
           {"01", "A1", QDate(2026, 1, 1), QDate(2026, 12, 31), 0, "A", 900});
    doc.customerGetsOffers = true;
    line().outsideLimits = false;
    prompt.clear();
    EXPECT_EQ(refusalOf([&] { InterestTransparentPriceWithInterestLeave(ctx(), doc, *state, 0); }).text, "");
    EXPECT_FALSE(line().outsideLimits);
    EXPECT_TRUE(prompt.questions.isEmpty());
}

// Every cost enters a line in the invoice's currency once: the article, the price
// and the recalculation agree at a rate of 50 pesos per unit; a rate of 0 leaves the
// cost as it is and nothing infinite reaches a line.
TEST_P(InterestTransparentGrid, CostsInTheInvoiceCurrency)
{
    doc.mon_codigo = "USD";
    doc.exchangeRate = 50;
    enterLine(0, "A1", 2);
    EXPECT_DOUBLE_EQ(line().unitCost, 6);
    ASSERT_TRUE(priceLeave(0, 20));
    EXPECT_DOUBLE_EQ(line().unitCost, 6);
    EXPECT_EQ(refusalOf([&] { InterestTransparentPriceWithInterestLeave(ctx(), doc, *state, 0); }).text, "");
    const RecalculationResult result = InterestTransparentRecalculate(ctx(), doc, *state, true);
    EXPECT_DOUBLE_EQ(line().unitCost, 6);
    EXPECT_EQ(result.totals.cost, Money::fromDouble(12, Rounding::RoundTo2Decimals()));

    doc.exchangeRate = 0;
    InterestTransparentRecalculate(ctx(), doc, *state, true);
    EXPECT_TRUE(std::isfinite(line().unitCost));
    EXPECT_DOUBLE_EQ(line().unitCost, 300);
}

// A unit without conversion stops the quantity step: the message, the unit emptied,
// the cursor on it, the quantity neither converted nor checked against the stock.
TEST_P(InterestTransparentGrid, MissingUnitConversionStopsTheQuantity)
{
    doc.settings.stockControlEnabled = true;
    enterLine(0, "UN", 1);
    line().unm_codigo = "CAJ";
    line().quantity = 500;
    std::optional<LineField> cursor;
    EXPECT_EQ(refusalOf([&] { cursor = InterestTransparentQuantityLeave(ctx(), doc, 0, ItemGridPolicy()); }).text,
              "");
    EXPECT_EQ(cursor, LineField::Unit);
    EXPECT_EQ(line().unm_codigo, "");
    EXPECT_DOUBLE_EQ(line().baseQuantity, 1);
    EXPECT_EQ(prompt.shown, QStringList{"No ha definido las conversiones de unidades de medidas.!"});

    line().unm_codigo = "UND";
    EXPECT_EQ(refusalOf([&] { InterestTransparentQuantityLeave(ctx(), doc, 0, ItemGridPolicy()); }).text,
              "Esta cantidad es mayor que la existencia.!");
}

// The article step's offer is the one of the line's quantity (none yet: 0).
TEST_P(InterestTransparentGrid, ArticleOfferForTheLinesQuantity)
{
    for (const auto& [threshold, margin] : {std::pair{0, 5}, std::pair{10, 9}})
        insert("oferta_articulo",
               {"cia_codigo", "art_codigo", "fecha_inicio", "fecha_fin", "cantidad_vendida", "estado",
                "margen_minimo_venta"},
               {"01", "B1", QDate(2026, 1, 1), QDate(2026, 12, 31), threshold, "A", margin});
    line().alm_codigo = "01";
    line().art_codigo = "B1";
    ASSERT_TRUE(InterestTransparentArticleLeave(ctx(), doc, *state, 0, CellLeaveEntry()));
    EXPECT_DOUBLE_EQ(doc.offerMinimumMargin, 5);
    line().quantity = 12;
    CellLeaveEntry entry;
    entry.articleBeforeEdit = "B1";
    ASSERT_TRUE(InterestTransparentArticleLeave(ctx(), doc, *state, 0, entry));
    EXPECT_DOUBLE_EQ(doc.offerMinimumMargin, 9);
}

// The article cell: a credit document needs its instalments first; an unknown or
// inactive article is refused and emptied; a known one fills the line and proposes
// its price without interest.
TEST_P(InterestTransparentGrid, LeavingTheArticleCell)
{
    article("IN", 10, 1, {{"art_estado", "I"}});
    struct Case {
        const char* name;
        QString type;
        double instalments;
        QString code;
        Refused refused;
        QString left;
    };
    const Case cases[] = {
        {"credit without instalments", "CR", 0, "A1",
         {"STOP!!! Antes de continuar debe digitar la cantidad de cuotas!!!", "editcuotas"}, "A1"},
        {"credit with instalments", "CR", 12, "A1", {}, "A1"},
        {"no document type", "", 0, "A1", {"Antes de especificar un tipo de documento.", "editTdo_codigo"}, "A1"},
        {"unknown article", "FT", 0, "ZZ", {"STOP!!! Este artículo no puede ser usado debido a su STATUS.", ""}, ""},
        {"inactive article", "FT", 0, "IN", {"STOP!!! Este artículo no puede ser usado debido a su STATUS.", ""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.lines = {SaleLine()};
        doc.tdo_codigo = c.type;
        doc.creditDocument = c.type == "CR";
        state->instalments = c.instalments;
        line().art_codigo = c.code;
        const Refused refused =
            refusalOf([&] { InterestTransparentArticleLeave(ctx(), doc, *state, 0, CellLeaveEntry()); });
        EXPECT_EQ(refused.text, c.refused.text);
        EXPECT_EQ(refused.focus, c.refused.focus);
        EXPECT_EQ(line().art_codigo, c.left);
    }
    EXPECT_EQ(line(0).art_codigo, "");
    doc.tdo_codigo = "FT";
    doc.creditDocument = false;
    line().alm_codigo = "01";
    line().art_codigo = "FX";
    ASSERT_TRUE(InterestTransparentArticleLeave(ctx(), doc, *state, 0, CellLeaveEntry()));
    EXPECT_EQ(line().art_descripcion, "ARTICULO FX");
    EXPECT_DOUBLE_EQ(line().priceWithoutInterest, 200);
    EXPECT_DOUBLE_EQ(line().firstProposedPrice, 200);
    EXPECT_DOUBLE_EQ(line().unitCost, 50);
    EXPECT_FALSE(line().priceChangeAllowed);
    EXPECT_EQ(line().unm_codigo, "UND");
}

// An article without a warehouse row entered on a line that held another costs
// nothing: the line's cost is its own article's.
TEST_P(InterestTransparentGrid, AnArticleWithoutAWarehouseRowTakesNoOtherArticlesCost)
{
    insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_estado", "art_precio",
                         "unm_codigo", "art_ind_impuesto", "art_controla_existencia"},
           {"01", "T1", "NW", "ARTICULO NW", "A", 80, "UND", "S", "S"});
    enterLine(0, "A1", 1);
    EXPECT_DOUBLE_EQ(line().unitCost, 300);
    line().art_codigo = "NW";
    ASSERT_TRUE(InterestTransparentArticleLeave(ctx(), doc, *state, 0, CellLeaveEntry()));
    EXPECT_DOUBLE_EQ(line().baseUnitCost, 0);
    EXPECT_DOUBLE_EQ(line().unitCost, 0);
    InterestTransparentRecalculate(ctx(), doc, *state, true);
    EXPECT_DOUBLE_EQ(line().unitCost, 0);
}

// Deleting a line prices the lines that remain again with the terms they were priced
// with (not a percent changed since), and recomputes them.
TEST_P(InterestTransparentGrid, DeletingALinePricesTheOthersAgain)
{
    state->initialAmount = Money::fromWhole(400);
    state->interestPercent = 5;
    state->instalments = 10;
    enterLine(0, "A1", 2);
    enterLine(1, "B1", 1);
    ASSERT_TRUE(priceLeave(1, 500));
    state->interestPercent = 1;
    doc.lines.removeAt(1);
    const RecalculationResult result = InterestTransparentLineDeleted(ctx(), doc, *state);
    // The whole initial on the one line left: 200 a unit, 400 of interest a unit.
    EXPECT_DOUBLE_EQ(line().initialShare, 200);
    EXPECT_DOUBLE_EQ(line().price, 1400);
    EXPECT_EQ(result.totals.net, Money::fromDouble(2800, Rounding::RoundTo2Decimals()));
}

// The recalculation with the stock check lists the lines above their stock; the list
// is shown while the save is enabled and stock is controlled.
TEST_P(InterestTransparentGrid, RecalculationListsArticlesWithoutStock)
{
    enterLine(0, "A1", 1);
    enterLine(1, "B1", 1);
    line(0).quantity = 150;
    line(1).quantity = 101;
    struct Case {
        bool checkStock, saveEnabled, stockControl;
        QStringList listed;
        bool shown;
    };
    const Case cases[] = {
        {false, true, true, {}, false},
        {true, true, true, {"A1", "B1"}, true},
        {true, false, true, {"A1", "B1"}, false},
        {true, true, false, {"A1", "B1"}, false},
    };
    for (const Case& c : cases) {
        state->saveEnabled = c.saveEnabled;
        doc.settings.stockControlEnabled = c.stockControl;
        const RecalculationResult result = InterestTransparentRecalculate(ctx(), doc, *state, c.checkStock);
        EXPECT_EQ(state->articlesWithoutStock, c.listed);
        EXPECT_EQ(result.messages.contains("El o los productos siguientes no tienen existencia: A1, B1"), c.shown);
    }
}

// Enter from an empty article cell refuses; from the discount the row must be
// complete; a fixed price takes no character and asks nothing; without a check of
// its own the grid's shared price check approves typed prices.
TEST_P(InterestTransparentGrid, KeysOfTheGrid)
{
    const ItemGridLayout& layout = InterestTransparentItemGridLayout();
    EXPECT_EQ(refusalOf([&] { InterestTransparentNextCell(doc, layout, 0, 1); }).text,
              "Debe especificar un artículo.!");
    enterLine(0, "A1", 1);
    EXPECT_EQ(InterestTransparentNextCell(doc, layout, 0, 1)->column, 5);
    EXPECT_EQ(InterestTransparentNextCell(doc, layout, 0, 6)->column, 7);
    const Refused refused = refusalOf([&] { InterestTransparentNextCell(doc, layout, 0, 8); });
    EXPECT_EQ(refused.text, "Debe especificar un precio.!");
    EXPECT_EQ(refused.focus, "dfa_precio");

    int asked = 0;
    PriceEntryCheck check;
    check.keyTyped = [&](SessionContext, SaleDocument&, int) {
        ++asked;
        return true;
    };
    const ItemGridPolicy own = InterestTransparentItemGridPolicy(state, check);
    EXPECT_FALSE(own.rules->sharedPriceCheck);
    EXPECT_TRUE(own.rules->priceKey(ctx(), doc, 0));
    enterLine(1, "FX", 1);
    EXPECT_FALSE(own.rules->priceKey(ctx(), doc, 1));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(InterestTransparentItemGridPolicy(state).rules->sharedPriceCheck);

    // Leaving the grid from a line priced with interest but without its price.
    line(0).price = 1000;
    line(0).priceWithoutInterest = 0;
    EXPECT_EQ(GridExitRefusal(doc, 0, "A1", own).value_or(QString()),
              "STOP!!! Hay productos productos con precio cero (0) en esta factura.");
    EXPECT_EQ(GridExitRefusal(doc, 0, "A1").value_or(QString()), "STOP!!! Presione ENTER para continuar.")
        << "a grid without interest columns";
}

// The stock control of the billing parameters, overridden by the division's own; the
// values shown beside the line; a user without a row of his own gets neither the
// right to change prices nor to delete items.
TEST_P(InterestTransparentGrid, SettingsOfTheGrid)
{
    insert("parametros_fac", {"cia_codigo", "par_controlar_existencia_pos", "par_presentar_costos"}, {"01", "S", "S"});
    insert("divisiones", {"cia_codigo", "div_codigo", "div_descripcion"}, {"01", "D1", "DIVISION"});
    struct Case {
        QString parameter;
        QVariant division;
        bool controlled;
    };
    const Case cases[] = {
        {"S", QVariant(), true}, {"S", "N", false}, {"N", "S", true}, {"N", "x", false}, {"S", "", true},
    };
    session.CurrentUser = "NADIE";
    session.ExternalCodesFlag = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter.toStdString() + "/" + c.division.toString().toStdString());
        db().execute("UPDATE parametros_fac SET par_controlar_existencia_pos = ? WHERE cia_codigo = ?",
                     {c.parameter, "01"});
        db().execute("UPDATE divisiones SET controlar_existencia_pos = ? WHERE cia_codigo = ?", {c.division, "01"});
        InterestTransparentGridState loaded;
        LoadInterestTransparentGridSettings(ctx(), doc, loaded);
        EXPECT_EQ(doc.settings.stockControlEnabled, c.controlled);
        EXPECT_TRUE(doc.settings.showCost);
        EXPECT_FALSE(doc.settings.showStock);
        EXPECT_FALSE(doc.settings.userMayChangePrices);
        EXPECT_FALSE(doc.settings.userMayDeleteItems);
        EXPECT_TRUE(loaded.externalCodes);
    }
}

QUORBIT_ON_ALL_ENGINES(InterestTransparentGrid);
