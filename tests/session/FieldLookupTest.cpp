/*
 * Tests the lookup that lists codes and descriptions for a field: which table a field code leads
 * to, how typed text is matched, and which rows the session's state lets through. The first tests
 * check the list of sources against expected names and against the schema without a database. The
 * others go through PrepareFieldLookup, which picks the source and records it in the session, and
 * then RunFieldLookup, which queries it. Several tests change a session value between calls, so
 * the order of their steps matters.
 */
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/FieldLookup.h"
#include "session/LikePattern.h"
#include "session/SessionRoutinesFixture.h"

#include <QSet>

using namespace quorbit;

namespace {

TEST(FieldLookupSources, FieldCodesNameTheirTableAndColumns)
{
    // Several codes do not match their column: VEN_CODIGOH leads to ven_codigo, CDE_CODIGO to
    // cdc_codigo and PRY_CODIGO to pcl_codigo. The table of sources has to spell these out, as
    // they cannot be derived from the code.
    const struct {
        const char* fieldCode;
        const char* table;
        const char* code;
        const char* description;
    } cases[] = {
        {"CPA_CODIGO", "condiciones_pago", "cpa_codigo", "cpa_descripcion"},
        {"INM_CODIGO", "inmuebles", "inm_codigo", "inm_descripcion"},
        {"APT_CODIGO", "acciones_personal_tipos", "apt_codigo", "apt_descripcion"},
        {"DIV_CODIGO", "divisiones", "div_codigo", "descripcion"},
        {"STATUS_NOTA", "status_nota", "status_notaid", "descripcion"},
        {"CODIGO_ACCION", "accion", "codigo_accion", "descripcion_accion"},
        {"TDO_CODIGO_ENTRADA", "tipos_documentos", "tdo_codigo", "tdo_descripcion"},
        {"VEN_CODIGOH", "vendedores", "ven_codigo", "ven_nombre"},
        {"CDE_CODIGO", "desembolsos_conceptos", "cdc_codigo", "cdc_descripcion"},
        {"PRY_CODIGO", "proyectos_clientes", "pcl_codigo", "pcl_descripcion"},
        {"CAT_GASTO_DEP", "catalogo_cuentas", "cat_codigo", "cat_descripcion"},
        {"CTA_NUMERO", "bancos_cuentas", "cta_numero", "cta_descripcion"},
        {"EMP_CODIGO", "empleados", "emp_codigo", "emp_nombres"},
    };
    QHash<QString, FieldLookupSource> byCode;
    for (const FieldLookupSource& s : FieldLookupSources())
        byCode.insert(s.fieldCode, s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fieldCode);
        // Must stop the test on a missing code, since operator[] below would add an empty entry
        // and so change the size compared further down.
        ASSERT_TRUE(byCode.contains(c.fieldCode));
        const FieldLookupSource& s = byCode[c.fieldCode];
        EXPECT_EQ(s.table, c.table);
        EXPECT_EQ(s.codeColumn, c.code);
        EXPECT_EQ(s.descriptionColumn, c.description);
    }
    // Inserting an existing key replaces its entry, so a field code listed twice would make the
    // hash smaller than the list.
    EXPECT_EQ(byCode.size(), FieldLookupSources().size()) << "each field code has one row";
    EXPECT_GE(byCode.size(), 75);
    // The first three are answered by search windows, as SearchWindowOf shows below, and
    // XYZ_CODIGO is no field code at all.
    for (const char* searchWindowCode : {"ART_CODIGO", "CLT_CODIGO", "CLT_CEDULA", "XYZ_CODIGO"})
        EXPECT_FALSE(byCode.contains(searchWindowCode)) << searchWindowCode;
}

// Every row must name a table and columns of the schema, and the company condition a
// column the table has: a misspelt name would only show when a user presses F5.
TEST(FieldLookupSources, EveryRowExistsInTheSchema)
{
    for (const FieldLookupSource& s : FieldLookupSources()) {
        SCOPED_TRACE(s.fieldCode.toStdString());
        const TableDef* table = BaseCatalog().find(s.table);
        ASSERT_NE(table, nullptr);
        QSet<QString> columns;
        // Schema names are lowered before the comparison, so the names in the sources have to be
        // written in lower case.
        for (const ColumnDef& c : table->columns)
            columns.insert(c.name.toLower());
        EXPECT_TRUE(columns.contains(s.codeColumn));
        EXPECT_TRUE(columns.contains(s.descriptionColumn));
        // These three tables are exempt from the company column check; any other source must have
        // cia_codigo to be limited to the current company.
        if (s.table != "monedas" && s.table != "unidades_medidas" && s.table != "ayuda") {
            EXPECT_TRUE(columns.contains("cia_codigo"));
        }
    }
}

TEST(FieldLookupSources, SearchWindowsTakeArticlesAndCustomers)
{
    // The code is matched without regard to case but as a whole: ART_CODIGO_COMPONENTE begins like
    // the article code and still gets the generic window.
    EXPECT_EQ(SearchWindowOf("art_codigo"), FieldSearchWindow::Articles);
    for (const char* code : {"CLT_CODIGO", "codigo_cliente", "CLT_CEDULA", "CLT_REFERENCIA"})
        EXPECT_EQ(SearchWindowOf(code), FieldSearchWindow::Customers) << code;
    EXPECT_EQ(SearchWindowOf("ART_CODIGO_COMPONENTE"), FieldSearchWindow::Generic);
}

TEST(LikePattern, WildcardsAndTheEscapeCharacterAreEscaped)
{
    EXPECT_EQ(LikeContains("50%"), "%50!%%");
    EXPECT_EQ(LikeContains("A_B"), "%A!_B%");
    // Both the opening bracket, which starts a character set in the LIKE of some engines, and the
    // escape character itself get a '!' in front: [X]! becomes ![X]!!. The closing bracket needs
    // none.
    EXPECT_EQ(LikeContains("[X]!"), "%![X]!!%");
    // A quote is left alone because the pattern is passed as a parameter, not written into the
    // statement.
    EXPECT_EQ(LikeContains("O'NEIL"), "%O'NEIL%");
    EXPECT_EQ(LikeParameter(), " LIKE ? ESCAPE '!'");
}

// Fills the payment terms with descriptions that contain LIKE's special characters and with near
// misses. If the underscore were taken as a wildcard, A_B would also find TARJETA AXB; the row of
// company 02 would appear under 30 if the company were ignored.
class FieldLookup : public test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        const char* terms[][3] = {{"01", "30", "30 DIAS"},        {"01", "50", "50% CONTADO"},
                                  {"01", "AB", "PLAN A_B"},       {"01", "AX", "TARJETA AXB"},
                                  {"01", "ON", "CUENTA O'NEIL"},  {"01", "BR", "TARIFA [X]! ESPECIAL"},
                                  {"01", "15", "QUINCENAL"},      {"02", "31", "30 DIAS OTRA EMPRESA"}};
        for (const auto& t : terms)
            insert("condiciones_pago", {"cia_codigo", "cpa_codigo", "cpa_descripcion"}, {t[0], t[1], t[2]});
    }

    // Runs a whole lookup and returns just the codes in the order of the rows. It also leaves the
    // session's lookup fields set, which some tests read afterwards. A limit of 0 means no limit.
    QStringList codes(const QString& fieldCode, LookupSearchBy by, const QString& filter, int limit = 0)
    {
        const FieldLookupSource source = PrepareFieldLookup(ctx(), fieldCode);
        QStringList result;
        for (const Row& r : RunFieldLookup(ctx(), source, by, filter, limit))
            result << r.text("codigo");
        return result;
    }
};

TEST_P(FieldLookup, TypedTextMatchesItselfAnywhereInTheColumn)
{
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"", {"30", "50", "ON", "AB", "15", "BR", "AX"}},  // ordered by description
        {"30", {"30"}},
        {"dias", {"30"}},  // without regard to case
        {"quince", {"15"}},
        {"50%", {"50"}},
        {"%", {"50"}},
        {"A_B", {"AB"}},
        {"_", {"AB"}},
        {"O'NEIL", {"ON"}},
        {"o'neil", {"ON"}},
        {"[X]!", {"BR"}},
        {"!", {"BR"}},
        {"' OR '1'='1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        // mid(4) drops "edit" and leaves cpa_codigo in lower case; the session must afterwards
        // hold it in capitals.
        EXPECT_EQ(codes(QString("editcpa_codigo").mid(4), LookupSearchBy::Description, c.filter),
                  c.expected);
    }
    EXPECT_EQ(session.LookupTable, "condiciones_pago");
    EXPECT_EQ(session.LookupFieldCode, "CPA_CODIGO");
}

TEST_P(FieldLookup, SearchByCodeOrdersByCodeAndLimitsTheRows)
{
    EXPECT_EQ(codes("CPA_CODIGO", LookupSearchBy::Code, ""), QStringList({"15", "30", "50", "AB", "AX", "BR", "ON"}));
    // The lower-case a finds the codes AB and AX, so a search by code ignores case too.
    EXPECT_EQ(codes("CPA_CODIGO", LookupSearchBy::Code, "a"), QStringList({"AB", "AX"}));
    // The limit applies after the ordering: the first three codes of the sorted list, not any
    // three rows.
    EXPECT_EQ(codes("CPA_CODIGO", LookupSearchBy::Code, "", 3), QStringList({"15", "30", "50"}));
}

TEST_P(FieldLookup, CompanyTablesListTheCurrentCompanyOnlyAndSharedTablesAll)
{
    session.CurrentCompany = "02";
    // The text 30 also matches 30 DIAS of company 01, which must not appear now that company 02 is
    // current.
    EXPECT_EQ(codes("CPA_CODIGO", LookupSearchBy::Description, "30"), QStringList({"31"}));
    insert("monedas", {"mon_codigo", "mon_descripcion"}, {"USD", "DOLAR"});
    insert("monedas", {"mon_codigo", "mon_descripcion"}, {"EUR", "EURO"});
    // The monedas rows carry no company, so they are found whichever company is current.
    EXPECT_EQ(codes("MON_CODIGO_BASE", LookupSearchBy::Description, "dol"), QStringList({"USD"}));
}

TEST_P(FieldLookup, NumericCodesAreSearchedByTheirDigits)
{
    insert("status_nota", {"status_notaid", "cia_codigo", "descripcion"}, {12, "01", "ABIERTA"});
    insert("status_nota", {"status_notaid", "cia_codigo", "descripcion"}, {3, "01", "CERRADA"});
    // The column holds numbers, yet the search is for text within them: 1 is contained in 12 but
    // not in 3.
    EXPECT_EQ(codes("STATUS_NOTA", LookupSearchBy::Code, "1"), QStringList({"12"}));
}

TEST_P(FieldLookup, DocumentTypesFollowTheAskingScreen)
{
    const char* types[][4] = {{"01", "FT1", "FT", "A"}, {"01", "FT2", "FT", "I"}, {"01", "CF1", "CF", "A"},
                              {"01", "PE1", "PE", "A"}, {"01", "PF1", "PF", "A"}, {"01", "DV1", "DV", "A"},
                              {"02", "FT9", "FT", "A"}};
    for (const auto& t : types)
        insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "tdo_tipo", "tdo_estado", "tdo_descripcion"},
               {t[0], t[1], t[2], t[3], t[1]});
    const struct {
        const char* form;
        const char* fieldCode;
        QStringList expected;
    } cases[] = {
        {"FProFacturas", "TDO_CODIGO", {"FT1"}},
        {"FProFacturas", "TDO_CODIGO_REFERENCIA", {"CF1", "PE1", "PF1"}},
        {"FProDevoluciones", "TDO_CODIGO", {"DV1"}},
        {"FProDevoluciones", "TDO_CODIGO_REFERENCIA", {"FT1"}},
        {"OtraPantalla", "TDO_CODIGO", {"CF1", "DV1", "FT1", "PE1", "PF1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.fieldCode);
        // The same field code gives different lists depending on this name: TDO_CODIGO offers FT1
        // for FProFacturas and DV1 for FProDevoluciones, while a screen without a rule gets all
        // active types of the company.
        session.CurrentFormName = c.form;
        EXPECT_EQ(codes(c.fieldCode, LookupSearchBy::Code, ""), c.expected);
    }
}

TEST_P(FieldLookup, TablesWithConditionsOfTheirOwn)
{
    insert("caja", {"cia_codigo", "loc_codigo", "caj_codigo", "caj_descripcion"}, {"01", "001", "C1", "CAJA 1"});
    insert("caja", {"cia_codigo", "loc_codigo", "caj_codigo", "caj_descripcion"}, {"01", "002", "C2", "CAJA 2"});
    // Of the two registers just the one at location 001 is listed, so this table is limited by
    // location as well as by company.
    EXPECT_EQ(codes("CAJ_CODIGO", LookupSearchBy::Code, ""), QStringList({"C1"}));

    for (const char* ncf : {"E31", "e32", "B01"})
        insert("comprobantes_fiscales", {"cia_codigo", "ncf_codigo", "ncf_descripcion"}, {"01", ncf, ncf});
    // Codes starting with E are kept in either case, and B01 is left out.
    EXPECT_EQ(codes("NCF_CODIGO", LookupSearchBy::Code, ""), QStringList({"E31", "e32"}));
    insert("clases_documentos_localidad", {"cia_codigo", "loc_codigo", "cld_codigo", "ncf_codigo"},
           {"01", "001", "FAC", "E31"});
    // Once a document class is set, the list narrows to the codes assigned to it in
    // clases_documentos_localidad, so e32 drops out.
    session.SearchDocumentClass = "FAC";
    EXPECT_EQ(codes("NCF_CODIGO", LookupSearchBy::Code, ""), QStringList({"E31"}));

    const char* accounts[][3] = {{"B1", "11", "001"}, {"B1", "12", ""}, {"B1", "13", "002"}, {"B2", "14", "001"}};
    for (const auto& a : accounts)
        insert("bancos_cuentas", {"cia_codigo", "ban_codigo", "cta_numero", "cta_descripcion", "loc_codigo"},
               {"01", a[0], QString(a[1]).toInt(), a[1], a[2]});
    session.SearchBankCode = "B1";
    // Account 11 is at the current location and 12 has none, so both are offered. Account 13 is at
    // another location and 14 belongs to bank B2.
    EXPECT_EQ(codes("CTA_NUMERO", LookupSearchBy::Code, ""), QStringList({"11", "12"}));

    // The sectors of the province left last; a blank province lists them all.
    const char* sectors[][2] = {{"DN", "S1"}, {"DN", "S2"}, {"ST", "S3"}};
    for (const auto& sc : sectors)
        insert("sectores", {"cia_codigo", "pro_codigo", "sec_codigo", "sec_descripcion"}, {"01", sc[0], sc[1], sc[1]});
    session.SearchProvinceCode = "ST";
    EXPECT_EQ(codes("SEC_CODIGO", LookupSearchBy::Code, ""), QStringList({"S3"}));
    session.SearchProvinceCode = "";
    EXPECT_EQ(codes("SEC_CODIGO", LookupSearchBy::Code, ""), QStringList({"S1", "S2", "S3"}));
}

TEST_P(FieldLookup, UnitsOfTheArticleWhenItHasAny)
{
    insert("unidades_medidas", {"unm_codigo", "unm_descripcion"}, {"UND", "UNIDAD"});
    insert("unidades_medidas", {"unm_codigo", "unm_descripcion"}, {"CJ", "CAJA"});
    const char* own[][3] = {{"T1", "A1", "CJ12"}, {"T2", "A1", "CJ24"}};
    for (const auto& u : own)
        insert("unidades_medidas_articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "unm_codigo", "unm_descripcion"},
               {"01", u[0], u[1], u[2], u[2]});
    session.CurrentInventoryType = "T1";
    // No article is set yet, so the general list of units is used.
    EXPECT_EQ(codes("UNM_CODIGO", LookupSearchBy::Code, ""), QStringList({"CJ", "UND"}));
    session.SearchArticleForUnits = "A1";
    // A1 has units under both inventory types, and the current type T1 selects CJ12 and not CJ24.
    EXPECT_EQ(codes("UNM_CODIGO", LookupSearchBy::Code, ""), QStringList({"CJ12"}));
    EXPECT_EQ(session.LookupTable, "unidades_medidas_articulos");
    // A2 has no units of its own, so the lookup falls back to the general list instead of showing
    // an empty one.
    session.SearchArticleForUnits = "A2";
    EXPECT_EQ(codes("UNM_CODIGO", LookupSearchBy::Code, ""), QStringList({"CJ", "UND"}));
}

TEST_P(FieldLookup, UnknownFieldCodeClearsTheLookupAndRunsNothing)
{
    // A valid lookup comes first so that there are values in the session for the unknown code to
    // clear.
    PrepareFieldLookup(ctx(), "CPA_CODIGO");
    const FieldLookupSource source = PrepareFieldLookup(ctx(), "xyz_codigo");
    EXPECT_TRUE(source.isEmpty());
    // The code that was asked for is kept, in capitals, while table and column are emptied.
    EXPECT_EQ(session.LookupFieldCode, "XYZ_CODIGO");
    EXPECT_TRUE(session.LookupTable.isEmpty());
    EXPECT_TRUE(session.LookupCodeColumn.isEmpty());
    // An empty source gives no rows and no error, so callers may run it without checking first.
    EXPECT_TRUE(RunFieldLookup(ctx(), source, LookupSearchBy::Description, "30").isEmpty());

    // On this form CDC_CODIGO has no source, while CDE_CODIGO still leads to the same concepts
    // table.
    session.CurrentFormName = "FPRODESEMBOLSOSCAJA";
    EXPECT_TRUE(PrepareFieldLookup(ctx(), "CDC_CODIGO").isEmpty());
    EXPECT_EQ(PrepareFieldLookup(ctx(), "CDE_CODIGO").table, "desembolsos_conceptos");
}

TEST_P(FieldLookup, SessionLookupValuesMustNameAKnownSource)
{
    PrepareFieldLookup(ctx(), "CPA_CODIGO");
    EXPECT_EQ(SessionLookupSource(session).table, "condiciones_pago");
    // The session's table name is accepted only if it belongs to a known source, because a table
    // name cannot be passed as a query parameter. An unknown name throws, whereas a cleared one
    // simply gives an empty source.
    session.LookupTable = "condiciones_pago; DROP TABLE clientes";
    EXPECT_THROW(SessionLookupSource(session), UserError);
    session.LookupTable.clear();
    EXPECT_TRUE(SessionLookupSource(session).isEmpty());
}

TEST_P(FieldLookup, AQueryFailureIsThrown)
{
    // The source is prepared while the table still exists, so the error comes from running the
    // query. It has to be thrown, since an empty list would look like a search without matches.
    const FieldLookupSource source = PrepareFieldLookup(ctx(), "CPA_CODIGO");
    db().execute("DROP TABLE condiciones_pago");
    EXPECT_THROW(RunFieldLookup(ctx(), source, LookupSearchBy::Description, "30"), DatabaseError);
}

QUORBIT_ON_ALL_ENGINES(FieldLookup);

}  // namespace
