#include "receivables/ReceiptPrintFixture.h"

#include "platform/Errors.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

using ReceiptPrintOutput = ReceiptPrintTest;

const QString kNoPrinter =
    QStringLiteral("No hay una impresora disponible. Marque Vista previa para ver el recibo en pantalla.");

// A receipt due on paper with no printer to take it: refused before anything is
// posted, naming the box that shows it on screen. The preview, which needs no
// printer, still posts and shows it.
TEST_P(ReceiptPrintOutput, NoPrinterRefusesBeforePostingUnlessPreviewed)
{
    struct Case {
        const char* name;
        bool preview;
        ReceiptPrintEnd end;
        QStringList shown;
        QString estado;
        int outputs;
    };
    const Case cases[] = {
        {"on paper", false, ReceiptPrintEnd::Refused, {kNoPrinter}, "P", 0},
        {"in the preview", true, ReceiptPrintEnd::Printed, {}, "A", 1},
    };
    int asked = 0;
    hooks.printerAvailable = [&asked] {
        ++asked;
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE transacciones_cxc SET cxc_estado = ? WHERE tdo_codigo = ?", {"P", "RI01"});
        db().execute("UPDATE transacciones_cxc_detalle SET dcc_estado = ? WHERE tdo_codigo = ?", {"P", "RI01"});
        prompt.shown.clear();
        docs.clear();
        options.preview = c.preview;
        reachesPrinter = false;
        const ReceiptPrintResult r = print();
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(prompt.shown, c.shown);
        EXPECT_EQ(stored().text("cxc_estado"), c.estado);
        EXPECT_EQ(docs.size(), c.outputs);
        EXPECT_EQ(r.posted, c.estado == "A");
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(instalment("01"), M("40"));
}

// A printer that fails once the receipt is posted: the user learns the receipt was
// recorded and why it did not print; nothing is marked printed and the window stays.
TEST_P(ReceiptPrintOutput, APrinterFailureAfterPostingSaysTheReceiptWasRecorded)
{
    hooks.outputReport = [](const ReportDocument&, bool) -> bool {
        throw UserError("No hay una impresora predeterminada.");
    };
    const ReceiptPrintResult r = print();
    EXPECT_EQ(r.end, ReceiptPrintEnd::OutputFailed);
    EXPECT_TRUE(r.posted);
    EXPECT_EQ(prompt.shown, QStringList{"El recibo RI01-77 fue registrado, pero no se pudo imprimir: No hay una "
                                        "impresora predeterminada."});
    EXPECT_EQ(stored().text("cxc_estado"), "A");
    EXPECT_EQ(stored().text("cxc_ind_impresa"), "N");
    EXPECT_EQ(audit(), QStringList());
    EXPECT_EQ(cleared, 0);
}

// The detailed report is named after the receipt, not after its layout: the
// preview's title, the print job and a PDF saved from the preview carry that name.
TEST_P(ReceiptPrintOutput, TheDetailedReportIsNamedAfterTheReceipt)
{
    ASSERT_EQ(print().end, ReceiptPrintEnd::Printed);
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs.first().name, "Recibo RI01-77");
}

// What the customer holds adds up to what he paid: the first page's "Monto" is the
// amount without the late fee, and the summary prints the late fee and the whole
// amount paid.
TEST_P(ReceiptPrintOutput, TheSummaryPrintsTheLateFeeAndTheWholeAmountPaid)
{
    db().execute("DELETE FROM transacciones_cxc_detalle WHERE tdo_codigo = ?", {"RI01"});
    db().execute("UPDATE transacciones_cxc SET cxc_monto_original = ?, cxc_monto_pagado = ? WHERE tdo_codigo = ?",
                 {M("1500").toVariant(), M("1500").toVariant(), "RI01"});
    db().execute("UPDATE transacciones_cxc SET cxc_monto_original = ?, cxc_balance = ? WHERE tdo_codigo = ?",
                 {M("2000").toVariant(), M("2000").toVariant(), "FC"});
    line({.monto = "1450", .cargo = "50"});
    ASSERT_EQ(print().end, ReceiptPrintEnd::Printed);
    ASSERT_EQ(docs.size(), 1);
    const ReportDocument& doc = docs.first();
    const auto caption = [&doc](const char* name) {
        const QList<const ReportItem*> items = doc.findAll(QString::fromLatin1(name));
        return items.isEmpty() ? QString() : items.last()->text;
    };
    EXPECT_EQ(caption("lblMonto1"), "DOP$1,450.00");
    EXPECT_EQ(caption("lblCapMoraTotal1"), "Mora:");
    EXPECT_EQ(caption("lblMoraTotal1"), "50.00");
    EXPECT_EQ(caption("lblCapMontoPagado1"), "Monto pagado:");
    EXPECT_EQ(caption("lblMontoPagado1"), "DOP$1,500.00");
}

QUORBIT_ON_ALL_ENGINES(ReceiptPrintOutput);

}  // namespace
