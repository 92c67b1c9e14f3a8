/*
 * Plays the life of a customer data change request across three windows that share one C++ class:
 * entry, approval and annulment. The fixture wires a main window, an MDI area, a navigator and a
 * window registry to one session and data module, and tests then type into controls, click
 * navigator buttons and queue answers for the prompts. A request is filed under one session user
 * and settled under another, so the current user has to be switched between the two steps.
 * Outcomes are checked both on screen and in the tables, as a refusal must leave the customer and
 * the request as they were.
 */
#include "platform/DataSet.h"
#include "platform/ui/DataNavigator.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/ui/ReceivablesWindows.h"
#include "receivables/ui/TFrameCambioDatosCliente.h"
#include "receivables/ui/TfCambioDatosClientes.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"
#include "support/TestDatabase.h"

#include <QMdiSubWindow>
#include <QApplication>
#include <QTableWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <optional>

using namespace quorbit;
using Button = DataNavigator::Button;
using quorbit::test::Contents;

namespace {

// Company "01" with the 'cdc' counter at 7, customer "C1" (JUAN PEREZ, type, collector,
// seller and an active status) and the users ANA, who files requests, and SUPERVISOR.
class ChangeRequestWindows : public quorbit::test::DatabaseTest {
protected:
    // SetUp and the tests insert the customers, users and counters they rely on themselves.
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Lets the prompt tell whether a message came up while a transaction was open; the refusal
        // test relies on that record.
        prompt.watch(db());
        dm.AttachMainDatabase(db());
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "ANA";
        s.CustomerCodeSequence = "A";
        // The last number used is 7, so the first request filed in a test gets number 8.
        db().insert(BaseTable("secuencias"), Row{{"cia_codigo", "01"}, {"sec_codigo", "cdc"}, {"sec_ultimo", 7}});
        db().insert(BaseTable("status_clientes"), Row{{"cia_codigo", "01"}, {"stc_codigo", "AC"}, {"stc_condicion", "A"}});
        for (const QString user : {"ANA", "SUPERVISOR"})
            db().insert(BaseTable("usuarios"),
                        Row{{"usr_codigo", user}, {"usr_nombre", user + " NOMBRE"}, {"cia_codigo", "01"}, {"usr_estado", "A"}});
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"},
                                               {"clt_codigo", "C1"},
                                               {"clt_nombres", "JUAN"},
                                               {"clt_apellidos", "PEREZ"},
                                               {"clt_cedula", "00112345678"},
                                               {"tcl_codigo", "01"},
                                               {"cob_codigo", "01"},
                                               {"ven_codigo", "01"},
                                               {"stc_codigo", "AC"},
                                               {"clt_estado", "A"}});
        // The navigator is set before any window opens, because the tests steer the windows' data
        // through its buttons.
        registry.setNavigator(&navigator);
        main.setCentralWidget(area);
        main.addToolBar(&bar);
        RegisterSessionWindows(registry, dm);
        RegisterReceivablesWindows(registry, dm);
    }
    void TearDown() override
    {
        // Windows close first, while the navigator and the database they work with are still
        // there; then the navigator is detached, and the database goes last.
        area->closeAllSubWindows();
        registry.setNavigator(nullptr);
        DatabaseTest::TearDown();
    }

    // The class name selects entry, approval or annulment, and all three come back as the same C++
    // type. A window of another type makes the cast null and fails the expectation.
    TfCambioDatosClientes* open(const QString& windowClass)
    {
        auto* window = qobject_cast<TfCambioDatosClientes*>(ShowChildForm(dm, registry, area, windowClass));
        EXPECT_NE(window, nullptr) << windowClass.toStdString();
        if (window)
            window->FormActivate();  // as the window's activation does
        return window;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A wrong name
    // is therefore reported here and null is returned to the caller.
    template <typename T = QLineEdit>
    static T* control(QWidget* window, const QString& name)
    {
        T* c = window->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // Selecting everything first makes the typed text replace the old. An empty text sends no keys
    // and so leaves the old content in place.
    static void type(QWidget* window, const QString& edit, const QString& text)
    {
        QLineEdit* e = control(window, edit);
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // ANA files a request of C1 with new names through the entry window.
    QString fileRequest(const QString& names)
    {
        TfCambioDatosClientes* window = open("TfCambioDatosClientes");
        navigator.click(Button::Insert);
        type(window, "DBEdit19", "C1");
        // Typing does not move the focus away, so the exit handler that copies the customer into
        // the request is called directly. The new names have to be typed after it, or the copy
        // would overwrite them.
        window->DBEdit19Exit();
        type(window, "editClt_nombres", names);
        navigator.click(Button::Post);
        // In a request clt_codigo holds the request's own number, not the customer's code; that
        // one is in codigo_cliente. It is read before the window closes.
        const QString number = window->requests().current().text("clt_codigo");
        window->close();
        return number;
    }
    // Dereferences the row unchecked, so C1 must still exist.
    Row customer() { return *db().row("SELECT * FROM clientes WHERE clt_codigo = 'C1'"); }
    // Returns the stored state letter: P while pending, A once approved, N once annulled.
    QString requestState(const QString& number)
    {
        return db().scalar("SELECT clt_estado FROM solicitud_cambio_datos_cliente WHERE clt_codigo = ?", {number}).toString();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QMainWindow main;
    // Allocated with new because setCentralWidget hands it to the main window, which deletes it.
    QMdiArea* area = new QMdiArea;
    // A member that also becomes a child of the main window. Being declared after it, the bar is
    // destroyed first and leaves the parent's list of children, so it is not deleted twice.
    QToolBar bar;
    DataNavigator navigator{&bar, prompt};
    WindowRegistry registry;
};

TEST_P(ChangeRequestWindows, ARequestIsFiledAndAnotherUserApprovesIt)
{
    TfCambioDatosClientes* entry = open("TfCambioDatosClientes");
    EXPECT_EQ(entry->windowTitle(), "Solicitud de Cambio de Datos a Cliente");
    navigator.click(Button::Insert);
    EXPECT_EQ(control(entry, "DBEdit1")->text(), "8");
    type(entry, "DBEdit19", "C1");
    // Leaving the customer code fills the request with the customer's present data, which the user
    // then changes.
    EXPECT_TRUE(entry->DBEdit19Exit());
    EXPECT_EQ(control(entry, "editClt_nombres")->text(), "JUAN");
    EXPECT_EQ(control(entry, "editclt_cedula")->text(), "00112345678");
    type(entry, "editClt_nombres", "JUAN CARLOS");
    navigator.click(Button::Post);
    ASSERT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
    EXPECT_EQ(control<QLabel>(entry, "lblestado")->text(), "Pendiente");
    EXPECT_EQ(control<QLabel>(entry, "lblSolicitadoPor")->text(), "ANA NOMBRE");
    EXPECT_EQ(requestState("8"), "P");
    entry->close();

    // The applicant may not approve the request, so a second user has to be current before the
    // button is pressed.
    s.CurrentUser = "SUPERVISOR";
    TfCambioDatosClientes* approval = open("Tfaprobacionsolicitudcambiodatoscliente");
    // The approver sees the requested data without being able to alter it; only the remarks stay
    // open.
    EXPECT_TRUE(control(approval, "editClt_nombres")->isReadOnly());
    EXPECT_FALSE(control(approval, "DBMemo1")->isReadOnly());
    approval->btnBuscarClick();
    TFrameCambioDatosCliente* list = approval->frame();
    EXPECT_FALSE(list->isHidden());
    // Choice 1 lists the pending requests. The group is disabled here, so an approver cannot
    // switch to requests already settled.
    EXPECT_EQ(list->stateChoice(), 1);
    EXPECT_FALSE(control<QGroupBox>(list, "rgEstado")->isEnabled());
    ASSERT_EQ(list->requests().size(), 1);
    // Passes on the number by hand, as the list does when a row is opened; this also hides the
    // list.
    approval->requestChosen(list->currentNumber());
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(control(approval, "editClt_nombres")->text(), "JUAN CARLOS");

    // One answer for each of the two confirmations, in the order they are asked.
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    // Returns the success text, or an empty string when the action was refused.
    const QString done = approval->btnAccionClick();
    EXPECT_EQ(done, "Solicitud de Cambio fue Aprobada Satisfactoriamente. Los datos del cliente han sido actualizados!!!");
    EXPECT_EQ(prompt.questions, QStringList({"Desea [APROBAR] esta Solicitud de Cambio ?",
                                             "Está seguro(a) de [APROBAR] esta Solicitud de Cambio ?"}));
    EXPECT_EQ(s.SystemMessageText, done);
    // Shown in front of the approval, titled as information.
    ASSERT_NE(area->activeSubWindow(), nullptr);
    auto* message = qobject_cast<Tfmensage*>(area->activeSubWindow()->widget());
    ASSERT_NE(message, nullptr);
    // Being active is not enough: the message must also be last in stacking order, which is the
    // topmost window.
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), area->activeSubWindow());
    EXPECT_EQ(message->heading(), "Información");
    EXPECT_EQ(customer().text("clt_nombres"), "JUAN CARLOS");
    EXPECT_EQ(requestState("8"), "A");
    EXPECT_EQ(control<QLabel>(approval, "lblestado")->text(), "Aprobada");
}

// The list of requests opens the current one with Enter, as a double-click does, and
// the approval window at its size shows "Aprobar" whole.
TEST_P(ChangeRequestWindows, TheListOpensARequestByKeyAndTheApprovalShowsAprobar)
{
    fileRequest("JUAN CARLOS");
    // The main window gets a fixed size and is really shown, because the checks below depend on
    // laid out geometry.
    main.resize(1280, 800);
    main.show();
    TfCambioDatosClientes* approval = open("Tfaprobacionsolicitudcambiodatoscliente");
    approval->btnBuscarClick();
    TFrameCambioDatosCliente* list = approval->frame();
    auto* grid = control<QTableWidget>(list, "DBGrid1");
    ASSERT_EQ(list->requests().size(), 1);
    grid->setCurrentCell(0, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(control(approval, "editClt_nombres")->text(), "JUAN CARLOS");

    // Lets pending layout and resize events run before positions are measured.
    QCoreApplication::processEvents();
    auto* approve = control<QPushButton>(approval, "btnAprobar");
    ASSERT_TRUE(approve->isVisible());
    // The button may sit inside nested panels, so its corner is converted to the window's
    // coordinates before the two rectangles are compared.
    const QRect shownAt(approve->mapTo(approval, QPoint(0, 0)), approve->size());
    EXPECT_TRUE(approval->rect().contains(shownAt)) << "Aprobar lies outside the window";
    // The caption's width in the button's own font must fit, or the text would be cut even with
    // the button inside the window.
    EXPECT_LE(approve->fontMetrics().horizontalAdvance(approve->text()), approve->width());
}

TEST_P(ChangeRequestWindows, NewRequestWithoutTheCdcCounterIsNotStarted)
{
    db().execute("DELETE FROM secuencias");
    TfCambioDatosClientes* entry = open("TfCambioDatosClientes");
    navigator.click(Button::Insert);
    EXPECT_EQ(prompt.shown, QStringList({"Debe definir la secuencia para los cambios de datos a clientes ==> \"CDC\""}));
    // The refusal must also leave the data set out of insert mode, so that no unnumbered request
    // can be posted.
    EXPECT_FALSE(entry->requests().isEditing());
}

TEST_P(ChangeRequestWindows, LeavingTheCodeAgainCopiesTheCustomerAgain)
{
    TfCambioDatosClientes* entry = open("TfCambioDatosClientes");
    navigator.click(Button::Insert);
    type(entry, "DBEdit19", "C1");
    entry->DBEdit19Exit();
    type(entry, "editClt_nombres", "PEDRO");
    type(entry, "edittelefono", "809-555-0000");
    // A second exit with the same code discards what was typed: PEDRO becomes JUAN again, and the
    // phone goes back to empty because C1 was stored without one.
    entry->DBEdit19Exit();
    EXPECT_EQ(control(entry, "editClt_nombres")->text(), "JUAN");
    EXPECT_EQ(control(entry, "edittelefono")->text(), "");

    type(entry, "DBEdit19", "C9");
    EXPECT_FALSE(entry->DBEdit19Exit());
    EXPECT_EQ(prompt.shown.last(),
              "Cliente NO encontrado o no existe. Por favor, verifique el codigo y trate nuevamente.");
}

TEST_P(ChangeRequestWindows, AnApprovedRequestCannotBeEdited)
{
    const QString number = fileRequest("JUAN CARLOS");
    // Approved directly in the table, so the entry window meets a request that was settled
    // elsewhere.
    db().execute("UPDATE solicitud_cambio_datos_cliente SET clt_estado = 'A'");
    TfCambioDatosClientes* entry = open("TfCambioDatosClientes");
    entry->btnBuscarClick();
    EXPECT_EQ(entry->frame()->requests().size(), 0);  // the list opens on the pending ones
    // Choice 0 brings in the approved request as well. The list has to be loaded again after the
    // choice changes and before its current number is read.
    entry->frame()->setStateChoice(0);
    entry->frame()->GetDatos(0);
    entry->requestChosen(entry->frame()->currentNumber());
    EXPECT_EQ(control<QLabel>(entry, "lblestado")->text(), "Aprobada");
    // The list has a data set of its own. The navigator must be back on the window's requests, or
    // the Edit click below would not test the refusal.
    EXPECT_EQ(navigator.dataSet(), &entry->requests());
    navigator.click(Button::Edit);
    // Runs whatever the click may have queued before the message and the editing state are
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(prompt.shown, QStringList({"No puede modificar una Solicitud Aprobada."}));
    EXPECT_FALSE(entry->requests().isEditing());
}

TEST_P(ChangeRequestWindows, ApprovalAndAnnulmentRefusalsComeAfterTheRollback)
{
    // Each case files a fresh request, optionally shows it, changes something behind the window's
    // back and then presses the button. An empty expected message stands for success.
    struct Case {
        const char* name;
        QString window;
        bool showRequest;
        // Runs between showing the request and pressing the button, and is null when nothing
        // changes in between. It proves that state and user are checked at the moment of the
        // action, not when the request was opened.
        std::function<void(const QString&)> meanwhile;
        QString shown;
        QString state;
    };
    const Case cases[] = {
        {"approved between listing and approving", "Tfaprobacionsolicitudcambiodatoscliente", true,
         [this](const QString& n) {
             db().execute("UPDATE solicitud_cambio_datos_cliente SET clt_estado = 'A' WHERE clt_codigo = ?", {n});
         },
         "Proceso cancelado debido al siguiente error: No puede modificar una Solicitud Aprobada.", "A"},
        {"approval by the filing user", "Tfaprobacionsolicitudcambiodatoscliente", true,
         [this](const QString&) { s.CurrentUser = "ANA"; },
         "Proceso cancelado debido al siguiente error: La solicitud debe ser aprobada por un usuario distinto al que "
         "la solicitó.",
         "P"},
        {"annulment with no request shown", "Tfanulacionsolicitudcambiodatoscliente", false, nullptr,
         "Proceso cancelado debido al siguiente error: No se puede insertar ningun registro en esta pantalla.", "P"},
        {"annulment", "Tfanulacionsolicitudcambiodatoscliente", true, nullptr, "", "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's request but does not reset the counter, so the number has to
        // be taken from fileRequest rather than assumed to be 8.
        db().execute("DELETE FROM solicitud_cambio_datos_cliente");
        s.CurrentUser = "ANA";
        const QString number = fileRequest("OTRO NOMBRE");
        s.CurrentUser = "SUPERVISOR";
        TfCambioDatosClientes* window = open(c.window);
        if (c.showRequest) {
            ASSERT_TRUE(window->openSC(number));
        }
        if (c.meanwhile)
            c.meanwhile(number);
        // Drops messages and unused answers from before, so that the last message belongs to this
        // button press. Two yes answers get past the confirmations and leave the refusal to the
        // checks behind them.
        prompt.clear();
        prompt.queueAnswer(true);
        prompt.queueAnswer(true);
        const QString done = window->btnAccionClick();
        if (c.shown.isEmpty()) {
            EXPECT_EQ(done, "Solicitud de Cambio fue Anulada Satisfactoriamente!!!");
        } else {
            EXPECT_TRUE(done.isEmpty());
            EXPECT_EQ(prompt.shown.last(), c.shown);
        }
        EXPECT_EQ(requestState(number), c.state);
        // Holds in every case: a refused approval must not leave a half-made change, and an
        // annulment does not apply the requested data.
        EXPECT_EQ(customer().text("clt_nombres"), "JUAN");
        // A message waits for the user, and an open transaction could hold its locks all that
        // time. Refusals must therefore be shown only after the rollback.
        EXPECT_TRUE(prompt.shownInTransaction.isEmpty());
        window->close();
    }
}

TEST_P(ChangeRequestWindows, ApprovalWindowsRefuseNewAndDeletedRows)
{
    fileRequest("JUAN CARLOS");
    TfCambioDatosClientes* approval = open("Tfaprobacionsolicitudcambiodatoscliente");
    navigator.click(Button::Insert);
    EXPECT_EQ(prompt.shown.last(), "No se puede insertar ningun registro en esta pantalla.");
    ASSERT_TRUE(approval->openSC("8"));
    // A yes is ready for a confirmation, so the row survives because of the window's rule and not
    // because the user declined.
    prompt.queueAnswer(true);
    navigator.click(Button::Delete);
    EXPECT_EQ(prompt.shown.last(), "No se puede borrar ningun registro en esta pantalla.");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM solicitud_cambio_datos_cliente").toInt(), 1);
}

TEST_P(ChangeRequestWindows, LeavingTheRncChecksItAgainstTheRegistryAndTheOtherCustomers)
{
    db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "C2"}, {"clt_rnc", "101123456"}});
    // Only this number is registered, so each other number that is well formed leads to the
    // question whether to continue.
    db().execute("INSERT INTO identificacion (identificacion, descripcion) VALUES (?, ?)",
                 {"131999999", "COMERCIAL EJEMPLO, S.R.L."});
    // The session flag is set by hand from the data module's registry connection, and the test
    // stops if there is none.
    s.TaxpayerRegistryAvailable = dm.registry() != nullptr;
    ASSERT_TRUE(s.TaxpayerRegistryAvailable);
    TfCambioDatosClientes* entry = open("TfCambioDatosClientes");
    navigator.click(Button::Insert);
    type(entry, "DBEdit19", "C1");
    entry->DBEdit19Exit();

    // The cases share one request and run in order without a reset. The names stay JUAN until the
    // last case replaces them with the registered name, so that case has to remain last.
    struct Case {
        const char* name;
        QString typed;
        // No value means that no question is expected, so no answer is queued.
        std::optional<bool> answer;  // to "continue anyway", when the registry lacks the number
        bool accepted;
        QString shown;
        // A number of the wrong length or one the user declined stays in the field, while one
        // belonging to another customer is emptied. With dashes removed, 1-01-12345-6 is
        // 101123456, the number of C2; the queued yes gets past the registry question to that
        // check.
        QString rncAfter;
        QString namesAfter;
    };
    const Case cases[] = {
        {"ten digits", "1234567890", std::nullopt, false, "STOP!!! Este RNC no es válido", "1234567890", "JUAN"},
        {"another customer's, typed with dashes", "1-01-12345-6", true, false,
         "Este RNC esta asignado al cliente No.: C2", "", "JUAN"},
        {"not registered, kept out", "132000001", false, false, "RNC no encontrado en DGII. Desea continuar de todos modos?",
         "132000001", "JUAN"},
        {"registered: its name and the RNC as cédula", "131999999", std::nullopt, true, "", "131999999",
         "COMERCIAL EJEMPLO, S.R.L."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        if (c.answer)
            prompt.queueAnswer(*c.answer);
        type(entry, "DBEdit39", c.typed);
        EXPECT_EQ(entry->DBEdit39Exit(), c.accepted);
        // Questions are recorded among the shown messages too, which is why the declined case
        // expects the question's text here.
        EXPECT_EQ(prompt.shown.isEmpty() ? QString() : prompt.shown.last(), c.shown);
        EXPECT_EQ(entry->requests().current().text("clt_rnc"), c.rncAfter);
        EXPECT_EQ(entry->requests().current().text("clt_nombres"), c.namesAfter);
    }
    EXPECT_EQ(entry->requests().current().text("clt_cedula"), "131999999");
}

TEST_P(ChangeRequestWindows, LettersInANumberBoundAreRefusedWithAMessage)
{
    fileRequest("JUAN CARLOS");
    TfCambioDatosClientes* entry = open("TfCambioDatosClientes");
    entry->btnBuscarClick();
    control<QPushButton>(entry->frame(), "btnFiltro")->click();
    // Starts with a digit, so reading only the leading number would accept it as 1. The whole text
    // has to be an integer.
    type(entry->frame(), "editdnumero", "1 OR 1=1");
    control<QPushButton>(entry->frame(), "btnAceptar")->click();
    EXPECT_EQ(prompt.shown.last(), "El número \"Desde\" debe ser un número entero.");
    EXPECT_FALSE(control<QWidget>(entry->frame(), "pnlFiltro")->isHidden());  // the filter stays to be mended
    // The list keeps the rows it had, as the refused filter was not applied.
    EXPECT_EQ(entry->frame()->requests().size(), 1);
}

// In the approval and the annulment, "Código Cliente" takes a customer's code while no
// request is being changed: leaving it with Tab shows the customer's pending request as
// the list would; a customer without one is refused, and the box shows the customer of
// the request in view again with the cursor kept in it. The window's button then acts on
// what the box brought up.
TEST_P(ChangeRequestWindows, TypingACustomerShowsHisPendingRequest)
{
    db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "C2"}, {"clt_nombres", "MARIA"}});
    main.resize(1280, 800);
    main.show();
    main.activateWindow();
    // Keyboard focus exists only in an active window, and the steps below depend on Tab and on
    // focusWidget().
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    struct Case {
        const char* name;
        QString window;
        QString state;  // of the request once the button is pressed
        QString done;
    };
    const Case cases[] = {
        {"approval", "Tfaprobacionsolicitudcambiodatoscliente", "A",
         "Solicitud de Cambio fue Aprobada Satisfactoriamente. Los datos del cliente han sido actualizados!!!"},
        {"annulment", "Tfanulacionsolicitudcambiodatoscliente", "N",
         "Solicitud de Cambio fue Anulada Satisfactoriamente!!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM solicitud_cambio_datos_cliente");
        // The approval case renames C1 to JUAN CARLOS, so the name is put back before the next
        // pass.
        db().execute("UPDATE clientes SET clt_nombres = ? WHERE clt_codigo = ?", {"JUAN", "C1"});
        s.CurrentUser = "ANA";
        const QString approved = fileRequest("YA APROBADA");
        db().execute("UPDATE solicitud_cambio_datos_cliente SET clt_estado = ? WHERE clt_codigo = ?", {"A", approved});
        const QString number = fileRequest("JUAN CARLOS");
        // Both requests were filed for C1. Moving the approved one to C2 leaves C1 with a pending
        // request and C2 with nothing but a settled one, which the box must not bring up.
        db().execute("UPDATE solicitud_cambio_datos_cliente SET codigo_cliente = ? WHERE clt_codigo = ?",
                     {"C2", approved});
        s.CurrentUser = "SUPERVISOR";
        TfCambioDatosClientes* window = open(c.window);
        ASSERT_NE(window, nullptr);
        QLineEdit* box = control(window, "DBEdit19");
        EXPECT_FALSE(box->isReadOnly());

        struct Step {
            const char* name;
            QString typed;
            QString shown;   // the message, if any
            QString number;  // the request in view afterwards
            QString boxAfter;
            bool keepsCursor;
        };
        // The order matters: the first step needs a window with no request in view, and the later
        // ones need the request that the second step brought up. C9, for example, is refused and
        // the box returns to C1, whereas a blank box is accepted, stays blank and leaves the
        // request in view.
        const Step steps[] = {
            {"only an approved request, none in view", "C2", "Cliente no encontrado.", "", "", true},
            {"a pending request", "C1", "", number, "C1", false},
            {"no request at all, one in view", "C9", "Cliente no encontrado.", number, "C1", true},
            {"only an approved request, one in view", "C2", "Cliente no encontrado.", number, "C1", true},
            {"blank", "", "", number, "", false},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            prompt.clear();
            // A step that succeeds lets the focus move on, so each one starts by putting it back
            // in the box.
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, step.typed);
            // An empty text produces no key presses, so the selected content is deleted
            // explicitly.
            if (step.typed.isEmpty())
                QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClick(box, Qt::Key_Tab);
            // Lets work queued by the focus change finish, such as returning the cursor to the box
            // after a refusal.
            QApplication::processEvents();
            EXPECT_EQ(prompt.shown, step.shown.isEmpty() ? QStringList() : QStringList{step.shown});
            EXPECT_EQ(control(window, "DBEdit1")->text(), step.number);
            EXPECT_EQ(box->text(), step.boxAfter);
            EXPECT_EQ(QApplication::focusWidget() == box, step.keepsCursor);
            EXPECT_FALSE(window->requests().isEditing());
        }
        EXPECT_EQ(control(window, "editClt_nombres")->text(), "JUAN CARLOS");
        EXPECT_EQ(control<QLabel>(window, "lblestado")->text(), "Pendiente");

        // While the remarks are being changed the request keeps its customer.
        control(window, "DBMemo1")->setFocus();
        // Typing a remark is enough to put the request into edit mode. The customer box then
        // locks, since looking up another customer would replace the request being changed, and it
        // shows C1 again after the blank step.
        QTest::keyClicks(control(window, "DBMemo1"), "VERIFICADO");
        EXPECT_TRUE(window->requests().isEditing());
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(box->text(), "C1");

        prompt.clear();
        prompt.queueAnswer(true);
        prompt.queueAnswer(true);
        // Pressed while the remark is still being edited, so the action has to cope with a request
        // that was not posted first.
        EXPECT_EQ(window->btnAccionClick(), c.done) << prompt.shown.join('\n').toStdString();
        EXPECT_EQ(requestState(number), c.state);
        // The other request must keep its state: the button acts only on the one in view.
        EXPECT_EQ(requestState(approved), "A");
        EXPECT_EQ(customer().text("clt_nombres"), c.state == "A" ? "JUAN CARLOS" : "JUAN");
        window->close();
    }
}

QUORBIT_ON_ALL_ENGINES(ChangeRequestWindows);

}  // namespace
