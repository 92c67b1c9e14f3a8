#include "variants/ui/TransportVehicleScreenPolicy.h"

#include "invoicing/ui/TFProFacturas.h"
#include "output/FiscalPrinterLine.h"
#include "sales/InvoicePrintFlow.h"
#include "sales/ui/PreInvoicePickerFixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The transport-vehicle screen on the sample, at a location without e-CF, with the
// prints recorded instead of reaching a printer.
class TransportVehiclePrinting : public PreInvoicePickerTest {
protected:
    void SetUp() override
    {
        PreInvoicePickerTest::SetUp();
        s.CompanyBusinessType = "GRANCERA";
        prompt.watch(db());
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
    }
    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        PreInvoicePickerTest::TearDown();
    }
    std::unique_ptr<TFProFacturas> open()
    {
        auto w = std::make_unique<TFProFacturas>(dm, TransportVehicleScreenPolicy(dm));
        w->setLayoutRunner([this](const QString& layout, const InvoicePrintSettings&) {
            runs << layout;
            return LayoutRun{true};
        });
        w->setFiscalPrint([this](const QString& model) {
            runs << model;
            return true;
        });
        w->show();
        prompt.clear();
        return w;
    }
    static QPushButton* button(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    int storedInvoices() { return db().row("SELECT COUNT(*) AS n FROM facturas")->value("n").toInt(); }

    QStringList runs;
};

// "Imprimir" on an invoice not numbered yet runs what "Grabar" runs first; a save
// that numbers nothing (it says why) prints nothing.
TEST_P(TransportVehiclePrinting, AnUnnumberedInvoiceIsSavedFirst)
{
    auto w = open();
    const int before = storedInvoices();
    QTest::mouseClick(button(w.get(), "btnImprimir"), Qt::LeftButton);
    EXPECT_FALSE(prompt.shown.isEmpty()) << "the save said why it numbered nothing";
    EXPECT_FALSE(prompt.shown.contains(QStringLiteral("Debe especificar un número de factura.!")));
    EXPECT_EQ(runs, QStringList());
    EXPECT_EQ(storedInvoices(), before);
    EXPECT_EQ(w->lastPrintEnd(), InvoicePrintEnd::Stopped);
}

// "Can IF" sends the cancel of the open receipt to the fiscal printer of the screen.
TEST_P(TransportVehiclePrinting, CanIfCancelsTheOpenFiscalReceipt)
{
    QTemporaryDir dir;
    const QString port = dir.filePath("vmax");
    s.LocationPrintType = "FISCAL";
    s.FiscalPrinterModel = "STAR";
    s.FiscalPrinterPort = port;
    QFile replies(FiscalPrinterReplyPath(port));
    ASSERT_TRUE(replies.open(QIODevice::WriteOnly | QIODevice::Truncate));
    replies.write("0\n0\n0\n0\n0\n0\n");
    replies.close();
    auto w = open();
    ASSERT_TRUE(w->fiscalPrinterReady());
    QFile sent(port);
    const qint64 before = sent.exists() ? sent.size() : 0;
    QTest::mouseClick(button(w.get(), "btnCancelarIF"), Qt::LeftButton);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    sent.seek(before);
    EXPECT_TRUE(sent.readAll().contains("CancelarCF")) << "the cancel reached the printer";
    EXPECT_FALSE(prompt.shown.contains(QString::fromUtf8("Opción no disponible.")));
}

// "FT/RC": the receipt follows a print that printed or stopped with a message, not one
// that ended on the fiscal printer or at the reprint request.
TEST_P(TransportVehiclePrinting, TheReceiptFollowsUnlessFiscalOrReprintRequest)
{
    const QList<std::pair<InvoicePrintEnd, bool>> cases = {
        {InvoicePrintEnd::Printed, true},          {InvoicePrintEnd::Stopped, true},
        {InvoicePrintEnd::Fiscal, false},          {InvoicePrintEnd::ReprintRequested, false},
        {InvoicePrintEnd::Rejected, true},         {InvoicePrintEnd::NotIssued, true},
    };
    for (const auto& [end, follows] : cases)
        EXPECT_EQ(ReceiptFollowsPrint(end), follows) << int(end);
    auto w = open();
    EXPECT_EQ(button(w.get(), "btnftrc")->text(), "FT/RC");
}

QUORBIT_ON_ALL_ENGINES(TransportVehiclePrinting);

}  // namespace
