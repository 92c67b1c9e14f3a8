/*
 * Checks the base schema from two sides. The parameterised suites run against a real database:
 * EmptyDatabase lets the test call CreateBaseSchema itself, while SchemaDatabase starts with the
 * tables in place and inserts rows to see keys, generated numbers and decimals behave. The
 * BaseSchemaDeclaration tests open no database and read only the definitions from BaseTables and
 * BaseViews and the SQL made from them. Expectations about tables come largely from those same
 * definitions, so a new table or column is covered as soon as it is declared.
 */
#include "schema/BaseSchema.h"
#include "schema/EcfStateSearchIndexes.h"
#include "support/TestDatabase.h"

#include <QSet>

namespace quorbit::test {
namespace {

// Starts without tables, because the test below has to make the first CreateBaseSchema call
// itself.
class EmptyDatabase : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Empty; }
};

TEST_P(EmptyDatabase, BaseSchemaCreatedTwiceHasEveryTableAndColumn)
{
    CreateBaseSchema(db());
    // The second call meets tables, views and indexes that already exist and must pass over them
    // without an error.
    ASSERT_NO_THROW(CreateBaseSchema(db()));
    for (const TableDef& table : BaseTables()) {
        // A missing table ends the test here, since listing its columns would only add a failure
        // for each of them; a missing column lets the loop go on and report the rest.
        ASSERT_TRUE(db().tableExists(table.name)) << table.name.toStdString();
        const QStringList columns = db().tableColumns(table.name);
        for (const ColumnDef& column : table.columns)
            EXPECT_TRUE(columns.contains(column.name)) << (table.name + "." + column.name).toStdString();
    }
    // Selecting from a view makes the engine resolve the tables and columns behind it, so a broken
    // definition shows even though the tables hold no rows.
    for (const ViewDef& view : BaseViews(db().dialect()))
        EXPECT_NO_THROW(db().rows("SELECT * FROM " + view.name)) << view.name.toStdString();
    EXPECT_TRUE(HasEcfStateSearchIndexes(db()));
}
// GoogleTest runs a TEST_P only for an instantiated suite, so a new parameterised fixture needs a
// line like this of its own.
QUORBIT_ON_ALL_ENGINES(EmptyDatabase);

class SchemaDatabase : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }
};

// The same document key twice is refused; another number is accepted.
TEST_P(SchemaDatabase, DocumentKeyRefusesDuplicates)
{
    // The row in first goes in twice. The one in other differs from it in exactly one key column,
    // so a key declared without that column would refuse it.
    struct Case {
        const char* table;
        QStringList columns;
        QVariantList first, other;
    };
    const Case cases[] = {
        {"facturas", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo"}, {"01", "01", "FT", 1}, {"01", "01", "FT", 2}},
        {"facturas_detalle", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "dfa_item"},
         {"01", "01", "FT", 1, 1}, {"01", "01", "FT", 1, 2}},
        {"secuencia_documentos_loc", {"cia_codigo", "loc_codigo", "tdo_codigo"}, {"01", "01", "FT"}, {"01", "02", "FT"}},
        {"articulos", {"cia_codigo", "tpi_codigo", "art_codigo"}, {"01", "01", "A1"}, {"02", "01", "A1"}},
        {"clientes", {"cia_codigo", "clt_codigo"}, {"01", "1"}, {"01", "2"}},
        {"usuarios", {"usr_codigo"}, {"ANA"}, {"LUIS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        QStringList marks;
        for (int i = 0; i < c.columns.size(); ++i)
            marks << "?";
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(c.table, c.columns.join(", "), marks.join(", "));
        // The insert names only the key columns, so it also fails if a column outside the key
        // becomes NOT NULL without a default.
        db().execute(sql, c.first);
        EXPECT_ANY_THROW(db().execute(sql, c.first));
        EXPECT_NO_THROW(db().execute(sql, c.other));
    }
}

// Rows without a natural key get their number from the database.
TEST_P(SchemaDatabase, AuditRowsNumberThemselves)
{
    // The id column is left out on purpose: two rows equal in all the given values must still come
    // out with two distinct ids.
    const QString sql = QStringLiteral("INSERT INTO proceso_ejecutado (cia_codigo, loc_codigo, tdo_codigo, numero, proceso) "
                                       "VALUES (?, ?, ?, ?, ?)");
    db().execute(sql, {"01", "01", "FT", 7, "grabar"});
    db().execute(sql, {"01", "01", "FT", 7, "grabar"});
    EXPECT_EQ(db().scalar("SELECT COUNT(DISTINCT id) FROM proceso_ejecutado").toInt(), 2);
}
// The prices an invoice takes over from pre-invoices and quotations keep the six
// decimals of the invoice's own (dfa_precio) on every engine, and the quotation's
// ITBIS flag holds its 'S'.
TEST_P(SchemaDatabase, PricesTakenOverByAnInvoiceKeepTheirDecimals)
{
    // Reports an unknown column and hands back an empty definition, so the remaining cases still
    // run. An ASSERT cannot be used here because it returns without a value.
    const auto columnOf = [](const char* table, const char* column) {
        const ColumnDef* found = FindColumn(BaseTable(table), column);
        EXPECT_NE(found, nullptr) << table << "." << column;
        return found ? *found : ColumnDef{};
    };
    const ColumnDef invoicePrice = columnOf("facturas_detalle", "dfa_precio");
    struct Case {
        const char* table;
        const char* column;
        QVariant value;
    };
    const Case cases[] = {
        {"prefacturas_detalle", "dpf_precio", 118.644068},
        {"prefacturas_detalle", "dpf_precio_itbis", 139.999999},
        {"prefacturas_detalle", "dpf_precio_minimo", 33.333333},
        {"prefacturas_detalle", "dpf_precio_sin_interes", 101.694915},
        {"cotizaciones_detalle", "dco_precio", 118.644068},
        {"cotizaciones_detalle", "dco_precio_itbis", 139.999999},
        {"facturas_detalle", "dfa_precio_sin_interes", 101.694915},
        {"parametros_fac", "par_itbis_cotizacion", QStringLiteral("S")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const TableDef& table = BaseTable(c.table);
        const ColumnDef column = columnOf(c.table, c.column);
        // The type of the sample value picks the checks: a double must match the declared type and
        // scale of dfa_precio, and the flag must be a Text column.
        if (c.value.typeId() == QMetaType::Double) {
            EXPECT_EQ(column.type, invoicePrice.type);
            EXPECT_EQ(column.scale, invoicePrice.scale);
        } else {
            EXPECT_EQ(column.type, ColumnType::Text);
        }
        // Builds the smallest row the table accepts: the value under test, then "01" or 1 for each
        // other column that is NOT NULL or part of the key.
        Row row{{c.column, c.value}};
        for (const ColumnDef& other : table.columns)
            if ((other.notNull || table.primaryKey.contains(other.name)) && !row.contains(other.name))
                row.insert(other.name, other.type == ColumnType::Text ? QVariant("01") : QVariant(1));
        // The four prefacturas_detalle cases get the same filler key, so the earlier row has to go
        // first. It also leaves one row for the SELECT without a WHERE to find.
        db().execute(QStringLiteral("DELETE FROM ") + c.table);
        ASSERT_NO_THROW(db().insert(table, row));
        const QVariant stored = db().scalar(QStringLiteral("SELECT %1 FROM %2").arg(c.column, c.table));
        // The tolerance is far below the sixth decimal: 118.644068 cut to two decimals would come
        // back as 118.64, off by 0.004068, and fail.
        if (c.value.typeId() == QMetaType::Double)
            EXPECT_NEAR(stored.toDouble(), c.value.toDouble(), 1e-9);
        else
            EXPECT_EQ(stored.toString().trimmed(), c.value.toString());
    }
}
QUORBIT_ON_ALL_ENGINES(SchemaDatabase);

TEST(BaseSchemaDeclaration, NamesAreUniqueAndKeysAreColumns)
{
    // Collects the table names for the view check at the end as well, since tables and views share
    // one set of names in a database.
    QSet<QString> names;
    for (const TableDef& table : BaseTables()) {
        EXPECT_FALSE(names.contains(table.name)) << table.name.toStdString();
        names.insert(table.name);
        QSet<QString> columns;
        for (const ColumnDef& c : table.columns) {
            // Column names must be declared in lower case; the duplicate check after it compares
            // them exactly.
            EXPECT_EQ(c.name, c.name.toLower()) << table.name.toStdString();
            EXPECT_FALSE(columns.contains(c.name)) << (table.name + "." + c.name).toStdString();
            columns.insert(c.name);
        }
        for (const QString& k : table.primaryKey)
            EXPECT_TRUE(columns.contains(k)) << (table.name + "." + k).toStdString();
    }
    for (const ViewDef& view : BaseViews())
        EXPECT_FALSE(names.contains(view.name)) << view.name.toStdString();
}

TEST(BaseSchemaDeclaration, SqlServerStatementsOfTheInvoiceTable)
{
    const auto dialect = SqlDialect::create(Engine::SqlServer);
    const TableDef* facturas = nullptr;
    for (const TableDef& t : BaseTables())
        if (t.name == "facturas")
            facturas = &t;
    ASSERT_NE(facturas, nullptr);
    // The order matters to callers: the CREATE TABLE comes first and the index statements follow,
    // as an index needs its table.
    const QStringList statements = CreateTableStatements(*dialect, *facturas);
    ASSERT_FALSE(statements.isEmpty());
    const QString create = statements.first();
    EXPECT_TRUE(create.startsWith("CREATE TABLE facturas (")) << create.toStdString();
    EXPECT_TRUE(create.contains("cia_codigo VARCHAR(20) NOT NULL")) << create.toStdString();
    EXPECT_TRUE(create.contains("fac_codigo INT NOT NULL")) << create.toStdString();
    EXPECT_TRUE(create.contains("fac_neto NUMERIC(18,2)")) << create.toStdString();
    EXPECT_TRUE(create.contains("fac_fecha DATE")) << create.toStdString();
    EXPECT_TRUE(create.contains("CONSTRAINT pk_facturas PRIMARY KEY (cia_codigo, loc_codigo, tdo_codigo, fac_codigo)"))
        << create.toStdString();
    EXPECT_TRUE(statements.contains("CREATE INDEX ix_facturas_1 ON facturas (cia_codigo, clt_codigo)"));

    // The audit table's own number is an identity column.
    for (const TableDef& t : BaseTables()) {
        if (t.name == "proceso_ejecutado") {
            EXPECT_TRUE(CreateTableStatements(*dialect, t).first().contains("id INT IDENTITY(1,1) PRIMARY KEY"));
        }
    }
}

}  // namespace
}  // namespace quorbit::test
