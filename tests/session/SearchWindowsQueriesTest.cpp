/*
 * Runs the article and customer searches against a small set of rows and compares the codes they
 * return, in order. SetUp adds rows that differ from the wanted ones in just one respect, such as
 * company, article type or division, so a lost filter shows up as an extra code. The searches read
 * their company, article type and tax rate from the session, which some tests change between
 * calls. Later tests compare paged reads with the whole list.
 */
#include "platform/Errors.h"
#include "session/SearchWindowsQueries.h"
#include "session/SessionRoutinesFixture.h"

#include <functional>

using namespace quorbit;

namespace {

// Extends the base fixture's company 01 with articles, stock, warehouses, a second location and
// customers. The expected lists in the tests depend on these rows, so a row added here can change
// several of them.
class SearchWindowsQueries : public test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        // A4 has another type and A5 another company; both contain CEMENTO, so they appear if
        // either filter is lost. The bar code of A2 is the beginning of the one of A3, which tells
        // a whole match from a match by prefix.
        const char* articles[][6] = {
            // company, type, code, description, reference, bar code
            {"01", "T1", "A1", "CEMENTO GRIS", "REF-1", "7460001"},
            {"01", "T1", "A2", "BLOQUE DE CEMENTO 6\"", "REF-2", "7460002"},
            {"01", "T1", "A3", "VARILLA 3/8", "REF_3", "74600021"},
            {"01", "T2", "A4", "CEMENTO BLANCO", "REF-4", "7460004"},
            {"02", "T1", "A5", "CEMENTO OTRA EMPRESA", "REF-5", "7460005"},
        };
        for (const auto& a : articles)
            insert("articulos",
                   {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_referencia", "art_codigo_barra",
                    "art_precio"},
                   {a[0], a[1], a[2], a[3], a[4], a[5], 100});
        // A1 is held in two warehouses, 10 + 5.5 = 15.5, to show that stock is summed. A3 has no
        // stock row, so its sum is null.
        const char* stock[][3] = {{"AL1", "A1", "10"}, {"AL2", "A1", "5.5"}, {"AL1", "A2", "3"}};
        for (const auto& s : stock)
            insert("articulos_almacen", {"cia_codigo", "tpi_codigo", "alm_codigo", "art_codigo", "ara_existencia"},
                   {"01", "T1", s[0], s[1], s[2]});
        insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"}, {"01", "AL1", "PRINCIPAL"});
        insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"}, {"01", "AL2", "PATIO"});
        session.CurrentInventoryType = "T1";
        session.CompanyTaxRate = 18;

        // Customers have no division of their own here: it comes from their location. Location 002
        // belongs to D2, while 001 was put in D1 by the base fixture.
        insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion", "div_codigo"}, {"01", "002", "NORTE", "D2"});
        // The apostrophe in O'NEIL and the underscore in PEREZ_GOMEZ have a meaning in SQL, so
        // they show whether the typed text is taken literally. C9 repeats a name and a surname of
        // company 01 in company 02.
        const char* customers[][5] = {{"01", "C1", "PATRICK", "O'NEIL", "001"},
                                      {"01", "C2", "ANA", "PEREZ_GOMEZ", "002"},
                                      {"01", "C3", "PEDRO", "PEREZ", "001"},
                                      {"02", "C9", "PEDRO", "O'NEIL", "001"}};
        for (const auto& c : customers)
            insert("clientes", {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos", "loc_codigo", "clt_cedula"},
                   {c[0], c[1], c[2], c[3], c[4], QString("001-") + c[1]});
        insert("fiadores_clientes", {"cia_codigo", "clt_codigo", "fcl_nombre"}, {"01", "C2", "JUAN GARANTE"});
    }

    // Keeps the order of the rows, so comparing the list checks the sorting as well as the rows
    // found.
    static QStringList column(const SearchResult& result, const QString& name)
    {
        QStringList values;
        for (const Row& r : result.rows)
            values << r.text(name);
        return values;
    }
};

TEST_P(SearchWindowsQueries, ArticlesByPartOfTheirTextOrTheWholeBarCode)
{
    // Letter case is ignored and an empty text finds every article in scope. Results by
    // description are sorted by it: "cem" gives A2 (BLOQUE DE CEMENTO) before A1 (CEMENTO GRIS).
    const struct {
        ArticleSearchBy by;
        const char* text;
        QStringList expected;
    } cases[] = {
        {ArticleSearchBy::Description, "cem", {"A2", "A1"}},  // by description, company 01, type T1
        {ArticleSearchBy::Description, "6\"", {"A2"}},
        {ArticleSearchBy::Description, "", {"A2", "A1", "A3"}},
        {ArticleSearchBy::Code, "a", {"A1", "A2", "A3"}},
        {ArticleSearchBy::Reference, "ref_", {"A3"}},  // '_' is itself, not any character
        {ArticleSearchBy::BarCode, "7460002", {"A2"}},  // whole bar code only
        {ArticleSearchBy::BarCode, "746000", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(column(SearchArticles(ctx(), c.by, c.text), "art_codigo"), c.expected);
    }
    // Without a current type the search covers all types of the company: A4 joins, sorted between
    // BLOQUE and CEMENTO GRIS, while A5 stays out because it belongs to company 02.
    session.CurrentInventoryType.clear();
    EXPECT_EQ(column(SearchArticles(ctx(), ArticleSearchBy::Description, "CEMENTO"), "art_codigo"),
              QStringList({"A2", "A4", "A1"}));
}

TEST_P(SearchWindowsQueries, ArticlesCarryPriceWithTaxAndTotalStock)
{
    const SearchResult result = SearchArticles(ctx(), ArticleSearchBy::Code, "A1");
    ASSERT_EQ(result.rows.size(), 1);
    EXPECT_EQ(result.columns.first(), "cia_codigo");
    EXPECT_TRUE(result.columns.contains("art_precio_itbis"));
    EXPECT_EQ(result.columns.last(), "ara_existencia");
    // The price of 100 with 18 % tax gives 118.
    EXPECT_DOUBLE_EQ(result.rows[0].number("art_precio_itbis"), 118.0);
    EXPECT_DOUBLE_EQ(result.rows[0].number("ara_existencia"), 15.5);

    const SearchResult stock = ArticleStockByWarehouse(ctx(), "A1");
    // The order follows the warehouse codes AL1 and AL2; sorting by description would put PATIO
    // first.
    EXPECT_EQ(column(stock, "alm_descripcion"), QStringList({"PRINCIPAL", "PATIO"}));
    EXPECT_EQ(stock.columns, QStringList({"art_codigo", "art_descripcion", "art_referencia", "ara_existencia",
                                          "alm_codigo", "alm_descripcion"}));
}

TEST_P(SearchWindowsQueries, CustomersByColumnCompanyAndBranch)
{
    insert("divisiones", {"cia_codigo", "div_codigo", "descripcion"}, {"01", "D1", "SUR"});
    insert("divisiones", {"cia_codigo", "div_codigo", "descripcion"}, {"01", "D2", "NORTE"});
    // An empty company means the current one, and ALL lifts that filter, which adds C9. An empty
    // division does not filter. The name search for "%" must find nobody: as a wildcard it would
    // match every customer.
    const struct {
        const char* company;  // CustomerSearchCompany
        CustomerSearchBy by;
        const char* text;
        const char* division;
        QStringList expected;
    } cases[] = {
        {"", CustomerSearchBy::Surname, "O'NEIL", "", {"C1"}},
        {"", CustomerSearchBy::Surname, "o'neil", "", {"C1"}},
        {"ALL", CustomerSearchBy::Surname, "O'NEIL", "", {"C1", "C9"}},
        {"", CustomerSearchBy::Surname, "PEREZ", "", {"C3", "C2"}},  // by surname
        {"", CustomerSearchBy::Surname, "PEREZ_", "", {"C2"}},
        {"", CustomerSearchBy::Surname, "PEREZ", "D1", {"C3"}},
        {"", CustomerSearchBy::Surname, "PEREZ", "D2", {"C2"}},
        {"", CustomerSearchBy::Guarantor, "garante", "", {"C2"}},
        {"", CustomerSearchBy::Cedula, "001-C3", "", {"C3"}},
        {"", CustomerSearchBy::Name, "%", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        session.CustomerSearchCompany = c.company;
        EXPECT_EQ(column(SearchCustomers(ctx(), {c.by, c.text, c.division}), "clt_codigo"), c.expected);
    }
    // The last case left the company empty, so the search is back in company 01 and PEDRO appears
    // once, without C9.
    EXPECT_EQ(column(SearchCustomers(ctx(), {CustomerSearchBy::Name, "P", ""}), "clt_nombres"),
              QStringList({"PATRICK", "PEDRO"}));
    // Divisions are sorted by description, NORTE before SUR, although D1 was inserted first. The
    // braces build a result without column names, since the helper needs only the rows.
    EXPECT_EQ(column({{}, CompanyDivisions(ctx())}, "div_codigo"), QStringList({"D2", "D1"}));
}

TEST_P(SearchWindowsQueries, CustomerSearchNeedsACriterion)
{
    // Text made only of blanks counts as no criterion. The catch, unlike a plain check for a
    // throw, also lets the message be compared.
    try {
        SearchCustomers(ctx(), {CustomerSearchBy::Name, "  ", ""});
        FAIL() << "a blank search was run";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), CustomerSearchNeedsCriterion());
    }
}

TEST_P(SearchWindowsQueries, PagesFollowEachOtherInTheOrderOfTheWholeList)
{
    // Equal descriptions and surnames: the code decides their order, on every page.
    for (const char* code : {"B9", "B1", "B5"})
        insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_precio"},
               {"01", "T1", code, "CEMENTO GRIS", 100});
    for (const char* code : {"C8", "C4"})
        insert("clientes", {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos", "loc_codigo"},
               {"01", code, "LUIS", "PEREZ", "001"});
    // Each search is wrapped as a function of the page alone, so one loop can ask it for the whole
    // list and for its parts.
    const struct {
        const char* what;
        std::function<SearchResult(SearchPage)> search;
    } cases[] = {
        {"articles by description",
         [this](SearchPage page) { return SearchArticles(ctx(), ArticleSearchBy::Description, "", page); }},
        {"articles by part of the description",
         [this](SearchPage page) { return SearchArticles(ctx(), ArticleSearchBy::Description, "gris", page); }},
        {"articles by code",
         [this](SearchPage page) { return SearchArticles(ctx(), ArticleSearchBy::Code, "", page); }},
        {"articles by reference",
         [this](SearchPage page) { return SearchArticles(ctx(), ArticleSearchBy::Reference, "", page); }},
        {"customers by surname",
         [this](SearchPage page) { return SearchCustomers(ctx(), {CustomerSearchBy::Surname, "E", ""}, page); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A default page has no limit and returns the whole list, against which the pages are
        // measured.
        const SearchResult whole = c.search({});
        const QString key = whole.columns.contains("art_codigo") ? "art_codigo" : "clt_codigo";
        // With pages of two rows, fewer than three rows would never exercise a second page holding
        // data.
        ASSERT_GE(whole.rows.size(), 3);
        QStringList paged;
        // The bound is inclusive so that a list of even length also gets a read past its end: four
        // rows are read at offsets 0, 2 and 4, the last one empty but still with the same columns.
        for (int offset = 0; offset <= whole.rows.size(); offset += 2) {
            const SearchResult page = c.search({offset, 2});
            EXPECT_EQ(page.columns, whole.columns);
            EXPECT_LE(page.rows.size(), 2);
            paged << column(page, key);
        }
        // A row repeated or skipped between pages, as an unstable order of equal values would
        // cause, makes these lists differ.
        EXPECT_EQ(paged, column(whole, key));
    }
    // All four share the description CEMENTO GRIS, so the code alone orders them, whatever the
    // order of insertion.
    EXPECT_EQ(column(SearchArticles(ctx(), ArticleSearchBy::Description, "gris", {}), "art_codigo"),
              QStringList({"A1", "B1", "B5", "B9"}));
}

TEST_P(SearchWindowsQueries, APageCarriesThePriceWithTaxAndTheStockOfItsRows)
{
    const SearchResult page = SearchArticles(ctx(), ArticleSearchBy::Code, "", {0, 2});
    ASSERT_EQ(column(page, "art_codigo"), QStringList({"A1", "A2"}));
    EXPECT_EQ(page.columns.first(), "cia_codigo");
    EXPECT_EQ(page.columns.last(), "ara_existencia");
    EXPECT_DOUBLE_EQ(page.rows[0].number("art_precio_itbis"), 118.0);
    EXPECT_DOUBLE_EQ(page.rows[0].number("ara_existencia"), 15.5);
    EXPECT_DOUBLE_EQ(page.rows[1].number("ara_existencia"), 3.0);
    // Only one of the three articles is left after offset 2, so the page is short.
    const SearchResult last = SearchArticles(ctx(), ArticleSearchBy::Code, "", {2, 2});
    EXPECT_EQ(column(last, "art_codigo"), QStringList({"A3"}));
    EXPECT_TRUE(last.rows[0].valueOf("ara_existencia").isNull()) << "no stock rows: no sum";
}

TEST_P(SearchWindowsQueries, BarCodesMatchWholeInAnyCase)
{
    // The bar code is stored in lower case, so the upper-case and mixed-case cases below can match
    // only if case is ignored on both sides.
    insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_codigo_barra"},
           {"01", "T1", "A7", "TORNILLO", "abc-123"});
    const struct {
        const char* typed;
        QStringList expected;
    } cases[] = {
        {"ABC-123", {"A7"}}, {"abc-123", {"A7"}}, {"Abc-123", {"A7"}}, {"abc-12", {}},
        {"7460001", {"A1"}}, {"74600021", {"A3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The same text is searched without and with a page, since both ways must match bar codes
        // alike.
        EXPECT_EQ(column(SearchArticles(ctx(), ArticleSearchBy::BarCode, c.typed), "art_codigo"), c.expected);
        EXPECT_EQ(column(SearchArticles(ctx(), ArticleSearchBy::BarCode, c.typed, {0, 10}), "art_codigo"),
                  c.expected);
    }
}

QUORBIT_ON_ALL_ENGINES(SearchWindowsQueries);

}  // namespace
