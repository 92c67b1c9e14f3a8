#include "cash/ShiftOpening.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "support/TestDatabase.h"
#include "support/Workstations.h"

#include <QThread>
#include <barrier>
#include <mutex>
#include <thread>

using namespace quorbit;
using namespace quorbit::test;

namespace {

const QString kOpenShiftMessage = QStringLiteral(
    "STOP!!! Esta caja ya fue abierta con los datos digitados. Si los datos son correctos, debe cambiar el estado de "
    "la caja manualmente y abrirla con otro número de turno.");
const QString kClosedShiftMessage = QStringLiteral(
    "STOP!!! Esta caja ya fue abierta con los datos digitados. Si los datos digitados son correctos, trate con otro "
    "número de turno.");

// The sample company with a cashier, CAJERO, who may work at location 01; the
// sample's drawer 02 is closed. The sample's shift on drawer 01 is left out: the
// tests read the shift rows an opening writes.
class ShiftOpeningTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "ADMIN";
        addUser(db(), "CAJERO", {"01"});
        db().execute("DELETE FROM cuadre_caja_moneda");
    }

    static void addUser(Database& database, const QString& user, const QStringList& locations)
    {
        database.insert(BaseTable("usuarios"), Row{{"usr_codigo", user}, {"usr_nombre", user}, {"cia_codigo", "01"},
                                                   {"usr_estado", "A"}});
        for (const QString& location : locations)
            database.insert(BaseTable("usuarios_localidades"),
                            Row{{"usr_codigo", user}, {"cia_codigo", "01"}, {"loc_codigo", location}});
    }

    SessionContext ctx() { return {db(), s, prompt}; }

    static ShiftOpening opening()
    {
        ShiftOpening o;
        o.caj_codigo = "02";
        o.usr_codigo = "CAJERO";
        o.shiftDigit = "3";
        o.div_codigo = "01";
        o.openingDate = QDate(2024, 5, 9);
        return o;
    }

    static ShiftOpeningSetup setup(bool dayInShiftCode = true)
    {
        ShiftOpeningSetup setup;
        setup.parameters.dayInShiftCode = dayInShiftCode;
        setup.division = "01";
        return setup;
    }

    // "Abrir" answered Yes to both questions.
    bool open(ShiftOpening o, const ShiftOpeningSetup& with = setup())
    {
        prompt.queueAnswer(true);
        prompt.queueAnswer(true);
        return OpenShift(ctx(), o, with, QTime(8, 30));
    }

    // The refusal's text, or "" when the opening went through.
    QString refusalOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const UserError& e) {
            return e.text();
        }
        return {};
    }

    int count(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toInt();
    }

    void addLocation(const QString& location, const QString& division)
    {
        db().insert(BaseTable("localidades"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", location}, {"div_codigo", division},
                        {"loc_descripcion", "OTRA LOCALIDAD"}});
        db().insert(BaseTable("caja"), Row{{"cia_codigo", "01"}, {"loc_codigo", location}, {"caj_codigo", "02"},
                                           {"caj_descripcion", "CAJA"}, {"caj_estado", "C"}, {"caj_turno", ""}});
    }

    Session s;
};

TEST_P(ShiftOpeningTest, ShiftThreeOnTheNinthIs309AndTheAuditKeepsTheDigit)
{
    ASSERT_TRUE(open(opening()));

    const auto shift = db().row("SELECT * FROM cuadre_caja_moneda");
    ASSERT_TRUE(shift);
    EXPECT_EQ(shift->text("cca_turno"), "309");
    EXPECT_EQ(shift->text("cia_codigo"), "01");
    EXPECT_EQ(shift->text("div_codigo"), "01");
    EXPECT_EQ(shift->text("loc_codigo"), "01");  // no location typed: the current one
    EXPECT_EQ(shift->text("usr_codigo"), "CAJERO");
    EXPECT_EQ(shift->text("caj_codigo"), "02");
    EXPECT_EQ(shift->date("cca_fecha_inicio"), QDate(2024, 5, 9));
    EXPECT_EQ(shift->text("cca_hora_inicio"), "0830");
    EXPECT_EQ(shift->text("cca_estado"), "A");
    // An empty grid opens one row in the company currency with float 0.
    EXPECT_EQ(shift->text("mon_codigo"), "DOP");
    EXPECT_EQ(shift->money("cca_balance_inicial"), Money());
    EXPECT_EQ(shift->money("cca_total_ingreso"), Money());
    EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_moneda"), 1);

    const auto drawer = db().row("SELECT caj_estado, caj_turno FROM caja WHERE caj_codigo = '02'");
    EXPECT_EQ(drawer->text("caj_estado"), "A");
    EXPECT_EQ(drawer->text("caj_turno"), "309");
    EXPECT_EQ(db().scalar("SELECT caj_codigo FROM usuarios WHERE usr_codigo = 'CAJERO'").toString(), "02");

    const QString text = "Caja: 02 | Turno: 3 | Usuario: CAJERO | Localidad:  | Division: 01 | Fecha: 09/05/2024";
    const QList<Row> audit =
        db().rows("SELECT proceso, tdo_codigo, numero, comentario FROM proceso_ejecutado ORDER BY id");
    ASSERT_EQ(audit.size(), 2);
    EXPECT_EQ(audit[0].text("proceso"), "intentoabrircaja");
    EXPECT_EQ(audit[1].text("proceso"), "cajaabierta");
    for (const Row& r : audit) {
        EXPECT_EQ(r.text("tdo_codigo"), "02");
        EXPECT_EQ(r.integer("numero"), 3);
        EXPECT_EQ(r.text("comentario"), text);
    }
    EXPECT_EQ(prompt.questions, QStringList({"¿Desea abrir esta caja?", "¿Está seguro(a) de abrir esta caja?"}));
}

TEST_P(ShiftOpeningTest, EveryGridRowWithACurrencyOpensInThatCurrency)
{
    ShiftOpening o = opening();
    o.floats = {{"dop", Money::parse("1500.50")}, {"", Money::parse("7")}, {"USD", Money::parse("20")}};
    ASSERT_TRUE(open(o, setup(false)));

    QStringList rows;
    for (const Row& r : db().rows("SELECT mon_codigo, cca_balance_inicial, cca_turno FROM cuadre_caja_moneda "
                                  "ORDER BY mon_codigo"))
        rows << r.text("mon_codigo") + " " + r.money("cca_balance_inicial").toPlainText() + " " + r.text("cca_turno");
    EXPECT_EQ(rows, QStringList({"DOP 1500.50 3", "USD 20.00 3"}));
}

// The same drawer, shift code, cashier, first currency and date a second time: the
// message tells whether the shift found is still open; nothing more is written and
// nothing is asked.
TEST_P(ShiftOpeningTest, ASecondIdenticalOpeningIsRefused)
{
    const struct {
        const char* shiftState;
        QString message;
    } cases[] = {{"A", kOpenShiftMessage}, {"C", kClosedShiftMessage}};
    for (const auto& c : cases) {
        db().execute("DELETE FROM cuadre_caja_moneda");
        ASSERT_TRUE(open(opening()));
        db().execute("UPDATE cuadre_caja_moneda SET cca_estado = ?", {c.shiftState});
        db().execute("UPDATE caja SET caj_estado = 'C' WHERE caj_codigo = '02'");
        prompt.clear();

        ShiftOpening again = opening();
        EXPECT_EQ(refusalOf([&] { OpenShift(ctx(), again, setup(), QTime(9, 0)); }), c.message) << c.shiftState;
        EXPECT_TRUE(prompt.questions.isEmpty());
        EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_moneda"), 1);
        EXPECT_EQ(db().scalar("SELECT caj_estado FROM caja WHERE caj_codigo = '02'").toString(), "C");
    }
}

// The drawer opens at the typed location, else at every location of the typed
// division, else (a company taking payments between its stores) at every location.
TEST_P(ShiftOpeningTest, TheDrawerOpensInTheScopeTyped)
{
    addLocation("02", "01");
    addLocation("03", "02");
    db().execute("INSERT INTO usuarios_localidades (usr_codigo, cia_codigo, loc_codigo) VALUES (?, ?, ?)",
                 {"CAJERO", "01", "02"});
    const struct {
        const char* name;
        const char* division;
        const char* location;
        QStringList opened;  // locations whose drawer 02 is open
        const char* shiftLocation;
    } cases[] = {
        {"location", "01", "02", {"02"}, "02"},
        {"division", "01", "", {"01", "02"}, "01"},
        {"company", "", "", {"01", "02", "03"}, "01"},
    };
    for (const auto& c : cases) {
        db().execute("DELETE FROM cuadre_caja_moneda");
        db().execute("UPDATE caja SET caj_estado = 'C', caj_turno = ''");
        ShiftOpening o = opening();
        o.div_codigo = c.division;
        o.loc_codigo = c.location;
        ShiftOpeningSetup with = setup();
        with.interStorePayments = QString(c.division).isEmpty();
        if (!o.loc_codigo.isEmpty())
            prompt.queueAnswer(true);  // "Solo se abrirá la caja que corresponde a la localidad ..."
        ASSERT_TRUE(open(o, with)) << c.name;

        QStringList opened;
        for (const Row& r : db().rows("SELECT loc_codigo, caj_turno FROM caja WHERE caj_codigo = '02' AND "
                                      "caj_estado = 'A' ORDER BY loc_codigo")) {
            opened << r.text("loc_codigo");
            EXPECT_EQ(r.text("caj_turno"), "309") << c.name;
        }
        EXPECT_EQ(opened, c.opened) << c.name;
        EXPECT_EQ(db().scalar("SELECT loc_codigo FROM cuadre_caja_moneda").toString(), c.shiftLocation) << c.name;
    }
    // The sample's open drawer 01 is another drawer.
    EXPECT_EQ(count("SELECT COUNT(*) FROM caja WHERE caj_codigo = '01' AND caj_turno = '309'"), 0);
}

// Each refusal of "Abrir" before the questions: nothing of the shift is written.
TEST_P(ShiftOpeningTest, IncompleteOpeningsAreRefusedBeforeAnyQuestion)
{
    addLocation("03", "02");
    const struct {
        const char* name;
        std::function<void(ShiftOpening&)> change;
        QString message;
        int attempts;  // "intentoabrircaja" rows written
    } cases[] = {
        {"no division", [](ShiftOpening& o) { o.div_codigo.clear(); }, "STOP!!! Debe digitar una división.", 0},
        {"location of another division", [](ShiftOpening& o) { o.loc_codigo = "03"; },
         "STOP!!! Esta localidad no existe o no pertence a la división seleccionada.", 0},
        {"unknown location", [](ShiftOpening& o) { o.loc_codigo = "0'1"; },
         "STOP!!! Esta localidad no existe o no pertence a la división seleccionada.", 0},
        {"no shift", [](ShiftOpening& o) { o.shiftDigit.clear(); }, "Debe especificar un turno.", 0},
        {"no cashier", [](ShiftOpening& o) { o.usr_codigo.clear(); }, "Debe especificar un usuario.", 0},
        {"no opening date", [](ShiftOpening& o) { o.openingDate = QDate(); },
         "STOP!!! La caja no tiene fecha de apertura. Seleccione una caja cerrada para tomar la fecha del servidor.",
         1},
        {"shift 0", [](ShiftOpening& o) { o.shiftDigit = "0"; },
         "STOP!!! Este turno no es válido. Debe estar entre 1 y 9", 1},
    };
    for (const auto& c : cases) {
        db().execute("DELETE FROM proceso_ejecutado");
        prompt.clear();
        ShiftOpening o = opening();
        c.change(o);
        EXPECT_EQ(refusalOf([&] { OpenShift(ctx(), o, setup(), QTime(8, 30)); }), c.message) << c.name;
        EXPECT_TRUE(prompt.questions.isEmpty()) << c.name;
        EXPECT_EQ(count("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = 'intentoabrircaja'"), c.attempts)
            << c.name;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_moneda"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = 'cajaabierta'"), 0);
    EXPECT_EQ(db().scalar("SELECT caj_estado FROM caja WHERE caj_codigo = '02'").toString(), "C");
}

// No to any question stops the opening: nothing is written but the attempt's row.
TEST_P(ShiftOpeningTest, NoToAQuestionOpensNothing)
{
    const struct {
        const char* name;
        const char* location;
        QList<bool> answers;
    } cases[] = {
        {"location question", "01", {false}},
        {"first question", "", {false}},
        {"second question", "", {true, false}},
    };
    for (const auto& c : cases) {
        ShiftOpening o = opening();
        o.loc_codigo = c.location;
        for (bool answer : c.answers)
            prompt.queueAnswer(answer);
        EXPECT_FALSE(OpenShift(ctx(), o, setup(), QTime(8, 30))) << c.name;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_moneda"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = 'cajaabierta'"), 0);
    EXPECT_EQ(db().scalar("SELECT caj_estado FROM caja WHERE caj_codigo = '02'").toString(), "C");
}

// The opening is its own transaction; it does not write into a caller's.
TEST_P(ShiftOpeningTest, AnOpeningInsideAnotherTransactionIsRefused)
{
    Transaction other(db());
    ShiftOpening o = opening();
    EXPECT_EQ(refusalOf([&] { OpenShift(ctx(), o, setup(), QTime(8, 30)); }),
              "No se puede abrir la caja mientras otra transacción está en curso.");
    other.rollback();
    EXPECT_EQ(count("SELECT COUNT(*) FROM proceso_ejecutado"), 0);
}

TEST_P(ShiftOpeningTest, TheDrawerFieldTakesAClosedDrawerAndTheServerDate)
{
    const struct {
        const char* name;
        const char* code;
        bool administrator;
        std::optional<bool> answer;
        QString refusal;
        bool accepted;
    } cases[] = {
        {"empty", "", false, {}, "Debe especificar una caja.", false},
        {"unknown", "99", false, {}, "Caja no encontrada.", false},
        {"a quote is a code", "0'2", false, {}, "Caja no encontrada.", false},
        {"closed", "02", false, {}, "", true},
        {"open, cashier", "01", false, {}, "Esta caja no está cerrada!!!", false},
        {"open, administrator goes on", "01", true, true, "", true},
        {"open, administrator stops", "01", true, false, "", false},
    };
    for (const auto& c : cases) {
        s.UserIsAdministrator = c.administrator;
        prompt.clear();
        if (c.answer)
            prompt.queueAnswer(*c.answer);
        std::optional<OpeningDrawer> drawer;
        try {
            drawer = AcceptOpeningDrawer(ctx(), c.code);
            EXPECT_TRUE(c.refusal.isEmpty()) << c.name;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), c.refusal) << c.name;
            EXPECT_EQ(r.focus(), "editcaj_codigo") << c.name;
        }
        EXPECT_EQ(drawer.has_value(), c.accepted) << c.name;
        EXPECT_EQ(prompt.questions.size(), c.answer ? 1 : 0) << c.name;
        if (drawer) {
            EXPECT_EQ(drawer->openingDate, db().serverDate()) << c.name;
        }
    }
    EXPECT_EQ(AcceptOpeningDrawer(ctx(), "02")->description, "CAJA PUNTO DE VENTA (EJEMPLO)");
}

TEST_P(ShiftOpeningTest, TheCashierMustExistAndWorkAtTheLocation)
{
    addUser(db(), "OTRO", {"02"});
    const struct {
        const char* user;
        const char* location;
        QString refusal;
    } cases[] = {
        {"", "", ""},
        {"CAJERO", "", ""},
        {"CAJERO", "01", ""},
        {"CAJERO", "02", "STOP!!! Este usuario no tiene acceo a esta localidad"},
        {"OTRO", "", "STOP!!! Este usuario no tiene acceo a esta localidad"},
        {"OTRO", "02", ""},
        {"NADIE", "", "Usuario no encontrado."},
        {"CAJERO' OR '1'='1", "", "Usuario no encontrado."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusalOf([&] { AcceptOpeningCashier(ctx(), c.user, c.location); }), c.refusal)
            << c.user << " at " << c.location;
}

TEST_P(ShiftOpeningTest, TheWindowProposesDivisionAndLocationFromTheParameters)
{
    const struct {
        const char* name;
        const char* interStore;
        const char* balancing;
        const char* division;
        const char* location;
        bool dayInShiftCode;
    } cases[] = {
        {"plain", "N", "", "01", "", false},
        {"per location", "N", "LOCALIDAD", "01", "01", true},
        {"inter-store", "S", "localidad", "", "01", false},
    };
    for (const auto& c : cases) {
        db().execute("UPDATE companias SET cia_pago_intertienda = ?", {c.interStore});
        db().execute("UPDATE parametro_caja SET par_tipo_cuadre = ?, par_dia_turno = ?",
                     {c.balancing, c.dayInShiftCode ? "S" : "N"});
        const ShiftOpeningSetup setup = PrepareShiftOpening(ctx());
        EXPECT_EQ(setup.interStorePayments, QString(c.interStore) == "S") << c.name;
        EXPECT_EQ(setup.division, c.division) << c.name;
        EXPECT_EQ(setup.location, c.location) << c.name;
        EXPECT_EQ(setup.parameters.dayInShiftCode, c.dayInShiftCode) << c.name;
        EXPECT_EQ(s.DrawerBalancingType, c.balancing) << c.name;
    }
}

// Two workstations press "Abrir" for the same shift at the same moment: one shift is
// written, the other workstation gets the duplicate message.
TEST_P(ShiftOpeningTest, TwoConnectionsOpeningTheSameShiftAtOnceLeaveOneShift)
{
    constexpr int kRounds = 5;
    for (int round = 1; round <= kRounds; ++round) {
        std::barrier start(2);
        std::mutex mutex;
        QStringList refusals;
        int opened = 0;
        const QStringList errors = RunWorkstations(testDatabase(), 2, [&](Database& connection, int) {
            Session session = s;
            ScriptedPrompt p;
            p.queueAnswer(true);
            p.queueAnswer(true);
            ShiftOpening o = opening();
            o.shiftDigit = QString::number(round);
            start.arrive_and_wait();
            try {
                const bool done = OpenShift({connection, session, p}, o, setup(), QTime(8, 30));
                std::lock_guard lock(mutex);
                opened += done ? 1 : 0;
            } catch (const Refusal& r) {
                std::lock_guard lock(mutex);
                refusals << r.text();
            }
        });
        ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        EXPECT_EQ(opened, 1) << "round " << round;
        EXPECT_EQ(refusals, QStringList{kOpenShiftMessage}) << "round " << round;
        EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_moneda WHERE cca_turno = ?", {QString("%1").arg(round) + "09"}),
                  1)
            << "round " << round;
        db().execute("UPDATE caja SET caj_estado = 'C' WHERE caj_codigo = '02'");
    }
}

// The other workstation's shift is written but not yet committed when this one opens:
// the check inside the transaction cannot see it, the key makes this one wait for it,
// and the message is the duplicate's, not a database error.
TEST_P(ShiftOpeningTest, AShiftCommittedWhileThisOpeningWaitsIsTheDuplicate)
{
    auto other = testDatabase().connect();
    Transaction pending(*other);
    other->insert(BaseTable("cuadre_caja_moneda"),
                  Row{{"cia_codigo", "01"}, {"div_codigo", "01"}, {"loc_codigo", "01"}, {"usr_codigo", "CAJERO"},
                      {"caj_codigo", "02"}, {"mon_codigo", "DOP"}, {"cca_fecha_inicio", QDate(2024, 5, 9)},
                      {"cca_hora_inicio", "0800"}, {"cca_estado", "A"}, {"cca_turno", "309"}});

    QString refusal;
    std::thread workstation([&] {
        auto connection = testDatabase().connect();
        Session session = s;
        ScriptedPrompt p;
        p.queueAnswer(true);
        p.queueAnswer(true);
        ShiftOpening o = opening();
        try {
            OpenShift({*connection, session, p}, o, setup(), QTime(8, 30));
        } catch (const UserError& e) {
            refusal = e.text();
        }
    });
    QThread::msleep(800);
    pending.commit();
    workstation.join();

    EXPECT_EQ(refusal, kOpenShiftMessage);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_moneda"), 1);
    EXPECT_EQ(db().scalar("SELECT cca_hora_inicio FROM cuadre_caja_moneda").toString(), "0800");
    EXPECT_EQ(count("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = 'cajaabierta'"), 0);
}

// A cash count is one row per company, division, location, user, drawer, shift, date
// and currency.
TEST_P(ShiftOpeningTest, ASecondCashCountOfTheSameShiftIsRefusedByTheKey)
{
    const Row cashCount{{"cia_codigo", "01"}, {"div_codigo", "01"}, {"loc_codigo", "01"}, {"usr_codigo", "CAJERO"},
                    {"caj_codigo", "02"}, {"turno", "309"},     {"fecha", QDate(2024, 5, 9)}, {"mon_codigo", "DOP"}};
    db().insert(BaseTable("cuadre_caja_detalle_efectivo"), cashCount);
    EXPECT_THROW(db().insert(BaseTable("cuadre_caja_detalle_efectivo"), cashCount), DatabaseError);
    Row otherShift = cashCount;
    otherShift.insert("turno", "409");
    db().insert(BaseTable("cuadre_caja_detalle_efectivo"), otherShift);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM cuadre_caja_detalle_efectivo").toInt(), 2);
}

QUORBIT_ON_ALL_ENGINES(ShiftOpeningTest);

}  // namespace
