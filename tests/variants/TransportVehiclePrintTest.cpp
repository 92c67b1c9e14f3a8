#include "variants/TransportVehiclePrint.h"

#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "schema/BaseSchema.h"
#include "sales/InvoicePrintFlow.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample company with a saved cash invoice FC (pending, not printed, model "1"),
// printed with the transport-vehicle screen's policy through recording hooks; the
// plain-text tickets go to a file standing for the ticket port.
class TransportVehiclePrint : public DatabaseTest {
public:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "CAJERO";
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        db().execute("UPDATE companias SET cia_rnc = ? WHERE cia_codigo = ?", {"101000001", "01"});
        SaleDocument doc = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
        doc.lines = {SampleLine("0001", 2, 250)};
        const InvoiceTotals totals{M("500"), M("0"), M("500"), M("90"), M("590"), M("360")};
        Notices notices;
        number = SaveInvoice(dm, doc, totals, std::nullopt, notices).number;

        request.documentType = "FC";
        request.numberText = QString::number(number);
        request.documentDescription = "FACTURA AL CONTADO (EJEMPLO)";
        request.customerCode = "3";
        request.customerName = "CLIENTE DE EJEMPLO DOS";
        request.currency = "DOP";
        request.dateText = "14/12/2026";
        request.printType = "NOFISCAL";
        values.vehicleCode = "01";
        values.vehicleDescription = "VOLTEO MACK 14 M3";
        values.customerName = "CLIENTE DE EJEMPLO DOS";
        values.ticketDevice = home.filePath("ticket.txt");

        hooks.showReprintFrame = [this](const ReprintRequest& r) { frames << r; };
        hooks.printFiscal = [this](const QString& model) {
            fiscal << model;
            return true;
        };
        hooks.runLayout = [this](const QString& layout, const InvoicePrintSettings& settings) {
            runs << layout;
            last = settings;
            return LayoutRun{!settings.toScreen};
        };
        hooks.issueEcf = [](EcfIssueValues&) { return true; };
        hooks.sendNotification = [this] {
            ++mails;
            return true;
        };
    }
    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    InvoicePrintPolicy policy()
    {
        InvoicePrintPolicy p = TransportVehiclePrintPolicy(false, values);
        // Each ticket written is counted, then written as the screen writes it.
        const auto write = p.printsTextTicket;
        p.printsTextTicket = [this, write](SessionContext ctx, const InvoicePrintPlan& plan) {
            ++tickets;
            write(ctx, plan);
        };
        return p;
    }
    InvoicePrintResult print()
    {
        prompt.clear();
        runs.clear();
        fiscal.clear();
        tickets = 0;
        return PrintInvoice(dm, PlanInvoicePrint(dm, request, policy()), hooks);
    }
    QString column(const char* name)
    {
        return db()
            .scalar(QStringLiteral("SELECT %1 FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                   "tdo_codigo = ? AND fac_codigo = ?")
                        .arg(QString::fromLatin1(name)),
                    {"01", "01", "FC", number})
            .toString()
            .trimmed();
    }
    void notPrinted()
    {
        db().execute("UPDATE facturas SET fac_ind_impresa = ? WHERE tdo_codigo = ? AND fac_codigo = ?",
                     {"N", "FC", number});
    }
    void setType(const char* name, const QVariant& value)
    {
        db().execute(QStringLiteral("UPDATE tipos_documentos SET %1 = ? WHERE cia_codigo = ? AND tdo_codigo = ?")
                         .arg(QString::fromLatin1(name)),
                     {value, "01", "FC"});
    }
    void authoriseReprint()
    {
        db().insert(BaseTable("autorizacion_reimpresion"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                        {"numero_transaccion", number}, {"solicitado_por", "CAJERO"},
                        {"indicador_autorizada", "S"}, {"indicador_impresa", "N"}});
    }
    int audits(const char* process)
    {
        return db()
            .scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ? AND tdo_codigo = ? AND numero = ?",
                    {process, "FC", number})
            .toInt();
    }

    QTemporaryDir home;
    Session s;
    Tfdatamodulo dm{s, prompt};
    qint64 number = 0;
    InvoicePrintRequest request;
    TransportVehiclePrintValues values;
    InvoicePrintHooks hooks;
    QList<ReprintRequest> frames;
    QStringList fiscal;
    QStringList runs;
    InvoicePrintSettings last;
    int tickets = 0;
    int mails = 0;
};

// No authorisation is asked before printing: a pending invoice with a line without
// stock, a price below its minimum or a down payment to complete prints as it is.
TEST_P(TransportVehiclePrint, PendingInvoicesPrintWithoutAuthorisationChecks)
{
    s.BackorderAllowed = s.StockControlEnabled = s.DownPaymentPrintAuthorisation = true;
    const QList<std::pair<const char*, std::function<void()>>> cases = {
        {"line without stock", [this] { request.lineWithoutStock = true; }},
        {"price below minimum", [this] { request.lineBelowMinimum = true; }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        notPrinted();
        spoil();
        const InvoicePrintResult r = print();
        EXPECT_EQ(r.end, InvoicePrintEnd::Printed) << prompt.shown.join('\n').toStdString();
        EXPECT_EQ(runs, QStringList{"ppReport1"});
        EXPECT_EQ(column("fac_ind_impresa"), "S");
    }
    EXPECT_EQ(mails, 0) << "this screen e-mails nothing";
    EXPECT_EQ(audits("impresion"), 0) << "and writes no audit row";
}

// Every reprint needs an authorised request, an administrator's too; a request serves
// one reprint and is used up with the mark.
TEST_P(TransportVehiclePrint, EveryReprintNeedsAnAuthorisedRequestAdministratorsToo)
{
    ASSERT_EQ(print().end, InvoicePrintEnd::Printed);
    s.UserIsAdministrator = true;
    EXPECT_EQ(print().end, InvoicePrintEnd::ReprintRequested);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].customer, "(3) CLIENTE DE EJEMPLO DOS");
    EXPECT_EQ(runs, QStringList());

    authoriseReprint();
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(db().scalar("SELECT indicador_impresa FROM autorizacion_reimpresion WHERE numero_transaccion = ?",
                          {number})
                  .toString(),
              "S");
    EXPECT_EQ(print().end, InvoicePrintEnd::ReprintRequested) << "one request serves one reprint";
    EXPECT_EQ(audits("reimpresion"), 0);
}

// A document of print format 'P' whose type's tdo_formato is not 'P' prints the
// plain-text ticket once per copy; each ticket marks the invoice printed, no ticket
// leaves it unmarked. tdo_formato 'P' prints the roll receipt instead.
TEST_P(TransportVehiclePrint, TheTicketPrintsOncePerCopy)
{
    setType("tdo_formato_impresion", "P");
    setType("tdo_formato", "N");
    struct Case {
        int copies;
        int tickets;
    };
    for (const Case& c : {Case{2, 3}, Case{0, 1}, Case{1, 2}, Case{-1, 0}}) {
        SCOPED_TRACE(c.copies);
        notPrinted();
        QFile::remove(values.ticketDevice);
        request.copies = c.copies;
        const InvoicePrintResult r = print();
        EXPECT_EQ(r.end, InvoicePrintEnd::Printed) << prompt.shown.join('\n').toStdString();
        EXPECT_EQ(tickets, c.tickets);
        EXPECT_EQ(runs, QStringList());
        EXPECT_EQ(r.markedPrinted, c.tickets > 0);
        EXPECT_EQ(column("fac_ind_impresa"), c.tickets > 0 ? "S" : "N");
        EXPECT_EQ(QFile::exists(values.ticketDevice), c.tickets > 0);
    }
    QFile ticket(values.ticketDevice);
    notPrinted();
    request.copies = 0;
    ASSERT_EQ(print().end, InvoicePrintEnd::Printed);
    ASSERT_TRUE(ticket.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(ticket.readAll());
    EXPECT_TRUE(text.contains("PLACA: 01\r\nVOLTEO MACK 14 M3\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("101000001")) << "the company's RNC";

    setType("tdo_formato", "P");
    notPrinted();
    request.copies = 1;
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(tickets, 0);
    EXPECT_EQ(runs, QStringList{"rPuntoVenta"});
}

// A ticket device that cannot be written says the invoice was recorded but not
// printed, and leaves it unmarked.
TEST_P(TransportVehiclePrint, AnUnwritableTicketDeviceLeavesTheInvoiceUnmarked)
{
    setType("tdo_formato_impresion", "P");
    setType("tdo_formato", "N");
    values.ticketDevice = home.filePath("no-such-folder/ticket.txt");
    const InvoicePrintResult r = print();
    EXPECT_EQ(r.end, InvoicePrintEnd::Stopped);
    EXPECT_FALSE(r.markedPrinted);
    EXPECT_EQ(column("fac_ind_impresa"), "N");
    EXPECT_EQ(prompt.shown.size(), 1);
}

// At a "FISCAL" location with the printer ready the receipt goes to the fiscal
// printer of the configured kind and nothing else prints; an invoice of no amount
// says why it prints nothing; "V.P." sends it to the layouts.
TEST_P(TransportVehiclePrint, AFiscalLocationPrintsOnTheFiscalPrinter)
{
    request.fiscalPrinterReady = true;
    request.printType = " fiscal ";
    for (const char* model : {"DASCOM", "STAR", "EPSON"}) {
        SCOPED_TRACE(model);
        request.fiscalPrinterModel = QString::fromLatin1(model);
        const InvoicePrintResult r = print();
        EXPECT_EQ(r.end, InvoicePrintEnd::Fiscal);
        EXPECT_EQ(fiscal, QStringList{QString::fromLatin1(model)});
        EXPECT_EQ(runs, QStringList());
        EXPECT_EQ(tickets, 0);
    }
    db().execute("UPDATE facturas SET fac_neto = ? WHERE tdo_codigo = ? AND fac_codigo = ?", {"0.00", "FC", number});
    EXPECT_EQ(print().end, InvoicePrintEnd::Fiscal);
    EXPECT_EQ(fiscal, QStringList());
    EXPECT_EQ(prompt.shown, QStringList{"La factura no tiene monto: no se imprime comprobante fiscal."});

    request.preview = true;
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(fiscal, QStringList());
    EXPECT_EQ(runs, QStringList{"ppReport1"});
}

// The layouts take the vehicle from the screen's values and the company's RNC as the
// issuer's; a preview does not mark the invoice printed.
TEST_P(TransportVehiclePrint, TheLayoutsTakeTheVehicleAndTheCompanysRnc)
{
    setType("tdo_ind_ncf", "S");
    setType("tdo_vista_previa", "S");
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(last.captions.value("lblplaca"), "01");
    EXPECT_EQ(last.captions.value("lblplacapv"), "01");
    EXPECT_EQ(last.captions.value("memmedio"), "VOLTEO MACK 14 M3");
    EXPECT_EQ(last.captions.value("lblmediopv"), "VOLTEO MACK 14 M3");
    EXPECT_EQ(last.captions.value("lblrnc2"), "RNC: 101000001");
    EXPECT_EQ(column("fac_ind_impresa"), "N") << "a preview is not a print";
}

QUORBIT_ON_ALL_ENGINES(TransportVehiclePrint);

}  // namespace
