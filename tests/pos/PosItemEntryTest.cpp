/*
 * Checks how a code entered at the counter becomes a sale line and how recalculation reworks lines
 * already there. A test prepares articles, prices and stock, fills sale.entry and calls
 * PostEntryLine, which appends a line, replaces a row or throws a refusal. The outcome is then
 * read from the shared sale, whose lines and totals build up from one post to the next. Switches
 * in session and state choose which rules apply, so they must be set before the post they are
 * meant for. Recalcular works on the lines in the sale, and a test may change those directly
 * first.
 */
#include "pos/PosArticleLookup.h"
#include "pos/PosItemEntry.h"
#include "pos/PosRecalculation.h"
#include "PosFixture.h"

using namespace quorbit;

namespace {

class PosItemEntry : public test::PosTest {
protected:
    void SetUp() override
    {
        PosTest::SetUp();
        article("A1", 100, {{"art_codigo_barra", "7501000000017"}});
        article("O'1", 50);
        // The bar code is just the leading part of what a scale prints: 9912345002507 is 9912345
        // followed by 00250, read as 2.50, and a last digit that does not change the quantity.
        article("PESO", 40, {{"art_codigo_barra", "9912345"}, {"art_facturar_peso", "S"}});
        // Shaped like PESO but not billed by weight, so the longer code must not be split to find
        // it.
        article("NOPESO", 40, {{"art_codigo_barra", "9954321"}, {"art_facturar_peso", "N"}});
        // Lets a serial number stand for its article; the line posted carries A1 and not the
        // serial.
        insert("articulo_serie", {"cia_codigo", "tpi_codigo", "ser_codigo", "art_codigo"},
               {"01", "T1", "SER-001", "A1"});
    }

    // Posts a code as a new line: the line posted, or the refusal's text.
    QString post(const QString& code, double quantity = 0)
    {
        // Only the code and the quantity are set; the other entry fields keep what earlier calls
        // left. A quantity of 0 means none typed, which gives 1, or the weight for a weighed code.
        sale.entry.articleCode = code;
        sale.entry.quantity = quantity;
        // Row -1 appends a line; a row from 0 up replaces that one.
        return refusalOf([&] { PostEntryLine(ctx(), sale, state, -1, false); });
    }

    // Needs at least one line, so callers first assert that the post succeeded. The reference is
    // not to be kept across a change to the lines.
    const PosLine& last() const { return sale.lines.constLast(); }
};

TEST_P(PosItemEntry, CodesFindTheirArticle)
{
    struct Case {
        const char* name;
        QString code;
        QString article;  // empty: not found
        // The quantity expected when none is typed.
        double quantity;
    };
    const Case cases[] = {
        {"article code", "A1", "A1", 1},
        {"bar code", "7501000000017", "A1", 1},
        {"serial number", "SER-001", "A1", 1},
        {"weighed code", "9912345002507", "PESO", 2.50},
        {"weighed code of an article not billed by weight", "9954321002507", "", 0},
        {"a code holding a quote is that text", "O'1", "O'1", 1},
        {"quotes are never SQL", "A1' OR '1'='1", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the grid emptied, a size of 1 below can only be this case's line.
        sale.lines.clear();
        const QString refusal = post(c.code);
        if (c.article.isEmpty()) {
            EXPECT_EQ(refusal, "Código no encontrado. Por favor, verifique y trate nuevamente.");
            EXPECT_TRUE(sale.lines.isEmpty());
            continue;
        }
        // Has to stop the test, not just note a failure: last() on an empty grid would be
        // undefined.
        ASSERT_EQ(refusal, "");
        ASSERT_EQ(sale.lines.size(), 1);
        EXPECT_EQ(last().articleCode, c.article);
        EXPECT_DOUBLE_EQ(last().quantity, c.quantity);
        EXPECT_TRUE(sale.entry.articleCode.isEmpty()) << "the entry is ready for the next item";
    }
}

// The list price is 100 throughout, so any other price shows which rule won. An offer or division
// price holds for both kinds of user, while the customer price holds for a cashier on a generic
// article alone.
TEST_P(PosItemEntry, PriceChainForACashierAndAnotherUser)
{
    article("CP", 100);
    article("OFP", 100);
    article("OFD", 100);
    // The 10 % offer below exists for this article too, but its own flag keeps the discount at 0.
    article("OFN", 100, {{"art_aplica_descuento", "N"}});
    article("DIV", 100);
    article("GEN", 100, {{"art_ind_generico", "S"}});
    insert("articulo_cliente", {"cia_codigo", "clt_codigo", "art_codigo", "art_precio_detalle"},
           {"01", "CONTADO", "CP", 80});
    insert("articulo_cliente", {"cia_codigo", "clt_codigo", "art_codigo", "art_precio_detalle"},
           {"01", "CONTADO", "GEN", 70});
    // The arguments after the article are the quantity from which the offer counts, its price and
    // its discount percent. An offer with price 0 leaves the price alone and gives just the
    // discount.
    offer("OFP", 1, 90, 0);
    offer("OFD", 1, 0, 10);
    offer("OFN", 1, 0, 10);
    insert("precio_articulo_division",
           {"cia_codigo", "tpi_codigo", "art_codigo", "div_codigo", "id_articulo", "art_precio"},
           {"01", "T1", "DIV", "D1", 1, 75});
    struct Case {
        const char* name;
        QString article;
        bool cashier;
        double price;
        double discount;
    };
    const Case cases[] = {
        {"customer price for another user", "CP", false, 80, 0},
        {"a cashier gets the list price over the customer price", "CP", true, 100, 0},
        {"a generic article keeps the customer price for a cashier", "GEN", true, 70, 0},
        {"offer price for another user", "OFP", false, 90, 0},
        {"offer price for a cashier", "OFP", true, 90, 0},
        {"offer discount", "OFD", true, 100, 10},
        {"offer discount on an article without discounts", "OFN", true, 100, 0},
        {"division price for another user", "DIV", false, 75, 0},
        {"division price for a cashier", "DIV", true, 75, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.UserIsCashier = c.cashier;
        // Without this the offers would be passed over and the offer cases would show the list
        // price.
        state.customerTakesOffers = true;
        sale.lines.clear();
        ASSERT_EQ(post(c.article), "");
        EXPECT_DOUBLE_EQ(last().price, c.price);
        EXPECT_DOUBLE_EQ(last().discountPercent, c.discount);
    }
}

// A ring-up reads the article's offer and division price once each, with the same
// price as when each step read its own: by bar code, the article by code (none) and by
// bar code, the offer, the customer's price and the division price; a weighed code
// reads its article by the code's article part first, and its offer for the weight,
// from which the line takes its discount (2.5 reaches the offer from 2 units).
TEST_P(PosItemEntry, ARingUpReadsTheOfferAndTheDivisionPriceOnce)
{
    article("ODB", 100, {{"art_codigo_barra", "7501000000024"}});
    offer("ODB", 1, 0, 10);
    // Has both an offer price of 90 and a customer price of 80 but no division price, so the 90
    // expected below shows that the offer wins.
    article("OCP", 100, {{"art_codigo_barra", "7501000000031"}});
    offer("OCP", 1, 90, 0);
    insert("articulo_cliente", {"cia_codigo", "clt_codigo", "art_codigo", "art_precio_detalle"},
           {"01", "CONTADO", "OCP", 80});
    // Starts at 2 units, so the discount appears only if the offer is looked up with the weight of
    // 2.5; with a quantity of 1 it would be missed.
    offer("PESO", 2, 0, 5);
    // The division price of 75 replaces the list price but leaves the offer's discount in place:
    // ODB ends at 75 with 10 %.
    for (const char* code : {"ODB", "PESO"})
        insert("precio_articulo_division",
               {"cia_codigo", "tpi_codigo", "art_codigo", "div_codigo", "id_articulo", "art_precio"},
               {"01", "T1", code, "D1", 1, 75});
    struct Case {
        const char* name;
        QString code;
        bool cashier;
        // The exact number of statements one post may run. A read added to the posting path fails
        // the test even when the price stays right.
        quint64 statements;
        double quantity;
        double price;
        double discount;
    };
    const Case cases[] = {
        {"offer discount and division price", "7501000000024", true, 5, 1, 75, 10},
        {"offer price over the customer's price", "7501000000031", false, 5, 1, 90, 0},
        {"weighed code with an offer from 2 units", "9912345002507", true, 5, 2.5, 75, 5},
    };
    state.customerTakesOffers = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.UserIsCashier = c.cashier;
        sale.lines.clear();
        // The counter also holds the statements of the setup and of earlier cases, so the
        // difference is what counts.
        const quint64 before = db().statementsRun();
        ASSERT_EQ(post(c.code), "");
        EXPECT_EQ(db().statementsRun() - before, c.statements);
        EXPECT_DOUBLE_EQ(last().quantity, c.quantity);
        EXPECT_DOUBLE_EQ(last().price, c.price);
        EXPECT_DOUBLE_EQ(last().discountPercent, c.discount);
    }
}

// The same offer gives 90 to a customer who takes offers; here the list price of 100 must remain.
TEST_P(PosItemEntry, CustomerWithoutOffersPaysTheListPrice)
{
    article("OFP", 100);
    offer("OFP", 1, 90, 0);
    state.customerTakesOffers = false;
    ASSERT_EQ(post("OFP"), "");
    EXPECT_DOUBLE_EQ(last().price, 100);
}

TEST_P(PosItemEntry, StockChecksCountTheQuantitiesAlreadyInTheGrid)
{
    article("S1", 100, {{"art_controla_existencia", "S"}});
    // The arguments are the quantity on hand and the unit cost.
    stock("S1", 5, 20);
    article("K1", 300, {{"art_controla_existencia", "S"}, {"art_ind_ensamblado", "S"}});
    // The assembled article's own figures, 100 on hand at cost 0, are set far from its
    // components', so a line that used them would be noticed.
    stock("K1", 100, 0);
    article("C1", 10, {{"art_controla_existencia", "S"}});
    article("C2", 10, {{"art_controla_existencia", "S"}});
    stock("C1", 3, 15);
    stock("C2", 8, 5);
    // One K1 is made of two C1 and, by the next row, one C2.
    insert("articulos_ensamblados", {"cia_codigo", "tpi_codigo", "art_codigo", "art_codigo_componente", "art_cantidad"},
           {"01", "T1", "K1", "C1", 2});
    insert("articulos_ensamblados", {"cia_codigo", "tpi_codigo", "art_codigo", "art_codigo_componente", "art_cantidad"},
           {"01", "T1", "K1", "C2", 1});
    // Marked as assembled but given no components, which must be refused rather than sold at no
    // cost.
    article("K0", 300, {{"art_controla_existencia", "S"}, {"art_ind_ensamblado", "S"}});
    stock("K0", 100, 0);

    EXPECT_EQ(post("S1", 3), "");
    EXPECT_DOUBLE_EQ(last().stock, 5);
    EXPECT_DOUBLE_EQ(last().unitCost, 20);
    // The code is matched without regard to case or trailing blanks.
    EXPECT_DOUBLE_EQ(GetCantidad(sale.lines, "s1 "), 3);
    EXPECT_EQ(post("S1", 3), "STOP!!! Cantidad mayor que la existencia.") << "3 in the grid and 3 more than 5";
    // The refused post added nothing, so the grid still holds 3, and 3 + 2 = 5 uses up the stock
    // exactly, which is allowed.
    EXPECT_EQ(post("S1", 2), "");

    EXPECT_EQ(post("K1", 2), "");
    // 2 x 15 + 1 x 5 = 35, and not the cost of 0 stored for K1 itself.
    EXPECT_DOUBLE_EQ(last().unitCost, 2 * 15 + 1 * 5) << "components' costs times their quantities";
    EXPECT_DOUBLE_EQ(last().stock, 8) << "the last component's stock";
    EXPECT_EQ(post("K1", 4), "STOP!!! Cantidad mayor que la existencia.") << "C1 holds 3";
    EXPECT_EQ(post("K0", 1), "El Articulo no tiene componentes: 'K0'");

    // The grid already holds all 5 units, so the next post passes only because the check is off.
    session.StockControlEnabled = false;
    EXPECT_EQ(post("S1", 50), "") << "without stock control nothing is checked";
}

// A price of 40 against a cost of 50 is refused when the article controls stock and the document
// type moves it; dropping either condition lets the same price through.
TEST_P(PosItemEntry, PriceBelowCostIsRefusedOnlyForStockOfADocumentThatMovesIt)
{
    // Both articles are untaxed, so no ITBIS is mixed into the comparison of price and cost.
    article("F1", 40, {{"art_controla_existencia", "S"}, {"art_ind_impuesto", "N"}});
    stock("F1", 10, 50);
    article("F2", 40, {{"art_ind_impuesto", "N"}});
    stock("F2", 10, 50);
    EXPECT_EQ(post("F1"), "STOP!!! Este precio no es válido para este producto.");
    EXPECT_TRUE(sale.lines.isEmpty());
    // The refused price does not stay in the entry, where the next item would find it.
    EXPECT_DOUBLE_EQ(sale.entry.price, 0);
    EXPECT_EQ(post("F2"), "") << "an article without stock control";
    state.docTypeAffectsStock = false;
    EXPECT_EQ(post("F1"), "") << "a document type that does not move stock";
}

TEST_P(PosItemEntry, QuantityAndPriceLimits)
{
    article("N1", 100, {{"art_ind_facturable", "N"}});
    article("Z1", 0);
    // Priced at zero like Z1, but generic, so the price is asked for instead of being refused.
    article("G1", 0, {{"art_ind_generico", "S"}});
    EXPECT_EQ(post("N1"), "STOP!!! Este artículo no puede ser facturado.");
    EXPECT_EQ(post("Z1"), "El precio debe ser mayor que cero(0)");
    sale.entry.articleCode = "G1";
    // Called directly because post() returns just the refusal's text, and a missing price is an
    // outcome and not a refusal.
    EXPECT_EQ(PostEntryLine(ctx(), sale, state, -1, false).outcome, PostOutcome::NeedsPrice)
        << "a generic article waits for its price";
    state.maxLineQuantity = 10;
    EXPECT_EQ(post("A1", 11), "STOP!!! Esta cantidad no es válida. Por favor, revise y trate nuevamente.");
    sale.entry.price = 1000;
    state.maxLinePrice = 500;
    // Checks the typed price by itself, without posting: 1000 is over the limit of 500.
    EXPECT_EQ(refusalOf([&] { CheckEntryPrice(sale, state); }),
              "STOP!!! Este precio no es válido. Por favor, revise y trate nuevamente.");
    // Cleared last, so that the checks above run with a drawer in place.
    sale.header.drawerCode.clear();
    EXPECT_EQ(post("A1"), "Debe especificar una caja.");
}

// Posting into row 0 must swap the line where it stands, with the grid still at two lines.
TEST_P(PosItemEntry, EditingARowReplacesItAndKeepsItsComment)
{
    ASSERT_EQ(post("A1"), "");
    ASSERT_EQ(post("O'1"), "");
    sale.lines[0].comment = "envolver";
    sale.entry.articleCode = "A1";
    sale.entry.quantity = 3;
    const PostResult result = PostEntryLine(ctx(), sale, state, 0, false);
    EXPECT_EQ(result.outcome, PostOutcome::Posted);
    ASSERT_EQ(sale.lines.size(), 2);
    EXPECT_DOUBLE_EQ(sale.lines[0].quantity, 3);
    // The entry was given no comment, so this one can only have been carried over from the
    // replaced row.
    EXPECT_EQ(sale.lines[0].comment, "envolver");
    EXPECT_EQ(sale.totals.total, sale.lines[0].net + sale.lines[1].net);
    // 3 x 100 + 50 = 350; had the old line still counted, the total would be 450.
    EXPECT_EQ(sale.totals.total, Money::fromWhole(350));
}

TEST_P(PosItemEntry, RecalculationRefreshesCostsAndListsShortStock)
{
    article("S1", 100, {{"art_controla_existencia", "S"}});
    stock("S1", 5, 20);
    article("K1", 300, {{"art_controla_existencia", "S"}, {"art_ind_ensamblado", "S"}});
    stock("K1", 100, 0);
    article("C1", 10, {{"art_controla_existencia", "S"}});
    stock("C1", 3, 15);
    insert("articulos_ensamblados", {"cia_codigo", "tpi_codigo", "art_codigo", "art_codigo_componente", "art_cantidad"},
           {"01", "T1", "K1", "C1", 2});
    // S1 is sold by itself and is also a component of K1, so its cost of 20 is expected in both
    // lines.
    insert("articulos_ensamblados", {"cia_codigo", "tpi_codigo", "art_codigo", "art_codigo_componente", "art_cantidad"},
           {"01", "T1", "K1", "S1", 1});
    ASSERT_EQ(post("S1", 4), "");
    ASSERT_EQ(post("K1", 1), "");
    // Spoiled on purpose: the 20 expected later can only come from a fresh read during
    // recalculation.
    sale.lines[0].unitCost = 0;
    sale.header.globalDiscountPercent = 10;
    const QStringList messages = Recalcular(ctx(), sale, state);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_DOUBLE_EQ(sale.lines[0].unitCost, 20);
    // 2 x 15 + 1 x 20 = 50 for one K1.
    EXPECT_DOUBLE_EQ(sale.lines[1].unitCost, 2 * 15 + 1 * 20);
    EXPECT_EQ(state.shortStockArticles, QStringList{}) << "C1: 2 x 1 of 3; S1: 4 of 5";
    // Changed in the grid itself, because posting these quantities would run into the stock check.
    // Recalculation lists the short articles in the state instead of throwing.
    sale.lines[0].quantity = 6;
    sale.lines[1].quantity = 2;
    Recalcular(ctx(), sale, state);
    EXPECT_EQ(state.shortStockArticles, (QStringList{"S1", "C1"})) << "S1: 6 of 5; C1: 2 x 2 of 3";
    // The global discount becomes the line's own percentage.
    EXPECT_DOUBLE_EQ(sale.lines[0].discountPercent, 10);
    EXPECT_EQ(sale.totals.total, sale.lines[0].net + sale.lines[1].net);
}

// At a location that issues fiscal receipts a taxed article's counter price holds
// its ITBIS whether prices are transparent or not: the line carries the ITBIS inside
// the price, the customer pays quantity x price, and "Recalcular" with a global
// discount takes the discount off that amount, never adding the ITBIS on top. At a
// location without fiscal receipts the price is the line's amount, without ITBIS.
TEST_P(PosItemEntry, TheCounterPriceHoldsItsItbisBeforeAndAfterAGlobalDiscount)
{
    article("P250", 250);
    article("P320", 320);
    struct Case {
        const char* name;
        bool transparent;
        bool issuesNcf;
        // Three amounts separated by blanks, in the order in which itbisOf joins them.
        const char* itbis;  // of P250, P320 and the sale as rung up
        const char* total;
        const char* discountedItbis;  // after "Recalcular" with 10 %
        const char* discountedTotal;
    };
    // 250 / 1.18 = 211.86, ITBIS 38.14; 320 / 1.18 = 271.19, ITBIS 48.81. With 10 %
    // off, the lines are 225.00 and 288.00: 18 % of the discounted amounts without
    // ITBIS (190.67 and 244.07) is 34.32 and 43.93, and the first line's missing cent
    // goes into its ITBIS.
    const Case cases[] = {
        {"transparent ITBIS", true, true, "38.14 48.81 86.95", "570.00", "34.33 43.93 78.26", "513.00"},
        {"prices not transparent", false, true, "38.14 48.81 86.95", "570.00", "34.33 43.93 78.26", "513.00"},
        {"location without fiscal receipts", false, false, "0.00 0.00 0.00", "570.00", "0.00 0.00 0.00", "513.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.transparentItbis = c.transparent;
        // This switch decides whether ITBIS is taken out of the price; the expected figures are
        // the same for both values of transparentItbis.
        session.LocationIssuesNcf = c.issuesNcf;
        sale.lines.clear();
        // The case before ended with 10 %, which would otherwise already apply while these lines
        // are rung up.
        sale.header.globalDiscountPercent = 0;
        ASSERT_EQ(post("P250"), "");
        ASSERT_EQ(post("P320"), "");
        // Reads the sale anew at each call, so it serves before and after recalculation. Both
        // lines must exist, as it takes them by index.
        const auto itbisOf = [this] {
            return QStringList{sale.lines[0].itbis.toText(), sale.lines[1].itbis.toText(),
                               sale.totals.itbis.toText()}
                .join(' ');
        };
        EXPECT_EQ(itbisOf(), c.itbis);
        EXPECT_EQ(sale.totals.total.toText(), c.total);
        // The line's net includes the ITBIS: 211.86 + 38.14 = 250.00.
        EXPECT_EQ(sale.lines[0].net.toText(), "250.00");
        sale.header.globalDiscountPercent = 10;
        Recalcular(ctx(), sale, state);
        // For P250, 190.67 + 34.32 is 224.99, so its ITBIS becomes 34.33 to reach 225.00. P320
        // needs no such cent: 244.07 + 43.93 = 288.00.
        EXPECT_EQ(itbisOf(), c.discountedItbis);
        // 570.00 less 10 % is 513.00, with or without fiscal receipts.
        EXPECT_EQ(sale.totals.total.toText(), c.discountedTotal);
        EXPECT_EQ(sale.totals.total, sale.lines[0].net + sale.lines[1].net);
    }
}

// Instantiates the suite; the tests above are only patterns until this line.
QUORBIT_ON_ALL_ENGINES(PosItemEntry);

}  // namespace
