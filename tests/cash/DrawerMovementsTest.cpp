/*
 * Checks how drawer movements reach cuadre_caja_detalle and what a second save of the same
 * document does to them. WriteDrawerMovement stores one row as given, while SaveDrawerMovements
 * takes the document's key with its whole new list, and either returns a shift or throws a
 * Refusal. The tests build movements from one template, store some of them directly, save a list
 * and compare the table, read back as lines of text, with what they expect.
 */
#include "cash/DrawerMovements.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "support/TestDatabase.h"

#include <functional>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

class DrawerMovements : public DatabaseTest {
protected:
    // The helpers and tests below read cuadre_caja_detalle without filtering by company, so rows
    // already present would end up in their results.
    Contents contents() const override { return Contents::Schema; }

    // Two items of one document differ in ccd_item alone. The shift 2 and the time 0905 set here
    // are what the resave cases recognise as stored values. ccd_estado is not set, and the first
    // test expects it to be stored as A.
    DrawerMovement movement(const QString& location, const QString& type, qint64 number, int item)
    {
        DrawerMovement m;
        m.cia_codigo = "01";
        m.loc_codigo = location;
        m.tdo_codigo = type;
        m.trs_numero = number;
        m.ccd_item = item;
        m.usr_codigo = "CAJERO";
        m.caj_codigo = "CJ1";
        m.trs_fecha = QDate(2026, 12, 14);
        m.trs_hora = DrawerMovementTime(QTime(9, 5));
        m.trs_monto = M("967.60");
        m.mon_codigo = "USD";
        m.mon_tasa = 58.5;
        m.fpa_codigo = "TC";
        m.ccd_turno = "2";
        m.cliente_suplidor_beneficiario = "CLIENTE DE EJEMPLO";
        return m;
    }

    // Each movement of FC-7: item, drawer, amount, currency, form, state, shift, time.
    QStringList rows()
    {
        // A line reads "1 CJ1 967.60 USD TC A 2 0905". Date, rate and user are left out, so a
        // change to them does not show in these lines.
        QStringList out;
        for (const Row& r : db().rows("SELECT * FROM cuadre_caja_detalle WHERE tdo_codigo = 'FC' AND trs_numero = 7 "
                                      "ORDER BY ccd_item"))
            out << QStringList{r.text("ccd_item"),   r.text("caj_codigo"), r.money("trs_monto").toText(2),
                               r.text("mon_codigo"), r.text("fpa_codigo"), r.text("ccd_estado"),
                               r.text("ccd_turno"),  r.text("trs_hora")}
                       .join(' ');
        return out;
    }

    QStringList stored()
    {
        // The call with two strings fills %1 and %2 together, then the integers take %3 and %4,
        // which gives "01 FC-8/1".
        QStringList out;
        for (const Row& r : db().rows("SELECT loc_codigo, tdo_codigo, trs_numero, ccd_item FROM cuadre_caja_detalle "
                                      "ORDER BY loc_codigo, tdo_codigo, trs_numero, ccd_item"))
            out << QString("%1 %2-%3/%4")
                       .arg(r.text("loc_codigo"), r.text("tdo_codigo"))
                       .arg(r.integer("trs_numero"))
                       .arg(r.integer("ccd_item"));
        return out;
    }
};

TEST_P(DrawerMovements, AMovementIsWrittenWithEveryColumn)
{
    WriteDrawerMovement(db(), movement("01", "FC", 7, 2));

    const auto r = db().row("SELECT * FROM cuadre_caja_detalle");
    // ASSERT leaves the test when no row came back, so the lines below do not dereference an empty
    // result.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text("cia_codigo"), "01");
    EXPECT_EQ(r->text("loc_codigo"), "01");
    EXPECT_EQ(r->text("tdo_codigo"), "FC");
    EXPECT_EQ(r->integer("trs_numero"), 7);
    EXPECT_EQ(r->integer("ccd_item"), 2);
    EXPECT_EQ(r->text("usr_codigo"), "CAJERO");
    EXPECT_EQ(r->text("caj_codigo"), "CJ1");
    EXPECT_EQ(r->date("trs_fecha"), QDate(2026, 12, 14));
    EXPECT_EQ(r->text("trs_hora"), "0905");
    EXPECT_EQ(r->money("trs_monto"), M("967.60"));
    EXPECT_EQ(r->text("mon_codigo"), "USD");
    EXPECT_EQ(r->number("mon_tasa"), 58.5);
    EXPECT_EQ(r->text("fpa_codigo"), "TC");
    EXPECT_EQ(r->text("ccd_estado"), "A");
    EXPECT_EQ(r->text("ccd_turno"), "2");
    EXPECT_EQ(r->text("cliente_suplidor_beneficiario"), "CLIENTE DE EJEMPLO");
}

// A document that moves no more cash loses every item of its movements; the same
// number of another type or location keeps its own.
TEST_P(DrawerMovements, SavingNoMovementsLeavesOtherDocuments)
{
    // The last three movements each differ from the key 01, FC, 7 in one part: type, location or
    // number. A delete that ignored that part would lose the row.
    for (const DrawerMovement& m : {movement("01", "FC", 7, 1), movement("01", "FC", 7, 2), movement("01", "FT", 7, 1),
                                    movement("02", "FC", 7, 1), movement("01", "FC", 8, 1)})
        WriteDrawerMovement(db(), m);

    // An empty list yields an empty shift. No caja row is inserted in this test, so clearing a
    // document must work without finding its drawer.
    EXPECT_EQ(SaveDrawerMovements(db(), {"01", "01", "FC", 7}, {}), QString());

    EXPECT_EQ(stored(), (QStringList{"01 FC-8/1", "01 FT-7/1", "02 FC-7/1"}));
}

// A document's movements saved again: the same drawer, amounts, currencies and forms
// stay as stored (state and shift) whatever the drawer's state; other movements replace
// open ones, in their shift, and are refused once a close closed the stored ones; a
// document's first movements need the drawer open and take its shift now.
TEST_P(DrawerMovements, AResaveKeepsItsShiftAndItsClosedCash)
{
    struct Case {
        const char* name;
        const char* storedState;  // empty: nothing stored
        const char* drawerState;  // CJ1's caj_estado; empty: no drawer CJ1
        // Edits the list about to be saved, after its unedited form has been stored.
        std::function<void(QList<DrawerMovement>&)> change;
        QStringList expected;     // the rows after the save, or the refusal's text
        const char* shift = "";   // what the save returns
    };
    // The expected rows still show 0905, not 1800, so an equal list leaves the stored rows alone
    // instead of rewriting them.
    const auto same = [](QList<DrawerMovement>& m) {
        // What the comparison leaves out: the time, the date, the rate, the user.
        m[0].trs_hora = "1800";
        m[0].trs_fecha = QDate(2026, 12, 20);
        m[1].mon_tasa = 60;
        m[1].usr_codigo = "OTRO";
        // Case and surrounding spaces do not make the form a different one: " tc " equals the
        // stored TC, which stays as it is.
        m[1].fpa_codigo = " tc ";
    };
    const auto amount = [](QList<DrawerMovement>& m) { m[1].trs_monto = M("867.60"); };
    // Shift and drawer in this text are those of the stored movements: shift 2 although CJ1 is now
    // in 3, and CJ1 even when the new list names CJ2.
    const QString refused = "El turno 2 de la caja CJ1 de este documento ya fue cerrado: no puede modificarse.";
    const QStringList closedRows{"1 CJ1 967.60 USD TC C 2 0905", "2 CJ1 967.60 USD TC C 2 0905"};
    const QStringList openRows{"1 CJ1 967.60 USD TC A 2 0905", "2 CJ1 967.60 USD TC A 2 0905"};
    // Each shift digit shows its source: 2 is the stored one, 3 is CJ1's current one, 5 is CJ2's,
    // and 9 would be the caller's. A changed amount in the same drawer therefore expects 2, and a
    // new document expects 3.
    const Case cases[] = {
        {"new, drawer open", "", "A", [](QList<DrawerMovement>&) {},
         {"1 CJ1 967.60 USD TC A 3 0905", "2 CJ1 967.60 USD TC A 3 0905"}, "3"},
        {"new, drawer closed", "", "C", [](QList<DrawerMovement>&) {}, {"Esta caja no está abierta!!! (caja CJ1)"}},
        {"new, no such drawer", "", "", [](QList<DrawerMovement>&) {}, {"Caja no encontrada. (caja CJ1)"}},
        {"unchanged after a close, drawer closed", "C", "C", same, closedRows, "2"},
        {"unchanged after a close, drawer open in the next shift", "C", "A", same, closedRows, "2"},
        {"unchanged, open, drawer closed", "A", "C", same, openRows, "2"},
        {"an amount changed after a close", "C", "A", amount, {refused}},
        {"a currency changed after a close", "C", "A", [](QList<DrawerMovement>& m) { m[0].mon_codigo = "DOP"; },
         {refused}},
        {"a form changed after a close", "C", "A", [](QList<DrawerMovement>& m) { m[0].fpa_codigo = "EF"; },
         {refused}},
        {"an item fewer after a close", "C", "A", [](QList<DrawerMovement>& m) { m.removeLast(); }, {refused}},
        {"no cash left after a close", "C", "A", [](QList<DrawerMovement>& m) { m.clear(); }, {refused}},
        {"another drawer after a close", "C", "A",
         [](QList<DrawerMovement>& m) {
             for (DrawerMovement& x : m)
                 x.caj_codigo = "CJ2";
         },
         {refused}},
        {"an amount changed, open, drawer open in the next shift", "A", "A", amount,
         {"1 CJ1 967.60 USD TC A 2 0905", "2 CJ1 867.60 USD TC A 2 0905"}, "2"},
        {"an amount changed, open, drawer closed", "A", "C", amount, {"Esta caja no está abierta!!! (caja CJ1)"}},
        {"moved to another open drawer", "A", "A",
         [](QList<DrawerMovement>& m) {
             // The stored shift is kept only within its drawer. Once both items go to CJ2 they
             // take its shift, 5, instead of 2.
             for (DrawerMovement& x : m)
                 x.caj_codigo = "CJ2";
         },
         {"1 CJ2 967.60 USD TC A 5 0905", "2 CJ2 967.60 USD TC A 5 0905"}, "5"},
        {"no cash left, open", "A", "C", [](QList<DrawerMovement>& m) { m.clear(); }, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so rows left by the previous case would change the outcome
        // of the next.
        db().execute("DELETE FROM caja");
        db().execute("DELETE FROM cuadre_caja_detalle");
        // The QString makes this a comparison of text; two const char pointers would be compared
        // by address.
        if (QString(c.drawerState) != "")
            db().insert(BaseTable("caja"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"caj_codigo", "CJ1"},
                                               {"caj_estado", c.drawerState}, {"caj_turno", "3"}});
        db().insert(BaseTable("caja"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"caj_codigo", "CJ2"},
                                           {"caj_estado", "A"}, {"caj_turno", "5"}});
        QList<DrawerMovement> given{movement("01", "FC", 7, 1), movement("01", "FC", 7, 2)};
        if (QString(c.storedState) != "") {
            // The loop works on copies, so the stored state does not leak into the list that is
            // saved later.
            for (DrawerMovement m : given) {
                m.ccd_estado = c.storedState;
                WriteDrawerMovement(db(), m);
            }
        }
        c.change(given);
        // Done after the change, on whatever items remain. An X or a 9 in the rows would mean the
        // save took the caller's values.
        for (DrawerMovement& m : given) {
            // The save decides the state and the shift.
            m.ccd_estado = "X";
            m.ccd_turno = "9";
        }
        const QStringList before = rows();
        QString shift;
        try {
            // A refusal leaves this block before commit, and t is destroyed before the handler
            // reads the table to compare it with the rows taken earlier.
            Transaction t(db());
            shift = SaveDrawerMovements(db(), {"01", "01", "FC", 7}, given);
            t.commit();
        } catch (const Refusal& e) {
            // A refusal in a case that expects rows fails here, since its text cannot match them.
            // The shift is not checked for refusals, as nothing was returned.
            EXPECT_EQ(QStringList{e.text()}, c.expected);
            EXPECT_EQ(rows(), before);
            continue;
        }
        // A case that should have been refused but was saved fails here, because the rows differ
        // from the refusal's text.
        EXPECT_EQ(rows(), c.expected);
        EXPECT_EQ(shift, c.shift);
    }
}

// GoogleTest runs TEST_P tests only for the parameters a suite is instantiated with.
QUORBIT_ON_ALL_ENGINES(DrawerMovements);

}  // namespace
