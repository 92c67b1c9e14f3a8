/*
 * Checks the delivery-note print window against a database: which notes a search prints, where the
 * output goes, and which notes are marked printed afterwards. The fixture replaces the window's
 * print and preview callbacks with recorders, so a test reads the documents, printer names and
 * preview count instead of using a device. Printing runs inside the click on btnBuscar, or at the
 * first activation when the session carries a handed-over invoice. The callbacks therefore have to
 * be attached before the window is shown. Notes already marked take the reprint path, so tests
 * that print repeatedly reset the flags or expect the request frame.
 */
#include "preinvoices/ui/TFproImprimirConduces.h"

#include "output/ReportPainter.h"
#include "platform/ui/WindowRegistry.h"
#include "preinvoices/ui/PreInvoiceWindows.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/ui/MainWindow.h"
#include "support/ExternalPrograms.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Compared as the whole list of messages shown, so an extra message fails the test as much as a
// missing one.
const QString kNothingPrinted =
    QString::fromUtf8("No se imprimió ningún conduce: el tipo de documento del conduce no tiene impresora ni vista previa.");

// The sample (with its delivery-note type CO, previewed and without a printer) and
// two notes of the cash invoice FC-31: CO-1 with two lines, CO-2 with one; CO-3
// belongs to another invoice. The cashier is no administrator.
class DeliveryNotePrintWindow : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // These codes match the keys of the rows that addNoteLine inserts; with another company or
        // location the searches would not be looking at those notes.
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CurrentUser = "CAJERO";
        // The folder is a new temporary directory for each test, so puertopvta.txt and
        // cambiarprecio.txt exist only where a test writes them.
        s.SettingsFolder = settings.path() + "/";
        dm.AttachMainDatabase(db());
        // Watching the database lets TearDown check that no message appeared while a transaction
        // was open.
        prompt.watch(db());
        addNoteLine(1, 1, 31, "0001", 2);
        addNoteLine(1, 2, 31, "0002", 1);
        addNoteLine(2, 1, 31, "0003", 4);
        addNoteLine(3, 1, 32, "0001", 1);
    }

    void TearDown() override
    {
        // The window goes first because it was built on dm, which works on the database that the
        // base fixture takes down last.
        window.reset();
        // Applies to every test of the suite: a message box inside a transaction would keep it
        // open until the user answers.
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // The printed flag is stored on each line, not once per note, and starts as "N".
    void addNoteLine(int note, int item, int invoice, const QString& article, double quantity)
    {
        db().insert(BaseTable("conduces"), {{"cia_codigo", "01"},
                                            {"loc_codigo", "01"},
                                            {"tdo_codigo", "CO"},
                                            {"con_numero", note},
                                            {"con_item", item},
                                            {"con_fecha", QDate(2026, 12, 14)},
                                            {"hora_add", QTime(10, 15)},
                                            {"tdo_codigo_factura", "FC"},
                                            {"fac_numero", invoice},
                                            {"fac_fecha", QDate(2026, 12, 14)},
                                            {"clt_codigo", "1"},
                                            {"alm_codigo", "01"},
                                            {"tpi_codigo", "01"},
                                            {"art_codigo", article},
                                            {"unm_codigo", "UND"},
                                            {"con_cantidad", quantity},
                                            {"ven_codigo", "01"},
                                            {"con_ind_impreso", "N"}});
    }

    // The window as the quick-access button opens it, its output recorded.
    TFproImprimirConduces& open()
    {
        // The order matters: the outputs are attached before the window is shown, because a
        // handed-over invoice prints at the first activation. Waiting for activation also makes
        // the focus changes in the tests work. A window that closes itself after printing would
        // fail this wait.
        window = std::make_unique<TFproImprimirConduces>(dm);
        attachOutputs(*window);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    // Both callbacks append to the same documents list, so a case that prints and then previews
    // records two. The preview's return value tells the window whether the user printed from it;
    // printFromPreview sets that answer.
    void attachOutputs(TFproImprimirConduces& w)
    {
        w.printReport = [this](const ReportDocument& doc, const QString& printer) {
            printers << printer;
            documents << doc;
        };
        w.previewReport = [this](const ReportDocument& doc) {
            documents << doc;
            ++previews;
            return printFromPreview;
        };
    }

    // The two settings live in different tables: the preview flag belongs to the document type of
    // the company, the printer to that type at one location. An empty printer name means none.
    void setType(const char* previewFlag, const QString& printer)
    {
        db().execute("UPDATE tipos_documentos SET tdo_vista_previa = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {previewFlag, "01", "CO"});
        db().execute("UPDATE secuencia_documentos_loc SET impresora_pordefecto = ? WHERE cia_codigo = ? AND "
                     "loc_codigo = ? AND tdo_codigo = ?",
                     {printer, "01", "01", "CO"});
    }

    // The reprint frame also has an edittdo_codigo. findChild looks at direct children before
    // going deeper, so this returns the window's own edit; the frame's fields are read through
    // frame().
    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    void click(const char* name) { window->findChild<QPushButton*>(name)->click(); }

    // Only the lower number is filled in. The click runs search and output to the end, so flags
    // and recorded documents can be checked straight after it.
    void searchInvoice(const QString& type, const QString& number)
    {
        edit("edittdo_codigo")->setText(type);
        edit("editfad_codigod")->setText(number);
        click("btnBuscar");
    }

    // The printed flag of each note, "1:S 2:N 3:N".
    QString printedFlags()
    {
        QStringList flags;
        // DISTINCT gives one row per note only if all its lines agree. A half-marked CO-1 would
        // show as both "1:N" and "1:S", so "1:S" proves that both of its lines were marked.
        for (const Row& r : db().rows("SELECT DISTINCT con_numero, con_ind_impreso FROM conduces ORDER BY con_numero"))
            flags << QString::number(r.integer("con_numero")) + ":" + (r.flag("con_ind_impreso") ? "S" : "N");
        return flags.join(' ');
    }

    // Inserts a request that is already authorised but not yet used, the state in which a reprint
    // may go ahead.
    void authoriseRequest(int note)
    {
        db().insert(BaseTable("autorizacion_reimpresion"), {{"cia_codigo", "01"},
                                                             {"loc_codigo", "01"},
                                                             {"tdo_codigo", "CO"},
                                                             {"numero_transaccion", note},
                                                             {"solicitado_por", "CAJERO"},
                                                             {"indicador_autorizada", "S"},
                                                             {"indicador_impresa", "N"}});
    }

    // A request counts as unused while indicador_impresa is "N"; printing the note is expected to
    // turn it.
    QStringList unusedRequests()
    {
        QStringList notes;
        for (const Row& r : db().rows("SELECT numero_transaccion FROM autorizacion_reimpresion WHERE "
                                      "indicador_impresa = ? ORDER BY numero_transaccion",
                                      {"N"}))
            notes << QString::number(r.integer("numero_transaccion"));
        return notes;
    }

    QFrame* frame() { return window->findChild<QFrame*>("FrameSolicitudReImpresion1"); }

    // The declaration order is needed: dm is built from s, and the window from dm, so destruction
    // in reverse takes the window first.
    QTemporaryDir settings;
    Session s;
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<TFproImprimirConduces> window;
    QStringList printers;
    QList<ReportDocument> documents;
    int previews = 0;
    bool printFromPreview = false;
};

// The captions follow the company's business type; the window reads line 1 of
// puertopvta.txt as its ticket device ("LPT1" without the file) and whether
// cambiarprecio.txt is there. The reprint frame is there, hidden.
TEST_P(DeliveryNotePrintWindow, CaptionsAndSettingsAtCreation)
{
    struct Case {
        const char* businessType;
        bool files;
        const char* title;
        const char* numberCaption;
        const char* ticketDevice;
        bool priceChange;
    };
    const Case cases[] = {
        {"FERRETERIA", true, "Impresión de Retiros", "Número Retiro", "/dev/usb/lp0", true},
        {"MUEBLERIA", false, "Impresión de Conduces", "Número Conduce", "LPT1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.businessType);
        s.CompanyBusinessType = c.businessType;
        // The cases share one settings folder, so the files of the first case must go before the
        // second checks the values used without them.
        QFile::remove(settings.filePath("puertopvta.txt"));
        QFile::remove(settings.filePath("cambiarprecio.txt"));
        if (c.files) {
            QFile ports(settings.filePath("puertopvta.txt"));
            ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
            // The lines end in CR LF, yet the expected device is "/dev/usb/lp0" alone, so the line
            // end must not become part of the name.
            ports.write("/dev/usb/lp0\r\n\r\n\r\n1\r\n");
            ports.close();
            // Opened for writing and left empty, because only the presence of the file counts.
            QFile price(settings.filePath("cambiarprecio.txt"));
            ASSERT_TRUE(price.open(QIODevice::WriteOnly));
        }
        TFproImprimirConduces& w = open();
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(w.findChild<QLabel*>("lblcon_numero")->text(), QString::fromUtf8(c.numberCaption));
        EXPECT_EQ(w.ticketDevice(), c.ticketDevice);
        EXPECT_EQ(w.priceChangeAllowed(), c.priceChange);
        ASSERT_NE(frame(), nullptr);
        EXPECT_TRUE(frame()->isHidden());
        for (const char* name : {"edittdo_codigo", "editfad_codigod", "editcon_numero", "editFAD_Fechad",
                                 "editFAD_fechah", "editalm_codigo", "editclt_codigo"})
            EXPECT_NE(edit(name), nullptr) << name;
    }
}

// The type's description on leaving the type; the warehouse's, with the message of
// one that does not exist; "Limpiar" empties every edit.
TEST_P(DeliveryNotePrintWindow, FieldExitsAndClear)
{
    open();
    // Moving the focus away is what triggers the lookup, so each step below ends by focusing
    // another edit. The type is entered with key clicks, which shows that "fc" becomes "FC".
    edit("edittdo_codigo")->setFocus();
    QTest::keyClicks(edit("edittdo_codigo"), "fc");
    edit("editalm_codigo")->setFocus();
    EXPECT_EQ(edit("edittdo_codigo")->text(), "FC");
    EXPECT_EQ(edit("editDocumento")->text(), "FACTURA AL CONTADO (EJEMPLO)");
    edit("editalm_codigo")->setText("01");
    edit("editclt_codigo")->setFocus();
    EXPECT_EQ(edit("editAlmacen")->text(), "ALMACEN DE EJEMPLO");
    // The focus has to return to the warehouse first; otherwise there would be no second exit to
    // look up "99".
    edit("editalm_codigo")->setFocus();
    edit("editalm_codigo")->setText("99");
    edit("editclt_codigo")->setFocus();
    EXPECT_TRUE(prompt.contains(QString::fromUtf8("Almacén no encontrado")));

    click("btnLimpiar");
    // The descriptions are included: a code cleared without its description would leave a stale
    // name on screen.
    for (const char* name : {"edittdo_codigo", "editDocumento", "editalm_codigo", "editAlmacen"})
        EXPECT_EQ(edit(name)->text(), "") << name;
}

// Where the report of a first print goes, and which prints mark the notes: the
// type's printer unless "Vista Previa" is ticked, then the preview when the type
// asks for it; a preview closed unprinted marks nothing; with neither, nothing is
// output and the window says so.
TEST_P(DeliveryNotePrintWindow, TheReportGoesToThePrinterAndThePreviewTheTypeNames)
{
    struct Case {
        const char* name;
        const char* printer;
        bool ticked;
        const char* previewFlag;
        bool printFromPreview;
        const char* printedTo;
        int previews;
        const char* flags;
        bool nothingPrinted;
    };
    // In the first row the report is printed and then previewed; the notes are marked although the
    // preview was closed unprinted, because the printer already had them. In the third, the tick
    // rules out the printer and the type rules out the preview, so nothing comes out and the
    // message appears. In the last, printedTo is empty because printing from the preview does not
    // go through printReport, yet the notes are marked.
    const Case cases[] = {
        {"printer, then preview", "IMPRESORA CONDUCES", false, "S", false, "IMPRESORA CONDUCES", 1, "1:S 2:S 3:N", false},
        {"printer only", "IMPRESORA CONDUCES", false, "N", false, "IMPRESORA CONDUCES", 0, "1:S 2:S 3:N", false},
        {"ticked, type without preview", "IMPRESORA CONDUCES", true, "N", false, "", 0, "1:N 2:N 3:N", true},
        {"no printer, no preview", "", false, "N", false, "", 0, "1:N 2:N 3:N", true},
        {"preview closed unprinted", "", false, "S", false, "", 1, "1:N 2:N 3:N", false},
        {"printed from the preview", "IMPRESORA CONDUCES", true, "S", true, "", 1, "1:S 2:S 3:N", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have marked the notes, and a marked note would lead to the reprint
        // control instead of a first print.
        db().execute("UPDATE conduces SET con_ind_impreso = ?", {"N"});
        setType(c.previewFlag, c.printer);
        printers.clear();
        documents.clear();
        previews = 0;
        printFromPreview = c.printFromPreview;
        prompt.clear();
        open().findChild<QCheckBox*>("cbVistaPrevia")->setChecked(c.ticked);
        searchInvoice("FC", "31");
        EXPECT_EQ(printers.join(','), c.printedTo);
        EXPECT_EQ(previews, c.previews);
        EXPECT_EQ(printedFlags(), c.flags);
        EXPECT_EQ(prompt.shown, c.nothingPrinted ? QStringList{kNothingPrinted} : QStringList());
        EXPECT_TRUE(window->isVisible()) << "stays open while notes are not made with the invoice";
        if (!documents.isEmpty()) {
            // One document covers both notes: two lines of CO-1 and one of CO-2 make three
            // quantities.
            EXPECT_EQ(documents.first().findAll("dbCon_cantidad").size(), 3) << "the lines of both notes";
            EXPECT_EQ(documents.first().find("lblfac_tipo")->text, "FC-31");
        }
    }
}

// A type that prints on a roll sends one ticket per note to the ticket device named
// on line 1 of puertopvta.txt, marks both notes and shows no report.
TEST_P(DeliveryNotePrintWindow, ARollTypePrintsTheTicketsOnTheDevice)
{
    // The device is an ordinary file in the settings folder, so the bytes sent to it can be read
    // back.
    const QString device = settings.filePath("ticket.txt");
    QFile ports(settings.filePath("puertopvta.txt"));
    ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
    ports.write(device.toLocal8Bit() + "\r\n");
    ports.close();
    db().execute("UPDATE tipos_documentos SET tdo_formato_impresion = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"P", "01", "CO"});
    open();
    searchInvoice("FC", "31");
    EXPECT_TRUE(documents.isEmpty());
    EXPECT_EQ(printedFlags(), "1:S 2:S 3:N");
    QFile ticket(device);
    ASSERT_TRUE(ticket.open(QIODevice::ReadOnly));
    const QByteArray bytes = ticket.readAll();
    // CO-1 and CO-2 each give one heading, however many lines they have; CO-3 belongs to FC-32 and
    // stays out.
    EXPECT_EQ(bytes.count("Conduce#: "), 2) << "one ticket per note";
    EXPECT_TRUE(bytes.contains("Factura#: FC-31"));
}

// A printed note goes out again only through the reprint control: the cashier gets
// the request frame filled for it and nothing prints; "Enviar" records the request
// and closes the window.
TEST_P(DeliveryNotePrintWindow, ASecondPrintByACashierShowsTheRequestFrame)
{
    setType("N", "IMPRESORA CONDUCES");
    open();
    searchInvoice("FC", "31");
    ASSERT_EQ(printedFlags(), "1:S 2:S 3:N");
    // Drops the record of the first print, so that an empty list below means the second search
    // printed nothing.
    printers.clear();

    searchInvoice("FC", "31");
    EXPECT_EQ(printers, QStringList());
    ASSERT_TRUE(frame()->isVisible());
    // A child's geometry is in its parent's coordinates, so covering the window means being equal
    // to its rect(), not to its position on screen.
    EXPECT_EQ(frame()->geometry(), window->rect()) << "the frame covers the window";
    EXPECT_EQ(frame()->findChild<QLineEdit*>("edittdo_codigo")->text(), "CO");
    // Both notes were already printed, but the frame is filled for the first of them, CO-1, and
    // the request recorded below is for that note.
    EXPECT_EQ(frame()->findChild<QLineEdit*>("editNumero")->text(), "1");
    EXPECT_EQ(frame()->findChild<QLineEdit*>("editcliente")->text(), "FC - 31 D/F: 14/12/2026");

    frame()->findChild<QLineEdit*>("editCausa")->setText("Se rompió la copia");
    frame()->findChild<QPushButton*>("btnEnviar")->click();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM autorizacion_reimpresion WHERE tdo_codigo = ? AND "
                          "numero_transaccion = ?",
                          {"CO", 1})
                  .toInt(),
              1);
    EXPECT_FALSE(window->isVisible());
}

// With nothing to output the reprint's authorised requests stay unused; once the
// report reaches the printer, each printed note uses up its own.
TEST_P(DeliveryNotePrintWindow, NothingOutputUsesUpNoRequest)
{
    // Every note starts as printed, so the search goes through the reprint control; the two
    // requests below let CO-1 and CO-2 pass it without the frame.
    db().execute("UPDATE conduces SET con_ind_impreso = ?", {"S"});
    authoriseRequest(1);
    authoriseRequest(2);
    setType("N", "IMPRESORA CONDUCES");
    // The tick excludes the printer and the type has no preview, so the reprint is allowed but has
    // nowhere to go. Using up the requests at this point would cost the user an authorisation
    // without giving a copy.
    open().findChild<QCheckBox*>("cbVistaPrevia")->setChecked(true);
    searchInvoice("FC", "31");
    EXPECT_EQ(prompt.shown, QStringList{kNothingPrinted});
    EXPECT_EQ(unusedRequests(), (QStringList{"1", "2"}));
    EXPECT_TRUE(frame()->isHidden());

    // The same window and the same requests now reach the printer, which shows that the failed
    // attempt left them usable.
    window->findChild<QCheckBox*>("cbVistaPrevia")->setChecked(false);
    searchInvoice("FC", "31");
    EXPECT_EQ(printers, QStringList{"IMPRESORA CONDUCES"});
    EXPECT_EQ(unusedRequests(), QStringList());
}

// The handed-over invoice is searched and printed once, at the first activation;
// the hand-over values are cleared, and bringing the window to the front again
// prints nothing.
TEST_P(DeliveryNotePrintWindow, HandedOverInvoicePrintsOnceAtTheFirstActivation)
{
    setType("N", "IMPRESORA CONDUCES");
    // The hand-over values are set before the window exists, as it picks them up when it is first
    // activated.
    s.PresetDocumentType = "FC";
    s.PresetDocumentNumber = 31;
    open();
    QTest::qWait(20);
    EXPECT_EQ(printers, QStringList{"IMPRESORA CONDUCES"});
    EXPECT_EQ(printedFlags(), "1:S 2:S 3:N");
    EXPECT_EQ(edit("edittdo_codigo")->text(), "FC");
    EXPECT_EQ(edit("editfad_codigod")->text(), "31");
    // A handed-over invoice fills both ends of the number range, so the search is limited to 31.
    EXPECT_EQ(edit("editfad_codigoh")->text(), "31");
    EXPECT_EQ(edit("editDocumento")->text(), "FACTURA AL CONTADO (EJEMPLO)");
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);

    // Another window takes the activation away and then gives it back, producing a real second
    // activation. A repeated search would find the notes already marked and show the request
    // frame, hence the check that it is hidden.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(printers.size(), 1);
    EXPECT_TRUE(frame()->isHidden()) << "no second search asked for a reprint request";
    EXPECT_EQ(prompt.shown, QStringList());
}

// Handed over by the generation of notes: the note's number comes too and only that
// note prints; with notes made with the invoice the window closes after the print.
TEST_P(DeliveryNotePrintWindow, HandedOverNoteClosesTheWindowWhenNotesComeWithTheInvoice)
{
    setType("N", "IMPRESORA CONDUCES");
    s.DeliveryNoteWithInvoice = true;
    s.PresetDocumentType = "FC";
    s.PresetDocumentNumber = 31;
    // Narrows the print to CO-2; FC-31 alone would bring CO-1 as well.
    s.PresetDeliveryNoteNumber = 2;
    // open() is not used here because it waits for an active window, and this one closes itself
    // once it has printed.
    window = std::make_unique<TFproImprimirConduces>(dm);
    attachOutputs(*window);
    window->show();
    window->activateWindow();
    // Lets the event loop deliver the activation, and with it the print and the close, before
    // anything is checked.
    QTest::qWait(50);
    ASSERT_EQ(documents.size(), 1);
    // The single quantity is CO-2's only line; with CO-1 included there would be three.
    EXPECT_EQ(documents.first().findAll("dbCon_cantidad").size(), 1);
    EXPECT_EQ(printedFlags(), "1:N 2:S 3:N");
    EXPECT_EQ(s.PresetDeliveryNoteNumber, 0);
    EXPECT_FALSE(window->isVisible());
}

// Opened empty from the main window's quick-access button, it finds a note by its
// number alone.
TEST_P(DeliveryNotePrintWindow, FromTheQuickAccessButtonItFindsANoteByItsNumber)
{
    db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "ADMIN"},
                                           {"usr_nombre", "ADMINISTRADOR"},
                                           {"cia_codigo", "01"},
                                           {"usr_estado", "A"},
                                           {"usr_ind_administrador", "S"}});
    WindowRegistry registry;
    RegisterPreInvoiceWindows(registry, dm);
    MainWindowHooks hooks;
    // Fills the session as a login would and returns true, so the main window opens without asking
    // for a user. ADMIN replaces the cashier set in SetUp.
    hooks.login = [](Tfdatamodulo& module, QWidget*) {
        Session& session = module.session();
        session.CurrentUser = "ADMIN";
        session.CurrentCompany = "01";
        session.CurrentLocation = "01";
        session.CurrentInventoryType = "01";
        return true;
    };
    auto main = std::make_unique<TFMenuPrincipal>(dm, registry, hooks);
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    ASSERT_TRUE(main->ClickQuickAccess("Imprimir conduce"));
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    // The registry creates the print window and the main window places it in an MDI subwindow, so
    // it has to be fetched from there; the fixture's own window pointer stays null in this test.
    auto* w = qobject_cast<TFproImprimirConduces*>(sub->widget());
    ASSERT_NE(w, nullptr);
    // The outputs can be attached this late because no invoice was handed over, so the activation
    // had nothing to print.
    attachOutputs(*w);
    // The search stops at direct children, which leaves out the edits inside the reprint frame.
    for (QLineEdit* e : w->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    EXPECT_EQ(documents.size(), 0);

    // Neither type nor invoice is given: number 3 alone must lead to CO-3 and its invoice FC-32.
    w->findChild<QLineEdit*>("editcon_numero")->setText("3");
    w->findChild<QPushButton*>("btnBuscar")->click();
    ASSERT_EQ(documents.size(), 1) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(documents.first().find("lblfac_tipo")->text, "FC-32");
    EXPECT_EQ(printedFlags(), "1:N 2:N 3:N") << "the sample previews the note; closed unprinted";
    // Destroys the print window along with the main window while the registry and data module they
    // use still exist; w must not be used after this.
    main.reset();
}

// The report of an invoice with two notes, as PDF: both notes' lines, the walk-in
// customer, the invoice; its first page is kept as a picture when
// QUORBIT_DELIVERY_NOTE_PRINT_SAMPLE names a file.
TEST_P(DeliveryNotePrintWindow, TheReportOfTwoNotesReadsBackFromItsPdf)
{
    // The walk-in customer's details are stored per invoice, so fac_codigo 31 ties this row to the
    // FC-31 printed on the notes.
    db().insert(BaseTable("facturas_clientes_contado"),
                {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 31},
                 {"clt_nombres", "JUAN PEREZ"}, {"clt_apodo", "EL FLACO"}, {"clt_direccion", "CALLE 1, SANTO DOMINGO"},
                 {"clt_telefono", "809-111-1111"}});
    // Only CO-2 gets a comment, so finding it in the PDF shows that the second note's own text is
    // printed too.
    db().execute("UPDATE conduces SET con_comentario = ?, con_direccion = ? WHERE con_numero = ?",
                 {"Entregar en horario de la tarde", "AV. INDEPENDENCIA 10", 2});
    // Preview without printer yields exactly one recorded document, which is then written as the
    // PDF.
    setType("S", "");
    open();
    searchInvoice("FC", "31");
    ASSERT_EQ(documents.size(), 1) << prompt.shown.join(" | ").toStdString();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("conduces.pdf");
    WriteReportPdf(documents.first(), pdf);
    ASSERT_TRUE(QFile::exists(pdf));
    // Without these programs the test is skipped here, after it has checked that the PDF was
    // written.
    if (!HaveProgram("pdftotext") || !HaveProgram("pdftoppm"))
        GTEST_SKIP() << "poppler-utils read the PDF back";
    // PDF text can come back with ligatures, such as a single character for "fi". The
    // compatibility normalisation splits them into plain letters so that the searches below can
    // match.
    const QString text = RunProgram("pdftotext", {"-layout", pdf, "-"}).normalized(QString::NormalizationForm_KC);
    for (const QString& expected :
         {QString("CONDUCE (EJEMPLO)"), QString("JUAN PEREZ APODO: EL FLACO"), QString("FC-31"), QString("4.00"),
          QString("Firma Cliente"), QString("Entregar en horario de la tarde")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // Draws only page 1, at 90 dots per inch. pdftoppm adds the page number to the given prefix,
    // so the picture is found by pattern rather than by a fixed name.
    RunProgram("pdftoppm", {"-r", "90", "-f", "1", "-l", "1", "-png", pdf, dir.filePath("pagina")});
    const QStringList pages = QDir(dir.path()).entryList({"pagina*.png"});
    ASSERT_EQ(pages.size(), 1);
    if (const QByteArray keep = qgetenv("QUORBIT_DELIVERY_NOTE_PRINT_SAMPLE"); !keep.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so the picture of an earlier run is
        // removed first.
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(dir.filePath(pages[0]), QString::fromLocal8Bit(keep));
    }
}

QUORBIT_ON_ALL_ENGINES(DeliveryNotePrintWindow);

}  // namespace
