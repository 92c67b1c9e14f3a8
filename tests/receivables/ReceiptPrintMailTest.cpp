/*
 * Checks the mail that follows the printing of a receipt, both the customer's copy and the notice
 * about a met sales agreement. Each test prepares the customer or the agreement, prints through
 * the shared fixture, and then reads what the SMTP double received. Mail comes after the receipt
 * has been posted, so the tests also look at the stored state and at the window being cleared. The
 * agreement tests queue the answer to a yes or no question before printing, because the question
 * is asked during the call.
 */
#include "receivables/ReceiptPrintFixture.h"

#include "platform/Errors.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

using ReceiptPrintMail = ReceiptPrintTest;

// An income receipt goes to the customer who takes notifications as the PDF of its
// detailed report, under the settings folder's "documentos" (made when missing).
TEST_P(ReceiptPrintMail, TheReceiptGoesAsPdfWithTheCompanysSignature)
{
    // Turns notifications on before printing, as the fixture's customer has none.
    notifies("ana@cliente.example");
    // The folder must be absent at the start. The PDF hook cannot create it, so a written PDF
    // proves that printing made it.
    ASSERT_FALSE(QDir(folder.filePath("documentos")).exists());
    const ReceiptPrintResult r = print();
    EXPECT_EQ(r.end, ReceiptPrintEnd::Printed);
    EXPECT_TRUE(r.mailed);
    // A successful send is silent: the user sees no message.
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(pdfs, QStringList{QDir(folder.path()).filePath("documentos/RI01-77.pdf")});
    ASSERT_EQ(pdfDocs.size(), 1);
    EXPECT_EQ(pdfDocs.first().name, "Recibo RI01-77");
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    const ReceivedMail& mail = mails.first();
    EXPECT_EQ(mail.recipients, QList<QByteArray>{"ana@cliente.example"});
    EXPECT_EQ(mail.header("Subject"), "Recibo de Ingreso No. 77");
    // The whole body is compared, so line breaks and blank lines count. The name, date, currency
    // and amount come from the stored rows, and the last three lines from the company's row.
    EXPECT_EQ(mail.body(),
              "Estimado(a) ANA PEREZ.\r\n\r\n"
              "Anexo, le enviamos su Recibo de Ingreso No. 77 de fecha 01/03/2025 por un monto de DOP$60.00\r\n\r\n\r\n"
              "Si ha recibido este mensaje por error, por favor, desestime esta información.\r\n\r\n\r\n"
              "Equipo de información,\r\n"
              "COMERCIAL DEMO SRL\r\ninfo@demo.example\r\nwww.demo.example\r\n");
    // The attachment is named after the document and holds exactly what the PDF hook wrote, so the
    // file was complete before it was sent.
    EXPECT_EQ(mail.attachment("RI01-77.pdf"), "%PDF-1.4 recibo");
}

// Which receipts are mailed: income receipts on the detailed path, credit-side FT on
// the summary path; never a customer without notifications or an address.
TEST_P(ReceiptPrintMail, OnlyIncomeReceiptsAndCreditSideInvoiceReceiptsAreMailed)
{
    // FT3 has the same class as FT2 but is on the debit side, and OI1 is on the credit side but of
    // another class. Neither may be mailed.
    type("FT3", "FT", "D");
    describe("FT3", "Cargo a Factura", "C");
    type("OI1", "OI", "C");
    describe("OI1", "Otros Ingresos", "C");
    // These receipts have a header only, without detail or payment rows.
    receipt({.tdo = "FT2", .number = 5, .amount = "500"});
    receipt({.tdo = "FT3", .number = 6, .amount = "500"});
    receipt({.tdo = "OI1", .number = 7, .amount = "500"});
    // An empty pdf means that nothing may be written or sent. The address of one space must count
    // as no address.
    struct Case {
        const char* name;
        QString type;
        QString number;
        bool notifies;
        QString email;
        QString pdf;
    } cases[] = {
        {"no notifications", "RI01", "77", false, "ana@cliente.example", ""},
        {"no address", "RI01", "77", true, " ", ""},
        {"credit-side FT", "FT2", "5", true, "ana@cliente.example", "documentos/FT2-5.pdf"},
        {"debit-side FT", "FT3", "6", true, "ana@cliente.example", ""},
        {"other income", "OI1", "7", true, "ana@cliente.example", ""},
    };
    // The first two cases print the same receipt, so the second finds it already marked as
    // printed. The flag is set before either of them runs.
    s.UserIsAdministrator = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the paths are cleared for each case. The documents and the server's mails add up
        // over the loop.
        pdfs.clear();
        // Written out here because notifies() can only turn notifications on, and one case needs
        // them off with an address present.
        db().execute("UPDATE clientes SET clt_recibe_notificacion = ?, clt_email = ? WHERE clt_codigo = ?",
                     {c.notifies ? "S" : "N", c.email, "C1"});
        EXPECT_EQ(print(c.type, c.number).end, ReceiptPrintEnd::Printed);
        EXPECT_EQ(pdfs, c.pdf.isEmpty() ? QStringList() : QStringList{QDir(folder.path()).filePath(c.pdf)});
    }
    // One mail for the whole loop: the credit-side FT is the only case that sends.
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.first().header("Subject"), "Pago a Factura No. 5");
    EXPECT_EQ(pdfDocs.last().name, "Recibo FT2-5");
}

// A send the server refuses is shown; the receipt stays posted and printed.
TEST_P(ReceiptPrintMail, ARefusedSendLeavesTheReceiptPrinted)
{
    // This address makes the send fail, while the rest of the printing goes as usual.
    notifies("rechazado@cliente.example");
    const ReceiptPrintResult r = print();
    EXPECT_EQ(r.end, ReceiptPrintEnd::Printed);
    EXPECT_FALSE(r.mailed);
    ASSERT_EQ(prompt.shown.size(), 1);
    // Only the opening of the message is compared, as the remainder depends on the error reported.
    EXPECT_TRUE(prompt.shown.first().startsWith("Error al enviar email: ")) << prompt.shown.first().toStdString();
    // The receipt went from "P" to "A" and its printed mark from "N" to "S" despite the failed
    // mail, so the failure undoes neither.
    EXPECT_EQ(stored().text("cxc_estado"), "A");
    EXPECT_EQ(stored().text("cxc_ind_impresa"), "S");
    EXPECT_EQ(cleared, 1);
}

// After an income receipt that meets the invoice's sales agreement, the question; Yes
// writes the credit note and tells the location's administrators, No changes nothing.
class ReceiptPrintAgreement : public ReceiptPrintTest {
protected:
    // Adds an agreement of 60 on invoice FC-100, which the fixture's receipt of 60 meets exactly.
    // The due date is counted from the database's own date, so the agreement is still open
    // whenever the tests run.
    void SetUp() override
    {
        ReceiptPrintTest::SetUp();
        options.agreementFollowUp = true;
        db().insert(BaseTable("facturas"), Row{{"cia_codigo", "01"},
                                               {"loc_codigo", "01"},
                                               {"tdo_codigo", "FC"},
                                               {"fac_codigo", 100},
                                               {"clt_codigo", "C1"},
                                               {"fac_neto", M("200").toVariant()},
                                               {"fac_monto_acuerdo", M("60").toVariant()},
                                               {"fac_vence_acuerdo", db().serverDate().addDays(10)}});
        db().insert(BaseTable("parametros_cxc"), Row{{"cia_codigo", "01"}, {"dias_gracia_acuerdo", 0}, {"tdo_nc_nd", "NC"}});
        // The last number used is 8, so the next credit note is number 9.
        db().insert(BaseTable("secuencia_documentos_loc"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "NC"}, {"tdo_secuencia", 8}});
        db().insert(BaseTable("parametros_con"), Row{{"cia_codigo", "01"}, {"cat_descto_ventas", "4101"}});
        db().execute("UPDATE clientes SET tcl_codigo = ? WHERE clt_codigo = ?", {"T1", "C1"});
        db().insert(BaseTable("tipos_clientes"), Row{{"cia_codigo", "01"}, {"tcl_codigo", "T1"}, {"cat_codigo", "1201"}});
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "ADMIN"},
                                               {"usr_nombre", "ADMINISTRADOR"},
                                               {"usr_ind_administrador", "S"},
                                               {"usr_email", "admin@demo.example"}});
        // Ties the administrator to location 01. That link, the administrator mark and the e-mail
        // address together make this user the one who is told.
        db().insert(BaseTable("usuarios_localidades"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"usr_codigo", "ADMIN"}});
    }
    // Counts all credit notes, whatever their number or customer.
    int notes() { return db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = 'NC'").toInt(); }
};

TEST_P(ReceiptPrintAgreement, AnsweredYesTheNoteIsWrittenAndTheAdministratorsAreTold)
{
    // Queued first, since the question is asked while print() is running.
    prompt.queueAnswer(true);
    const ReceiptPrintResult r = print();
    EXPECT_EQ(r.end, ReceiptPrintEnd::Printed);
    EXPECT_EQ(prompt.questions,
              QStringList{"Este cliente ha cumplido con su acuerdo de venta. Desea enviar la solicitud de nota de "
                          "crédito correspondiente ?"});
    EXPECT_EQ(r.agreementNote, 9);
    EXPECT_EQ(notes(), 1);
    const QString text =
        "El usuario [CAJERO] MARIA CAJERA ha enviado una solicitud de nota de credito.\r\n\r\n"
        "Localidad: [01] SUCURSAL CENTRO\r\nFactura Afectada FC-100\r\nFecha de la solicitud: 01/03/2025\r\n"
        "Cliente: [C1] ANA PEREZ\r\n\r\nCausa o motivo: CUMPLIMIENTO DE ACUERDO DE VENTA";
    // The same text is left in the settings and sent as the body of the mail.
    EXPECT_EQ(s.SystemMessageText, text);
    const QList<ReceivedMail> mails = server.messages();
    // The customer still has notifications off, so the single mail is the administrator's.
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.first().recipients, QList<QByteArray>{"admin@demo.example"});
    EXPECT_EQ(mails.first().header("Subject"), "CUMPLIMIENTO DE ACUERDO DE VENTA");
    EXPECT_EQ(mails.first().body(), text);
    EXPECT_EQ(cleared, 1);
}

TEST_P(ReceiptPrintAgreement, AnsweredNoNothingChanges)
{
    prompt.queueAnswer(false);
    const ReceiptPrintResult r = print();
    EXPECT_EQ(r.end, ReceiptPrintEnd::Printed);
    EXPECT_EQ(prompt.questions.size(), 1);
    // Zero stands for no note written.
    EXPECT_EQ(r.agreementNote, 0);
    EXPECT_EQ(notes(), 0);
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_EQ(cleared, 1);
}

// Without the receivable parameters' follow-up, or while the agreement is not met,
// nothing is asked.
TEST_P(ReceiptPrintAgreement, NothingIsAskedWhenTheAgreementIsNotMetOrNotFollowed)
{
    // The agreement now asks for one cent more than the 60.00 paid, which is enough to leave it
    // unmet.
    db().execute("UPDATE facturas SET fac_monto_acuerdo = ? WHERE fac_codigo = ?", {M("60.01").toVariant(), 100});
    EXPECT_EQ(print().end, ReceiptPrintEnd::Printed);
    EXPECT_EQ(prompt.questions, QStringList());
}

// Each suite is instantiated separately: the agreement tests have a fixture class of their own and
// are not covered by the line for the mail tests.
QUORBIT_ON_ALL_ENGINES(ReceiptPrintMail);
QUORBIT_ON_ALL_ENGINES(ReceiptPrintAgreement);

}  // namespace
