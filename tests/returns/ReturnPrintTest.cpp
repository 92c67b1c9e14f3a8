#include "returns/ReturnPrint.h"

#include "ecf/EcfStateRecord.h"
#include "platform/Errors.h"
#include "returns/ReturnsFixture.h"
#include "sales/InvoicePrintFlow.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>

#include <map>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

class RecordingSleeper : public EcfSleeper {
public:
    void pause(int milliseconds) override { pauses << milliseconds; }
    QList<int> pauses;
};

// A fiscal output that records what it was asked to print.
class RecordingReturnOutput : public ReturnFiscalOutput {
public:
    ReturnFiscalEnd print(SessionContext, const ReturnPrintData& data, const ReturnPrintRequest&) override
    {
        printed << data.type() + "-" + QString::number(data.number());
        return ReturnFiscalEnd::Printed;
    }
    QStringList printed;
};

// The sample company (location 01, print type NOFISCAL unless a test says otherwise)
// with its invoice FT 1 of three units of article 0004 and, saved against it and
// pending, the return DV 1 of one unit (e-NCF E340000000007) made by user ANA; the
// invoice was made by LUIS. The e-CF location and the tax authority's double are set
// up by the tests that issue.
class ReturnPrint : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        UseSampleReturnSession(s);
        s.LocationIssuesNcf = true;
        s.LocationPrintType = "NOFISCAL";
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        CreateSampleInvoiceToReturn(db());
        for (const auto& [code, name] : {std::pair{"ANA", "ANA PEREZ"}, std::pair{"LUIS", "LUIS GOMEZ"}})
            db().insert(BaseTable("usuarios"), Row{{"usr_codigo", code}, {"usr_nombre", name}, {"cia_codigo", "01"}});
        db().execute("UPDATE facturas SET usr_codigo_add = ?, token = ? WHERE tdo_codigo = ? AND fac_codigo = ?",
                     {"LUIS", "0123456789abcdef0123456789ABCDEF", "FT", 1});
        saveDocument("DV", 1, "E340000000007");
    }

    void TearDown() override
    {
        authority.reset();
        double_.reset();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    void saveDocument(const QString& type, qint64 number, const QString& ncf)
    {
        const QDate today = db().serverDate();
        {
            Row header = SampleReturnRow(type, number, today, ncf);
            header.insert("usr_codigo", "ANA");
            header.insert("usr_codigo_add", "ANA");
            db().insert(BaseTable("devoluciones_ventas"), header);
        }
        db().insert(BaseTable("devoluciones_ventas_detalle"), SampleReturnLineRow(type, number, today));
    }

    void setType(const QString& type, const char* authoriseToPrint, const char* postAtPrint)
    {
        db().execute("UPDATE tipos_documentos SET tdo_autorizar_imprimir = ?, tdo_autorizar = ? WHERE cia_codigo = ? "
                     "AND tdo_codigo = ?",
                     {authoriseToPrint, postAtPrint, "01", type});
    }

    // The location issues e-CF through the double, the status service accepting, for
    // a company that sends each e-CF at issue.
    void issueThroughDouble()
    {
        UseTestEcfSettings(db(), dir.path());
        SendEcfAtOnce(db());
        ASSERT_TRUE(StartAcceptingTaxAuthority(double_, authority));
    }

    ReturnPrintRequest request(const QString& type = "DV", qint64 number = 1) const
    {
        ReturnPrintRequest r;
        r.documentType = type;
        r.numberText = QString::number(number);
        r.customerName = "EMPRESA CLIENTE DE EJEMPLO, S.R.L.";
        r.invoiceNcf = "E310000000001";
        r.ecf.locationIssuesEcf = double_ ? "S" : "N";
        r.ecf.shown.customerName = r.customerName;
        r.ecf.shown.invoiceDocumentType = "FT";
        r.ecf.shown.invoiceNumber = "1";
        r.ecf.shown.invoiceEncf = "E310000000001";
        r.ecf.shown.encf = header(type, number)->text("dev_ncf");
        r.printType = s.LocationPrintType;
        r.printedAt = QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0));
        return r;
    }

    // Hooks that record the rejection and the report, and issue with a recording sleeper.
    ReturnPrintHooks hooks()
    {
        ReturnPrintHooks h;
        h.showRejection = [this](const QString& message) { rejections << message; };
        h.issueEcf = [this](SessionContext ctx, const ReturnEcfRequest& ecf) {
            ++issues;
            ReturnEcfAttempt attempt;
            return generareNCFDV(ctx, ecf, attempt, {}, sleeper);
        };
        h.fiscalOutput = [this](FiscalPrinterKind kind) -> ReturnFiscalOutput* {
            auto it = outputs.find(kind);
            return it == outputs.end() ? nullptr : it->second.get();
        };
        h.outputReport = [this](const ReportDocument& doc) { reports << doc; };
        return h;
    }

    ReturnPrintResult print(const ReturnPrintRequest& r, const ReturnDocumentKind& kind = SalesReturnKind())
    {
        return PrintReturn(dm, kind, r, hooks());
    }

    QString refusal(const ReturnPrintRequest& r, const ReturnDocumentKind& kind = SalesReturnKind())
    {
        try {
            print(r, kind);
        } catch (const Refusal& e) {
            EXPECT_FALSE(db().inTransaction());
            return e.text();
        }
        return {};
    }

    std::optional<Row> header(const QString& type = "DV", qint64 number = 1) const
    {
        return const_cast<ReturnPrint*>(this)->db().row(
            "SELECT * FROM devoluciones_ventas WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND "
            "dev_codigo = ?",
            {"01", "01", type, number});
    }
    int audits(const QString& word)
    {
        return db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ? AND tdo_codigo = ? AND numero = ?",
                           {word, "DV", 1})
            .toInt();
    }
    double stock()
    {
        return db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE cia_codigo = ? AND tpi_codigo = ? AND "
                           "alm_codigo = ? AND art_codigo = ?",
                           {"01", "01", "01", "0004"})
            .toDouble();
    }
    double returnedOnInvoice()
    {
        return db().scalar("SELECT dfa_cantidad_devuelta FROM facturas_detalle WHERE tdo_codigo = ? AND fac_codigo = ?",
                           {"FT", 1})
            .toDouble();
    }
    Money invoiceBalance()
    {
        return Money::fromVariant(db().scalar(
            "SELECT SUM(cxc_balance) FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ?", {"FT", 1}));
    }
    void stateRecord(const QString& status, const QString& message)
    {
        db().insert(BaseTable("ecf_estados"), Row{{"cia_codigo", "01"},
                                                  {"loc_codigo", "01"},
                                                  {"tdo_codigo", "DV"},
                                                  {"fac_codigo", 1},
                                                  {"comprobante", "E340000000007"},
                                                  {"ncf_codigo", "E34"},
                                                  {"estatus_proceso", status},
                                                  {"mensaje", message},
                                                  {"fac_estado", "2"}});
    }
    static QString textOf(const ReportDocument& doc, const QString& name)
    {
        const ReportItem* item = doc.find(name);
        return item ? item->text : QStringLiteral("<none>");
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTemporaryDir dir;
    std::unique_ptr<TaxAuthorityDouble> double_;
    std::unique_ptr<TaxAuthorityScope> authority;
    RecordingSleeper sleeper;
    QStringList rejections;
    QList<ReportDocument> reports;
    int issues = 0;
    std::map<FiscalPrinterKind, std::unique_ptr<RecordingReturnOutput>> outputs;
};

// A return whose e-CF the authority rejected, however the state is written, shows the
// authority's message on the panel and nothing else happens: no posting, no output,
// no mark, no audit row. Another state goes on to print.
TEST_P(ReturnPrint, ARejectedReturnNeverPrintsAndShowsThePanel)
{
    setType("DV", "N", "S");
    const struct Case {
        const char* status;
        bool rejected;
    } cases[] = {{" Rechazado ", true}, {"RECHAZADO", true}, {"rechazado", true}, {"Aceptado Condicional", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        db().execute("DELETE FROM ecf_estados");
        rejections.clear();
        reports.clear();
        stateRecord(c.status, "Monto total no coincide");
        const ReturnPrintResult result = print(request());
        if (c.rejected) {
            EXPECT_EQ(result.end, ReturnPrintEnd::Rejected);
            EXPECT_EQ(rejections, QStringList{"Monto total no coincide"});
            EXPECT_TRUE(reports.isEmpty());
            EXPECT_EQ(header()->text("dev_estado"), "P");
            EXPECT_EQ(header()->text("dev_impresa"), "N");
            EXPECT_EQ(audits("impresion"), 0);
            EXPECT_EQ(audits("actualizacion"), 0);
        } else {
            EXPECT_EQ(result.end, ReturnPrintEnd::Printed);
            EXPECT_TRUE(rejections.isEmpty());
            EXPECT_EQ(reports.size(), 1);
        }
    }
}

// The type's two authorisation flags: one to be authorised before printing refuses a
// pending return even when it also posts at print; one that only posts at print posts
// it (stock back, the invoice line's returned quantity, the credit against the
// invoice's receivable, audit row "actualizacion") and then prints it; neither prints
// it pending.
TEST_P(ReturnPrint, TheTypesFlagsRefusePostOrLeaveAPendingReturn)
{
    const QString refused = QString::fromUtf8("STOP!!! Antes de Imprimir esta devolución, debe ser actualizada.");
    const struct Case {
        const char* authoriseToPrint;
        const char* postAtPrint;
        QString refusal;
        bool posted;
    } cases[] = {
        {"S", "S", refused, false},
        {"S", "N", refused, false},
        {"N", "S", "", true},
        {"N", "N", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.authoriseToPrint) + c.postAtPrint);
        db().execute("UPDATE devoluciones_ventas SET dev_estado = ?, dev_impresa = ?", {"P", "N"});
        setType("DV", c.authoriseToPrint, c.postAtPrint);
        reports.clear();
        const double stockBefore = stock();
        const double returnedBefore = returnedOnInvoice();
        const Money balanceBefore = invoiceBalance();
        const int postingsBefore = audits("actualizacion");
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(refusal(request()), c.refusal);
            EXPECT_TRUE(reports.isEmpty());
            EXPECT_EQ(header()->text("dev_impresa"), "N");
            EXPECT_EQ(header()->text("dev_estado"), "P");
            continue;
        }
        const ReturnPrintResult result = print(request());
        EXPECT_EQ(result.end, ReturnPrintEnd::Printed);
        EXPECT_EQ(result.posted, c.posted);
        EXPECT_EQ(reports.size(), 1);
        EXPECT_EQ(header()->text("dev_impresa"), "S");
        EXPECT_EQ(header()->text("dev_estado"), c.posted ? "A" : "P");
        EXPECT_EQ(audits("actualizacion"), postingsBefore + (c.posted ? 1 : 0));
        if (c.posted) {
            EXPECT_DOUBLE_EQ(stock(), stockBefore + 1);
            EXPECT_DOUBLE_EQ(returnedOnInvoice(), returnedBefore + 1);
            EXPECT_EQ(invoiceBalance(), balanceBefore - Money::parse("466.10"));
        } else {
            EXPECT_DOUBLE_EQ(stock(), stockBefore);
            EXPECT_EQ(invoiceBalance(), balanceBefore);
        }
    }
    EXPECT_EQ(audits("impresion"), 2);
}

// A posting that fails (a line in a unit the article cannot be converted from) rolls
// back with its audit row and stops the print with its text.
TEST_P(ReturnPrint, APostingThatFailsStopsThePrintAndLeavesNothing)
{
    setType("DV", "N", "S");
    db().execute("UPDATE devoluciones_ventas_detalle SET unm_codigo = ?", {"XXX"});
    const double stockBefore = stock();
    try {
        print(request());
        ADD_FAILURE() << "the print went through";
    } catch (const UserError& e) {
        EXPECT_FALSE(e.text().isEmpty());
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(header()->text("dev_estado"), "P");
    EXPECT_EQ(header()->text("dev_impresa"), "N");
    EXPECT_DOUBLE_EQ(stock(), stockBefore);
    EXPECT_EQ(audits("actualizacion"), 0);
    EXPECT_EQ(audits("impresion"), 0);
    EXPECT_TRUE(reports.isEmpty());
}

// Once the print posted the return, a failure after it says the return was recorded,
// in the invoice's words, instead of cancelling: an output that fails, or (below) an
// e-CF the reception service refused.
TEST_P(ReturnPrint, AnOutputFailingAfterPostingSaysTheReturnWasRecorded)
{
    setType("DV", "N", "S");
    ReturnPrintHooks failing = hooks();
    failing.outputReport = [](const ReportDocument&) { throw UserError("la impresora no responde"); };
    ReturnPrintResult result;
    EXPECT_NO_THROW(result = PrintReturn(dm, SalesReturnKind(), request(), failing));
    EXPECT_EQ(result.end, ReturnPrintEnd::NotPrinted);
    EXPECT_TRUE(result.posted);
    EXPECT_EQ(header()->text("dev_estado"), "A");
    EXPECT_EQ(prompt.shown,
              QStringList{QString::fromUtf8(
                  "La devolución DV-1 fue registrada, pero no se pudo imprimir: la impresora no responde")});
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(ReturnPrint, AnEcfRefusedAfterPostingSaysTheReturnWasRecorded)
{
    setType("DV", "N", "S");
    issueThroughDouble();
    double_->setAnswer(DgiiService::Reception, DgiiAnswer::text("error", 500));
    const ReturnPrintResult result = print(request());
    EXPECT_EQ(result.end, ReturnPrintEnd::NotIssued);
    EXPECT_TRUE(result.posted);
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_EQ(prompt.shown.last(), RecordedButNotPrintedMessage(SalesReturnPrintedKind(), "DV", 1,
                                                             NotIssuedText()));
}

// Where the return goes: the fiscal output of the printer's kind at a "FISCAL"
// location whose printer answered (the return left unmarked), the report otherwise,
// also when the output of that kind is not there.
TEST_P(ReturnPrint, TheOutputFollowsTheLocationAndItsFiscalPrinter)
{
    outputs[FiscalPrinterKind::Vmax] = std::make_unique<RecordingReturnOutput>();
    outputs[FiscalPrinterKind::Dascom] = std::make_unique<RecordingReturnOutput>();
    const struct Case {
        const char* printType;
        bool ready;
        const char* model;
        bool fiscal;
        FiscalPrinterKind kind;
    } cases[] = {
        {"FISCAL", false, "STAR", false, FiscalPrinterKind::Epson},
        {"NOFISCAL", true, "STAR", false, FiscalPrinterKind::Epson},
        {" fiscal ", true, "STAR", true, FiscalPrinterKind::Vmax},
        {"FISCAL", true, "DASCOM", true, FiscalPrinterKind::Dascom},
        {"FISCAL", true, "EPSON", false, FiscalPrinterKind::Epson},  // no Epson output here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printType) + " " + c.model + (c.ready ? " ready" : " not ready"));
        db().execute("UPDATE devoluciones_ventas SET dev_impresa = ?", {"N"});
        for (auto& [kind, output] : outputs)
            output->printed.clear();
        reports.clear();
        ReturnPrintRequest r = request();
        r.printType = c.printType;
        r.fiscalPrinterReady = c.ready;
        r.fiscalPrinterModel = c.model;
        const ReturnPrintResult result = print(r);
        if (c.fiscal) {
            EXPECT_EQ(result.end, ReturnPrintEnd::Fiscal);
            EXPECT_EQ(result.fiscalKind, c.kind);
            EXPECT_EQ(outputs[c.kind]->printed, QStringList{"DV-1"});
            EXPECT_TRUE(reports.isEmpty());
            EXPECT_EQ(header()->text("dev_impresa"), "N");
        } else {
            EXPECT_EQ(result.end, ReturnPrintEnd::Printed);
            EXPECT_EQ(reports.size(), 1);
            for (auto& [kind, output] : outputs)
                EXPECT_TRUE(output->printed.isEmpty());
            EXPECT_EQ(header()->text("dev_impresa"), "S");
        }
    }
    EXPECT_EQ(audits("impresion"), 5);
}

// The first print issues the e-CF and prints its stamp: the QR code holds the stamp
// URL, beside the security code and the signing date of the state record. The second
// print does not issue again and prints the same stamp.
TEST_P(ReturnPrint, TheFirstPrintIssuesTheECfAndASecondDoesNot)
{
    issueThroughDouble();
    const ReturnPrintResult first = print(request());
    ASSERT_EQ(first.end, ReturnPrintEnd::Printed) << prompt.shown.join(" | ").toStdString();
    EXPECT_TRUE(first.issued);
    EXPECT_TRUE(first.markedPrinted);
    EXPECT_EQ(double_->count(DgiiService::Reception), 1);
    const std::optional<Row> record = OpenEcfEstado(dm, "DV", 1);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text("fac_estado"), "1");
    const QString url = record->text("url_imagen_qr").trimmed();
    ASSERT_FALSE(url.isEmpty());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].name, QString::fromUtf8("Devolución DV-1"));
    EXPECT_EQ(textOf(reports[0], "pp2DBarCode1"), url);
    EXPECT_EQ(textOf(reports[0], "lblCodigoSeguridad"),
              "Codigo de Seguridad : " + record->text("codigo_seguridad").trimmed());
    EXPECT_EQ(textOf(reports[0], "lblFechayfirma"),
              "Fecha de firma digital : " + record->text("fecha_firma").trimmed());
    EXPECT_EQ(header()->text("dev_impresa"), "S");

    const ReturnPrintResult second = print(request());
    EXPECT_EQ(second.end, ReturnPrintEnd::Printed);
    EXPECT_FALSE(second.issued);
    EXPECT_EQ(issues, 1);
    EXPECT_EQ(double_->count(DgiiService::Reception), 1);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(textOf(reports[1], "pp2DBarCode1"), url);
    EXPECT_EQ(audits("impresion"), 2);
}

// An issue the reception service refused leaves no state record to print: the print
// stops with nothing output, marked or audited, and the next print, the authority
// answering again, issues and prints it. One that could not reach the authority
// (seed or token failed) leaves the return signed and queued for the e-CF monitor,
// says so, and prints it with its stamp.
TEST_P(ReturnPrint, AnIssueThatEndedWithoutSendingStopsThePrint)
{
    issueThroughDouble();
    double_->setAnswer(DgiiService::Reception, DgiiAnswer::text("error", 500));
    ReturnPrintResult result = print(request());
    EXPECT_EQ(result.end, ReturnPrintEnd::NotIssued);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(header()->text("dev_impresa"), "N");
    EXPECT_EQ(audits("impresion"), 0);
    ASSERT_TRUE(StartAcceptingTaxAuthority(double_, authority));
    result = print(request());
    EXPECT_EQ(result.end, ReturnPrintEnd::Printed) << prompt.shown.join(" | ").toStdString();
    EXPECT_TRUE(result.issued);
    EXPECT_EQ(header()->text("dev_impresa"), "S");

    const struct Case {
        const char* name;
        DgiiService service;
        DgiiAnswer answer;
    } cases[] = {
        {"seed", DgiiService::Seed, DgiiAnswer::text("caido", 500)},
        {"token", DgiiService::ValidateSeed, DgiiAnswer::text("no", 401)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM ecf_estados");
        db().execute("UPDATE devoluciones_ventas SET dev_impresa = ?", {"N"});
        reports.clear();
        prompt.clear();
        ASSERT_TRUE(StartAcceptingTaxAuthority(double_, authority));
        double_->setAnswer(c.service, c.answer);
        result = print(request());
        EXPECT_EQ(result.end, ReturnPrintEnd::Printed);
        EXPECT_TRUE(result.issued);
        EXPECT_TRUE(prompt.contains(NotSentQueuedText(CreditDocumentKind::SalesReturn, "E340000000007")))
            << prompt.shown.join(" | ").toStdString();
        const std::optional<Row> record = OpenEcfEstado(dm, "DV", 1);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->text("fac_estado"), "P");
        EXPECT_EQ(record->text("enviar_sn"), "N");
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(textOf(reports[0], "pp2DBarCode1"), record->text("url_imagen_qr").trimmed());
        EXPECT_EQ(header()->text("dev_impresa"), "S");
    }
}

// The print that follows the monitor's re-send does not issue; a return already
// accepted is printed after the issue's own message.
TEST_P(ReturnPrint, APrintWithoutIssueOrOfAnAcceptedReturnSendsNothing)
{
    issueThroughDouble();
    ReturnPrintRequest r = request();
    r.issueEcf = false;
    EXPECT_EQ(print(r).end, ReturnPrintEnd::Printed);
    EXPECT_EQ(issues, 0);

    db().execute("UPDATE devoluciones_ventas SET dev_impresa = ?", {"N"});
    db().insert(BaseTable("ecf_estados"), Row{{"cia_codigo", "01"},
                                              {"loc_codigo", "01"},
                                              {"tdo_codigo", "DV"},
                                              {"fac_codigo", 1},
                                              {"estatus_proceso", "Aceptado"},
                                              {"url_imagen_qr", "https://ecf.dgii.gov.do/x"},
                                              {"fac_estado", "1"}});
    prompt.clear();
    EXPECT_EQ(print(request()).end, ReturnPrintEnd::Printed);
    EXPECT_EQ(prompt.shown, QStringList{"Esta Devolucion ya fue enviada a DGII"});
    EXPECT_EQ(double_->requests().size(), 0);
    EXPECT_EQ(textOf(reports.last(), "pp2DBarCode1"), "https://ecf.dgii.gov.do/x");
}

// Work left in an open transaction is not the print's to commit: it refuses before
// reading anything, and the transaction stays the caller's.
TEST_P(ReturnPrint, AnOpenTransactionIsRefused)
{
    setType("DV", "N", "S");
    Transaction tx(db());
    try {
        print(request());
        ADD_FAILURE() << "the print went through";
    } catch (const Refusal& e) {
        EXPECT_TRUE(e.text().startsWith(QString::fromUtf8(
            "STOP!!! No se puede imprimir mientras hay una transacción abierta")));
    }
    EXPECT_TRUE(db().inTransaction());
    tx.rollback();
    EXPECT_EQ(header()->text("dev_estado"), "P");
    EXPECT_EQ(audits("actualizacion"), 0);
    EXPECT_TRUE(reports.isEmpty());
}

// A credit note prints through the same flow under its policy: its own refusal, the
// posting that credits the invoice's receivable, and its own layout with the bare
// affected NCF and its creator under "Realizada Por" (not the invoice's).
TEST_P(ReturnPrint, ACreditNotePrintsOnItsOwnLayoutThroughTheSameFlow)
{
    ReturnDocumentKind creditNote = SalesReturnKind();
    creditNote.documentClass = "NC";
    saveDocument("NC", 1, "E340000000008");
    setType("NC", "S", "S");
    EXPECT_EQ(refusal(request("NC"), creditNote),
              QString::fromUtf8("STOP!!! Antes de Imprimir esta Nota de crédito, debe ser actualizada."));

    setType("NC", "N", "S");
    const Money balanceBefore = invoiceBalance();
    const ReturnPrintResult result = print(request("NC"), creditNote);
    EXPECT_EQ(result.end, ReturnPrintEnd::Printed);
    EXPECT_TRUE(result.posted);
    EXPECT_EQ(header("NC")->text("dev_estado"), "A");
    EXPECT_EQ(invoiceBalance(), balanceBefore - Money::parse("466.10"));
    ASSERT_EQ(reports.size(), 1);
    const ReportDocument& doc = reports[0];
    EXPECT_EQ(doc.find("lblncfafectado")->text, "E310000000001");
    EXPECT_EQ(doc.texts().count("NCF Afectado"), 1);
    EXPECT_EQ(doc.find("lblusuario")->text, "ANA PEREZ");
    EXPECT_EQ(doc.find("dbDde_Neto")->text, "466.10");
    EXPECT_EQ(doc.find("lblCodigoSeguridad")->text, "Codigo de Seguridad : ABCDEF");
    EXPECT_EQ(doc.find("pp2DBarCode1")->text, QString::fromLatin1(kPlaceholderStampAddress));
}

// At an e-CF location the credit note's first print issues its type-34 e-CF under the
// credit-note policy and prints its stamp on its own layout.
TEST_P(ReturnPrint, ACreditNotesFirstPrintIssuesItsECf)
{
    issueThroughDouble();
    ReturnDocumentKind creditNote = SalesReturnKind();
    creditNote.documentClass = "NC";
    saveDocument("NC", 1, "E340000000008");
    setType("NC", "N", "S");
    const ReturnPrintResult result = print(request("NC"), creditNote);
    ASSERT_EQ(result.end, ReturnPrintEnd::Printed) << prompt.shown.join(" | ").toStdString();
    EXPECT_TRUE(result.issued);
    EXPECT_TRUE(result.posted);
    const std::optional<Row> record = OpenEcfEstado(dm, "NC", 1);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text("fac_estado"), "1");
    EXPECT_EQ(record->text("comprobante"), "E340000000008");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].name, QString::fromUtf8("Nota de crédito NC-1"));
    EXPECT_EQ(textOf(reports[0], "pp2DBarCode1"), record->text("url_imagen_qr").trimmed());
    EXPECT_EQ(textOf(reports[0], "lblncfafectado"), "E310000000001");
    EXPECT_EQ(header("NC")->text("dev_impresa"), "S");
}

// The return's report: the invoice's NCF behind its caption and the return's creator.
TEST_P(ReturnPrint, TheReturnsReportNamesItsCreatorAndTheAffectedNcf)
{
    print(request());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(textOf(reports[0], "lblncfafectado"), "NCF Afectado: E310000000001");
    EXPECT_EQ(textOf(reports[0], "lblncf"), "NCF: E340000000007");
    EXPECT_EQ(textOf(reports[0], "lblusuario"), "ANA PEREZ");
    EXPECT_EQ(textOf(reports[0], "lblNombreCliente"), "EMPRESA CLIENTE DE EJEMPLO, S.R.L.");
    // A location that issues no e-CF prints the placeholder with the invoice's token and date.
    EXPECT_EQ(textOf(reports[0], "lblCodigoSeguridad"), "Codigo de Seguridad : ABCDEF");
    EXPECT_EQ(textOf(reports[0], "lblFechayfirma"),
              "Fecha de firma digital : " + QDate::currentDate().toString("dd/MM/yyyy"));
}

// A number that is not there, or not a number, is not found.
TEST_P(ReturnPrint, AReturnNotSavedIsNotFound)
{
    for (const char* number : {"2", "", "abc"}) {
        SCOPED_TRACE(number);
        ReturnPrintRequest r = request();
        r.numberText = number;
        EXPECT_EQ(refusal(r), "No se encontraron registros. Verifique!");
    }
}

QUORBIT_ON_ALL_ENGINES(ReturnPrint);

}  // namespace
