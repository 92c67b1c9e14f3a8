/*
 * Renders the point of sale's promissory note from a row of invoice fields and a set of note
 * values, writes it as PDF and reads it back with Poppler to check page count, paper size and
 * text.
 */
#include "output/PosPromissoryNote.h"

#include "output/ReportPainter.h"

#include <gtest/gtest.h>

#include <poppler-qt6.h>

#include <QTemporaryDir>

#include <memory>

namespace quorbit::test {
namespace {

// The point of sale's note written as PDF: one half-letter page with the note's
// number and the amount in words on it.
TEST(PosPromissoryNotePdfTest, OneHalfLetterPageWithTheNumberAndTheWords)
{
    // The expected texts come from these inputs: noteNumber 3 with fac_cuotas 12 prints "3 de 12",
    // and the 310.00 instalment is spelled out as "TRESCIENTOS DIEZ PESOS".
    const QVariantMap note{{"cia_descripcion", "EMPRESA DE EJEMPLO"}, {"loc_descripcion", "PRINCIPAL"},
                           {"clt_nombres", "ANA DE PASO"}, {"clt_codigo", "2"}, {"fac_codigo", 21},
                           {"fac_cuotas", 12}, {"fac_monto_cuotas", "310.00"}};
    PosPromissoryNoteValues values;
    values.noteNumber = 3;
    values.dueDate = QDate(2027, 3, 15);
    values.itemGridDescriptions = {"NEVERA", ""};
    PosPromissoryNote layout;
    const ReportDocument doc = layout.render(note, values);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("repPagare.pdf");
    WriteReportPdf(doc, path);
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 1);
    const auto page = pdf->page(0);
    // 215.9 x 139.7 mm in points.
    EXPECT_NEAR(page->pageSizeF().width(), 612, 1);
    EXPECT_NEAR(page->pageSizeF().height(), 396, 1);
    // simplified() turns line breaks and runs of spaces into single spaces, so a phrase is found
    // however the page spaces it.
    const QString text = page->text(QRectF()).simplified();
    EXPECT_TRUE(text.contains("3 de 12")) << text.toStdString();
    EXPECT_TRUE(text.contains("TRESCIENTOS DIEZ PESOS")) << text.toStdString();
    EXPECT_TRUE(text.contains("15-Marzo-2027")) << text.toStdString();
}

}  // namespace
}  // namespace quorbit::test
