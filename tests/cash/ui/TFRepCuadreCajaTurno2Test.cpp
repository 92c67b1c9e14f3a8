/*
 * Checks the cash count window, where a cashier enters quantities of each denomination and a card
 * amount, saves them, prints them and closes the shift. SetUp seeds an open shift for the
 * logged-in cashier, which the window finds by itself when opened. Quantities become amounts when
 * a row is left or on "Grabar", and the saved count is what the tests look for in the database and
 * in the printed breakdown. Closing asks two questions and needs a right held by the user; once
 * closed, the shift accepts no further count.
 */
#include "cash/ui/CashWindows.h"
#include "cash/ui/TFRepCuadreCajaTurno2.h"

#include "platform/ui/WindowRegistry.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Appears in the window as "09/05/2024"; the tests use the following day as the end date.
const QDate kOpened(2024, 5, 9);

// The sample company; the logged-in CAJERO holds drawer 01 (open on shift "1") and
// has a shift row in DOP opened on 09/05/2024 at location 01, division 01 (in place of
// the sample's own shift on it).
class CashCountWindow : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The S in usr_cerrar_caja is the right to close, which one test takes away again.
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "CAJERO"}, {"usr_nombre", "CAJERO UNO"},
                                               {"cia_codigo", "01"}, {"usr_estado", "A"}, {"caj_codigo", "01"},
                                               {"usr_cerrar_caja", "S"}});
        // Leaves the inserted shift as the only row, so queries without a WHERE are sure to read
        // it.
        db().execute("DELETE FROM cuadre_caja_moneda");
        db().insert(BaseTable("cuadre_caja_moneda"),
                    Row{{"cia_codigo", "01"}, {"div_codigo", "01"}, {"loc_codigo", "01"}, {"usr_codigo", "CAJERO"},
                        {"caj_codigo", "01"}, {"mon_codigo", "DOP"}, {"cca_turno", "1"},
                        {"cca_fecha_inicio", kOpened}, {"cca_hora_inicio", "0800"}, {"cca_estado", "A"}});
        dm.AttachMainDatabase(db());
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "CAJERO";
    }

    TFRepCuadreCajaTurno2* open()
    {
        // The registry is a member here, not a local of open(), because the window asks it for
        // another window later. It is declared before the window and so outlives it.
        RegisterCashWindows(registry, dm);
        window.reset(qobject_cast<TFRepCuadreCajaTurno2*>(registry.create("TFRepCuadreCajaTurno2")));
        EXPECT_NE(window, nullptr);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window.get();
    }

    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    QTableWidget* grid() { return window->findChild<QTableWidget*>("sgEfectivo"); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    QPlainTextEdit* memoLocalidad() { return window->findChild<QPlainTextEdit*>("memoLocalidad"); }

    // Types into the field and leaves it, as the user does.
    void type(const char* name, const QString& text)
    {
        QLineEdit* field = edit(name);
        field->setFocus();
        field->setText(text);
        // The Tab makes the field lose focus, on which the totals are brought up to date.
        QTest::keyClick(field, Qt::Key_Tab);
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    WindowRegistry registry;
    std::unique_ptr<TFRepCuadreCajaTurno2> window;
};

// The window finds the logged-in cashier's open shift; a quantity typed in the last
// row (no row left after it) and a card amount with cents are saved as typed.
TEST_P(CashCountWindow, GrabarSavesEveryRowAndTheCents)
{
    open();
    EXPECT_EQ(edit("editcaj_codigo")->text(), "01");
    EXPECT_EQ(edit("editcaj_turno")->text(), "1");
    EXPECT_EQ(edit("editusr_codigo")->text(), "CAJERO");
    EXPECT_EQ(edit("editfac_fechad")->text(), "09/05/2024");
    EXPECT_EQ(edit("editdiv_codigo")->text(), "01");
    // Set directly, without leaving the field; the value is read when a button is pressed.
    edit("editfechah")->setText("10/05/2024");

    QTableWidget* g = grid();
    g->setCurrentCell(0, 0);
    g->item(0, 0)->setText("3");
    // A change of row is what works out the amount of the row left: 3 x 2,000 = 6,000.
    g->setCurrentCell(10, 0);  // leaves the first row
    EXPECT_EQ(g->item(0, 2)->text(), "6,000");
    // Typed with no move afterwards, as there is no later row to go to; the risk is that this
    // quantity gets lost.
    g->item(10, 0)->setText("7");
    type("edittarjeta", "100.50");
    EXPECT_EQ(edit("edittotaldigitado")->text(), "6,100.50");  // the last row not yet left

    // Saving first takes in the row still being edited, 7 x 1 = 7. Cash becomes 6,007, and with
    // 100.50 by card the total is 6,107.50.
    button("btngrabar")->click();
    EXPECT_EQ(g->item(10, 2)->text(), "7");
    EXPECT_EQ(edit("editefectivo")->text(), "6,007");
    EXPECT_EQ(edit("edittotaldigitado")->text(), "6,107.50");
    EXPECT_EQ(prompt.shown.last(), "Proceso terminado satisfactoriamente.");

    const auto count = db().row("SELECT * FROM cuadre_caja_detalle_efectivo");
    ASSERT_TRUE(count);
    // Each denomination has its own pair of columns, quantity and total, named after its value;
    // the first and last rows are both checked.
    EXPECT_EQ(count->number("cantidad_2000"), 3);
    EXPECT_EQ(count->money("total_2000"), Money::fromWhole(6000));
    EXPECT_EQ(count->number("cantidad_1"), 7);
    EXPECT_EQ(count->money("total_1"), Money::fromWhole(7));
    const auto shift = db().row("SELECT efectivo, tarjeta, total FROM cuadre_caja_moneda");
    EXPECT_EQ(shift->money("efectivo"), Money::fromWhole(6007));
    // Compared as money with its cents, since a total cut to whole units would still look right
    // for the cash alone.
    EXPECT_EQ(shift->money("total"), Money::parse("6107.50"));
}

// "Imprimir Detalle" opens the balancing report by class name, set to list the closed
// movements.
TEST_P(CashCountWindow, ImprimirDetalleOpensTheReportOnClosedMovements)
{
    open();
    QStringList asked;
    QPointer<QWidget> report;
    // A stand-in in place of the registered report, to see what is asked for.
    registry.remove("TFRepCuadreCajaTurno");
    // Added after the real entry is removed, so the name leads to this function, which notes the
    // request and returns a plain widget.
    registry.add("TFRepCuadreCajaTurno", [&](QWidget* parent) -> QWidget* {
        asked << "TFRepCuadreCajaTurno";
        report = new QWidget(parent);
        return report;
    });
    button("btn2")->click();
    // The session carries the choice: the report is to list movements in state C.
    EXPECT_EQ(s.CashReportShiftState, "C");
    EXPECT_EQ(asked, QStringList{"TFRepCuadreCajaTurno"});
    // The pointer becomes null if the widget has already been destroyed, and deleting null does
    // nothing.
    delete report;
}

TEST_P(CashCountWindow, ImprimirDesgloseShowsTheLocationAndTheCount)
{
    open();
    ReportDocument shown;
    window->showReport = [&](const ReportDocument& doc) { shown = doc; };
    edit("editfechah")->setText("10/05/2024");
    // The row is not left here either, so the 6,000 on the printed breakdown depends on "Grabar"
    // having taken it in.
    grid()->item(0, 0)->setText("3");
    button("btngrabar")->click();
    button("btnImprimir")->click();
    // An assertion, since the lines after it use the element found without checking again.
    ASSERT_NE(shown.find("loc_descripcion"), nullptr);
    EXPECT_EQ(shown.find("loc_descripcion")->text, "LOCALIDAD DE EJEMPLO");
    EXPECT_EQ(shown.find("total_2000")->text, "6,000");

    // Emptied so that pages from the first print cannot hide a second report; shift 7 has no rows,
    // and nothing may be shown.
    shown = {};
    edit("editcaj_turno")->setText("7");
    button("btnImprimir")->click();
    EXPECT_TRUE(shown.pages.isEmpty());
    EXPECT_EQ(prompt.shown.last(), "No hay registros por imprimir con este criterio");
}

// Without the right to close, "Cerrar" asks nothing and changes nothing.
TEST_P(CashCountWindow, AUserWithoutTheRightCannotClose)
{
    // The right is withdrawn before the window opens, and the location is still filled in as for a
    // normal close.
    db().execute("UPDATE usuarios SET usr_cerrar_caja = 'N' WHERE usr_codigo = 'CAJERO'");
    open();
    memoLocalidad()->setPlainText("01");
    button("btnCerrar")->click();
    EXPECT_EQ(prompt.shown.last(), "STOP!!! Usted no tiene acceso a cerrar caja.");
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_EQ(db().scalar("SELECT cca_estado FROM cuadre_caja_moneda").toString(), "A");
    EXPECT_EQ(db().scalar("SELECT caj_estado FROM caja WHERE caj_codigo = '01'").toString(), "A");
}

TEST_P(CashCountWindow, CerrarClosesOnceAndGrabarIsThenRefused)
{
    open();
    memoLocalidad()->setPlainText("01");
    edit("editfechah")->setText("10/05/2024");
    // The close asks two questions, answered yes in advance.
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    button("btnCerrar")->click();
    EXPECT_EQ(prompt.shown.last(), "Caja cerrada satisfactoriamente!!!");
    EXPECT_FALSE(button("btnCerrar")->isEnabled());
    EXPECT_EQ(db().scalar("SELECT cca_estado FROM cuadre_caja_moneda").toString(), "C");
    // Closing also blanks the drawer's shift, leaving it free for a new opening.
    const auto drawer = db().row("SELECT caj_estado, caj_turno FROM caja WHERE caj_codigo = '01'");
    EXPECT_EQ(drawer->text("caj_estado"), "C");
    EXPECT_EQ(drawer->text("caj_turno"), "");

    // The closed shift is named again by code and date, so "Grabar" meets an existing shift in
    // state C and not a missing one.
    edit("editcaj_turno")->setText("1");
    edit("editfac_fechad")->setText("09/05/2024");
    button("btngrabar")->click();
    EXPECT_EQ(prompt.shown.last(), "STOP!!! Este turno está cerrado.");
    // No count had been saved before the close, so a single row here would mean that the refusal
    // came too late.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM cuadre_caja_detalle_efectivo").toInt(), 0);
}

}  // namespace

// Creates the runs of the cases above, one set per database engine.
QUORBIT_ON_ALL_ENGINES(CashCountWindow);
