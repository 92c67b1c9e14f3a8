/*
 * Checks that a customer's file is read for the session's company and laid out as a report. SetUp
 * stores a small set of rows, ReadCustomerFile turns them into a CustomerFile, and
 * CustomerFileReport turns that into pages whose texts the first test inspects. The second test
 * covers customer codes that must be refused instead of read. Both depend on the session's company
 * code matching the one in the stored rows.
 */
#include "platform/Errors.h"
#include "receivables/CustomerFilePrint.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using quorbit::test::Contents;

namespace {

// Company "01" with location "01"; customer "7" of that location with two jobs and
// two personal references, customer "8" of a location the company does not have.
class CustomerFilePrintTest : public quorbit::test::DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }
    void SetUp() override
    {
        // The base set-up goes first because the inserts below already use db().
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        db().insert(BaseTable("companias"), Row{{"cia_codigo", "01"}, {"cia_descripcion", "COMERCIAL UNO"}});
        db().insert(BaseTable("localidades"), Row{{"cia_codigo", "01"}, {"div_codigo", "01"}, {"loc_codigo", "01"},
                                                  {"loc_descripcion", "SUCURSAL CENTRO"}});
        // Both customers get the same name and differ by code and location. Wrapping code in
        // QString makes the comparison one of text; comparing two char pointers would compare
        // addresses.
        for (const char* code : {"7", "8"})
            db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", code}, {"clt_nombres", "ROSA"},
                                                   {"loc_codigo", QString(code) == "7" ? "01" : "99"}});
        for (int i = 1; i <= 2; ++i) {
            db().insert(BaseTable("clientes_trabajos"), Row{{"cia_codigo", "01"}, {"clt_codigo", "7"}, {"tra_codigo", i},
                                                            {"tra_descripcion", QStringLiteral("EMPLEO %1").arg(i)}});
            // Only reference 1 carries "P" in rcl_casa_propia, which lets the test tell the two
            // apart by a printed "Propia".
            db().insert(BaseTable("referencias_clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "7"}, {"rcl_codigo", i},
                                                               {"rcl_nombre", QStringLiteral("REFERENCIA %1").arg(i)},
                                                               {"rcl_casa_propia", i == 1 ? "P" : "A"}});
        }
    }
    SessionContext ctx() { return {db(), s, prompt}; }
    // Flattens the document to its non-empty texts in page and item order, so that positions in
    // the list can stand for the order of printing.
    static QStringList texts(const ReportDocument& doc)
    {
        QStringList all;
        for (const ReportPage& page : doc.pages)
            for (const ReportItem& item : page.items)
                if (!item.text.isEmpty())
                    all << item.text;
        return all;
    }
    Session s;
};

TEST_P(CustomerFilePrintTest, EachReferenceOnceAndTheTitlesInPlace)
{
    const CustomerFile file = ReadCustomerFile(ctx(), "7");
    EXPECT_EQ(file.jobs.size(), 2);
    // SetUp writes no sector for customer 7, so the description falls back to this text.
    EXPECT_EQ(file.sectorDescription, "NO ENCONTRADO");
    // On a QStringList, count and contains match whole items only: "REFERENCIA 1" is not found
    // inside a longer text. The joined string further down is used where part of a text has to
    // match.
    QStringList printed = texts(CustomerFileReport(file, "ANA", false));
    EXPECT_EQ(printed.count("REFERENCIA 1"), 1);
    EXPECT_EQ(printed.count("REFERENCIA 2"), 1);
    EXPECT_EQ(printed.count("Propia"), 1);
    EXPECT_TRUE(printed.contains("<ANA>"));
    // No commercial reference is stored yet, so that block must leave out its title too, while the
    // personal title still appears.
    EXPECT_FALSE(printed.contains("REFERENCIAS COMERCIALES"));
    EXPECT_TRUE(printed.contains("REFERENCIAS PERSONALES"));
    EXPECT_FALSE(printed.join(' ').contains("CLAUSULA"));

    // With commercial references the personal title follows their block.
    db().insert(BaseTable("referencia_comercial_cliente"), Row{{"cia_codigo", "01"}, {"clt_codigo", "7"}, {"rcl_codigo", 1},
                                                               {"rcl_nombre", "TIENDA SOL"}});
    // The file is read again because the earlier one predates the new row. The last argument is
    // now true, which brings in the clause that was absent with false.
    printed = texts(CustomerFileReport(ReadCustomerFile(ctx(), "7"), "ANA", true));
    EXPECT_LT(printed.indexOf("REFERENCIAS COMERCIALES"), printed.indexOf("TIENDA SOL"));
    EXPECT_LT(printed.indexOf("TIENDA SOL"), printed.indexOf("REFERENCIAS PERSONALES"));
    const QString all = printed.join(' ');
    EXPECT_TRUE(all.contains("CLAUSULA DE APROBACION DE ACCESO A INFORMACIONES CREDITICEAS: Quien suscribe y firma la "
                             "presente solicitud"));
    // Counting in the joined text also finds the company name inside a longer sentence. The field
    // name checked next must not be left standing in the text.
    EXPECT_EQ(all.count("COMERCIAL UNO"), 2);
    EXPECT_FALSE(all.contains("nombre_compania"));
}

TEST_P(CustomerFilePrintTest, ACustomerOfAnotherLocationIsNotFound)
{
    // Customer "8" has a row but its location "99" does not exist, "404" has no row, and the third
    // value must be compared as one plain code, quotes included.
    for (const char* code : {"8", "404", "7' OR '1'='1"}) {
        SCOPED_TRACE(code);
        try {
            ReadCustomerFile(ctx(), code);
            // Reached only if the read returned normally. The failure is recorded without leaving
            // the loop, so the remaining codes are still tried.
            ADD_FAILURE() << "found";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), "Cliente no encontrado.!");
        }
    }
}

QUORBIT_ON_ALL_ENGINES(CustomerFilePrintTest);

}  // namespace
