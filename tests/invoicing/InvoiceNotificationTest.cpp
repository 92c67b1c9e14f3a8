/*
 * Exercises the mailing of an invoice to its customer, from the stored rows through the PDF export
 * to the message an SMTP double receives. The fixture stores one invoice and gives the customer
 * consent and an address, then fills the account, texts and screen so that an unchanged call to
 * send() succeeds. Each test alters one of these inputs and checks the answer, the prompts shown,
 * the files exported and the traffic at the server. The last test runs the mail as a hook of the
 * print flow instead, where a failed mail must not undo the print.
 */
#include "invoicing/InvoiceNotification.h"

#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "sales/InvoicePrintFlow.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/SmtpDouble.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Failures in naming, exporting or sending carry this prefix; the message for an unknown customer
// comes without it.
const QString kRefused = QStringLiteral("Error al enviar email: ");

// Invoice FT 55 of location 0001 (net 1,234.50) of the sample's customer 2, who takes
// notifications at ana@cliente.example; the mail goes to the SMTP double and the PDF
// export writes a small file.
class InvoiceNotification : public DatabaseTest {
public:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        SignInAsSampleCashier(s);
        s.CurrentLocation = "0001";
        s.SettingsFolder = folder.path() + "/";
        // The folder has to exist beforehand: sending does not create it, and without it the
        // export cannot open its file, as the "no documents folder" case shows.
        ASSERT_TRUE(QDir(folder.path()).mkpath("documentos"));
        prompt.watch(db());
        Row invoice;
        for (const auto& [column, value] : QList<std::pair<QString, QVariant>>{
                 {"cia_codigo", "01"}, {"loc_codigo", "0001"}, {"tdo_codigo", "FT"}, {"fac_codigo", 55},
                 {"clt_codigo", "2"}, {"fac_neto", Money::parse("1234.50").toVariant()},
                 {"token", "7f3a9c0d2b"}, {"fac_ind_impresa", "S"}})
            invoice.insert(column, value);
        db().insert(BaseTable("facturas"), invoice);
        // The plain case takes both consent and an address; tests that need another combination
        // call this again to overwrite it.
        customer("S", "ana@cliente.example");

        account.host = "127.0.0.1";
        account.port = server.port();
        account.user = "envios@empresa.example";
        account.password = "Clave de correo 1";
        account.sender = "envios@empresa.example";
        account.caFile = server.caFile();
        text.uploadAddress = "https://pagos.operador.example/";
        text.organisation = "Operador Comercial, S.R.L.";
        text.email = "info@operador.example";
        text.website = "https://www.operador.example";

        screen.customerCode = "2";
        screen.customerName = "ANA PEREZ";
        screen.documentType = "FT";
        screen.documentDescription = "FACTURA A CREDITO";
        screen.number = 55;
        screen.dateText = "14/12/2026";
        screen.currency = "RD";
        screen.sendByEmail = true;
        exportPdf = [this](const QString& path) {
            // The path is recorded before the file is opened, so a failed write still counts as an
            // attempted export.
            exported << path;
            QFile file(path);
            // Thrown rather than returned, so that the text reaches the user behind the refusal
            // prefix.
            if (!file.open(QIODevice::WriteOnly))
                throw UserError("No se pudo escribir " + path);
            file.write("%PDF-1.4 factura");
        };
    }

    void TearDown() override
    {
        // Checked for every test: no prompt may appear while a transaction is open, since it would
        // hold the transaction until the user answers.
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    void customer(const QVariant& takesNotifications, const QVariant& email)
    {
        // Null variants are stored as NULL, which lets a test tell a missing answer or address
        // from a blank one.
        db().execute("UPDATE clientes SET clt_recibe_notificacion = ?, clt_email = ? WHERE cia_codigo = ? AND "
                     "clt_codigo = ?",
                     {takesNotifications, email, "01", "2"});
    }

    // Reads the members afresh on each call, so a test changes account, screen or exportPdf and
    // simply calls again.
    bool send() { return SendNotificacion(SessionContext{db(), s, prompt}, account, text, screen, exportPdf); }

    QTemporaryDir folder;
    Session s;
    SmtpDouble server;
    SmtpAccount account;
    InvoiceMailText text;
    InvoiceNotificationScreen screen;
    QStringList exported;
    InvoicePdfExport exportPdf;
};

TEST_P(InvoiceNotification, TheInvoiceGoesAsPdfWithTheUploadLinkAndTheSignature)
{
    EXPECT_TRUE(send());
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(exported, QStringList{QDir(folder.path()).filePath("documentos/FT-0001-55.pdf")});
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    const ReceivedMail& mail = mails.first();
    EXPECT_EQ(mail.recipients, QList<QByteArray>{"ana@cliente.example"});
    EXPECT_EQ(mail.header("Subject"), "FACTURA A CREDITO No. 55");
    // The amount and the token are set only in the stored row, not on the screen, so finding them
    // here shows that the invoice was read back: 1234.50 with currency RD becomes RD$1,234.50.
    EXPECT_EQ(mail.body(),
              "Estimado(a) ANA PEREZ.\r\n\r\n"
              "Anexo, le enviamos su FACTURA A CREDITO No. 55 de fecha 14/12/2026 por un monto de RD$1,234.50\r\n\r\n"
              "Por favor, copie o haga clic en el siguiente enlace para subir su comprobante de pago:\r\n\r\n"
              "https://pagos.operador.example/subircomprobante?token=7f3a9c0d2b\r\n\r\n"
              "Equipo de información\r\n"
              "Operador Comercial, S.R.L.\r\ninfo@operador.example\r\nhttps://www.operador.example\r\n\r\n"
              "---\r\n"
              "Este mensaje puede contener información destinada exclusivamente al destinatario.\r\n"
              "Si lo ha recibido por error, le solicitamos que lo ignore y lo elimine.\r\n\r\n");
    EXPECT_EQ(mail.attachment("FT-0001-55.pdf"), "%PDF-1.4 factura");
}

// The file is named after the stored invoice: the type as stored, the session's
// location and the number, whatever blanks the screen's field held.
TEST_P(InvoiceNotification, ThePdfIsNamedAfterTheStoredInvoice)
{
    screen.documentType = " FT ";
    EXPECT_TRUE(send());
    EXPECT_EQ(exported, QStringList{QDir(folder.path()).filePath("documentos/FT-0001-55.pdf")});
}

// A stored code that would lead the file out of "documentos/" writes nothing.
TEST_P(InvoiceNotification, ACodeThatLeavesTheFolderWritesNoFile)
{
    // The stored type changes along with the screen's, so the invoice is still found and it is the
    // file name that gets refused. Joined to the folder, "documentos/../FT-0001-55.pdf" would land
    // one level above it.
    db().execute("UPDATE facturas SET tdo_codigo = ? WHERE tdo_codigo = ? AND fac_codigo = ?", {"../FT", "FT", 55});
    screen.documentType = "../FT";
    EXPECT_FALSE(send());
    EXPECT_EQ(prompt.shown, QStringList{kRefused + "El nombre del archivo PDF de la factura no es válido."});
    EXPECT_EQ(exported, QStringList());
    EXPECT_TRUE(server.messages().isEmpty());
}

// These are ordinary reasons not to mail, so the answer is false without any prompt.
TEST_P(InvoiceNotification, NothingIsWrittenOrSentWithoutTheCustomersConsentAddressOrTheBox)
{
    struct Case {
        const char* name;
        QVariant takesNotifications;
        QVariant email;
        bool box;
    };
    // Each case breaks one condition and keeps the other two. A NULL consent counts as a refusal,
    // and an address of three spaces counts as none.
    const QList<Case> cases{
        {"refuses notifications", "N", "ana@cliente.example", true},
        {"no answer stored", QVariant(QMetaType::fromType<QString>()), "ana@cliente.example", true},
        {"blank address", "S", "   ", true},
        {"no address", "S", QVariant(QMetaType::fromType<QString>()), true},
        {"box clear", "S", "ana@cliente.example", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        customer(c.takesNotifications, c.email);
        screen.sendByEmail = c.box;
        EXPECT_FALSE(send());
        EXPECT_EQ(exported, QStringList());
        EXPECT_EQ(prompt.shown, QStringList());
    }
    // Counts connections rather than mails, so even contacting the server and then giving up would
    // fail the test.
    EXPECT_EQ(server.connections(), 0);
}

TEST_P(InvoiceNotification, AnUnknownCustomerIsShownAndNothingIsSent)
{
    // Only the screen's code changes while the stored invoice keeps customer 2, so the lookup goes
    // by the screen.
    screen.customerCode = "99";
    EXPECT_FALSE(send());
    EXPECT_EQ(prompt.shown, QStringList{"Cliente no encontrado. Por favor verifique."});
    EXPECT_EQ(exported, QStringList());
    EXPECT_EQ(server.connections(), 0);
}

// A failed export or send is shown and answers false; nothing else happens.
TEST_P(InvoiceNotification, AFailedExportOrSendIsShown)
{
    struct Case {
        const char* name;
        std::function<void(InvoiceNotification&)> change;
        const char* says;  // part of the text after the prefix
    };
    const QList<Case> cases{
        {"connection refused", [](InvoiceNotification& t) { t.account.port = 1; },
         "no se pudo conectar con el servidor de correo"},
        {"no documents folder", [](InvoiceNotification& t) { QDir(t.folder.filePath("documentos")).removeRecursively(); },
         "No se pudo escribir"},
        {"no export", [](InvoiceNotification& t) { t.exportPdf = nullptr; },
         "El formato de impresión \"ppReport1\" no está disponible."},
    };
    // The cases damage the account, the export and the folder; each round restores all three
    // first, so that a failure comes from its own change alone.
    const SmtpAccount working = account;
    const InvoicePdfExport writing = exportPdf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        account = working;
        exportPdf = writing;
        ASSERT_TRUE(QDir(folder.path()).mkpath("documentos"));
        c.change(*this);
        EXPECT_FALSE(send());
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(prompt.shown.first().startsWith(kRefused)) << prompt.shown.first().toStdString();
        EXPECT_TRUE(prompt.shown.first().contains(QString::fromUtf8(c.says))) << prompt.shown.first().toStdString();
    }
    EXPECT_TRUE(server.messages().isEmpty());
}

// The print flow: a mail that could not be sent leaves the printed invoice printed.
TEST_P(InvoiceNotification, ARefusedConnectionLeavesTheInvoicePrinted)
{
    // Set before saving, because the location becomes part of the invoice's key and of the PDF
    // name: FC-01-number.pdf here, not FC-0001.
    s.CurrentLocation = "01";
    Tfdatamodulo dm{s, prompt};
    dm.AttachMainDatabase(db());
    SaleDocument doc = SampleInvoiceHeader("FC", "2", "ANA PEREZ", "E32");
    doc.lines = {SampleLine("0001", 2, 250)};
    // Two units at 250 give 500, and 90 on top gives 590.
    const InvoiceTotals totals{Money::parse("500"), Money(), Money::parse("500"), Money::parse("90"),
                               Money::parse("590"), Money::parse("360")};
    Notices notices;
    const qint64 number = SaveInvoice(dm, doc, totals, std::nullopt, notices).number;
    InvoicePrintRequest request;
    request.documentType = "FC";
    request.numberText = QString::number(number);
    request.customerCode = "2";
    request.currency = "DOP";
    request.copies = 1;
    request.printType = "NOFISCAL";
    // The fixture's screen still points at FT 55; it must name the invoice just saved, or the mail
    // would concern another document.
    screen.documentType = "FC";
    screen.number = number;
    // The export still works and only the connection fails, which is why a PDF is expected below
    // although no mail leaves.
    account.port = 1;
    InvoicePrintHooks hooks;
    hooks.issueEcf = [](EcfIssueValues&) { return true; };
    hooks.runLayout = [](const QString&, const InvoicePrintSettings& settings) { return LayoutRun{!settings.toScreen}; };
    // Captures the locals by reference, so the hook may only run while this test's scope is alive,
    // as it does inside PrintInvoice.
    hooks.sendNotification = [&] { return SendNotificacion(dm, account, text, screen, exportPdf); };
    // Drops whatever saving the invoice may have shown, so the single prompt counted below is the
    // mail's.
    prompt.clear();
    const InvoicePrintResult r = PrintInvoice(dm, PlanInvoicePrint(dm, request, InvoicePrintPolicy::StandardInvoice()), hooks);
    EXPECT_EQ(r.end, InvoicePrintEnd::Printed);
    EXPECT_TRUE(r.markedPrinted);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown.first().startsWith(kRefused));
    EXPECT_EQ(exported, QStringList{QDir(folder.path()).filePath(QString("documentos/FC-01-%1.pdf").arg(number))});
    // Reads the mark from the table as well, since markedPrinted is only what the flow reports.
    EXPECT_EQ(db().scalar("SELECT fac_ind_impresa FROM facturas WHERE loc_codigo = ? AND tdo_codigo = ? AND "
                          "fac_codigo = ?",
                          {"01", "FC", number})
                  .toString(),
              "S");
}

}  // namespace

// TEST_P bodies do not run until their fixture is instantiated with parameters, which happens
// here.
QUORBIT_ON_ALL_ENGINES(InvoiceNotification);
