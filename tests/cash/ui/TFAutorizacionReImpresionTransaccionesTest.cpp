/*
 * Drives the reprint authorisation window through its own fields, buttons and list, then checks
 * the outcome in three places: the flag in the table, the rows listed and the messages given to
 * the prompt. The fixture fills the database and attaches the data module before each test body;
 * the body must call open() first, because the widget helpers go through the window it creates.
 * Answers are queued before the click that asks for them. One test supplies its own prompt and
 * data module, to break the database between the confirmation and the decision.
 */
#include "cash/ui/CashWindows.h"
#include "cash/ui/TFAutorizacionReImpresionTransacciones.h"

#include "platform/ui/WindowRegistry.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// A scripted prompt that runs something once its second question was answered: what
// happens to the database while the supervisor confirms.
class HookedPrompt : public ScriptedPrompt {
public:
    // May stay empty, in which case this behaves as a plain scripted prompt.
    std::function<void()> afterSecondQuestion;
    bool confirm(const QString& text) override
    {
        // The base runs first, so the question is already recorded when the count is checked, and
        // the hook has finished before the window receives the answer and acts on it.
        const bool yes = ScriptedPrompt::confirm(text);
        if (questions.size() == 2 && afterSecondQuestion)
            afterSecondQuestion();
        return yes;
    }
};

// Two pending requests at the sample's location 01 and one already authorised; the
// supervisor works at location 01.
class ReprintAuthorisationWindow : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below use db().
        DatabaseTest::SetUp();
        // FT 3 is inserted after FC 7 but requested a day earlier, and the tests expect it in row
        // 0, so the expected order is not that of insertion. A history of 10 December holds 7 and
        // 8 and leaves out 3.
        addRequest("FC", 7, QDate(2026, 12, 10), "N", "Papel dañado");
        addRequest("FT", 3, QDate(2026, 12, 9), "N", "Copia para el cliente");
        addRequest("FC", 8, QDate(2026, 12, 10), "S", "Ya autorizada");
        dm.AttachMainDatabase(db());
        s.CurrentUser = "SUPERVISOR";
    }

    void addRequest(const QString& type, qint64 number, const QDate& requested, const QString& authorised,
                    const QString& cause)
    {
        db().insert(BaseTable("autorizacion_reimpresion"),
                    Row{{"cia_codigo", "01"},
                        {"loc_codigo", "01"},
                        {"tdo_codigo", type},
                        {"numero_transaccion", number},
                        {"solicitado_por", "CAJERO"},
                        {"fecha_solicitud", requested},
                        {"fecha_transaccion", QDate(2026, 12, 1)},
                        {"cliente", "(3) CLIENTE"},
                        {"monto_transaccion", Money::fromWhole(1180).toVariant()},
                        {"causa_reimpresion", cause},
                        {"indicador_autorizada", authorised},
                        {"indicador_impresa", "N"}});
    }

    // Uses the fixture's data module unless another is given, which must then outlive the window.
    // The fixture keeps ownership; the returned pointer is valid until the window is reset or
    // opened again.
    TFAutorizacionReImpresionTransacciones* open(Tfdatamodulo* module = nullptr)
    {
        WindowRegistry registry;
        RegisterCashWindows(registry, module ? *module : dm);
        window.reset(qobject_cast<TFAutorizacionReImpresionTransacciones*>(
            registry.create("TFAutorizacionReImpresionTransacciones")));
        EXPECT_NE(window, nullptr);
        // A fixed time makes the decision's stamp predictable: the history test expects 15/12/2026
        // and 14:05:09.
        window->clock = [] { return QDateTime(QDate(2026, 12, 15), QTime(14, 5, 9)); };
        window->show();
        window->activateWindow();
        // Focus changes reach the fields of an active window, and the tests that leave a field
        // with Tab depend on them.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window.get();
    }

    // Types into the field and leaves it, as the user does.
    void type(const char* name, const QString& text)
    {
        QLineEdit* field = edit(name);
        // The field needs the focus before Tab can take it away and run its exit; setText alone
        // does not leave the field.
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // These look up children by object name and type and give null when nothing matches, so a
    // widget renamed in the window must be renamed here too.
    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    QTableWidget* grid() { return window->findChild<QTableWidget*>("DBGrids1"); }

    QStringList column(int c)
    {
        QStringList texts;
        for (int r = 0; r < grid()->rowCount(); ++r)
            texts << grid()->item(r, c)->text();
        return texts;
    }

    // Searches by number alone, which is enough while the sample numbers 7, 3 and 8 differ; a
    // second request with the same number would make the answer ambiguous.
    QString flagOf(qint64 number)
    {
        return db().scalar("SELECT indicador_autorizada FROM autorizacion_reimpresion WHERE numero_transaccion = ?",
                           {number})
            .toString();
    }

    void doubleClickRow(int row)
    {
        QTableWidget* g = grid();
        // visualItemRect gives viewport coordinates, so the clicks go to the viewport and not to
        // the table itself.
        const QPoint at = g->visualItemRect(g->item(row, 0)).center();
        // The press that a double-click starts with, then the double-click.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    }

    // The order matters: dm is built on s, and members are destroyed in reverse, so the window
    // goes before the module and session it works with.
    Session s;
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<TFAutorizacionReImpresionTransacciones> window;
};

TEST_P(ReprintAuthorisationWindow, BuscarListsAndAutorizarDecidesTheSelectedRequest)
{
    open();
    EXPECT_EQ(window->windowTitle(), "Autorización de ReImpresión de Transacciones");
    EXPECT_EQ(edit("editloc_codigo")->text(), "01");
    EXPECT_EQ(window->findChild<QDateEdit*>("dtpinicio")->date(), db().serverDate());
    EXPECT_FALSE(button("btnAutorizar")->isEnabled());
    EXPECT_FALSE(button("btnCancelar")->isEnabled());

    button("btn1")->click();
    QStringList titles;
    for (int c = 0; c < grid()->columnCount(); ++c)
        titles << grid()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(titles, QStringList({"Tipo trs", "Número", "Fecha", "Cliente", "Monto", "Solicitado por", "Fecha Sol.",
                                   "Autorizado por", "Fecha autorizacion", "Hora autorizacion", "Causa o motivo"}));
    // Request 8 is missing because it is already authorised.
    EXPECT_EQ(column(0), QStringList({"FT", "FC"}));
    EXPECT_EQ(column(2), QStringList({"01/12/2026", "01/12/2026"}));
    EXPECT_EQ(column(4), QStringList({"1,180.00", "1,180.00"}));
    EXPECT_TRUE(button("btnAutorizar")->isEnabled());
    EXPECT_TRUE(button("btnCancelar")->isEnabled());

    // Row 1 is FC 7; making it current brings its reason into edit1.
    grid()->setCurrentCell(1, 0);
    EXPECT_EQ(edit("edit1")->text(), "Papel dañado");
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    button("btnAutorizar")->click();

    EXPECT_EQ(flagOf(7), "S");
    // The other pending request must stay untouched.
    EXPECT_EQ(flagOf(3), "N");
    EXPECT_EQ(prompt.shown.last(), "Proceso terminado satisfactoriamente.");
    EXPECT_EQ(column(0), QStringList{"FT"}) << "the list is searched again";
    EXPECT_EQ(column(1), QStringList{"3"});

    // The history shows the decision with the workstation's date and time.
    window->findChild<QDateEdit*>("dtpinicio")->setDate(QDate(2026, 12, 10));
    // Both ends of the range count: from 10 to 10 December still finds the requests of that day.
    window->findChild<QDateEdit*>("dtpfin")->setDate(QDate(2026, 12, 10));
    button("BitBtn1")->click();
    // Stops the test here if the rows differ, since the cells read next would not exist in an
    // empty list.
    ASSERT_EQ(column(1), QStringList({"7", "8"}));
    EXPECT_EQ(grid()->item(0, 7)->text(), "SUPERVISOR");
    EXPECT_EQ(grid()->item(0, 8)->text(), "15/12/2026");
    EXPECT_EQ(grid()->item(0, 9)->text(), "14:05:09");
}

// Every column is as wide as its title, before and after a search.
TEST_P(ReprintAuthorisationWindow, TheListShowsEveryTitleWhole)
{
    open();
    // The second pass repeats the check with rows in the list, as filling it could resize the
    // columns.
    for (const bool searched : {false, true}) {
        if (searched)
            button("btn1")->click();
        const QFontMetrics metrics(grid()->horizontalHeader()->font());
        for (int c = 0; c < grid()->columnCount(); ++c) {
            const QString title = grid()->horizontalHeaderItem(c)->text();
            EXPECT_GE(grid()->columnWidth(c), metrics.horizontalAdvance(title)) << title.toStdString() << " " << searched;
        }
    }
}

// Both questions need a Yes: here the first is accepted and the second refused, so the flag and
// the two rows remain.
TEST_P(ReprintAuthorisationWindow, ANoAnswerChangesNothing)
{
    open();
    button("btn1")->click();
    prompt.queueAnswer(true);
    prompt.queueAnswer(false);
    button("btnCancelar")->click();
    EXPECT_EQ(flagOf(3), "N");
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_FALSE(prompt.contains("Proceso terminado satisfactoriamente."));
}

// "Histórico" leaves the buttons enabled, but a request it shows that is no longer
// pending is not decided again, and a double-click on it does nothing.
TEST_P(ReprintAuthorisationWindow, AHistoryRowThatIsNotPendingIsNotDecidedAgain)
{
    open();
    button("btn1")->click();
    window->findChild<QDateEdit*>("dtpinicio")->setDate(QDate(2026, 12, 10));
    window->findChild<QDateEdit*>("dtpfin")->setDate(QDate(2026, 12, 10));
    button("BitBtn1")->click();
    ASSERT_EQ(column(1), QStringList({"7", "8"}));
    EXPECT_TRUE(button("btnCancelar")->isEnabled());

    // Row 1 is request 8, whose flag is already S.
    grid()->setCurrentCell(1, 0);
    doubleClickRow(1);
    EXPECT_TRUE(prompt.shown.isEmpty());

    button("btnCancelar")->click();
    EXPECT_EQ(flagOf(8), "S");
    // Questions count in shown as well, so one entry there with no questions means a single notice
    // was given and no confirmation was asked for.
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_EQ(column(1), QStringList({"7", "8"})) << "the list is not searched again";
}

TEST_P(ReprintAuthorisationWindow, ADoubleClickOnAnEmptyListDoesNothing)
{
    open();
    // The sample has no request of type NC, so the search comes back empty.
    edit("edittdo_codigo")->setText("NC");
    button("btn1")->click();
    ASSERT_EQ(grid()->rowCount(), 0);
    EXPECT_FALSE(button("btnAutorizar")->isEnabled());
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    // With no rows there is no cell under the pointer, so the mouse events alone might not reach
    // the handler; the direct call checks that it copes without a selected row.
    window->DBGrids1DblClick();
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(flagOf(7), "N");
    EXPECT_EQ(flagOf(3), "N");
}

// A double-click on a selected pending request authorises it, as "Autorizar" does.
TEST_P(ReprintAuthorisationWindow, ADoubleClickOnAPendingRequestAuthorisesIt)
{
    open();
    button("btn1")->click();
    // Row 0 is FT 3, so FC 7 is the one left once it is authorised.
    grid()->setCurrentCell(0, 0);
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    doubleClickRow(0);
    EXPECT_EQ(flagOf(3), "S");
    EXPECT_EQ(column(0), QStringList{"FC"});
}

TEST_P(ReprintAuthorisationWindow, BuscarWithoutALocationSaysSo)
{
    open();
    // open() leaves 01 in this field, so it has to be emptied to reach the message.
    edit("editloc_codigo")->clear();
    button("btn1")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar una localidad."});
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_FALSE(button("btnAutorizar")->isEnabled());
}

// One exit: the field left, the text typed, the field that shows the name, its expected content
// and the exact messages, where an empty list means silence.
struct ExitCase {
    const char* field;
    const char* typed;
    const char* shownIn;
    const char* shown;
    QStringList messages;
};

// Leaving the location shows its name, leaving the document type its description;
// an unknown location says so.
TEST_P(ReprintAuthorisationWindow, LeavingTheCodesShowsTheirNames)
{
    // An unknown location gives a message, while an empty location or an unknown document type
    // just blanks the name.
    const ExitCase cases[] = {
        {"editloc_codigo", "01", "editlocalidad", "LOCALIDAD DE EJEMPLO", {}},
        {"editloc_codigo", "99", "editlocalidad", "", {"Localidad no encontrada. Por favor verifique."}},
        {"editloc_codigo", "", "editlocalidad", "", {}},
        {"edittdo_codigo", "FC", "editdocumento", "FACTURA AL CONTADO (EJEMPLO)", {}},
        {"edittdo_codigo", "ZZ", "editdocumento", "", {}},
    };
    open();
    for (const ExitCase& c : cases) {
        prompt.clear();
        // A leftover text makes an expected blank meaningful: the empty location follows 99, which
        // has already blanked the name, so without this it would pass even if the exit did
        // nothing.
        edit(c.shownIn)->setText("antes");
        type(c.field, c.typed);
        EXPECT_EQ(edit(c.shownIn)->text(), c.shown) << c.field << " " << c.typed;
        EXPECT_EQ(prompt.shown, c.messages) << c.field << " " << c.typed;
    }
}

// A failure while deciding is rolled back and shown; the list stays as it was.
TEST_P(ReprintAuthorisationWindow, AFailedDecisionIsShownAndTheListStays)
{
    HookedPrompt hooked;
    hooked.watch(db());
    Tfdatamodulo module(s, hooked);
    module.AttachMainDatabase(db());
    open(&module);
    button("btn1")->click();
    // The table disappears after the search and both confirmations, so it is the decision itself
    // that fails and not an earlier step.
    hooked.afterSecondQuestion = [this] {
        db().execute("ALTER TABLE autorizacion_reimpresion RENAME TO autorizacion_reimpresion_fuera");
    };
    hooked.queueAnswer(true);
    hooked.queueAnswer(true);
    button("btnAutorizar")->click();
    // The name must be restored before flagOf reads the table below.
    db().execute("ALTER TABLE autorizacion_reimpresion_fuera RENAME TO autorizacion_reimpresion");

    // Two questions and the failure message make three.
    ASSERT_EQ(hooked.shown.size(), 3);
    EXPECT_TRUE(hooked.shown.last().startsWith("Proceso cancelado debido al siguiente mensaje: "))
        << hooked.shown.last().toStdString();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(flagOf(3), "N");
    EXPECT_EQ(column(0), QStringList({"FT", "FC"}));
    EXPECT_TRUE(hooked.shownInTransaction.isEmpty());
    // The window belongs to the fixture and would outlive the local module and prompt it uses, so
    // it is destroyed here, before they go out of scope.
    window.reset();
    hooked.unwatch(db());
}

QUORBIT_ON_ALL_ENGINES(ReprintAuthorisationWindow);

}  // namespace
