/*
 * Runs stock movements, assembly checks and cost lookups against a real database and compares the
 * resulting rows, refusal texts and session flags. The base fixture fills a small set of articles
 * and kits, and its helpers write stock rows, run one movement in its own transaction and read the
 * row back. Tests share the fixture's session, whose inventory type, division and cost method
 * steer the routines, so a test that loops over cases resets the rows or fields it depends on. The
 * concurrency fixture reuses the same data but gives each workstation its own connection, session
 * and prompt.
 */
#include "posting/WarehouseStock.h"

#include "session/SessionRoutinesFixture.h"
#include "support/Workstations.h"

#include <QDate>
#include <mutex>
#include <optional>
#include <vector>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The next two texts differ only in the accent of "artículo", and that tells the two checks apart:
// the accented one comes from an exit larger than the stock, the plain one from a result below
// zero. Making the spelling uniform would hide which check refused.
const QString kNotInWarehouse = "Artículo: 'A1' no encontrado en el almacén: '01'";
const QString kExitShort = "La cantidad es mayor que la existencia para el artículo: 'A1'";
const QString kBelowZero = "La cantidad es mayor que la existencia para el articulo: 'A1'";

// Inventory type T1 of company 01, warehouse "01" of location 001, division D1.
// Articles: A1 plain; KIT assembled of 3 C1 and 0.5 C2; HUECO assembled without
// components; FANTASMA assembled of 1 C1 and 1 of an article that does not exist.
class WarehouseStock : public SessionRoutinesTest {
protected:
    // The session values must match the keys used by the insert helpers (T1, D1), because the
    // routines take inventory type and division from the session and not as arguments. Stock
    // control starts off, so a test that needs it calls setControl(true).
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        session.CurrentInventoryType = "T1";
        session.CurrentDivision = "D1";
        session.CostMethod = "P";
        insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"}, {"01", "01", "PRINCIPAL"});
        insert("parametros_fac", {"cia_codigo", "par_controlar_existencia_pos"}, {"01", "N"});
        for (const char* code : {"A1", "C1", "C2"})
            article(code, "N");
        article("KIT", "S");
        article("HUECO", "S");
        article("FANTASMA", "S");
        component("KIT", "C1", 3);
        component("KIT", "C2", 0.5);
        component("FANTASMA", "C1", 1);
        // NOEXISTE gets a component row but no article row, which makes FANTASMA the kit with a
        // dangling component.
        component("FANTASMA", "NOEXISTE", 1);
    }

    // `assembled` is "S" for a kit and "N" for a plain article. The set-up creates six articles
    // through this helper, and a later test relies on that count.
    void article(const QString& code, const QString& assembled, const QString& belowCost = "N")
    {
        insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_ind_ensamblado",
                             "art_facturar_debajo_costo"},
               {"01", "T1", code, "ARTICULO " + code, assembled, belowCost});
    }

    // The quantity is per single kit, so moving 2 KIT moves 6 C1 and 1 C2.
    void component(const QString& kit, const QString& code, double quantity)
    {
        insert("articulos_ensamblados", {"cia_codigo", "tpi_codigo", "art_codigo", "art_codigo_componente", "art_cantidad"},
               {"01", "T1", kit, code, quantity});
    }

    // Writes all three costs as zero; tests about costs overwrite them with an UPDATE afterwards.
    // No stock row exists until a test calls this or a movement creates one.
    void stock(const QString& code, const QVariant& onHand, const QVariant& backorder = QVariant(),
               const QString& warehouse = "01")
    {
        insert("articulos_almacen",
               {"cia_codigo", "tpi_codigo", "alm_codigo", "art_codigo", "ara_existencia", "ara_backorder",
                "ara_costo_promedio", "ara_ultimo_costo", "ara_costo_estandar"},
               {"01", "T1", warehouse, code, onHand, backorder, 0, 0, 0});
    }

    // Updates the existing parameter row and does not insert one, so it has no effect once that
    // row is deleted. The session flag is left alone: the movement itself has to carry the value
    // over.
    void setControl(bool on) { db().execute("UPDATE parametros_fac SET par_controlar_existencia_pos = ?", {on ? "S" : "N"}); }

    std::optional<Row> stockRow(const QString& code)
    {
        return db().row("SELECT * FROM articulos_almacen WHERE cia_codigo = '01' AND tpi_codigo = 'T1' "
                        "AND alm_codigo = '01' AND art_codigo = ?",
                        {code});
    }

    // An empty result means there is no warehouse row, which the tests keep apart from a row
    // holding zero.
    std::optional<double> onHand(const QString& code)
    {
        const auto row = stockRow(code);
        return row ? std::optional<double>(row->number("ara_existencia")) : std::nullopt;
    }

    // The movement as a posting runs it: in a transaction of its own, its refusal
    // shown after the rollback. The text shown, or "" when it went through.
    QString move(const QString& code, const QString& kind, double quantity, bool create)
    {
        // The prompt collects texts across calls, so without clearing it a refusal from one case
        // would show up in the next.
        prompt.clear();
        try {
            save([&](Notices&) {
                UpdateWarehouseStock(ctx(), "01", code, kind, quantity, create);
                return 0;
            });
        } catch (const SilentAbort&) {
        }
        // Joining the texts makes a second, unexpected message break the comparison instead of
        // going unnoticed.
        return prompt.shown.isEmpty() ? QString() : prompt.shown.join(" | ");
    }
};

// One movement of A1 with its starting and final stock. An empty `after` means that no row may
// exist afterwards, so a refused creation must leave nothing behind.
struct MoveCase {
    const char* name;
    bool control;
    std::optional<double> before;  // no value: no warehouse row
    QString kind;
    double quantity;
    bool create;
    QString refusal;               // "" : the movement goes through
    std::optional<double> after;
};

// Two checks are told apart here. With control on, kind "S" is refused when the quantity exceeds
// the stock (5.5 of 5); the other kinds are refused when the result is negative. That second check
// hits entries too: -10 + 3 = -7 is refused, while -2 + 3 = 1 passes. Only an exact "E" adds, so
// "e" takes 3 from 5 and leaves 2. A missing row is created only when `create` is set and control
// is off.
TEST_P(WarehouseStock, MovesOfAPlainArticle)
{
    const MoveCase cases[] = {
        {"entry adds", true, 5, "E", 3, false, "", 8},
        {"exit takes", true, 5, "S", 3, false, "", 2},
        {"exit of all that is on hand", true, 5, "S", 5, false, "", 0},
        {"exit of more than on hand, control on", true, 5, "S", 5.5, false, kExitShort, 5},
        {"exit of more than on hand, control off", false, 5, "S", 7, false, "", -2},
        {"fractions", true, 1.25, "S", 0.75, false, "", 0.5},
        {"other kind subtracts without the exit check", false, 1, "", 4, false, "", -3},
        {"other kind below zero, control on", true, 1, "X", 4, false, kBelowZero, 1},
        {"other kind down to zero, control on", true, 4, "", 4, false, "", 0},
        {"entry onto a row far below zero, control on", true, -10, "E", 3, false, kBelowZero, -10},
        {"entry that lifts a row above zero, control on", true, -2, "E", 3, false, "", 1},
        {"kind is compared exactly", true, 5, "e", 3, false, "", 2},
        {"missing row, not created", false, std::nullopt, "E", 1, false, kNotInWarehouse, std::nullopt},
        {"missing row, control on refuses to create it", true, std::nullopt, "S", 1, true, kNotInWarehouse,
         std::nullopt},
        {"missing row created with control off, then goes negative", false, std::nullopt, "S", 2, true, "", -2},
        {"missing row created by an entry", false, std::nullopt, "E", 2, true, "", 2},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting without rows is what lets the cases with no `before` value meet a missing row.
        db().execute("DELETE FROM articulos_almacen");
        setControl(c.control);
        if (c.before)
            stock("A1", *c.before);
        EXPECT_EQ(move("A1", c.kind, c.quantity, c.create), c.refusal);
        EXPECT_EQ(onHand("A1"), c.after);
        // The flag must follow the parameter even when the movement is refused. The session lives
        // through the whole loop, so a movement that did not refresh it would show the value of an
        // earlier case.
        EXPECT_EQ(session.StockControlEnabled, c.control);
    }
}

// The new row starts from nothing and the exit of 2 takes it to -2. It therefore also counts as
// having run out, which is why today's date is expected on it.
TEST_P(WarehouseStock, CreatedRowHasNoCostsAndTheDatabaseDefaultsElsewhere)
{
    EXPECT_EQ(move("A1", "S", 2, true), "");
    const auto row = stockRow("A1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->number("ara_existencia"), -2);
    EXPECT_TRUE(row->money("ara_costo_promedio").isZero());
    EXPECT_TRUE(row->money("ara_ultimo_costo").isZero());
    // The standard cost is checked for null and not for zero: the creation leaves that column
    // unset, unlike the average and last cost.
    EXPECT_TRUE(row->valueOf("ara_costo_estandar").isNull());
    EXPECT_EQ(row->date("ara_fecha_fin_existencia"), QDate::currentDate());
}

// Follows one row through 5 - 2 = 3 (date kept), 3 - 3 = 0 (date set to today) and 0 + 4 = 4 (date
// kept).
TEST_P(WarehouseStock, RunOutDateIsStampedAndKept)
{
    const QDate longAgo(2020, 1, 31);
    stock("A1", 5);
    db().execute("UPDATE articulos_almacen SET ara_fecha_fin_existencia = ?", {longAgo});
    ASSERT_EQ(move("A1", "S", 2, false), "");
    EXPECT_EQ(stockRow("A1")->date("ara_fecha_fin_existencia"), longAgo) << "still stock on hand";
    ASSERT_EQ(move("A1", "S", 3, false), "");
    EXPECT_EQ(stockRow("A1")->date("ara_fecha_fin_existencia"), QDate::currentDate()) << "ran out today";
    // The old date is put back so that the last step can tell a kept date from one stamped again
    // today.
    db().execute("UPDATE articulos_almacen SET ara_fecha_fin_existencia = ?", {longAgo});
    ASSERT_EQ(move("A1", "E", 4, false), "");
    EXPECT_EQ(stockRow("A1")->date("ara_fecha_fin_existencia"), longAgo) << "not cleared when stock comes back";
}

// A movement also tidies the backorder column: null and -3 become 0, while 5 stays 5.
TEST_P(WarehouseStock, BackorderThatIsNotPositiveBecomesZero)
{
    const struct {
        QVariant before;
        double after;
    } cases[] = {{QVariant(), 0}, {-3, 0}, {0, 0}, {5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toString().toStdString());
        db().execute("DELETE FROM articulos_almacen");
        stock("A1", 10, c.before);
        ASSERT_EQ(move("A1", "S", 1, false), "");
        EXPECT_EQ(stockRow("A1")->number("ara_backorder"), c.after);
        // The column must hold a stored zero; reading it as a number alone might not tell that
        // from null.
        EXPECT_FALSE(stockRow("A1")->valueOf("ara_backorder").isNull());
    }
}

// The division overrides the parameter only with "S" or "N". Any other value, such as "X", leaves
// the parameter in force, and a missing parameter row counts as off.
TEST_P(WarehouseStock, StockControlSwitchFromParameterAndDivision)
{
    const struct {
        const char* name;
        QVariant parameter;  // invalid: no parameter row
        QVariant division;   // invalid: no division row
        bool expected;
    } cases[] = {
        {"parameter on", "S", QVariant(), true},
        {"parameter off", "N", QVariant(), false},
        {"parameter in lower case is not on", "s", QVariant(), false},
        {"no parameter row", QVariant(), QVariant(), false},
        {"division turns it off", "S", "N", false},
        {"division turns it on", "N", "S", true},
        {"division with another value leaves the parameter", "S", "X", true},
        {"division with no value leaves the parameter", "S", "", true},
    };
    // With 100 on hand, an entry of 1 passes whether control is on or off, so each case tests only
    // the switch.
    stock("A1", 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM parametros_fac");
        db().execute("DELETE FROM divisiones");
        // An invalid QVariant means that no row is written at all, a different case from a row
        // with an empty value.
        if (c.parameter.isValid())
            insert("parametros_fac", {"cia_codigo", "par_controlar_existencia_pos"}, {"01", c.parameter});
        if (c.division.isValid())
            insert("divisiones", {"cia_codigo", "div_codigo", "controlar_existencia_pos"}, {"01", "D1", c.division});
        // Starts from the opposite value, so a movement that never sets the flag fails the case.
        session.StockControlEnabled = !c.expected;
        ASSERT_EQ(move("A1", "E", 1, false), "");
        EXPECT_EQ(session.StockControlEnabled, c.expected);
    }
}

// Asking for creation does not help an article missing from the master: the refusal comes and no
// stock row is left.
TEST_P(WarehouseStock, UnknownArticleIsRefused)
{
    EXPECT_EQ(move("NADA", "E", 1, true), "Articulo no encontrado en el maestro: 'NADA'");
    EXPECT_EQ(value("SELECT COUNT(*) FROM articulos_almacen").toInt(), 0);
}

// Stock moves by kit quantity times component quantity: C1 goes 10 - 2 x 3 = 4 and C2 goes 10 - 2
// x 0.5 = 9.
TEST_P(WarehouseStock, AssembledArticleMovesItsComponents)
{
    stock("KIT", 7);
    stock("C1", 10);
    stock("C2", 10);
    EXPECT_EQ(move("KIT", "S", 2, false), "");
    EXPECT_EQ(onHand("C1"), 4.0) << "2 kits of 3 each";
    EXPECT_EQ(onHand("C2"), 9.0);
    EXPECT_EQ(onHand("KIT"), 7.0) << "the kit's own row is never touched";

    // An article marked as assembled but without components is refused, not treated as a movement
    // of nothing.
    EXPECT_EQ(move("HUECO", "S", 1, false), "El Articulo no tiene componentes: 'HUECO'");
}

// C1 is moved first, 10 - 3 = 7, and then C2 is refused because 0.25 is less than the 0.5 needed.
// The routine does not undo C1 itself, so a caller that catches the refusal must roll back or it
// would keep half a kit movement.
TEST_P(WarehouseStock, RefusedComponentLeavesTheEarlierOnesToTheCallersRollback)
{
    setControl(true);
    stock("C1", 10);
    stock("C2", 0.25);
    Transaction caller(db());
    EXPECT_THROW(
        {
            try {
                // The inner catch checks the text and throws again, so that EXPECT_THROW still
                // sees the exception and checks its type.
                UpdateWarehouseStock(ctx(), "01", "KIT", "S", 1, false);
            } catch (const Refusal& r) {
                EXPECT_EQ(r.text(), "La cantidad es mayor que la existencia para el artículo: 'C2'");
                throw;
            }
        },
        Refusal);
    EXPECT_TRUE(db().inTransaction()) << "the caller's transaction is the caller's to end";
    // Read on the same connection, which sees its own uncommitted write.
    EXPECT_EQ(onHand("C1"), 7.0) << "written inside the caller's transaction";
    caller.rollback();
    EXPECT_EQ(onHand("C1"), 10.0);
    EXPECT_EQ(onHand("C2"), 0.25);

    // Without a caller's transaction it commits one of its own.
    UpdateWarehouseStock(ctx(), "01", "C1", "E", 1, false);
    EXPECT_FALSE(db().inTransaction());
    // A second connection sees only committed data, so reading 10 + 1 = 11 there proves that the
    // movement was committed.
    auto other = testDatabase().connect();
    EXPECT_EQ(other->scalar("SELECT ara_existencia FROM articulos_almacen WHERE art_codigo = 'C1'").toDouble(), 11.0);
}

// An exact fit is enough: 2 KIT need 1 C2 and 1 is on hand, while 3 need 1.5 and are refused. For
// FANTASMA only C1 counts, 30 of 30, because the component without an article drops out of the
// check.
TEST_P(WarehouseStock, AssemblyStockCheck)
{
    const struct {
        const char* name;
        QString article;
        double quantity;
        std::optional<double> c2;  // C2 on hand; no value: no row
        QString refusal;
    } cases[] = {
        {"enough of every component", "KIT", 2, 1, ""},
        {"short of one component", "KIT", 3, 1, "Cantidad mayor que existencia para el componente: 'C2' en el almacén: '01'"},
        {"component without warehouse row", "KIT", 1, std::nullopt, "Artículo: 'C2' no encontrado en el almacén: '01'"},
        {"no components", "HUECO", 1, 1, "El Articulo no tiene componentes: 'HUECO'"},
        {"component whose article is missing is not listed", "FANTASMA", 30, std::nullopt, ""},
    };
    setControl(false);  // the check does not consult the switch
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM articulos_almacen");
        stock("C1", 30);
        if (c.c2)
            stock("C2", *c.c2);
        // A normal return is right only for a case without a refusal text; a thrown refusal must
        // match its text exactly.
        try {
            CheckAssemblyStock(ctx(), "01", c.article, c.quantity);
            EXPECT_EQ(c.refusal, "");
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), c.refusal);
        }
    }
}

// The cost is the sum of component quantity times unit cost, with the unit cost chosen by the
// session's cost method.
TEST_P(WarehouseStock, CostOfAnAssembledArticle)
{
    stock("C1", 1);
    stock("C2", 1);
    // The standard cost of 99 is far from the other two, so using it by mistake would give 3 x 99
    // + 0.5 x 99 = 346.5 and could not pass for the average.
    db().execute("UPDATE articulos_almacen SET ara_costo_promedio = 10.25, ara_ultimo_costo = 12, "
                 "ara_costo_estandar = 99 WHERE art_codigo = 'C1'");
    db().execute("UPDATE articulos_almacen SET ara_costo_promedio = 4.15, ara_ultimo_costo = 5.01, "
                 "ara_costo_estandar = 99 WHERE art_codigo = 'C2'");
    const struct {
        QString method;
        Money cost;
    } cases[] = {
        {"P", Money::parse("32.825")},   // 3 x 10.25 + 0.5 x 4.15
        {"U", Money::parse("38.505")},   // 3 x 12 + 0.5 x 5.01
        {"E", Money::parse("32.825")},   // standard cost takes the average here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method.toStdString());
        session.CostMethod = c.method;
        EXPECT_EQ(AssembledArticleCost(ctx(), "01", "KIT"), c.cost);
    }
    // The loop ends on method "E", so the method is set explicitly before the remaining checks.
    session.CostMethod = "P";
    db().execute("DELETE FROM articulos_almacen WHERE art_codigo = 'C2'");
    EXPECT_EQ(AssembledArticleCost(ctx(), "01", "KIT"), Money::parse("30.75")) << "component without a row adds nothing";
    // A kit without components costs zero here, whereas moving it or checking its stock is
    // refused.
    EXPECT_EQ(AssembledArticleCost(ctx(), "01", "HUECO"), Money());
    EXPECT_EQ(AssembledArticleCost(ctx(), "02", "KIT"), Money()) << "other warehouse";
}

// The name "COSTO", in any letter case and with spaces around it, stands for the column of the
// cost method: "P" average, "U" last, anything else standard. Other names are read as columns in
// their own right. Unlike the cost of a kit, the standard cost is really used here.
TEST_P(WarehouseStock, ArticleCostReadsTheCostMethodColumnOrTheNamedOne)
{
    article("BAJO", "N", "S");
    stock("BAJO", 2.5);
    db().execute("UPDATE articulos_almacen SET ara_costo_promedio = 10.5, ara_ultimo_costo = 11.75, "
                 "ara_costo_estandar = 9.25");
    const struct {
        const char* name;
        QString method;
        QString column;
        Money amount;
        double number;
    } cases[] = {
        {"average", "P", "COSTO", Money::parse("10.5"), 10.5},
        {"last", "U", "costo", Money::parse("11.75"), 11.75},
        {"standard", "X", "  Costo ", Money::parse("9.25"), 9.25},
        {"standard when no method", "", "COSTO", Money::parse("9.25"), 9.25},
        {"quantity on hand", "P", "ara_existencia", Money::parse("2.5"), 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session.CostMethod = c.method;
        const ArticleCostReading r = ArticleCost(ctx(), "01", "BAJO", c.column);
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.amount(), c.amount);
        EXPECT_DOUBLE_EQ(r.number(), c.number);
        EXPECT_EQ(r.billBelowCost, "S");
    }

    EXPECT_EQ(ArticleCost(ctx(), "01", "BAJO", "art_facturar_debajo_costo").value.toString().trimmed(), "S")
        << "a column of the article";
    // A blank column name is not an error: it gives a reading marked as not found, with zero as
    // its number.
    const ArticleCostReading blank = ArticleCost(ctx(), "01", "BAJO", "  ");
    EXPECT_FALSE(blank.found);
    EXPECT_EQ(blank.number(), 0);
    // A1 exists as an article but has no stock row in this test, so its cost is not found and the
    // amount is zero.
    const ArticleCostReading missing = ArticleCost(ctx(), "01", "A1", "COSTO");
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.amount(), Money());

    // The column name becomes part of the statement: only known columns are taken.
    for (const QString bad : {"no_existe", "ara_existencia FROM articulos --", "1; DELETE FROM articulos"})
        EXPECT_THROW(ArticleCost(ctx(), "01", "BAJO", bad), DatabaseError) << bad.toStdString();
    // Six articles from the set-up plus BAJO make seven, so the DELETE in the last bad name did
    // not run.
    EXPECT_EQ(value("SELECT COUNT(*) FROM articulos").toInt(), 7);
}

// HasStock compares on hand >= quantity and takes a missing row as zero. C2 without a row
// therefore covers 0 but not 0.5, while C1 at -1 does not cover even 0.
TEST_P(WarehouseStock, HasStockAndWarehouseOfLocation)
{
    stock("A1", 4);
    stock("C1", -1);
    const struct {
        QString article;
        double quantity;
        bool expected;
    } cases[] = {
        {"A1", 4, true}, {"A1", 4.0001, false}, {"A1", 0, true}, {"C1", 0, false}, {"C2", 0, true}, {"C2", 0.5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasStock(ctx(), "01", c.article, c.quantity), c.expected)
            << c.article.toStdString() << " " << c.quantity;

    // Company 02 gets a location and a warehouse with codes that company 01 lacks, to show that
    // both are looked up within the session's company.
    insert("companias", {"cia_codigo", "cia_descripcion"}, {"02", "OTRA"});
    insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"02", "009", "OTRA"});
    insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"}, {"02", "77", "DE OTRA"});
    // Warehouse "01" was inserted without a location, so it is accepted for a location of its own
    // company.
    EXPECT_TRUE(WarehouseBelongsToLocation(ctx(), "01", "001"));
    EXPECT_FALSE(WarehouseBelongsToLocation(ctx(), "01", "009"));
    EXPECT_FALSE(WarehouseBelongsToLocation(ctx(), "77", "001")) << "warehouse of another company";
    EXPECT_FALSE(WarehouseBelongsToLocation(ctx(), "99", "001"));

    // A warehouse that names its location serves that one only.
    insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"01", "002", "SUCURSAL"});
    insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion", "loc_codigo"}, {"01", "S2", "SUCURSAL", "002"});
    EXPECT_TRUE(WarehouseBelongsToLocation(ctx(), "S2", "002"));
    EXPECT_FALSE(WarehouseBelongsToLocation(ctx(), "S2", "001"));
}

// Workstations on connections of their own move the same stock row at the same
// time, each movement in a transaction of its own.
class WarehouseStockConcurrency : public WarehouseStock {
protected:
    // Runs `moves` movements on each of the workstations; the texts of the
    // refusals and of any other failure are collected.
    void runWorkstations(int workstations, int moves, const std::function<void(SessionContext, int, int)>& movement,
                         QStringList& refusals, QStringList& errors)
    {
        // Guards `refusals`, which the workstations append to from their own threads.
        std::mutex mutex;
        errors = test::RunWorkstations(testDatabase(), workstations, [&](Database& connection, int w) {
            // Session and prompt are built per workstation because a movement writes
            // StockControlEnabled into the session; a shared one would be written by several
            // threads at once.
            Session s;
            s.CurrentCompany = "01";
            s.CurrentInventoryType = "T1";
            s.CurrentDivision = "D1";
            ScriptedPrompt p;
            const SessionContext context{connection, s, p};
            for (int i = 0; i < moves; ++i) {
                try {
                    // The transaction lives inside the try block, so a refusal leaves it before
                    // the commit, is recorded, and the loop goes on with the next movement.
                    Transaction tx(connection);
                    movement(context, w, i);
                    tx.commit();
                } catch (const Refusal& r) {
                    std::lock_guard lock(mutex);
                    refusals << r.text();
                }
            }
        });
    }
};

// The 8 x 40 = 320 movements split into 160 entries and 160 exits, so the stock must end at 160 x
// 1.5 - 160 x 0.25 = 200. A lost update would change that total. Control stays off, since an exit
// may come first and take the row below zero.
TEST_P(WarehouseStockConcurrency, EveryMovementCountsAndTheMissingRowIsCreatedOnce)
{
    constexpr int kWorkstations = 8;
    constexpr int kMoves = 40;
    QStringList refusals, errors;
    // Entries of 1.5 and exits of 0.25 on a row that none of them finds at first.
    runWorkstations(
        kWorkstations, kMoves,
        [](SessionContext c, int w, int i) {
            // The parity of w + i makes half of the workstations start with an exit, so both kinds
            // compete to create the row. The even split also needs kMoves or kWorkstations to be
            // even.
            if ((w + i) % 2 == 0)
                UpdateWarehouseStock(c, "01", "A1", "E", 1.5, true);
            else
                UpdateWarehouseStock(c, "01", "A1", "S", 0.25, true);
        },
        refusals, errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join("\n").toStdString();
    const int entries = kWorkstations * kMoves / 2;
    const int exits = kWorkstations * kMoves - entries;
    // Both 1.5 and 0.25 are exact in binary, so the order of the movements adds no rounding error.
    EXPECT_DOUBLE_EQ(*onHand("A1"), entries * 1.5 - exits * 0.25);
    EXPECT_EQ(value("SELECT COUNT(*) FROM articulos_almacen").toInt(), 1);
}

// 160 exits of one unit compete for 100, so exactly 100 succeed and 60 are refused. If reading the
// stock and writing it were not one step to the other workstations, the row could end below zero
// or too few would be refused.
TEST_P(WarehouseStockConcurrency, StockControlNeverLetsTwoWorkstationsTakeTheSameUnit)
{
    setControl(true);
    stock("A1", 100);
    constexpr int kWorkstations = 8;
    constexpr int kMoves = 20;
    QStringList refusals, errors;
    runWorkstations(
        kWorkstations, kMoves, [](SessionContext c, int, int) { UpdateWarehouseStock(c, "01", "A1", "S", 1, false); },
        refusals, errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(*onHand("A1"), 0.0);
    EXPECT_EQ(refusals.size(), kWorkstations * kMoves - 100);
    // Each loser must be stopped by the exit check itself, not by the later check for a negative
    // result.
    for (const QString& r : refusals)
        EXPECT_EQ(r, kExitShort);
}

// TEST_P bodies run only once their suite is instantiated. The derived fixture is a suite of its
// own and does not repeat the base's tests, so it needs its own line.
QUORBIT_ON_ALL_ENGINES(WarehouseStock);
QUORBIT_ON_ALL_ENGINES(WarehouseStockConcurrency);

}  // namespace
