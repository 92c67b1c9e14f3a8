/*
 * Turns a filled rich-text note into a printable report by converting it to PDF and placing each
 * PDF page on a paper page below the blank header. The page size given to the document and the
 * report's own page derive from the same paper measures, so both must be used with the same height
 * and header or the pages will not fit.
 */
#include "output/PromissoryNoteReport.h"

#include "output/PdfPages.h"
#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QtMath>

#include <memory>

namespace quorbit {

namespace {

constexpr double kPaperWidthMm = 215.9;
constexpr double kSideMarginMm = 6.35;
constexpr double kMmPerInch = 25.4;
constexpr double kTwipsPerInch = 1440;
constexpr double kPointsPerInch = 72;

void checkHeight(double pageHeightInches, double headerMm)
{
    // At least 1 mm must remain: an 11.4 mm header needs paper taller than 12.4 mm. Written as a
    // negated test so that a height that is not a number is refused too.
    if (!(pageHeightInches * kMmPerInch > headerMm + 1))
        throw UserError(QStringLiteral("La altura del papel del pagaré (%1 pulgadas) no es válida.")
                            .arg(pageHeightInches));
}

}  // namespace

QSizeF PromissoryNotePaperTwips(double pageHeightInches, double headerMm)
{
    checkHeight(pageHeightInches, headerMm);
    // Rounded down: a document page a fraction of a twip taller than the room below the
    // header would run past the paper's edge.
    const double heightTwips = (pageHeightInches - headerMm / kMmPerInch) * kTwipsPerInch;
    // For 13 inches and an 11.4 mm header the height is 18073.7 twips, cut to 18073; the width is
    // 12240. The tiny addition keeps a whole result that floating point left a hair short from
    // losing a twip.
    return QSizeF(qRound(kPaperWidthMm / kMmPerInch * kTwipsPerInch), qFloor(heightTwips + 1e-6));
}

ReportDocument RenderPromissoryNote(const QString& noteFile, double pageHeightInches, const RtfConversion& how,
                                    double headerMm)
{
    // Checked first, so a bad height fails before the file is read and converted.
    checkHeight(pageHeightInches, headerMm);
    QFile file(noteFile);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("No se puede leer el documento \"%1\": %2.").arg(noteFile, file.errorString()));
    const QByteArray rtf = file.readAll();
    file.close();

    const QString documentName = QFileInfo(noteFile).fileName();
    const QByteArray pdf = ConvertRtfToPdf(rtf, documentName, how);
    const QList<QSizeF> pageSizes = PdfPageSizes(pdf);
    if (pageSizes.isEmpty())
        throw UserError(
            QStringLiteral("No se pudo convertir el documento \"%1\" a PDF: el PDF generado no se puede leer.")
                .arg(documentName));

    ReportDocument doc;
    doc.name = QStringLiteral("repPagare");
    doc.pageSizeMm = QSizeF(kPaperWidthMm, pageHeightInches * kMmPerInch);
    doc.marginsMm = ReportMargins{kSideMarginMm, 0, kSideMarginMm, kSideMarginMm};
    for (int i = 0; i < pageSizes.size(); ++i) {
        const QSizeF points = pageSizes.at(i);
        ReportItem item;
        item.kind = ReportItemKind::PdfPage;
        item.name = QStringLiteral("ppRichText1");
        // PDF sizes are in points, 72 to the inch: a page 612 points wide takes up 215.9 mm.
        item.rectMm = QRectF(0, headerMm, points.width() / kPointsPerInch * kMmPerInch,
                             points.height() / kPointsPerInch * kMmPerInch);
        // Each item carries the whole PDF and selects its own page by a zero-based index.
        item.data = pdf;
        item.pdfPage = i;
        doc.pages.append(ReportPage{{item}});
    }
    return doc;
}

}  // namespace quorbit
