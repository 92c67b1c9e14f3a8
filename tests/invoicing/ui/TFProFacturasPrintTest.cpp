#include "invoicing/ui/TFProFacturas.h"

#include "invoicing/ui/InvoiceGridTyping.h"
#include "platform/Errors.h"
#include "session/DataModule.h"
#include "support/SmtpDouble.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample database: a cash invoice FC of 2 x 0001 typed and saved (pending: its
// type posts at its first print on the letter layout), then F4 in the grid.
class InvoiceScreenPrint : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        // The e-CF issue has tests of its own; here the location prints without it.
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    std::unique_ptr<TFProFacturas> openSaved()
    {
        auto w = std::make_unique<TFProFacturas>(dm);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        grid = w->findChild<QTableWidget*>("sgDetalle");
        TypeInvoiceLine(grid, {"01", "0001", "2"});
        w->findChild<QPushButton*>("btnGrabar")->click();
        EXPECT_FALSE(w->findChild<QLineEdit*>("editfac_codigo")->text().isEmpty())
            << prompt.shown.join(" | ").toStdString();
        prompt.clear();
        return w;
    }

    QString invoiceColumn(const char* column, const QString& number = "1")
    {
        return db()
            .scalar(QStringLiteral("SELECT %1 FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?")
                        .arg(QString::fromLatin1(column)),
                    {"FC", number.toLongLong()})
            .toString()
            .trimmed();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTableWidget* grid = nullptr;
};

struct PrintCase {
    const char* name;
    bool printer;       // a printer can take the invoice
    bool preview;       // "V.P." checked
    const char* fails;  // the layout's failure; null: it runs
    QStringList runs;   // the layouts run
    QStringList shown;  // the messages
    const char* state;  // fac_estado after F4
    const char* printed;  // fac_ind_impresa after F4
};

class InvoiceScreenPrintCases : public InvoiceScreenPrint {
protected:
    static const PrintCase kCases[];
};

const PrintCase InvoiceScreenPrintCases::kCases[] = {
    {"no printer: nothing posted, the user told how to see it", false, false, nullptr, {},
     {"No hay una impresora disponible. Marque V.P. para ver la factura en pantalla."}, "P", "N"},
    {"no printer, preview: the preview needs none", false, true, nullptr, {"ppReport1 (preview)"}, {}, "A", "N"},
    {"printer: posted and printed", true, false, nullptr, {"ppReport1"}, {}, "A", "S"},
    {"the print fails after the posting: what was done, then why", true, false, "No hay una impresora predeterminada.",
     {"ppReport1"},
     {"La factura FC-1 fue registrada, pero no se pudo imprimir: No hay una impresora predeterminada."}, "A", "N"},
};

TEST_P(InvoiceScreenPrintCases, F4WithAndWithoutAPrinter)
{
    for (const PrintCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case saves an invoice of its own: FC-1, FC-2, ... on a screen that
        // shows no earlier one.
        s.PresetDocumentType.clear();
        s.PresetDocumentNumber = 0;
        auto w = openSaved();
        const QString number = w->findChild<QLineEdit*>("editfac_codigo")->text();
        QStringList runs;
        w->setPrinterCheck([&c] { return c.printer; });
        w->setLayoutRunner([&runs, &c](const QString& layout, const InvoicePrintSettings& settings) {
            runs << layout + (settings.toScreen ? " (preview)" : "");
            if (c.fails)
                throw UserError(QString::fromLatin1(c.fails));
            return LayoutRun{!settings.toScreen};
        });
        w->findChild<QCheckBox*>("chkVistaPrevia")->setChecked(c.preview);
        QTest::keyClick(grid, Qt::Key_F4);

        EXPECT_EQ(runs, c.runs);
        QStringList shown;
        for (const QString& text : c.shown)
            shown << QString(text).replace("FC-1", "FC-" + number);
        EXPECT_EQ(prompt.shown, shown);
        EXPECT_EQ(invoiceColumn("fac_estado", number), c.state);
        EXPECT_EQ(invoiceColumn("fac_ind_impresa", number), c.printed);
        // A posted invoice is not saved again.
        EXPECT_EQ(w->findChild<QPushButton*>("btnGrabar")->isEnabled(), QString::fromLatin1(c.state) == "P");
        prompt.clear();
    }
}

// "Copias" is a count: a text that is none is refused when the box is left, the cursor
// back in it, and the print with it prints nothing and leaves the invoice pending; a
// count typed prints.
TEST_P(InvoiceScreenPrint, TheCopiesAreACountReadWhenTheBoxIsLeftAndAtThePrint)
{
    auto w = openSaved();
    QStringList runs;
    w->setPrinterCheck([] { return true; });
    w->setLayoutRunner([&runs](const QString& layout, const InvoicePrintSettings&) {
        runs << layout;
        return LayoutRun{true};
    });
    auto* copies = w->findChild<QLineEdit*>("editcopias");
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"1,0", "'1,0' no es un número válido."},
        {"1e2", "'1e2' no es un número válido."},
        {"2.5", "'2.5' no es un número entero válido."},
        {"-1", "'-1' no es un número entero válido."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        copies->setFocus();
        copies->setText(QString::fromLatin1(c.typed));
        prompt.clear();
        grid->setFocus();
        EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.shown)});
        EXPECT_EQ(QApplication::focusWidget(), copies);
        prompt.clear();
        w->btnImprimirClick();
        EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.shown)});
        EXPECT_EQ(QApplication::focusWidget(), copies);
        EXPECT_EQ(runs, QStringList());
        EXPECT_EQ(invoiceColumn("fac_estado"), "P");
    }
    copies->setText(" 1,000 ");
    prompt.clear();
    grid->setFocus();
    EXPECT_EQ(prompt.shown, QStringList());
    copies->setText("1");
    w->btnImprimirClick();
    EXPECT_EQ(runs, QStringList{"ppReport1"}) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(invoiceColumn("fac_estado"), "A");
}

// The screen's own printer check and layouts on this machine: without a printer F4
// posts nothing and says what to do.
TEST_P(InvoiceScreenPrint, F4OnAMachineWithoutAPrinterPostsNothing)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    auto w = openSaved();
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(prompt.shown,
              QStringList{"No hay una impresora disponible. Marque V.P. para ver la factura en pantalla."});
    EXPECT_EQ(invoiceColumn("fac_estado"), "P");
    EXPECT_TRUE(w->findChild<QPushButton*>("btnGrabar")->isEnabled());
}

// "V.P.": the preview window, and the PDF its print button writes, are named after
// the invoice.
TEST_P(InvoiceScreenPrint, ThePreviewIsNamedAfterTheInvoice)
{
    auto w = openSaved();
    w->findChild<QCheckBox*>("chkVistaPrevia")->setChecked(true);
    QString title, docName, pdfName = "Factura FC-1.pdf";
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
            title = preview->windowTitle();
            docName = preview->printer()->docName();
            // Without a printer its print button writes a PDF of that name.
            if (preview->printer()->outputFormat() == QPrinter::PdfFormat)
                pdfName = QFileInfo(preview->printer()->outputFileName()).fileName();
            preview->reject();
        }
    });
    poll.start();
    QTest::keyClick(grid, Qt::Key_F4);
    poll.stop();
    EXPECT_EQ(title, "Factura FC-1") << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(docName, "Factura FC-1");
    EXPECT_EQ(pdfName, "Factura FC-1.pdf");
    EXPECT_EQ(invoiceColumn("fac_estado"), "A");
}

// At an e-CF location, an issue that signs nothing (here the location has no working
// environment: the issue says so) stops F4: nothing is output and the invoice is not
// marked printed, so that its next print issues it again.
TEST_P(InvoiceScreenPrint, F4PrintsNothingWhenTheIssueSignedNothing)
{
    db().execute("UPDATE localidades SET par_loc_ecf = ?, ambientetrabajo = ? WHERE cia_codigo = ?", {"S", "", "01"});
    auto w = openSaved();
    QStringList runs;
    w->setPrinterCheck([] { return true; });
    w->setLayoutRunner([&runs](const QString& layout, const InvoicePrintSettings& settings) {
        runs << layout;
        return LayoutRun{!settings.toScreen};
    });
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(runs, QStringList());
    EXPECT_EQ(prompt.shown,
              QStringList{"!!Error!! El Ambiente De Trabajo Para la Factura Electronica no Esta Configurado.."});
    EXPECT_EQ(invoiceColumn("fac_ind_impresa"), "N");
    EXPECT_EQ(db().scalar("SELECT codigo_seguridad FROM ecf_estados WHERE tdo_codigo = ? AND fac_codigo = ?",
                          {"FC", 1})
                  .toString()
                  .trimmed(),
              "");
}

// F4 at an invoice's first print makes its delivery note from the grid, when the
// billing parameters ask for one.
TEST_P(InvoiceScreenPrint, F4MakesTheDeliveryNoteAtTheFirstPrint)
{
    s.DeliveryNoteWithInvoice = true;
    s.DeliveryNoteDocumentType = "CO";
    db().execute("UPDATE secuencia_documentos_loc SET tdo_secuencia = ? WHERE cia_codigo = ? AND loc_codigo = ? "
                 "AND tdo_codigo = ?",
                 {0, "01", "01", "CO"});
    auto w = openSaved();
    w->setPrinterCheck([] { return true; });
    w->setLayoutRunner([](const QString&, const InvoicePrintSettings& settings) { return LayoutRun{!settings.toScreen}; });
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(prompt.shown, QStringList());
    const QList<Row> notes = db().rows("SELECT * FROM conduces");
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.first().integer("con_numero"), 1);
    EXPECT_EQ(notes.first().integer("con_item"), 1);
    EXPECT_EQ(notes.first().text("art_codigo"), "0001");
    EXPECT_DOUBLE_EQ(notes.first().number("con_cantidad"), 2);
    EXPECT_EQ(notes.first().integer("fac_numero"), 1);
    EXPECT_EQ(invoiceColumn("fac_ind_impresa"), "S");
}

// After the print, F4 e-mails the invoice as the PDF of its letter layout to a
// customer who takes notifications, while the e-mail box is ticked.
TEST_P(InvoiceScreenPrint, F4EmailsThePrintedInvoiceWhileTheBoxIsTicked)
{
    SmtpDouble server;
    ProgramSettings settings;
    settings.mailAccount.host = "127.0.0.1";
    settings.mailAccount.port = server.port();
    settings.mailAccount.user = "envios@empresa.example";
    settings.mailAccount.password = "Clave de correo 1";
    settings.mailAccount.sender = "envios@empresa.example";
    settings.mailAccount.caFile = server.caFile();
    settings.invoiceMail.uploadAddress = "https://pagos.operador.example";
    dm.setSettings(settings);
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("documentos"));
    s.SettingsFolder = folder.path() + "/";
    // Whichever customer the screen proposes.
    db().execute("UPDATE clientes SET clt_recibe_notificacion = ?, clt_email = ? WHERE cia_codigo = ?",
                 {"S", "ana@cliente.example", "01"});

    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "ticked" : "clear");
        s.PresetDocumentType.clear();
        s.PresetDocumentNumber = 0;
        auto w = openSaved();
        const QString number = w->findChild<QLineEdit*>("editfac_codigo")->text();
        w->setPrinterCheck([] { return true; });
        w->setLayoutRunner(
            [](const QString&, const InvoicePrintSettings& settings) { return LayoutRun{!settings.toScreen}; });
        auto* box = w->findChild<QCheckBox*>("chkemail");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(box->toolTip(), "Enviar por email");
        box->setChecked(ticked);
        QTest::keyClick(grid, Qt::Key_F4);
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_EQ(invoiceColumn("fac_ind_impresa", number), "S");
        const QList<ReceivedMail> mails = server.messages();
        ASSERT_EQ(mails.size(), ticked ? 1 : 0);
        if (!ticked)
            continue;
        const QString description = w->findChild<QLineEdit*>("editdocumento")->text();
        EXPECT_EQ(QString::fromUtf8(mails.first().header("Subject")), description + " No. " + number);
        EXPECT_TRUE(mails.first().attachment(("FC-01-" + number + ".pdf").toUtf8()).startsWith("%PDF"));
        const QString pdf = folder.filePath("documentos/FC-01-" + number + ".pdf");
        ASSERT_TRUE(QFileInfo::exists(pdf));
        // The letter layout with the captions its print was planned with.
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty())
            continue;
        QProcess reader;
        reader.start(pdftotext, {"-layout", pdf, "-"});
        ASSERT_TRUE(reader.waitForFinished(30000));
        const QString text = QString::fromUtf8(reader.readAllStandardOutput());
        for (const char* expected : {"Total DOP$", "590.00"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    }
}

QUORBIT_ON_ALL_ENGINES(InvoiceScreenPrint);
QUORBIT_ON_ALL_ENGINES(InvoiceScreenPrintCases);

}  // namespace
