#include "platform/Errors.h"
#include "schema/ArticleTrigramIndex.h"
#include "schema/EcfStateSearchIndexes.h"
#include "schema/PendingStateIndexes.h"
#include "schema/BaseSchema.h"
#include "schema/SchemaUpgrade.h"
#include "support/TestDatabase.h"

#include <QMap>
#include <algorithm>
#include <stdexcept>

namespace quorbit::test {
namespace {

QStringList Sorted(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

QStringList BaseColumnNames(const QString& table)
{
    QStringList names;
    for (const ColumnDef& c : BaseTable(table).columns)
        names << c.name;
    return Sorted(names);
}

// A value that a column of this type accepts, for the columns a row must have.
QVariant SomeValue(const ColumnDef& column)
{
    switch (column.type) {
    case ColumnType::Integer:
    case ColumnType::BigInt:
    case ColumnType::Money:
    case ColumnType::Decimal:
    case ColumnType::Float: return 1;
    case ColumnType::Date:
    case ColumnType::DateTime: return QDate(2026, 1, 15);
    case ColumnType::Blob: return QByteArray("1");
    default: return QStringLiteral("1");
    }
}

// A table whose auto-numbered key the upgrade brings, as older versions made it:
// without that column, keyed by the document's columns, without indexes.
TableDef OlderKeyedTable(const TableDef& base)
{
    TableDef older = base;
    older.columns.erase(older.columns.begin());
    older.identityKey = false;
    older.indexes.clear();
    older.primaryKey = {"cia_codigo", "loc_codigo", "tdo_codigo", "item", "trs_numero"};
    return older;
}

class SchemaUpgradeTest : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Empty; }

    // The database as an older version left it: the base schema without the
    // upgrade's tables and columns. A table of which nothing is left is missing.
    void createOlderSchema()
    {
        for (const TableDef& base : BaseTables()) {
            if (UpgradeTables().contains(base.name))
                continue;
            TableDef older = base;
            if (UpgradeSurrogateKeys().contains(base.name))
                older = OlderKeyedTable(base);
            QStringList dropped;
            for (const UpgradeColumn& c : UpgradeColumns())
                if (c.table == base.name)
                    dropped << c.column;
            std::erase_if(older.columns, [&](const ColumnDef& c) { return dropped.contains(c.name); });
            // Unit prices that older versions kept to the cent.
            for (ColumnDef& c : older.columns)
                for (const WidenedColumn& w : UpgradeWidenedColumns())
                    if (w.table == base.name && w.column == c.name)
                        c.type = ColumnType::Money, c.size = 0, c.scale = 0;
            // And flags they kept in an amount's type.
            for (ColumnDef& c : older.columns)
                for (const TextFlagColumn& f : UpgradeTextFlagColumns())
                    if (f.table == base.name && f.column == c.name)
                        c.type = ColumnType::Money, c.size = 0, c.scale = 0;
            if (older.columns.empty())
                continue;
            const auto usesDropped = [&](const QStringList& columns) {
                return std::any_of(columns.begin(), columns.end(), [&](const QString& c) { return dropped.contains(c); });
            };
            if (usesDropped(older.primaryKey))
                older.primaryKey.clear();
            std::erase_if(older.indexes, [&](const IndexDef& i) {
                const bool added = std::any_of(UpgradeIndexes().begin(), UpgradeIndexes().end(), [&](const UpgradeIndex& u) {
                    return u.table == base.name && u.columns == i.columns;
                });
                return added || usesDropped(i.columns);
            });
            m_older.push_back(older);
        }
        CreateMissingTables(db(), m_older);
    }

    bool inOlderSchema(const QString& table) const
    {
        return std::any_of(m_older.begin(), m_older.end(), [&](const TableDef& t) { return t.name == table; });
    }

    // Inserts a row into a table of the older schema: the values given, and some
    // value in every other column that may not be empty.
    void insertRow(const QString& table, const Row& values)
    {
        const TableDef& def = olderTable(table);
        Row row = values;
        for (const ColumnDef& c : def.columns)
            if ((c.notNull || def.primaryKey.contains(c.name)) && !row.contains(c.name))
                row.insert(c.name, SomeValue(c));
        db().insert(def, row);
    }

    const TableDef& olderTable(const QString& table) const
    {
        for (const TableDef& t : m_older)
            if (t.name == table)
                return t;
        throw std::invalid_argument(table.toStdString());
    }

    // Tables and columns of the tables the upgrade knows.
    QMap<QString, QStringList> catalogue()
    {
        QMap<QString, QStringList> columns;
        for (const QString& table : UpgradeTables())
            columns[table] = Sorted(db().tableColumns(table));
        for (const UpgradeColumn& c : UpgradeColumns())
            columns[c.table] = Sorted(db().tableColumns(c.table));
        for (const QString& table : UpgradeSurrogateKeys())
            columns[table] = Sorted(db().tableColumns(table));
        return columns;
    }

    QVariant value(const QString& table, const QString& column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2").arg(column, table));
    }

    void expectOnlyCatalogueReads()
    {
        const auto before = catalogue();
        const quint64 statements = db().statementsRun();
        UpgradeDatabaseSchema(db());
        // Two more reads: whether the articles' trigram index (and on SQLite one more:
        // whether its index of short terms is) and the e-CF monitor's are there. Then the
        // list of tables, the columns of each base table and the views' definitions;
        // PostgreSQL spells each base view's through a temporary view (made, read, dropped).
        const quint64 declarations = 2 + BaseTables().size() +
                                     (GetParam() == Engine::PostgreSQL ? 3 * BaseViews().size() : 0);
        const quint64 trigramReads = GetParam() == Engine::SQLite ? 2 : 1;
        // Whether each index of the pending rows is there, and the older one it replaces.
        const quint64 pendingStateReads = 2 * PendingStateIndexes().size();
        // PostgreSQL reads the decimals of each column the upgrade widens, and the type
        // of each flag column and auto-numbered column it may have to change.
        const quint64 widthReads = GetParam() == Engine::PostgreSQL
                                       ? UpgradeWidenedColumns().size() + UpgradeTextFlagColumns().size() +
                                             UpgradeIdentityValueColumns().size()
                                       : 0;
        EXPECT_EQ(db().statementsRun() - statements,
                  quint64(UpgradeTables().size() + UpgradeColumns().size() + UpgradeSurrogateKeys().size() +
                          UpgradeIndexes().size() + UpgradeIndexesOfAddedColumns().size() + 1) +
                      trigramReads + declarations + widthReads + pendingStateReads);
        EXPECT_EQ(catalogue(), before);
    }

    std::vector<TableDef> m_older;
};

TEST_P(SchemaUpgradeTest, OlderDatabaseGetsExactlyWhatIsMissing)
{
    createOlderSchema();
    ASSERT_FALSE(inOlderSchema(QStringLiteral("facturas_cxc")));
    UpgradeDatabaseSchema(db());

    QMap<QString, QStringList> expected;
    for (const QString& table : UpgradeTables())
        expected[table] = BaseColumnNames(table);
    for (const QString& table : UpgradeSurrogateKeys())
        expected[table] = BaseColumnNames(table);
    for (const UpgradeColumn& c : UpgradeColumns()) {
        expected[c.table] = BaseColumnNames(c.table);
        // A table missing altogether starts with the company code, then gets the
        // upgrade's columns one by one.
        if (!inOlderSchema(c.table) && !UpgradeTables().contains(c.table))
            expected[c.table] = Sorted(expected[c.table] << QStringLiteral("cia_codigo"));
    }
    EXPECT_EQ(catalogue(), expected);
    EXPECT_EQ(catalogue()[QStringLiteral("facturas_cxc")],
              Sorted({"cia_codigo", "fcc_porciento_interes", "fcc_total_interes", "fcc_subtotal", "fcc_gracia"}));

    // The new tables are the base schema's, keys included.
    const QString insertId = QStringLiteral("INSERT INTO id (campoid, secuencia) VALUES (?, ?)");
    db().execute(insertId, {"FACTURA", 1});
    EXPECT_THROW(db().execute(insertId, {"FACTURA", 2}), DatabaseError);
}

TEST_P(SchemaUpgradeTest, NewColumnsGetTheirStartingValues)
{
    createOlderSchema();
    for (const char* table : {"companias", "formas_pago", "parametros_inv", "localidades",
                              "clientes", "parametros_cxc", "parametros_fac", "parametro_caja", "condiciones_pago",
                              "secuencia_documentos_loc", "usuarios_localidades", "usuarios"})
        insertRow(table, {});
    insertRow(QStringLiteral("parametros_con"), {{"cat_descto_ventas", "4105"}});
    UpgradeDatabaseSchema(db());

    const struct {
        const char* table;
        const char* column;
        QVariant expected;  // a number, a text, or invalid for NULL
    } cases[] = {
        {"companias", "cia_frecuencia_envio", 2},
        {"companias", "cia_pago_intertienda", "S"},
        {"companias", "gs_interfa", {}},
        {"formas_pago", "fpa_ind_fiscal", "S"},
        {"formas_pago", "fpa_ind_adm", "S"},
        {"formas_pago", "fpa_tipo", {}},
        {"parametros_inv", "par_sugerir_precio", "S"},
        {"localidades", "loc_venta_minima", 0},
        {"localidades", "loc_venta_maxima", 0},
        {"parametros_con", "cat_descuento_recibos", "4105"},
        {"parametros_con", "cat_descto_ventas_credito", "4105"},
        {"clientes", "clt_recibe_notificacion", "N"},
        {"parametros_cxc", "dias_gracia_acuerdo", 10},
        {"parametros_fac", "par_base_itbis_tarjeta", "Neto"},
        {"parametros_fac", "par_imprimir_fpaft", "N"},
        {"parametros_fac", "requiere_acuerdo_factura", "N"},
        {"parametros_fac", "par_descuento_sobre_precio", {}},
        {"parametros_fac", "par_margen_facturacion", {}},
        {"parametro_caja", "par_show_ftcredito", "S"},
        {"parametro_caja", "par_dia_turno", "N"},
        {"condiciones_pago", "cpa_aplica_interes", "S"},
        {"secuencia_documentos_loc", "impresora_pordefecto", ""},
        {"usuarios_localidades", "usr_factura_credito", "S"},
        {"usuarios_localidades", "usr_factura_contado", "S"},
        {"usuarios_localidades", "usr_recibo_ingreso", "S"},
        {"usuarios_localidades", "usr_recibo_inicial", "S"},
        {"usuarios", "usr_cerrar_caja", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const QVariant v = value(c.table, c.column);
        if (!c.expected.isValid())
            EXPECT_TRUE(v.isNull());
        else if (c.expected.typeId() == QMetaType::Int)
            EXPECT_EQ((Row{{"v", v}}.integer("v")), c.expected.toInt());
        else {
            EXPECT_FALSE(v.isNull());
            EXPECT_EQ(v.toString(), c.expected.toString());
        }
    }
}

TEST_P(SchemaUpgradeTest, DivisionsTakeTheLateFeeOfTheirOwnCompany)
{
    createOlderSchema();
    const struct {
        const char* company;
        const char* percent;
        int graceDays;
    } companies[] = {{"01", "5.25", 10}, {"02", "3.50", 4}};
    for (const auto& c : companies)
        insertRow(QStringLiteral("parametros_cxc"),
                  {{"cia_codigo", c.company}, {"par_cargos", c.percent}, {"par_cargos_gracia", c.graceDays}});
    for (const auto& [company, division] : {std::pair{"01", "A"}, {"01", "B"}, {"02", "A"}})
        insertRow(QStringLiteral("divisiones"), {{"cia_codigo", company}, {"div_codigo", division}});

    UpgradeDatabaseSchema(db());
    const QString read = QStringLiteral("SELECT div_porciento_mora, div_diasgracia_mora FROM divisiones "
                                        "WHERE cia_codigo = ? AND div_codigo = ?");
    const struct {
        const char* company;
        const char* division;
        const char* percent;
        int graceDays;
    } expected[] = {{"01", "A", "5.25", 10}, {"01", "B", "5.25", 10}, {"02", "A", "3.50", 4}};
    for (const auto& e : expected) {
        SCOPED_TRACE(std::string(e.company) + "/" + e.division);
        const std::optional<Row> r = db().row(read, {e.company, e.division});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->money("div_porciento_mora"), Money::parse(e.percent));
        EXPECT_EQ(r->integer("div_diasgracia_mora"), e.graceDays);
    }

    // Once the columns exist, a division keeps its own values.
    db().execute("UPDATE divisiones SET div_porciento_mora = 7, div_diasgracia_mora = 2 WHERE cia_codigo = '01' "
                 "AND div_codigo = 'A'");
    UpgradeDatabaseSchema(db());
    const std::optional<Row> r = db().row(read, {"01", "A"});
    EXPECT_EQ(r->money("div_porciento_mora"), Money::parse("7"));
    EXPECT_EQ(r->integer("div_diasgracia_mora"), 2);
}

TEST_P(SchemaUpgradeTest, ColumnSpelledInCapitalsCountsAsPresent)
{
    createOlderSchema();
    db().exec("ALTER TABLE localidades ADD " + db().dialect().quoteIdentifier("SubirXML") + " VARCHAR(1)");
    UpgradeDatabaseSchema(db());
    EXPECT_EQ(db().tableColumns("localidades").count("subirxml"), 1);
}

// A table that exists but refuses the new column is not taken for a missing one:
// the upgrade stops with the database's own error, and what it did before stays.
TEST_P(SchemaUpgradeTest, FailedColumnOfAnExistingTableStopsWithTheDatabasesError)
{
    createOlderSchema();
    db().exec("DROP TABLE caja");
    db().exec("CREATE VIEW caja AS SELECT cia_codigo FROM companias");
    QString expected;
    try {
        db().exec("ALTER TABLE caja ADD caj_ind_cajachica VARCHAR(1)");
    } catch (const DatabaseError& e) {
        expected = e.text();
    }
    ASSERT_FALSE(expected.isEmpty());

    try {
        UpgradeDatabaseSchema(db());
        ADD_FAILURE() << "the upgrade went through";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.text(), expected);
    }
    EXPECT_EQ(db().tableColumns("caja"), QStringList{"cia_codigo"});
    EXPECT_TRUE(db().hasColumn("facturas_cxc_detalle", "fcd_interes"));  // listed before caja's column
    EXPECT_FALSE(db().hasColumn("conduces", "con_ind_impreso"));         // listed after it
}

// A column whose starting value fails is not left behind empty: the next run adds it
// and gives the value.
TEST_P(SchemaUpgradeTest, ColumnWhoseStartingValueFailsIsAddedByTheNextRun)
{
    createOlderSchema();
    db().exec("DROP TABLE parametros_con");
    db().exec("CREATE TABLE parametros_con (cia_codigo VARCHAR(20))");
    db().execute("INSERT INTO parametros_con (cia_codigo) VALUES (?)", {"01"});
    EXPECT_THROW(UpgradeDatabaseSchema(db()), DatabaseError);  // copies a column it lacks
    EXPECT_TRUE(db().hasColumn("parametros_con", "cat_intereses_percibidos"));
    EXPECT_FALSE(db().hasColumn("parametros_con", "cat_descuento_recibos"));

    db().exec("ALTER TABLE parametros_con ADD cat_descto_ventas VARCHAR(20)");
    db().execute("UPDATE parametros_con SET cat_descto_ventas = ?", {"4105"});
    UpgradeDatabaseSchema(db());
    EXPECT_EQ(value("parametros_con", "cat_descuento_recibos").toString(), "4105");
    EXPECT_EQ(value("parametros_con", "cat_descto_ventas_credito").toString(), "4105");
}

TEST_P(SchemaUpgradeTest, OlderDatabaseGetsTheIndexesOfTheSearches)
{
    createOlderSchema();
    // "missing", "plain" or "unique": the index of that name as the catalogue has it.
    auto indexState = [this](const char* name) -> std::string {
        const auto row = db().row(db().dialect().indexQuery(), {QString::fromLatin1(name)});
        return !row ? "missing" : row->value("is_unique").toInt() == 1 ? "unique" : "plain";
    };
    const struct {
        const char* name;
        UpgradeIndex index;
        const char* before;
        const char* after;
    } cases[] = {
        {"ix_articulos_4", {"articulos", {"cia_codigo", "art_codigo"}}, "missing", "plain"},
        {"ix_clientes_3", {"clientes", {"cia_codigo", "clt_apellidos"}}, "missing", "plain"},
        // The customer window's look-up of an RNC.
        {"ix_clientes_4", {"clientes", {"cia_codigo", "clt_rnc"}}, "missing", "plain"},
        // Older versions lack the location of a cash count, and so the index.
        {"ix_cuadre_caja_detalle_efectivo_1",
         {"cuadre_caja_detalle_efectivo",
          {"caj_codigo", "cia_codigo", "div_codigo", "fecha", "loc_codigo", "mon_codigo", "turno", "usr_codigo"}},
         "missing",
         "unique"},
        {"ix_conduces_1",
         {"conduces",
          {"cia_codigo", "loc_codigo", "tdo_codigo_factura", "fac_numero", "tdo_codigo", "con_numero", "con_item"}},
         "missing",
         "plain"},
        {"ix_ecf_estados_5", {"ecf_estados", {"cia_codigo", "comprobante", "id"}}, "missing", "plain"},
        // The pre-invoices' id, whose largest value gives the next on SQLite.
        {"ix_prefacturas_2", {"prefacturas", {"idprefactura"}}, "missing", "plain"},
        // The invoice generation's marking and list.
        {"ix_facturas_5",
         {"facturas", {"cia_codigo", "loc_codigo", "tdo_codigo_referencia", "fac_codigo_referencia"}},
         "missing",
         "plain"},
        {"ix_prefacturas_3", {"prefacturas", {"cia_codigo", "loc_codigo", "prf_fecha"}}, "missing", "plain"},
        // The posting's read of the pre-invoices merged into an invoice.
        {"ix_prefacturas_4",
         {"prefacturas", {"cia_codigo", "loc_codigo", "tdo_codigo_factura", "numero_factura"}},
         "missing",
         "plain"},
        // The invoice screens' list of a customer's credit applications and the
        // credit-application query's range of dates.
        {"ix_solicitud_credito_1",
         {"solicitud_credito", {"cia_codigo", "codigo_cliente", "loc_codigo", "clt_fecha_ingreso"}},
         "missing",
         "plain"},
        {"ix_solicitud_credito_2", {"solicitud_credito", {"cia_codigo", "clt_fecha_ingreso"}}, "missing", "plain"},
        // The receivables inquiry's look-up of the lines applied to an instalment, and
        // what unposted transactions apply to one.
        {"ix_transacciones_cxc_detalle_1",
         {"transacciones_cxc_detalle",
          {"cia_codigo", "loc_codigo", "tdo_codigo_referencia", "cxc_codigo_referencia", "pag_codigo_referencia"}},
         "missing",
         "plain"},
        // The cash desk's list of a location's waiting queued receipts.
        {"ix_transaccion_cxc_cola_1",
         {"transaccion_cxc_cola", {"cia_codigo", "loc_codigo", "cxc_estado"}},
         "missing",
         "plain"},
    };
    ASSERT_EQ(std::size(cases), UpgradeIndexes().size());
    for (const auto& c : cases)
        EXPECT_EQ(indexState(c.name), c.before) << c.name;
    EXPECT_EQ(indexState("ix_articulos_3"), "plain") << "an index of the older version";

    UpgradeDatabaseSchema(db());
    for (const auto& c : cases) {
        EXPECT_EQ(indexState(c.name), c.after) << c.name;
        EXPECT_FALSE(EnsureIndex(db(), c.index)) << c.name << " is there already";
    }
}

// The indexes of the pending states that the last version made over every row give way
// to those of the pending rows alone, which a statement asking for posted rows cannot
// take; an older database without them gets them; the rows stay, and a second run
// changes nothing.
TEST_P(SchemaUpgradeTest, PendingStateIndexesHoldThePendingRowsAlone)
{
    const struct {
        const char* name;
        bool lastVersions;  // the database has the last version's indexes over every row
    } cases[] = {
        {"a database of the last version", true},
        {"an older database", false},
    };
    // What the last version indexed over every row under each name.
    const QMap<QString, QString> former{
        {"ix_transacciones_cxc_3", "transacciones_cxc (cia_codigo, loc_codigo, cxc_estado)"},
        {"ix_devoluciones_ventas_2", "devoluciones_ventas (cia_codigo, loc_codigo, dev_estado)"},
        {"ix_facturas_6", "facturas (cia_codigo, fac_estado)"},
        {"ix_cobrador_recibo_1", "cobrador_recibo (cia_codigo, loc_codigo, cre_estado)"},
    };
    const auto exists = [this](const QString& name) {
        return db().row(db().dialect().indexQuery(), {name.toLower()}).has_value();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        createOlderSchema();
        for (const PendingStateIndex& index : PendingStateIndexes()) {
            ASSERT_FALSE(exists(index.name)) << qPrintable(index.name);
            ASSERT_TRUE(former.contains(index.replaces)) << qPrintable(index.replaces);
        }
        if (c.lastVersions)
            for (auto f = former.cbegin(); f != former.cend(); ++f)
                db().exec(QStringLiteral("CREATE INDEX %1 ON %2").arg(f.key(), f.value()));
        insertRow(QStringLiteral("transacciones_cxc"), {{"cia_codigo", "01"}, {"loc_codigo", "01"},
                                                        {"tdo_codigo", "RI"}, {"cxc_codigo", 1}, {"cxc_item", 1},
                                                        {"cxc_estado", "P"}});

        UpgradeDatabaseSchema(db());
        for (const QString& name : former.keys())
            EXPECT_FALSE(exists(name)) << qPrintable(name);
        for (const PendingStateIndex& index : PendingStateIndexes()) {
            EXPECT_TRUE(exists(index.name)) << qPrintable(index.name);
            if (db().engine() == Engine::SQLite)
                EXPECT_EQ(db().scalar("SELECT sql FROM sqlite_master WHERE name = ?", {index.name}).toString(),
                          CreatePendingStateIndexStatement(index));
            else
                EXPECT_TRUE(db().scalar("SELECT indexdef FROM pg_indexes WHERE indexname = ?", {index.name})
                                .toString()
                                .contains(" WHERE "))
                    << qPrintable(index.name);
        }
        EXPECT_FALSE(EnsurePendingStateIndexes(db()));
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE cxc_estado = 'P'").toInt(), 1);
    }
}

// A database made before the cash count's index was unique has it plain: it becomes
// unique under the same name only when no two rows hold the same count; repeated
// rows stop the upgrade with a message and stay as they were.
TEST_P(SchemaUpgradeTest, CashCountIndexBecomesUniqueUnlessRowsRepeatItsColumns)
{
    TableDef plain = BaseTable("cuadre_caja_detalle_efectivo");
    for (IndexDef& i : plain.indexes)
        i.unique = false;
    const UpgradeIndex key{"cuadre_caja_detalle_efectivo",
                           {"caj_codigo", "cia_codigo", "div_codigo", "fecha", "loc_codigo", "mon_codigo", "turno",
                            "usr_codigo"}};
    const struct {
        const char* name;
        const char* secondCurrency;  // the second row's mon_codigo
        QVariant secondShift;        // the second row's turno; none: NULL
        bool upgraded;
    } cases[] = {
        {"two counts of the same currency", "DOP", "1", false},
        {"the same count in two currencies", "USD", "1", true},
        {"counts without a shift are not the same key", "DOP", QVariant(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CreateMissingTables(db(), {plain});
        const QDateTime day(QDate(2026, 6, 15), QTime(0, 0));
        const QVariant firstShift = c.secondShift.isValid() ? QVariant("1") : QVariant();
        for (const auto& [currency, shift] : {std::pair<QVariant, QVariant>{"DOP", firstShift},
                                              std::pair<QVariant, QVariant>{c.secondCurrency, c.secondShift}})
            db().insert(plain, Row{{"cia_codigo", "01"}, {"div_codigo", "01"}, {"loc_codigo", "01"},
                                   {"caj_codigo", "02"}, {"usr_codigo", "CAJERO"}, {"fecha", day}, {"turno", shift},
                                   {"mon_codigo", currency}, {"cantidad_100", 3}});
        const auto unique = [this] {
            return db().row(db().dialect().indexQuery(), {QStringLiteral("ix_cuadre_caja_detalle_efectivo_1")})
                       ->value("is_unique")
                       .toInt() == 1;
        };
        ASSERT_FALSE(unique());
        if (c.upgraded) {
            EXPECT_TRUE(EnsureIndex(db(), key));
            EXPECT_TRUE(unique());
        } else {
            try {
                EnsureIndex(db(), key);
                ADD_FAILURE() << "the upgrade went on over repeated rows";
            } catch (const DatabaseError& e) {
                EXPECT_TRUE(e.text().startsWith("No se pudo actualizar la base de datos: la tabla "
                                                "cuadre_caja_detalle_efectivo tiene 2 filas con los mismos datos "
                                                "(caj_codigo 02, cia_codigo 01, div_codigo 01, fecha "))
                    << e.text().toStdString();
            }
            EXPECT_FALSE(unique()) << "the plain index stays";
            EXPECT_FALSE(db().inTransaction());
        }
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM cuadre_caja_detalle_efectivo").toInt(), 2);
    }
}

// The card vouchers of an older database were keyed by their document, so a
// location's second return (empty type, number 0, item 1) could not be written: the
// upgrade numbers every voucher, keeps the rows and makes the lookups' indexes.
TEST_P(SchemaUpgradeTest, CardVouchersGetTheirOwnNumberAndKeepTheirRows)
{
    createOlderSchema();
    for (int item : {1, 2})
        insertRow(QStringLiteral("transaccion_tarjeta"),
                  {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"trs_numero", 14},
                   {"item", item}, {"transaction_authorizationnumber", QStringLiteral("A%1").arg(item)},
                   {"amount", 100 * item}});

    EXPECT_TRUE(EnsureSurrogateKey(db(), QStringLiteral("transaccion_tarjeta")));
    EXPECT_FALSE(EnsureSurrogateKey(db(), QStringLiteral("transaccion_tarjeta")));

    const QList<Row> rows = db().rows("SELECT id, item, transaction_authorizationnumber, amount FROM "
                                      "transaccion_tarjeta ORDER BY item");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_NE(rows[0].value("id"), rows[1].value("id"));
    EXPECT_EQ(rows[1].value("transaction_authorizationnumber").toString(), "A2");
    EXPECT_EQ(rows[1].value("amount").toDouble(), 200.0);

    const TableDef& base = BaseTable("transaccion_tarjeta");
    for (int i = 0; i < 2; ++i)
        db().insert(base, Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", ""}, {"trs_numero", 0},
                              {"item", 1}});
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transaccion_tarjeta WHERE trs_numero = 0").toInt(), 2);
    for (size_t i = 0; i < base.indexes.size(); ++i)
        EXPECT_TRUE(db().row(db().dialect().indexQuery(), {IndexName(base, i).toLower()})) << i;
}

TEST_P(SchemaUpgradeTest, OlderDatabaseGetsTheArticlesTrigramIndexFilled)
{
    createOlderSchema();
    auto article = [this](const char* code, const char* description) {
        insertRow(QStringLiteral("articulos"),
                  {{"cia_codigo", "01"}, {"tpi_codigo", "01"}, {"art_codigo", code}, {"art_descripcion", description}});
    };
    article("A1", "PERNO HEXAGONAL");
    ASSERT_FALSE(HasArticleTrigramIndex(db()));
    UpgradeDatabaseSchema(db());
    ASSERT_TRUE(HasArticleTrigramIndex(db()));
    EXPECT_EQ(HasArticleShortTermIndex(db()), db().dialect().engine() == Engine::SQLite);
    article("A2", "PERNO REDONDO");  // kept in step from now on

    if (db().dialect().engine() == Engine::SQLite) {
        auto found = [this](const char* query) {
            QStringList codes;
            for (const Row& r : db().rows("SELECT art_codigo FROM articulos WHERE rowid IN (SELECT rowid FROM "
                                          "articulos_trigram WHERE articulos_trigram MATCH ?) ORDER BY art_codigo",
                                          {QString::fromLatin1(query)}))
                codes << r.text("art_codigo");
            return codes;
        };
        EXPECT_EQ(found("\"HEX\" \"AGO\""), QStringList{"A1"});  // filled from the articles already there
        EXPECT_EQ(found("\"per\""), QStringList({"A1", "A2"}));
        EXPECT_NO_THROW(db().exec("INSERT INTO articulos_trigram(articulos_trigram) VALUES ('integrity-check')"));
    } else {
        EXPECT_TRUE(db().row("SELECT extname FROM pg_extension WHERE extname = ?", {"pg_trgm"}).has_value());
    }
    EXPECT_TRUE(EnsureArticleTrigramIndex(db()));
}

// A database whose trigram table came before the index of short terms gets that
// index beside it, reading the articles already there.
TEST_P(SchemaUpgradeTest, TrigramIndexGetsTheShortTermIndexBesideIt)
{
    if (db().dialect().engine() != Engine::SQLite)
        GTEST_SKIP() << "the index of short terms is SQLite's";
    createOlderSchema();
    ASSERT_TRUE(EnsureArticleTrigramIndex(db()));
    db().exec("DROP TABLE " + ArticleTrigramVocabTable());
    db().exec("DROP INDEX " + ArticleDescriptionLastCharacterIndexName());
    db().exec("DROP INDEX " + ArticleDescriptionLastTwoCharactersIndexName());
    insertRow(QStringLiteral("articulos"),
              {{"cia_codigo", "01"}, {"tpi_codigo", "01"}, {"art_codigo", "A1"}, {"art_descripcion", "PERNO KW"}});
    ASSERT_FALSE(HasArticleShortTermIndex(db()));

    UpgradeDatabaseSchema(db());
    ASSERT_TRUE(HasArticleShortTermIndex(db()));
    const QVariant rowid = db().scalar("SELECT rowid FROM articulos WHERE art_codigo = ?", {"A1"});
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM " + ArticleTrigramVocabTable() + " WHERE term = ? AND doc = ?",
                          {"per", rowid})
                  .toInt(),
              1);
    for (const QString& indexed : {ArticleDescriptionLastCharacter(), ArticleDescriptionLastTwoCharacters()}) {
        const QString sql = "SELECT rowid FROM articulos WHERE " + indexed + " = ?";
        QStringList plan;
        for (const Row& r : db().rows("EXPLAIN QUERY PLAN " + sql, {"KW"}))
            plan << r.text("detail");
        EXPECT_TRUE(plan.join('\n').contains("USING INDEX")) << plan.join('\n').toStdString();
    }
    EXPECT_EQ(db().scalar("SELECT rowid FROM articulos WHERE " + ArticleDescriptionLastTwoCharacters() + " = ?",
                          {"KW"}),
              rowid);
    EXPECT_TRUE(EnsureArticleTrigramIndex(db()));
}

// The e-CF monitor's index of the typed e-NCF, made once by the upgrade on the e-NCF
// as the monitor compares it, finds a record stored in lower case with blanks around
// it; on PostgreSQL the statistics of its filters are made and filled.
TEST_P(SchemaUpgradeTest, OlderDatabaseGetsTheEcfMonitorsIndexAndStatistics)
{
    createOlderSchema();
    insertRow(QStringLiteral("ecf_estados"), {{"cia_codigo", "01"}, {"comprobante", " e310000000007 "}});
    ASSERT_FALSE(HasEcfStateSearchIndexes(db()));
    UpgradeDatabaseSchema(db());
    ASSERT_TRUE(HasEcfStateSearchIndexes(db()));
    EXPECT_TRUE(EnsureEcfStateSearchIndexes(db()));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ecf_estados WHERE cia_codigo = ? AND " +
                              EcfComprobanteKey(db().dialect()) + " = ?",
                          {"01", "E310000000007"})
                  .toInt(),
              1);
    if (db().dialect().engine() == Engine::PostgreSQL) {
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM pg_stats_ext_exprs WHERE tablename = ?", {"ecf_estados"}).toInt(),
                  EcfStateFilterExpressions(db().dialect()).size());
    }
}

// An index that cannot be made (no FTS5 trigram tokenizer, no pg_trgm, no right to
// create the extension; here a name already taken) leaves no part of it behind and
// spoils nothing of the caller's transaction.
TEST_P(SchemaUpgradeTest, TrigramIndexThatCannotBeMadeLeavesTheRestAsItWas)
{
    createOlderSchema();
    const bool sqlite = db().dialect().engine() == Engine::SQLite;
    if (sqlite)
        db().exec("CREATE TRIGGER articulos_trigram_au AFTER INSERT ON companias BEGIN SELECT 1; END");
    else
        db().exec("CREATE TABLE " + ArticleTrigramIndexName() + " (taken INTEGER)");
    Transaction tx(db());
    insertRow(QStringLiteral("companias"), {{"cia_codigo", "01"}});
    EXPECT_FALSE(EnsureArticleTrigramIndex(db()));
    insertRow(QStringLiteral("companias"), {{"cia_codigo", "02"}});
    tx.commit();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM companias").toInt(), 2);
    EXPECT_FALSE(HasArticleTrigramIndex(db()));
    if (sqlite) {
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'articulos!_trigram%' ESCAPE '!'")
                      .toInt(),
                  1);  // the trigger that took the name
    }
    insertRow(QStringLiteral("articulos"),
              {{"cia_codigo", "01"}, {"tpi_codigo", "01"}, {"art_codigo", "A1"}, {"art_descripcion", "PERNO"}});
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM articulos").toInt(), 1);
}

// On a database that has everything, the upgrade reads the catalogue once per table
// and column and changes nothing.
// Unit prices kept to the cent by an older version keep six decimals after the
// upgrade, as dfa_precio does, and the prices already stored stay as they were; so
// do the costs of a document in another currency.
TEST_P(SchemaUpgradeTest, UnitPricesKeptToTheCentGetSixDecimals)
{
    createOlderSchema();
    insertRow(QStringLiteral("facturas_detalle"), {{"fac_codigo", 1}, {"dfa_item", 1}, {"dfa_precio_itbis", 12.5}});
    UpgradeDatabaseSchema(db());

    insertRow(QStringLiteral("facturas_detalle"),
              {{"fac_codigo", 2}, {"dfa_item", 1}, {"dfa_precio_itbis", 39.333333}});
    insertRow(QStringLiteral("devoluciones_ventas_detalle"), {{"dev_codigo", 2}, {"dde_precio", 1.428571}});
    const auto stored = [&](const char* sql) { return db().scalar(QString::fromLatin1(sql)).toDouble(); };
    EXPECT_DOUBLE_EQ(stored("SELECT dfa_precio_itbis FROM facturas_detalle WHERE fac_codigo = 1"), 12.5);
    EXPECT_NEAR(stored("SELECT dfa_precio_itbis FROM facturas_detalle WHERE fac_codigo = 2"), 39.333333, 1e-9);
    EXPECT_NEAR(stored("SELECT dde_precio FROM devoluciones_ventas_detalle WHERE dev_codigo = 2"), 1.428571, 1e-9);
    // Costs in another currency: a unit cost keeps six decimals and a cost summed from
    // it four.
    insertRow(QStringLiteral("facturas_detalle"), {{"fac_codigo", 3},
                                                   {"dfa_item", 1},
                                                   {"dfa_costo_unitario", 4.793388},
                                                   {"dfa_costo_total", 14.3802}});
    insertRow(QStringLiteral("facturas"), {{"fac_codigo", 3}, {"fac_costo", 14.3802}});
    insertRow(QStringLiteral("devoluciones_ventas_detalle"),
              {{"dev_codigo", 3}, {"dde_costo_unitario", 4.793388}, {"dde_costo_total", 4.7934}});
    insertRow(QStringLiteral("devoluciones_ventas"), {{"dev_codigo", 3}, {"dev_costo", 4.7934}});
    EXPECT_NEAR(stored("SELECT dfa_costo_unitario FROM facturas_detalle WHERE fac_codigo = 3"), 4.793388, 1e-9);
    EXPECT_NEAR(stored("SELECT dfa_costo_total FROM facturas_detalle WHERE fac_codigo = 3"), 14.3802, 1e-9);
    EXPECT_NEAR(stored("SELECT fac_costo FROM facturas WHERE fac_codigo = 3"), 14.3802, 1e-9);
    EXPECT_NEAR(stored("SELECT dde_costo_unitario FROM devoluciones_ventas_detalle WHERE dev_codigo = 3"), 4.793388,
                1e-9);
    EXPECT_NEAR(stored("SELECT dde_costo_total FROM devoluciones_ventas_detalle WHERE dev_codigo = 3"), 4.7934, 1e-9);
    EXPECT_NEAR(stored("SELECT dev_costo FROM devoluciones_ventas WHERE dev_codigo = 3"), 4.7934, 1e-9);
    // A second run finds them wide enough and changes nothing.
    for (const WidenedColumn& column : UpgradeWidenedColumns())
        EXPECT_FALSE(EnsureColumnWidth(db(), column)) << column.column.toStdString();
}

// Every column the upgrade widens holds what its definition keeps after it (a price
// six decimals, a cost total four), whatever table it is in; the quotation's ITBIS flag, an amount before, becomes the text its readers
// compare with 'S' (a stored number other than 0 standing for it).
TEST_P(SchemaUpgradeTest, WidenedPricesAndTheQuotationItbisFlagHoldWhatIsWritten)
{
    createOlderSchema();
    insertRow(QStringLiteral("parametros_fac"), {{"cia_codigo", "01"}, {"par_itbis_cotizacion", 1}});
    UpgradeDatabaseSchema(db());

    EXPECT_EQ(db().scalar("SELECT par_itbis_cotizacion FROM parametros_fac WHERE cia_codigo = '01'")
                  .toString()
                  .trimmed(),
              GetParam() == Engine::PostgreSQL ? "S" : "1");
    db().insert(BaseTable("parametros_fac"), Row{{"cia_codigo", "02"}, {"par_itbis_cotizacion", "S"}});
    EXPECT_EQ(db().scalar("SELECT par_itbis_cotizacion FROM parametros_fac WHERE cia_codigo = '02'").toString(), "S");

    for (const WidenedColumn& column : UpgradeWidenedColumns()) {
        SCOPED_TRACE((column.table + "." + column.column).toStdString());
        db().execute(QStringLiteral("DELETE FROM ") + column.table);
        const TableDef& table = BaseTable(column.table);
        // Prices keep six decimals; the cost totals widened beside them keep Money's four.
        const ColumnDef* widened = FindColumn(table, column.column);
        ASSERT_NE(widened, nullptr);
        const double kept = widened->scale >= 6 ? 118.644068 : 118.6441;
        Row row{{column.column, kept}};
        for (const ColumnDef& c : table.columns)
            if ((c.notNull || table.primaryKey.contains(c.name)) && !row.contains(c.name))
                row.insert(c.name, SomeValue(c));
        db().insert(table, row);
        EXPECT_NEAR(db().scalar(QStringLiteral("SELECT %1 FROM %2").arg(column.column, column.table)).toDouble(), kept,
                    1e-9);
    }
}

// An older database's views read the quantities it kept to the cent: the upgrade
// widens them under the views, which read 0.125 units as 0.125 after it, and a second
// run finds the views as the base schema makes them.
TEST_P(SchemaUpgradeTest, QuantitiesWidenUnderTheViewsThatReadThem)
{
    createOlderSchema();
    for (const ViewDef& view : BaseViews(db().dialect()))
        if (view.name == QLatin1String("vwfacturas_detalle") || view.name == QLatin1String("viewconduces"))
            db().exec(QStringLiteral("CREATE VIEW %1 AS %2").arg(view.name, view.select));
    UpgradeDatabaseSchema(db());

    insertRow(QStringLiteral("facturas_detalle"), {{"fac_codigo", 7}, {"dfa_item", 1}, {"dfa_cantidad", 0.125}});
    insertRow(QStringLiteral("conduces"), {{"con_numero", 7}, {"con_item", 1}, {"con_cantidad", 0.125}});
    EXPECT_DOUBLE_EQ(db().scalar("SELECT dfa_cantidad FROM vwfacturas_detalle WHERE fac_codigo = 7").toDouble(), 0.125);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT con_cantidad FROM viewconduces WHERE con_numero = 7").toDouble(), 0.125);
    expectOnlyCatalogueReads();
}

TEST_P(SchemaUpgradeTest, SecondRunOnlyReadsTheCatalogue)
{
    createOlderSchema();
    insertRow(QStringLiteral("companias"), {});
    UpgradeDatabaseSchema(db());
    db().execute("UPDATE companias SET cia_frecuencia_envio = 7");

    expectOnlyCatalogueReads();
    EXPECT_EQ(value("companias", "cia_frecuencia_envio").toInt(), 7);
}

// A correction of stored data runs at the first upgrade only, its changes and its
// record together: one that fails leaves neither, and the next upgrade runs it again.
TEST_P(SchemaUpgradeTest, DataStepsRunOnce)
{
    CreateBaseSchema(db());
    db().insert(BaseTable("companias"), Row{{"cia_codigo", "01"}});
    int runs = 0;
    bool fail = true;
    const UpgradeDataStep step{QStringLiteral("prueba_una_vez"), [&](Database& d) {
                                   ++runs;
                                   d.execute("UPDATE companias SET cia_frecuencia_envio = COALESCE(cia_frecuencia_envio, 0) + 1");
                                   if (fail)
                                       throw DatabaseError(QStringLiteral("falla de prueba"));
                               }};
    EXPECT_THROW(RunUpgradeDataStep(db(), step), DatabaseError);
    EXPECT_EQ(value("companias", "cia_frecuencia_envio").toInt(), 0);
    fail = false;
    EXPECT_TRUE(RunUpgradeDataStep(db(), step));
    EXPECT_FALSE(RunUpgradeDataStep(db(), step));
    UpgradeDatabaseSchema(db(), {step});
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(value("companias", "cia_frecuencia_envio").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM actualizaciones_datos WHERE act_codigo = 'prueba_una_vez'").toInt(), 1);
}

// Sales stored without an id get one each, after the largest, in the order of their
// date; the card vouchers of those sales are linked to them, while a voucher without
// a sale and one already linked stay as they are.
TEST_P(SchemaUpgradeTest, TheSaleIdsStepNumbersStoredSalesAndLinksTheirVouchers)
{
    CreateBaseSchema(db());
    // Where the database numbers the sales an id cannot be empty; 0 stands for none.
    const QVariant none = GetParam() == Engine::SQLite ? QVariant() : QVariant(0);
    const struct {
        const char* type;
        int number;
        QDate date;
        QVariant id;
    } sales[] = {
        {"FT", 3, QDate(2024, 3, 2), none},
        {"FC", 8, QDate(2024, 3, 1), none},
        {"FC", 9, QDate(2024, 2, 1), 5},
        {"FF", 1, QDate(2024, 3, 3), 0},
    };
    for (const auto& sale : sales)
        db().insert(BaseTable("facturas"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", sale.type},
                                               {"fac_codigo", sale.number}, {"fac_fecha", QDateTime(sale.date, QTime(9, 0))},
                                               {"facturaid", sale.id}});
    const struct {
        const char* type;
        int number;
        int item;
        int id;
    } vouchers[] = {{"FT", 3, 1, 0}, {"FT", 3, 2, 0}, {"", 0, 1, 0}, {"FC", 9, 1, 0}, {"FF", 1, 1, 77}};
    for (const auto& v : vouchers)
        db().insert(BaseTable("transaccion_tarjeta"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", v.type}, {"trs_numero", v.number},
                        {"item", v.item}, {"transaccionid", v.id}});

    EXPECT_TRUE(RunUpgradeDataStep(db(), SaleIdsUpgradeStep()));

    QStringList ids;
    for (const Row& r : db().rows("SELECT tdo_codigo, fac_codigo, facturaid FROM facturas ORDER BY facturaid"))
        ids << QString("%1-%2 %3").arg(r.text("tdo_codigo"), r.text("fac_codigo"), r.text("facturaid"));
    EXPECT_EQ(ids, QStringList({"FC-9 5", "FC-8 6", "FT-3 7", "FF-1 8"}));
    QStringList links;
    for (const Row& r : db().rows("SELECT tdo_codigo, trs_numero, item, transaccionid FROM transaccion_tarjeta "
                                  "ORDER BY tdo_codigo, trs_numero, item"))
        links << QString("%1-%2/%3 %4").arg(r.text("tdo_codigo"), r.text("trs_numero"), r.text("item"),
                                            r.text("transaccionid"));
    EXPECT_EQ(links, QStringList({"-0/1 0", "FC-9/1 5", "FF-1/1 77", "FT-3/1 7", "FT-3/2 7"}));
    EXPECT_FALSE(RunUpgradeDataStep(db(), SaleIdsUpgradeStep()));
    // A sale saved afterwards takes an id after them.
    if (GetParam() != Engine::SQLite) {
        db().insert(BaseTable("facturas"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"},
                                               {"fac_codigo", 4}});
        EXPECT_EQ(db().scalar("SELECT facturaid FROM facturas WHERE tdo_codigo = 'FT' AND fac_codigo = 4").toInt(), 9);
    }
}

TEST_P(SchemaUpgradeTest, DatabaseOfThisVersionIsLeftAsItIs)
{
    CreateBaseSchema(db());
    expectOnlyCatalogueReads();
}

// The receivables view and the collector receipts as an older version left them:
// the view without the location's name, the receipts' header missing and their
// lines with the company and payment form only.
void MakeOlderReceivables(Database& db)
{
    db.exec("DROP VIEW vwtransacciones_cxc");
    db.exec("CREATE VIEW vwtransacciones_cxc AS SELECT t.cia_codigo, t.loc_codigo, t.tdo_codigo, t.cxc_codigo, "
            "t.cxc_item, t.clt_codigo, t.cxc_balance FROM transacciones_cxc t");
    db.exec("DROP TABLE cobrador_recibo");
    db.exec("DROP TABLE cobrador_recibo_detalle");
    db.exec("CREATE TABLE cobrador_recibo_detalle (cia_codigo VARCHAR(20), fpa_codigo VARCHAR(20))");
}

// A row of a base table: the values given, and some value in every key column.
void InsertBaseRow(Database& db, const QString& table, const Row& values)
{
    const TableDef& def = BaseTable(table);
    Row row = values;
    for (const ColumnDef& c : def.columns)
        if ((c.notNull || def.primaryKey.contains(c.name)) && !row.contains(c.name))
            row.insert(c.name, SomeValue(c));
    db.insert(def, row);
}

TEST_P(SchemaUpgradeTest, OlderReceivablesGetTheLocationNameAndTheCollectorReceiptColumns)
{
    CreateBaseSchema(db());
    MakeOlderReceivables(db());
    InsertBaseRow(db(), "localidades", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"loc_descripcion", "PRINCIPAL"}});
    InsertBaseRow(db(), "transacciones_cxc",
                  {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"cxc_codigo", 7},
                   {"cxc_item", 1}, {"cxc_balance", 500}});
    db().execute("INSERT INTO cobrador_recibo_detalle (cia_codigo, fpa_codigo) VALUES (?, ?)", {"01", "EF"});

    UpgradeDatabaseSchema(db());

    const std::optional<Row> pending =
        db().row("SELECT cxc_balance, loc_descripcion FROM vwtransacciones_cxc WHERE cxc_codigo = ?", {7});
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->value("loc_descripcion").toString(), "PRINCIPAL");
    EXPECT_EQ(pending->value("cxc_balance").toDouble(), 500.0);
    for (const char* table : {"cobrador_recibo", "cobrador_recibo_detalle"})
        EXPECT_EQ(Sorted(db().tableColumns(table)), BaseColumnNames(table)) << table;
    // The lines' columns are there, the index of what they apply to an instalment and
    // the header's of the location's pending receipts.
    ASSERT_EQ(UpgradeIndexesOfAddedColumns().size(), 1u);
    EXPECT_FALSE(EnsureIndex(db(), UpgradeIndexesOfAddedColumns().front()));
    EXPECT_FALSE(EnsurePendingStateIndexes(db()));
    const QList<Row> lines = db().rows("SELECT cia_codigo, fpa_codigo, crd_item, crd_monto FROM cobrador_recibo_detalle");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].value("fpa_codigo").toString(), "EF");
    EXPECT_TRUE(lines[0].value("crd_item").isNull());
    EXPECT_TRUE(lines[0].value("crd_monto").isNull());
    // The columns are nullable: a line written as older versions wrote it still goes in.
    db().execute("INSERT INTO cobrador_recibo_detalle (cia_codigo, fpa_codigo) VALUES (?, ?)", {"01", "CK"});
    // The new header table is the base schema's, key included.
    const QString header = QStringLiteral("INSERT INTO cobrador_recibo (cia_codigo, loc_codigo, tdo_codigo, cre_codigo) "
                                          "VALUES (?, ?, ?, ?)");
    db().execute(header, {"01", "01", "RC", 1});
    EXPECT_THROW(db().execute(header, {"01", "01", "RC", 1}), DatabaseError);

    EXPECT_FALSE(EnsureBaseDeclarations(db()));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM cobrador_recibo_detalle").toInt(), 2);
}

// The receipt window's default type is a column that older receivable parameters
// lack: the upgrade adds it, empty, and keeps the company's row.
TEST_P(SchemaUpgradeTest, OlderReceivableParametersGetTheReceiptWindowsDefaultType)
{
    CreateBaseSchema(db());
    db().exec("ALTER TABLE parametros_cxc DROP COLUMN tdo_ri");
    InsertBaseRow(db(), "parametros_cxc", {{"cia_codigo", "01"}, {"tdo_nc", "NC"}});

    UpgradeDatabaseSchema(db());

    EXPECT_EQ(Sorted(db().tableColumns("parametros_cxc")), BaseColumnNames("parametros_cxc"));
    const std::optional<Row> p = db().row("SELECT tdo_nc, tdo_ri FROM parametros_cxc WHERE cia_codigo = ?", {"01"});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->text("tdo_nc"), "NC");
    EXPECT_TRUE(p->value("tdo_ri").isNull());
}

// Only the views the base schema declares are made again, and only when missing
// or different from its definition.
TEST_P(SchemaUpgradeTest, BaseViewsAreMadeAgainWhenMissingOrDifferent)
{
    struct Case {
        const char* what;
        QStringList older;  // statements that make the older database
        const char* view;
        const char* column;  // a column the view has afterwards
        bool changed;
    };
    const std::vector<Case> cases{
        {"missing base view", {"DROP VIEW viewcompania_usuario"}, "viewcompania_usuario", "usr_nombre", true},
        {"older base view",
         {"DROP VIEW viewcompania_usuario", "CREATE VIEW viewcompania_usuario AS SELECT cia_codigo, usr_codigo "
                                            "FROM usuario_compania"},
         "viewcompania_usuario", "usr_nombre", true},
        {"view of the database's own", {"CREATE VIEW vwmis_clientes AS SELECT cia_codigo FROM clientes"},
         "vwmis_clientes", "cia_codigo", false},
        // PostgreSQL spells a "*" as the columns the table had when the view was
        // made; SQLite reads them when the view is read.
        {"view reading all columns of a table that lacked one",
         {"DROP VIEW viewsolicitud_cambio_datos_cliente", "ALTER TABLE solicitud_cambio_datos_cliente DROP COLUMN clt_apodo",
          "CREATE VIEW viewsolicitud_cambio_datos_cliente AS SELECT s.*, c.clt_nombres AS clt_nombres_actual, "
          "c.clt_apellidos AS clt_apellidos_actual, c.clt_cedula AS clt_cedula_actual "
          "FROM solicitud_cambio_datos_cliente s "
          "LEFT JOIN clientes c ON c.cia_codigo = s.cia_codigo AND c.clt_codigo = s.codigo_cliente"},
         "viewsolicitud_cambio_datos_cliente", "clt_apodo", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase older(GetParam(), Contents::Empty);
        CreateBaseSchema(older.db());
        for (const QString& sql : c.older)
            older.db().exec(sql);
        const bool changed = EnsureBaseDeclarations(older.db());
        EXPECT_EQ(changed, c.changed);
        EXPECT_TRUE(older.db().tableColumns(c.view).contains(c.column));
        EXPECT_FALSE(EnsureBaseDeclarations(older.db()));
    }
}

// A view that cannot be made stops it all: the table made and the columns added
// before it are undone.
TEST_P(SchemaUpgradeTest, ViewThatCannotBeMadeLeavesTheTablesAsTheyWere)
{
    CreateBaseSchema(db());
    MakeOlderReceivables(db());
    db().exec("DROP VIEW viewcompania_usuario");
    db().exec("CREATE TABLE viewcompania_usuario (cia_codigo VARCHAR(20))");

    EXPECT_THROW(EnsureBaseDeclarations(db()), DatabaseError);
    EXPECT_TRUE(db().tableColumns("cobrador_recibo").isEmpty());
    EXPECT_EQ(Sorted(db().tableColumns("cobrador_recibo_detalle")), Sorted({"cia_codigo", "fpa_codigo"}));
    EXPECT_FALSE(db().tableColumns("vwtransacciones_cxc").contains("loc_descripcion"));
}

QUORBIT_ON_ALL_ENGINES(SchemaUpgradeTest);

}  // namespace
}  // namespace quorbit::test
