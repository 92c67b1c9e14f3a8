/*
 * Prints invoices that were really saved in a test database and checks what is left behind: the
 * invoice row, the audit log, the messages and the calls made to the outside. SetUp saves a cash
 * and a credit invoice and installs hooks and steps that record instead of printing. A test then
 * alters the request, the session or the document type and calls print(), which plans and runs in
 * one go, or plan() when only the choice of layout matters. Database rows last through the test,
 * so a second print() of an invoice already marked printed is a reprint.
 */
#include "variants/InterestTransparentPrint.h"

#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "schema/BaseSchema.h"
#include "schema/SampleTemplates.h"
#include "sales/InvoicePrintFlow.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample company with a saved cash invoice FC (pending, not printed, model "1")
// and a credit invoice FT on instalments, printed with the interest-transparent
// screen's policy through recording hooks; the fixed folder holds the sample's
// templates, the financing contract among them.
class InterestTransparentPrint : public DatabaseTest {
public:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The old value is kept for TearDown. The variable is changed before FixedFolderPath is
        // asked for the template folder, so that templates and contracts land in the temporary
        // directory.
        previousHome = qgetenv("QUORBIT_HOME");
        qputenv("QUORBIT_HOME", home.path().toLocal8Bit());
        WriteSampleTemplates(FixedFolderPath("files"));
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "CAJERO";
        s.LocationIssuesNcf = true;
        // Has to precede saveCash() and saveCredit(), which save through dm.
        dm.AttachMainDatabase(db());
        // From here the prompt can tell whether a message was shown while a transaction was open;
        // TearDown expects that none was.
        prompt.watch(db());
        // Marks FT as a promissory type before the credit invoice on instalments is saved under
        // it.
        db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "01", "FT"});
        cash = saveCash();
        credit = saveCredit();
        // Each test starts on the cash invoice; one that needs the credit invoice calls
        // useCredit() itself.
        useCash();
        hooks.showReprintFrame = [this](const ReprintRequest& r) { frames << r; };
        hooks.showRejection = [this](const QString& message, bool offer) { rejections << qMakePair(message, offer); };
        hooks.printFiscal = [this](const QString& model) {
            fiscal << model;
            return true;
        };
        // The result says whether output reached paper or a file. A run to a printer counts as
        // such; a run to the screen counts only when printsPreview is set, which plays the user
        // printing from the preview.
        hooks.runLayout = [this](const QString& layout, const InvoicePrintSettings& settings) {
            runs << layout;
            last = settings;
            return LayoutRun{!settings.toScreen || printsPreview};
        };
        hooks.issueEcf = [this](EcfIssueValues&) {
            ++issues;
            return true;
        };
        hooks.sendNotification = [this] {
            ++mails;
            return true;
        };
        hooks.generateDeliveryNotes = [this] {
            ++deliveryNotes;
            return true;
        };
        // These two belong to the screen's policy, not to the general hooks; policy() passes them
        // on at each plan, so a test may replace one any time before it prints.
        steps.showContract = [this](const QString& file) { contracts << file; };
        steps.clearScreen = [this] { ++clears; };
    }

    void TearDown() override
    {
        // A message waits for the user, and an open transaction would hold its locks for as long
        // as the message stays up.
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        // Ends the watch begun in SetUp while the database is still there, before the base class
        // tears down.
        prompt.unwatch(db());
        qputenv("QUORBIT_HOME", previousHome);
        DatabaseTest::TearDown();
    }

    qint64 saveCash()
    {
        SaleDocument doc = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
        doc.lines = {SampleLine("0001", 2, 250)};
        // The totals are handed in, not worked out by the save, so they must fit the line: 2 at
        // 250 make 500, and 500 plus 90 make 590.
        const InvoiceTotals totals{M("500"), M("0"), M("500"), M("90"), M("590"), M("360")};
        Notices notices;
        // The number is whatever the save assigned, which is why the tests use the cash and credit
        // members and not a fixed figure.
        return SaveInvoice(dm, doc, totals, std::nullopt, notices).number;
    }
    qint64 saveCredit()
    {
        SaleDocument doc = SampleCreditInvoiceOnInstalments("2", "CLIENTE DE EJEMPLO UNO", "", "E32");
        Notices notices;
        return SaveInvoice(dm, doc, SampleCreditInvoiceTotals(), std::nullopt, notices).number;
    }
    void useCash()
    {
        // Starting from an empty request drops the flags an earlier case has set, such as
        // lineWithoutStock or preview.
        request = InvoicePrintRequest();
        request.documentType = "FC";
        request.numberText = QString::number(cash);
        request.documentDescription = "FACTURA AL CONTADO (EJEMPLO)";
        request.customerCode = "3";
        request.customerName = "CLIENTE DE EJEMPLO DOS";
        request.currency = "DOP";
        request.dateText = "14/12/2026";
        request.copies = 2;
        request.printType = "NOFISCAL";
    }
    void useCredit()
    {
        // Builds on the cash request and replaces what differs. As this resets the request too, a
        // test must set its own fields after the call, not before.
        useCash();
        request.documentType = "FT";
        request.numberText = QString::number(credit);
        request.creditType = true;
        request.customerCode = "2";
        request.customerName = "CLIENTE DE EJEMPLO UNO";
    }

    InvoicePrintPolicy policy() { return InterestTransparentPrintPolicy(false, steps); }
    // The plan is made afresh from the current request, session and database, so a change to any
    // of them counts from the next call on.
    InvoicePrintPlan plan() { return PlanInvoicePrint(dm, request, policy()); }
    InvoicePrintResult print()
    {
        // Messages and layout runs are emptied each time and so describe the last print alone. The
        // other recorders, such as frames, contracts and clears, add up over the test.
        prompt.clear();
        runs.clear();
        return PrintInvoice(dm, plan(), hooks);
    }

    QString column(const QString& type, const char* name)
    {
        // A column name cannot be bound as a parameter, so it is put into the text; pass literals
        // only. The number follows from the type: FT means the credit invoice, any other type the
        // cash one. The result is trimmed because fixed-width columns come back padded with
        // spaces.
        return db()
            .scalar(QStringLiteral("SELECT %1 FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                                   "AND fac_codigo = ?")
                        .arg(QString::fromLatin1(name)),
                    {"01", "01", type, type == "FT" ? credit : cash})
            .toString()
            .trimmed();
    }
    // Counts the log rows of one process for one invoice: "impresion" and "reimpresion" are
    // separate entries, and the tests tell a first print from an administrator's reprint by them.
    int audits(const char* process, const QString& type)
    {
        return db()
            .scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ? AND tdo_codigo = ? AND numero = ?",
                    {process, type, type == "FT" ? credit : cash})
            .toInt();
    }
    void execute(const QString& sql, const QVariantList& params) { db().execute(sql, params); }
    // The change stays in the database for the rest of the test, so a loop over cases has to put
    // the value back or set it again each time.
    void setType(const QString& type, const char* name, const QVariant& value)
    {
        db().execute(QStringLiteral("UPDATE tipos_documentos SET %1 = ? WHERE cia_codigo = ? AND tdo_codigo = ?")
                         .arg(QString::fromLatin1(name)),
                     {value, "01", type});
    }

    QTemporaryDir home;
    QByteArray previousHome;
    Session s;
    // Declared after s, which it is constructed with, since members are initialised in the order
    // of declaration.
    Tfdatamodulo dm{s, prompt};
    qint64 cash = 0;
    qint64 credit = 0;
    InvoicePrintRequest request;
    InterestTransparentPrintSteps steps;
    InvoicePrintHooks hooks;
    QList<ReprintRequest> frames;
    QList<QPair<QString, bool>> rejections;
    QStringList fiscal;
    QStringList runs;
    QStringList contracts;
    InvoicePrintSettings last;
    // False means a preview is only looked at, so nothing is marked or logged for it.
    bool printsPreview = false;
    int issues = 0;
    int mails = 0;
    int deliveryNotes = 0;
    int clears = 0;
};

// What stops a print stops it before anything is posted, logged or printed.
TEST_P(InterestTransparentPrint, RefusalsComeBeforeAnythingIsPostedOrPrinted)
{
    struct Case {
        const char* name;
        // Receives the fixture itself, so that one case can change the request, the session, the
        // document type or the database.
        std::function<void(InterestTransparentPrint&)> spoil;
        const char* message;
    };
    const QList<Case> cases = {
        {"blank number", [](InterestTransparentPrint& t) { t.request.numberText = "  "; },
         "Debe especificar un número de factura.!"},
        {"number with letters", [](InterestTransparentPrint& t) { t.request.numberText = "12A"; },
         "'12A' no es un número entero válido."},
        {"cash model without layout", [](InterestTransparentPrint& t) { t.setType("FC", "tdo_modelo_impresion", "2"); },
         "STOP!!! El tipo de documento FC no tiene un formato de impresión de facturas de contado (modelo \"2\"). "
         "Revise el modelo de impresión del tipo de documento."},
        {"no stock with back orders and stock control",
         [](InterestTransparentPrint& t) {
             // Both switches are needed along with the line's flag; NoStockNeedsBothSwitchesToStop
             // covers one switch alone.
             t.s.BackorderAllowed = true;
             t.s.StockControlEnabled = true;
             t.request.lineWithoutStock = true;
         },
         "STOP!!! Esta factura debe ser autorizada debido a que no hay existencia para alguno de sus productos."},
        {"price below minimum, related customer too",
         [](InterestTransparentPrint& t) {
             t.request.lineBelowMinimum = true;
             t.request.relatedCustomer = true;
         },
         "STOP!!! Esta factura debe ser autorizada debido a que contiene uno o mas productos con un precio de venta no "
         "autorizado."},
        {"down payment still to complete",
         [](InterestTransparentPrint& t) {
             // useCredit() goes first because it replaces the whole request. The 50.00 still to
             // complete stops the print only together with the session's authorisation switch.
             t.useCredit();
             t.s.DownPaymentPrintAuthorisation = true;
             t.execute("UPDATE facturas_desglose SET fac_completivo_inicial = ? WHERE fac_codigo = ?",
                       {"50.00", t.credit});
         },
         "STOP!!! Esta factura debe ser autorizada debido a que tiene completivo de inicial o inicial no pagado!!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(*this);
        // Read after spoil, which may have moved the request to the credit invoice; the columns
        // and the log must be checked for that one.
        const QString type = request.documentType;
        const InvoicePrintResult r = print();
        EXPECT_EQ(r.end, InvoicePrintEnd::Stopped);
        // The whole list is compared, so a second message would fail the case as well.
        EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(runs, QStringList());
        EXPECT_EQ(column(type, "fac_estado"), "P");
        EXPECT_EQ(column(type, "fac_ind_impresa"), "N");
        EXPECT_EQ(audits("impresion", type), 0);
        EXPECT_EQ(clears, 0);
        // The cases share one fixture, so request, switches and print model are put back. The
        // 50.00 written for the credit invoice stays, but without its switch it has no effect on a
        // later case.
        useCash();
        s.BackorderAllowed = s.StockControlEnabled = s.DownPaymentPrintAuthorisation = false;
        setType("FC", "tdo_modelo_impresion", "1");
    }
}

// Back orders alone do not stop a line sold without stock: the session must also
// control stock.
TEST_P(InterestTransparentPrint, NoStockNeedsBothSwitchesToStop)
{
    s.BackorderAllowed = true;
    request.lineWithoutStock = true;
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed) << prompt.shown.join('\n').toStdString();
}

// A transaction left open by other work is refused and left as it was.
TEST_P(InterestTransparentPrint, AnOpenTransactionIsRefusedNotCommitted)
{
    // The refusal is shown while the transaction below is deliberately open; under watch, TearDown
    // would count it as an error.
    prompt.unwatch(db());
    Transaction other(db());
    db().execute("UPDATE clientes SET clt_email = ? WHERE clt_codigo = ?", {"otro@example.com", "3"});
    const InvoicePrintResult r = print();
    EXPECT_EQ(r.end, InvoicePrintEnd::Stopped);
    EXPECT_FALSE(r.posted);
    // Had the print committed the open transaction, this rollback would come too late and the
    // changed e-mail would remain. An empty e-mail afterwards proves that the transaction was
    // still the caller's own.
    other.rollback();
    prompt.watch(db());
    EXPECT_EQ(db().scalar("SELECT clt_email FROM clientes WHERE clt_codigo = ?", {"3"}).toString().trimmed(), "");
    EXPECT_EQ(column("FC", "fac_estado"), "P");
}

// This screen prints through its layouts alone: a fiscal printer at a FISCAL
// location and the e-mail are never used.
TEST_P(InterestTransparentPrint, NeverTheFiscalPrinterNorTheEmail)
{
    // Everything that could call for the fiscal printer is set, a ready printer and the type
    // FISCAL, and still the one run is ppReport1.
    request.fiscalPrinterReady = true;
    request.printType = "FISCAL";
    setType("FC", "tdo_formato_impresion", "N");
    const InvoicePrintResult r = print();
    EXPECT_EQ(r.end, InvoicePrintEnd::Printed);
    EXPECT_EQ(runs, QStringList{"ppReport1"});
    EXPECT_EQ(fiscal, QStringList());
    EXPECT_EQ(mails, 0);
}

// The first print posts the invoice in its own transaction, then marks it printed,
// writes "impresion" once, shows the contract of a credit invoice and clears the
// screen; a posting failure says why and leaves it pending.
TEST_P(InterestTransparentPrint, AReportPrintPostsMarksLogsShowsTheContractAndClears)
{
    useCredit();
    const InvoicePrintResult r = print();
    // The messages are added to the failure text, since a stopped print gives its reason there.
    EXPECT_EQ(r.end, InvoicePrintEnd::Printed) << prompt.shown.join('\n').toStdString();
    EXPECT_TRUE(r.posted);
    EXPECT_EQ(runs, QStringList{"ppReport1"});
    EXPECT_EQ(column("FT", "fac_estado"), "A");
    EXPECT_EQ(column("FT", "fac_ind_impresa"), "S");
    EXPECT_EQ(audits("impresion", "FT"), 1);
    // An ASSERT, because the next statements read contracts[0].
    ASSERT_EQ(contracts.size(), 1);
    EXPECT_TRUE(contracts[0].endsWith(QStringLiteral("contrato de financiamiento FT-%1.rtf").arg(credit)))
        << contracts[0].toStdString();
    // The RTF file is read as raw bytes, so the amount must stand in it as unbroken text. 280.00
    // comes from the sample's instalment plan, which shows that the template was filled in.
    QFile contract(contracts[0]);
    ASSERT_TRUE(contract.open(QIODevice::ReadOnly));
    EXPECT_TRUE(contract.readAll().contains("RD$280.00")) << "the plan's initial";
    EXPECT_EQ(clears, 1);

    // A cash invoice has no contract; without the template neither has a credit one.
    contracts.clear();
    // This is the cash invoice's first print: it adds no contract but does clear the screen, which
    // brings clears from 1 to 2.
    useCash();
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(contracts, QStringList());
    EXPECT_EQ(clears, 2);
    // Without its template the contract is left out quietly, and the print still ends as Printed.
    QFile::remove(FixedFolderPath("files/contrato de financiamiento.rtf"));
    useCredit();
    // The credit invoice was marked printed above, so this is a reprint; an ordinary user would
    // get the request frame instead. It is logged as "reimpresion".
    s.UserIsAdministrator = true;
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(contracts, QStringList());
    EXPECT_EQ(audits("reimpresion", "FT"), 1);
}

TEST_P(InterestTransparentPrint, APostingFailureSaysWhyAndLeavesTheInvoicePending)
{
    // The customer is changed in the saved row, not in the request, so the save has gone well and
    // the failure arises in the posting.
    db().execute("UPDATE facturas SET clt_codigo = ? WHERE fac_codigo = ? AND tdo_codigo = ?", {"NADIE", cash, "FC"});
    const InvoicePrintResult r = print();
    EXPECT_EQ(r.end, InvoicePrintEnd::Stopped);
    ASSERT_EQ(prompt.shown.size(), 1);
    // Only the opening is compared, because the rest is the reason given by the posting.
    EXPECT_TRUE(prompt.shown[0].startsWith("La factura no puede ser impresa debido al siguiente mensaje: "))
        << prompt.shown[0].toStdString();
    EXPECT_EQ(column("FC", "fac_estado"), "P");
    EXPECT_EQ(audits("impresion", "FC"), 0);
    EXPECT_EQ(clears, 0);
}

// A reprint: the frame for a user without an authorised request, one print for an
// authorised request (used up with the mark), "reimpresion" for an administrator.
TEST_P(InterestTransparentPrint, AReprintNeedsAnAdministratorOrAnAuthorisedRequest)
{
    // The first print has to succeed, otherwise the following call would not be a reprint.
    ASSERT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(print().end, InvoicePrintEnd::ReprintRequested);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].customer, "(3) CLIENTE DE EJEMPLO DOS");
    // print() emptied the list beforehand, so this says that the refused reprint ran no layout.
    EXPECT_EQ(runs, QStringList());

    // The request fits in every respect the print can look at: this invoice, asked for by the
    // current user CAJERO, authorised and not yet used.
    db().insert(BaseTable("autorizacion_reimpresion"),
                Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"numero_transaccion", cash},
                    {"solicitado_por", "CAJERO"}, {"indicador_autorizada", "S"}, {"indicador_impresa", "N"}});
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_FALSE(runs.isEmpty());
    EXPECT_EQ(db().scalar("SELECT indicador_impresa FROM autorizacion_reimpresion WHERE numero_transaccion = ?", {cash})
                  .toString(),
              "S");
    // An authorised reprint is logged as "impresion" like the first print, hence 2; "reimpresion"
    // is kept for the administrator below.
    EXPECT_EQ(audits("impresion", "FC"), 2);
    EXPECT_EQ(print().end, InvoicePrintEnd::ReprintRequested) << "one request serves one reprint";

    s.UserIsAdministrator = true;
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(audits("reimpresion", "FC"), 1);
}

// With delivery notes made with the invoice, the first print makes them once.
TEST_P(InterestTransparentPrint, TheFirstPrintMakesTheDeliveryNotesOnce)
{
    s.DeliveryNoteWithInvoice = true;
    // Lets the second print through as a reprint, so that the count of 1 shows that the notes were
    // skipped and not that the print was refused.
    s.UserIsAdministrator = true;
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(deliveryNotes, 1);

    hooks.generateDeliveryNotes = [] { return false; };
    // The cash invoice already has its notes, so a failing hook would not be reached with it; the
    // credit invoice is still before its first print.
    useCredit();
    EXPECT_EQ(print().end, InvoicePrintEnd::Stopped);
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! No puede imprimir la factura debido a que no se puede imprimir el "
                                        "conduce."});
}

// A rejected e-CF: the panel, with the new-number choice for ":1209" on a pending
// invoice only.
TEST_P(InterestTransparentPrint, ARejectedECfShowsThePanel)
{
    request.locationIssuesEcf = "S";
    setType("FC", "tdo_autorizar_imprimir", "N");
    const QString message = "[{\"codigo\":1209,\"valor\":\"Secuencia utilizada\"}] :1209";
    // An update, so it relies on the save having created a state row for this invoice.
    db().execute("UPDATE ecf_estados SET estatus_proceso = ?, mensaje = ? WHERE fac_codigo = ? AND tdo_codigo = ?",
                 {"Rechazado", message, cash, "FC"});
    EXPECT_EQ(print().end, InvoicePrintEnd::Rejected);
    ASSERT_EQ(rejections.size(), 1);
    // Still pending and with ":1209" in the message, so both conditions for the choice hold.
    EXPECT_TRUE(rejections[0].second) << "pending: the choice is offered";
    EXPECT_EQ(runs, QStringList());

    // Only the state changes, from pending to applied; the message is the same, so the missing
    // choice in the second rejection is due to the state.
    db().execute("UPDATE facturas SET fac_estado = ? WHERE fac_codigo = ? AND tdo_codigo = ?", {"A", cash, "FC"});
    EXPECT_EQ(print().end, InvoicePrintEnd::Rejected);
    ASSERT_EQ(rejections.size(), 2);
    EXPECT_FALSE(rejections[1].second) << "applied: the message only";
}

// The screen's layout table: the roll receipt for format 'P' without "V.P.", else the
// model's layout; the copies go to the roll receipt and ppReport1 only; a credit
// invoice follows the half-letter format on every layout.
TEST_P(InterestTransparentPrint, TheDocumentTypeChoosesTheLayout)
{
    struct Case {
        const char* name;
        bool credit;
        const char* format;
        const char* model;
        bool preview;
        QStringList layouts;
        // Page height in inches: 5.5 is the half letter, 11 the full one.
        double height;
        int copies;
    };
    // For example, format "P" plans rPuntoVenta twice with one copy each, whereas ppReport1 is
    // planned once with the request's 2 copies. Model "2" gives ppReport1 on credit, though the
    // same model is refused for a cash type.
    const QList<Case> cases = {
        {"cash roll", false, "P", "1", false, {"rPuntoVenta", "rPuntoVenta"}, 11, 1},
        {"cash roll previewed", false, "P", "10", true, {"ppReport10"}, 11, 1},
        {"cash half letter", false, "M", "1", false, {"ppReport1"}, 5.5, 2},
        {"cash ppReport11", false, "N", "11", false, {"ppReport11"}, 11, 1},
        {"credit default", true, "N", "2", false, {"ppReport1"}, 11, 2},
        {"credit ppReport10 half letter", true, "M", "10", false, {"ppReport10"}, 5.5, 1},
        {"credit ppReport11", true, "M", "11", false, {"ppReport11"}, 5.5, 1},
        {"credit roll", true, "P", "10", false, {"rPuntoVenta", "rPuntoVenta"}, 11, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the request, preview included, so it must stand before the preview flag is set
        // below.
        c.credit ? useCredit() : useCash();
        const QString type = request.documentType;
        setType(type, "tdo_formato_impresion", c.format);
        setType(type, "tdo_modelo_impresion", c.model);
        request.preview = c.preview;
        const InvoicePrintPlan planned = plan();
        EXPECT_EQ(planned.refusal, QString());
        EXPECT_EQ(planned.layoutRefusal, QString());
        QStringList layouts;
        for (const PlannedLayout& run : planned.layouts)
            layouts << run.layout;
        EXPECT_EQ(layouts, c.layouts);
        // Stops the case before layouts[0] is read from an empty list.
        ASSERT_FALSE(planned.layouts.isEmpty());
        EXPECT_EQ(planned.layouts[0].settings.pageHeightInches, c.height);
        EXPECT_EQ(planned.layouts[0].settings.copies, c.copies);
        // The roll receipt and the ppReport layouts alike count as the report branch, the one that
        // leads on to the contract and the clearing.
        EXPECT_TRUE(PrintsOnReportBranch(planned));
    }
}

// Models "3" and "4": formato0001 with the balance by age, or the older formato0004
// (no logo needed); output that reached a printer or file is marked printed and
// logged like any other, but neither the contract nor the clearing follows.
TEST_P(InterestTransparentPrint, TheCustomerFormatsMarkAndLogButNeitherContractNorClear)
{
    useCredit();
    // Takes the logo away, so the plan for "4" shows that formato0004 does without one.
    db().execute("UPDATE localidades SET loc_logo = ? WHERE cia_codigo = ? AND loc_codigo = ?", {"", "01", "01"});
    // The loop leaves the type on model "4", so the prints after it use formato0004.
    for (const auto& [model, layout] : {std::pair{"3", "formato0001"}, std::pair{"4", "formato0004"}}) {
        SCOPED_TRACE(model);
        setType("FT", "tdo_modelo_impresion", model);
        const InvoicePrintPlan planned = plan();
        ASSERT_EQ(planned.layouts.size(), 1);
        EXPECT_EQ(planned.layouts[0].layout, layout);
        // False here is what keeps the contract and the clearing from following.
        EXPECT_FALSE(PrintsOnReportBranch(planned));
        EXPECT_EQ(planned.layouts[0].settings.captions.value("lbl120dias"), "0.00");
    }

    // Only looked at: nothing marked.
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    // The layout went to the screen with printsPreview false, so no output was reported.
    EXPECT_EQ(column("FT", "fac_ind_impresa"), "N");
    EXPECT_EQ(audits("impresion", "FT"), 0);
    // Printed from the preview (or to the customer's PDF): marked and logged.
    printsPreview = true;
    s.UserIsAdministrator = true;
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(column("FT", "fac_ind_impresa"), "S");
    // Logged as "impresion" although an administrator prints, because the earlier look left the
    // invoice unmarked and this is still its first print.
    EXPECT_EQ(audits("impresion", "FT"), 1);
    EXPECT_EQ(contracts, QStringList());
    EXPECT_EQ(clears, 0);
}

// The customer formats' balance by age: an open invoice 59 days old under "30 dias",
// one of 60 under "60 dias"; "120 dias" always "0.00".
TEST_P(InterestTransparentPrint, TheAgingBoxPutsDay59And60InTheirColumns)
{
    useCredit();
    setType("FT", "tdo_modelo_impresion", "3");
    // Ages are laid back from the invoice's own date, not from today, so the test gives the same
    // columns on whatever day it runs.
    const QDate invoiceDate = db().scalar("SELECT fac_fecha FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?",
                                          {"FT", credit})
                                  .toDate();
    // Counted up for each row, so that the three receivables get keys of their own.
    int code = 900;
    for (const auto& [age, balance] : {std::pair{59, "100.00"}, std::pair{60, "200.00"}, std::pair{150, "50.00"}})
        db().insert(BaseTable("transacciones_cxc"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"cxc_codigo", code++},
                        {"cxc_item", 1}, {"clt_codigo", "2"}, {"cxc_fecha", invoiceDate.addDays(-age)},
                        {"cxc_balance", M(balance).toVariant()}});
    const QMap<QString, QString> captions = plan().layouts.value(0).settings.captions;
    // The 59-day balance stays in the 30 column and day 60 opens the next; at 150 days the balance
    // goes to the one beyond 120.
    EXPECT_EQ(captions.value("lbl30dias"), "100.00");
    EXPECT_EQ(captions.value("lbl60dias"), "200.00");
    EXPECT_EQ(captions.value("lbl90dias"), "0.00");
    EXPECT_EQ(captions.value("lbl120dias"), "0.00");
    EXPECT_EQ(captions.value("lblmas120dias"), "50.00");
}

// ppReport11's totals footer closes its first page for up to 14 lines.
TEST_P(InterestTransparentPrint, Report11FooterOnTheFirstPageUpTo14Lines)
{
    setType("FC", "tdo_modelo_impresion", "11");
    setType("FC", "tdo_formato_impresion", "N");
    // Items 2 to 15 join the line saved with the invoice, which makes 15, one more than fits with
    // the footer.
    for (int item = 2; item <= 15; ++item)
        db().insert(BaseTable("facturas_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", cash},
                        {"dfa_item", item}, {"art_codigo", "0001"}, {"tpi_codigo", "01"}, {"dfa_cantidad", 1},
                        {"dfa_precio", 1.0}, {"dfa_neto", "1.00"}});
    EXPECT_FALSE(plan().layouts.value(0).settings.visible.value("ppReport11.PageFooter")) << "15 lines";
    db().execute("DELETE FROM facturas_detalle WHERE fac_codigo = ? AND tdo_codigo = ? AND dfa_item = ?",
                 {cash, "FC", 15});
    // With item 15 gone 14 lines remain, the most that still leave the footer on the first page.
    EXPECT_TRUE(plan().layouts.value(0).settings.visible.value("ppReport11.PageFooter")) << "14 lines";
}

// A contract that cannot be filled says so; the invoice stays printed and the screen
// is cleared.
TEST_P(InterestTransparentPrint, AContractThatFailsSaysTheInvoicePrinted)
{
    useCredit();
    // Replaces the recording step before print(), whose plan picks it up; the throw stands for a
    // contract that could not be produced.
    steps.showContract = [](const QString&) { throw UserError("No se pudo convertir el documento."); };
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    // The failure's own text is carried inside the message, and that message is the only one
    // shown.
    EXPECT_EQ(prompt.shown,
              QStringList{ContractNotPrintedMessage("FT", credit, "No se pudo convertir el documento.")});
    // The mark is kept and the screen cleared once, so a failing contract does not undo a print
    // that has already come out.
    EXPECT_EQ(column("FT", "fac_ind_impresa"), "S");
    EXPECT_EQ(clears, 1);
}

QUORBIT_ON_ALL_ENGINES(InterestTransparentPrint);

}  // namespace
