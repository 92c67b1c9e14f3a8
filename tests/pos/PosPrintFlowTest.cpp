#include "pos/PosPrintFlow.h"
#include "pos/PosSave.h"

#include "output/FiscalPrinterSetup.h"
#include "output/PrintedInvoice.h"
#include "output/RecordingFiscalPrinter.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample company with an unsaved counter sale of the cash type FC (2 x 0001 at
// 250 + ITBIS 18 % = 590.00, e-NCF E32) on screen, printed through recording hooks:
// the window's save is the real save, the layouts, frames, panels and the drawer are
// recorded. FC posts at print time and prints ppReport1 on letter paper.
class PosPrintFlow : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "CAJERO";
        s.LocationIssuesNcf = true;
        s.LocationPrintType = "NOFISCAL";
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ? WHERE cia_codigo = ?", {"S", "01"});
        db().execute("UPDATE tipos_clientes SET cat_codigo_prima = ? WHERE cia_codigo = ? AND tcl_codigo = ?",
                     {"2301", "01", "01"});
        setType("tdo_autorizar", "S");

        sale.header.documentType = "FC";
        sale.header.customerCode = "3";
        sale.header.customerName = "CLIENTE DE EJEMPLO DOS";
        sale.header.sellerCode = "01";
        sale.header.drawerCode = "01";
        sale.header.receiptType = "E32";
        sale.header.saleDate = QDate(2026, 12, 14);
        PosLine line;
        line.articleCode = "0001";
        line.quantity = 2;
        line.priceWithoutItbis = 250;
        line.price = 295;
        line.unit = "UND";
        line.taxed = true;
        line.itbisPercent = 18;
        line.itbis = M("90");
        line.net = M("590");
        line.unitCost = 180;
        sale.lines = {line};
        sale.totals.gross = M("500");
        sale.totals.grossLessDiscount = M("500");
        sale.totals.itbis = M("90");
        sale.totals.total = M("590");
        sale.totals.cost = M("360");
        form.warehouse = "01";
        form.drawerShift = "1";
        form.saleLocation = "01";
        form.defaultPaymentTerm = "00";
        form.docTypeAuthorize = true;
        form.ncfSequencesByCompany = true;
        input.saveEnabled = true;
        input.copies = 1;

        hooks.save = [this] {
            ++saves;
            SavePosSale(dm.context(), sale, form);
        };
        hooks.print.showReprintFrame = [this](const ReprintRequest& r) { frames << r; };
        hooks.print.showRejection = [this](const QString& message, bool offer) {
            rejections << message;
            offered = offered || offer;
        };
        hooks.print.issueEcf = [this](EcfIssueValues&) {
            ++issues;
            return true;
        };
        hooks.print.kickDrawer = [this] { runs << "kick"; };
        hooks.print.runLayout = [this](const QString& layout, const InvoicePrintSettings& settings) {
            runs << layout;
            return LayoutRun{!settings.toScreen || printedFromPreview};
        };
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    PosPrintResult print()
    {
        prompt.clear();
        runs.clear();
        frames.clear();
        return PrintPosSale(dm.context(), sale, form, input, hooks);
    }

    // Prints the sale again as a saved one, as after loading it by its number.
    PosPrintResult reprint()
    {
        input.saveEnabled = false;
        return print();
    }

    void setType(const char* column, const QVariant& value)
    {
        db().execute(QStringLiteral("UPDATE tipos_documentos SET %1 = ? WHERE cia_codigo = ? AND tdo_codigo = ?")
                         .arg(QString::fromLatin1(column)),
                     {value, "01", "FC"});
    }

    QString saleColumn(const char* column)
    {
        return db()
            .scalar(QStringLiteral("SELECT %1 FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                                   "AND fac_codigo = ?")
                        .arg(QString::fromLatin1(column)),
                    {"01", "01", "FC", 1})
            .toString()
            .trimmed();
    }

    qint64 count(const QString& table)
    {
        return db().scalar("SELECT COUNT(*) FROM " + table + " WHERE tdo_codigo = ?", {"FC"}).toLongLong();
    }

    void authoriseReprint()
    {
        db().insert(BaseTable("autorizacion_reimpresion"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"numero_transaccion", 1},
                        {"solicitado_por", "CAJERO"}, {"indicador_autorizada", "S"}, {"indicador_impresa", "N"}});
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    PosSale sale;
    PosFormState form;
    PosPrintInput input;
    PosPrintHooks hooks;
    int saves = 0;
    int issues = 0;
    bool offered = false;
    bool printedFromPreview = false;
    QStringList runs;
    QList<ReprintRequest> frames;
    QStringList rejections;
};

// An unsaved sale is saved, posted at print time in a transaction of its own, printed
// and marked printed; the window is cleared for the next sale.
TEST_P(PosPrintFlow, AnUnsavedSaleIsSavedPostedPrintedAndCleared)
{
    input.copies = 0;
    form.advancesAtSale = true;
    int proposals = 0;
    hooks.proposeAdvances = [&] { proposals += saves == 0 ? 1 : 100; };
    const PosPrintResult r = print();
    EXPECT_EQ(r.end, PosPrintEnd::Printed);
    EXPECT_EQ(proposals, 1) << "the advances are proposed once, before the save";
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(sale.header.saleNumber, "1");
    EXPECT_TRUE(r.print.posted);
    EXPECT_EQ(runs, QStringList{"ppReport1"});
    EXPECT_EQ(saleColumn("fac_estado"), "A");
    EXPECT_EQ(saleColumn("fac_ind_impresa"), "S");
    EXPECT_TRUE(r.clearScreen);
    EXPECT_TRUE(form.justPrinted);
    EXPECT_EQ(r.copiesShown, "1") << "no copies typed print one";
    EXPECT_EQ(prompt.shown, QStringList());
}

// A type that presents the payment breakdown: the first pass stops at the payment
// panel with nothing written; "Aceptar" runs the flow again, which saves and prints.
TEST_P(PosPrintFlow, ThePaymentPanelSplitsTheFlowInTwoPasses)
{
    setType("tdo_presentar_desglose", "S");
    form.paymentPanelPending = true;
    const PosPrintResult first = print();
    EXPECT_EQ(first.end, PosPrintEnd::AwaitingPayment);
    EXPECT_EQ(count("facturas"), 0);
    EXPECT_EQ(runs, QStringList());
    EXPECT_TRUE(form.paymentPanelFromPrint) << "the panel's Aceptar returns to the print";
    EXPECT_FALSE(first.clearScreen);

    PaymentItem cash;
    cash.fpa_codigo = "EF";
    cash.amount = M("590");
    cash.mon_codigo = "DOP";
    cash.exchangeRate = 1;
    sale.payment.rows = {cash};
    sale.payment.received = M("590");
    form.paymentPanelPending = false;  // "Aceptar"
    const PosPrintResult second = print();
    EXPECT_EQ(second.end, PosPrintEnd::Printed);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(count("facturas_formas_pago"), 1);
    EXPECT_EQ(runs, QStringList{"ppReport1"});
    EXPECT_EQ(saleColumn("fac_ind_impresa"), "S");
    EXPECT_FALSE(form.paymentPanelFromPrint);
    EXPECT_TRUE(second.clearScreen);
}

// Refusals before the save: nothing is saved, printed or cleared.
TEST_P(PosPrintFlow, RefusalsBeforeTheSaveWriteNothing)
{
    struct Case {
        const char* name;
        const char* receiptType;
        bool financingAccepted;
        PosPrintEnd end;
        QStringList shown;
    };
    setType("tdo_afecta_pagares", "S");
    const Case cases[] = {
        {"an old receipt type", "B02", true, PosPrintEnd::Refused, {"STOP!!! Este tipo de comprobante no es válido."}},
        {"financing cancelled on a credit type with notes", "E31", false, PosPrintEnd::NotSaved, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setType("tdo_afecta_cxc", QString::fromLatin1(c.receiptType) == "E31" ? "S" : "N");
        sale.header.receiptType = c.receiptType;
        int dialogs = 0;
        hooks.financingDialog = [&] {
            ++dialogs;
            return c.financingAccepted;
        };
        const PosPrintResult r = print();
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(prompt.shown, c.shown);
        EXPECT_EQ(dialogs, c.end == PosPrintEnd::NotSaved ? 1 : 0);
        EXPECT_EQ(saves, 0);
        EXPECT_EQ(count("facturas"), 0);
        EXPECT_FALSE(r.clearScreen);
    }
}

// Before the save "Desglose" is offered for a credit type with promissory notes only,
// and its financing dialog runs before the save: cancelled, nothing is saved.
TEST_P(PosPrintFlow, OnlyACreditTypeWithNotesOffersTheFinancingBeforeTheSave)
{
    struct Case {
        const char* name;
        const char* credit;  // tdo_afecta_cxc
        const char* notes;   // tdo_afecta_pagares
        bool accepted;
        QStringList events;
        PosPrintEnd end;
    };
    const Case cases[] = {
        {"credit with notes, accepted", "S", "S", true, {"offered", "dialog", "save"}, PosPrintEnd::AwaitingPayment},
        {"credit with notes, cancelled", "S", "S", false, {"offered", "dialog"}, PosPrintEnd::NotSaved},
        {"credit without notes", "S", "N", true, {"withdrawn", "save"}, PosPrintEnd::AwaitingPayment},
        {"cash type marked with notes", "N", "S", true, {"withdrawn", "save"}, PosPrintEnd::AwaitingPayment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setType("tdo_afecta_cxc", c.credit);
        setType("tdo_afecta_pagares", c.notes);
        QStringList events;
        hooks.offerFinancing = [&](bool offered) { events << (offered ? "offered" : "withdrawn"); };
        hooks.financingDialog = [&] {
            events << "dialog";
            return c.accepted;
        };
        // The save stops at the payment panel: the print waits for its "Aceptar".
        hooks.save = [&] {
            events << "save";
            form.paymentPanelPending = true;
        };
        const PosPrintResult r = print();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(prompt.shown, QStringList());
    }
}

// A transaction left open by other work is refused before the save could join it, and
// is neither committed nor rolled back by the flow.
TEST_P(PosPrintFlow, AnOpenTransactionIsRefusedAndLeftAlone)
{
    prompt.unwatch(db());
    Transaction other(db());
    db().execute("UPDATE clientes SET clt_email = ? WHERE clt_codigo = ?", {"otro@example.com", "3"});
    const PosPrintResult r = print();
    EXPECT_EQ(r.end, PosPrintEnd::Refused);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(db().inTransaction());
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].contains("transacción abierta")) << prompt.shown[0].toStdString();
    other.rollback();
    prompt.watch(db());
    EXPECT_EQ(db().scalar("SELECT clt_email FROM clientes WHERE clt_codigo = ?", {"3"}).toString().trimmed(), "");
    EXPECT_EQ(count("facturas"), 0);
}

// A posting that fails leaves the saved sale pending and unprinted, on screen.
TEST_P(PosPrintFlow, APostingErrorLeavesTheSalePendingOnScreen)
{
    hooks.save = [this] {
        ++saves;
        SavePosSale(dm.context(), sale, form);
        db().execute("UPDATE facturas SET clt_codigo = ? WHERE fac_codigo = ?", {"NADIE", 1});
    };
    const PosPrintResult r = print();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].startsWith("La factura no puede ser impresa debido al siguiente mensaje: "))
        << prompt.shown[0].toStdString();
    EXPECT_EQ(saleColumn("fac_estado"), "P");
    EXPECT_EQ(saleColumn("fac_ind_impresa"), "N");
    EXPECT_EQ(runs, QStringList());
    EXPECT_FALSE(r.clearScreen);
}

// A cashier's second print shows the request frame; an authorised request serves one
// reprint and is used up with it; the reprint panel and an administrator need none.
TEST_P(PosPrintFlow, AReprintNeedsAnAuthorisedRequestUsedOnce)
{
    ASSERT_TRUE(print().clearScreen);

    const PosPrintResult asked = reprint();
    EXPECT_EQ(asked.print.end, InvoicePrintEnd::ReprintRequested);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].customer, "(3) CLIENTE DE EJEMPLO DOS");
    EXPECT_EQ(frames[0].amount, M("590"));
    EXPECT_EQ(runs, QStringList());
    EXPECT_FALSE(asked.clearScreen);

    authoriseReprint();
    const PosPrintResult authorised = reprint();
    EXPECT_EQ(authorised.print.end, InvoicePrintEnd::Printed);
    EXPECT_EQ(runs, QStringList{"ppReport1"});
    EXPECT_EQ(db().scalar("SELECT indicador_impresa FROM autorizacion_reimpresion WHERE numero_transaccion = ?", {1})
                  .toString(),
              "S");
    EXPECT_EQ(reprint().print.end, InvoicePrintEnd::ReprintRequested) << "one request serves one reprint";

    input.reprintPanelShowing = true;
    EXPECT_EQ(reprint().print.end, InvoicePrintEnd::Printed);
    input.reprintPanelShowing = false;
    s.UserIsAdministrator = true;
    EXPECT_EQ(reprint().print.end, InvoicePrintEnd::Printed);
}

// The customer formats print only from their preview: a look does not mark the sale
// printed or use the request; a print does both; either way the sale stays on screen.
TEST_P(PosPrintFlow, CustomerFormatsMarkThePrintAndUseTheRequest)
{
    ASSERT_TRUE(print().clearScreen);
    for (const char* model : {"3", "4"}) {
        SCOPED_TRACE(model);
        setType("tdo_modelo_impresion", model);
        db().execute("UPDATE facturas SET fac_ind_impresa = ? WHERE fac_codigo = ?", {"N", 1});
        db().execute("DELETE FROM autorizacion_reimpresion");

        printedFromPreview = false;
        PosPrintResult r = reprint();
        EXPECT_EQ(r.print.end, InvoicePrintEnd::Printed);
        EXPECT_EQ(saleColumn("fac_ind_impresa"), "N") << "only looked at";
        EXPECT_FALSE(r.clearScreen);

        printedFromPreview = true;
        r = reprint();
        EXPECT_EQ(saleColumn("fac_ind_impresa"), "S");
        EXPECT_FALSE(r.clearScreen);

        authoriseReprint();
        r = reprint();
        EXPECT_EQ(r.print.end, InvoicePrintEnd::Printed);
        EXPECT_EQ(db().scalar("SELECT indicador_impresa FROM autorizacion_reimpresion").toString(), "S");
    }
}

// The roll receipt kicks the cash drawer first and marks the sale printed; previewed,
// it neither kicks nor marks.
TEST_P(PosPrintFlow, TheRollReceiptKicksTheDrawerUnlessPreviewed)
{
    struct Case {
        const char* preview;
        QStringList runs;
        const char* printed;
    };
    setType("tdo_formato_impresion", "P");
    setType("tdo_autorizar", "N");
    const Case cases[] = {
        {"S", {"rPuntoVenta"}, "N"},
        {"N", {"kick", "rPuntoVenta"}, "S"},
    };
    ASSERT_TRUE(print().clearScreen);  // the save's own print, before the cases
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preview);
        setType("tdo_vista_previa", c.preview);
        db().execute("UPDATE facturas SET fac_ind_impresa = ? WHERE fac_codigo = ?", {"N", 1});
        const PosPrintResult r = reprint();
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(saleColumn("fac_ind_impresa"), c.printed);
        EXPECT_TRUE(r.clearScreen);
    }
}

// At an e-CF location the e-CF is issued at the first print only; a rejected one is
// shown in the panel (without another number to offer) and not printed.
TEST_P(PosPrintFlow, TheECfIsIssuedAtTheFirstPrintAndARejectedOneStops)
{
    form.locationIssuesEcf = true;
    ASSERT_TRUE(print().clearScreen);
    EXPECT_EQ(issues, 1);

    db().execute("UPDATE ecf_estados SET estatus_proceso = ?, mensaje = ? WHERE fac_codigo = ?",
                 {"Rechazado", "[{\"codigo\":1209,\"valor\":\"Secuencia utilizada\"}]", 1});
    s.UserIsAdministrator = true;
    const PosPrintResult r = reprint();
    EXPECT_EQ(r.print.end, InvoicePrintEnd::Rejected);
    EXPECT_EQ(issues, 1) << "a printed sale is not issued again";
    EXPECT_EQ(rejections.size(), 1);
    EXPECT_FALSE(offered);
    EXPECT_EQ(runs, QStringList());
    EXPECT_FALSE(r.clearScreen);
}

// A sale that prints nothing says why: a cash model with no layout stays on screen; a
// sale of no amount at a FISCAL location sends no receipt.
TEST_P(PosPrintFlow, ASaleThatPrintsNothingSaysWhy)
{
    setType("tdo_autorizar", "N");
    ASSERT_TRUE(print().clearScreen);

    setType("tdo_modelo_impresion", "7");
    db().execute("UPDATE facturas SET fac_ind_impresa = ? WHERE fac_codigo = ?", {"N", 1});
    PosPrintResult r = reprint();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].contains("modelo \"7\"")) << prompt.shown[0].toStdString();
    EXPECT_EQ(runs, QStringList());
    EXPECT_FALSE(r.clearScreen);

    s.LocationPrintType = "FISCAL";
    form.fiscalPrinterReady = true;
    int receipts = 0;
    hooks.printReceipt = [&](const QString&) {
        ++receipts;
        return FiscalReceiptOutcome::Recorded;
    };
    db().execute("UPDATE facturas SET fac_neto = 0 WHERE fac_codigo = ?", {1});
    r = reprint();
    EXPECT_EQ(prompt.shown, QStringList{"La factura no tiene monto: no se imprime comprobante fiscal."});
    EXPECT_EQ(receipts, 0);
    EXPECT_TRUE(r.clearScreen);
}

// The Epson receipt takes the copies the flow settled on, which the window shows: an
// empty box or "0" prints one.
TEST_P(PosPrintFlow, TheEpsonReceiptTakesTheCopiesTheFlowSettledOn)
{
    struct Case {
        int typed;
        const char* copies;
    };
    setType("tdo_autorizar", "N");
    s.LocationPrintType = "FISCAL";
    form.fiscalPrinterReady = true;
    const Case cases[] = {{0, "1"}, {3, "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        input.copies = c.typed;
        QStringList received;
        hooks.printReceipt = [&](const QString& copies) {
            received << copies;
            return FiscalReceiptOutcome::Recorded;
        };
        const PosPrintResult r = saves == 0 ? print() : reprint();
        EXPECT_EQ(received, QStringList{c.copies});
        EXPECT_EQ(r.copiesShown, c.copies);
        db().execute("UPDATE facturas SET fac_ind_impresa = ? WHERE fac_codigo = ?", {"N", 1});
    }
}

// The Epson receipt at a FISCAL location, on the recording printer: the sale is
// printed (and cleared) only when the printer's own number moved on; otherwise the
// cashier is told and the sale stays on screen.
TEST_P(PosPrintFlow, TheEpsonReceiptCountsOnlyWhenThePrinterRecordedIt)
{
    struct Case {
        const char* name;
        const char* before;
        const char* after;
        const char* printed;
        bool cleared;
    };
    db().insert(BaseTable("equivalencia_impresion_fiscal"),
                Row{{"cia_codigo", "01"}, {"ncf_codigo", "E32"}, {"cantidad_copia", 0}, {"chr1", 65}, {"chr2", 66}});
    setType("tdo_autorizar", "N");
    s.LocationPrintType = " fiscal ";
    form.fiscalPrinterReady = true;
    const Case cases[] = {
        {"the number did not move", "00000122", "00000122", "N", false},
        {"the number moved on", "00000122", "00000123", "S", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPrinterMaker maker;
        FiscalPrinterSetup printer;
        printer.FiscalPrinterReady = true;
        printer.FiscalPrinterId = "IMP-1";
        printer.epson = maker.epson;
        maker.epson->lastNifAnswers = {c.before, c.after};
        hooks.printReceipt = [&](const QString&) {
            FiscalReceiptRequest request;
            request.invoice = *LoadPrintedInvoice(db(), "01", "01", "FC", 1);
            request.customerName = sale.header.customerName;
            request.documentTypeText = "FC";
            request.numberText = "1";
            request.drawerCode = "01";
            request.copies = "0";
            request.dateText = "14/12/2026";
            return PuntoVenta_if(dm.context(), printer, request, EpsonReceiptForm::PointOfSale);
        };
        const PosPrintResult r = saves == 0 ? print() : reprint();
        EXPECT_EQ(r.print.end, c.cleared ? InvoicePrintEnd::Fiscal : InvoicePrintEnd::Stopped);
        EXPECT_FALSE(maker.epson->commandsOf(0x0A, 0x01).isEmpty()) << "the receipt was sent";
        EXPECT_EQ(saleColumn("fac_ind_impresa"), c.printed);
        EXPECT_EQ(r.clearScreen, c.cleared);
        EXPECT_EQ(runs, QStringList());
        EXPECT_EQ(prompt.shown.size(), c.cleared ? 0 : 1) << prompt.shown.join("\n").toStdString();
    }
}

QUORBIT_ON_ALL_ENGINES(PosPrintFlow);

}  // namespace
