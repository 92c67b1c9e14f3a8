/*
 * Checks a model that reads a search result page by page and serves its cells to a view. Each test
 * fills the articles table, hands the model a function that builds the query for a given offset
 * and row count, and calls start, which reads the first page; fetchMore then appends the next.
 * Page size, column choices and prompt are set before start. The queries take company, article
 * type and tax rate from the session that SetUp prepares.
 */
#include "session/SearchPageModel.h"
#include "session/SearchWindowsQueries.h"
#include "session/SessionRoutinesFixture.h"

using namespace quorbit;

namespace {

// Articles "ART001" ... with their price, read a page at a time.
class SearchPageModelTest : public test::SessionRoutinesTest {
protected:
    // Pads the number to three digits so that the text order of the codes is also their numeric
    // order: ART002 sorts before ART010. Prices start at 1001.
    void addArticles(int count)
    {
        QList<Row> rows;
        for (int i = 1; i <= count; ++i)
            rows << Row{{"cia_codigo", "01"},
                        {"tpi_codigo", "T1"},
                        {"art_codigo", QStringLiteral("ART%1").arg(i, 3, 10, QLatin1Char('0'))},
                        {"art_descripcion", QStringLiteral("ARTICULO %1").arg(i)},
                        {"art_precio", 1000 + i}};
        db().insertBatch(BaseTable("articulos"), rows);
    }

    // The empty search text matches every article, so only offset and rows limit a page. The
    // lambda captures the fixture and reads the session each time the model asks for a page.
    SearchPageModel::PageQuery byCode()
    {
        return [this](int offset, int rows) {
            return ArticleSearchQuery(db().dialect(), session, ArticleSearchBy::Code, QString(), {offset, rows});
        };
    }

    static QStringList codes(const SearchPageModel& model)
    {
        QStringList list;
        for (int r = 0; r < model.rowCount(); ++r)
            list << model.text(r, "art_codigo");
        return list;
    }

    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        session.CurrentInventoryType = "T1";
        session.CompanyTaxRate = 18;
    }
};

TEST_P(SearchPageModelTest, ReadsAPageAtATimeUntilTheRowsEnd)
{
    const struct {
        int articles;
        QList<int> rowsAfterEachRead;  // the first page, then each fetchMore
    } cases[] = {
        {7, {3, 6, 7}},     // the last page is short: nothing more to read after it
        {6, {3, 6, 6}},     // the last page is full: one more read finds nothing
        {2, {2}},           // fewer rows than a page
        {0, {0}},
    };
    // All cases run in one database, so each one empties the table first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.articles);
        db().execute("DELETE FROM articulos");
        addArticles(c.articles);
        SearchPageModel model;
        model.setPageSize(3);
        model.start(db(), byCode());
        EXPECT_EQ(model.rowCount(), c.rowsAfterEachRead.first());
        // Starts at 1 because start has already read the page of entry 0. With six articles the
        // counts go 3, 6, 6: only the empty third read tells the model that the rows have ended.
        for (qsizetype i = 1; i < c.rowsAfterEachRead.size(); ++i) {
            ASSERT_TRUE(model.canFetchMore());
            model.fetchMore();
            EXPECT_EQ(model.rowCount(), c.rowsAfterEachRead.at(i));
        }
        EXPECT_FALSE(model.canFetchMore());
        QStringList expected;
        for (int i = 1; i <= c.articles; ++i)
            expected << QStringLiteral("ART%1").arg(i, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(codes(model), expected) << "every row once, in order";
    }
}

TEST_P(SearchPageModelTest, LeadingColumnsFirstAndAmountsGrouped)
{
    addArticles(1);
    db().execute("UPDATE articulos SET art_precio = ?", {1250.5});
    SearchPageModel model;
    // A leading name the result lacks is skipped without leaving a gap, so cia_codigo, the query's
    // own first column, comes third.
    model.setLeadingColumns({"art_codigo", "art_precio_itbis", "no_such_column"});
    model.setAmountColumns({"art_precio_itbis"});
    model.start(db(), byCode());
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columns().mid(0, 3), QStringList({"art_codigo", "art_precio_itbis", "cia_codigo"}));
    EXPECT_EQ(model.columns().last(), "ara_existencia");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "art_precio_itbis");
    const QModelIndex price = model.index(0, 1);
    // 1250.5 with 18 % tax is 1250.5 × 1.18 = 1475.59.
    EXPECT_EQ(price.data().toString(), "1,475.59");
    EXPECT_EQ(price.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_DOUBLE_EQ(price.data(Qt::UserRole).toString().toDouble(), 1475.59);
    EXPECT_EQ(model.index(0, 0).data().toString(), "ART001");
    EXPECT_EQ(model.text(0, "ART_CODIGO"), "ART001");
    EXPECT_EQ(model.text(0, "no_such_column"), "");
    EXPECT_EQ(model.text(1, "art_codigo"), "");
}

TEST_P(SearchPageModelTest, AFailedFirstPageIsThrownAndAFailedLaterPageShown)
{
    addArticles(5);
    SearchPageModel model;
    model.setPageSize(2);
    model.setPrompt(&prompt);
    model.start(db(), byCode());
    ASSERT_EQ(model.rowCount(), 2);

    // The table goes away while the window is open: scrolling shows the failure and
    // keeps the rows read; no further page is asked for.
    db().execute("DROP TABLE articulos_almacen");
    // Two of five rows are read at this point, so only the failure can make canFetchMore false
    // below.
    model.fetchMore();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(prompt.contains("Proceso Cancelado")) << prompt.shown.join("\n").toStdString();
    EXPECT_FALSE(model.canFetchMore());

    // A restart drops the rows and columns of the earlier search even when its own first page
    // fails.
    EXPECT_THROW(model.start(db(), byCode()), DatabaseError);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.canFetchMore());
}

QUORBIT_ON_ALL_ENGINES(SearchPageModelTest);

}  // namespace
