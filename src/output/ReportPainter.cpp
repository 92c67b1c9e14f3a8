#include "output/ReportPainter.h"

#include "output/QrCode.h"
#include "output/ReportFonts.h"
#include "platform/Errors.h"

#include <QFileInfo>
#include <QColor>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <poppler-qt6.h>

#include <memory>

namespace quorbit {

namespace {

Qt::Alignment toQt(ReportAlign align)
{
    switch (align) {
    case ReportAlign::Center:
        return Qt::AlignHCenter;
    case ReportAlign::Right:
        return Qt::AlignRight;
    case ReportAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Qt's PDF engine keeps text only in fonts it can read from a file; the fonts poppler
// hands the painter come from the converted document's memory, so their glyphs reach a
// PDF as outlines. An invisible copy of the page's words, in the reports' own font, at
// the words' places keeps the text of the PDF searchable and copyable, the way a
// scanned document carries its recognised text.
void drawInvisibleWords(QPainter& painter, const Poppler::Page& page, const QRectF& r, const QSizeF& points)
{
    const double scaleX = r.width() / points.width();
    const double scaleY = r.height() / points.height();
    painter.save();
    painter.setPen(QColor(0, 0, 0, 0));
    QFont font = ReportQFont(ReportFont{});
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

// A page of a PDF document drawn into `r` (device units), stretched to fill it: as
// vector graphics through the painter, or as a 300 dpi picture when poppler cannot
// paint on it. A paged device (a PDF, a printer) also gets the page's words.
void drawPdfPage(QPainter& painter, const QRectF& r, const ReportItem& item)
{
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(item.data);
    if (!pdf || pdf->isLocked())
        return;
    const std::unique_ptr<Poppler::Page> page = pdf->page(item.pdfPage);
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
        drawInvisibleWords(painter, *page, r, points);
}

}  // namespace

void PaintReportPage(QPainter& painter, const ReportDocument& doc, int page)
{
    if (page < 0 || page >= doc.pages.size())
        return;
    const double dotsX = painter.device()->logicalDpiX() / 25.4;
    const double dotsY = painter.device()->logicalDpiY() / 25.4;
    auto toDevice = [&](const QRectF& mm) {
        return QRectF(mm.left() * dotsX, mm.top() * dotsY, mm.width() * dotsX, mm.height() * dotsY);
    };
    painter.save();
    for (const ReportItem& item : doc.pages[page].items) {
        const QRectF r = toDevice(item.rectMm);
        switch (item.kind) {
        case ReportItemKind::Text: {
            painter.setFont(ReportQFont(item.font));
            painter.setPen(Qt::black);
            const QStringList lines = item.text.split(QLatin1Char('\n'));
            const double lineHeight = lines.isEmpty() ? r.height() : r.height() / lines.size();
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(QRectF(r.left(), r.top() + i * lineHeight, r.width(), lineHeight),
                                 int(toQt(item.align) | Qt::AlignVCenter | Qt::TextDontClip), lines[i]);
            break;
        }
        case ReportItemKind::Line: {
            painter.setPen(QPen(Qt::black, item.penWidthMm * dotsY));
            if (r.width() >= r.height())
                painter.drawLine(r.topLeft(), r.topRight());
            else
                painter.drawLine(r.topLeft(), r.bottomLeft());
            break;
        }
        case ReportItemKind::Rectangle:
            painter.setPen(QPen(Qt::black, item.penWidthMm * dotsY));
            painter.setBrush(item.filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
            painter.drawRect(r);
            break;
        case ReportItemKind::Image: {
            const QImage image(item.text);
            if (!image.isNull())
                painter.drawImage(r, image);
            break;
        }
        case ReportItemKind::QrCode:
            DrawQrCode(painter, r, EncodeQrCode(item.text));
            break;
        case ReportItemKind::PdfPage:
            drawPdfPage(painter, r, item);
            break;
        }
    }
    painter.restore();
}

void PaintReport(const ReportDocument& doc, QPagedPaintDevice& device)
{
    const QPageSize size(doc.pageSizeMm, QPageSize::Millimeter, doc.name, QPageSize::ExactMatch);
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device))
        throw UserError(QStringLiteral("No se puede imprimir el reporte %1.").arg(doc.name));
    for (int page = 0; page < doc.pages.size(); ++page) {
        if (page > 0)
            device.newPage();
        PaintReportPage(painter, doc, page);
    }
    painter.end();
}

void WriteReportPdf(const ReportDocument& doc, const QString& path)
{
    {
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setTitle(doc.name);
        writer.setCreator(QStringLiteral("Quorbit"));
        PaintReport(doc, writer);
    }
    const QFileInfo written(path);
    if (!written.exists() || written.size() == 0)
        throw UserError(QStringLiteral("No se puede escribir el archivo %1.").arg(path));
}

QImage RenderReportPage(const ReportDocument& doc, int page, double dotsPerMm)
{
    QImage image(qMax(1, qRound(doc.pageSizeMm.width() * dotsPerMm)), qMax(1, qRound(doc.pageSizeMm.height() * dotsPerMm)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintReportPage(painter, doc, page);
    painter.end();
    return image;
}

}  // namespace quorbit
