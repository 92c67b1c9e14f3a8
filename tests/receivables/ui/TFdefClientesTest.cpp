/*
 * Works the customer window the way a clerk does, with keys typed into its boxes and clicks on the
 * shared navigator bar, and checks both the screen and the stored rows. The navigator acts on the
 * data set of the page being shown, so the same Insert and Post serve the customer and the
 * companion pages. Session, prompt and registry are shared by the fixture and the window: messages
 * are read from `prompt`, and the customer last saved is passed on through the session. Tests that
 * change the user's rights reopen the window afterwards.
 */
#include "output/ReportPainter.h"
#include "platform/DataSet.h"
#include "platform/ui/DataNavigator.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/CustomerFilePrint.h"
#include "receivables/ui/ReceivablesWindows.h"
#include "receivables/ui/TFdefClientes.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/MainMenu.h"
#include "session/ui/ChildWindows.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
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

// The customer window on the sample: company 01 numbers its customers from the 'clt'
// counter (customers 1 to 5 exist), the user ANA may create, change and delete.
class CustomerWindow : public quorbit::test::DatabaseTest {
protected:
    // The user's rights and the navigator are in place before the window opens. FormActivate() is
    // called by hand because the main window is not shown here, so activation cannot be left to
    // the window system.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        dm.AttachMainDatabase(db());
        s.CurrentCompany = "01";
        s.CurrentLocation = db().scalar("SELECT MIN(loc_codigo) FROM localidades WHERE cia_codigo = '01'").toString();
        s.CustomerCodeSequence = db().scalar("SELECT cia_secuencia_clt FROM companias WHERE cia_codigo = '01'").toString();
        s.CurrentUser = "ANA";
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "ANA"}, {"usr_estado", "A"}, {"usr_crea_cliente", "S"},
                                               {"usr_modifica_cliente", "S"}, {"usr_borra_cliente", "S"}});
        registry.setNavigator(&navigator);
        main.setCentralWidget(area);
        main.addToolBar(&bar);
        RegisterReceivablesWindows(registry, dm);
        window = qobject_cast<TFdefClientes*>(ShowChildForm(dm, registry, area, "TFdefClientes"));
        ASSERT_NE(window, nullptr);
        // Points the defaults at a temporary folder, so a file of that name on the machine running
        // the tests cannot influence a new customer.
        window->setDefaultsFile(dir.filePath("default_cliente.ini"));
        window->showReport = [this](const ReportDocument& doc) { printed.append(doc); };
        window->FormActivate();
        pages = window->findChild<QTabWidget*>("PageControl1");
    }
    // The registry is told to forget the navigator once the window is gone, since the navigator is
    // a member that ends with the fixture.
    void TearDown() override
    {
        delete window;
        registry.setNavigator(nullptr);
        DatabaseTest::TearDown();
    }
    // A missing box is reported by name, but null is still returned; the recorded name explains
    // the crash that using it would cause.
    QLineEdit* edit(const QString& name)
    {
        auto* e = window->findChild<QLineEdit*>(name);
        EXPECT_NE(e, nullptr) << name.toStdString();
        return e;
    }
    // Sends one key at a time, so handlers that run on each keystroke take part, which setText()
    // would bypass. Selecting first makes the new text replace the old. An empty text sends no
    // key, so it leaves the box as it is.
    void type(const QString& name, const QString& text)
    {
        QLineEdit* e = edit(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // An unknown caption changes nothing, and the window may send the user back to another page,
    // so tests that care check pageShown() afterwards.
    void showPage(const QString& caption)
    {
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == caption)
                pages->setCurrentIndex(i);
    }
    QString pageShown() const { return pages->tabText(pages->currentIndex()); }
    // Flattens all pages of the last document into one list. There must be a captured document, so
    // check `printed` first.
    QStringList printedTexts() const
    {
        QStringList texts;
        for (const ReportPage& page : printed.last().pages)
            for (const ReportItem& item : page.items)
                texts << item.text;
        return texts;
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTemporaryDir dir;
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    // addToolBar() makes `main` its parent although it is a member. Being declared after `main`,
    // it is destroyed first and detaches itself, so it is not deleted twice.
    QToolBar bar;
    DataNavigator navigator{&bar, prompt};
    WindowRegistry registry;
    TFdefClientes* window = nullptr;
    QTabWidget* pages = nullptr;
    QList<ReportDocument> printed;
};

// One continuous story: each step builds on the customer saved before it, so the steps cannot be
// reordered or run alone.
TEST_P(CustomerWindow, CreateEditLockRefuseDeleteAndPrint)
{
    // The menu's "Clientes" names this window.
    bool named = false;
    // The '&' marks the keyboard shortcut in a menu caption and is removed before comparing.
    for (const MenuEntry& item : MainMenuEntries())
        named = named || (QString(item.caption).remove('&') == "Clientes" && item.windowClass == "TFdefClientes");
    EXPECT_TRUE(named);
    EXPECT_EQ(window->windowTitle(), "Clientes");
    EXPECT_TRUE(window->customers().isEmpty());
    // Opening the window was enough to connect the navigator to the customers, so its buttons work
    // without further wiring.
    EXPECT_EQ(navigator.dataSet(), &window->customers());

    // A new customer in mode 'A': the code is taken at the save.
    navigator.click(Button::Insert);
    ASSERT_EQ(window->customers().state(), DataSetState::Insert);
    EXPECT_FALSE(edit("editClt_nombres")->isReadOnly());
    // Typed in lower case, and the cédula below with hyphens, to show the cleaning at work: "rosa"
    // is stored as "ROSA" and "001-7777777-1" as "00177777771".
    type("editClt_nombres", "rosa");
    type("editclt_apellidos", "almonte");
    type("editclt_cedula", "001-7777777-1");
    type("DBEdit16", "01");
    type("DBEdit17", "01");
    type("DBEdit18", "01");
    type("DBEdit35", "01");
    type("DBEdit13", s.CurrentLocation);
    // type() leaves the cursor in the last box, so its exit step is run directly to fill in the
    // description beside the code.
    window->fieldExit("DBEdit35");
    EXPECT_EQ(edit("editstatus")->text(), "ACTIVO");

    // The companion pages wait for the customer to be stored.
    showPage("Trabajos");
    EXPECT_EQ(pageShown(), "Generales");
    EXPECT_TRUE(prompt.contains("Antes debe grabar los datos del cliente!!!"));

    navigator.click(Button::Post);
    // Back in Browse means that the save went through; if it was refused, the messages shown are
    // printed with the failure.
    ASSERT_EQ(window->customers().state(), DataSetState::Browse) << prompt.shown.join("\n").toStdString();
    const QString code = window->customers().current().text("clt_codigo");
    // The counter stood at 5, so the next customer takes 6.
    EXPECT_EQ(code, "6");
    const Row stored = *db().row("SELECT * FROM clientes WHERE cia_codigo = '01' AND clt_codigo = ?", {code});
    EXPECT_EQ(stored.text("clt_nombres"), "ROSA");
    EXPECT_EQ(stored.text("clt_cedula"), "00177777771");
    EXPECT_EQ(stored.text("clt_estado"), "A");
    // The saved code stays in the session, which is how the credit application window at the end
    // learns whose application to open.
    EXPECT_EQ(s.PresetCustomerCode, code);

    // References, co-signer, spouse and job.
    showPage("Referencias");
    // Changing the page has moved the navigator to the references, so the clicks that follow no
    // longer touch the customer.
    EXPECT_EQ(navigator.dataSet(), &window->references());
    navigator.click(Button::Insert);
    window->references().setField("rcl_nombre", "PEDRO ALMONTE");
    window->references().setField("rcl_casa_propia", "P");
    navigator.click(Button::Post);
    // No number is given for either reference. The highest rcl_codigo of 2 below shows that they
    // were numbered 1 and 2 for this customer.
    navigator.click(Button::Insert);
    window->references().setField("rcl_nombre", "LUISA PEREZ");
    navigator.click(Button::Post);
    showPage("Codeudor (Fiador)");
    navigator.click(Button::Insert);
    type("editfcl_nombre", "JOSE FIADOR");
    navigator.click(Button::Post);
    showPage("Conyuge");
    navigator.click(Button::Insert);
    type("editCLC_NOMBRES", "MARTA");
    navigator.click(Button::Post);
    showPage("Trabajos");
    // Two jobs on purpose: if the printed file paired references with jobs, each reference would
    // appear twice and the counts below would fail.
    for (const char* employer : {"FERRETERIA", "COLMADO"}) {
        navigator.click(Button::Insert);
        window->jobs().setField("tra_descripcion", employer);
        navigator.click(Button::Post);
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM referencias_clientes WHERE clt_codigo = ?", {code}).toInt(), 2);
    EXPECT_EQ(db().scalar("SELECT MAX(rcl_codigo) FROM referencias_clientes WHERE clt_codigo = ?", {code}).toInt(), 2);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM clientes_trabajos WHERE clt_codigo = ?", {code}).toInt(), 2);
    EXPECT_EQ(db().scalar("SELECT fcl_nombre FROM fiadores_clientes WHERE clt_codigo = ?", {code}).toString(), "JOSE FIADOR");
    EXPECT_EQ(db().scalar("SELECT clc_nombres FROM clientes_conyuge WHERE clt_codigo = ?", {code}).toString(), "MARTA");

    // Edited.
    showPage("Generales");
    EXPECT_EQ(navigator.dataSet(), &window->customers());
    // Typing is enough to start the change; no Edit button is pressed before Post.
    type("edittelefono", "809-555-0101");
    navigator.click(Button::Post);
    EXPECT_EQ(db().scalar("SELECT clt_telefono FROM clientes WHERE clt_codigo = ?", {code}).toString(), "809-555-0101");
    // The newest entry of the process log must be the one for this edit.
    EXPECT_EQ(db().scalar("SELECT proceso FROM proceso_ejecutado ORDER BY id DESC").toString(), "editando");

    // An invoice locks names, surnames and cédula, and refuses the delete.
    db().insert(BaseTable("facturas"), Row{{"cia_codigo", "01"}, {"loc_codigo", s.CurrentLocation}, {"tdo_codigo", "FC"},
                                           {"fac_codigo", 9001}, {"clt_codigo", code}, {"fac_estado", "A"}});
    // The invoice went straight into the database, so the customer is opened again for the window
    // to notice it and set its locks.
    EXPECT_TRUE(window->openCliente(code));
    EXPECT_TRUE(edit("editClt_nombres")->isReadOnly());
    EXPECT_TRUE(edit("editclt_cedula")->isReadOnly());
    // The address is locked along with the identity fields.
    EXPECT_TRUE(edit("editdireccion")->isReadOnly());
    prompt.clear();
    // The answer is queued before the click because the question is asked while the click is being
    // handled. The delete is refused even though the user said yes.
    prompt.queueAnswer(true);
    navigator.click(Button::Delete);
    EXPECT_TRUE(prompt.contains("Este cliente no puede ser borrado.")) << prompt.shown.join("\n").toStdString();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM clientes WHERE clt_codigo = ?", {code}).toInt(), 1);

    // Printed with the credit-bureau clause: each personal reference once, though the
    // customer has two jobs. QUORBIT_CUSTOMER_FILE_SAMPLE names where its PDF goes
    // (the picture in docs/ is its first page).
    window->findChild<QCheckBox*>("cbBuroCredito")->setChecked(true);
    window->findChild<QPushButton*>("btnImprimir")->click();
    ASSERT_EQ(printed.size(), 1);
    if (const QString sample = qEnvironmentVariable("QUORBIT_CUSTOMER_FILE_SAMPLE"); !sample.isEmpty())
        WriteReportPdf(printed.last(), sample);
    const QStringList texts = printedTexts();
    EXPECT_EQ(texts.count("PEDRO ALMONTE"), 1);
    EXPECT_EQ(texts.count("LUISA PEREZ"), 1);
    EXPECT_TRUE(texts.contains("REFERENCIAS PERSONALES"));
    EXPECT_TRUE(texts.contains("JOSE FIADOR"));
    EXPECT_TRUE(texts.contains("FERRETERIA"));
    // The texts are joined so that the company name is found even inside a longer line or spread
    // over neighbouring items.
    EXPECT_TRUE(texts.join(' ').contains("EMPRESA DE EJEMPLO, S.R.L."));

    // "Solicitud Crédito" opens the credit application window for this customer.
    prompt.clear();
    window->findChild<QPushButton*>("btnSolicitudCredito")->click();
    EXPECT_FALSE(prompt.contains("Opción no disponible."));
    EXPECT_EQ(s.PresetCustomerCode, code);
    // Checked before use, since the area has no active window if nothing was opened.
    ASSERT_NE(area->activeSubWindow(), nullptr);
    EXPECT_EQ(area->activeSubWindow()->widget()->objectName(), "fdefsolicitudcredito");
}

TEST_P(CustomerWindow, RefusalsLeaveTheWindowAsItWas)
{
    // An unknown column in the defaults file names its line and starts no customer.
    {
        QFile f(dir.filePath("default_cliente.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first line is valid and the second is not, hence "línea 2" in the message. One bad
        // line stops the whole insert: the good default does not start a customer either.
        f.write("ven_codigo=01\nclt_inexistente=1\n");
    }
    navigator.click(Button::Insert);
    EXPECT_EQ(window->customers().state(), DataSetState::Browse);
    EXPECT_TRUE(prompt.contains("línea 2"));
    // Left in place, the file would refuse the next insert too, and the seller check would not be
    // reached.
    QFile::remove(dir.filePath("default_cliente.ini"));

    // A save refused for a missing seller writes nothing and takes no number.
    prompt.clear();
    navigator.click(Button::Insert);
    // DBEdit17, the seller's box, is the one code deliberately left out.
    type("editClt_nombres", "ANA");
    type("DBEdit16", "01");
    type("DBEdit18", "01");
    type("DBEdit35", "01");
    navigator.click(Button::Post);
    EXPECT_TRUE(prompt.contains("Debe especificar un vendedor."));
    // The refused row is still open for correction, and the counter still at 5 shows that a failed
    // save uses up no customer number.
    EXPECT_EQ(window->customers().state(), DataSetState::Insert);
    EXPECT_EQ(db().scalar("SELECT sec_ultimo FROM secuencias WHERE cia_codigo = '01' AND sec_codigo = 'clt'").toInt(), 5);
    navigator.click(Button::Cancel);

    // Without the right nothing starts; a user without an active row has none.
    db().execute("UPDATE usuarios SET usr_estado = 'I' WHERE usr_codigo = 'ANA'");
    // Reopened so that the window works with the user's new state.
    delete window;
    window = qobject_cast<TFdefClientes*>(ShowChildForm(dm, registry, area, "TFdefClientes"));
    ASSERT_NE(window, nullptr);
    window->FormActivate();
    prompt.clear();
    navigator.click(Button::Insert);
    EXPECT_TRUE(prompt.contains("Usted no puede crear un cliente."));
    // Looking at a customer needs no right to change one: the window opens it and refuses at the
    // first key.
    EXPECT_TRUE(window->openCliente("2"));
    type("edittelefono", "1");
    EXPECT_TRUE(prompt.contains("Usted no puede modificar un cliente."));
    EXPECT_FALSE(window->customers().isEditing());
}

// Without the right to change customers, a phone number typed key by key is one
// attempt: one message, and the box shows the stored number again. Another box, or
// another customer, is a new attempt.
TEST_P(CustomerWindow, ARefusedChangeIsSaidOncePerAttempt)
{
    db().execute("UPDATE usuarios SET usr_modifica_cliente = 'N' WHERE usr_codigo = 'ANA'");
    delete window;
    window = qobject_cast<TFdefClientes*>(ShowChildForm(dm, registry, area, "TFdefClientes"));
    ASSERT_NE(window, nullptr);
    window->FormActivate();
    const QString refused = "Usted no puede modificar un cliente.";
    ASSERT_TRUE(window->openCliente("2"));
    const QString phone = edit("edittelefono")->text();
    prompt.clear();
    // Ten keys, one message: the refusal is tied to the attempt and not to the keystroke.
    type("edittelefono", "8095550101");
    EXPECT_EQ(prompt.shown, QStringList{refused});
    EXPECT_EQ(edit("edittelefono")->text(), phone);
    EXPECT_FALSE(window->customers().isEditing());

    type("editcelular", "8295550101");
    // The prompt is not cleared between attempts, so the list grows: two messages after the second
    // box, three after the next customer.
    EXPECT_EQ(prompt.shown, QStringList(2, refused));

    ASSERT_TRUE(window->openCliente("3"));
    // The same box as before; only the customer differs, so that alone must count as a new
    // attempt.
    type("editcelular", "82");
    EXPECT_EQ(prompt.shown, QStringList(3, refused));
    EXPECT_FALSE(window->customers().isEditing());
}

// A new customer being typed, and a stored one being changed, outlive a refused
// save and the window's activation: coming back from another window or a message
// keeps every field.
TEST_P(CustomerWindow, ActivationKeepsTheRowBeingTyped)
{
    main.show();
    QMdiSubWindow* other = area->addSubWindow(new QWidget);
    other->show();
    // The child form sits inside a subwindow, and it is the subwindow that the area can activate.
    QMdiSubWindow* own = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(own, nullptr);
    // Leaves for the other window and returns. FormActivate() is then called explicitly, so the
    // activation code certainly runs whatever events the switch delivered.
    auto comeBack = [&] {
        area->setActiveSubWindow(other);
        area->setActiveSubWindow(own);
        window->FormActivate();
    };

    area->setActiveSubWindow(own);
    navigator.click(Button::Insert);
    type("editClt_nombres", "rosa");
    type("editdireccion", "calle 1");
    type("edittelefono", "809-555-0102");
    // No customer type was typed, so this save is bound to be refused and the row stays in Insert.
    navigator.click(Button::Post);
    EXPECT_TRUE(prompt.contains("Debe especificar un tipo de cliente.")) << prompt.shown.join("\n").toStdString();
    comeBack();
    EXPECT_EQ(window->customers().state(), DataSetState::Insert);
    // Names are raised to capitals while the address keeps its lower case, so these values also
    // show that each box kept its own treatment.
    EXPECT_EQ(edit("editClt_nombres")->text(), "ROSA");
    EXPECT_EQ(edit("editdireccion")->text(), "calle 1");
    EXPECT_EQ(edit("edittelefono")->text(), "809-555-0102");
    // The row behind the boxes is checked as well: a box could still show a text that the data set
    // has lost.
    EXPECT_EQ(window->customers().current().text("clt_nombres"), "ROSA");
    navigator.click(Button::Cancel);

    // A stored customer being changed stays as typed as well.
    ASSERT_TRUE(window->openCliente("2"));
    type("edittelefono", "809-555-0103");
    ASSERT_EQ(window->customers().state(), DataSetState::Edit);
    comeBack();
    EXPECT_EQ(window->customers().state(), DataSetState::Edit);
    EXPECT_EQ(edit("edittelefono")->text(), "809-555-0103");
}

// The order of the exits is what is being tested: leaving the province puts "DN" in the session,
// the sector lookup then works within it, and leaving the sector brings both its description and
// its collector "01" into the customer.
TEST_P(CustomerWindow, ProvinceNarrowsTheSectorLookup)
{
    db().insert(BaseTable("sectores"), Row{{"cia_codigo", "01"}, {"pro_codigo", "DN"}, {"sec_codigo", "S1"},
                                           {"sec_descripcion", "GAZCUE"}, {"cob_codigo", "01"}});
    navigator.click(Button::Insert);
    type("DBEdit14", "DN");
    window->fieldExit("DBEdit14");
    type("DBEdit15", "S1");
    window->fieldExit("DBEdit15");
    EXPECT_EQ(s.SearchProvinceCode, "DN");
    EXPECT_EQ(edit("editsector")->text(), "GAZCUE");
    EXPECT_EQ(window->customers().current().text("cob_codigo"), "01");
    EXPECT_EQ(edit("DBEdit15")->property("fieldCode").toString(), "SEC_CODIGO");
    navigator.click(Button::Cancel);
    // Cancelling has taken back the typed province, and type() with an empty text sends no key.
    // Leaving the empty box must clear the province from the session, or later sector searches
    // would remain narrowed to "DN".
    type("DBEdit14", "");
    window->fieldExit("DBEdit14");
    EXPECT_EQ(s.SearchProvinceCode, "");
}

// Enter (Tab, as the main window makes it) walks the boxes a clerk types into: from a
// code on to the next code, past the description shown beside it, so that the next
// code typed lands in its own box.
TEST_P(CustomerWindow, EnterGoesFromCodeToCodePastTheirDescriptions)
{
    // Qt reports a focus widget only for an active window, so the window has to be really shown
    // before following the cursor.
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    navigator.click(Button::Insert);
    ASSERT_EQ(window->customers().state(), DataSetState::Insert);
    edit("DBEdit16")->setFocus();
    QStringList walked;
    // Records where the cursor is, types there and moves on. Were a description in the path, its
    // name would appear in `walked` and the code would miss its box. The third Tab leaves
    // DBEdit18, so its description is filled too.
    for (int i = 0; i < 3; ++i) {
        QWidget* box = QApplication::focusWidget();
        ASSERT_NE(box, nullptr);
        walked << box->objectName();
        QTest::keyClicks(box, "01");
        QTest::keyClick(box, Qt::Key_Tab);
    }
    EXPECT_EQ(walked, (QStringList{"DBEdit16", "DBEdit17", "DBEdit18"}));
    for (const char* code : {"DBEdit16", "DBEdit17", "DBEdit18"})
        EXPECT_EQ(edit(code)->text(), "01") << code;
    for (const char* description : {"edittipocliente", "editvendedor", "editcobrador"}) {
        EXPECT_FALSE(edit(description)->text().isEmpty()) << description;
        EXPECT_TRUE(edit(description)->isReadOnly()) << description;
    }
    // Trimmed so that padding from the database does not matter.
    EXPECT_EQ(window->customers().current().text("ven_codigo").trimmed(), "01");
    navigator.click(Button::Cancel);
}

// A number box refuses a text that is no number when the cursor leaves it, naming the
// box's caption, and the cursor goes back into it; "Post" names the caption too and
// writes nothing.
TEST_P(CustomerWindow, ANumberBoxRefusesATypoNamingItsCaption)
{
    // The focus check below needs an active window; without one focusWidget() would be null.
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // "1,00" is refused because the comma is not a decimal sign, while "1,500.00" is taken further
    // down with its comma separating thousands. Exponents and a percent sign are no part of a
    // number either. The 26 nines are a proper number, so they get the range message instead.
    const struct {
        const char* box;
        const char* typed;
        const char* text;
    } cases[] = {
        {"DBEdit38", "1,00", "El valor «1,00» de \"Limite Credito\" no es un número."},
        {"DBEdit38", "1e5", "El valor «1e5» de \"Limite Credito\" no es un número."},
        {"DBEdit36", "10%", "El valor «10%» de \"Porciento Descuento\" no es un número."},
        // A number its column cannot hold: refused at the box, never stored.
        {"DBEdit38", "99999999999999999999999999", "Monto fuera de rango."},
        {"DBEdit36", "99999999999999999999999999", "Monto fuera de rango."},
    };
    // Read before any attempt, to prove afterwards that none of the refusals changed the stored
    // limit.
    const QString limit = db().scalar("SELECT clt_limite_credito FROM clientes WHERE cia_codigo = '01' AND "
                                      "clt_codigo = '2'").toString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Opened anew each round, so every case starts from the stored values.
        ASSERT_TRUE(window->openCliente("2"));
        showPage("Otras Informaciones");
        type(c.box, QString::fromUtf8(c.typed));
        // Cleared after typing, so the exact comparison covers just the message given on leaving
        // the box.
        prompt.clear();
        QTest::keyClick(edit(c.box), Qt::Key_Tab);
        EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.text)});
        EXPECT_EQ(QApplication::focusWidget(), edit(c.box));
        prompt.clear();
        // Saving meets the same bad text and must refuse it by itself, without relying on the
        // check made on leaving the box.
        navigator.click(Button::Post);
        EXPECT_TRUE(prompt.contains(QString::fromUtf8(c.text))) << prompt.shown.join('|').toStdString();
        EXPECT_TRUE(window->customers().isEditing());
        // Drops the bad text, so the next round does not open a customer in the middle of a
        // change.
        navigator.click(Button::Cancel);
    }
    EXPECT_EQ(db().scalar("SELECT clt_limite_credito FROM clientes WHERE cia_codigo = '01' AND clt_codigo = '2'")
                  .toString(),
              limit);

    // After a refusal the corrected figure is taken.
    ASSERT_TRUE(window->openCliente("2"));
    showPage("Otras Informaciones");
    type("DBEdit38", "99999999999999999999999999");
    prompt.clear();
    QTest::keyClick(edit("DBEdit38"), Qt::Key_Tab);
    EXPECT_EQ(prompt.shown, QStringList{"Monto fuera de rango."});
    // type() selects the refused text first, so the correction replaces it. Leaving the box and
    // saving must then be silent, and 1500.0 is stored without the thousands separator.
    type("DBEdit38", "1,500.00");
    prompt.clear();
    QTest::keyClick(edit("DBEdit38"), Qt::Key_Tab);
    navigator.click(Button::Post);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('|').toStdString();
    EXPECT_FALSE(window->customers().isEditing());
    EXPECT_EQ(db().scalar("SELECT clt_limite_credito FROM clientes WHERE cia_codigo = '01' AND clt_codigo = '2'")
                  .toDouble(),
              1500.0);
}

// Instantiates the suite; the TEST_P bodies above do not run without it.
QUORBIT_ON_ALL_ENGINES(CustomerWindow);

}  // namespace
