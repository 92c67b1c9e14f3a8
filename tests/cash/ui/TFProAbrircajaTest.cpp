/*
 * Drives the shift-opening window through its own widgets against a test database, then checks the
 * fields, the messages and the row left in cuadre_caja_moneda. SetUp seeds the data and attaches
 * the database to the data module, and open() builds the window through the registry and fixes its
 * clock. Each test then types, queues its answers and presses buttons. The prompt is shared
 * between test and window, so answers must be queued before the click that asks for them, and
 * messages are read after it.
 */
#include "cash/ui/CashWindows.h"
#include "cash/ui/TFProAbrircaja.h"

#include "platform/ui/RuleGrid.h"
#include "platform/ui/WindowRegistry.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample company with a cashier, CAJERO, at location 01; the sample's drawer 02 is
// closed; shift codes carry the opening day. The sample's shift on drawer 01 is left
// out: the tests read the shift row an opening writes.
class ShiftOpeningWindow : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "CAJERO"}, {"usr_nombre", "CAJERO"},
                                               {"cia_codigo", "01"}, {"usr_estado", "A"}});
        db().insert(BaseTable("usuarios_localidades"),
                    Row{{"usr_codigo", "CAJERO"}, {"cia_codigo", "01"}, {"loc_codigo", "01"}});
        db().insert(BaseTable("monedas"), Row{{"mon_codigo", "USD"}, {"mon_descripcion", "DOLAR"}});
        // With this setting the shift code is the typed shift followed by the two-digit day: shift
        // 3 opened on the 9th becomes "309".
        db().execute("UPDATE parametro_caja SET par_dia_turno = 'S'");
        // The table must start empty, because shiftCode() selects without a WHERE and has to read
        // the row the opening wrote.
        db().execute("DELETE FROM cuadre_caja_moneda");
        dm.AttachMainDatabase(db());
        s.CompanyCurrency = "DOP";
    }

    TFProAbrircaja* open(bool administrator)
    {
        // The role is set before the window is created: a cashier then finds the opening date
        // read-only, an administrator can edit it.
        s.UserIsAdministrator = administrator;
        WindowRegistry registry;
        RegisterCashWindows(registry, dm);
        window.reset(qobject_cast<TFProAbrircaja*>(registry.create("TFProAbrircaja")));
        EXPECT_NE(window, nullptr);
        // A fixed time makes the opening hour predictable; 8:30 is shown as "0830". The date does
        // not come from here but from the database server.
        window->clock = [] { return QTime(8, 30); };
        window->show();
        window->activateWindow();
        // Focus moves reliably only in an active window, and type() depends on a field really
        // losing focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window.get();
    }

    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    RuleGrid* grid() { return window->findChild<RuleGrid*>("sgMonedas"); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }

    // Types into the field and leaves it, as the user does.
    void type(const char* name, const QString& text)
    {
        QLineEdit* field = edit(name);
        field->setFocus();
        field->setText(text);
        // setText alone moves no focus; the Tab is what makes the window run its checks for the
        // field.
        QTest::keyClick(field, Qt::Key_Tab);
    }

    QString shiftCode() { return db().scalar("SELECT cca_turno FROM cuadre_caja_moneda").toString(); }

    Session s;
    // Declaration order matters: the session is built before the data module that takes it, and
    // the window, declared last, is destroyed first.
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<TFProAbrircaja> window;
};

TEST_P(ShiftOpeningWindow, AbrirOpensTheShiftOnceAndLimpiarStartsAgain)
{
    open(false);
    EXPECT_EQ(edit("editdiv_codigo")->text(), "01");
    EXPECT_TRUE(edit("editcca_fecha_inicio")->isReadOnly());
    type("editcaj_codigo", "02");
    EXPECT_EQ(edit("editcaja")->text(), "CAJA PUNTO DE VENTA (EJEMPLO)");
    // The expected date is asked of the server, as the window's clock supplies only a time.
    const QDate today = db().serverDate();
    EXPECT_EQ(edit("editcca_fecha_inicio")->text(), today.toString("dd/MM/yyyy"));
    type("editusr_codigo", "CAJERO");
    type("editcaj_turno", "3");

    // The opening asks two questions, and click() runs the whole process before returning, so both
    // answers have to be waiting.
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    button("btnAbrir")->click();

    // The day is padded to two digits, so shift 3 gives "309" on the 9th and "315" on the 15th.
    EXPECT_EQ(shiftCode(), QString("3%1").arg(today.day(), 2, 10, QChar('0')));
    EXPECT_FALSE(button("btnAbrir")->isEnabled());
    EXPECT_EQ(prompt.shown.last(), "Proceso terminado satisfactoriamente.");
    EXPECT_EQ(edit("editcca_hora_inicio")->text(), "0830");
    // The empty grid was given the company currency.
    EXPECT_EQ(grid()->cell(0, 0), "DOP");
    EXPECT_EQ(grid()->cell(0, 1), "0.00");

    button("btnLimpiar")->click();
    EXPECT_TRUE(button("btnAbrir")->isEnabled());
    for (const char* name : {"editcaj_codigo", "editcaja", "editusr_codigo", "editcca_fecha_inicio", "editcaj_turno"})
        EXPECT_EQ(edit(name)->text(), "") << name;
    // Clearing leaves one blank row for typing, not an empty grid, and the division proposed at
    // the start stays.
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(grid()->cell(0, 0), "");
    EXPECT_EQ(edit("editdiv_codigo")->text(), "01");
}

// The shift code is made from the date the shift is opened with, whatever the date
// was when the shift field was left.
TEST_P(ShiftOpeningWindow, TheShiftCodeTakesTheFinalOpeningDate)
{
    open(true);
    EXPECT_FALSE(edit("editcca_fecha_inicio")->isReadOnly());
    type("editcaj_codigo", "02");
    // An assertion, because the test proves something only if the field first held the server's
    // date before it is replaced.
    ASSERT_EQ(edit("editcca_fecha_inicio")->text(), db().serverDate().toString("dd/MM/yyyy"));
    type("editcaj_turno", "3");  // left while the date is the server's
    type("editusr_codigo", "CAJERO");
    // Set without a Tab, so the opening must read the field at the moment of the click and not
    // rely on it having been left.
    edit("editcca_fecha_inicio")->setText("09/05/2024");

    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    button("btnAbrir")->click();

    // Shift 3 with day 09 of the final date, whatever day the test runs on.
    EXPECT_EQ(shiftCode(), "309");
    EXPECT_EQ(db().row("SELECT cca_fecha_inicio FROM cuadre_caja_moneda")->date("cca_fecha_inicio"),
              QDate(2024, 5, 9));
}

TEST_P(ShiftOpeningWindow, AnOpenDrawerGivesACashierNoDate)
{
    open(false);
    type("editcaj_codigo", "01");
    EXPECT_EQ(prompt.shown, QStringList{"Esta caja no está cerrada!!!"});
    EXPECT_EQ(edit("editcca_fecha_inicio")->text(), "");
    // The cursor is put back on the drawer field so that another drawer can be typed.
    EXPECT_EQ(window->focusWidget(), edit("editcaj_codigo"));
}

// Enter walks the currency grid; a currency is checked when its cell is left, and an
// amount is written as "###,###,##0.00".
TEST_P(ShiftOpeningWindow, TheCurrencyGridChecksCodesAndFormatsAmounts)
{
    open(false);
    RuleGrid* g = grid();
    g->setFocus();
    g->setCurrentCell(0, 0);
    QTest::keyClick(g, Qt::Key_Return);  // no currency: on to the amount
    g->setCell(0, 1, "5");
    QTest::keyClick(g, Qt::Key_Return);
    // A blank currency may be passed over, but not with an amount beside it: the 5 is refused and
    // the cursor returns to the currency column.
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar una moneda."});
    EXPECT_EQ(g->currentColumn(), 0);

    g->setCell(0, 0, "xx");
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(prompt.shown.last(), "Esta moneda no existe.");
    EXPECT_EQ(g->currentColumn(), 0);
    // The code is put in capitals before it is looked up, so even a refused one shows as "XX".
    EXPECT_EQ(g->cell(0, 0), "XX");

    g->setCell(0, 0, "usd");
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->cell(0, 0), "USD");
    EXPECT_EQ(g->currentColumn(), 1);
    g->setCell(0, 1, "1500.5");
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->cell(0, 1), "1,500.50");
    // Return on the amount of the last row adds a new row and moves to its currency cell.
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(g->currentColumn(), 0);

    // Ctrl+Delete removes the current row, here the new blank one, so the USD line remains.
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->cell(0, 0), "USD");
}

// Parameterised tests run only when instantiated; without this line none of the cases above would
// execute.
QUORBIT_ON_ALL_ENGINES(ShiftOpeningWindow);

}  // namespace
