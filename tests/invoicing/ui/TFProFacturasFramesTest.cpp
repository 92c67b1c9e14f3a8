/*
 * Drives the invoice window through its two embedded frames, the attached documents and the sale
 * agreement, and checks what each shows, stores and hands back. The fixture fills the session,
 * attaches the main database and a second, empty one for documents, then opens and activates the
 * window. Tests fill boxes by object name, press buttons or call the handlers directly, and
 * compare the scripted prompt's messages with exact lists. The agreement is also read back through
 * the window's document().
 */
#include "invoicing/ui/TFProFacturas.h"

#include "invoicing/ui/Tframeacuerdoventa.h"
#include "session/DataModule.h"
#include "session/ui/Tframedocumentos.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The invoice screen over the sample database (a new cash invoice FC for customer 1
// once activated), with an empty documents database beside it.
class InvoiceFrames : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The session is filled before the window is built further down, so the screen starts with
        // this company, location and currency.
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        // Uses the same engine parameter as the main database but no contents, so a table found
        // here later must have been created during the test.
        documents = std::make_unique<TestDatabase>(GetParam(), Contents::Empty);
        prompt.watch(documents->db());
        dm.AttachDocumentsDatabase(documents->db());
        w = std::make_unique<TFProFacturas>(dm);
        w->show();
        w->activateWindow();
        // Focus checks depend on this: QApplication::focusWidget() is null while no window of the
        // application is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // Drops whatever opening the screen showed, since the tests compare the whole list of
        // messages.
        prompt.clear();
    }

    void TearDown() override
    {
        // The window goes first, while the data module and both databases it works with still
        // exist; the documents database is unwatched before it is destroyed.
        w.reset();
        prompt.unwatch(documents->db());
        documents.reset();
        DatabaseTest::TearDown();
    }

    QLineEdit* edit(const char* name) { return w->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) { return w->findChild<QPushButton*>(name); }
    QLineEdit* agreementEdit(const char* name) { return w->frameacuerdo()->findChild<QLineEdit*>(name); }

    // Declared before dm, which is constructed from it; members are destroyed in reverse order, so
    // the session outlives the data module.
    Session s;
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<TestDatabase> documents;
    std::unique_ptr<TFProFacturas> w;
};

TEST_P(InvoiceFrames, TheDocumentsButtonOnAnUnsavedInvoiceOnlyShowsItsMessage)
{
    ASSERT_NE(w->framedocumento(), nullptr);
    EXPECT_EQ(w->framedocumento()->objectName(), "framedocumento");
    EXPECT_FALSE(w->framedocumento()->isVisible());
    // Starts the focus on another box, so finding it on editTdo_codigo afterwards proves that the
    // click moved it.
    edit("editclt_codigo")->setFocus();
    button("SpeedButton1")->click();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Antes de continuar, debe digitar un número de transacción."});
    EXPECT_FALSE(w->framedocumento()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), edit("editTdo_codigo"));
    EXPECT_FALSE(documents->db().tableExists("documento_adjunto")) << "the documents database is not touched";
}

TEST_P(InvoiceFrames, APdfAttachedToASavedInvoiceIsListedAndOpenedAgain)
{
    QTemporaryDir files;
    QFile pdf(files.filePath("pagare.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4 pagare");
    // Closing flushes the bytes to disk before the frame gets the file's path.
    pdf.close();
    Tframedocumentos* frame = w->framedocumento();
    QStringList opened;
    // Stands in for the file dialog, as the next lambda does for the desktop's opener. Both
    // capture locals by reference while the window lives until TearDown, so neither may run after
    // the test body ends.
    frame->setFileChooser([&] { return pdf.fileName(); });
    frame->setUrlOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });

    // The number is what differs from the previous test, where the same button only showed its
    // message.
    edit("editfac_codigo")->setText("7");
    button("SpeedButton1")->click();
    EXPECT_TRUE(prompt.shown.isEmpty());
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->aCompania, "01");
    EXPECT_EQ(frame->aLocalidad, "01");
    EXPECT_EQ(frame->aTipo, "FC");
    EXPECT_EQ(frame->aNumero, "7");
    frame->findChild<QPushButton*>("btnnuevo")->click();
    frame->findChild<QPushButton*>("btnguardar")->click();
    frame->findChild<QPushButton*>("btncerrar")->click();
    EXPECT_FALSE(frame->isVisible());

    // Another invoice has none; the first one lists its PDF again and opens it.
    edit("editfac_codigo")->setText("8");
    // Going to 8 and back to 7 shows that the list follows the invoice number and is not left over
    // from the save.
    button("SpeedButton1")->click();
    EXPECT_TRUE(frame->documents().isEmpty());
    edit("editfac_codigo")->setText("7");
    button("SpeedButton1")->click();
    // Stops the test here if the list is empty, because the next lines index its first element.
    ASSERT_EQ(frame->documents().size(), 1);
    EXPECT_EQ(frame->documents()[0].nombre_archivo, "pagare.pdf");
    EXPECT_EQ(frame->findChild<QTableWidget*>("DBGrid1")->item(0, 0)->text(), "pagare.pdf");
    frame->findChild<QPushButton*>("btnver")->click();
    ASSERT_EQ(opened.size(), 1);
    QFile written(opened[0]);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Compares contents rather than paths, so it does not matter where the opened file lies.
    EXPECT_EQ(written.readAll(), QByteArray("%PDF-1.4 pagare"));
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(InvoiceFrames, TheAgreementOpensForACustomerWithLinesAndTravelsWithTheDocument)
{
    Tframeacuerdoventa* frame = w->frameacuerdo();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isVisible());

    // No lines yet.
    button("BitBtn6")->click();
    EXPECT_EQ(prompt.shown,
              QStringList{"STOP!!! Antes de definir el acuerdo, debe digitar todos los productos de la factura."});
    EXPECT_FALSE(frame->isVisible());

    // No customer.
    InvoiceTotals totals;
    // A net total handed straight to the window takes the place of typed lines: with 1000 the
    // button gets past the products message and reaches the customer check.
    totals.net = Money::fromWhole(1000);
    w->showTotals(totals);
    edit("editclt_codigo")->clear();
    prompt.clear();
    w->BitBtn6Click();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Antes debe elegir el cliente."});
    EXPECT_EQ(QApplication::focusWidget(), edit("editclt_codigo"));
    EXPECT_FALSE(frame->isVisible());

    edit("editclt_codigo")->setText("1");
    prompt.clear();
    w->BitBtn6Click();
    EXPECT_TRUE(prompt.shown.isEmpty());
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(agreementEdit("editmonto")->text(), "1,000.00");
    // Document type and dash with nothing after it, as this invoice has no number yet.
    EXPECT_EQ(agreementEdit("editfactura")->text(), "FC-");
    EXPECT_EQ(agreementEdit("editfecha")->text(), edit("editfac_fecha")->text());

    agreementEdit("editdias")->setText("30");
    // Setting text from code moves no focus, so the exit handler is called by hand.
    frame->editdiasExit();
    frame->findChild<QPlainTextEdit*>("memdetalle")->setPlainText("Paga en 30 días");
    w->frameacuerdoBitBtn2Click();
    EXPECT_FALSE(frame->isVisible());
    const SaleAgreementTerms terms = w->document().agreement;
    EXPECT_EQ(terms.days, 30);
    // Counted from the database server's date, not the local clock, which could be on another day.
    EXPECT_EQ(terms.due, db().serverDate().addDays(30));
    EXPECT_EQ(terms.detail, "Paga en 30 días");
    EXPECT_EQ(terms.amount, Money::fromWhole(1000));
    EXPECT_EQ(terms.ceiling, Money::fromWhole(1000));

    // A header exit reads and shows the document again: the agreement stays.
    w->editcpa_codigoExit();
    EXPECT_EQ(agreementEdit("editdias")->text(), "30");
    EXPECT_EQ(w->document().agreement.detail, "Paga en 30 días");

    // "Cerrar" drops the days and hides the frame.
    w->BitBtn6Click();
    ASSERT_TRUE(frame->isVisible());
    w->frameacuerdoBitBtn1Click();
    EXPECT_FALSE(frame->isVisible());
    // The 30 days accepted earlier return to 0, while the amount keeps its 1000.
    EXPECT_EQ(w->document().agreement.days, 0);
    EXPECT_EQ(w->document().agreement.amount, Money::fromWhole(1000));

    // The clear empties the frame.
    w->btnLimpiarClick();
    for (const char* name : {"editdias", "editvence", "editfactura", "editmonto"})
        EXPECT_EQ(agreementEdit(name)->text(), "") << name;
    EXPECT_EQ(frame->findChild<QPlainTextEdit*>("memdetalle")->toPlainText(), "");
    // A default Money, where the ceiling was 1000 after the agreement was accepted.
    EXPECT_EQ(w->document().agreement.ceiling, Money());
}

// TEST_P bodies need an instantiation to run; its parameter is the engine that SetUp reads with
// GetParam().
QUORBIT_ON_ALL_ENGINES(InvoiceFrames);

}  // namespace
