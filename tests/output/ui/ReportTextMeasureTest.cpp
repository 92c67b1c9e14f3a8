#include "output/ReportLayout.h"

#include <gtest/gtest.h>

#include <QList>

namespace quorbit::test {
namespace {

// A text's width depends on its font alone, not on what was measured before it: a
// measure that has measured the same texts in other fonts (and in another order)
// gives each the width a fresh measure gives.
TEST(ReportTextMeasureTest, EachFontKeepsItsOwnWidthsWhateverWasMeasuredBefore)
{
    ReportFont regular;
    ReportFont bold = regular;
    bold.bold = true;
    ReportFont larger = regular;
    larger.pointSize = 11;
    ReportFont mono = regular;
    mono.family = QStringLiteral("Courier New");
    const QList<ReportFont> fonts{regular, bold, larger, mono};
    const QStringList texts{QStringLiteral("FERRETERIA EL MARTILLO"), QStringLiteral("Cantidad"),
                            QStringLiteral("1,234.50"), QString()};

    const auto warm = DefaultTextMeasure();
    for (int round = 0; round < 2; ++round)
        for (const ReportFont& font : fonts)
            for (const QString& text : texts)
                warm->widthMm(text, font);
    for (qsizetype f = fonts.size(); f-- > 0;)
        for (const QString& text : texts) {
            SCOPED_TRACE(QStringLiteral("%1 in font %2").arg(text).arg(f).toStdString());
            EXPECT_EQ(warm->widthMm(text, fonts[f]), DefaultTextMeasure()->widthMm(text, fonts[f]));
        }
    const QString name = texts.first();
    EXPECT_GT(warm->widthMm(name, bold), warm->widthMm(name, regular));
    EXPECT_GT(warm->widthMm(name, larger), warm->widthMm(name, regular));
    EXPECT_NE(warm->widthMm(name, mono), warm->widthMm(name, regular));
    EXPECT_EQ(warm->widthMm(QString(), regular), 0);
}

}  // namespace
}  // namespace quorbit::test
