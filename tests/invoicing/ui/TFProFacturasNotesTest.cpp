/*
 * Prints the receipt and the two notes of a credit invoice from the invoice screen and checks what
 * comes out. saveCreditInvoice() stores the invoice and posts it on request, open() calls it up in
 * a window, and the buttons then hand their reports to a callback that collects them in shown and
 * shownMaximised. The first test turns those reports into PDFs and reads them back with outside
 * programs where these are installed; the second checks the messages when there is nothing to
 * print.
 */
#include "invoicing/ui/TFProFacturas.h"

#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "output/ReportPainter.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "session/DataModule.h"
#include "posting/InvoicePosting.h"
#include "schema/SampleTemplates.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace quorbit;
using namespace quorbit::test;

namespace {

bool haveProgram(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// Returns standard output only, so a program that does not start gives an empty string. NFKC
// normalization splits ligatures such as "ﬁ" into plain letters, which lets the text searches
// match.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// "612 x 936" of pdfinfo's "Page size:" line.
QString PageSize(const QString& pdf)
{
    // mid(10) drops the ten characters of "Page size:", and section() keeps the first three words,
    // so "612 x 936 pts" becomes "612 x 936".
    for (const QString& line : run("pdfinfo", {pdf}).split('\n'))
        if (line.startsWith("Page size:"))
            return line.mid(10).trimmed().section(' ', 0, 2);
    return {};
}

// The sample company with its note templates in a fixed folder of its own, and a
// credit invoice FT 15 of customer 2 on instalments with a 280.00 down payment,
// saved and posted as its first print does.
class InvoiceScreenNotes : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        previousHome = qgetenv("QUORBIT_HOME");
        // Set before the templates are written, so that they and the notes made later go to this
        // test's temporary folder. The variable belongs to the whole process, hence the old value
        // kept for TearDown().
        qputenv("QUORBIT_HOME", home.path().toLocal8Bit());
        WriteSampleTemplates(FixedFolderPath("files"));
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.LocationIssuesNcf = true;
        // The folder carries its own trailing slash. The page height file of the first test is
        // written here too.
        s.SettingsFolder = home.path() + '/';
        dm.AttachMainDatabase(db());
        db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "01", "FT"});
        // The last number used becomes 14, so the invoice saved next is FT 15, the number in the
        // expected file names.
        db().execute("UPDATE secuencia_documentos_loc SET tdo_secuencia = ? WHERE tdo_codigo = ?", {14, "FT"});
    }
    void TearDown() override
    {
        qputenv("QUORBIT_HOME", previousHome);
        DatabaseTest::TearDown();
    }

    qint64 saveCreditInvoice(bool post)
    {
        SaleDocument doc = SampleCreditInvoiceOnInstalments("2", "CLIENTE DE EJEMPLO UNO", "", "E32");
        Notices notices;
        const qint64 number = SaveInvoice(dm, doc, SampleCreditInvoiceTotals(), std::nullopt, notices).number;
        // Without this step the invoice stays saved but unposted, the state the second test needs
        // for its refusal.
        if (post) {
            Transaction tx(db());
            PostInvoice(dm, "FT", number);
            tx.commit();
        }
        return number;
    }

    std::unique_ptr<TFProFacturas> open(qint64 number)
    {
        auto w = std::make_unique<TFProFacturas>(dm);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // Installed before a button is pressed, so reports are collected and not displayed. The
        // callback writes to the fixture's lists, where the same index in both belongs to one
        // report.
        w->setReportOutput([this](const ReportDocument& doc, bool maximised) {
            shown.push_back(doc);
            shownMaximised.push_back(maximised);
        });
        QLineEdit* type = edit(w.get(), "editTdo_codigo");
        type->setFocus();
        type->setText("FT");
        QLineEdit* box = edit(w.get(), "editfac_codigo");
        // The type is filled in first, because leaving the number box is what calls the invoice up
        // and the number alone does not identify it.
        box->setFocus();
        box->setText(QString::number(number));
        edit(w.get(), "editfac_concepto")->setFocus();
        prompt.clear();
        return w;
    }

    QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    void click(QWidget* w, const char* name)
    {
        QPushButton* button = w->findChild<QPushButton*>(QString::fromLatin1(name));
        // click() on a disabled button does nothing and reports nothing, so the state is checked
        // first.
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }

    // Keeps a copy of the PDF where an environment variable says (docs/ shows its first page).
    void keep(const QString& pdf, const char* variable)
    {
        if (const QByteArray path = qgetenv(variable); !path.isEmpty()) {
            // QFile::copy() does not overwrite an existing file.
            QFile::remove(QString::fromLocal8Bit(path));
            QFile::copy(pdf, QString::fromLocal8Bit(path));
        }
    }

    QTemporaryDir home;
    QByteArray previousHome;
    Session s;
    // Must stay declared after s, since members are built in order of declaration and this one
    // takes s.
    Tfdatamodulo dm{s, prompt};
    QList<ReportDocument> shown;
    QList<bool> shownMaximised;
};

// Set QUORBIT_RECEIPT_SAMPLE and QUORBIT_NOTE_SAMPLE to keep the PDFs.
TEST_P(InvoiceScreenNotes, TheReceiptAndBothNotesOfACreditInvoicePrint)
{
    const qint64 number = saveCreditInvoice(true);
    ASSERT_EQ(number, 15);
    auto w = open(number);

    click(w.get(), "btnRecibo");
    ASSERT_EQ(prompt.shown, QStringList());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].name, "Recibo AN-1");
    // The layouts are told apart by a control looked up in each: dbCxc_Codigo2 for ppReport2,
    // lblConcepto2 for repRecibo.
    EXPECT_NE(shown[0].find("dbCxc_Codigo2"), nullptr) << "ppReport2";
    EXPECT_TRUE(shownMaximised[0]);
    const QString receipt = home.filePath("recibo.pdf");
    WriteReportPdf(shown[0], receipt);
    keep(receipt, "QUORBIT_RECEIPT_SAMPLE");

    // Changed while the screen is open: the next click must already pick the other layout. The
    // name stays "Recibo AN-1", so printing again makes no second receipt.
    db().execute("UPDATE parametros_fac SET par_formato_factura_cr = ? WHERE cia_codigo = ?", {"P", "01"});
    click(w.get(), "btnRecibo");
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].name, "Recibo AN-1");
    EXPECT_NE(shown[1].find("lblConcepto2"), nullptr) << "repRecibo";
    EXPECT_FALSE(shownMaximised[1]);

    click(w.get(), "btnPagare");
    ASSERT_EQ(prompt.shown, QStringList());
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2].name, "Pagaré FT-15");
    EXPECT_TRUE(shownMaximised[2]);
    const QString note = FixedFolderPath("documentos/pagare notarialFT-15.rtf");
    EXPECT_EQ(w->promissoryNoteFile(), note);
    EXPECT_TRUE(QFile::exists(note));
    const QString notePdf = home.filePath("pagare.pdf");
    WriteReportPdf(shown[2], notePdf);
    keep(notePdf, "QUORBIT_NOTE_SAMPLE");
    w.reset();

    // A second screen reads the page height at its creation: 14 inches now.
    QFile config(home.filePath("pagarenotarialconfig.txt"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // PDF sizes are in points, 72 to the inch: 14 inches give the 1008 expected for the second
    // note, while the first, made without this file, is 936 high, or 13 inches.
    config.write("14\r\n");
    config.close();
    auto second = open(number);
    click(second.get(), "BitBtn1");
    ASSERT_EQ(prompt.shown, QStringList());
    ASSERT_EQ(shown.size(), 4);
    EXPECT_TRUE(QFile::exists(FixedFolderPath("documentos/venta condicional FT-15.rtf")));
    const QString salePdf = home.filePath("venta.pdf");
    WriteReportPdf(shown[3], salePdf);

    // Placed last, so that a machine without these programs still runs the checks above and skips
    // only the reading of the PDFs.
    if (!haveProgram("pdftotext") || !haveProgram("pdfinfo"))
        GTEST_SKIP() << "poppler-utils reads the PDFs back";
    // -layout pads the text with spaces to keep its columns; simplified() reduces each run to one,
    // so the phrases below can match.
    const QString text = run("pdftotext", {"-layout", receipt, "-"}).simplified();
    EXPECT_TRUE(text.contains("la suma de: DOSCIENTOS OCHENTA PESOS CON 00/100 RD$ 280.00"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Pago de inicial para la factura No. 15")) << text.toStdString();
    EXPECT_EQ(PageSize(notePdf), "612 x 936");
    EXPECT_EQ(PageSize(salePdf), "612 x 1008");
    const QString noteText = run("pdftotext", {notePdf, "-"}).simplified();
    EXPECT_TRUE(noteText.contains("CLIENTE DE EJEMPLO UNO")) << noteText.toStdString();
    EXPECT_TRUE(noteText.contains("1,180.00")) << noteText.toStdString();
    EXPECT_FALSE(noteText.contains("@")) << noteText.toStdString();
}

TEST_P(InvoiceScreenNotes, NotesAndReceiptsThatCannotPrintSayWhy)
{
    // Saved but not yet printed: still waiting for its posting, no receivables yet.
    const qint64 number = saveCreditInvoice(false);
    auto w = open(number);
    click(w.get(), "btnPagare");
    ASSERT_EQ(prompt.shown.size(), 1);
    // Looks only for the stem "imprim", in either case, so the rest of the wording may change.
    EXPECT_TRUE(prompt.shown[0].contains("imprim", Qt::CaseInsensitive)) << prompt.shown[0].toStdString();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(QFile::exists(FixedFolderPath("documentos/pagare notarialFT-15.rtf")));

    // No financing row: no receipt.
    db().execute("DELETE FROM facturas_desglose WHERE tdo_codigo = ? AND fac_codigo = ?", {"FT", number});
    prompt.clear();
    // The screen was opened before the row was deleted, so the refusal shows that the button reads
    // the table when pressed.
    click(w.get(), "btnRecibo");
    EXPECT_EQ(prompt.shown, QStringList({"Documento no encontrado. Por favor verifíque.!"}));
    EXPECT_TRUE(shown.isEmpty());
}

QUORBIT_ON_ALL_ENGINES(InvoiceScreenNotes);

}  // namespace
