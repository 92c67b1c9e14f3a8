#include "sales/InvoicePrintFlow.h"

#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include "support/TestPictures.h"

#include <QTemporaryDir>

#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample company with a saved cash invoice FC (pending, not printed), printed
// through recording hooks: the layouts run, the fiscal printer, the frames and panels
// shown.
class InvoicePrintFlow : public DatabaseTest {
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
        number = saveInvoice();
        request.documentType = "FC";
        request.numberText = QString::number(number);
        request.documentDescription = "FACTURA AL CONTADO (EJEMPLO)";
        request.customerCode = "3";
        request.customerName = "CLIENTE DE EJEMPLO DOS";
        request.currency = "DOP";
        request.dateText = "14/12/2026";
        request.copies = 1;
        request.printType = "NOFISCAL";
        hooks.showReprintFrame = [this](const ReprintRequest& r) { frames << r; };
        hooks.showRejection = [this](const QString& message, bool offer) { rejections << qMakePair(message, offer); };
        hooks.printFiscal = [this](const QString& model) {
            fiscal << model;
            return fiscalAnswer;
        };
        hooks.runLayout = [this](const QString& layout, const InvoicePrintSettings& settings) {
            runs << layout;
            last = settings;
            return LayoutRun{!settings.toScreen};
        };
        hooks.issueEcf = [this](EcfIssueValues&) {
            ++issues;
            return issueAnswer;
        };
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    qint64 saveInvoice()
    {
        SaleDocument doc = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
        doc.lines = {SampleLine("0001", 2, 250)};
        const InvoiceTotals totals{M("500"), M("0"), M("500"), M("90"), M("590"), M("360")};
        Notices notices;
        return SaveInvoice(dm, doc, totals, std::nullopt, notices).number;
    }

    InvoicePrintResult print()
    {
        prompt.clear();
        runs.clear();
        return PrintInvoice(dm, PlanInvoicePrint(dm, request, policy), hooks);
    }

    QString invoiceColumn(const char* column)
    {
        return db()
            .scalar(QStringLiteral("SELECT %1 FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                                   "AND fac_codigo = ?")
                        .arg(QString::fromLatin1(column)),
                    {"01", "01", "FC", number})
            .toString()
            .trimmed();
    }

    void setType(const char* column, const QVariant& value)
    {
        db().execute(QStringLiteral("UPDATE tipos_documentos SET %1 = ? WHERE cia_codigo = ? AND tdo_codigo = ?")
                         .arg(QString::fromLatin1(column)),
                     {value, "01", "FC"});
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    qint64 number = 0;
    InvoicePrintRequest request;
    InvoicePrintPolicy policy = InvoicePrintPolicy::StandardInvoice();
    InvoicePrintHooks hooks;
    QList<ReprintRequest> frames;
    QList<QPair<QString, bool>> rejections;
    QStringList fiscal;
    bool fiscalAnswer = true;
    QStringList runs;
    InvoicePrintSettings last;
    int issues = 0;
    bool issueAnswer = true;  // what the issue hook says: the attempt ended issued
};

// The first print posts the pending invoice in a transaction of its own and marks it
// printed once the layout reached the printer.
TEST_P(InvoicePrintFlow, TheFirstPrintPostsTheInvoiceAndMarksItPrinted)
{
    const InvoicePrintResult r = print();
    EXPECT_EQ(r.end, InvoicePrintEnd::Printed);
    EXPECT_TRUE(r.posted);
    EXPECT_EQ(runs, QStringList{"ppReport1"});
    EXPECT_EQ(invoiceColumn("fac_estado"), "A");
    EXPECT_EQ(invoiceColumn("fac_ind_impresa"), "S");
    EXPECT_EQ(last.captions.value("lblNCF"), "NCF: E320000000001");
    EXPECT_EQ(last.captions.value("lbltotal"), "Total DOP$");
    EXPECT_EQ(last.pageHeightInches, 11);
    EXPECT_FALSE(last.visible.value("lblreimpresion"));
}

// A preview that was only looked at does not make the invoice printed.
TEST_P(InvoicePrintFlow, APreviewDoesNotMarkTheInvoicePrinted)
{
    request.preview = true;
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(invoiceColumn("fac_ind_impresa"), "N");
    EXPECT_TRUE(last.toScreen);
}

TEST_P(InvoicePrintFlow, RefusalsEndTheFlowWithTheirMessage)
{
    struct Case {
        const char* name;
        std::function<void(InvoicePrintFlow&)> spoil;
        const char* message;
    };
    const QList<Case> cases = {
        {"blank type", [](InvoicePrintFlow& t) { t.request.documentType = " "; }, "Debe especificar un tipo de documento.!"},
        {"blank number", [](InvoicePrintFlow& t) { t.request.numberText.clear(); }, "Debe especificar un número de factura.!"},
        {"unknown invoice", [](InvoicePrintFlow& t) { t.request.numberText = "99"; }, "Transacción no encontrada.!"},
        {"no stock with backorders",
         [](InvoicePrintFlow& t) {
             t.s.BackorderAllowed = true;
             t.request.lineWithoutStock = true;
         },
         "STOP!!! Esta factura debe ser autorizada debido a que no hay existencia para alguno de sus productos."},
        {"price below minimum",
         [](InvoicePrintFlow& t) { t.request.lineBelowMinimum = true; },
         "STOP!!! Esta factura debe ser autorizada debido a que contiene uno o mas productos con un precio de venta no "
         "autorizado."},
        {"cash type without layout", [](InvoicePrintFlow& t) { t.setType("tdo_modelo_impresion", "7"); },
         "STOP!!! El tipo de documento FC no tiene un formato de impresión de facturas de contado (modelo \"7\"). "
         "Revise el modelo de impresión del tipo de documento."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InvoicePrintRequest saved = request;
        c.spoil(*this);
        const InvoicePrintResult r = print();
        EXPECT_EQ(r.end, InvoicePrintEnd::Stopped);
        EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(runs, QStringList());
        request = saved;
        s.BackorderAllowed = false;
        setType("tdo_modelo_impresion", "1");
    }
    // No stock is no refusal without backorders; a related customer may buy below the minimum.
    request.lineWithoutStock = true;
    request.lineBelowMinimum = true;
    request.relatedCustomer = true;
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
}

// A transaction left open by other work is refused, not committed on its behalf.
TEST_P(InvoicePrintFlow, AnOpenTransactionIsRefusedNotCommitted)
{
    prompt.unwatch(db());
    Transaction other(db());
    db().execute("UPDATE clientes SET clt_email = ? WHERE clt_codigo = ?", {"otro@example.com", "3"});
    const InvoicePrintResult r = print();
    EXPECT_EQ(r.end, InvoicePrintEnd::Stopped);
    EXPECT_FALSE(r.posted);
    other.rollback();
    prompt.watch(db());
    EXPECT_EQ(db().scalar("SELECT clt_email FROM clientes WHERE clt_codigo = ?", {"3"}).toString().trimmed(), "");
    EXPECT_EQ(invoiceColumn("fac_estado"), "P");
}

TEST_P(InvoicePrintFlow, APostingErrorLeavesTheInvoicePending)
{
    db().execute("UPDATE facturas SET clt_codigo = ? WHERE fac_codigo = ?", {"NADIE", number});
    const InvoicePrintResult r = print();
    EXPECT_EQ(r.end, InvoicePrintEnd::Stopped);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].startsWith("La factura no puede ser impresa debido al siguiente mensaje: "))
        << prompt.shown[0].toStdString();
    EXPECT_EQ(invoiceColumn("fac_estado"), "P");
}

// A printed invoice prints again for an administrator (with its audit row) or with an
// authorised request, which one reprint uses up.
TEST_P(InvoicePrintFlow, AReprintNeedsAnAdministratorOrAnAuthorisedRequest)
{
    ASSERT_EQ(print().end, InvoicePrintEnd::Printed);

    EXPECT_EQ(print().end, InvoicePrintEnd::ReprintRequested);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].customer, "(3) CLIENTE DE EJEMPLO DOS");
    EXPECT_EQ(frames[0].amount, M("590"));
    EXPECT_EQ(runs, QStringList());

    db().insert(BaseTable("autorizacion_reimpresion"),
                Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"numero_transaccion", number},
                    {"solicitado_por", "CAJERO"}, {"indicador_autorizada", "S"}, {"indicador_impresa", "N"}});
    const InvoicePrintResult authorised = print();
    EXPECT_EQ(authorised.end, InvoicePrintEnd::Printed);
    EXPECT_TRUE(last.visible.value("lblreimpresion"));
    EXPECT_EQ(db().scalar("SELECT indicador_impresa FROM autorizacion_reimpresion WHERE numero_transaccion = ?", {number})
                  .toString(),
              "S");
    EXPECT_EQ(print().end, InvoicePrintEnd::ReprintRequested) << "one request serves one reprint";

    s.UserIsAdministrator = true;
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ? AND numero = ?",
                          {"reimpresion", QString::number(number)})
                  .toInt(),
              1);
}

// At an e-CF location the invoice is issued unless sent; a rejected one is not printed
// (the new-number strip only for a message of code 1209 on a pending invoice).
TEST_P(InvoicePrintFlow, ARejectedECfIsNotPrinted)
{
    request.locationIssuesEcf = "S";
    setType("tdo_autorizar_imprimir", "N");
    db().execute("UPDATE ecf_estados SET estatus_proceso = ?, mensaje = ?, fac_estado = ? WHERE fac_codigo = ?",
                 {"Rechazado", "[{\"codigo\":1209,\"valor\":\"Secuencia utilizada\"}]", "2", number});
    const InvoicePrintResult r = print();
    EXPECT_EQ(r.end, InvoicePrintEnd::Rejected);
    EXPECT_EQ(issues, 1);
    ASSERT_EQ(rejections.size(), 1);
    EXPECT_TRUE(rejections[0].second);
    EXPECT_EQ(runs, QStringList());
    EXPECT_EQ(invoiceColumn("fac_ind_impresa"), "N");

    db().execute("UPDATE ecf_estados SET enviar_sn = ? WHERE fac_codigo = ?", {"S", number});
    print();
    EXPECT_EQ(issues, 1) << "a sent e-CF is not issued again";
}

// At an e-CF location an issue that signed nothing stops the print of every screen
// that composes the flow: nothing is output or marked printed, and the next print
// issues again. A point-of-sale sale the authority accepted before is not sent
// again, and prints. The re-issue screen's print issues nothing itself: it refuses an
// invoice whose e-CF holds no signed document, and prints one that does.
TEST_P(InvoicePrintFlow, AnIssueThatSignedNothingStopsThePrint)
{
    const QString unsignedText = "STOP!!! El comprobante electrónico de la factura FC-%1 no ha sido firmado: reenvíe "
                              "el eNCF antes de imprimirla.";
    struct Case {
        const char* name;
        InvoicePrintPolicy policy;
        bool issued;           // what the issue answers
        const char* ecfState;  // fac_estado of the state record
        const char* code;      // its security code
        InvoicePrintEnd end;
        int issues;
        bool refused;  // the re-issue's refusal was shown
    };
    const QList<Case> cases = {
        {"invoice screen", InvoicePrintPolicy::StandardInvoice(), false, "0", "", InvoicePrintEnd::NotIssued, 1, false},
        {"point of sale", InvoicePrintPolicy::PointOfSale(false), false, "0", "", InvoicePrintEnd::NotIssued, 1, false},
        {"point of sale, accepted before", InvoicePrintPolicy::PointOfSale(false), false, "1", "Ab3Cd9",
         InvoicePrintEnd::Printed, 1, false},
        {"invoice screen, issued", InvoicePrintPolicy::StandardInvoice(), true, "0", "Ab3Cd9", InvoicePrintEnd::Printed,
         1, false},
        {"re-issue screen, never signed", InvoicePrintPolicy::Reissue(false), true, "0", "", InvoicePrintEnd::NotIssued,
         0, true},
        {"re-issue screen, signed", InvoicePrintPolicy::Reissue(false), true, "0", "Ab3Cd9", InvoicePrintEnd::Printed, 0,
         false},
    };
    request.locationIssuesEcf = "S";
    setType("tdo_autorizar_imprimir", "N");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        number = saveInvoice();
        request.numberText = QString::number(number);
        db().execute("UPDATE ecf_estados SET fac_estado = ?, codigo_seguridad = ? WHERE tdo_codigo = ? AND "
                     "fac_codigo = ?",
                     {c.ecfState, c.code, "FC", number});
        policy = c.policy;
        issueAnswer = c.issued;
        issues = 0;
        const InvoicePrintResult r = print();
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(issues, c.issues);
        const bool printed = c.end == InvoicePrintEnd::Printed;
        EXPECT_EQ(runs.isEmpty(), !printed);
        EXPECT_EQ(r.markedPrinted, printed);
        EXPECT_EQ(invoiceColumn("fac_ind_impresa"), printed ? "S" : "N");
        EXPECT_EQ(prompt.shown, c.refused ? QStringList{unsignedText.arg(number)} : QStringList());
    }
}

TEST_P(InvoicePrintFlow, TheFiscalPrinterPrintsTheReceiptAndNothingElse)
{
    request.printType = " fiscal ";
    request.fiscalPrinterReady = true;
    request.fiscalPrinterModel = "STAR";
    fiscalAnswer = false;
    EXPECT_EQ(print().end, InvoicePrintEnd::Fiscal);
    EXPECT_EQ(fiscal, QStringList{"STAR"});
    EXPECT_EQ(prompt.shown, QStringList{"TRANSACCION FISCAL <<NO IMPRESA>> <<NO IMPRESA>> <<NO IMPRESA>>"});
    EXPECT_EQ(runs, QStringList());

    db().execute("UPDATE facturas SET fac_neto = 0 WHERE fac_codigo = ?", {number});
    fiscal.clear();
    EXPECT_EQ(print().end, InvoicePrintEnd::Fiscal);
    EXPECT_EQ(fiscal, QStringList());
    EXPECT_EQ(prompt.shown, QStringList{"La factura no tiene monto: no se imprime comprobante fiscal."});

    request.preview = true;  // the preview goes to the layouts
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(runs, QStringList{"ppReport1"});
}

// A reprint on the fiscal printer with an authorised request uses the request up, so
// that the next reprint needs a new one; a receipt that did not print leaves it.
TEST_P(InvoicePrintFlow, AFiscalReprintUsesUpItsRequest)
{
    request.printType = "FISCAL";
    request.fiscalPrinterReady = true;
    request.fiscalPrinterModel = "EPSON";
    db().execute("UPDATE facturas SET fac_ind_impresa = ? WHERE fac_codigo = ?", {"S", number});
    db().insert(BaseTable("autorizacion_reimpresion"),
                Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"numero_transaccion", number},
                    {"solicitado_por", "CAJERO"}, {"indicador_autorizada", "S"}, {"indicador_impresa", "N"}});
    const auto used = [&] {
        return db().scalar("SELECT indicador_impresa FROM autorizacion_reimpresion WHERE numero_transaccion = ?",
                           {number})
            .toString();
    };
    fiscalAnswer = false;
    EXPECT_EQ(print().end, InvoicePrintEnd::Fiscal);
    EXPECT_EQ(used(), "N");
    fiscalAnswer = true;
    const InvoicePrintResult r = print();
    EXPECT_EQ(r.end, InvoicePrintEnd::Fiscal);
    EXPECT_TRUE(r.markedPrinted);
    EXPECT_EQ(used(), "S");
    EXPECT_EQ(print().end, InvoicePrintEnd::ReprintRequested);
}

// The layout the document type chooses: roll receipts once per copy, the cash and
// credit models, the half page of format 'M'.
TEST_P(InvoicePrintFlow, TheDocumentTypeChoosesTheLayout)
{
    setType("tdo_autorizar_imprimir", "N");
    struct Case {
        const char* format;
        const char* model;
        const char* credit;
        int copies;
        QStringList layouts;
        double height;
    };
    const QList<Case> cases = {
        {"P", "1", "N", 3, {"rPuntoVenta", "rPuntoVenta", "rPuntoVenta"}, 11},
        {"P", "1", "N", 0, {"rPuntoVenta"}, 11},
        {"M", "1", "N", 1, {"ppReport1"}, 5.5},
        {"G", "10", "N", 1, {"ppReport10"}, 11},
        {"G", "11", "N", 1, {"ppReport11"}, 11},
        {"G", "7", "S", 1, {"ppReport1"}, 11},
        {"M", "10", "S", 1, {"ppReport10"}, 11},
    };
    s.UserIsAdministrator = true;  // every run after the first is a reprint
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.format, c.model, c.credit).toStdString());
        setType("tdo_formato_impresion", c.format);
        setType("tdo_modelo_impresion", c.model);
        setType("tdo_afecta_cxc", c.credit);
        request.copies = c.copies;
        EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
        EXPECT_EQ(runs, c.layouts);
        EXPECT_EQ(last.pageHeightInches, c.height);
    }
}

// A print with no layout to run (the document type's model has none, or the screen's
// own layout check refuses) is refused before anything happens to the invoice: it
// stays pending, no delivery note is made and no e-CF is issued, on every screen.
TEST_P(InvoicePrintFlow, APrintWithoutALayoutIsRefusedBeforePostingOrIssuing)
{
    const QString noModel = "STOP!!! El tipo de documento FC no tiene un formato de impresión de facturas de contado "
                            "(modelo \"7\"). Revise el modelo de impresión del tipo de documento.";
    InvoicePrintPolicy withCheck = InvoicePrintPolicy::StandardInvoice();
    withCheck.layoutCheck = [](SessionContext, const InvoicePrintPlan&) {
        return QStringLiteral("Falta el formato del contrato.");
    };
    struct Case {
        const char* name;
        InvoicePrintPolicy policy;
        const char* model;
        QString message;
    };
    const QList<Case> cases = {
        {"invoice screen", InvoicePrintPolicy::StandardInvoice(), "7", noModel},
        {"re-issue screen", InvoicePrintPolicy::Reissue(false), "7", noModel},
        {"point of sale", InvoicePrintPolicy::PointOfSale(false), "7", noModel},
        {"the screen's own check", withCheck, "1", "Falta el formato del contrato."},
    };
    request.locationIssuesEcf = "S";
    s.DeliveryNoteWithInvoice = true;
    int deliveryNotes = 0;
    hooks.generateDeliveryNotes = [&] {
        ++deliveryNotes;
        return true;
    };
    setType("tdo_autorizar_imprimir", "S");
    setType("tdo_autorizar", "S");  // the point of sale posts at print time by this flag
    const auto ecfState = [&] {
        const std::optional<Row> state =
            db().row("SELECT estatus_proceso, enviar_sn, fac_estado FROM ecf_estados WHERE tdo_codigo = ? AND "
                     "fac_codigo = ?",
                     {"FC", number});
        return state ? QStringList{state->text("estatus_proceso"), state->text("enviar_sn"), state->text("fac_estado")}
                     : QStringList();
    };
    const QStringList stateBefore = ecfState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        policy = c.policy;
        setType("tdo_modelo_impresion", c.model);
        const InvoicePrintResult r = print();
        EXPECT_EQ(r.end, InvoicePrintEnd::Stopped);
        EXPECT_FALSE(r.posted);
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_EQ(runs, QStringList());
        EXPECT_EQ(invoiceColumn("fac_estado"), "P");
        EXPECT_EQ(invoiceColumn("fac_ind_impresa"), "N");
        EXPECT_EQ(issues, 0);
        EXPECT_EQ(deliveryNotes, 0);
        EXPECT_EQ(ecfState(), stateBefore);
    }

    // A printed invoice that needs a reprint request shows the frame: the screen's
    // check is not asked for a print that does not happen.
    db().execute("UPDATE facturas SET fac_ind_impresa = ? WHERE fac_codigo = ?", {"S", number});
    EXPECT_EQ(print().end, InvoicePrintEnd::ReprintRequested);
    EXPECT_EQ(frames.size(), 1);
}

// The policy's hooks for the screens that compose the print: the audit row
// "impresion" with the mark, and the steps after a print, which run in order after a
// print that succeeded (layouts or fiscal receipt) and not after one that failed.
TEST_P(InvoicePrintFlow, ThePolicyLogsThePrintAndRunsItsStepsAfterASuccessfulPrint)
{
    QStringList steps;
    policy.logsPrint = true;
    policy.afterPrint << [&](SessionContext, const InvoicePrintPlan& plan) {
        steps << QStringLiteral("contrato %1").arg(plan.number);
    } << [&](SessionContext, const InvoicePrintPlan&) { steps << "limpiar"; };
    const auto logged = [&] {
        return db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ? AND numero = ?",
                           {"impresion", QString::number(number)})
            .toInt();
    };

    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("contrato %1").arg(number), "limpiar"}));
    EXPECT_EQ(logged(), 1);

    // A layout that fails: the print is not recorded and no step runs.
    s.UserIsAdministrator = true;  // every later run is a reprint
    steps.clear();
    const auto layouts = hooks.runLayout;
    hooks.runLayout = [](const QString&, const InvoicePrintSettings&) -> LayoutRun {
        throw UserError(QStringLiteral("La impresora no responde."));
    };
    EXPECT_EQ(print().end, InvoicePrintEnd::Stopped);
    EXPECT_EQ(steps, QStringList());
    EXPECT_EQ(logged(), 1);
    hooks.runLayout = layouts;

    // The fiscal receipt: the steps follow a receipt that printed, not one that did not.
    request.printType = "FISCAL";
    request.fiscalPrinterReady = true;
    request.fiscalPrinterModel = "EPSON";
    fiscalAnswer = false;
    EXPECT_EQ(print().end, InvoicePrintEnd::Fiscal);
    EXPECT_EQ(steps, QStringList());
    EXPECT_EQ(logged(), 1);
    fiscalAnswer = true;
    EXPECT_EQ(print().end, InvoicePrintEnd::Fiscal);
    EXPECT_EQ(steps.size(), 2);
    EXPECT_EQ(logged(), 2);
}

// The plan alone: which layouts a cash and a credit type get and with which payment
// captions, worked out without posting or printing the pending invoice.
TEST_P(InvoicePrintFlow, ThePlanChoosesTheLayoutsAndCaptionsWithoutPrinting)
{
    request.printPaymentForms = true;
    struct Case {
        const char* name;
        bool creditType;
        const char* model;
        const char* format;
        QStringList layouts;
        double height;
        bool paymentForms;  // the payment sub-reports and memo
    };
    const QList<Case> cases = {
        {"cash, model 1", false, "1", "G", {"ppReport1"}, 11, true},
        {"cash, half page", false, "11", "M", {"ppReport11"}, 5.5, true},
        {"credit, model 10", true, "10", "M", {"ppReport10"}, 11, false},
        {"credit, other model", true, "7", "G", {"ppReport1"}, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setType("tdo_afecta_cxc", c.creditType ? "S" : "N");
        setType("tdo_modelo_impresion", c.model);
        setType("tdo_formato_impresion", c.format);
        request.creditType = c.creditType;
        const InvoicePrintPlan plan = PlanInvoicePrint(dm, request, policy);
        EXPECT_EQ(plan.refusal, "");
        EXPECT_TRUE(plan.postFirst) << "the pending invoice is posted by the print, not the plan";
        EXPECT_EQ(plan.reprint, ReprintDecision::FirstPrint);
        EXPECT_FALSE(plan.fiscal);
        QStringList layouts;
        for (const PlannedLayout& run : plan.layouts) {
            layouts << run.layout;
            EXPECT_EQ(run.settings.pageHeightInches, c.height);
            EXPECT_EQ(run.settings.captions.value("lbltotal"), "Total DOP$");
            EXPECT_EQ(run.settings.captions.value("lblNCF"), "NCF: E320000000001");
            for (const char* payments : {"ppSubReport1", "ppSubReport2", "memfpaft"})
                EXPECT_EQ(run.settings.visible.value(payments), c.paymentForms) << payments;
        }
        EXPECT_EQ(layouts, c.layouts);
    }
    EXPECT_EQ(invoiceColumn("fac_estado"), "P");
    EXPECT_EQ(invoiceColumn("fac_ind_impresa"), "N");
    EXPECT_EQ(prompt.shown, QStringList());
}

// A printed invoice's plan names who may print it again; the plan writes no audit row.
TEST_P(InvoicePrintFlow, ThePlanDecidesTheReprint)
{
    ASSERT_EQ(print().end, InvoicePrintEnd::Printed);
    const InvoicePrintPlan plan = PlanInvoicePrint(dm, request, policy);
    EXPECT_EQ(plan.reprint, ReprintDecision::RequestNeeded);
    EXPECT_EQ(plan.reprintRequest.customer, "(3) CLIENTE DE EJEMPLO DOS");
    EXPECT_EQ(plan.layouts.size(), 0);

    s.UserIsAdministrator = true;
    const InvoicePrintPlan again = PlanInvoicePrint(dm, request, policy);
    EXPECT_EQ(again.reprint, ReprintDecision::Administrator);
    EXPECT_FALSE(again.postFirst);
    ASSERT_EQ(again.layouts.size(), 1);
    EXPECT_TRUE(again.layouts[0].settings.visible.value("lblreimpresion"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ?", {"reimpresion"}).toInt(), 0);

    policy = InvoicePrintPolicy::Reissue(false);
    EXPECT_EQ(PlanInvoicePrint(dm, request, policy).reprint, ReprintDecision::FirstPrint) << "the re-issue print has no control";
}

// The customer's balance by age at the invoice's date: every location, balances above
// 0.50 only, 120 days and more in the last column.
TEST_P(InvoicePrintFlow, TheCustomerBalanceIsAgedAtTheInvoiceDate)
{
    const QList<std::pair<QDate, const char*>> open{{QDate(2024, 1, 20), "100"},
                                                     {QDate(2024, 1, 1), "200"},
                                                     {QDate(2023, 12, 1), "300"},
                                                     {QDate(2023, 10, 1), "400"},
                                                     {QDate(2024, 3, 1), "0.50"}};
    int code = 100;
    for (const auto& [date, balance] : open)
        db().insert(BaseTable("transacciones_cxc"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", code % 2 ? "02" : "01"}, {"tdo_codigo", "FT"},
                        {"cxc_codigo", code++}, {"cxc_item", 1}, {"clt_codigo", "2"}, {"cxc_fecha", date},
                        {"cxc_balance", M(balance).toVariant()}});
    const QMap<QString, QString> aged =
        CustomerBalanceByAge(dm, "2", QDate(2024, 3, 15), "FT", 1, "P", M("1234.5"));
    EXPECT_EQ(aged.value("lbl30dias"), "100.00");
    EXPECT_EQ(aged.value("lbl60dias"), "200.00");
    EXPECT_EQ(aged.value("lbl90dias"), "300.00");
    EXPECT_EQ(aged.value("lbl120dias"), "0.00");
    EXPECT_EQ(aged.value("lblmas120dias"), "400.00");
    EXPECT_EQ(aged.value("lblfactura"), "1,234.50") << "a pending invoice shows its gross amount";
    EXPECT_EQ(aged.value("lblBalance"), "2,234.50");
    EXPECT_EQ(CustomerBalanceByAge(dm, "2", QDate(2024, 3, 15), "FT", 1, "A", M("1234.5")).value("lblfactura"), "0.00")
        << "a posted invoice without open balance shows 0.00";
    for (int item = 1; item <= 3; ++item)
        db().insert(BaseTable("transacciones_cxc"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"cxc_codigo", 9001},
                        {"cxc_item", item}, {"clt_codigo", "2"}, {"cxc_fecha", QDate(2024, 3, 15)},
                        {"cxc_balance", M("90").toVariant()}});
    const QMap<QString, QString> onInstalments =
        CustomerBalanceByAge(dm, "2", QDate(2024, 3, 15), "FT", 9001, "A", M("270"));
    EXPECT_EQ(onInstalments.value("lblfactura"), "270.00") << "a posted invoice shows all its open instalments";
    EXPECT_EQ(onInstalments.value("lblBalance"), "1,270.00");
}

// The re-issue screen's print of a roll-receipt type: one run that carries the copies,
// for cash and credit types, with the preview box ticked or not; its payment
// sub-reports and the receipt's logo band are left as they are.
TEST_P(InvoicePrintFlow, ReissuePrintsTheRollReceiptOnceWithItsCopies)
{
    setType("tdo_autorizar_imprimir", "N");
    setType("tdo_formato_impresion", "P");
    setType("tdo_ind_logo", "S");
    request.copies = 3;
    struct Case {
        const char* name;
        bool reissue;
        bool preview;
        const char* credit;
        QStringList layouts;
        int copies;
    };
    const QStringList three{"rPuntoVenta", "rPuntoVenta", "rPuntoVenta"};
    const QList<Case> cases = {
        {"standard cash", false, false, "N", three, 1},
        {"standard credit", false, false, "S", three, 1},
        {"standard with preview", false, true, "N", {"ppReport1"}, 3},
        {"re-issue cash", true, false, "N", {"rPuntoVenta"}, 3},
        {"re-issue credit", true, false, "S", {"rPuntoVenta"}, 3},
        {"re-issue with preview", true, true, "N", {"rPuntoVenta"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setType("tdo_afecta_cxc", c.credit);
        policy = c.reissue ? InvoicePrintPolicy::Reissue(false) : InvoicePrintPolicy::StandardInvoice();
        request.preview = c.preview;
        s.UserIsAdministrator = true;  // the standard screen's later runs are reprints
        EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
        EXPECT_EQ(runs, c.layouts);
        EXPECT_EQ(last.copies, c.copies);
        EXPECT_EQ(last.toScreen, c.preview);
        for (const char* left : {"ppSubReport1", "ppSubReport2", "headerpvta"})
            EXPECT_EQ(last.visible.contains(left), !c.reissue) << left;
    }
}

// The re-issue screen's model "4": its older formato0004 with the location's logo
// always, the balance by age, NCF and seller copied into its own labels, the page
// footer on the first page only for an invoice of at most 23 lines, and neither the
// total captions nor the discount rows of the standard formato0004.
TEST_P(InvoicePrintFlow, ReissueModelFourFillsTheOlderFormat)
{
    QTemporaryDir dir;
    const QString logo = WriteTestPicture(dir.filePath("logo.png"), 20, 10);
    ASSERT_FALSE(logo.isEmpty());
    db().execute("UPDATE localidades SET loc_logo = ? WHERE cia_codigo = ? AND loc_codigo = ?", {" " + logo + " ", "01", "01"});
    setType("tdo_autorizar_imprimir", "N");
    setType("tdo_modelo_impresion", "4");
    setType("tdo_ind_logo", "N");
    policy = InvoicePrintPolicy::Reissue(false);
    request.sellerName = "VENDEDOR DE EJEMPLO";

    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_EQ(runs, QStringList{"formato0004"});
    EXPECT_TRUE(last.visible.value("ppImage0004")) << "shown whatever tdo_ind_logo says";
    EXPECT_EQ(last.logoFile, logo);
    EXPECT_TRUE(last.visible.value("formato0004.PageFooter"));
    EXPECT_EQ(last.captions.value("lblvendedor0004"), "VENDEDOR DE EJEMPLO");
    EXPECT_EQ(last.captions.value("lblncf0004"), "NCF: E320000000001");
    EXPECT_EQ(last.captions.value("lblfactura0004"), "500.00") << "the pending invoice's gross amount";
    for (const QString aged : {"lblfactura", "lbl30dias", "lbl60dias", "lbl90dias", "lbl120dias", "lblmas120dias"})
        EXPECT_EQ(last.captions.value(aged + "0004"), last.captions.value(aged)) << aged.toStdString();
    EXPECT_EQ(last.captions.value("lblbalance0004"), last.captions.value("lblBalance"));
    for (const char* untouched : {"lbltotalbruto", "lbltotaldescuento", "lbltotalsubtotal", "lbltotalitbis", "lbltotaltotal"}) {
        EXPECT_FALSE(last.captions.contains(untouched)) << untouched;
        EXPECT_FALSE(last.visible.contains(untouched)) << untouched;
    }

    // 24 lines leave the footer off the first page.
    for (int item = 2; item <= 24; ++item)
        db().insert(BaseTable("facturas_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", number},
                        {"dfa_item", item + 100}, {"art_codigo", "0001"}, {"tpi_codigo", "01"}, {"dfa_cantidad", 1}});
    EXPECT_EQ(print().end, InvoicePrintEnd::Printed);
    EXPECT_FALSE(last.visible.value("formato0004.PageFooter", true));

    // A logo file that is not there stops the print with its name, before the layout.
    for (const QString& missing : {QString(), dir.filePath("no-such-logo.png")}) {
        SCOPED_TRACE(missing.toStdString());
        db().execute("UPDATE localidades SET loc_logo = ? WHERE cia_codigo = ? AND loc_codigo = ?", {missing, "01", "01"});
        EXPECT_EQ(print().end, InvoicePrintEnd::Stopped);
        EXPECT_EQ(runs, QStringList());
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(missing.isEmpty() || prompt.shown[0].contains(missing)) << prompt.shown[0].toStdString();
    }
}

QUORBIT_ON_ALL_ENGINES(InvoicePrintFlow);

}  // namespace
