#include "cash/DrawerMovements.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

class DrawerMovements : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }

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

    QStringList stored()
    {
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

// Every item of the document goes; the same number of another type or location stays.
TEST_P(DrawerMovements, DeletingADocumentsMovementsLeavesOthers)
{
    for (const DrawerMovement& m : {movement("01", "FC", 7, 1), movement("01", "FC", 7, 2), movement("01", "FT", 7, 1),
                                    movement("02", "FC", 7, 1), movement("01", "FC", 8, 1)})
        WriteDrawerMovement(db(), m);

    DeleteDrawerMovements(db(), "01", "01", "FC", 7);

    EXPECT_EQ(stored(), (QStringList{"01 FC-8/1", "01 FT-7/1", "02 FC-7/1"}));
}

// A document's movements are removed for a re-save unless the shift they were written
// in is closed: the latest opening of their drawer's shift code on or before their
// date, at their location when the drawer has a shift there, in their currency first.
TEST_P(DrawerMovements, AMovementOfAClosedShiftIsNotRemoved)
{
    struct Shift {
        const char* location;
        QDate opened;
        const char* currency;
        const char* state;
    };
    struct Case {
        const char* name;
        QList<Shift> shifts;
        bool refused;
        const char* movementState = "A";
    };
    const QDate day(2026, 12, 14);
    const Case cases[] = {
        {"no shift row", {}, false},
        {"its shift open", {{"01", day, "USD", "A"}}, false},
        {"its shift closed", {{"01", day, "USD", "C"}}, true},
        {"its movements closed by a partial close, its shift open", {{"01", day, "USD", "A"}}, false, "C"},
        {"an earlier opening of the code closed", {{"01", day.addDays(-1), "USD", "C"}, {"01", day, "USD", "A"}},
         false},
        {"a later opening of the code closed", {{"01", day, "USD", "A"}, {"01", day.addDays(1), "USD", "C"}}, false},
        {"the same code closed at another location", {{"01", day, "USD", "A"}, {"02", day, "USD", "C"}}, false},
        {"its shift closed in the movement's currency", {{"01", day, "DOP", "A"}, {"01", day, "USD", "C"}}, true},
        {"its shift open in the movement's currency", {{"01", day, "DOP", "C"}, {"01", day, "USD", "A"}}, false},
        {"its shift closed, without the movement's currency", {{"01", day, "DOP", "C"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM cuadre_caja_moneda");
        db().execute("DELETE FROM cuadre_caja_detalle");
        for (const Shift& sh : c.shifts)
            db().insert(BaseTable("cuadre_caja_moneda"), Row{{"cia_codigo", "01"},
                                                             {"div_codigo", "01"},
                                                             {"loc_codigo", sh.location},
                                                             {"caj_codigo", "CJ1"},
                                                             {"cca_fecha_inicio", sh.opened},
                                                             {"cca_turno", "2"},
                                                             {"mon_codigo", sh.currency},
                                                             {"usr_codigo", "CAJERO"},
                                                             {"cca_estado", sh.state}});
        for (int item : {1, 2}) {
            DrawerMovement m = movement("01", "FC", 7, item);
            m.ccd_estado = c.movementState;
            WriteDrawerMovement(db(), m);
        }
        if (c.refused) {
            try {
                DeleteDrawerMovements(db(), "01", "01", "FC", 7);
                ADD_FAILURE() << "removed";
            } catch (const Refusal& e) {
                EXPECT_EQ(e.text(), "El turno de caja de este documento ya fue cerrado: no puede modificarse.");
            }
            EXPECT_EQ(stored(), (QStringList{"01 FC-7/1", "01 FC-7/2"}));
        } else {
            DeleteDrawerMovements(db(), "01", "01", "FC", 7);
            EXPECT_EQ(stored(), QStringList());
        }
    }
}

QUORBIT_ON_ALL_ENGINES(DrawerMovements);

TEST(DrawerAmounts, TheAdvanceIsTakenOnceAcrossTheDrawerMovements)
{
    struct Case {
        QList<Money> payments;
        const char* advance;
        QList<Money> drawer;
    };
    const Case cases[] = {
        {{M("1000")}, "300", {M("700")}},
        {{M("1000")}, "1200", {M("0")}},
        {{M("500"), M("500")}, "300", {M("200"), M("500")}},
        {{M("500"), M("500")}, "0", {M("500"), M("500")}},
        {{M("200"), M("0"), M("500")}, "300", {M("0"), M("0"), M("400")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawerAmounts(c.payments, M(c.advance)), c.drawer) << c.advance;
}

}  // namespace
