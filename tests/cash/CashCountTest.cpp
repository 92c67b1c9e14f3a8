/*
 * Drives the counting and closing of a cash drawer's shift against a database and reads the tables
 * back to see what was written. A test takes the typed criteria, count and setup from the
 * fixture's builders, which match the one open shift that SetUp leaves, and changes just what it
 * is about. The calls share the fixture's session and prompt through ctx(), so answers have to be
 * queued before the call that asks for them. Refusals arrive as exceptions, which refusalOf()
 * turns into text, while a question answered No makes the call return false.
 */
#include "cash/CashBreakdownReport.h"
#include "cash/CashCount.h"
#include "cash/DrawerMovements.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// criteria() types this same day as "09/05/2024", day first, so the two have to change together.
const QDate kOpened(2024, 5, 9);

// The sample company: drawer 01 at location 01 (division 01) is open on shift "1",
// held by CAJERO, whose shift row in DOP opened on 09/05/2024 with 1,000.00 (in place
// of the sample's own shift on it). The logged-in user SUPER may close shifts.
class CashCountTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the statements below change the sample data: they
        // remove its shift and add users and a shift of their own.
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "SUPER";
        // Both users carry the right to close in their row, yet the refusal test takes it away
        // through CashCountSetup::mayClose alone. The names end in NOMBRE so that the shift list
        // and the breakdown can show that they print the name and not the code.
        for (const char* user : {"CAJERO", "SUPER"})
            db().insert(BaseTable("usuarios"), Row{{"usr_codigo", user}, {"usr_nombre", QString(user) + " NOMBRE"},
                                                   {"cia_codigo", "01"}, {"usr_estado", "A"},
                                                   {"usr_cerrar_caja", "s"}});
        // Several tests read cuadre_caja_moneda without a WHERE and expect the single row added
        // next.
        db().execute("DELETE FROM cuadre_caja_moneda");
        addShift("01", "CAJERO");
    }

    // The parameters are what tells two shifts apart here; company, division, drawer, currency and
    // opening day are the same for each. The columns efectivo, tarjeta and total are left out, so
    // they stay NULL until a count is saved, and the refusal test relies on that to prove that
    // nothing was written.
    void addShift(const QString& location, const QString& user, const QString& shift = "1",
                  const QString& state = "A")
    {
        db().insert(BaseTable("cuadre_caja_moneda"),
                    Row{{"cia_codigo", "01"}, {"div_codigo", "01"}, {"loc_codigo", location}, {"usr_codigo", user},
                        {"caj_codigo", "01"}, {"mon_codigo", "DOP"}, {"cca_turno", shift},
                        {"cca_fecha_inicio", kOpened}, {"cca_hora_inicio", "0800"},
                        {"cca_balance_inicial", Money::fromWhole(1000).toVariant()}, {"cca_estado", state}});
    }

    // Goes through WriteDrawerMovement instead of a plain insert, so the rows that a close has to
    // find are shaped as the program writes them. The number becomes trs_numero, by which the
    // closing test sorts its results.
    void addMovement(qint64 number, const QString& state, const QDate& date, const QString& shift = "1")
    {
        DrawerMovement m;
        m.cia_codigo = "01";
        m.loc_codigo = "01";
        m.tdo_codigo = "FC";
        m.trs_numero = number;
        m.usr_codigo = "CAJERO";
        m.caj_codigo = "01";
        m.trs_fecha = date;
        m.trs_monto = Money::fromWhole(100);
        m.mon_codigo = "DOP";
        m.fpa_codigo = "EF";
        m.ccd_estado = state;
        m.ccd_turno = shift;
        WriteDrawerMovement(db(), m);
    }

    // Built anew for each call, so a test can change the session between two calls and the second
    // one works with the change.
    SessionContext ctx() { return {db(), s, prompt}; }

    // Describes the row of addShift("01", "CAJERO"). The location is left untyped, which a save
    // accepts but a close questions, so closing tests set locationText. As turno equals
    // currentShift, a close with these values also closes the drawer.
    static CashCountCriteria criteria()
    {
        CashCountCriteria c;
        c.caj_codigo = "01";
        c.turno = "1";
        c.currentShift = "1";
        c.usr_codigo = "CAJERO";
        c.mon_codigo = "DOP";
        c.fechaDesde = "09/05/2024";
        c.fechaHasta = "10/05/2024";
        c.div_codigo = "01";
        return c;
    }

    // Eleven quantities run from the 2000 note down to the 1 coin. Three of 2000 make 6,000 and
    // seven of 1 make 7, so the cash is 6,007; the card amount of 100.50 brings the total to
    // 6,107.50. The blanks between them count as zero.
    static CashCount typedCount()
    {
        CashCount k;
        k.quantities = {"3", "", "", "", "", "", "", "", "", "", "7"};
        k.tarjeta = "100.50";
        return k;
    }

    // Returned by value, so a test that turns mayClose off does so in its own copy and the next
    // call starts with the right again.
    static CashCountSetup setup()
    {
        CashCountSetup setup;
        setup.mayClose = true;
        setup.division = "01";
        return setup;
    }

    // The refusal's text, or "" when the action went through.
    static QString refusalOf(const std::function<void()>& action)
    {
        // UserError alone is caught. Another exception, such as a database failure, goes on and
        // fails the test instead of passing for a refusal.
        try {
            action();
        } catch (const UserError& e) {
            return e.text();
        }
        return {};
    }

    int count(const QString& sql) { return db().scalar(sql).toInt(); }

    // "Cerrar" answered Yes to the two questions (a location is typed in `c`).
    bool close(const CashCountCriteria& c, const CashCountSetup& with = setup())
    {
        // Both answers are queued first because the questions are asked inside CloseCashShift.
        // Without a location the extra questions would use up these answers before the two about
        // closing are reached.
        prompt.queueAnswer(true);
        prompt.queueAnswer(true);
        return CloseCashShift(ctx(), c, with);
    }

    // Filled by SetUp for each test. A test that loops over cases has to undo its own changes to
    // it, as the refusal loop does with DrawerBalancingType.
    Session s;
};

// Each row's total is its quantity times the denomination, and the typed amounts keep
// their cents in the total.
TEST_P(CashCountTest, TotalsRecomputeEveryRowWithCents)
{
    const CashCountAmounts a = CashCountTotals(typedCount());
    EXPECT_EQ(a.rowTotals.at(0), Money::fromWhole(6000));
    EXPECT_EQ(a.rowTotals.at(10), Money::fromWhole(7));
    // The argument 0 asks for no decimals, and thousands are still grouped by a comma.
    EXPECT_EQ(a.efectivo.toText(0), "6,007");
    EXPECT_EQ(a.total, Money::parse("6107.50"));
    EXPECT_EQ(a.rowTotals.at(0).toText(0), "6,000");
}

// One save writes two places: the count row with a quantity and a total per denomination, and the
// sums on the shift row. The shift stays open, so it can be counted again.
TEST_P(CashCountTest, GrabarSavesTheCountAndTheShiftTotals)
{
    CashCountCriteria c = criteria();
    ASSERT_TRUE(SaveCashCount(ctx(), c, typedCount(), setup()));
    const auto saved = db().row("SELECT * FROM cuadre_caja_detalle_efectivo");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->number("cantidad_2000"), 3);
    EXPECT_EQ(saved->money("total_2000"), Money::fromWhole(6000));
    EXPECT_EQ(saved->number("cantidad_1"), 7);
    EXPECT_EQ(saved->money("total_1"), Money::fromWhole(7));
    EXPECT_EQ(saved->number("cantidad_500"), 0);
    EXPECT_EQ(saved->text("usr_codigo"), "CAJERO");
    // The shift found is at location 01, but the count row stores the location as typed, and none
    // was typed.
    EXPECT_TRUE(saved->valueOf("loc_codigo").isNull());
    const auto shift = db().row("SELECT * FROM cuadre_caja_moneda");
    EXPECT_EQ(shift->money("efectivo"), Money::fromWhole(6007));
    EXPECT_EQ(shift->money("tarjeta"), Money::parse("100.50"));
    EXPECT_EQ(shift->money("total"), Money::parse("6107.50"));
    // The end date is the typed fechaHasta, 10/05/2024, and not the day on which the test runs.
    EXPECT_EQ(shift->date("cca_fecha_fin"), QDate(2024, 5, 10));
    EXPECT_EQ(shift->text("cca_estado"), "A");

    // A second save replaces the count.
    CashCount again = typedCount();
    // One note in place of three takes total_2000 from 6,000 to 2,000. Had the second save added
    // to the first, the total would be 8,000 or there would be two rows.
    again.quantities[0] = "1";
    ASSERT_TRUE(SaveCashCount(ctx(), c, again, setup()));
    EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_detalle_efectivo"), 1);
    EXPECT_EQ(db().row("SELECT * FROM cuadre_caja_detalle_efectivo")->money("total_2000"), Money::fromWhole(2000));
}

// Without a user typed the count is the logged-in user's, after two questions.
TEST_P(CashCountTest, GrabarWithoutAUserAsksAndCountsForTheLoggedInUser)
{
    CashCountCriteria c = criteria();
    c.usr_codigo.clear();
    // Yes and then No: the first answer alone is not enough, and the save returns false with no
    // count row written.
    prompt.queueAnswer(true);
    prompt.queueAnswer(false);
    EXPECT_FALSE(SaveCashCount(ctx(), c, typedCount(), setup()));
    EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_detalle_efectivo"), 0);

    // The open shift belongs to CAJERO, yet the save goes through with SUPER on the count. The
    // user therefore comes from the session and not from the shift row that was found.
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    EXPECT_TRUE(SaveCashCount(ctx(), c, typedCount(), setup()));
    EXPECT_EQ(db().scalar("SELECT usr_codigo FROM cuadre_caja_detalle_efectivo").toString(), "SUPER");
}

// A case spoils one thing, be it the typed criteria, the stored rows or the session, and names the
// exact text expected. The name only labels the trace of a failure.
struct SaveRefusalCase {
    const char* name;
    std::function<void(CashCountCriteria&, Database&, Session&)> arrange;
    const char* message;
};

// Every refusal leaves the count and the shift as they were.
TEST_P(CashCountTest, GrabarRefusesAndWritesNothing)
{
    const SaveRefusalCase cases[] = {
        {"no drawer", [](CashCountCriteria& c, Database&, Session&) { c.caj_codigo.clear(); },
         "STOP!!! Debe digitar una caja."},
        {"no division", [](CashCountCriteria& c, Database&, Session&) { c.div_codigo.clear(); },
         "STOP!!! Debe digitar una división."},
        {"no location where drawers balance per location",
         [](CashCountCriteria&, Database&, Session& s) { s.DrawerBalancingType = "LOCALIDAD"; },
         "STOP!!! Debe digitar una localidad."},
        {"no currency", [](CashCountCriteria& c, Database&, Session&) { c.mon_codigo.clear(); },
         "STOP!!! Debe digitar una moneda"},
        {"no shift", [](CashCountCriteria& c, Database&, Session&) { c.turno.clear(); },
         "STOP!!! Debe digitar un turno."},
        {"no opening date", [](CashCountCriteria& c, Database&, Session&) { c.fechaDesde.clear(); },
         "STOP!!! Debe digitar una fecha"},
        {"a closed shift",
         [](CashCountCriteria&, Database& db, Session&) { db.execute("UPDATE cuadre_caja_moneda SET cca_estado = 'C'"); },
         "STOP!!! Este turno está cerrado."},
        {"no shift row", [](CashCountCriteria& c, Database&, Session&) { c.turno = "2"; },
         "STOP!!! No hay un turno abierto con los datos digitados."},
        {"two shift rows of different locations",
         [](CashCountCriteria&, Database& db, Session&) {
             // The second shift has the same division, drawer, currency, number and day but
             // another location. It belongs to OTRO while the criteria name CAJERO, and still both
             // rows match, which shows that the user does not narrow the search.
             db.insert(BaseTable("localidades"), Row{{"cia_codigo", "01"}, {"loc_codigo", "02"}, {"div_codigo", "01"},
                                                     {"loc_descripcion", "SEGUNDA"}});
             db.insert(BaseTable("cuadre_caja_moneda"),
                       Row{{"cia_codigo", "01"}, {"div_codigo", "01"}, {"loc_codigo", "02"}, {"usr_codigo", "OTRO"},
                           {"caj_codigo", "01"}, {"mon_codigo", "DOP"}, {"cca_turno", "1"},
                           {"cca_fecha_inicio", kOpened}, {"cca_estado", "A"}});
         },
         "STOP!!! Los datos digitados corresponden a más de un turno abierto. Especifique la localidad o la división."},
        // A location typed as a value is compared as a value, never read as SQL.
        {"a location that is SQL", [](CashCountCriteria& c, Database&, Session&) { c.locationText = "01' OR '1'='1"; },
         "STOP!!! No hay un turno abierto con los datos digitados."},
    };
    for (const SaveRefusalCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        // The cases alter rows and session, so the start is rebuilt for each. Otherwise a shift
        // closed by one case would answer for the next, and DrawerBalancingType left at LOCALIDAD
        // would have the later ones refused for want of a location.
        db().execute("DELETE FROM cuadre_caja_moneda");
        db().execute("DELETE FROM localidades WHERE loc_codigo = '02'");
        s.DrawerBalancingType.clear();
        addShift("01", "CAJERO");
        CashCountCriteria c = criteria();
        rc.arrange(c, db(), s);
        EXPECT_EQ(refusalOf([&] { SaveCashCount(ctx(), c, typedCount(), setup()); }), rc.message);
        EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_detalle_efectivo"), 0);
        // addShift leaves total NULL, so a value here would mean that the refused save had already
        // reached the shift row.
        EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_moneda WHERE total IS NOT NULL"), 0);
    }
}

TEST_P(CashCountTest, GrabarAndCerrarRefuseInsideAnotherTransaction)
{
    CashCountCriteria c = criteria();
    // Save and close each want to start their own transaction, so one already open on the
    // connection makes them refuse. They do so before asking anything, although criteria() lacks a
    // location and a close would otherwise ask about it.
    Transaction t(db());
    EXPECT_NE(refusalOf([&] { SaveCashCount(ctx(), c, typedCount(), setup()); }), "");
    EXPECT_NE(refusalOf([&] { CloseCashShift(ctx(), c, setup()); }), "");
    EXPECT_TRUE(prompt.questions.isEmpty());
}

TEST_P(CashCountTest, LocationConditionBindsOnePlaceholderPerLocation)
{
    // A list of locations wins over the division, which is used only if the list is empty and the
    // caller asks for it. With neither, the condition is empty and has no parameters. The text
    // begins with " AND" so that it can follow an existing WHERE, and its parameters stand in the
    // order of the placeholders: company first, then division.
    const struct {
        const char* name;
        QStringList locations;
        QString division;
        bool divisionLocations;
        QString sql;
        QVariantList params;
    } cases[] = {
        {"list", {"01", "02"}, "01", true, " AND loc_codigo IN (?, ?)", {"01", "02"}},
        {"division", {}, "01", true,
         " AND loc_codigo IN (SELECT loc_codigo FROM localidades WHERE cia_codigo = ? AND div_codigo = ?)",
         {"01", "01"}},
        {"division not asked for", {}, "01", false, "", {}},
        {"nothing", {}, "", true, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SqlCondition got = LocationCondition("loc_codigo", c.locations, "01", c.division, c.divisionLocations);
        EXPECT_EQ(got.sql, c.sql);
        EXPECT_EQ(got.params, c.params);
    }
}

// "Cerrar" closes the drawer, the shift's movements of the period that are not voided
// and the shift rows, with the two audit rows.
TEST_P(CashCountTest, CerrarClosesTheDrawerTheMovementsAndTheShift)
{
    // By number the states go from A, R, A, A to C, R, C, A: the voided one and that of shift 2
    // are left alone.
    addMovement(1, "A", kOpened);
    addMovement(2, "R", kOpened);
    addMovement(3, "A", QDate(2024, 5, 11));  // after "H. Fecha": closed with its shift all the same
    addMovement(4, "A", kOpened, "2");        // another shift
    CashCountCriteria c = criteria();
    // With a location typed only the two closing questions are asked, which are the ones that
    // close() answers.
    c.locationText = "01";
    ASSERT_TRUE(close(c));

    const auto drawer = db().row("SELECT caj_estado, caj_turno FROM caja WHERE caj_codigo = '01'");
    EXPECT_EQ(drawer->text("caj_estado"), "C");
    EXPECT_EQ(drawer->text("caj_turno"), "");
    const QList<Row> movements = db().rows("SELECT ccd_estado FROM cuadre_caja_detalle ORDER BY trs_numero");
    QStringList states;
    for (const Row& m : movements)
        states << m.text("ccd_estado");
    EXPECT_EQ(states, (QStringList{"C", "R", "C", "A"}));
    EXPECT_EQ(db().scalar("SELECT cca_estado FROM cuadre_caja_moneda").toString(), "C");

    // Sorted by id, the row for the attempt stands before the row for the finished close.
    const QList<Row> audit = db().rows("SELECT proceso, tdo_codigo, numero, comentario FROM proceso_ejecutado ORDER BY id");
    ASSERT_EQ(audit.size(), 2);
    EXPECT_EQ(audit.at(0).text("proceso"), "intentocerrrarcaja");
    EXPECT_EQ(audit.at(1).text("proceso"), "cajacerrada");
    EXPECT_EQ(audit.at(1).text("tdo_codigo"), "01");
    EXPECT_EQ(audit.at(1).text("numero"), "1");
    EXPECT_EQ(audit.at(1).text("comentario"),
              "Caja: 01 | Turno: 1 | Usuario: CAJERO | Localidad: 01 | Division: 01 | Fecha inicio: 09/05/2024 | "
              "Fecha fin: 10/05/2024 | Moneda: DOP | Tipo de cuadre: Desglosado");
    EXPECT_EQ(prompt.questions, (QStringList{"¿Desea cerrar esta caja?", "¿Está seguro(a) de cerrar esta caja?"}));
}

// A shift that is no longer the drawer's current one closes without the drawer.
TEST_P(CashCountTest, CerrarOfAnOlderShiftLeavesTheDrawerOpen)
{
    CashCountCriteria c = criteria();
    c.locationText = "01";
    // The typed shift is 1 and the current one 2, so the drawer is skipped: it keeps state A and
    // its caj_turno while the shift row goes to C.
    c.currentShift = "2";
    ASSERT_TRUE(close(c));
    const auto drawer = db().row("SELECT caj_estado, caj_turno FROM caja WHERE caj_codigo = '01'");
    EXPECT_EQ(drawer->text("caj_estado"), "A");
    EXPECT_EQ(drawer->text("caj_turno"), "1");
    EXPECT_EQ(db().scalar("SELECT cca_estado FROM cuadre_caja_moneda").toString(), "C");
}

TEST_P(CashCountTest, CerrarRefusals)
{
    CashCountCriteria c = criteria();
    c.locationText = "01";
    CashCountSetup noRight = setup();
    // The right is checked before the first question, so no answer needs to be queued here.
    noRight.mayClose = false;
    EXPECT_EQ(refusalOf([&] { CloseCashShift(ctx(), c, noRight); }), "STOP!!! Usted no tiene acceso a cerrar caja.");
    EXPECT_TRUE(prompt.questions.isEmpty());

    // The second question answered No changes nothing.
    prompt.queueAnswer(true);
    prompt.queueAnswer(false);
    EXPECT_FALSE(CloseCashShift(ctx(), c, setup()));

    // No location typed: two more questions first.
    c.locationText.clear();
    // One No is enough to stop at the first question about the location, before those about
    // closing come up.
    prompt.queueAnswer(false);
    EXPECT_FALSE(CloseCashShift(ctx(), c, setup()));
    EXPECT_EQ(prompt.questions.last(), "NO HA DIGITADO NINGUNA LOCALIDAD, desea continuar de todos modos?");

    // An opening date that is no date ends the close before anything is written.
    c.locationText = "01";
    // February has no 31st. close() has answered both questions with Yes by then, so the date is
    // what stops it.
    c.fechaDesde = "31/02/2024";
    EXPECT_EQ(refusalOf([&] { close(c); }), "Proceso cancelado debido al siguiente mensaje: Fecha no válida.");
    EXPECT_EQ(db().scalar("SELECT cca_estado FROM cuadre_caja_moneda").toString(), "A");
    // Counts over the whole test: none of the refused or declined attempts left even the audit row
    // for the attempt.
    EXPECT_EQ(count("SELECT COUNT(*) FROM proceso_ejecutado"), 0);
    EXPECT_EQ(db().scalar("SELECT caj_estado FROM caja WHERE caj_codigo = '01'").toString(), "A");
}

// A shift closed by "Cerrar" cannot be counted again.
TEST_P(CashCountTest, AClosedShiftCannotBeCountedAgain)
{
    CashCountCriteria c = criteria();
    c.locationText = "01";
    ASSERT_TRUE(close(c));
    EXPECT_EQ(refusalOf([&] { SaveCashCount(ctx(), c, typedCount(), setup()); }), "STOP!!! Este turno está cerrado.");
    // Closing does not create a count by itself, so the table is still empty after the close and
    // the refused save.
    EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_detalle_efectivo"), 0);
}

TEST_P(CashCountTest, ShowInfoCajaFindsTheOpenShift)
{
    CashCountCriteria c = criteria();
    // A blank shift number matches whichever shift is open. A number without a row gives an empty
    // result below, not a refusal.
    c.turno.clear();
    const auto found = ShowInfoCaja(ctx(), c);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text("usr_codigo"), "CAJERO");
    EXPECT_EQ(found->date("cca_fecha_inicio"), kOpened);
    c.turno = "2";
    EXPECT_FALSE(ShowInfoCaja(ctx(), c));
}

TEST_P(CashCountTest, OpenShiftListOrLetsKnowThereIsNone)
{
    addShift("01", "SUPER", "2");
    // A blank user and a null date do not filter, so both shifts are listed. A search that finds
    // nothing is refused with a message instead of returning an empty list, as the day after
    // kOpened shows.
    const QList<Row> rows = OpenShiftList(ctx(), "01", "", QDate());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).text("usr_codigo"), "CAJERO");
    EXPECT_EQ(rows.at(0).text("usr_nombre"), "CAJERO NOMBRE");
    EXPECT_EQ(OpenShiftList(ctx(), "01", "SUPER", kOpened).size(), 1);
    EXPECT_EQ(refusalOf([&] { OpenShiftList(ctx(), "01", "", kOpened.addDays(1)); }),
              "STOP!!! No hay turnos abiertos en esta caja.");
}

// The breakdown is headed by the location's name and shows the saved count.
TEST_P(CashCountTest, TheBreakdownShowsTheLocationAndTheCount)
{
    CashCountCriteria c = criteria();
    // The save has to come first: the two queries below read the count row and the sums that it
    // stores on the shift.
    ASSERT_TRUE(SaveCashCount(ctx(), c, typedCount(), setup()));
    const auto shift = openQryDatos(ctx(), c);
    ASSERT_TRUE(shift);
    const ReportDocument doc = RenderCashBreakdown(*shift, openqrycuadrecajadetalleefectivo(ctx(), c));
    const auto text = [&](const char* name) {
        const ReportItem* item = doc.find(name);
        return item ? item->text : QString("<none>");
    };
    EXPECT_EQ(text("loc_descripcion"), "LOCALIDAD DE EJEMPLO");
    EXPECT_EQ(text("Title"), "Desglose de Caja");
    EXPECT_EQ(text("usr_nombre"), "CAJERO NOMBRE");
    EXPECT_EQ(text("cca_fecha_inicio"), "09/05/2024");
    // Amounts of the shift are printed with two decimals, while the rows of the denominations
    // further down are printed without.
    EXPECT_EQ(text("efectivo"), "6,007.00");
    EXPECT_EQ(text("tarjeta"), "100.50");
    EXPECT_EQ(text("total"), "6,107.50");
    EXPECT_EQ(text("Billete_2000"), "2,000");
    EXPECT_EQ(text("cantidad_2000"), "3");
    EXPECT_EQ(text("total_2000"), "6,000");
    EXPECT_EQ(text("total_1"), "7");
}

}  // namespace

// A TEST_P runs only once its suite is instantiated with parameters, which is what this use of the
// macro is for.
QUORBIT_ON_ALL_ENGINES(CashCountTest);
