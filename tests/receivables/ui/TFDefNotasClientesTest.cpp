/*
 * Runs the customer notes window inside a main window with an MDI area and a toolbar, and works it
 * through the buttons of the DataNavigator. A customer, entered with customer() or preset in the
 * session, opens the list of notes; the navigator then inserts, edits, posts or deletes in that
 * data set. The tests compare the data set's state, the row stored in the database and the
 * messages in prompt, because a refused action must leave the first two as they were.
 */
#include "output/ReportPainter.h"
#include "platform/DataSet.h"
#include "platform/ui/DataNavigator.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/ui/ReceivablesWindows.h"
#include "receivables/ui/TFDefNotasClientes.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/MainMenu.h"
#include "session/ui/ChildWindows.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace quorbit;
using Button = DataNavigator::Button;

namespace {

// The notes window on the sample (note type 1, "SEGUIMIENTO DE COBRO", 15 days; action
// 1; customer 5), opened as the quick-access "Notas" opens it, for the user ANA;
// customer 5 has a co-signer and two references to take as contacts.
class NotesWindow : public quorbit::test::DatabaseTest {
protected:
    // The session values, the navigator and the registered windows have to be in place before
    // ShowChildForm() creates the window. Replacing showReport afterwards collects the reports in
    // printed, where a test can read their texts.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        dm.AttachMainDatabase(db());
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CurrentUser = "ANA";
        // LUIS gets the same rows as ANA, so when he is refused the difference lies in who wrote
        // the note.
        for (const char* user : {"ANA", "LUIS"}) {
            db().insert(BaseTable("usuarios"), Row{{"usr_codigo", user}, {"usr_estado", "A"},
                                                   {"usr_nombre", QStringLiteral("USUARIO %1").arg(user)}});
            db().insert(BaseTable("usuario_compania"), Row{{"cia_codigo", "01"}, {"usr_codigo", user}});
        }
        db().insert(BaseTable("fiadores_clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "5"},
                                                        {"fcl_nombre", "BETO"}, {"fcl_telefono", "809-1"},
                                                        {"fcl_telefono_trabajo", "809-2"}});
        for (int k : {1, 2})
            db().insert(BaseTable("referencias_clientes"),
                        Row{{"cia_codigo", "01"}, {"clt_codigo", "5"}, {"rcl_codigo", k},
                            {"rcl_nombre", QStringLiteral("REFERENCIA %1").arg(k)}, {"rcl_telefono", "809-3"}});
        registry.setNavigator(&navigator);
        main.setCentralWidget(area);
        main.addToolBar(&bar);
        RegisterReceivablesWindows(registry, dm);
        window = qobject_cast<TFDefNotasClientes*>(ShowChildForm(dm, registry, area, "TFDefNotasClientes"));
        ASSERT_NE(window, nullptr);
        window->showReport = [this](const ReportDocument& doc) { printed.append(doc); };
        prompt.watch(db());
    }
    void TearDown() override
    {
        // Checked after every test: no message may have been shown while a transaction was open,
        // whichever way the test went through the window.
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        delete window;
        registry.setNavigator(nullptr);
        DatabaseTest::TearDown();
    }
    // Finds a control by class and object name, a QLineEdit unless told otherwise; the right name
    // with the wrong class also gives null. The check is an EXPECT because ASSERT cannot be used
    // in a function that returns a value.
    template <typename W = QLineEdit>
    W* control(const char* name)
    {
        auto* w = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Calls the exit handler directly, so the customer lookup runs without any change of focus.
    void customer(const QString& code)
    {
        control("editclt_codigo")->setText(code);
        window->editclt_codigoExit();
    }
    // Selects by the item's data, the code, and not by the text shown. Qt emits activated only for
    // a choice made by the user, not for setCurrentIndex(), so it is emitted here. A missing code
    // ends only this helper, and the test goes on.
    void choose(const char* combo, const QString& value)
    {
        auto* box = control<QComboBox>(combo);
        const int i = box->findData(value);
        ASSERT_GE(i, 0) << combo << " " << value.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // The id is the position of the radio button among the group's children, counted from 0; 2 is
    // "Todas".
    void state(int id)
    {
        auto buttons = control<QGroupBox>("rgEstado")->findChildren<QRadioButton*>();
        buttons.at(id)->click();
    }
    DataSet& notes() { return window->notes(); }
    // Reads the table directly and not through notes(), so it also finds a note that the window's
    // current filter hides. Empty when there is no such note.
    std::optional<Row> stored(qint64 number)
    {
        return db().row("SELECT * FROM nota_cliente WHERE cia_codigo = '01' AND ncl_codigo = ?", {number});
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    // addToolBar() makes this member a child of main. Declared after main, it is destroyed first
    // and leaves main's children, so it is not deleted twice. The area, on the heap, is deleted by
    // main as its central widget.
    QToolBar bar;
    DataNavigator navigator{&bar, prompt};
    WindowRegistry registry;
    TFDefNotasClientes* window = nullptr;
    QList<ReportDocument> printed;
};

// A note is written (with contacts and an article in it), closed and printed.
TEST_P(NotesWindow, ANoteIsWrittenClosedAndPrinted)
{
    bool named = false;
    for (const QuickAccessEntry& entry : QuickAccessEntries())
        named = named || (entry.caption == "Notas" && entry.windowClass == "TFDefNotasClientes");
    EXPECT_TRUE(named);
    EXPECT_EQ(window->windowTitle(), "Notas de Clientes");

    customer("5");
    EXPECT_EQ(control("editCliente")->text(), "CLIENTE A CREDITO DE EJEMPLO TRES");
    EXPECT_EQ(navigator.dataSet(), &notes());
    EXPECT_TRUE(notes().isEmpty());
    EXPECT_TRUE(control("editNCL_CODIGO")->isReadOnly()) << "typing alone does not edit";

    const QDate today = db().serverDate();
    navigator.click(Button::Insert);
    ASSERT_EQ(notes().state(), DataSetState::Insert);
    EXPECT_EQ(control("edit1")->text(), today.toString("dd/MM/yyyy"));
    EXPECT_EQ(control<QDateEdit>("AdvDateTimePicker1")->date(), today);
    EXPECT_TRUE(control<QComboBox>("dblTipo")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("btnimprimir")->isEnabled());
    EXPECT_FALSE(control<QTableWidget>("dbGridNotas_Clientes")->isEnabled());
    EXPECT_FALSE(control("editclt_codigo")->isEnabled()) << "another customer would drop the note";
    EXPECT_FALSE(control<QGroupBox>("rgEstado")->isEnabled());
    choose("dblTipo", "1");
    choose("dblcodigo_accion", "1");
    choose("DBLookupComboBox2", "01");
    control<QPlainTextEdit>("mmo1")->setFocus();
    QTest::keyClicks(control<QPlainTextEdit>("mmo1"), "Promete pagar.");
    // This Return supplies the line break that the later check expects between the comment and the
    // article's reference.
    QTest::keyClick(control<QPlainTextEdit>("mmo1"), Qt::Key_Return);

    // Three contacts double-clicked give three lines.
    window->btnContactoClick();
    EXPECT_EQ(control<QPushButton>("btnContacto")->text(), "Ocultar");
    auto* contacts = control<QTableWidget>("dbgrd1");
    ASSERT_EQ(contacts->rowCount(), 3);
    EXPECT_EQ(contacts->item(0, 1)->text(), "BETO");
    // Each double-click appends one line. The references were stored without a work telephone, so
    // their lines end after the label.
    for (int row = 0; row < 3; ++row)
        window->dbgrd1DblClick(row);
    EXPECT_EQ(control<QPlainTextEdit>("mmocontacto")->toPlainText(),
              "BETO Tel: 809-1 Tel. Trabajo: 809-2\nREFERENCIA 1 Tel: 809-3 Tel. Trabajo: \n"
              "REFERENCIA 2 Tel: 809-3 Tel. Trabajo: \n");
    window->btnContactoClick();
    EXPECT_EQ(control<QPushButton>("btnContacto")->text(), "Contacto");

    // An article's reference goes into the comment.
    control("editart_codigo")->setText("0004");
    window->editart_codigoExit();
    EXPECT_TRUE(control<QPlainTextEdit>("mmo1")->toPlainText().startsWith("Promete pagar.\n[0004] "));

    // The commitment may lie up to 15 days after the note.
    control<QDateEdit>("AdvDateTimePicker1")->setDate(today.addDays(16));
    // Both sides of the limit are tried: 16 days is refused and nothing is stored, while 15 days,
    // the limit itself, is accepted.
    navigator.click(Button::Post);
    EXPECT_EQ(prompt.shown.last(), "STOP!!! Fecha de compromiso no permitida.");
    EXPECT_EQ(notes().state(), DataSetState::Insert) << "the note stays in insert with its values";
    EXPECT_FALSE(stored(1));
    control<QDateEdit>("AdvDateTimePicker1")->setDate(today.addDays(15));
    navigator.click(Button::Post);
    ASSERT_EQ(notes().state(), DataSetState::Browse);
    std::optional<Row> n = stored(1);
    ASSERT_TRUE(n) << "the first note of the company's new CRM counter";
    EXPECT_EQ(n->text("ncl_referencia"), "1-1");
    EXPECT_EQ(n->text("usr_codigo"), "ANA");
    EXPECT_EQ(n->text("ncl_estado"), "A");
    EXPECT_EQ(n->text("cob_codigo"), "01");
    EXPECT_EQ(n->date("ncl_fecha_relacion"), today.addDays(15));
    EXPECT_EQ(n->text("ncl_contacto").count('\n'), 3);
    EXPECT_EQ(control("editNCL_FECHA")->text(), "1");
    EXPECT_EQ(control<QTableWidget>("dbGridNotas_Clientes")->item(0, 2)->text(), "SEGUIMIENTO DE COBRO");

    // Closed: "Cerrada" in the state field and posted; "Activas" then lists nothing.
    navigator.click(Button::Edit);
    ASSERT_EQ(notes().state(), DataSetState::Edit);
    EXPECT_FALSE(control<QComboBox>("dblTipo")->isEnabled()) << "the type is fixed once posted";
    choose("dbcbb1", "C");
    navigator.click(Button::Post);
    EXPECT_EQ(stored(1)->text("ncl_estado"), "C");
    EXPECT_EQ(stored(1)->date("ncl_fecha_relacion"), today.addDays(15));
    // The list shows active notes until another state is chosen, so the note leaves it on being
    // closed, though the row is still stored. "Todas" brings it back.
    EXPECT_TRUE(notes().isEmpty());
    state(2);  // "Todas"
    EXPECT_EQ(notes().count(), 1);

    // Printed with its type, author and next step.
    window->btnimprimirClick();
    ASSERT_EQ(printed.size(), 1);
    const QStringList texts = printed.last().texts();
    for (const char* expected : {"SEGUIMIENTO DE COBRO", "USUARIO ANA", "LLAMAR AL CLIENTE", "1-1"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(expected))) << expected;
    EXPECT_EQ(printed.last().name, "Nota de cliente 1");
    // Writes the printed note as a PDF to the path in this variable, for looking at by eye.
    // Without the variable nothing is written.
    if (const QByteArray keep = qgetenv("QUORBIT_NOTE_PRINT_SAMPLE"); !keep.isEmpty())
        WriteReportPdf(printed.last(), QString::fromLocal8Bit(keep));
}

// Another user may neither change nor delete the note.
TEST_P(NotesWindow, AnotherUsersNoteCanBeNeitherChangedNorDeleted)
{
    customer("5");
    navigator.click(Button::Insert);
    choose("dblTipo", "1");
    navigator.click(Button::Post);
    ASSERT_TRUE(stored(1));

    // Only the session changes; the window stays open with the note listed. The refusal therefore
    // has to go by the user at the time of the click.
    s.CurrentUser = "LUIS";
    for (Button b : {Button::Edit, Button::Delete}) {
        prompt.clear();
        // Deleting asks for confirmation first, so the answer must be waiting in the queue. It is
        // yes, which shows that the refusal holds even after the user has confirmed.
        if (b == Button::Delete)
            prompt.queueAnswer(true);  // the navigator's delete confirmation
        navigator.click(b);
        EXPECT_EQ(prompt.shown.last(), "Esta nota no puede ser modificada por usted!!!");
        EXPECT_EQ(notes().state(), DataSetState::Browse);
    }
    EXPECT_TRUE(stored(1));

    s.CurrentUser = "ANA";
    // The same deletion by the author succeeds, so the refusals above depended on the user and not
    // on the note.
    prompt.queueAnswer(true);
    navigator.click(Button::Delete);
    EXPECT_FALSE(stored(1));
}

// A note without a type is not posted and the cursor goes back to the type; a customer
// that does not exist shows only the lookup's message and lists nothing.
TEST_P(NotesWindow, RefusedInput)
{
    customer("5");
    navigator.click(Button::Insert);
    // The focus is put elsewhere first, so that its return to the type can be seen.
    control<QPlainTextEdit>("mmo1")->setFocus();
    prompt.clear();
    navigator.click(Button::Post);
    EXPECT_EQ(prompt.shown, QStringList{"Status de nota no encontrado. favor verifique."});
    EXPECT_EQ(notes().state(), DataSetState::Insert);
    // Lets queued events run before the focus is read.
    QCoreApplication::processEvents();
    // focusWidget() gives the window's focused child even while the window is not active, unlike
    // hasFocus().
    EXPECT_EQ(window->focusWidget(), control<QComboBox>("dblTipo"));
    navigator.click(Button::Cancel);

    prompt.clear();
    customer("999");
    EXPECT_EQ(prompt.shown, QStringList{"Cliente no encontrado. Por favor verifique."});
    EXPECT_FALSE(notes().isOpen());
    EXPECT_EQ(control("editCliente")->text(), "");
}

// A preset customer is shown at activation; closing clears the hand-over values.
TEST_P(NotesWindow, APresetCustomerIsShownAndClosingClearsTheHandOver)
{
    db().insert(BaseTable("nota_cliente"), Row{{"cia_codigo", "01"}, {"ncl_codigo", 9}, {"loc_codigo", "01"},
                                               {"clt_codigo", "5"}, {"ncl_fecha", QDate(2025, 3, 1)},
                                               {"status_notaid", 1}, {"codigo_accion", 1}, {"ncl_estado", "A"},
                                               {"usr_codigo", "ANA"}});
    // The window has been open since SetUp, so the activation handler is called by hand to make it
    // read the preset code.
    s.PresetCustomerCode = "5";
    window->FormActivate();
    EXPECT_EQ(control("editclt_codigo")->text(), "5");
    EXPECT_EQ(notes().count(), 1);
    EXPECT_EQ(s.PresetCustomerCode, "5") << "read, not cleared";
    // A note being written is kept when the window is activated again.
    navigator.click(Button::Insert);
    window->FormActivate();
    EXPECT_EQ(notes().state(), DataSetState::Insert);
    navigator.click(Button::Cancel);
    // Given values that differ from the cleared ones, so the checks after close() prove something.
    s.DocumentViewOnly = true;
    s.PresetDocumentType = "RI";
    s.PresetDocumentNumber = 4;
    window->close();
    EXPECT_FALSE(s.DocumentViewOnly);
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);
    // The navigator lives on after the window is closed, so it must no longer point to the
    // window's data set.
    EXPECT_EQ(navigator.dataSet(), nullptr);
}

QUORBIT_ON_ALL_ENGINES(NotesWindow);

}  // namespace
