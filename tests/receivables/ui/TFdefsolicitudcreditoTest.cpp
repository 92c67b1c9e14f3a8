/*
 * Drives the credit-application window and its approval variant through a real Qt main window,
 * menu-less MDI area and navigator toolbar, against a sample database. Keystrokes and button
 * clicks go in through the fixture's helpers; results are read back from controls, from the
 * recorded prompts, from the session and from tables. The session object is the shared state:
 * windows publish customer, amounts and document numbers there and other windows pick them up. The
 * order of calls matters throughout: an application must be saved before its goods page opens, and
 * the page shown decides which dataset the navigator's buttons act on.
 */
#include "platform/DataSet.h"
#include "platform/Paths.h"
#include "platform/ui/DataNavigator.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/ui/CreditApplicationPrint.h"
#include "receivables/ui/ReceivablesWindows.h"
#include "receivables/ui/TFProTransacciones.h"
#include "receivables/ui/TFdefClientes.h"
#include "receivables/ui/TFdefsolicitudcredito.h"
#include "schema/BaseSchema.h"
#include "schema/SampleTemplates.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"
#include "support/ExternalPrograms.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace quorbit;
using Button = DataNavigator::Button;

namespace {

// The credit-application windows on the sample: customer 2 (limit 50,000.00, type,
// seller and collector set) applies; the 'scr' counter starts at 0; articles 0001 and
// 0002 are in warehouse 01; pre-invoices are of type PF.
class CreditApplicationWindows : public quorbit::test::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the following lines already query and fill the
        // database it provides.
        DatabaseTest::SetUp();
        // Questions and messages raised by the windows land in this prompt, so tests can queue
        // answers beforehand and read the texts afterwards.
        prompt.watch(db());
        dm.AttachMainDatabase(db());
        s.CurrentCompany = "01";
        // Location, customer sequence and inventory type are read from the sample rather than
        // written as constants, so the session agrees with whatever rows the template holds.
        s.CurrentLocation = db().scalar("SELECT MIN(loc_codigo) FROM localidades WHERE cia_codigo = '01'").toString();
        s.CustomerCodeSequence = db().scalar("SELECT cia_secuencia_clt FROM companias WHERE cia_codigo = '01'").toString();
        s.CurrentInventoryType = db().scalar("SELECT MIN(tpi_codigo) FROM articulos WHERE cia_codigo = '01'").toString();
        s.DefaultWarehouse = "01";
        s.CostMethod = "P";
        s.CurrentUser = "ANA";
        // The session's user needs a row of its own here, active and with the create, modify and
        // delete customer flags set, since the tests work through the customer window as ANA.
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "ANA"}, {"usr_estado", "A"}, {"usr_crea_cliente", "S"},
                                               {"usr_modifica_cliente", "S"}, {"usr_borra_cliente", "S"}});
        // The sample's 'scr' counter, as a template made by an older build of the sample lacks it.
        if (!db().row("SELECT 1 FROM secuencias WHERE cia_codigo = '01' AND sec_codigo = 'scr'"))
            db().insert(BaseTable("secuencias"), Row{{"cia_codigo", "01"}, {"sec_codigo", "scr"}, {"sec_ultimo", 0}});
        // Done before a window is opened, so that the navigator the tests click is the one the
        // windows attach their datasets to.
        registry.setNavigator(&navigator);
        // The main window takes ownership of the MDI area here, which is why the raw pointer has
        // no delete in this class.
        main.setCentralWidget(area);
        main.addToolBar(&bar);
        RegisterSessionWindows(registry, dm);
        RegisterReceivablesWindows(registry, dm);
    }
    void TearDown() override
    {
        // Windows are closed while the database still exists, and the navigator is detached from
        // the registry before the base class ends the test.
        area->closeAllSubWindows();
        registry.setNavigator(nullptr);
        DatabaseTest::TearDown();
    }

    // Opens a window by its registered class name and activates it by hand. The cast yields null
    // if another kind of window comes back; EXPECT is used because googletest's ASSERT macros
    // cannot appear in a function that returns a value, so callers assert on the result
    // themselves.
    TFdefsolicitudcredito* open(const QString& windowClass)
    {
        auto* window = qobject_cast<TFdefsolicitudcredito*>(ShowChildForm(dm, registry, area, windowClass));
        EXPECT_NE(window, nullptr) << windowClass.toStdString();
        if (window)
            window->FormActivate();
        return window;
    }
    // The application window as the customer window's "Solicitud Crédito" opens it.
    TFdefsolicitudcredito* openFromCustomer(const QString& customer)
    {
        auto* customers = qobject_cast<TFdefClientes*>(ShowChildForm(dm, registry, area, "TFdefClientes"));
        EXPECT_NE(customers, nullptr);
        customers->FormActivate();
        EXPECT_TRUE(customers->openCliente(customer));
        customers->findChild<QPushButton*>("btnSolicitudCredito")->click();
        // The button returns nothing, so the new window is found as the active subwindow; with no
        // active subwindow the cast receives null and gives null.
        QWidget* active = area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr;
        auto* window = qobject_cast<TFdefsolicitudcredito*>(active);
        EXPECT_NE(window, nullptr);
        if (window)
            window->FormActivate();
        return window;
    }
    // Finds a child at whatever depth by object name and type, with line edits as the default
    // type. A wrong name or type records a failure carrying the name and returns null.
    template <typename T = QLineEdit>
    static T* control(QWidget* window, const QString& name)
    {
        T* c = window->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    static void type(QWidget* window, const QString& edit, const QString& text)
    {
        QLineEdit* e = control(window, edit);
        e->setFocus();
        // Selecting the old text makes the first key replace it. An empty text sends no key, so
        // the old content stays, merely selected; a caller that wants the box blank must also send
        // Delete.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Switching pages has effects beyond the display: it moves the navigator between application
    // and goods, and publishes amounts in the session. Page 0 is used for the application and page
    // 2 for the goods.
    static void showPage(QWidget* window, int index) { control<QTabWidget>(window, "PageControl1")->setCurrentIndex(index); }
    // A goods line typed into the grid and saved with the navigator.
    void typeLine(TFdefsolicitudcredito* window, const QString& article, const QString& quantity, const QString& price)
    {
        RuleGrid* grid = window->goodsGrid();
        navigator.click(Button::Insert);
        // The line being inserted is not counted yet, so the count equals its row: 0 for the first
        // line, 1 for the second.
        const int row = window->goods().count();
        grid->setCell(row, 1, article);
        grid->moveCursor(row, 1);
        // Leaving the article column through gotoCell runs that column's check, which a bare
        // setCell does not do; true means the code was accepted.
        EXPECT_TRUE(grid->gotoCell(row, 4));
        grid->setCell(row, 4, quantity);
        grid->setCell(row, 5, price);
        // Moving on to column 6 leaves the price cell, so its value is accepted before the line is
        // posted.
        EXPECT_TRUE(grid->gotoCell(row, 6));
        navigator.click(Button::Post);
        QApplication::processEvents();
    }
    // In this table clt_codigo holds the application's number, while the customer is in
    // codigo_cliente. The row is dereferenced unchecked, so call this after the application has
    // been saved.
    Row stored(const QString& number)
    {
        return *db().row("SELECT * FROM solicitud_credito WHERE cia_codigo = '01' AND clt_codigo = ?", {number});
    }
    Row customer(const QString& code = "2") { return *db().row("SELECT * FROM clientes WHERE clt_codigo = ?", {code}); }

    // Closes the window as its frame does: the next opening creates a new one.
    static void closeWindow(QWidget* window)
    {
        // The pointer passed in must not be used after this; pending events are processed so the
        // closing is finished before the next window is opened.
        CloseChildWindow(window);
        QApplication::processEvents();
    }

    // The session is declared before the data module, which is built on it and is destroyed first.
    Session s;
    Tfdatamodulo dm{s, prompt};
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    // Declared after the main window on purpose of lifetime: members are destroyed in reverse
    // order, so the toolbar leaves its Qt parent before that parent would delete its remaining
    // children.
    QToolBar bar;
    DataNavigator navigator{&bar, prompt};
    WindowRegistry registry;
};

// Follows one application through its whole life: opened for a customer, saved, given goods, used
// for a down-payment receipt and finally approved, with the customer's credit limit checked at the
// end.
TEST_P(CreditApplicationWindows, FromTheCustomerToTwoLinesTheDownPaymentAndTheApproval)
{
    TFdefsolicitudcredito* window = openFromCustomer("2");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->applications().state(), DataSetState::Insert);
    // The counter starts at 0, so the first application is number 1. DBEdit1 shows that number and
    // DBEdit19 the customer's code.
    EXPECT_EQ(control(window, "DBEdit1")->text(), "1");
    EXPECT_EQ(control(window, "DBEdit19")->text(), "2");
    EXPECT_EQ(control(window, "editClt_nombres")->text(), "CLIENTE DE EJEMPLO");
    // Despite its name, this box holds the down payment, here 1,000; editCUOTAS holds the number
    // of installments, here 4.
    type(window, "editCLT_RNC", "1000");
    type(window, "editCUOTAS", "4");
    navigator.click(Button::Post);
    // A refused save would leave the dataset editing and make the rest meaningless, so the test
    // stops here and prints the messages shown.
    ASSERT_FALSE(window->applications().isEditing()) << prompt.shown.join("\n").toStdString();
    EXPECT_EQ(control<QLabel>(window, "lblestado")->text(), "Pendiente");
    EXPECT_EQ(stored("1").text("codigo_cliente"), "2");

    showPage(window, 2);
    // Showing the goods page hands the navigator over to the goods, which typeLine relies on.
    EXPECT_EQ(navigator.dataSet(), &window->goods());
    // The two lines come to 1 × 1,500 + 2 × 1,750 = 5,000, the figure the amounts below are
    // derived from.
    typeLine(window, "0001", "1", "1500");
    typeLine(window, "0002", "2", "1750");
    ASSERT_EQ(window->goods().count(), 2) << prompt.shown.join("\n").toStdString();
    QTest::mouseClick(control(window, "editClt_nombres"), Qt::LeftButton);
    EXPECT_EQ(navigator.dataSet(), &window->applications()) << "a click on the names edits the application";
    EXPECT_EQ(window->goods().rowAt(0).text("descripcion_articulo"),
              db().scalar("SELECT art_descripcion FROM articulos WHERE art_codigo = '0001'").toString());
    EXPECT_EQ(window->goods().rowAt(0).text("referencia_articulo"), "0001");
    // The limit is the goods total, 5,000. Less the down payment of 1,000 it leaves 4,000 to
    // finance, and over 4 installments that is 1,000 each.
    EXPECT_EQ(control(window, "editCLT_LIMITE_CREDITO")->text(), "5,000.00");
    EXPECT_EQ(control(window, "editCLT_LIMITE_CREDITO1")->text(), "4,000.00");
    EXPECT_EQ(control(window, "editCUOTAS1")->text(), "1,000.00");

    // "Recibo de Inicial" takes what the window publishes on a page change.
    showPage(window, 0);
    EXPECT_EQ(s.PresetCustomerCode, "2");
    EXPECT_EQ(s.DownPaymentAmount.toPlainText(), "1000.00");
    EXPECT_EQ(s.CreditApplicationPendingAmount.toPlainText(), "4000.00");
    auto* receipt = qobject_cast<TFProTransacciones*>(ShowChildForm(dm, registry, area, "TFProTransacciones"));
    ASSERT_NE(receipt, nullptr);
    receipt->FormActivate();
    EXPECT_EQ(control(receipt, "editclt_codigo")->text(), "2");
    EXPECT_EQ(control(receipt, "editmonto")->text(), "1,000.00");
    // The receipt window resets the session's amount once it has used it, so a second receipt
    // would not start with the same down payment.
    EXPECT_EQ(s.DownPaymentAmount, Money()) << "taken once";
    closeWindow(receipt);

    closeWindow(window);
    // Closing the application window clears the customer it published, so a window opened later
    // does not inherit it.
    EXPECT_EQ(s.PresetCustomerCode, "");

    TFdefsolicitudcredito* approval = open("TFAprobacionsolicitudcredito");
    ASSERT_NE(approval, nullptr);
    // Puts the form into search. The number typed next is the application's, not the customer's,
    // and the exit method performs the lookup and returns whether it was found.
    approval->btnBuscarClick();
    type(approval, "editclt_codigo", "1");
    EXPECT_TRUE(approval->editclt_codigoExit());
    EXPECT_EQ(approval->goods().count(), 2);
    // Both answers have to be queued before the call, because the questions are asked while
    // btnAprobarClick is running. It returns the success text, or an empty string when the
    // approval is refused.
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    EXPECT_EQ(approval->btnAprobarClick(),
              "Solicitud de crédito fue aprobada satisfactoriamente. Los datos del cliente han sido actualizados!!!");
    // The application's 5,000 has replaced the customer's earlier limit of 50,000.
    EXPECT_EQ(customer().money("clt_limite_credito").toPlainText(), "5000.00");
    EXPECT_EQ(control<QLabel>(approval, "lblestado")->text(), "Aprobada");
    // The news is shown in front of the approval, titled as information.
    ASSERT_NE(area->activeSubWindow(), nullptr);
    auto* message = qobject_cast<Tfmensage*>(area->activeSubWindow()->widget());
    ASSERT_NE(message, nullptr);
    // In stacking order Qt lists the topmost subwindow last.
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), area->activeSubWindow());
    EXPECT_EQ(message->heading(), "Información");
    EXPECT_EQ(message->shownText(),
              "Solicitud de crédito fue aprobada satisfactoriamente. Los datos del cliente han sido actualizados!!!");

    // An application no longer pending is refused before anything is asked.
    prompt.clear();
    // The application was approved a moment ago, so the state check ends the call before the
    // questions; no answers are queued for that reason.
    EXPECT_EQ(approval->btnAprobarClick(), "");
    EXPECT_TRUE(prompt.questions.isEmpty()) << prompt.questions.join('\n').toStdString();
    EXPECT_TRUE(prompt.contains("Proceso cancelado debido al siguiente error: No puede modificar una Solicitud Aprobada."));
}

// The window's two printouts: the form of the application with its goods, and the
// promissory note, whose button is there only with its template.
TEST_P(CreditApplicationWindows, TheFormAndTheNotePrintFromTheWindow)
{
    QTemporaryDir home;
    // The environment belongs to the whole process, so the earlier value is kept to be put back at
    // the end.
    const QByteArray previousHome = qgetenv("QUORBIT_HOME");
    qputenv("QUORBIT_HOME", home.path().toLocal8Bit());
    s.SettingsFolder = home.path();
    // The home folder is set first so that the templates go to the temporary one, and they are
    // written before the window opens because the note's button depends on its template.
    WriteSampleTemplates(FixedFolderPath("files"));
    QStringList printed;
    const CreditApplicationPrintTarget previousOutput = CreditApplicationPrintOutput();
    // Replaces the print output with one that records each document's name, so nothing reaches a
    // preview or printer. It refers to the local list, hence the restoring of the previous target
    // before the test ends.
    CreditApplicationPrintOutput() = [&](const ReportDocument& doc, QWidget*) { printed << doc.name; };

    TFdefsolicitudcredito* window = openFromCustomer("2");
    ASSERT_NE(window, nullptr);
    type(window, "editCUOTAS", "2");
    navigator.click(Button::Post);
    ASSERT_FALSE(window->applications().isEditing()) << prompt.shown.join("\n").toStdString();
    // The application is saved but has no goods, so the button answers with a message and the
    // recording output is not called.
    control<QPushButton>(window, "btnImprimir")->click();
    EXPECT_TRUE(prompt.contains("Cliente no encontrado.!")) << "an application without goods has no form";
    EXPECT_TRUE(printed.isEmpty());

    showPage(window, 2);
    typeLine(window, "0001", "1", "1500");
    showPage(window, 0);
    control<QPushButton>(window, "btnImprimir")->click();
    EXPECT_EQ(printed.size(), 1) << prompt.shown.join("\n").toStdString();

    auto* note = control<QPushButton>(window, "btnPagare");
    EXPECT_TRUE(note->isEnabled());
    // The note needs LibreOffice's soffice program. Where it is not installed this part is skipped
    // and the test still covers the form.
    if (quorbit::test::HaveProgram("soffice")) {
        note->click();
        // The form was the first document recorded and the note is the second; its file name
        // carries the application's number, 1.
        EXPECT_EQ(printed.size(), 2) << prompt.shown.join("\n").toStdString();
        EXPECT_TRUE(QFile::exists(FixedFolderPath("documentos/pagare notarial SCR-1.rtf")));
    }
    CreditApplicationPrintOutput() = previousOutput;
    qputenv("QUORBIT_HOME", previousHome);
}

// A customer has at most one pending application through this window: both ways of starting
// another one, from the customer window and with Insert, lead back to the existing one.
TEST_P(CreditApplicationWindows, CustomerWithAPendingApplicationGetsIt)
{
    TFdefsolicitudcredito* window = openFromCustomer("2");
    ASSERT_NE(window, nullptr);
    navigator.click(Button::Post);
    closeWindow(window);
    // Cleared so that the message checked next can come from the second opening alone.
    prompt.clear();

    window = openFromCustomer("2");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(prompt.contains("Este cliente ya tiene una solicitud de crédito abierta."));
    EXPECT_FALSE(window->applications().isEditing());
    EXPECT_EQ(control(window, "DBEdit1")->text(), "1");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM solicitud_credito").toInt(), 1);

    // A new application typed for the same customer goes to that one too.
    navigator.click(Button::Insert);
    // The session still holds customer 2, so Insert goes straight to the pending application and
    // no new one is left in edit.
    EXPECT_FALSE(window->applications().isEditing());
    // With the preset customer removed, Insert starts a blank application, and the customer has to
    // be typed for the check on leaving the field to run.
    s.PresetCustomerCode.clear();
    navigator.click(Button::Insert);
    type(window, "DBEdit19", "2");
    prompt.clear();
    // The exit method returns true although the new application is dropped: the window has moved
    // to number 1 instead of refusing the code.
    EXPECT_TRUE(window->DBEdit19Exit());
    EXPECT_TRUE(prompt.contains("Este cliente ya tiene una solicitud de crédito abierta."));
    EXPECT_FALSE(window->applications().isEditing());
    EXPECT_EQ(control(window, "DBEdit1")->text(), "1");
}

// Collects the actions the window turns down and the message of each: too early, in the wrong
// state, for an unknown number, with nothing in view, or in the approval window.
TEST_P(CreditApplicationWindows, RefusalsOfTheWindow)
{
    TFdefsolicitudcredito* window = openFromCustomer("2");
    ASSERT_NE(window, nullptr);
    // Its documents wait for the save too, and need an application shown.
    window->findChild<QPushButton*>("btndocumentos")->click();
    EXPECT_TRUE(prompt.contains("STOP!!! Antes de continuar, debe grabar los datos de este cliente."));
    // The goods page waits for the application's save.
    showPage(window, 2);
    EXPECT_TRUE(prompt.contains("Antes debe grabar los datos generales la solicitud!!!"));
    // The tab control does not stay on the goods page that was asked for; it ends on page 1.
    EXPECT_EQ(control<QTabWidget>(window, "PageControl1")->currentIndex(), 1);
    navigator.click(Button::Post);
    ASSERT_FALSE(window->applications().isEditing());

    struct Case {
        const char* name;
        const char* state;
        Button button;
        const char* text;
    } cases[] = {
        {"delete", "P", Button::Delete, "No se puede borrar ningun registro en esta pantalla."},
        {"edit approved", "A", Button::Edit, "No puede modificar una Solicitud Aprobada."},
        {"edit annulled", "N", Button::Edit, "No puede modificar una Solicitud Nula."},
    };
    for (const Case& c : cases) {
        // There is a single application at this point, so the update needs no condition. The state
        // is changed behind the window's back, and openSC is what reloads it.
        db().execute("UPDATE solicitud_credito SET clt_estado = ?", {c.state});
        window->openSC("1");
        // Back on page 0 so that the navigator's button acts on the application and not on a goods
        // line.
        showPage(window, 0);
        prompt.clear();
        // A yes is ready in case the action asks for confirmation, so a refusal cannot be the
        // result of an answer of no.
        prompt.queueAnswer(true);
        navigator.click(c.button);
        EXPECT_TRUE(prompt.contains(c.text)) << c.name << ": " << prompt.shown.join("|").toStdString();
        EXPECT_FALSE(window->applications().isEditing()) << c.name;
        // Goods can be changed while the application is pending: the grid is enabled for state P
        // and disabled for A and N.
        EXPECT_EQ(window->goodsGrid()->isEnabled(), QString(c.state) == "P") << c.name;
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM solicitud_credito").toInt(), 1);

    // A number that does not exist.
    window->btnBuscarClick();
    type(window, "editclt_codigo", "99");
    prompt.clear();
    EXPECT_FALSE(window->editclt_codigoExit());
    EXPECT_TRUE(prompt.contains("Cliente no encontrado."));

    // Ends the search left open by the unknown number. Loading -1, which no application has, then
    // gives an empty form for the next check.
    navigator.click(Button::Cancel);
    window->openSC("-1");
    prompt.clear();
    window->findChild<QPushButton*>("btndocumentos")->click();
    EXPECT_TRUE(prompt.contains("STOP!!! Debe elegir un cliente."));

    // The approval window starts nothing new.
    TFdefsolicitudcredito* approval = open("TFAprobacionsolicitudcredito");
    ASSERT_NE(approval, nullptr);
    prompt.clear();
    navigator.click(Button::Insert);
    EXPECT_TRUE(prompt.contains("No se puede insertar ningun registro en esta pantalla."));
    // "Aprobar" on the empty form says so at once, with no question before.
    prompt.clear();
    EXPECT_EQ(approval->btnAprobarClick(), "");
    EXPECT_TRUE(prompt.questions.isEmpty()) << prompt.questions.join('\n').toStdString();
    // The complete list is compared, so a further message beside this one would fail the test too.
    EXPECT_EQ(prompt.shown, QStringList({"Proceso cancelado debido al siguiente error: Cliente no encontrado."}));
}

// A value that is not of its box's kind is refused naming the box as the window shows
// it, never by its column; nothing is stored.
TEST_P(CreditApplicationWindows, AMistypedValueNamesItsBox)
{
    // One bad value per kind: 31 February is no date, 4x is no whole number, and 1.000.00 has two
    // decimal points. The labels show which box is which, such as editCLT_RNC being "Monto
    // Inicial".
    const struct {
        const char* box;
        const char* typed;
        const char* text;
    } cases[] = {
        {"DBEdit12", "31/02/2026", "La fecha «31/02/2026» de \"Fecha\" no es válida."},
        {"editCUOTAS", "4x", "El valor «4x» de \"Cantidad Cuotas\" no es un número entero."},
        {"editCLT_RNC", "1.000.00", "El valor «1.000.00» de \"Monto Inicial\" no es un número."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        TFdefsolicitudcredito* window = openFromCustomer("2");
        ASSERT_NE(window, nullptr);
        // Valid values go in first so that the box under test is the sole wrong one; where it is
        // one of these two, type replaces the valid text.
        type(window, "editCLT_RNC", "1000");
        type(window, "editCUOTAS", "4");
        type(window, c.box, QString::fromUtf8(c.typed));
        prompt.clear();
        navigator.click(Button::Post);
        EXPECT_TRUE(prompt.contains(QString::fromUtf8(c.text))) << prompt.shown.join("|").toStdString();
        // The refused save leaves the application in edit with what was typed, so the user can
        // correct it.
        EXPECT_TRUE(window->applications().isEditing());
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM solicitud_credito").toInt(), 0);
        // Dropping the unsaved application matters for the next round: with nothing stored,
        // customer 2 is again given a new one.
        navigator.click(Button::Cancel);
        closeWindow(window);
    }
}

// Each case has one fault in an otherwise valid goods line. The save must be refused with its
// message while the line stays in insert state.
TEST_P(CreditApplicationWindows, RefusedGoodsLineStaysToBeCorrected)
{
    TFdefsolicitudcredito* window = openFromCustomer("2");
    ASSERT_NE(window, nullptr);
    // Saves the application without goods, since the goods page cannot be entered before that.
    navigator.click(Button::Post);
    showPage(window, 2);
    RuleGrid* grid = window->goodsGrid();
    struct Case {
        const char* name;
        const char* warehouse;
        const char* article;
        const char* price;
        const char* text;
    } cases[] = {
        {"unknown article", "01", "ZZZZ", "100", "Artículo no encontrado."},
        {"price under the cost", "01", "0001", "0.01", "STOP!!! El precio debe ser mayor que el costo."},
        {"no warehouse", "", "0001", "100", "Debe especificar un almacen."},
    };
    for (const Case& c : cases) {
        prompt.clear();
        navigator.click(Button::Insert);
        // The cells are written directly, without leaving a column, so the checks exercised here
        // are those made on saving. The row is 0 because no earlier line was stored.
        grid->setCell(0, 0, c.warehouse);
        grid->setCell(0, 1, c.article);
        grid->setCell(0, 4, "1");
        grid->setCell(0, 5, c.price);
        navigator.click(Button::Post);
        EXPECT_TRUE(prompt.contains(c.text)) << c.name << ": " << prompt.shown.join("|").toStdString();
        EXPECT_EQ(window->goods().state(), DataSetState::Insert) << c.name;
        // Discards the refused line so the next Insert starts again at row 0.
        navigator.click(Button::Cancel);
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM solicitud_credito_articulo").toInt(), 0);
    // Until there are goods, the application carries the limit of 50,000 taken from customer 2;
    // the first lines saved would replace it with their total.
    EXPECT_EQ(stored("1").money("clt_limite_credito").toPlainText(), "50000.00") << "the customer's limit until goods";
}

// Covers typing a pre-invoice number into an application: its lines and terms are copied, the
// application is saved at once, and the pre-invoice can no longer be used by another.
TEST_P(CreditApplicationWindows, LeavingThePreInvoiceTakesItOverAtOnce)
{
    // A pending pre-invoice, number 40, with terms that match its lines below: 1,500 + 3,500 =
    // 5,000, less 1,000 down, in 4 installments of 1,000.
    db().insert(BaseTable("prefacturas"), Row{{"cia_codigo", "01"},
                                              {"loc_codigo", s.CurrentLocation},
                                              {"tdo_codigo", "PF"},
                                              {"prf_codigo", 40},
                                              {"prf_estado", "P"},
                                              {"prf_inicial", Money::parse("1000").toVariant()},
                                              {"prf_cantidad_cuotas", 4},
                                              {"prf_monto_cuota", Money::parse("1000").toVariant()}});
    // Incremented before use, so the lines are numbered 1 and 2.
    int item = 0;
    for (const auto& [article, amount] : QList<std::pair<QString, QString>>{{"0001", "1500"}, {"0002", "3500"}})
        db().insert(BaseTable("prefacturas_detalle"), Row{{"cia_codigo", "01"},
                                                          {"loc_codigo", s.CurrentLocation},
                                                          {"tdo_codigo", "PF"},
                                                          {"prf_codigo", 40},
                                                          {"dpf_item", ++item},
                                                          {"alm_codigo", "01"},
                                                          {"tpi_codigo", s.CurrentInventoryType},
                                                          {"art_codigo", article},
                                                          {"dpf_cantidad", 1},
                                                          {"dpf_precio_itbis", Money::parse(amount).toVariant()},
                                                          {"dpf_neto", Money::parse(amount).toVariant()}});

    TFdefsolicitudcredito* window = openFromCustomer("2");
    ASSERT_NE(window, nullptr);
    type(window, "DBEdit20", "40");
    // Leaving the field does the whole takeover: the application is saved without a click on Post,
    // both lines are stored as goods, and the pre-invoice goes from state P to A.
    EXPECT_TRUE(window->DBEdit20Exit());
    EXPECT_FALSE(window->applications().isEditing());
    EXPECT_EQ(window->goods().count(), 2);
    EXPECT_EQ(control(window, "editCLT_LIMITE_CREDITO")->text(), "5,000.00");
    EXPECT_EQ(control(window, "editCUOTAS1")->text(), "1,000.00");
    EXPECT_EQ(db().scalar("SELECT prf_estado FROM prefacturas WHERE prf_codigo = 40").toString(), "A");

    // Leaving the field again on the edited application appends nothing.
    type(window, "editCUOTAS", "5");
    EXPECT_TRUE(window->DBEdit20Exit());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM solicitud_credito_articulo").toInt(), 2);
    EXPECT_EQ(stored("1").money("monto_cuota").toPlainText(), "800.00");

    // The button beside the field opens that pre-invoice by class name.
    QString handedType;
    int handedNumber = 0;
    registry.add("TfproPrefacturas", [&](QWidget* parent) -> QWidget* {
        handedType = s.PresetDocumentType;
        handedNumber = s.PresetDocumentNumber;
        return new QWidget(parent);
    });
    window->BitBtn1Click();
    EXPECT_EQ(handedType, "PF");
    EXPECT_EQ(handedNumber, 40);

    // Another application cannot take it again: the field is emptied.
    closeWindow(window);
    // Customer 3 has no application yet, so this one starts as new. Pre-invoice 40 is in state A
    // by now and is reported as not existing.
    TFdefsolicitudcredito* other = openFromCustomer("3");
    ASSERT_NE(other, nullptr);
    type(other, "DBEdit20", "40");
    prompt.clear();
    EXPECT_FALSE(other->DBEdit20Exit());
    EXPECT_TRUE(prompt.contains("STOP!!! Esta prefactura no existe."));
    EXPECT_EQ(control(other, "DBEdit20")->text(), "");
    // The refused takeover saved nothing: the first application is still the single one stored.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM solicitud_credito").toInt(), 1);
}

// Supplies the parameters that the TEST_P cases run with. In googletest an instantiation covers
// the whole suite, including tests defined after it, so those below run as well.
QUORBIT_ON_ALL_ENGINES(CreditApplicationWindows);


// Enter on a goods line's article code takes the code and looks the article up as
// Tab does: its description comes and the cursor goes on to the next column; an
// unknown code is named and leaves no description.
TEST_P(CreditApplicationWindows, EnterOnTheArticleCodeLooksItUp)
{
    // Real key handling needs an active window: without it no widget has the focus, and
    // QApplication::focusWidget() could not give the cell's editor.
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    TFdefsolicitudcredito* window = openFromCustomer("2");
    ASSERT_NE(window, nullptr);
    navigator.click(Button::Post);
    showPage(window, 2);
    RuleGrid* grid = window->goodsGrid();
    navigator.click(Button::Insert);
    grid->setFocus();
    grid->moveCursor(0, 1);
    prompt.clear();
    ASSERT_EQ(window->goods().state(), DataSetState::Insert) << prompt.shown.join("|").toStdString();
    ASSERT_EQ(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(0, 1)) << grid->rowCount();
    QTest::keyClicks(grid, "0");  // opens the cell's editor, which takes the rest
    // The first key went to the grid and opened the editor; from then on the editor has the focus,
    // so the remaining characters and Enter must be sent there.
    QTest::keyClicks(QApplication::focusWidget(), "001");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The cursor moves from the code in column 1 to the description in column 2, which is already
    // filled by the lookup.
    EXPECT_EQ(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(0, 2)) << prompt.shown.join("|").toStdString();
    EXPECT_EQ(grid->cell(0, 1), "0001");
    EXPECT_EQ(grid->cell(0, 2),
              db().scalar("SELECT art_descripcion FROM articulos WHERE art_codigo = '0001'").toString());
    EXPECT_EQ(prompt.shown, QStringList());

    // Returns to the code just accepted. The first key replaces it, so the cell becomes ZZZZ, and
    // the description of article 0001 must not stay beside an unknown code.
    grid->moveCursor(0, 1);
    QTest::keyClicks(grid, "Z");  // opens the cell's editor, which takes the rest
    QTest::keyClicks(QApplication::focusWidget(), "ZZZ");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(prompt.contains(QString::fromUtf8("Artículo no encontrado."))) << prompt.shown.join("|").toStdString();
    EXPECT_EQ(grid->cell(0, 2), "");
    navigator.click(Button::Cancel);
}

// The approval's "Código Cliente" takes a customer's code while no application is being
// changed: leaving it with Tab shows that customer's pending application as the search
// would; a customer without one is refused, and the box shows the applicant of the
// application in view again with the cursor kept in it. "Aprobar" then approves what the
// box brought up.
TEST_P(CreditApplicationWindows, TypingACustomerInTheApprovalShowsHisPendingApplication)
{
    // Gives customers 2 and 3 one saved application each; customer 2 comes first and so gets
    // number 1.
    for (const QString customer : {"2", "3"}) {
        TFdefsolicitudcredito* entry = openFromCustomer(customer);
        ASSERT_NE(entry, nullptr);
        navigator.click(Button::Post);
        ASSERT_FALSE(entry->applications().isEditing()) << prompt.shown.join("\n").toStdString();
        closeWindow(entry);
    }
    // Customer 3 is left with an application that is approved, so he has one on record but none
    // pending.
    db().execute("UPDATE solicitud_credito SET clt_estado = ? WHERE codigo_cliente = ?", {"A", "3"});
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    TFdefsolicitudcredito* approval = open("TFAprobacionsolicitudcredito");
    ASSERT_NE(approval, nullptr);
    // The box is writable while nothing is being edited; here it serves as a search field and not
    // as a field of the application.
    QLineEdit* box = control(approval, "DBEdit19");
    EXPECT_FALSE(box->isReadOnly());

    // One round of typing a code and pressing Tab, with the message, the application and the box's
    // content expected afterwards, and whether the cursor stays.
    struct Step {
        const char* name;
        QString typed;
        QString shown;      // the message, if any
        QString number;     // the application in view afterwards
        QString boxAfter;
        bool keepsCursor;
    };
    // The steps build on one another, so their order counts. The first runs with an empty form;
    // the second brings up application 1, which the later ones must leave in view. A refused code
    // puts 2 back in the box, while a blank one is accepted and stays blank.
    const Step steps[] = {
        {"only an approved application, none in view", "3", "Cliente no encontrado.", "", "", true},
        {"a pending application", "2", "", "1", "2", false},
        {"no application at all, one in view", "99", "Cliente no encontrado.", "1", "2", true},
        {"only an approved application, one in view", "3", "Cliente no encontrado.", "1", "2", true},
        {"blank", "", "", "1", "", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        prompt.clear();
        type(approval, "DBEdit19", step.typed);
        if (step.typed.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        // A real Tab is sent, so the lookup runs from the focus change itself and not from a
        // direct call to the exit method.
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(prompt.shown, step.shown.isEmpty() ? QStringList() : QStringList{step.shown});
        EXPECT_EQ(control(approval, "DBEdit1")->text(), step.number);
        EXPECT_EQ(box->text(), step.boxAfter);
        EXPECT_EQ(QApplication::focusWidget() == box, step.keepsCursor);
        // Looking up a customer must not start an edit of the application in view.
        EXPECT_FALSE(approval->applications().isEditing());
    }
    EXPECT_EQ(control<QLabel>(approval, "lblestado")->text(), "Pendiente");
    EXPECT_EQ(control(approval, "editClt_nombres")->text(), "CLIENTE DE EJEMPLO");

    // While the remarks are being changed the application keeps its customer.
    type(approval, "DBMemo1", "CLIENTE CONFIABLE");
    EXPECT_TRUE(approval->applications().isEditing());
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->text(), "2");

    prompt.clear();
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    // Called while the remarks are still unsaved: the approval stores them as part of its work,
    // and they also reach the customer's own record.
    EXPECT_EQ(approval->btnAprobarClick(),
              "Solicitud de crédito fue aprobada satisfactoriamente. Los datos del cliente han sido actualizados!!!")
        << prompt.shown.join("\n").toStdString();
    EXPECT_EQ(stored("1").text("clt_estado"), "A");
    EXPECT_EQ(customer("2").text("clt_observaciones"), "CLIENTE CONFIABLE");
    // With the edit over, the box accepts a customer's code again.
    EXPECT_FALSE(box->isReadOnly());
}

}  // namespace
