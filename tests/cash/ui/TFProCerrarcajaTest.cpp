/*
 * Exercises the window that closes a drawer's shift, checking the summary it shows, the state a
 * close leaves in the database and the two refusals that must change nothing. SetUp writes one
 * open shift and two movements that agree with it on drawer, cashier, date and shift. open() then
 * creates the window with a fixed clock, and the tests type the drawer and press "Cerrar". Closing
 * asks two questions through the shared prompt, so their answers are queued before the click; the
 * refusals queue none and expect no question.
 */
#include "cash/DrawerMovements.h"
#include "cash/ui/CashWindows.h"
#include "cash/ui/TFProCerrarcaja.h"

#include "platform/ui/WindowRegistry.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Used for both the shift row and its movements, which have to carry the same date to belong
// together.
const QDate kOpened(2024, 5, 9);

// The sample's drawer 01 is open; its latest shift is CAJERO's, opened on 09/05/2024
// at 08:00 with 1,000.00 (in place of the sample's own shift on it), and CAJERO has
// taken RI 500 and given back NC 50.
class PartialCloseWindow : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "CAJERO"}, {"usr_nombre", "CAJERO"},
                                               {"cia_codigo", "01"}, {"usr_estado", "A"}, {"caj_codigo", "01"}});
        // Removes the sample's shift so that the row inserted next is the only one the drawer can
        // show.
        db().execute("DELETE FROM cuadre_caja_moneda");
        db().insert(BaseTable("cuadre_caja_moneda"),
                    Row{{"cia_codigo", "01"}, {"div_codigo", "01"}, {"loc_codigo", "01"}, {"usr_codigo", "CAJERO"},
                        {"caj_codigo", "01"}, {"mon_codigo", "DOP"}, {"cca_turno", "1"},
                        {"cca_fecha_inicio", kOpened}, {"cca_hora_inicio", "0800"},
                        {"cca_balance_inicial", Money::fromWhole(1000).toVariant()}, {"cca_estado", "A"}});
        // RI adds to the drawer and NC takes from it: 1,000 opening + 500 - 50 = 1,450 expected in
        // the summary.
        for (const auto& [type, amount] : QList<std::pair<QString, int>>{{"RI", 500}, {"NC", 50}}) {
            DrawerMovement m;
            m.cia_codigo = "01";
            m.loc_codigo = "01";
            m.tdo_codigo = type;
            // Both movements can be number 1 because their document types differ.
            m.trs_numero = 1;
            m.usr_codigo = "CAJERO";
            m.caj_codigo = "01";
            m.trs_fecha = kOpened;
            m.trs_monto = Money::fromWhole(amount);
            m.mon_codigo = "DOP";
            m.ccd_turno = "1";
            WriteDrawerMovement(db(), m);
        }
        dm.AttachMainDatabase(db());
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        // The user logged in is not the shift's cashier, so a CAJERO in the window must come from
        // the drawer's shift and not from the session.
        s.CurrentUser = "SUPER";
    }

    TFProCerrarcaja* open()
    {
        WindowRegistry registry;
        RegisterCashWindows(registry, dm);
        window.reset(qobject_cast<TFProCerrarcaja*>(registry.create("TFProCerrarcaja")));
        EXPECT_NE(window, nullptr);
        // The clock stands on the day after the opening, so a closing date copied from the opening
        // date would be noticed.
        window->clock = [] { return QDateTime(QDate(2024, 5, 10), QTime(18, 5)); };
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window.get();
    }

    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    // Reads the first row only. A cell without an item gives an empty string, so the list has one
    // entry per column and a missing cell shows up in the comparison instead of crashing.
    QStringList summary()
    {
        auto* grid = window->findChild<QTableWidget*>("sgMonedas");
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(0, c) ? grid->item(0, c)->text() : QString());
        return cells;
    }

    void type(const char* name, const QString& text)
    {
        QLineEdit* field = edit(name);
        field->setFocus();
        field->setText(text);
        // Leaving the field is what loads the drawer's shift; setting the text alone would not.
        QTest::keyClick(field, Qt::Key_Tab);
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<TFProCerrarcaja> window;
};

TEST_P(PartialCloseWindow, TheDrawerShowsItsShiftAndCerrarClosesIt)
{
    open();
    EXPECT_EQ(edit("editdiv_codigo")->text(), "01");
    type("editcaj_codigo", "01");
    EXPECT_EQ(edit("editcaja")->text(), "CAJA DE EJEMPLO");
    EXPECT_EQ(edit("editusr_codigo")->text(), "CAJERO");
    EXPECT_EQ(edit("editcca_fecha_inicio")->text(), "09/05/2024");
    // The closing date stays blank until the close has been carried out.
    EXPECT_EQ(edit("editcca_fecha_fin")->text(), "");
    // Currency, opening balance, money in, money out and resulting balance, in that order.
    EXPECT_EQ(summary(), (QStringList{"DOP", "1,000.00", "500.00", "50.00", "1,450.00"}));

    // One answer for each of the two questions the close asks.
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    button("btnCerrar")->click();
    EXPECT_EQ(prompt.shown.last(), "Proceso terminado satisfactoriamente.");
    EXPECT_FALSE(button("btnCerrar")->isEnabled());
    EXPECT_EQ(edit("editcca_fecha_fin")->text(), "10/05/2024");
    EXPECT_EQ(edit("editcca_hora_fin")->text(), "1805");
    // Both seeded movements must move to state C along with the drawer.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM cuadre_caja_detalle WHERE ccd_estado = 'C'").toInt(), 2);
    EXPECT_EQ(db().scalar("SELECT caj_estado FROM caja WHERE caj_codigo = '01'").toString(), "C");

    // Clearing makes the button usable again for another drawer and keeps the division.
    button("btnLimpiar")->click();
    EXPECT_TRUE(button("btnCerrar")->isEnabled());
    EXPECT_EQ(edit("editcaj_codigo")->text(), "");
    EXPECT_EQ(edit("editdiv_codigo")->text(), "01");
}

// A drawer open with no shift row: leaving the drawer finds no shift, and "Cerrar"
// pressed anyway is refused naming the drawer before any question; the drawer, its
// movements and its cashier stay as they were, and no success is reported.
TEST_P(PartialCloseWindow, CerrarRefusesADrawerWithoutAShift)
{
    // Only the shift row goes; the drawer stays in state A and its movements remain, which is the
    // mismatch under test.
    db().execute("DELETE FROM cuadre_caja_moneda");
    open();
    type("editcaj_codigo", "01");
    EXPECT_EQ(prompt.shown, QStringList{"No se encontraron registros."});
    // Drops the message from leaving the field, so the next comparison sees just what "Cerrar"
    // reports.
    prompt.clear();
    button("btnCerrar")->click();
    EXPECT_EQ(prompt.shown,
              QStringList{"STOP!!! La caja 01 no tiene un turno registrado. Ábrala con \"Abrir caja\" antes de "
                          "cerrarla."});
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_TRUE(button("btnCerrar")->isEnabled());
    EXPECT_EQ(db().scalar("SELECT caj_estado FROM caja WHERE caj_codigo = '01'").toString(), "A");
    // The two movements from SetUp, both still open.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM cuadre_caja_detalle WHERE ccd_estado = 'A'").toInt(), 2);
    EXPECT_EQ(db().scalar("SELECT caj_codigo FROM usuarios WHERE usr_codigo = 'CAJERO'").toString(), "01");
    // A refused close leaves no entry in the log of executed processes either.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado").toInt(), 0);
}

TEST_P(PartialCloseWindow, DrawersBalancedPerLocationAreNotClosedHere)
{
    // Changed after SetUp attached the database but before the window is opened; the session is
    // expected to hold the new value once it is open.
    db().execute("UPDATE parametro_caja SET par_tipo_cuadre = 'Localidad'");
    open();
    EXPECT_EQ(s.DrawerBalancingType, "Localidad");
    type("editcaj_codigo", "01");
    button("btnCerrar")->click();
    EXPECT_EQ(prompt.shown.last(),
              "STOP!!! No puede cerrar caja en esta opción. Por favor, hágalo por el cuadre de caja desglosado.");
    // The refusal comes before any question, so no answer is queued, and the drawer must still be
    // open afterwards.
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_EQ(db().scalar("SELECT caj_estado FROM caja WHERE caj_codigo = '01'").toString(), "A");
}

}  // namespace

// Works outside the unnamed namespace as well, since its names stay visible in the rest of the
// same source file.
QUORBIT_ON_ALL_ENGINES(PartialCloseWindow);
