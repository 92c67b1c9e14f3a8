/*
 * Checks how an invoice line gets its price, discount, cost and amounts, and when a value typed
 * into the grid is refused, questioned or accepted. The tests seed a database and a session, put
 * an article on the first line of a shared document, change one cell and call the rule for leaving
 * it or the recalculation. A rule answers through the line it changes, a thrown Refusal and the
 * questions put to a scripted prompt, so the tests compare these together. Settings are a snapshot
 * of session and database, so they are loaded after both are prepared.
 */
#include "sales/InvoiceAmounts.h"
#include "sales/InvoiceLines.h"
#include "sales/InvoicePricing.h"
#include "session/SessionRoutinesFixture.h"

#include <functional>
#include <stdexcept>

using namespace quorbit;

namespace {

// Company 01 charging 18 % ITBIS, location 001 allowing discounts up to 15 %,
// inventory type T1, warehouse 01, and these articles:
//   A1  list 100.00, wholesale 90.00, minimum margin 10 %, warehouse costs average
//       50, last 60, standard 55, 10 in stock
//   OF  list 200.00 with two offers: from 1 unit price 180.00, from 10 units 15 %
//       discount and a 5 % minimum margin
//   UN  priced by unit: 12.00 a unit UND, 130.00 a box CAJ
// Customer O'NEIL has its own price 80.00 for A1.
class InvoicePricing : public quorbit::test::SessionRoutinesTest {
protected:
    // The base set-up comes first because the rest writes to its session and database.
    // LoadInvoiceSettings comes near the end: a test that later changes a session value or a
    // parameter row must load the settings again to see it.
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        session.CurrentInventoryType = "T1";
        session.CurrentDivision = "D1";
        session.CompanyTaxRate = 18;
        session.LocationIssuesNcf = true;
        // With this method the cost taken from the warehouse row is the average one, 50. The last
        // cost of 60 and the standard cost of 55 differ from it, so that a wrong choice would show
        // in the expected figures.
        session.CostMethod = "P";
        db().execute("UPDATE localidades SET loc_descuento_ventas = ? WHERE cia_codigo = ? AND loc_codigo = ?",
                     {15, "01", "001"});
        article("A1", 100, 90, {{"art_margen_minimo_venta", 10}});
        article("OF", 200, 200, {});
        article("UN", 12, 12, {{"art_ind_precio_unm", "S"}});
        insert("articulos_almacen",
               {"cia_codigo", "tpi_codigo", "alm_codigo", "art_codigo", "ara_costo_promedio", "ara_ultimo_costo",
                "ara_costo_estandar", "ara_existencia"},
               {"01", "T1", "01", "A1", 50, 60, 55, 10});
        // In an offer a price or discount of 0 means that the offer does not set that value. The
        // inactive offer from 20 units carries a price of 100, which no other row of OF has, so
        // taking it by mistake would be visible at once.
        offer("OF", 1, 180, 0, 0, "A");
        offer("OF", 10, 0, 15, 5, "A");
        offer("OF", 20, 100, 0, 0, "I");  // inactive
        insert("unidades_medidas_articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "unm_codigo", "art_precio"},
               {"01", "T1", "UN", "CAJ", 130});
        // The apostrophe in the customer's code is deliberate: the insert and the later lookups
        // have to carry it as a plain value.
        insert("articulo_cliente", {"cia_codigo", "clt_codigo", "art_codigo", "art_precio_pormayor"},
               {"01", "O'NEIL", "A1", 80});
        // The date must fall between 1 and 30 June 2026, the period given to the offers below;
        // outside it none of them would be found.
        doc.fac_fecha = QDate(2026, 6, 15);
        doc.customerGetsOffers = true;
        doc.settings = LoadInvoiceSettings(ctx());
        // The document needs at least one line, because line() takes the first element without
        // looking at the count.
        doc.lines << SaleLine();
    }

    void article(const QString& code, double price, double otherPrice, const QList<std::pair<QString, QVariant>>& more)
    {
        QStringList columns{"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_estado", "art_precio",
                            "art_otro_precio", "unm_codigo", "art_ind_impuesto", "art_controla_existencia"};
        QVariantList values{"01", "T1", code, "ARTICULO " + code, "A", price, otherPrice, "UND", "S", "S"};
        // The extra columns are appended to the fixed ones, not merged with them, so a caller may
        // name only columns missing from the list above. Column and value are added in pairs to
        // keep both lists in step.
        for (const auto& [column, value] : more) {
            columns << column;
            values << value;
        }
        insert("articulos", columns, values);
    }

    void offer(const QString& code, double threshold, double price, double discount, double margin,
               const QString& state)
    {
        // The dates are fixed to the whole of June 2026, so a test that prices an offer must use a
        // document date in that month.
        insert("oferta_articulo",
               {"cia_codigo", "art_codigo", "fecha_inicio", "fecha_fin", "cantidad_vendida", "estado", "precio",
                "porciento_descuento", "margen_minimo_venta"},
               {"01", code, QDate(2026, 6, 1), QDate(2026, 6, 30), threshold, state, price, discount, margin});
    }

    // The article must exist in the session's current inventory type, as the result is
    // dereferenced directly. The row is read at each call, so an UPDATE made by a test is seen by
    // the next call.
    Row articleRow(const QString& code) { return *ArticleRow(ctx(), code); }

    // The line is looked up at each use, so the result stays right after a test replaces the
    // document or appends lines. A reference kept across such a change would not.
    SaleLine& line() { return doc.lines[0]; }

    // Enters the article on the line as the grid does: price proposal, stock and
    // cost, net price.
    void enter(const QString& code, double quantity = 0)
    {
        // The line is not cleared first, so whatever it held before stays until the rules below
        // overwrite it. Tests that need a fresh line assign SaleLine() themselves; the one on a
        // line's own cost relies on the leftovers.
        line().alm_codigo = "01";
        line().art_codigo = code;
        line().quantity = quantity;
        const Row a = articleRow(code);
        line().stockControlled = a.flag("art_controla_existencia");
        line().taxable = a.flag("art_ind_impuesto");
        PriceOnArticleEntry(ctx(), doc, 0, a, true);
        // The null last argument means that no function for the cost of assembled articles is
        // given; the test on currencies passes one.
        ReadLineStockAndCost(ctx(), doc, 0, a, nullptr);
    }

    // Runs a rule that may refuse; the refusal's text, or "" when it passed.
    QString refusalOf(const std::function<void()>& rule)
    {
        // Just Refusal is turned into text. Another exception, such as the logic_error for a
        // question inside a transaction, passes through and fails the test instead of looking like
        // a refusal.
        try {
            rule();
        } catch (const Refusal& refusal) {
            return refusal.text();
        }
        return {};
    }

    // Each test gets a new fixture and so a new document, but the cases looped over inside one
    // test share it. Such a loop must set again whatever an earlier case may have changed.
    SaleDocument doc;
};

// With one unit OF reaches the offer from 1 but not the one from 10, so 180 replaces the list
// price of 200; a customer without offers keeps 200. The customer's 7.5 % lands in the discount
// and leaves the price at 100.
TEST_P(InvoicePricing, ArticleEntryProposesListOfferAndCustomerPrices)
{
    struct Case {
        const char* name;
        QString article;
        PriceType priceType;
        QString customer;
        bool getsOffers;
        double customerDiscount;
        double price, discount, firstProposed;
    };
    const Case cases[] = {
        {"retail list price", "A1", PriceType::Retail, "C1", true, 0, 100, 0, 100},
        {"wholesale price", "A1", PriceType::Wholesale, "C1", true, 0, 90, 0, 90},
        // The customer's price replaces the proposal; the first proposed price stays
        // the list price (the code holds a quote).
        {"customer price", "A1", PriceType::Wholesale, "O'NEIL", true, 0, 80, 0, 90},
        {"customer discount on a line without one", "A1", PriceType::Retail, "C1", true, 7.5, 100, 7.5, 100},
        {"offer price from one unit", "OF", PriceType::Retail, "C1", true, 0, 180, 0, 180},
        {"customer without offers", "OF", PriceType::Retail, "C1", false, 0, 200, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.priceType = c.priceType;
        doc.clt_codigo = c.customer;
        doc.customerGetsOffers = c.getsOffers;
        doc.customerDiscount = c.customerDiscount;
        // A fresh line drops the price and discount of the previous case, which could otherwise
        // pass for a result of this one.
        line() = SaleLine();
        enter(c.article, 1);
        EXPECT_DOUBLE_EQ(line().price, c.price);
        EXPECT_DOUBLE_EQ(line().discountPercent, c.discount);
        EXPECT_DOUBLE_EQ(line().firstProposedPrice, c.firstProposed);
    }
}

// The articles of many lines read at once: by trimmed code, each once, only those of
// the company and inventory type in use, past the statement's chunk of codes.
TEST_P(InvoicePricing, ArticlesOfManyLinesAreReadTogether)
{
    // Five codes give two rows: the padded and the plain A1 fall together under the trimmed code,
    // and the unknown and the empty code yield no entry rather than an empty row.
    const QHash<QString, Row> some = ArticleRows(ctx(), {" A1 ", "OF", "A1", "NOPE", ""});
    EXPECT_EQ(some.size(), 2);
    EXPECT_DOUBLE_EQ(some.value("A1").number("art_precio"), 100);
    EXPECT_DOUBLE_EQ(some.value("OF").number("art_precio"), 200);
    EXPECT_TRUE(ArticleRows(ctx(), {}).isEmpty());

    session.CurrentInventoryType = "T2";
    EXPECT_TRUE(ArticleRows(ctx(), {"A1"}).isEmpty());
    // The type must be put back before the articles below are read, since article() stores them
    // under T1 and the lookup filters by the session's type.
    session.CurrentInventoryType = "T1";

    QStringList many;
    // The codes run from M0000 to M1202 and the even ones exist, which makes 602 articles. The
    // last code asked for is an existing one, so losing the final, partly filled chunk would show.
    for (int i = 0; i < 1203; ++i) {
        const QString code = QString("M%1").arg(i, 4, 10, QChar('0'));
        if (i % 2 == 0)
            article(code, i, i, {});
        many << code;
    }
    const QHash<QString, Row> found = ArticleRows(ctx(), many);
    EXPECT_EQ(found.size(), 602);
    EXPECT_DOUBLE_EQ(found.value("M1202").number("art_precio"), 1202);
    EXPECT_FALSE(found.contains("M1201"));
}

// The active offer with the highest threshold not above the quantity wins: 12 and 25 units take
// the one from 10, 5 units the one from 1. Only what the offer sets is replaced, so 12 units keep
// the price of 200 and get 15 %, while 5 units get 180 and keep their 5 %.
TEST_P(InvoicePricing, OffersFollowTheQuantity)
{
    struct Case {
        const char* name;
        bool getsOffers;
        double quantity;
        double price, discount, offerMargin;
    };
    const Case cases[] = {
        {"12 units take the offer from 10", true, 12, 200, 15, 5},
        {"5 units take the offer from 1", true, 5, 180, 5, 0},  // the customer's 5 % stays
        {"an inactive offer of a higher threshold is ignored", true, 25, 200, 15, 5},
        {"a customer without offers gets none", false, 12, 200, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.customerGetsOffers = c.getsOffers;
        line() = SaleLine();
        line().art_codigo = "OF";
        line().price = 200;
        line().discountPercent = 5;  // a customer discount
        line().quantity = c.quantity;
        PriceOnQuantityLeave(ctx(), doc, 0, articleRow("OF"));
        EXPECT_DOUBLE_EQ(line().price, c.price);
        EXPECT_DOUBLE_EQ(line().discountPercent, c.discount);
        // The margin lives on the document, which is not rebuilt between the cases. The expected 0
        // after a case that left 5 therefore also shows that the rule resets it when the offer has
        // no margin or no offer applies.
        EXPECT_DOUBLE_EQ(doc.offerMinimumMargin, c.offerMargin);
    }
}

// An offer with neither price nor discount takes a customer discount away.
TEST_P(InvoicePricing, OfferWithoutPriceOrDiscountRemovesTheDiscount)
{
    // Compare the offer of OF at 180, which sets a price and leaves the customer's 5 % alone. Here
    // both values are 0, so the price stays at 100 and the discount is what changes.
    offer("A1", 1, 0, 0, 0, "A");
    line().art_codigo = "A1";
    line().price = 100;
    line().discountPercent = 5;
    line().quantity = 2;
    PriceOnQuantityLeave(ctx(), doc, 0, articleRow("A1"));
    EXPECT_DOUBLE_EQ(line().price, 100);
    EXPECT_DOUBLE_EQ(line().discountPercent, 0);
}

// The last argument of PriceOnUnitLeave is the unit the cell held when it was entered. The price
// is looked up when that differs from the unit now on the line.
TEST_P(InvoicePricing, FixedPriceAndUnitPrices)
{
    db().execute("UPDATE articulos SET art_modificar_precio = ? WHERE art_codigo = ?", {"N", "A1"});
    line().art_codigo = "A1";
    line().price = 75;
    line().quantity = 1;
    PriceOnQuantityLeave(ctx(), doc, 0, articleRow("A1"));
    EXPECT_DOUBLE_EQ(line().price, 100) << "a price that may not be changed goes back to the list price";

    line() = SaleLine();
    line().art_codigo = "UN";
    line().unm_codigo = "CAJ";
    line().price = 12;
    // The line already says CAJ and so does the entered unit, so 12 stays although a box has a
    // price of 130. This keeps a price typed by hand when the user merely passes through the cell.
    PriceOnUnitLeave(ctx(), doc, 0, articleRow("UN"), "CAJ");
    EXPECT_DOUBLE_EQ(line().price, 12) << "same unit as when entered, price kept";
    PriceOnUnitLeave(ctx(), doc, 0, articleRow("UN"), "UND");
    EXPECT_DOUBLE_EQ(line().price, 130);
    // UN has no price for PAQ, so the 130 of the box must not survive the change of unit; the
    // price falls to 0.
    line().unm_codigo = "PAQ";
    PriceOnUnitLeave(ctx(), doc, 0, articleRow("UN"), "CAJ");
    EXPECT_DOUBLE_EQ(line().price, 0) << "no price in that unit";
}

// Leaving the price cell. A1 costs 50 (average); its minimum at 10 % margin is 55.
TEST_P(InvoicePricing, PriceChecks)
{
    // The answers are queued before the rule runs, and an empty question means that none may be
    // asked. priceAfter is compared after a refusal too, because the rule resets the price to 0
    // before it throws.
    struct Case {
        const char* name;
        double price;
        std::function<void(SaleDocument&)> setUp;
        std::vector<bool> answers;
        QString refusal;
        QString question;
        double priceAfter;
        bool marked;
    };
    const QString belowMinimum = "Precio por debajo del mínimo. Desea continuar de todos modos?";
    const QString discountQuestion = "Descuento no válido. Desea continuar de todos modos?";
    const auto none = [](SaleDocument&) {};
    // The two limits treat equality differently: a price equal to the cost of 50 is refused, while
    // one equal to the minimum of 55 passes. With discount over price, 90 against the first
    // proposed 100 counts as a 10 % discount, which needs an answer at a user maximum of 0 and
    // none at 10.
    const Case cases[] = {
        {"price above the minimum", 60, none, {}, "", "", 60, false},
        {"price of 0", 0, none, {}, "El precio debe ser mayor que cero(0).", "", 0, false},
        {"below cost", 49.99, none, {}, "El precio debe ser mayor que el costo.!", "", 0, false},
        {"equal to the cost", 50, none, {}, "El precio debe ser mayor que el costo.!", "", 0, false},
        {"below the minimum, accepted", 54.99, none, {true}, "", belowMinimum, 54.99, true},
        {"below the minimum, refused", 54.99, none, {false},
         "STOP!!! Precio de venta no válido. Verifique margen mínimo.", belowMinimum, 0, false},
        {"at the minimum", 55, none, {}, "", "", 55, false},
        {"billing margin: no question, no mark", 54.99,
         [](SaleDocument& d) { d.settings.billingMargin = 1; }, {}, "", "", 54.99, false},
        {"related party passes cost and minimum", 10,
         [](SaleDocument& d) { d.customerIsRelatedParty = true; }, {}, "", "", 10, false},
        // Discount over the price: user maximum 0, first proposed price 100.
        {"price below the proposal, accepted", 90,
         [](SaleDocument& d) { d.settings.discountOverPrice = true; }, {true}, "", discountQuestion, 90, true},
        {"price below the proposal, refused", 90,
         [](SaleDocument& d) { d.settings.discountOverPrice = true; }, {false}, "STOP!!!", discountQuestion, 0,
         false},
        {"within the user's maximum discount", 90,
         [](SaleDocument& d) {
             d.settings.discountOverPrice = true;
             d.settings.userMaximumDiscount = 10;
         },
         {}, "", "", 90, false},
        {"re-issue: no checks", 10, [](SaleDocument& d) { d.mode = InvoiceMode::Reissue; }, {}, "", "", 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole document is rebuilt because the set-ups change its settings, mode and
        // customer; a related party left over from one case would let the next one pass.
        doc = SaleDocument();
        doc.fac_fecha = QDate(2026, 6, 15);
        doc.settings = LoadInvoiceSettings(ctx());
        doc.lines << SaleLine();
        c.setUp(doc);
        enter("A1", 1);
        // The price is typed after enter(), which has by then stored the cost of 50 and the first
        // proposed price of 100 that the check compares it with.
        line().price = c.price;
        prompt.clear();
        for (bool answer : c.answers)
            prompt.queueAnswer(answer);
        EXPECT_EQ(refusalOf([&] { CheckPriceLeave(ctx(), doc, 0); }), c.refusal);
        EXPECT_EQ(prompt.questions.join("|"), c.question);
        EXPECT_DOUBLE_EQ(line().price, c.priceAfter);
        EXPECT_EQ(line().outsideLimits, c.marked);
    }
}

// The rules ask outside transactions only; inside one they fail before asking.
TEST_P(InvoicePricing, NoQuestionWhileATransactionIsOpen)
{
    enter("A1", 1);
    line().price = 54.99;  // below the minimum of 55
    // The price has to be one that leads to a question. At 54.99 it lies above the cost of 50 and
    // below the minimum, so the check gets as far as asking; at 60 it would pass and nothing would
    // be thrown.
    Transaction tx(db());
    EXPECT_THROW(CheckPriceLeave(ctx(), doc, 0), std::logic_error);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// The article may be sold below cost; the commission follows the price down; a
// standard cost follows the net price.
TEST_P(InvoicePricing, CommissionAndStandardCost)
{
    db().execute("UPDATE articulos SET art_facturar_debajo_costo = ?, art_ajustar_comision = ?, art_comision = ?, "
                 "art_porciento_estandar = ? WHERE art_codigo = ?",
                 {"S", "S", 4, 40, "A1"});
    enter("A1", 1);
    line().commissionPercent = 4;
    line().price = 25;
    CheckPriceLeave(ctx(), doc, 0);
    EXPECT_TRUE(prompt.shown.isEmpty());
    // The price of 25 is a quarter of the list price of 100, so the commission of 4 becomes 1.
    // Scaling that 1 again on the second leave would give 0.25.
    EXPECT_DOUBLE_EQ(line().commissionPercent, 1);
    CheckPriceLeave(ctx(), doc, 0);
    EXPECT_DOUBLE_EQ(line().commissionPercent, 1) << "leaving the cell again does not lower it twice";
    EXPECT_DOUBLE_EQ(line().standardCostFraction, 0.4);
    // The article's 40 % gives the fraction 0.4, and 25 x 0.4 = 10 takes the place of the average
    // cost of 50 from the warehouse.
    EXPECT_DOUBLE_EQ(line().unitCost, 10);
}

// The location's limit of 15 % comes before the user's: 16 is refused without a question even when
// the user may give 20. That refusal leaves the typed discount in place, whereas a question
// answered with no sets it to 0 and sends the cursor to the price.
TEST_P(InvoicePricing, DiscountChecks)
{
    struct Case {
        const char* name;
        double userMaximum;
        double discount;
        std::vector<bool> answers;
        QString refusal;
        std::optional<LineField> cursor;
        double discountAfter;
        bool marked;
        // For accepted discounts the total is 100 less 10 %, so 90, plus 18 % ITBIS: 106.20. A
        // refused line keeps the 0.00 of a new line, since the rule throws before it computes the
        // amounts.
        const char* total;
    };
    const Case cases[] = {
        {"within both limits", 10, 10, {}, "", std::nullopt, 10, false, "106.20"},
        {"above the location's 15 %", 20, 16, {}, "Descuento no válido para esta localidad.!", std::nullopt, 16,
         false, "0.00"},
        {"above the user's maximum, accepted", 5, 10, {true}, "", std::nullopt, 10, true, "106.20"},
        {"above the user's maximum, refused", 5, 10, {false}, "STOP!!!", LineField::Price, 0, false, "0.00"},
        {"below 0", 5, -5, {}, "Descuento no válido para esta localidad.!", LineField::Discount, -5, false, "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.settings.userMaximumDiscount = c.userMaximum;
        doc.documentIssuesNcf = true;
        line() = SaleLine();
        line().art_codigo = "A1";
        line().taxable = true;
        line().quantity = 1;
        // The net price is set by hand because this test does not go through enter().
        line().price = line().netPrice = 100;
        line().discountPercent = c.discount;
        prompt.clear();
        for (bool answer : c.answers)
            prompt.queueAnswer(answer);
        std::optional<LineField> cursor;
        QString refusal;
        // The refusal is caught here and not by refusalOf(), because the field it points to is
        // compared as well as its text.
        try {
            CheckDiscountLeave(ctx(), doc, 0);
        } catch (const Refusal& r) {
            refusal = r.text();
            cursor = LineFieldOfFocus(r.focus());
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(cursor, c.cursor);
        EXPECT_DOUBLE_EQ(line().discountPercent, c.discountAfter);
        EXPECT_EQ(line().outsideLimits, c.marked);
        EXPECT_EQ(line().total, Money::parse(c.total));

        // The re-issue mode takes the discount without a refusal or a question and
        // never marks the line outside its limits.
        SCOPED_TRACE("re-issue");
        doc.mode = InvoiceMode::Reissue;
        line().discountPercent = c.discount;
        // The first pass may have marked the line, so the mark is cleared; otherwise an old one
        // would look as if the re-issue mode had set it.
        line().outsideLimits = false;
        prompt.clear();
        EXPECT_EQ(refusalOf([&] { CheckDiscountLeave(ctx(), doc, 0); }), "");
        EXPECT_TRUE(prompt.shown.isEmpty());
        EXPECT_DOUBLE_EQ(line().discountPercent, c.discount);
        EXPECT_FALSE(line().outsideLimits);
        // The document is kept for the next case, which expects the limits of the standard mode to
        // apply.
        doc.mode = InvoiceMode::Standard;
    }
}

// Grid amounts are in the invoice's currency: the warehouse cost (company currency)
// is divided by the rate once, when it enters the line, and every check compares
// like with like.
TEST_P(InvoicePricing, CostsAreConvertedOnceIntoTheInvoiceCurrency)
{
    doc.exchangeRate = 2;  // 2 company-currency units per invoice-currency unit
    enter("A1", 1);
    // The average cost of 50 divided by the rate of 2 gives 25. The stock is a quantity and not an
    // amount, so it stays at 10.
    EXPECT_DOUBLE_EQ(line().unitCost, 25);
    EXPECT_DOUBLE_EQ(line().stock, 10);

    line().price = 24;
    EXPECT_EQ(refusalOf([&] { CheckPriceLeave(ctx(), doc, 0); }), "El precio debe ser mayor que el costo.!")
        << "below the converted cost even though 24 x 2 is above the warehouse cost";
    // The refusal above has set the price to 0, so it is typed again. Against an unconverted cost
    // of 50 this 28 would be refused; against 25 it passes both the cost and the minimum.
    line().price = 28;
    EXPECT_EQ(refusalOf([&] { CheckPriceLeave(ctx(), doc, 0); }), "");
    EXPECT_TRUE(prompt.questions.isEmpty()) << "28 is above the minimum 27.50 of the converted cost";

    // The recalculation's refresh converts the same way, and does not convert twice.
    RecalculationResult result = Recalculate(ctx(), doc, true, nullptr);
    EXPECT_DOUBLE_EQ(line().unitCost, 25);
    EXPECT_EQ(result.totals.cost, Money::parse("25"));
    // A refresh that divided the cost already on the line, instead of starting from the company
    // currency again, would give 12.50 here.
    result = Recalculate(ctx(), doc, true, nullptr);
    EXPECT_DOUBLE_EQ(line().unitCost, 25);

    // An assembled article's cost is converted too.
    db().execute("UPDATE articulos SET art_ind_ensamblado = ? WHERE art_codigo = ?", {"S", "A1"});
    // For an assembled article the cost comes from the function passed in and not from the
    // warehouse's average: 30 / 2 = 15.
    ReadLineStockAndCost(ctx(), doc, 0, articleRow("A1"), [](const QString&, const QString&) { return 30.0; });
    EXPECT_DOUBLE_EQ(line().unitCost, 15);
    Recalculate(ctx(), doc, true, [](const QString&, const QString&) { return 30.0; });
    EXPECT_DOUBLE_EQ(line().unitCost, 15);

    // A rate found as the inverse pair counts invoice units per company unit: the cost
    // is multiplied by it.
    doc.rateOperator = "/";
    // The rate of 0.5 with this operator says the same as 2 without it, so the results must agree:
    // 30 x 0.5 = 15 and 50 x 0.5 = 25.
    doc.exchangeRate = 0.5;
    Recalculate(ctx(), doc, true, [](const QString&, const QString&) { return 30.0; });
    EXPECT_DOUBLE_EQ(line().unitCost, 15);
    EXPECT_DOUBLE_EQ(CostInInvoiceCurrency(50, doc), 25);
    // Multiplying by a rate of 0 would make the cost 0 and let nearly any price through the cost
    // check, so the cost is returned unchanged.
    doc.exchangeRate = 0;
    EXPECT_DOUBLE_EQ(CostInInvoiceCurrency(50, doc), 50) << "no rate: the cost as it stands";
}

// Twelve units of A1 against 10 in stock make the shortage. OF is on the second line to show that
// the list names the short article alone, and that both lines count in the gross amount: 12 x 100
// + 1 x 200 = 1400.
TEST_P(InvoicePricing, RecalculationListsLinesWithoutStock)
{
    session.StockControlEnabled = true;
    // The settings loaded by SetUp() still hold the earlier stock control value, so they are
    // loaded again after the session has changed.
    doc.settings = LoadInvoiceSettings(ctx());
    enter("A1", 12);  // 10 in stock
    line().netPrice = line().price;
    doc.lines << SaleLine();
    doc.lines[1].alm_codigo = "01";
    doc.lines[1].art_codigo = "OF";  // no stock row
    doc.lines[1].quantity = 1;
    doc.lines[1].price = 200;

    RecalculationResult result = Recalculate(ctx(), doc, true, nullptr);
    EXPECT_EQ(result.outOfStock, QStringList{"A1"});
    EXPECT_EQ(result.messages, QStringList{"El o los productos siguientes no tienen existencia: A1"});
    EXPECT_EQ(result.totals.gross, Money::parse("1400"));

    struct Variant {
        const char* name;
        std::function<void()> change;
    };
    // Each variant lifts one condition of the same shortage, which shows that any one of them is
    // enough. The last one sets the quantity to exactly the 10 in stock: equality is not a
    // shortage.
    const Variant passing[] = {
        {"back orders allowed", [&] { doc.settings.backorderAllowed = true; }},
        {"delivered later", [&] { line().deliveredLater = true; }},
        {"document without stock", [&] { doc.documentAffectsStock = false; }},
        {"stock control off", [&] { doc.settings.stockControlEnabled = false; }},
        {"within the stock", [&] { line().quantity = 10; }},
    };
    for (const Variant& v : passing) {
        SCOPED_TRACE(v.name);
        // The variant changes the document and the recalculation writes to its lines, so the copy
        // is put back afterwards. Without it the next variant would start from a document that
        // already passes.
        SaleDocument saved = doc;
        v.change();
        EXPECT_TRUE(Recalculate(ctx(), doc, true, nullptr).outOfStock.isEmpty());
        doc = saved;
    }
    EXPECT_TRUE(Recalculate(ctx(), doc, false, nullptr).outOfStock.isEmpty()) << "no stock check asked";
}

// A credit invoice must earn cost x (1 + ITBIS) x (1 + margin) plus the financing
// interest; below that every line is marked, unless the customer is a related party.
TEST_P(InvoicePricing, RecalculationMarksCreditInvoicesBelowTheExpectedInterest)
{
    db().execute("UPDATE articulos SET art_markup_credito = ?, art_porciento_itbis = ? WHERE art_codigo = ?",
                 {20, 18, "A1"});
    doc.creditDocument = true;
    doc.settings.interestPercent = 2;
    doc.financing.instalments = 3;
    doc.financing.initialPayment = Money::parse("10");
    enter("A1", 1);
    line().unitCost = 0;  // refreshed from the warehouse: 50
    // Expected: 50 x 1.18 x 1.20 = 70.80; interest 2 % x (70.80 - 10) x 3 = 3.648.
    struct Case {
        double price;
        bool related;
        bool marked;
    };
    // The expected total is 70.80 + 3.648 = 74.448, and the prices lie just on either side of it.
    // The related party at 60 is far below it and still stays unmarked.
    for (const Case c : {Case{74.44, false, true}, Case{74.45, false, false}, Case{60, true, false}}) {
        SCOPED_TRACE(c.price);
        line().price = c.price;
        // The same line serves the three cases, so the mark of the first one has to be removed
        // before the second is judged.
        line().outsideLimits = false;
        doc.customerIsRelatedParty = c.related;
        const RecalculationResult result = Recalculate(ctx(), doc, true, nullptr);
        EXPECT_EQ(result.expectedTotal, Money::parse("74.448"));
        EXPECT_EQ(line().outsideLimits, c.marked);
        EXPECT_EQ(result.messages.contains(
                      "Esta factura debe ser autorizada debido a que el interés es menor que el esperado!!!"),
                  c.marked);
    }
    // The advance applied to the financing counts as paid at once, as the initial does.
    doc.financing.initialPayment = Money();
    // With the initial payment at 0 the advance alone must lower the financed amount to 60.80.
    // Were it ignored, the interest would be 2 % x 70.80 x 3 = 4.248 and the total 75.048.
    doc.financing.advance = Money::parse("10");
    EXPECT_EQ(Recalculate(ctx(), doc, true, nullptr).expectedTotal, Money::parse("74.448"));
}

// A line may hold a unit other than the article's base unit UND only if a conversion row links the
// two. Without one the recalculation reports it and empties the unit instead of costing a box as a
// single unit.
TEST_P(InvoicePricing, RecalculationWithoutUnitConversion)
{
    enter("A1", 2);
    line().unm_codigo = "CAJ";
    RecalculationResult result = Recalculate(ctx(), doc, true, nullptr);
    EXPECT_EQ(result.messages, QStringList{"No ha definido las conversiones de unidades de medidas.!"});
    EXPECT_TRUE(line().unm_codigo.isEmpty());

    insert("unidades_medidas_conversion", {"unm_codigo", "unm_codigo_base", "unm_cantidad"}, {"CAJ", "UND", 12});
    // The unit was emptied by the first recalculation, so it is entered again now that a box is
    // known to hold 12. The cost is that of one box, 50 x 12, and does not depend on the quantity
    // of 2.
    line().unm_codigo = "CAJ";
    result = Recalculate(ctx(), doc, true, nullptr);
    EXPECT_TRUE(result.messages.isEmpty());
    EXPECT_DOUBLE_EQ(line().unitCost, 600) << "the cost of a box of 12";
}

// A line's cost is its own article's, taken once: an article without a warehouse row
// entered on a line that held A1 costs nothing, and a recalculation that cannot read
// the cost again starts from the cost of one base unit, whatever times it runs.
TEST_P(InvoicePricing, ALinesCostIsItsOwnArticlesOnce)
{
    insert("unidades_medidas_conversion", {"unm_codigo", "unm_codigo_base", "unm_cantidad"}, {"CAJ", "UND", 12});
    enter("A1", 1);
    EXPECT_DOUBLE_EQ(line().unitCost, 50);
    // The line is not replaced before UN is entered, so the 50 of A1 is still on it. Both cost
    // fields have to be reset for an article without a warehouse row.
    enter("UN", 1);
    EXPECT_DOUBLE_EQ(line().baseUnitCost, 0) << "UN has no warehouse row";
    EXPECT_DOUBLE_EQ(line().unitCost, 0);

    enter("A1", 1);
    line().unm_codigo = "CAJ";
    // Deleting the row after the entry leaves the base unit cost of 50 on the line as the one
    // source. Each pass must give 50 x 12 = 600; starting from the unit cost of the pass before
    // would give 7200 on the second.
    db().execute("DELETE FROM articulos_almacen WHERE art_codigo = ?", {"A1"});
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        const RecalculationResult result = Recalculate(ctx(), doc, true, nullptr);
        EXPECT_DOUBLE_EQ(line().unitCost, 600) << "a box of 12 at 50.00";
        EXPECT_EQ(result.totals.cost, Money::parse("600"));
    }
}

// Leaving the quantity cell. A1 has 10 in stock.
TEST_P(InvoicePricing, QuantityAboveTheStock)
{
    // The answers also state how many questions are expected, which the last check compares.
    // Without back orders a quantity above the stock is refused without asking; with them the user
    // decides, and a yes is recorded in soldWithoutStock.
    struct Case {
        const char* name;
        double quantity;
        bool backorders;
        std::vector<bool> answers;
        std::function<void(SaleDocument&)> setUp;
        QString refusal;
        double quantityAfter;
        bool soldWithoutStock;
    };
    const auto none = [](SaleDocument&) {};
    const Case cases[] = {
        {"within the stock", 10, false, {}, none, "", 10, false},
        {"above the stock", 11, false, {}, none, "Esta cantidad es mayor que la existencia.!", 0, false},
        {"back order accepted", 11, true, {true}, none, "", 11, true},
        {"back order refused", 11, true, {false}, none, "STOP!!!", 0, false},
        {"stock control off", 11, false, {}, [](SaleDocument& d) { d.settings.stockControlEnabled = false; }, "",
         11, false},
        {"document without stock", 11, false, {}, [](SaleDocument& d) { d.documentAffectsStock = false; }, "", 11,
         false},
        {"re-issue", 11, false, {}, [](SaleDocument& d) { d.mode = InvoiceMode::Reissue; }, "", 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = SaleDocument();
        doc.fac_fecha = QDate(2026, 6, 15);
        doc.settings = LoadInvoiceSettings(ctx());
        // The session of this fixture does not switch stock control on, so the setting is forced
        // here. The case's set-up runs after it and can switch it off again.
        doc.settings.stockControlEnabled = true;
        doc.settings.backorderAllowed = c.backorders;
        doc.lines << SaleLine();
        c.setUp(doc);
        // The article is entered with a quantity of 0, which reads the stock of 10 first; the
        // quantity is then typed as in the grid.
        enter("A1");
        line().quantity = c.quantity;
        prompt.clear();
        for (bool answer : c.answers)
            prompt.queueAnswer(answer);
        EXPECT_EQ(refusalOf([&] { CheckQuantityLeave(ctx(), doc, 0, articleRow("A1"), nullptr); }), c.refusal);
        EXPECT_DOUBLE_EQ(line().quantity, c.quantityAfter);
        EXPECT_EQ(line().soldWithoutStock, c.soldWithoutStock);
        EXPECT_EQ(prompt.questions.size(), qsizetype(c.answers.size()));
    }
}

// A policy other than the standard invoice's: values beyond a limit are refused
// without a question, the discount keeps the location's limit only, the offers are
// not looked up again for a quantity, and the ITBIS follows the article's rate.
TEST_P(InvoicePricing, RulesFollowTheItemGridPolicy)
{
    // The steps of a case run in this order: change one field of a default policy, prepare the
    // line, run the rule under that policy, check the line. No answers are queued, since none of
    // these rules may ask.
    struct Case {
        const char* name;
        std::function<void(ItemGridPolicy&)> policy;
        std::function<void()> setUp;
        std::function<void(const ItemGridPolicy&)> rule;
        QString refusal;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a quantity above the stock is refused even with back orders",
         [](ItemGridPolicy& p) { p.stock = LimitBreach::Refuse; },
         [&] {
             doc.settings.backorderAllowed = true;
             enter("A1");
             line().quantity = 11;
         },
         [&](const ItemGridPolicy& p) { CheckQuantityLeave(ctx(), doc, 0, articleRow("A1"), nullptr, p); },
         "Esta cantidad es mayor que la existencia.!",
         [&] {
             EXPECT_DOUBLE_EQ(line().quantity, 0);
             EXPECT_FALSE(line().soldWithoutStock);
         }},
        {"a price below the minimum is refused", [](ItemGridPolicy& p) { p.minimumPrice = LimitBreach::Refuse; },
         [&] {
             enter("A1", 1);
             line().price = 54.99;
         },
         [&](const ItemGridPolicy& p) { CheckPriceLeave(ctx(), doc, 0, p); },
         "STOP!!! Precio de venta no válido. Verifique margen mínimo.",
         [&] {
             EXPECT_DOUBLE_EQ(line().price, 0);
             EXPECT_FALSE(line().outsideLimits);
         }},
        {"a discount beyond the user's maximum within the location's",
         [](ItemGridPolicy& p) { p.discountLimit = DiscountLimit::Location; },
         [&] {
             doc.settings.userMaximumDiscount = 5;
             line().art_codigo = "A1";
             line().quantity = 1;
             line().price = line().netPrice = 100;
             line().discountPercent = 10;
         },
         [&](const ItemGridPolicy& p) { CheckDiscountLeave(ctx(), doc, 0, p); }, "",
         [&] {
             EXPECT_DOUBLE_EQ(line().discountPercent, 10);
             EXPECT_FALSE(line().outsideLimits);
         }},
        {"offers only when the article is entered", [](ItemGridPolicy& p) { p.offersOnQuantity = false; },
         [&] {
             line().art_codigo = "OF";
             // Under the standard policy 12 units would take the offer from 10, which leaves the
             // price at 200 but raises the discount to 15. The discount staying at 5 is thus what
             // shows that no offer was looked up.
             line().price = 200;
             line().discountPercent = 5;
             line().quantity = 12;
         },
         [&](const ItemGridPolicy& p) { PriceOnQuantityLeave(ctx(), doc, 0, articleRow("OF"), p); }, "",
         [&] {
             EXPECT_DOUBLE_EQ(line().price, 200);
             EXPECT_DOUBLE_EQ(line().discountPercent, 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The set-ups reach the document through the fixture, so it is rebuilt with its line and
        // settings before they run; line() would have nothing to refer to otherwise.
        doc = SaleDocument();
        doc.fac_fecha = QDate(2026, 6, 15);
        doc.customerGetsOffers = true;
        doc.settings = LoadInvoiceSettings(ctx());
        doc.settings.stockControlEnabled = true;
        doc.lines << SaleLine();
        ItemGridPolicy policy;
        c.policy(policy);
        c.setUp();
        prompt.clear();
        EXPECT_EQ(refusalOf([&] { c.rule(policy); }), c.refusal);
        EXPECT_TRUE(prompt.questions.isEmpty()) << prompt.questions.join("|").toStdString();
        c.check();
    }
}

// The article's own ITBIS rate, under a policy that takes it, prices the line: its
// net price when the prices include the ITBIS, its ITBIS and its total; a line
// without a rate of its own takes the company's.
TEST_P(InvoicePricing, LineTaxRateByThePolicy)
{
    // The price of 118 includes the ITBIS. At 18 % the net price is 118 / 1.18 = 100 with an ITBIS
    // of 18.00; at the article's 16 % it is 118 / 1.16 with an ITBIS of 16.28. An article rate of
    // 0 counts as no rate, not as exempt.
    struct Case {
        const char* name;
        LineTaxRate rate;
        double itbisPercent;
        double netPrice;
        const char* itbis;
    };
    const Case cases[] = {
        {"the company's rate", LineTaxRate::Company, 16, 100, "18.00"},
        {"the article's rate", LineTaxRate::Article, 16, 101.724138, "16.28"},
        {"an article without a rate", LineTaxRate::Article, 0, 100, "18.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemGridPolicy policy;
        policy.taxRate = c.rate;
        doc.documentIssuesNcf = true;
        doc.settings.itbisShownApart = true;
        doc.customerPaysItbis = true;
        line() = SaleLine();
        line().art_codigo = "A1";
        line().taxable = true;
        line().quantity = 1;
        line().itbisPercent = c.itbisPercent;
        line().price = 118;
        line().netPrice = NetPrice(doc, line(), policy);
        // The exact quotient is 101.72413793..., which differs from the expected value by more
        // than this tolerance. The test therefore also fixes the net price as rounded to six
        // decimals.
        EXPECT_NEAR(line().netPrice, c.netPrice, 1e-9);
        ComputeLineAmounts(doc, line(), policy);
        EXPECT_EQ(line().itbis, Money::parse(c.itbis));
        // The recalculation runs on a copy of the line computed above and must arrive at the same
        // ITBIS, so that saving or refreshing an invoice does not alter its tax.
        SaleLine recalculated = line();
        RecalculateLineAmounts(doc, recalculated, policy);
        EXPECT_EQ(recalculated.itbis, Money::parse(c.itbis));
    }
}

// The line's cost and base quantity follow its unit; leaving the cell again does not
// multiply the cost twice.
TEST_P(InvoicePricing, QuantityInBaseUnits)
{
    insert("unidades_medidas_conversion", {"unm_codigo", "unm_codigo_base", "unm_cantidad"}, {"CAJ", "UND", 12});
    session.DefaultWarehouse = "01";
    enter("A1");
    // The warehouse is cleared after the entry, so the 01 found below can only come from the
    // session's default, filled in by the rule.
    line().alm_codigo.clear();
    line().unm_codigo = "CAJ";
    line().quantity = 0.5;
    EXPECT_FALSE(CheckQuantityLeave(ctx(), doc, 0, articleRow("A1"), nullptr));
    EXPECT_EQ(line().alm_codigo, "01");
    // Half a box of 12 makes 6 base units, while the cost is that of a whole box, 50 x 12 = 600.
    // Had the second leave started from 600, it would give 7200.
    EXPECT_DOUBLE_EQ(line().baseQuantity, 6);
    EXPECT_DOUBLE_EQ(line().unitCost, 600);
    EXPECT_FALSE(CheckQuantityLeave(ctx(), doc, 0, articleRow("A1"), nullptr));
    EXPECT_DOUBLE_EQ(line().unitCost, 600);

    line().unm_codigo = "PAQ";
    // The rule returns true when the conversion is missing and the unit has been emptied. The cost
    // then falls back to the 50 of one base unit, so the 600 of the box does not stay behind.
    EXPECT_TRUE(CheckQuantityLeave(ctx(), doc, 0, articleRow("A1"), nullptr));
    EXPECT_EQ(prompt.shown, QStringList{"No ha definido las conversiones de unidades de medidas.!"});
    EXPECT_TRUE(line().unm_codigo.isEmpty());
    EXPECT_DOUBLE_EQ(line().unitCost, 50);

    // The re-issue mode neither shows the missing conversion nor empties the unit.
    doc.mode = InvoiceMode::Reissue;
    // The unit was emptied just before, so PAQ is entered again to meet the same missing
    // conversion in the re-issue mode.
    line().unm_codigo = "PAQ";
    prompt.clear();
    EXPECT_FALSE(CheckQuantityLeave(ctx(), doc, 0, articleRow("A1"), nullptr));
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(line().unm_codigo, "PAQ");
    doc.mode = InvoiceMode::Standard;

    // An assembled article has its components checked for the base quantity.
    db().execute("UPDATE articulos SET art_ind_ensamblado = ? WHERE art_codigo = ?", {"S", "A1"});
    line().unm_codigo = "CAJ";
    // The starting value of 0 shows whether the component check was called at all. It must receive
    // 6, half a box in base units, and its Refusal has to reach the caller instead of being
    // swallowed by the rule.
    double checked = 0;
    EXPECT_THROW(CheckQuantityLeave(ctx(), doc, 0, articleRow("A1"),
                                    [&](const QString&, const QString& article, double quantity) {
                                        EXPECT_EQ(article, "A1");
                                        checked = quantity;
                                        throw Refusal("sin componentes");
                                    }),
                 Refusal);
    EXPECT_DOUBLE_EQ(checked, 6);
}

// These lookups are called directly, without a document line. Finding nothing is reported in two
// ways: the customer's price comes back as 0, while an offer or a division price comes back as an
// empty result.
TEST_P(InvoicePricing, SharedLookups)
{
    // A customer's code is compared as a value, whatever quotes it contains: O'NEIL finds his own
    // price, and text that reads like a condition is just an unknown customer.
    EXPECT_DOUBLE_EQ(CustomerArticlePrice(ctx(), "O'NEIL", "A1"), 80);
    EXPECT_DOUBLE_EQ(CustomerArticlePrice(ctx(), "' OR 1=1 --", "A1"), 0);

    const auto offer = FindArticleOffer(ctx(), "01", "OF", QDate(2026, 6, 15), QDate(2026, 6, 15), 12);
    ASSERT_TRUE(offer.has_value());
    EXPECT_DOUBLE_EQ(offer->discountPercent, 15);
    EXPECT_EQ(offer->price, Money());
    EXPECT_DOUBLE_EQ(offer->minimumMargin, 5);
    // The offers end on 30 June, so one day later the same article and quantity find none.
    EXPECT_FALSE(FindArticleOffer(ctx(), "01", "OF", QDate(2026, 7, 1), QDate(2026, 7, 1), 12).has_value());

    insert("precio_articulo_division", {"cia_codigo", "div_codigo", "tpi_codigo", "art_codigo", "id_articulo", "art_precio"},
           {"01", "D1", "T1", "A1", 1, 95});
    const auto division = FindDivisionPrice(ctx(), "A1");
    ASSERT_TRUE(division);
    EXPECT_EQ(division->money("art_precio"), Money::parse("95"));
    // The division is not an argument but is read from the session, so changing it there is enough
    // to make the price of D1 disappear.
    session.CurrentDivision = "D2";
    EXPECT_FALSE(FindDivisionPrice(ctx(), "A1"));
}

// A session without a user gets no price or delete rights; a user gets his own.
TEST_P(InvoicePricing, SettingsOfTheUser)
{
    insert("parametros_fac", {"cia_codigo", "par_margen_facturacion", "par_descuento_sobre_precio",
                              "par_transparentar_itbis", "par_porciento_interes"},
           {"01", 0, "S", "S", 2.5});
    // No user is set yet, so the rights are off and the maximum discount is 0, while the company's
    // parameters are read all the same. The tax rate of 18 comes from the session and not from the
    // inserted row.
    InvoiceSettings settings = LoadInvoiceSettings(ctx());
    EXPECT_FALSE(settings.userMayChangePrices);
    EXPECT_FALSE(settings.userMayDeleteItems);
    EXPECT_DOUBLE_EQ(settings.userMaximumDiscount, 0);
    EXPECT_TRUE(settings.discountOverPrice);
    EXPECT_TRUE(settings.itbisShownApart);
    EXPECT_DOUBLE_EQ(settings.interestPercent, 2.5);
    EXPECT_DOUBLE_EQ(settings.companyTaxRate, 18);

    insert("usuarios", {"cia_codigo", "usr_codigo", "usr_modifica_precio", "usr_borra_item", "usr_descuento_venta"},
           {"01", "ANA", "S", "N", 12});
    session.CurrentUser = "ANA";
    // The settings already loaded do not follow the session, so they are loaded again for the new
    // user. Each right is read from its own column: ANA may change prices but not delete items.
    settings = LoadInvoiceSettings(ctx());
    EXPECT_TRUE(settings.userMayChangePrices);
    EXPECT_FALSE(settings.userMayDeleteItems);
    EXPECT_DOUBLE_EQ(settings.userMaximumDiscount, 12);
}

// The TEST_P bodies above run only once the suite is instantiated with parameters, and no other
// line here does that. It has to follow the fixture's definition.
QUORBIT_ON_ALL_ENGINES(InvoicePricing);

}  // namespace
