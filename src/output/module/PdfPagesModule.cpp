// The module quorbit_pdfpages: poppler's Qt binding and the libraries it brings (nss,
// openjp2, tiff, lcms…) are loaded with it, at the first PDF page the program draws.

#include "output/PdfPagesModule.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>

#include <poppler-qt6.h>

#include <memory>

namespace quorbit {

namespace {

// Qt's PDF engine keeps text only in fonts it can read from a file; the fonts poppler
// hands the painter come from the converted document's memory, so their glyphs reach a
// PDF as outlines. An invisible copy of the page's words, in the reports' own font, at
// the words' places keeps the text of the PDF searchable and copyable, the way a
// scanned document carries its recognised text.
void drawInvisibleWords(QPainter& painter, const Poppler::Page& page, const QRectF& r, const QSizeF& points,
                        QFont font)
{
    const double scaleX = r.width() / points.width();
    const double scaleY = r.height() / points.height();
    painter.save();
    painter.setPen(QColor(0, 0, 0, 0));
    for (const auto& word : page.textList()) {
        const QRectF box = word->boundingBox();
        const QString text = word->text();
        if (text.isEmpty() || box.isEmpty())
            continue;
        const QRectF target(r.left() + box.left() * scaleX, r.top() + box.top() * scaleY, box.width() * scaleX,
                            box.height() * scaleY);
        font.setPixelSize(qMax(1, qRound(target.height() / 1.2)));
        const QFontMetricsF metrics(font, painter.device());
        const double advance = metrics.horizontalAdvance(text);
        if (advance <= 0)
            continue;
        painter.setFont(font);
        painter.save();
        painter.translate(target.left(), target.bottom() - metrics.descent());
        painter.scale(target.width() / advance, 1.0);
        painter.drawText(QPointF(0, 0), text);
        painter.restore();
    }
    painter.restore();
}

bool pageSizes(const QByteArray& data, QList<QSizeF>* sizes)
{
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(data);
    if (!pdf || pdf->isLocked())
        return false;
    for (int i = 0; i < pdf->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = pdf->page(i);
        *sizes << (page ? page->pageSizeF() : QSizeF());
    }
    return true;
}

void drawPage(QPainter* painterPointer, const QRectF& r, const QByteArray& data, int pageNumber, const QFont& wordsFont)
{
    QPainter& painter = *painterPointer;
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(data);
    if (!pdf || pdf->isLocked())
        return;
    const std::unique_ptr<Poppler::Page> page = pdf->page(pageNumber);
    if (!page)
        return;
    const QSizeF points = page->pageSizeF();
    if (points.isEmpty() || r.isEmpty())
        return;
    pdf->setRenderHint(Poppler::Document::Antialiasing);
    pdf->setRenderHint(Poppler::Document::TextAntialiasing);
    pdf->setRenderBackend(Poppler::Document::QPainterBackend);
    // Poppler sets the painter's world transform outright for every glyph, so a
    // translation there would move the drawings but not the text: the page is moved
    // to its place through the viewport instead (to the nearest device dot).
    painter.save();
    const QRect window(0, 0, qMax(1, painter.device()->width()), qMax(1, painter.device()->height()));
    painter.setWindow(window);
    painter.setViewport(window.translated(r.topLeft().toPoint()));
    const bool drawn = page->renderToPainter(&painter, r.width() / points.width() * 72.0,
                                             r.height() / points.height() * 72.0);
    painter.restore();
    if (!drawn) {
        pdf->setRenderBackend(Poppler::Document::SplashBackend);
        const QImage image = page->renderToImage(300.0, 300.0);
        if (!image.isNull())
            painter.drawImage(r, image);
    }
    if (dynamic_cast<QPagedPaintDevice*>(painter.device()))
        drawInvisibleWords(painter, *page, r, points, wordsFont);
}

const PdfPagesModuleFunctions kFunctions{kPdfPagesModuleVersion, &pageSizes, &drawPage};

}  // namespace

}  // namespace quorbit

extern "C" Q_DECL_EXPORT const quorbit::PdfPagesModuleFunctions* quorbit_pdf_pages_module()
{
    return &quorbit::kFunctions;
}
