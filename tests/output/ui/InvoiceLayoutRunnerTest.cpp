#include "output/ui/InvoiceLayoutRunner.h"

#include "output/RollReceiptFixture.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

// The runner over the roll receipt's invoice FC 7 (location 01 issues e-CF), with
// what it prints and previews kept in lists.
class InvoiceLayoutRunnerTest : public RollReceiptFixture {
protected:
    std::unique_ptr<InvoiceLayoutRunner> runner(LayoutScreen screen)
    {
        auto r = std::make_unique<InvoiceLayoutRunner>(screen, nullptr);
        r->setPrintOutput([this](const ReportDocument& doc, int copies) { printed.append({doc, copies}); });
        r->setPreviewOutput([this](const ReportDocument& doc) { previewed.append(doc); });
        return r;
    }
    static LetterScreenValues screenValues()
    {
        LetterScreenValues v;
        v.customerName = "NOMBRE EN PANTALLA";
        return v;
    }

    struct Printed {
        ReportDocument doc;
        int copies = 0;
    };
    QList<Printed> printed;
    QList<ReportDocument> previewed;
};

// Each screen runs its own copy of the roll receipt: the re-issue screen's older one
// ("Cliente:", no payment forms), the point of sale's with the name its customer box
// shows, the invoice screen's with the stored name.
TEST_P(InvoiceLayoutRunnerTest, EachScreenRunsItsOwnRollReceipt)
{
    struct Case {
        const char* name;
        LayoutScreen screen;
        QString customerCaption;
        bool screenName;
        bool paymentForms;
    };
    const Case cases[] = {
        {"invoice screen", LayoutScreen::InvoiceScreen, "CLIENTE:", false, true},
        {"re-issue screen", LayoutScreen::ReissueScreen, "Cliente:", false, false},
        {"point of sale", LayoutScreen::PointOfSale, "CLIENTE:", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printed.clear();
        const LayoutRun run = runner(c.screen)->run(ctx(), "rPuntoVenta", {}, "FC", 7, screenValues());
        EXPECT_TRUE(run.printed);
        ASSERT_EQ(printed.size(), 1);
        const ReportDocument& doc = printed[0].doc;
        EXPECT_EQ(textOf(doc, "lblCliente"), c.customerCaption);
        EXPECT_EQ(textOf(doc, "lblclt_nombre_cliente") == "NOMBRE EN PANTALLA", c.screenName);
        EXPECT_EQ(doc.find("fpa_descripcion") != nullptr, c.paymentForms);
    }
}

// The printer gets the copies and a document named after the invoice, and that is a
// print; a preview is not. A layout the runner does not know prints nothing and says so.
TEST_P(InvoiceLayoutRunnerTest, PrintsOrPreviewsAndSaysWhenALayoutIsMissing)
{
    auto r = runner(LayoutScreen::PointOfSale);
    InvoicePrintSettings settings;
    settings.copies = 2;
    EXPECT_TRUE(r->run(ctx(), "rPuntoVenta", settings, "FC", 7, screenValues()).printed);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].copies, 2);
    EXPECT_EQ(printed[0].doc.name, "Factura FC-7");

    settings.toScreen = true;
    EXPECT_FALSE(r->run(ctx(), "rPuntoVenta", settings, "FC", 7, screenValues()).printed);
    EXPECT_EQ(printed.size(), 1);
    ASSERT_EQ(previewed.size(), 1);
    EXPECT_EQ(previewed[0].name, "Factura FC-7");

    prompt.clear();
    EXPECT_FALSE(r->run(ctx(), "ppReport2", {}, "FC", 7, screenValues()).printed);
    EXPECT_EQ(prompt.shown, QStringList{"El formato de impresión \"ppReport2\" no está disponible."});
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(previewed.size(), 1);
}

QUORBIT_ON_ALL_ENGINES(InvoiceLayoutRunnerTest);

}  // namespace
}  // namespace quorbit::test
