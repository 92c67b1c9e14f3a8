#include "receivables/ReceiptPrintFixture.h"

#include "output/ReportPainter.h"

#include <QFile>
#include <QTemporaryDir>

using namespace quorbit;
using namespace quorbit::test;

namespace {

using ReceiptPrintPdf = ReceiptPrintTest;

// The detailed receipt draws into a PDF of one page.
TEST_P(ReceiptPrintPdf, TheDetailedReceiptDrawsIntoAPdfOfOnePage)
{
    QTemporaryDir dir;
    ASSERT_EQ(print().end, ReceiptPrintEnd::Printed);
    ASSERT_EQ(docs.size(), 1);
    // The summary starts below the last payment row of the sub-report above it.
    const ReportItem* payment = docs.first().findAll("dbFpa_Descripcion").value(0);
    const ReportItem* paid = docs.first().find("lblCapMontoPagado1");
    ASSERT_TRUE(payment && paid);
    EXPECT_GE(paid->rectMm.top(), payment->rectMm.bottom());
    const QString detailed = dir.filePath("detallado.pdf");
    WriteReportPdf(docs.first(), detailed);
    QFile file(detailed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1)
        << "one page";
}

QUORBIT_ON_ALL_ENGINES(ReceiptPrintPdf);

}  // namespace
