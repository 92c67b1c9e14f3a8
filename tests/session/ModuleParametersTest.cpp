/*
 * Checks two things a module relies on: finding its parameter table, and reporting required fields
 * left empty. The required columns come from rows of campo_requerido, grouped by process.
 * CheckRequiredFields compares them with stored rows, optionally narrowed by column values, while
 * ListMissingRequiredFields compares them with a record held in memory. Both return an empty text
 * when nothing is missing and throw a DatabaseError when the names do not fit.
 */
#include "platform/Errors.h"
#include "session/ModuleParameters.h"
#include "SessionRoutinesFixture.h"

using namespace quorbit;

namespace {

class ModuleParameters : public quorbit::test::SessionRoutinesTest {
protected:
    // The column name is stored as its own alias too, so the expected messages show plain column
    // names.
    void required(const QString& process, const QString& table, const QString& alias, const QString& column)
    {
        insert("campo_requerido", {"proceso", "nombre_tabla", "alias_tabla", "nombre_campo", "alias_campo"},
               {process, table, alias, column, column});
    }
    void customer(const QString& code, const QVariant& rnc, const QVariant& address)
    {
        insert("clientes", {"cia_codigo", "clt_codigo", "clt_rnc", "clt_direccion"}, {"01", code, rnc, address});
    }
};

TEST_P(ModuleParameters, OpensTheCompanyRowOfTheModule)
{
    // FAC has a row and opens; CXC is a known module without one and gives an empty result; XYZ is
    // no module and throws. Codes are matched by case, so "fac" has no table.
    insert("parametros_fac", {"cia_codigo"}, {"01"});
    EXPECT_TRUE(OpenModuleParameters(*dm, "FAC").has_value());
    EXPECT_FALSE(OpenModuleParameters(*dm, "CXC").has_value());
    EXPECT_EQ(ModuleParameterTable("CNT"), "parametros_con");
    EXPECT_EQ(ModuleParameterTable("CAJ"), "parametro_caja");
    EXPECT_EQ(ModuleParameterTable("fac"), "");
    EXPECT_THROW(OpenModuleParameters(*dm, "XYZ"), DatabaseError);
}

TEST_P(ModuleParameters, StoredRowsWithMissingValues)
{
    const QString intro = "En los siguientes archivos faltan informaciones por completar: ";
    required("facturacredito", "clientes", "Clientes", "clt_rnc");
    required("facturacredito", "clientes", "Clientes", "clt_direccion");
    // C1 lacks only the rnc and C2 only the address: a single space counts as missing.
    customer("C1", "", "CALLE 1");
    customer("C2", "1010", " ");

    EXPECT_EQ(CheckRequiredFields(*dm, "otro"), "");
    // No stored row: every required column of the table, joined by a comma.
    EXPECT_EQ(CheckRequiredFields(*dm, "facturacredito", {{"clt_codigo", "NADIE"}}),
              intro + "[Clientes: clt_direccion,clt_rnc]");
    // With the filter C2 is the first row read, so it carries no number. Without it, C2 comes
    // second after C1, hence the "(2)" in the next message.
    EXPECT_EQ(CheckRequiredFields(*dm, "facturacredito", {{"clt_codigo", "C2"}}), intro + "[Clientes: clt_direccion]");
    // Later rows carry their number.
    EXPECT_EQ(CheckRequiredFields(*dm, "facturacredito"), intro + "[Clientes: clt_rnc, clt_direccion(2)]");
    // A code that looks like SQL is just a value.
    EXPECT_EQ(CheckRequiredFields(*dm, "facturacredito", {{"clt_codigo", "' or 1=1 --"}}),
              intro + "[Clientes: clt_direccion,clt_rnc]");

    // C1 and C2 are still incomplete, so an empty answer also shows that the filter keeps them
    // out.
    customer("C3", "1", "X");
    EXPECT_EQ(CheckRequiredFields(*dm, "facturacredito", {{"clt_codigo", "C3"}}), "");

    // Two tables with missing values: two parts joined by " | ".
    required("dos", "clientes", "Clientes", "clt_rnc");
    required("dos", "localidades", "Localidades", "loc_direccion");
    EXPECT_EQ(CheckRequiredFields(*dm, "dos"), intro + "[Clientes: clt_rnc] | [Localidades: loc_direccion]");
}

TEST_P(ModuleParameters, NamesAreCheckedAgainstTheCatalogue)
{
    struct Case {
        const char* table;
        const char* column;
    };
    // Table and column names become part of the SQL text and cannot be bound as values, so they
    // have to be names the database knows. The last two begin with a real name and carry on with
    // SQL.
    const Case cases[] = {{"clientes", "no_existe"},
                          {"no_existe", "clt_rnc"},
                          {"clientes;DELETE FROM clientes", "clt_rnc"},
                          {"clientes", "clt_rnc FROM clientes--"}};
    customer("C1", "1", "X");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table + std::string(".") + c.column);
        // Without this, the bad row of the case before would still be there and could cause the
        // exception by itself.
        db().execute("DELETE FROM campo_requerido");
        required("p", c.table, "T", c.column);
        EXPECT_THROW(CheckRequiredFields(*dm, "p"), DatabaseError);
    }
    db().execute("DELETE FROM campo_requerido");
    required("p", "clientes", "T", "clt_rnc");
    // The required column is valid here; it is the column name in the filter that must be refused.
    EXPECT_THROW(CheckRequiredFields(*dm, "p", {{"1=1 OR clt_codigo", "C1"}}), DatabaseError);
    // The customer is still there, so the DELETE inside the third table name never ran.
    EXPECT_EQ(value("SELECT COUNT(*) FROM clientes").toInt(), 1);
}

TEST_P(ModuleParameters, RecordBeingEdited)
{
    required("cliente", "clientes", "Clientes", "clt_rnc");
    required("cliente", "clientes", "Clientes", "clt_direccion");
    EXPECT_EQ(ListMissingRequiredFields(*dm, "otro", {}), "");
    EXPECT_EQ(ListMissingRequiredFields(*dm, "cliente", {{"clt_rnc", "1"}, {"clt_direccion", "X"}}), "");
    // A space and a null both count as missing, and the columns are listed by name, not in the
    // order they were stored.
    EXPECT_EQ(ListMissingRequiredFields(*dm, "cliente", {{"clt_rnc", " "}, {"clt_direccion", QVariant()}}),
              "En los siguientes archivos faltan informaciones por completar: [Clientes: clt_direccion, clt_rnc]");
    // A required column that the record does not have at all is an error, not a missing value.
    EXPECT_THROW(ListMissingRequiredFields(*dm, "cliente", {{"clt_rnc", "1"}}), DatabaseError);
}

QUORBIT_ON_ALL_ENGINES(ModuleParameters);

}  // namespace
