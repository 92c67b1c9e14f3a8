/*
 * Exercises the partial close of a cash drawer: the arithmetic of the summary, the shift shown for
 * a drawer, the close itself and the refusals that come before it. PartialCloseTest seeds one
 * cashier with one open shift, writes movements through addMovement, and hands the session,
 * database and scripted prompt bundled by ctx() to the functions under test. Answers must be
 * queued before a close that is meant to succeed, while the refused closes queue none and check
 * that no question was asked. SampleDrawerPartialClose runs the same path on the sample data as it
 * stands.
 */
#include "cash/DrawerMovements.h"
#include "cash/PartialClose.h"
#include "cash/ShiftBalancingReport.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "support/DrawerShiftRows.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

const QDate kOpened(2024, 5, 9);

// The sample company: drawer 01 at location 01 (division 01) is open on shift "1",
// held by CAJERO, whose shift row in DOP opened on 09/05/2024 at 08:00 with 1,000.00
// (in place of the sample's own shift on it).
class PartialCloseTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "SUPER";
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "CAJERO"}, {"usr_nombre", "CAJERO"},
                                               {"cia_codigo", "01"}, {"usr_estado", "A"}, {"caj_codigo", "01"}});
        db().insert(BaseTable("usuarios_localidades"),
                    Row{{"usr_codigo", "CAJERO"}, {"cia_codigo", "01"}, {"loc_codigo", "01"}});
        db().insert(BaseTable("tipos_documentos"),
                    Row{{"cia_codigo", "01"}, {"tdo_codigo", "RE"}, {"tdo_tipo", "RE"}, {"tdo_descripcion", "EGRESO"}});
        // Removing the sample's shift rows leaves the one inserted next as the table's sole row,
        // so a test can read cca_estado without a WHERE clause.
        db().execute("DELETE FROM cuadre_caja_moneda");
        db().insert(BaseTable("cuadre_caja_moneda"),
                    Row{{"cia_codigo", "01"}, {"div_codigo", "01"}, {"loc_codigo", "01"}, {"usr_codigo", "CAJERO"},
                        {"caj_codigo", "01"}, {"mon_codigo", "DOP"}, {"cca_turno", "1"},
                        {"cca_fecha_inicio", kOpened}, {"cca_hora_inicio", "0800"},
                        {"cca_balance_inicial", Money::fromWhole(1000).toVariant()}, {"cca_estado", "A"}});
    }

    // Writes one movement in DOP on drawer 01, shift 1. The defaults make it an open one of
    // CAJERO's; a test passes "R" for a voided movement, or another user for one that the summary
    // has to skip.
    void addMovement(const QString& type, qint64 number, qint64 amount, const QString& state = "A",
                     const QString& user = "CAJERO")
    {
        DrawerMovement m;
        m.cia_codigo = "01";
        m.loc_codigo = "01";
        m.tdo_codigo = type;
        m.trs_numero = number;
        m.usr_codigo = user;
        m.caj_codigo = "01";
        m.trs_fecha = kOpened;
        m.trs_monto = Money::fromWhole(amount);
        m.mon_codigo = "DOP";
        m.fpa_codigo = "EF";
        m.ccd_estado = state;
        m.ccd_turno = "1";
        WriteDrawerMovement(db(), m);
    }

    // Builds a new context for each call, so a change a test has just made to s, such as its
    // DrawerBalancingType, reaches the function under test.
    SessionContext ctx() { return {db(), s, prompt}; }

    static PartialCloseRequest request()
    {
        PartialCloseRequest r;
        r.caj_codigo = "01";
        r.usr_codigo = "CAJERO";
        r.div_codigo = "01";
        r.startDate = kOpened;
        return r;
    }

    // Turns a refusal into its text so that a table of cases can compare messages. An action that
    // completes gives an empty string, and an exception that is not a UserError passes through and
    // fails the test.
    static QString refusalOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const UserError& e) {
            return e.text();
        }
        return {};
    }

    // Sorting by document type and then number fixes the position of each state, whatever order
    // the movements were written in.
    QStringList movementStates()
    {
        QStringList states;
        for (const Row& r : db().rows("SELECT ccd_estado FROM cuadre_caja_detalle ORDER BY tdo_codigo, trs_numero"))
            states << r.text("ccd_estado");
        return states;
    }

    Session s;
};

// Feeds SummarizeOpenMovements with totals per class directly. With an opening balance of 1,000,
// the first case gives 500 + 200 + 100 = 800 in, 50 + 30 + 20 + 10 = 110 out and 1,000 + 800 - 110
// = 1,690 as the total; the 5 of PF changes nothing.
TEST_P(PartialCloseTest, TheSummaryCountsIncomeAndOutgoByClass)
{
    const struct {
        const char* name;
        QList<MovementClassTotal> totals;
        Money ingresos;
        Money egresos;
        // Absent when the list of totals is empty. A list that holds just another currency still
        // gives a total, equal to the opening balance.
        std::optional<Money> total;
    } cases[] = {
        // Signed as the report by shift signs them: RE comes in, a return's refund
        // (DV), notes (NC, ND) and disbursements (DE) leave, PF counts in neither.
        {"every class",
         {{"DOP", "RI", Money::fromWhole(500)},
          {"DOP", "FT", Money::fromWhole(200)},
          {"DOP", "RE", Money::fromWhole(100)},
          {"DOP", "NC", Money::fromWhole(50)},
          {"DOP", "DV", Money::fromWhole(30)},
          {"DOP", "ND", Money::fromWhole(20)},
          {"DOP", "DE", Money::fromWhole(10)},
          {"DOP", "PF", Money::fromWhole(5)}},
         Money::fromWhole(800), Money::fromWhole(110), Money::fromWhole(1690)},
        {"other income", {{"DOP", "OI", Money::fromWhole(10)}}, Money::fromWhole(10), Money(), Money::fromWhole(1010)},
        {"another currency", {{"USD", "RI", Money::fromWhole(10)}}, Money(), Money(), Money::fromWhole(1000)},
        {"no movement", {}, Money(), Money(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PartialCloseCurrency got = SummarizeOpenMovements("DOP", Money::fromWhole(1000), c.totals);
        EXPECT_EQ(got.ingresos, c.ingresos);
        EXPECT_EQ(got.egresos, c.egresos);
        EXPECT_EQ(got.total, c.total);
    }
}

// The summary of the cashier's open movements; the close still closes the DV one.
TEST_P(PartialCloseTest, TheLatestShiftIsSummedAndEveryOpenMovementCloses)
{
    // In comes 500 + 200 + 100 = 800 and out goes 50 + 30 = 80, so the total is 1,000 + 800 - 80 =
    // 1,720. The voided 70 and the other cashier's 40 stay out of it.
    addMovement("RI", 1, 500);
    addMovement("FT", 2, 200);
    addMovement("RE", 3, 100);
    addMovement("NC", 4, 50);
    addMovement("DV", 5, 30);
    addMovement("RI", 6, 70, "R");     // voided: left alone
    addMovement("RI", 7, 40, "A", "OTRO");  // another cashier's

    const PartialCloseShift shift = ShowLatestShift(ctx(), "01", "01");
    EXPECT_EQ(shift.description, "CAJA DE EJEMPLO");
    EXPECT_EQ(shift.usr_codigo, "CAJERO");
    EXPECT_EQ(shift.startDate, kOpened);
    EXPECT_EQ(shift.startTime, "0800");
    // With open movements the shift has no end yet; the test without movements expects the opening
    // moment here instead.
    EXPECT_FALSE(shift.endDate.isValid());
    EXPECT_EQ(shift.summary.balanceInicial.toText(2), "1,000.00");
    EXPECT_EQ(shift.summary.ingresos.toText(2), "800.00");
    EXPECT_EQ(shift.summary.egresos.toText(2), "80.00");
    ASSERT_TRUE(shift.summary.total);
    EXPECT_EQ(shift.summary.total->toText(2), "1,720.00");

    PartialCloseRequest r = request();
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    const QDateTime now(QDate(2024, 5, 10), QTime(18, 5));
    ASSERT_TRUE(ClosePartially(ctx(), r, now));
    EXPECT_EQ(r.closedAt, now);

    // DV, FT, NC, RE, RI 1, RI 6 (voided), RI 7 (another cashier's)
    EXPECT_EQ(movementStates(), (QStringList{"C", "C", "C", "C", "C", "R", "A"}));
    const auto drawer = db().row("SELECT caj_estado, caj_turno FROM caja WHERE caj_codigo = '01'");
    EXPECT_EQ(drawer->text("caj_estado"), "C");
    EXPECT_EQ(drawer->text("caj_turno"), "1");
    // The cashier is released from the drawer, whereas the shift row below keeps state A: a
    // partial close does not end the shift's own record.
    EXPECT_EQ(db().scalar("SELECT caj_codigo FROM usuarios WHERE usr_codigo = 'CAJERO'").toString(), "");
    EXPECT_EQ(db().scalar("SELECT cca_estado FROM cuadre_caja_moneda").toString(), "A");
    const QList<Row> audit = db().rows("SELECT proceso, tdo_codigo, numero, comentario FROM proceso_ejecutado ORDER BY id");
    ASSERT_EQ(audit.size(), 2);
    EXPECT_EQ(audit.at(0).text("proceso"), "intentocerrrarcaja");
    EXPECT_EQ(audit.at(1).text("proceso"), "cajacerrada");
    EXPECT_EQ(audit.at(1).text("numero"), "1");
    EXPECT_EQ(audit.at(1).text("comentario"),
              "Caja: 01 | Usuario: CAJERO | Localidad:  | Division: 01 | Fecha inicio: 09/05/2024 | "
              "Fecha fin: 10/05/2024 | Tipo de cuadre: Normal");
}

// No movement is written here. The summary then has zero income and no total at all, rather than a
// total equal to the 1,000.00 opening balance, and the shift is shown ending at the moment it
// began.
TEST_P(PartialCloseTest, ACashierWithoutMovementsShowsNoTotalAndEndsAtTheStart)
{
    const PartialCloseShift shift = ShowLatestShift(ctx(), "01", "01");
    EXPECT_EQ(shift.summary.ingresos, Money());
    EXPECT_FALSE(shift.summary.total);
    EXPECT_EQ(shift.endDate, kOpened);
    EXPECT_EQ(shift.endTime, "0800");
}

// Each case gets one step further: no code typed, a code with no drawer, a drawer that exists but
// is closed, and an open drawer that has no shift in division 09.
TEST_P(PartialCloseTest, TheDrawerMustBeOpenAndHaveAShift)
{
    const struct {
        const char* name;
        QString drawer;
        QString division;
        QString message;
    } cases[] = {
        {"no drawer", "", "01", "Debe especificar una caja."},
        {"unknown drawer", "99", "01", "Caja no encontrada."},
        {"closed drawer", "02", "01", "Esta caja no está abierta!!!"},
        {"no shift of the division", "01", "09", "No se encontraron registros."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf([&] { ShowLatestShift(ctx(), c.drawer, c.division); }), c.message);
    }
}

TEST_P(PartialCloseTest, CerrarRefusals)
{
    addMovement("RI", 1, 500);
    const struct {
        const char* name;
        QString balancingType;
        QString division;
        QString location;
        QString message;
    } cases[] = {
        {"per location, any case", "Localidad", "01", "",
         "STOP!!! No puede cerrar caja en esta opción. Por favor, hágalo por el cuadre de caja desglosado."},
        {"no division", "", "", "", "STOP!!! Debe digitar una división."},
        {"a location of another division", "", "01", "99",
         "STOP!!! Esta localidad no existe o no pertence a la división seleccionada."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before refusalOf runs, because ctx() is called inside the lambda and takes s as it
        // is then. The later cases reset the value to empty, so they get past the first refusal.
        s.DrawerBalancingType = c.balancingType;
        PartialCloseRequest r = request();
        r.div_codigo = c.division;
        r.loc_codigo = c.location;
        EXPECT_EQ(refusalOf([&] { ClosePartially(ctx(), r, QDateTime::currentDateTime()); }), c.message);
        EXPECT_TRUE(prompt.questions.isEmpty());
    }
    // Inside another transaction nothing is asked either.
    s.DrawerBalancingType.clear();
    {
        Transaction t(db());
        PartialCloseRequest r = request();
        EXPECT_NE(refusalOf([&] { ClosePartially(ctx(), r, QDateTime::currentDateTime()); }), "");
    }
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_EQ(movementStates(), QStringList{"A"});
    EXPECT_EQ(db().scalar("SELECT caj_estado FROM caja WHERE caj_codigo = '01'").toString(), "A");
}

// A drawer without a shift row of the division at the location (none at all, or only
// another drawer's): "Cerrar" is refused naming it before anything is asked, and the
// drawer, its movements, the cashier and the audit stay as they were.
TEST_P(PartialCloseTest, CerrarRefusesADrawerWithoutAShift)
{
    addMovement("RI", 1, 500);
    const struct {
        const char* name;
        const char* arrange;
    } cases[] = {
        {"no shift row", "DELETE FROM cuadre_caja_moneda"},
        {"another drawer's shift only", "UPDATE cuadre_caja_moneda SET caj_codigo = '02'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(c.arrange);
        const QStringList tables{"caja", "cuadre_caja_detalle", "cuadre_caja_moneda", "usuarios", "proceso_ejecutado"};
        // Taken after the case's own change to the shift table, so the comparison below sees just
        // what ClosePartially did.
        const QStringList before = EveryRow(db(), tables);
        PartialCloseRequest r = request();
        EXPECT_EQ(refusalOf([&] { ClosePartially(ctx(), r, QDateTime::currentDateTime()); }),
                  "STOP!!! La caja 01 no tiene un turno registrado. Ábrala con \"Abrir caja\" antes de cerrarla.");
        EXPECT_TRUE(prompt.questions.isEmpty());
        EXPECT_FALSE(r.closedAt.isValid());
        EXPECT_EQ(EveryRow(db(), tables), before);
    }
}

// A shift with sales, a receipt, a cash refund of a return and a disbursement: the
// partial close takes the refund out of the drawer as the balancing report does.
TEST_P(PartialCloseTest, TheDrawerFigureIsTheBalancingReportsFinalBalance)
{
    // Document type DS carries class NC: the sign follows tdo_tipo, not the document code, so its
    // 150.00 counts as money out.
    db().insert(BaseTable("tipos_documentos"),
                Row{{"cia_codigo", "01"}, {"tdo_codigo", "DS"}, {"tdo_tipo", "NC"}, {"tdo_descripcion", "DESEMBOLSO"}});
    // 900.00 in (500 + 400) and 450.00 out (300 + 150) turn the opening 1,000.00 into 1,450.00.
    addMovement("FT", 1, 500);
    addMovement("RI", 2, 400);
    addMovement("DV", 3, 300);
    addMovement("DS", 4, 150);

    const PartialCloseShift shift = ShowLatestShift(ctx(), "01", "01");
    ASSERT_TRUE(shift.summary.total);
    EXPECT_EQ(shift.summary.ingresos.toText(2), "900.00");
    EXPECT_EQ(shift.summary.egresos.toText(2), "450.00");
    EXPECT_EQ(shift.summary.total->toText(2), "1,450.00");

    ShiftBalancingCriteria criteria;
    criteria.from = kOpened;
    criteria.to = kOpened;
    criteria.division = "01";
    const ShiftBalancingReport report = LoadShiftBalancing(ctx(), criteria, false);
    const ShiftBalancingDrawer* drawer = report.drawer("DOP", "01");
    ASSERT_NE(drawer, nullptr);
    // The two figures come from different entry points, ShowLatestShift and LoadShiftBalancing;
    // comparing them here makes a change of sign in one of them show.
    EXPECT_EQ(*shift.summary.total, drawer->finalBalance);
}

TEST_P(PartialCloseTest, TheUserChecks)
{
    // Gives CAJERO an open row in cuadre_caja for the last case. LEJOS, added below, gets no
    // usuarios_localidades row and so fails the check on the current location.
    db().insert(BaseTable("cuadre_caja"), Row{{"usr_codigo", "CAJERO"}, {"cca_estado", "A"}});
    db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "LEJOS"}, {"usr_nombre", "LEJOS"}, {"cia_codigo", "01"}});
    const struct {
        const char* user;
        QString message;
    } cases[] = {
        {"", ""},
        {"NADIE", "Usuario no encontrado."},
        {"LEJOS", "Este usuario no tiene acceo a la localidad actual."},
        {"CAJERO", "Este usuario ya tiene una caja abierta!!!."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        EXPECT_EQ(refusalOf([&] { AcceptPartialCloseUser(ctx(), c.user); }), c.message);
    }
}

// The sample as it is created: drawer 01 is open in the administrator's shift 1 (a
// shift row in the company's currency with no float), so its partial close shows the
// shift and closes the movements of the README's down payment and its refund.
class SampleDrawerPartialClose : public DatabaseTest {
protected:
    SessionContext ctx() { return {db(), s, prompt}; }
    Session s;
};

TEST_P(SampleDrawerPartialClose, TheSamplesOpenDrawerHasItsShiftAndCloses)
{
    s.CurrentCompany = "01";
    s.CurrentLocation = "01";
    s.CurrentUser = "ADMIN";
    // Both documents carry number 1 and differ by type alone. One brings 500 in and the other
    // takes 500 out, so the total is 0 + 500 - 500 = 0.
    for (const auto& [type, amount] : {std::pair{"AN", 500}, std::pair{"DI", 500}}) {
        DrawerMovement m;
        m.cia_codigo = "01";
        m.loc_codigo = "01";
        m.tdo_codigo = type;
        m.trs_numero = 1;
        m.usr_codigo = "ADMIN";
        m.caj_codigo = "01";
        // The sample's shift opens on the database server's date, so the movements are dated by
        // the same clock rather than the workstation's.
        m.trs_fecha = db().serverDate();
        m.trs_monto = Money::fromWhole(amount);
        m.mon_codigo = "DOP";
        m.fpa_codigo = "EF";
        // ccd_estado is not set: the state a DrawerMovement starts with counts as open, since both
        // rows are expected to be closed at the end.
        m.ccd_turno = "1";
        WriteDrawerMovement(db(), m);
    }
    const PartialCloseShift shift = ShowLatestShift(ctx(), "01", "01");
    EXPECT_EQ(shift.usr_codigo, "ADMIN");
    EXPECT_EQ(shift.startDate, db().serverDate());
    EXPECT_EQ(shift.summary.mon_codigo, "DOP");
    EXPECT_EQ(shift.summary.ingresos, Money::fromWhole(500));
    EXPECT_EQ(shift.summary.egresos, Money::fromWhole(500));
    // An optional that holds zero, not an empty one: movements exist, they merely cancel out.
    EXPECT_EQ(shift.summary.total, std::optional<Money>(Money()));

    PartialCloseRequest r;
    r.caj_codigo = "01";
    r.usr_codigo = shift.usr_codigo;
    r.div_codigo = "01";
    r.startDate = shift.startDate;
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    ASSERT_TRUE(ClosePartially(ctx(), r, QDateTime::currentDateTime()));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM cuadre_caja_detalle WHERE caj_codigo = '01' AND ccd_estado = 'C'")
                  .toInt(),
              2);
    EXPECT_EQ(db().scalar("SELECT caj_estado FROM caja WHERE cia_codigo = '01' AND caj_codigo = '01'").toString(), "C");
}

}  // namespace

// TEST_P only registers test bodies; GoogleTest runs them once their suite is instantiated with
// parameters, so each fixture class needs its own line here.
QUORBIT_ON_ALL_ENGINES(PartialCloseTest);
QUORBIT_ON_ALL_ENGINES(SampleDrawerPartialClose);
