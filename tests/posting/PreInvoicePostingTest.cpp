/*
 * Checks that posting a pre-invoice marks it as authorised, writes its inventory document and
 * takes the goods out of stock, or refuses and changes nothing. A test writes a header and its
 * lines, then reads and posts them inside one transaction, and compares the header, the inventory
 * rows and the stock on hand. Refusals arrive as UserError, whose text is part of what is checked.
 * Cases in a loop share one database, so each takes a new number and the stock figures after the
 * loop add up what its posted cases took.
 */
#include "posting/PreInvoicePosting.h"

#include "posting/InvoicePostingFixture.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Pre-invoices of type PF, here one that takes its goods out of stock ('S'), in
// warehouse 01 of the sample (articles 0001-0012 with 100 on hand each).
class PreInvoicePosting : public InvoicePostingTest {
protected:
    // The base set-up must come first: the update changes a row that has to be there already, and
    // on a missing row it would do nothing without an error.
    void SetUp() override
    {
        InvoicePostingTest::SetUp();
        db().execute("UPDATE tipos_documentos SET tdo_afecta_existencia = 'S', tdo_entrada_salida = 'S' "
                     "WHERE tdo_codigo = 'PF'");
    }

    // The header starts unauthorised, in cash box 01 and with a cost of 75.00. The tests rely on
    // these values to see what a posting changed and what it copied.
    void preInvoice(qint64 number)
    {
        insert("prefacturas", Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"},
                                  {"prf_codigo", number}, {"prf_fecha", QDate(2024, 3, 5)}, {"prf_costo", "75.00"},
                                  {"alm_codigo", "01"}, {"mon_codigo", "DOP"}, {"mon_tasa", 1}, {"caj_codigo", "01"},
                                  {"clt_codigo", "2"}, {"prf_indicador_autorizada", "N"}});
    }

    // The costs are fixed and don't follow the quantity: 5.00 a unit and 15.00 in total fit a line
    // of 3 only.
    void preLine(qint64 number, int item, const QString& article, double quantity, const QString& unit = "UND")
    {
        insert("prefacturas_detalle", Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"},
                                          {"prf_codigo", number}, {"dpf_item", item}, {"art_codigo", article},
                                          {"tpi_codigo", "01"}, {"alm_codigo", "01"}, {"unm_codigo", unit},
                                          {"dpf_cantidad", quantity}, {"dpf_costo_unitario", "5.00"},
                                          {"dpf_costo_total", "15.00"}});
    }

    // Posts as the pre-invoice screens do: inside a transaction of their own.
    void postPreInvoice(qint64 number, const QString& cashBox = "02")
    {
        Transaction tx(db());
        // The header and lines are read in the transaction that posts them, so a second call sees
        // the state the first one left.
        PostPreInvoiceInventory(ctx(), ReadPreInvoiceForPosting(ctx(), "PF", number), cashBox);
        tx.commit();
    }

    // Returns the text of the refusal. If the posting goes through, the test fails but goes on,
    // since googletest's fatal failures can't be used in a function that returns a value.
    // Exceptions of other types aren't caught here.
    QString preInvoiceRefusal(qint64 number)
    {
        try {
            postPreInvoice(number);
        } catch (const UserError& e) {
            // By now the exception has left postPreInvoice without a commit, and its Transaction
            // must have closed what it opened.
            EXPECT_FALSE(db().inTransaction());
            return e.text();
        }
        ADD_FAILURE() << "posted";
        return {};
    }

    std::optional<Row> header(qint64 number)
    {
        return db().row("SELECT * FROM prefacturas WHERE tdo_codigo = 'PF' AND prf_codigo = ?", {number});
    }

    // Inventory lines of pre-invoice `number`, article -> quantity.
    QMap<QString, double> inventoryLines(qint64 number)
    {
        // The map is keyed by article, so two lines of one article would show only the one read
        // last. Use it for pre-invoices with distinct articles.
        QMap<QString, double> result;
        for (const Row& r : db().rows("SELECT * FROM transacciones_inv_detalle WHERE tdo_codigo = 'PF' "
                                      "AND tri_codigo = ?",
                                      {number}))
            result.insert(r.text("art_codigo"), r.number("dti_cantidad"));
        return result;
    }

    // The condition names no warehouse, so each row of the article gets the quantity.
    void setOnHand(const QString& article, double quantity)
    {
        db().execute("UPDATE articulos_almacen SET ara_existencia = ? WHERE art_codigo = ?", {quantity, article});
    }

    // Article 0010 assembled from 2 of 0011 and 3 of 0012, and not stock-controlled itself.
    void assemble()
    {
        // Both flags matter: a plain service is also without stock control and moves nothing,
        // while this article moves because it is assembled.
        db().execute("UPDATE articulos SET art_ind_ensamblado = 'S', art_controla_existencia = 'N' "
                     "WHERE art_codigo = '0010'");
        for (const auto& [component, quantity] : {std::pair{"0011", 2}, std::pair{"0012", 3}})
            insert("articulos_ensamblados", Row{{"cia_codigo", "01"}, {"tpi_codigo", "01"}, {"art_codigo", "0010"},
                                                {"art_codigo_componente", component}, {"art_cantidad", quantity}});
    }
};

TEST_P(PreInvoicePosting, AuthorisesAndTakesTheGoodsOutOfStock)
{
    preInvoice(1);
    preLine(1, 1, "0001", 3);
    preLine(1, 2, "0002", 4);
    postPreInvoice(1);

    EXPECT_EQ(onHand("0001"), 97);
    EXPECT_EQ(onHand("0002"), 96);
    EXPECT_EQ(header(1)->text("prf_indicador_autorizada"), "S");
    // The box given to the posting replaces the 01 stored by preInvoice.
    EXPECT_EQ(header(1)->text("caj_codigo"), "02");
    const auto inv = db().row("SELECT * FROM transacciones_inv WHERE tdo_codigo = 'PF' AND tri_codigo = 1");
    ASSERT_TRUE(inv);
    EXPECT_EQ(inv->date("tri_fecha"), QDate(2024, 3, 5));
    EXPECT_EQ(inv->text("alm_codigo"), "01");
    EXPECT_EQ(inv->money("tri_costo_bruto"), Money::fromWhole(75));
    EXPECT_EQ(inv->text("mon_codigo"), "DOP");
    EXPECT_EQ(inv->text("tri_estado"), "A");
    // The parentheses keep the commas between the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(inventoryLines(1), (QMap<QString, double>{{"0001", 3}, {"0002", 4}}));
    const auto line = db().row("SELECT * FROM transacciones_inv_detalle WHERE tri_codigo = 1 AND dti_item = 2");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->date("dti_fecha"), QDate(2024, 3, 5));
    EXPECT_EQ(line->money("dti_costo_neto"), Money::fromWhole(15));
    EXPECT_EQ(line->text("dti_estado"), "A");
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(PreInvoicePosting, BlankCashBoxKeepsTheOneStored)
{
    struct Case {
        const char* cashBox;
        const char* stored;
    };
    // Spaces count as blank just like empty text. Each case has a new pre-invoice, so the 01
    // expected is the box it was created with.
    const Case cases[] = {{"03", "03"}, {"  ", "01"}, {"", "01"}};
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cashBox);
        preInvoice(++number);
        preLine(number, 1, "0001", 1);
        postPreInvoice(number, c.cashBox);
        EXPECT_EQ(header(number)->text("caj_codigo"), c.stored);
        EXPECT_EQ(header(number)->text("prf_indicador_autorizada"), "S");
    }
}

TEST_P(PreInvoicePosting, ShortStockListsEveryShortArticleAndWritesNothing)
{
    struct Case {
        const char* name;
        QList<QPair<QString, double>> lines;
        const char* shortList;
    };
    // In the first case 150 and 101 exceed the 100 on hand, and 5 doesn't. In the last, each line
    // of 60 would fit alone but together they ask for 120, and the article is named once although
    // two lines carry it.
    const Case cases[] = {
        {"two short articles in line order", {{"0003", 150}, {"0002", 5}, {"0001", 101}}, "0003; 0001"},
        // The check covers every line, not only when the first one is stock.
        {"a service first", {{"0005", 1}, {"0002", 200}}, "0002"},
        // Two lines of one article take from the same stock.
        {"one article on two lines", {{"0001", 60}, {"0002", 1}, {"0001", 60}}, "0001"},
    };
    // Turns 0005 into a service, so the second case begins with a line that needs no stock.
    db().execute("UPDATE articulos SET art_controla_existencia = 'N' WHERE art_codigo = '0005'");
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preInvoice(++number);
        int item = 0;
        for (const auto& [article, quantity] : c.lines)
            preLine(number, ++item, article, quantity);
        EXPECT_EQ(preInvoiceRefusal(number),
                  QString("Existencia insuficiente para los siguientes articulos: ") + c.shortList);
        EXPECT_EQ(header(number)->text("prf_indicador_autorizada"), "N");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_inv"), 0);
    // The sample starts with 100 in each row, so any other figure would mean that a refused
    // posting had moved stock.
    EXPECT_EQ(count("SELECT COUNT(*) FROM articulos_almacen WHERE ara_existencia <> 100"), 0);
}

TEST_P(PreInvoicePosting, EachLineDecidesWhetherItMovesStock)
{
    db().execute("UPDATE articulos SET art_controla_existencia = 'N' WHERE art_codigo IN ('0005', '0006')");
    assemble();
    struct Case {
        const char* name;
        QList<QPair<QString, double>> lines;
        QMap<QString, double> moved;  // inventory lines
    };
    // The assembled article has an inventory line under its own code, with the quantity sold. Its
    // components don't appear as lines, though the stock is taken from them.
    const Case cases[] = {
        {"a service first", {{"0005", 2}, {"0001", 3}}, {{"0001", 3}}},
        {"an assembled article after a stock one", {{"0001", 1}, {"0010", 2}}, {{"0001", 1}, {"0010", 2}}},
        {"services only", {{"0005", 2}, {"0006", 1}}, {}},
    };
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preInvoice(++number);
        int item = 0;
        for (const auto& [article, quantity] : c.lines)
            preLine(number, ++item, article, quantity);
        postPreInvoice(number);
        EXPECT_EQ(inventoryLines(number), c.moved);
        // With services only, not even an inventory header is written, but the pre-invoice is
        // still authorised.
        EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_inv WHERE tri_codigo = ?", {number}), c.moved.isEmpty() ? 0 : 1);
        EXPECT_EQ(header(number)->text("prf_indicador_autorizada"), "S");
    }
    // The first two cases took 3 and 1 of the article, which leaves 96.
    EXPECT_EQ(onHand("0001"), 96);
    EXPECT_EQ(onHand("0005"), 100);
    // The assembled article moves through its components, never its own row.
    EXPECT_EQ(onHand("0010"), 100);
    // Two of 0010 take 2 × 2 = 4 of 0011 and 2 × 3 = 6 of 0012.
    EXPECT_EQ(onHand("0011"), 96);
    EXPECT_EQ(onHand("0012"), 94);
}

TEST_P(PreInvoicePosting, StockIsCheckedAndMovedInTheArticlesUnit)
{
    // One CJ is 12 UND, the unit in which the article's stock is counted. Without the conversion,
    // 9 boxes would seem to fit into 100.
    insert("unidades_medidas_conversion", Row{{"unm_codigo", "CJ"}, {"unm_codigo_base", "UND"}, {"unm_cantidad", 12}});
    struct Case {
        const char* name;
        double boxes;
        bool refused;
    };
    const Case cases[] = {
        {"9 boxes are 108 units, more than the 100 on hand", 9, true},
        {"2 boxes are 24 units", 2, false},
    };
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preInvoice(++number);
        preLine(number, 1, "0001", c.boxes, "CJ");
        if (c.refused) {
            EXPECT_EQ(preInvoiceRefusal(number), "Existencia insuficiente para los siguientes articulos: 0001");
            continue;
        }
        postPreInvoice(number);
        const auto line = db().row("SELECT * FROM transacciones_inv_detalle WHERE tri_codigo = ?", {number});
        ASSERT_TRUE(line);
        // The inventory line holds converted units, 24 for 2 boxes, together with the article's
        // unit rather than the one on the pre-invoice.
        EXPECT_EQ(line->number("dti_cantidad"), c.boxes * 12);
        EXPECT_EQ(line->text("unm_codigo"), "UND");
    }
    // Only the 2 boxes left the stock: 100 - 24 = 76. The refused 9 took nothing.
    EXPECT_EQ(onHand("0001"), 76);

    // A unit without a conversion to the article's unit refuses before anything is written.
    preInvoice(9);
    preLine(9, 1, "0002", 1, "DOC");
    EXPECT_EQ(preInvoiceRefusal(9), "No ha definido las conversiones de unidades de medidas.");
    EXPECT_EQ(header(9)->text("prf_indicador_autorizada"), "N");
}

TEST_P(PreInvoicePosting, AssembledArticleNeedsEachComponentInStock)
{
    assemble();
    // 0012 becomes the scarce component. Four assembled articles need 4 × 3 = 12 of it and are
    // refused, while three need 9 and pass. 0011 has enough in both cases.
    setOnHand("0012", 10);
    setOnHand("0010", 0);  // the assembled article's own row holds nothing and is not asked
    struct Case {
        const char* name;
        double quantity;
        bool refused;
    };
    const Case cases[] = {
        {"4 take 12 of component 0012", 4, true},
        {"3 take 9 of it", 3, false},
    };
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preInvoice(++number);
        preLine(number, 1, "0010", c.quantity);
        // The message names the article on the line, 0010, not the component that is short.
        if (c.refused)
            EXPECT_EQ(preInvoiceRefusal(number), "Existencia insuficiente para los siguientes articulos: 0010");
        else
            postPreInvoice(number);
    }
    // Only the posting of 3 counts: 100 - 6 = 94 of 0011, and 10 - 9 = 1 of 0012.
    EXPECT_EQ(onHand("0011"), 94);
    EXPECT_EQ(onHand("0012"), 1);
}

TEST_P(PreInvoicePosting, AuthorisedPreInvoiceIsNotPostedAgain)
{
    preInvoice(1);
    preLine(1, 1, "0001", 3);
    postPreInvoice(1, "02");
    // The print after the save posts it again.
    postPreInvoice(1, "03");

    // The second call neither throws nor changes anything: the goods leave once, and the box stays
    // at 02 although 03 was passed.
    EXPECT_EQ(onHand("0001"), 97);
    EXPECT_EQ(header(1)->text("caj_codigo"), "02");
    EXPECT_EQ(inventoryLines(1), (QMap<QString, double>{{"0001", 3}}));
}

TEST_P(PreInvoicePosting, RunsOnlyInsideTheCallersTransaction)
{
    preInvoice(1);
    preLine(1, 1, "0001", 3);
    // Reading needs no transaction, only the posting does. The same rows are used for the refused
    // call and for the one below.
    const QList<Row> rows = ReadPreInvoiceForPosting(ctx(), "PF", 1);
    EXPECT_THROW(PostPreInvoiceInventory(ctx(), rows, "02"), UserError);
    EXPECT_FALSE(db().inTransaction());
    {
        Transaction tx(db());
        PostPreInvoiceInventory(ctx(), rows, "02");
        // The posting leaves the transaction open, so the caller decides. The rollback then undoes
        // the stock, the authorisation and the inventory document together.
        EXPECT_TRUE(db().inTransaction());
        tx.rollback();
    }
    EXPECT_EQ(onHand("0001"), 100);
    EXPECT_EQ(header(1)->text("prf_indicador_autorizada"), "N");
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_inv"), 0);

    // Number 2 was never written, and reading it is an error rather than an empty list.
    EXPECT_THROW(ReadPreInvoiceForPosting(ctx(), "PF", 2), UserError);
}

// A dollar pre-invoice keeps its costs in dollars (they entered its lines converted);
// the inventory counts them in pesos, at the document's rate.
TEST_P(PreInvoicePosting, ForeignCurrencyCostsEnterTheStockInTheCompanysCurrency)
{
    preInvoice(1);
    preLine(1, 1, "0001", 3);
    // Replaces the helper's peso costs. At 58.5, the 6 dollars become 351.00 pesos and the unit
    // cost of 2 becomes 117.00.
    db().execute("UPDATE prefacturas SET mon_codigo = 'USD', mon_tasa = 58.5, prf_costo = 6 WHERE prf_codigo = 1");
    db().execute("UPDATE prefacturas_detalle SET dpf_costo_unitario = 2, dpf_costo_total = 6 WHERE prf_codigo = 1");
    postPreInvoice(1);

    const auto inv = db().row("SELECT * FROM transacciones_inv WHERE tdo_codigo = 'PF' AND tri_codigo = 1");
    ASSERT_TRUE(inv);
    EXPECT_EQ(inv->money("tri_costo_bruto"), Money::parse("351.00"));
    EXPECT_EQ(inv->money("tri_costo_neto"), Money::parse("351.00"));
    // The currency is stored as pesos along with the converted costs, so amount and currency stay
    // consistent.
    EXPECT_EQ(inv->text("mon_codigo"), "DOP");
    const auto line = db().row("SELECT * FROM transacciones_inv_detalle WHERE tri_codigo = 1 AND dti_item = 1");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->money("dti_costo_unitario"), Money::parse("117.00"));
    EXPECT_EQ(line->money("dti_costo_total"), Money::parse("351.00"));
    // The rate touches costs only; the quantity taken is still 3.
    EXPECT_EQ(onHand("0001"), 97);
}

QUORBIT_ON_ALL_ENGINES(PreInvoicePosting);

}  // namespace
