#include "platform/Errors.h"
#include "schema/ArticleTrigramIndex.h"
#include "session/DescriptionCandidates.h"
#include "session/FieldLookup.h"
#include "session/LikePattern.h"
#include "session/SearchWindowsQueries.h"
#include "session/SessionRoutinesFixture.h"

using namespace quorbit;

namespace {

// Articles whose descriptions try the case, accent, wildcard and quote rules of the
// description searches, with and without the trigram index.
class DescriptionCandidatesTest : public test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        const char* articles[][3] = {
            // company, code, description
            {"01", "A1", "CEMENTO GRIS 42.5KG"},
            {"01", "A2", "BLOQUE DE CEMENTO 6\" MOD 100700"},
            {"01", "A3", "Tubería PVC 1/2\""},
            {"01", "A4", "CAFÉ ESPRESSO"},
            {"01", "A5", "café molido"},
            {"01", "A6", "DESCUENTO 50% PINTURA"},
            {"01", "A7", "TORNILLO A_B 3/8"},
            {"01", "A8", "TORNILLO AXB 1/2"},
            {"01", "A9", "LLAVE O'NEIL"},
            {"01", "B1", "cemento blanco"},
            {"02", "A0", "CEMENTO OTRA EMPRESA"},
        };
        for (const auto& a : articles)
            insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_precio"},
                   {a[0], "T1", a[1], a[2], 100});
        session.CurrentInventoryType = "T1";
        session.CompanyTaxRate = 18;
        articleLookup = PrepareFieldLookup(ctx(), QStringLiteral("ART_CODIGO_COMPONENTE"));
    }

    static QStringList codes(const QList<Row>& rows, const QString& column)
    {
        QStringList values;
        for (const Row& r : rows)
            values << r.text(column);
        return values;
    }

    // The article window's codes for a description term, as the window runs it
    // (candidates chosen by the database), and as plain LIKE alone reads them.
    QStringList windowCodes(const QString& term, SearchPage page = {})
    {
        return codes(SearchArticles(ctx(), ArticleSearchBy::Description, term, page).rows, "art_codigo");
    }
    QStringList plainWindowCodes(const QString& term, SearchPage page = {})
    {
        const BoundStatement st =
            ArticleSearchQuery(db().dialect(), session, ArticleSearchBy::Description, term, page);
        return codes(db().rows(st.sql, st.params), "art_codigo");
    }
    QStringList lookupCodes(const QString& term)
    {
        return codes(RunFieldLookup(ctx(), articleLookup, LookupSearchBy::Description, term), "codigo");
    }
    QStringList plainLookupCodes(const QString& term)
    {
        const BoundStatement st =
            FieldLookupQuery(db().dialect(), session, articleLookup, LookupSearchBy::Description, term);
        return codes(db().rows(st.sql, st.params), "codigo");
    }

    bool sqlite() { return db().dialect().engine() == Engine::SQLite; }

    // The window (whole and paged) and the field lookup give the plain LIKE's rows for
    // the term; on SQLite those are `expected`, and candidates narrow the query when
    // `narrowed`.
    void expectPlainLikeRows(const char* typed, bool narrowed, const QStringList& expected)
    {
        const QString term = QString::fromUtf8(typed);
        SCOPED_TRACE(typed);
        const QStringList plain = plainWindowCodes(term);
        if (sqlite()) {
            EXPECT_EQ(plain, expected);
        }
        EXPECT_EQ(windowCodes(term), plain);
        EXPECT_EQ(windowCodes(term, {1, 2}), plainWindowCodes(term, {1, 2}));
        EXPECT_EQ(lookupCodes(term), plainLookupCodes(term));
        EXPECT_EQ(!ArticleDescriptionCandidates(db(), ArticleSearchBy::Description, term).isEmpty(),
                  sqlite() && narrowed);
    }

    QStringList queryPlan(const BoundStatement& st)
    {
        QStringList lines;
        for (const Row& r : db().rows("EXPLAIN QUERY PLAN " + st.sql, st.params))
            lines << r.text("detail");
        return lines;
    }

    // Fails when the FTS5 table and the articles it reads differ.
    void checkIndexInStep()
    {
        if (sqlite()) {
            EXPECT_NO_THROW(db().exec(QStringLiteral("INSERT INTO articulos_trigram(articulos_trigram) "
                                                     "VALUES ('integrity-check')")));
        }
    }

    FieldLookupSource articleLookup;
};

TEST_P(DescriptionCandidatesTest, EveryTermFindsTheRowsOfPlainLike)
{
    const struct {
        const char* term;
        bool narrowed;  // on SQLite, the trigram index narrows the rows read
        // SQLite's rows in the window's order (upper case before lower case); the
        // plain LIKE of PostgreSQL, whose UPPER() and order depend on the database's
        // locale, is the reference there.
        QStringList expected;
    } cases[] = {
        {"cemento", true, {"A2", "A1", "B1"}},  // frequent, lower case; other company left out
        {"MOD 100700", true, {"A2"}},            // rare
        {"CeMeNtO GrIs", true, {"A1"}},          // mixed case
        {"c", true, {"A2", "A4", "A1", "A6", "A3", "A5", "B1"}},  // one character
        {"ce", true, {"A2", "A1", "B1"}},                          // two characters
        // The term is compared in upper case, and SQLite's LIKE ignores the case of
        // ASCII letters only: "TUBERÍA" is not the stored "Tubería", though the
        // index, which folds every letter, hands that article over.
        {"tubería", true, {}},
        {"TUBERÍA", true, {}},
        {"ría", true, {}},
        {"café", true, {"A4"}},  // "CAFÉ": not "café molido"
        {"CAFÉ ", true, {"A4"}},
        {"50%", false, {"A6"}},   // '%' typed is itself
        {"0% P", false, {"A6"}},
        {"A_B", false, {"A7"}},   // '_' typed is itself, not any character
        {"O'NEIL", true, {"A9"}}, // a quote
        {"6\" MOD", true, {"A2"}},
        {"1/2\"", true, {"A3"}},
        {"\"", true, {"A2", "A3"}},
        {"NEIL OR CEMENTO", true, {}},  // words of the index's own query language are text
        {"EMENTO*", true, {}},
        {"zzz", true, {}},
    };
    for (const auto& c : cases)
        expectPlainLikeRows(c.term, c.narrowed, c.expected);
}

// Terms of one or two characters, which no piece of three characters holds by
// itself: found where a piece starts with them, in the last two characters of a
// description, or in a description shorter than three characters.
TEST_P(DescriptionCandidatesTest, ShortTermsFindTheRowsOfPlainLike)
{
    EXPECT_EQ(HasArticleShortTermIndex(db()), sqlite());  // made with the new database
    const char* articles[][3] = {
        {"01", "S1", "Z"},
        {"01", "S2", "qx"},
        {"01", "S3", "PERNO 3/8 KW"},
        {"01", "S4", "ABRAZADERA Ñ"},
        {"01", "S5", "x"},
        {"01", "S6", "CODO_"},
        {"01", "S7", "D'"},
        {"01", "S8", "VALVULA 10%"},
        {"02", "S9", "KW"},
    };
    for (const auto& a : articles)
        insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_precio"},
               {a[0], "T1", a[1], QString::fromUtf8(a[2]), 100});
    const struct {
        const char* term;
        bool narrowed;  // on SQLite
        QStringList expected;  // SQLite's rows in the window's order
    } cases[] = {
        {"o", true, {"A2", "A4", "A1", "S6", "A6", "A9", "S3", "A8", "A7", "A5", "B1"}},  // frequent
        {"Z", true, {"S4", "S1"}},        // a piece starts with it; the whole description
        {"x", true, {"A8", "S2", "S5"}},  // inside; last character; lower-case description
        {"qX", true, {"S2"}},             // mixed case, a description of two characters
        {"kw", true, {"S3"}},             // the last two characters; other company left out
        {"W", true, {"S3"}},              // the last character
        {"K", true, {"A1", "S3"}},        // the character before the last
        {"G", true, {"A1"}},
        {"zz", true, {}},                 // rare
        {"\"", true, {"A2", "A3"}},       // quotes, inside and last
        {"2\"", true, {"A3"}},
        {"'", true, {"S7", "A9"}},
        {"D'", true, {"S7"}},
        // Not ASCII, or a LIKE wildcard: every description is read.
        {"ñ", false, {"S4"}},
        {"é", false, {"A4"}},  // "É": not "café molido"
        {"%", false, {"A6", "S8"}},
        {"0%", false, {"A6", "S8"}},
        {"_", false, {"S6", "A7"}},
        {"o_", false, {"S6"}},
    };
    for (const auto& c : cases)
        expectPlainLikeRows(c.term, c.narrowed, c.expected);
}

TEST(ShortTerm, OneOrTwoPrintableAsciiCharactersWithoutWildcardsInUpperCase)
{
    const struct {
        const char* term;
        const char* expected;
    } cases[] = {
        {"a", "A"}, {"aB", "AB"}, {"\"'", "\"'"}, {" ~", " ~"}, {"ABC", ""}, {"", ""},
        {"Ñ", ""},  {"é1", ""},   {"%", ""},        {"A_", ""},   {"\t", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortTerm(QString::fromUtf8(c.term)), QString::fromUtf8(c.expected)) << c.term;
}

TEST_P(DescriptionCandidatesTest, OnlyDescriptionSearchesOfArticlesAreNarrowed)
{
    EXPECT_TRUE(ArticleDescriptionCandidates(db(), ArticleSearchBy::Code, "CEMENTO").isEmpty());
    EXPECT_TRUE(ArticleDescriptionCandidates(db(), ArticleSearchBy::Reference, "CEMENTO").isEmpty());
    EXPECT_TRUE(ArticleDescriptionCandidates(db(), ArticleSearchBy::Description, "   ").isEmpty());
    EXPECT_TRUE(FieldLookupCandidates(db(), articleLookup, LookupSearchBy::Code, "CEMENTO").isEmpty());
    const FieldLookupSource warehouses = PrepareFieldLookup(ctx(), QStringLiteral("ALM_CODIGO"));
    EXPECT_TRUE(FieldLookupCandidates(db(), warehouses, LookupSearchBy::Description, "CEMENTO").isEmpty());
    EXPECT_EQ(FieldLookupCandidates(db(), articleLookup, LookupSearchBy::Description, "CEMENTO").isEmpty(),
              !sqlite());
}

TEST(TrigramQuery, PiecesOfThreeCharactersCoveringTheTermQuotedOnceEach)
{
    const struct {
        const char* term;
        const char* expected;
    } cases[] = {
        {"CEMENTO", "\"CEM\" \"ENT\" \"NTO\""},
        {"MOD 100700", "\"MOD\" \" 10\" \"070\" \"700\""},
        {"CEMENT", "\"CEM\" \"ENT\""},
        {"ABC", "\"ABC\""},
        {"AB", ""},
        {"AAAA", "\"AAA\""},
        {"6\" M", "\"6\"\" \" \"\"\" M\""},
        {"ÑÑÑ", "\"ÑÑÑ\""},
        {"50%", ""},
        {"A_BC", ""},
        {"O'NE", "\"O'N\" \"'NE\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrigramQuery(QString::fromUtf8(c.term)), QString::fromUtf8(c.expected)) << c.term;
}

TEST_P(DescriptionCandidatesTest, SqliteReadsTheTrigramIndexForATermOfThreeCharacters)
{
    if (!sqlite())
        GTEST_SKIP() << "the FTS5 table is SQLite's";
    const DescriptionCandidates candidates =
        ArticleDescriptionCandidates(db(), ArticleSearchBy::Description, QStringLiteral("MOD 100700"));
    const QStringList window = queryPlan(
        ArticleSearchQuery(db().dialect(), session, ArticleSearchBy::Description, "MOD 100700", {0, 50}, candidates));
    EXPECT_TRUE(window.join('\n').contains("articulos_trigram VIRTUAL TABLE")) << window.join('\n').toStdString();
    const QStringList lookup =
        queryPlan(FieldLookupQuery(db().dialect(), session, articleLookup, LookupSearchBy::Description, "MOD 100700",
                                   kFieldLookupRowLimit, candidates));
    EXPECT_TRUE(lookup.join('\n').contains("articulos_trigram VIRTUAL TABLE")) << lookup.join('\n').toStdString();
}

// The GIN index is on the very expression the searches compare: with the table's
// scans forbidden, the planner still finds a way through it.
TEST_P(DescriptionCandidatesTest, PostgreSqlIndexesTheComparedExpression)
{
    if (sqlite())
        GTEST_SKIP() << "pg_trgm is PostgreSQL's";
    db().exec("SET enable_seqscan = off");
    db().exec("SET enable_indexscan = off");
    const QString condition = db().dialect().upperForLike(QStringLiteral("art.art_descripcion")) + LikeParameter();
    QStringList plan;
    for (const Row& r : db().rows("EXPLAIN SELECT art.art_codigo FROM articulos art WHERE "
                                  + QString(condition).replace(QLatin1Char('?'), QStringLiteral("'%MOD 100700%'"))))
        plan << r.first().toString();
    EXPECT_TRUE(plan.join('\n').contains(ArticleTrigramIndexName())) << plan.join('\n').toStdString();
}

TEST_P(DescriptionCandidatesTest, ACommonTermIsSearchedWithoutTheIndex)
{
    if (!sqlite())
        GTEST_SKIP() << "PostgreSQL's planner chooses its index itself";
    QList<Row> rows;
    for (int i = 0; i < kMostDescriptionCandidates; ++i)
        rows.append(Row{{"cia_codigo", "01"},
                        {"tpi_codigo", "T1"},
                        {"art_codigo", QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'))},
                        {"art_descripcion", QStringLiteral("PERNO %1").arg(i)}});
    db().insertBatch(BaseTable("articulos"), rows);
    // As many articles as the index may hand over: narrowed; one more: not. The
    // same for a short term.
    EXPECT_FALSE(ArticleDescriptionCandidates(db(), ArticleSearchBy::Description, "PERNO").isEmpty());
    EXPECT_FALSE(ArticleDescriptionCandidates(db(), ArticleSearchBy::Description, "PE").isEmpty());
    insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion"}, {"02", "T1", "P", "PERNO"});
    EXPECT_TRUE(ArticleDescriptionCandidates(db(), ArticleSearchBy::Description, "PERNO").isEmpty());
    EXPECT_TRUE(ArticleDescriptionCandidates(db(), ArticleSearchBy::Description, "PE").isEmpty());
    EXPECT_EQ(windowCodes("PERNO 4999"), QStringList{"P04999"});
    EXPECT_EQ(lookupCodes("PE").size(), kFieldLookupRowLimit);
}

TEST_P(DescriptionCandidatesTest, TheIndexFollowsInsertChangeAndDeleteOfArticles)
{
    const QString key = QStringLiteral("cia_codigo = ? AND tpi_codigo = ? AND art_codigo = ?");
    insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion"},
           {"01", "T1", "N1", "PERNO HEXAGONAL"});
    EXPECT_EQ(windowCodes("HEXAGONAL"), QStringList{"N1"});
    EXPECT_EQ(lookupCodes("hexagonal"), QStringList{"N1"});
    EXPECT_EQ(windowCodes("XA"), QStringList{"N1"});
    checkIndexInStep();

    db().execute("UPDATE articulos SET art_descripcion = ? WHERE " + key, {"PERNO REDONDO", "01", "T1", "N1"});
    EXPECT_EQ(windowCodes("HEXAGONAL"), QStringList{});
    EXPECT_EQ(windowCodes("XA"), QStringList{});
    EXPECT_EQ(windowCodes("REDONDO"), QStringList{"N1"});
    EXPECT_EQ(lookupCodes("REDONDO"), QStringList{"N1"});
    EXPECT_EQ(windowCodes("DO"), QStringList({"N1", "A5"}));  // the last two characters, as "café molido"
    EXPECT_EQ(windowCodes("ED"), QStringList{"N1"});
    checkIndexInStep();

    // A change of other columns leaves the description's pieces as they were.
    db().execute("UPDATE articulos SET art_precio = ? WHERE " + key, {5, "01", "T1", "N1"});
    EXPECT_EQ(windowCodes("REDONDO"), QStringList{"N1"});
    checkIndexInStep();

    db().execute("DELETE FROM articulos WHERE " + key, {"01", "T1", "N1"});
    EXPECT_EQ(windowCodes("REDONDO"), QStringList{});
    EXPECT_EQ(windowCodes("DO"), QStringList{"A5"});
    EXPECT_EQ(windowCodes("ED"), QStringList{});
    checkIndexInStep();
    if (sqlite()) {
        // Nothing is left of it in the index either.
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM articulos_trigram WHERE articulos_trigram MATCH ?",
                              {TrigramQuery("REDONDO")})
                      .toInt(),
                  0);
    }
}

TEST_P(DescriptionCandidatesTest, WithoutTheIndexTheSearchesReadEveryDescription)
{
    if (sqlite())
        db().exec("DROP TABLE articulos_trigram");
    else
        db().exec("DROP INDEX " + ArticleTrigramIndexName());
    EXPECT_FALSE(HasArticleTrigramIndex(db()));
    EXPECT_FALSE(HasArticleShortTermIndex(db()));  // its vocab table reads the table dropped
    EXPECT_TRUE(ArticleDescriptionCandidates(db(), ArticleSearchBy::Description, "CEMENTO").isEmpty());
    EXPECT_TRUE(ArticleDescriptionCandidates(db(), ArticleSearchBy::Description, "CE").isEmpty());
    EXPECT_EQ(windowCodes("cemento"), QStringList({"A2", "A1", "B1"}));
    EXPECT_EQ(windowCodes("ce"), QStringList({"A2", "A1", "B1"}));
    EXPECT_EQ(lookupCodes("MOD 100700"), QStringList{"A2"});
}

// Each part of the index of short terms missing (as an upgrade that could not make
// it leaves it): short terms read every description, longer ones keep the trigram
// table.
TEST_P(DescriptionCandidatesTest, WithoutTheShortTermIndexShortTermsReadEveryDescription)
{
    if (!sqlite())
        GTEST_SKIP() << "the index of short terms is SQLite's";
    for (const QString& drop : {"DROP TABLE " + ArticleTrigramVocabTable(),
                                "DROP INDEX " + ArticleDescriptionLastCharacterIndexName(),
                                "DROP INDEX " + ArticleDescriptionLastTwoCharactersIndexName()}) {
        SCOPED_TRACE(drop.toStdString());
        Transaction tx(db());
        db().exec(drop);
        EXPECT_FALSE(HasArticleShortTermIndex(db()));
        EXPECT_TRUE(ArticleDescriptionCandidates(db(), ArticleSearchBy::Description, "CE").isEmpty());
        EXPECT_FALSE(ArticleDescriptionCandidates(db(), ArticleSearchBy::Description, "CEM").isEmpty());
        EXPECT_EQ(windowCodes("ce"), QStringList({"A2", "A1", "B1"}));
        EXPECT_EQ(lookupCodes("CE"), QStringList({"A2", "A1", "B1"}));
        // rolled back: the next part is dropped alone
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(DescriptionCandidatesTest);
