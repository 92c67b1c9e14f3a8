/*
 * Follows an invoice from its print to its delivery note. The first fixture calls the print flow
 * directly with hooks that record what it opens, once as an ordinary print and once in the reissue
 * mode. The second works through the main window: an invoice is typed, saved and printed with F4,
 * and the note window's output is caught in a list instead of going to a printer. The two sides
 * meet in the session's preset document type and number, which the print flow fills and which are
 * empty again once the note window has taken the invoice. The note setting must therefore be in
 * the session before the print, set directly in the first fixture and read from the billing
 * parameters in the second.
 */
#include "app/SampleMainWindowTest.h"
#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "invoicing/ui/InvoiceGridTyping.h"
#include "invoicing/ui/TFProFacturas.h"
#include "preinvoices/ui/TFproImprimirConduces.h"
#include "platform/Notices.h"
#include "sales/InvoicePrintFlow.h"

#include <QMdiSubWindow>
#include <QTableWidget>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The invoice print flow hands a printed invoice over to the delivery-note printing
// window when notes are made with the invoice, and not while an e-CF is re-sent or
// re-numbered.
class DeliveryNoteHandOver : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the steps below use its db(); TearDown runs the other
        // way round and ends with the base class.
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "CAJERO";
        s.LocationIssuesNcf = true;
        // Set straight in the session, since no main window is opened here to read the billing
        // parameters.
        s.DeliveryNoteWithInvoice = true;
        s.DeliveryNoteDocumentType = "CO";
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        // Turns e-CFs off for every location of company 01, so that the hand-over is tested on its
        // own.
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
    }

    void TearDown() override
    {
        // A message shown inside a transaction would hold it open for as long as the user takes to
        // answer.
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // Must stay above dm: members are built in the order of their declaration, and dm is built
    // from s.
    Session s;
    Tfdatamodulo dm{s, prompt};
};

TEST_P(DeliveryNoteHandOver, ThePrintedInvoiceIsHandedOverOnceOutsideTheReissueModes)
{
    // Each pass saves an invoice of its own, so the second print is the first one of its invoice
    // and the mode alone makes the difference.
    for (const bool reissueMode : {false, true}) {
        SCOPED_TRACE(reissueMode ? "re-send or re-number" : "ordinary print");
        SaleDocument doc = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
        doc.lines = {SampleLine("0001", 2, 250)};
        // The amounts agree with the line: 2 at 250 make 500, and 90 on top gives 590.
        const InvoiceTotals totals{M("500"), M("0"), M("500"), M("90"), M("590"), M("360")};
        Notices notices;
        const qint64 number = SaveInvoice(dm, doc, totals, std::nullopt, notices).number;

        InvoicePrintRequest request;
        request.documentType = "FC";
        request.numberText = QString::number(number);
        request.documentDescription = "FACTURA AL CONTADO (EJEMPLO)";
        request.customerCode = "3";
        request.customerName = "CLIENTE DE EJEMPLO DOS";
        request.currency = "DOP";
        request.dateText = "14/12/2026";
        request.copies = 1;
        request.printType = "NOFISCAL";
        InvoicePrintHooks hooks;
        // Draws nothing and reports true only for a run that does not go to the screen, so the
        // flow can take the invoice as printed without a printer.
        hooks.runLayout = [](const QString&, const InvoicePrintSettings& settings) {
            return LayoutRun{!settings.toScreen};
        };
        QList<QPair<QString, qint64>> opened;
        hooks.openDeliveryNotes = [&](const QString& type, qint64 invoice) { opened << qMakePair(type, invoice); };
        PrintInvoice(dm, PlanInvoicePrint(dm, request, InvoicePrintPolicy::StandardInvoice(reissueMode)), hooks);
        if (reissueMode) {
            // Only the hook is looked at here, because the presets in the session are still filled
            // from the first pass.
            EXPECT_TRUE(opened.isEmpty());
        } else {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.first(), qMakePair(QString("FC"), number));
            // The hook opens no window that would take the presets, so they can still be read
            // after the print.
            EXPECT_EQ(s.PresetDocumentType, "FC");
            EXPECT_EQ(s.PresetDocumentNumber, number);
        }
    }
}

// A TEST_P suite runs nothing until it is instantiated, which this line does.
QUORBIT_ON_ALL_ENGINES(DeliveryNoteHandOver);

// On a copy of the sample whose billing parameters make delivery notes with the
// invoice: an invoice typed, saved and printed in the invoice window makes its note,
// and the delivery-note window opens on that invoice and prints the note.
class DeliveryNoteLife : public SampleMainWindowTest {
protected:
    void SetUp() override
    {
        SampleMainWindowTest::SetUp();
        // Written to the database and not to the session, because the main window's activation
        // reads it from there; it has to come before that.
        db().execute("UPDATE parametros_fac SET par_sf_conduce = ? WHERE cia_codigo = ?", {"S", "01"});
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
        // The administrator sells for cash and on credit at the sample's location.
        db().insert(BaseTable("usuarios_localidades"), Row{{"usr_codigo", "ADMIN"},
                                                            {"cia_codigo", "01"},
                                                            {"loc_codigo", "01"},
                                                            {"usr_factura_contado", "S"},
                                                            {"usr_factura_credito", "S"},
                                                            {"usr_recibo_ingreso", "S"},
                                                            {"usr_recibo_inicial", "S"}});
        // The note window's preview, recorded and printed from.
        registry.remove("TFproImprimirConduces");
        // The real window class under its usual name, with both outputs caught: a direct print and
        // a preview each add one document to notes, so its size counts either way. The preview's
        // true tells the window that it was printed from.
        registry.add("TFproImprimirConduces", [this](QWidget* parent) -> QWidget* {
            auto* w = new TFproImprimirConduces(dm, parent);
            w->printReport = [this](const ReportDocument& doc, const QString&) { notes << doc; };
            w->previewReport = [this](const ReportDocument& doc) {
                notes << doc;
                return true;
            };
            noteWindow = w;
            return w;
        });
    }

    QList<ReportDocument> notes;
    // Becomes null by itself when the window is deleted, so a test can still ask about it after it
    // closed.
    QPointer<TFproImprimirConduces> noteWindow;
};

TEST_P(DeliveryNoteLife, AnInvoicesFirstPrintOpensTheNoteWindowWhichPrintsItsNote)
{
    TFMenuPrincipal& main = openMainWindow();
    // The billing parameters are read again at the main window's activation.
    main.FormActivate();
    // Stops here if the parameters did not reach the session; otherwise the test would fail much
    // later, for want of a note.
    ASSERT_TRUE(s.DeliveryNoteWithInvoice);
    ASSERT_EQ(s.DeliveryNoteDocumentType, "CO");
    auto* invoice = qobject_cast<TFProFacturas*>(main.OpenChildWindow("TFProFacturas"));
    ASSERT_NE(invoice, nullptr);
    shown = invoice;
    // Lets the print go on where the test machine has no printer.
    invoice->setPrinterCheck([] { return true; });
    invoice->setLayoutRunner([](const QString&, const InvoicePrintSettings& settings) {
        return LayoutRun{!settings.toScreen};
    });
    auto* sg = invoice->findChild<QTableWidget*>("sgDetalle");
    TypeInvoiceLine(sg, {"01", "0001", "2"});
    button("btnGrabar")->click();
    const QString number = edit("editfac_codigo")->text();
    // An empty number means that the save was refused, and the messages shown then say why.
    ASSERT_FALSE(number.isEmpty()) << prompt.shown.join(" | ").toStdString();
    // Drops what the save showed, so the check after F4 sees only the messages of the print.
    prompt.clear();

    QTest::keyClick(sg, Qt::Key_F4);
    // Keeps the event loop running for a moment, so that work queued by the print and the opening
    // note window is done before the checks.
    QTest::qWait(50);
    EXPECT_EQ(prompt.shown, QStringList());
    ASSERT_EQ(notes.size(), 1) << "the note window printed the invoice's note";
    // Type and number joined by a hyphen: type FC and number 12 would read FC-12.
    EXPECT_EQ(notes.first().find("lblfac_tipo")->text, edit("editTdo_codigo")->text() + "-" + number);
    EXPECT_EQ(notes.first().find("dbArt_codigo")->text, "0001");
    // The note is found by its invoice's number and must be marked as printed in the database too,
    // not just handed to the printer.
    EXPECT_EQ(db().scalar("SELECT con_ind_impreso FROM conduces WHERE fac_numero = ?", {number.toLongLong()})
                  .toString(),
              "S");
    QTest::qWait(20);
    // Closing may delete the window or only hide it; either will do.
    EXPECT_TRUE(noteWindow.isNull() || !noteWindow->isVisible()) << "closes after the print";
}

// The note window already open (its quick-access button, empty) when an invoice's
// first print hands the invoice over: brought to the front, it takes the invoice then
// and prints its note, and the session keeps nothing for the next window.
TEST_P(DeliveryNoteLife, TheNoteWindowAlreadyOpenTakesTheInvoiceHandedOverLater)
{
    TFMenuPrincipal& main = openMainWindow();
    main.FormActivate();
    ASSERT_NE(qobject_cast<TFproImprimirConduces*>(main.OpenChildWindow("TFproImprimirConduces")), nullptr);
    ASSERT_FALSE(noteWindow.isNull());
    // Gives the window time for any print it might have queued, without which an empty list would
    // prove little.
    QTest::qWait(20);
    EXPECT_TRUE(notes.isEmpty()) << "opened empty, it prints nothing";

    auto* invoice = qobject_cast<TFProFacturas*>(main.OpenChildWindow("TFProFacturas"));
    ASSERT_NE(invoice, nullptr);
    shown = invoice;
    invoice->setPrinterCheck([] { return true; });
    invoice->setLayoutRunner([](const QString&, const InvoicePrintSettings& settings) {
        return LayoutRun{!settings.toScreen};
    });
    auto* sg = invoice->findChild<QTableWidget*>("sgDetalle");
    TypeInvoiceLine(sg, {"01", "0001", "2"});
    button("btnGrabar")->click();
    const QString number = edit("editfac_codigo")->text();
    ASSERT_FALSE(number.isEmpty()) << prompt.shown.join(" | ").toStdString();
    prompt.clear();

    QTest::keyClick(sg, Qt::Key_F4);
    QTest::qWait(50);
    EXPECT_EQ(prompt.shown, QStringList());
    // Exactly one: the window must neither miss the invoice nor print its note a second time when
    // it is brought to the front.
    ASSERT_EQ(notes.size(), 1) << "the open note window took the invoice and printed its note";
    EXPECT_EQ(notes.first().find("lblfac_tipo")->text, edit("editTdo_codigo")->text() + "-" + number);
    // Values left here would be taken up by the next note window opened, which would then start on
    // this invoice again.
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);
    EXPECT_EQ(s.PresetDeliveryNoteNumber, 0);
}

QUORBIT_ON_ALL_ENGINES(DeliveryNoteLife);

}  // namespace
