#include "output/Code128.h"
#include "output/ReportLayout.h"
#include "output/ReportPainter.h"
#include "support/ExternalPrograms.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace quorbit::test {
namespace {

// A bar code component drawn by the painter is read back by a scanner program as the
// text it encodes: set B, set C and the changes between them.
TEST(Code128Paint, ScannerReadsWhatWasEncoded)
{
    if (!HaveProgram("zbarimg"))
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    QTemporaryDir dir;
    const QStringList texts{"PF1", "PF12345", "1234", "123456A", "a-Z ~9"};
    for (int i = 0; i < texts.size(); ++i) {
        ReportLayout layout("barras", ReportPageSetup::letter());
        ReportBand& band = layout.addBand(BandKind::Detail, "detail", 30);
        ReportComponent code;
        code.name = "bcCodigo";
        code.kind = ComponentKind::BarCode128;
        code.field = "codigo";
        code.rectMm = {20, 5, 90, 20};
        band.add(code);
        const ReportDocument document = layout.render({QVariantMap{{"codigo", " " + texts[i] + " "}}});
        ASSERT_NE(document.find("bcCodigo"), nullptr);
        EXPECT_EQ(document.find("bcCodigo")->text, texts[i]);
        const QString png = dir.filePath(QString("barras%1.png").arg(i));
        ASSERT_TRUE(RenderReportPage(document, 0, 8).save(png));
        EXPECT_EQ(RunProgram("zbarimg", {"--quiet", "--raw", png}).trimmed(), texts[i]);
    }
}

}  // namespace
}  // namespace quorbit::test
