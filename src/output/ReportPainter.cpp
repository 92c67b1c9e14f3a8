/*
 * Turns report pages measured in millimetres into QPainter calls, for paged devices, PDF files and
 * pictures alike. The drawing goes through the item loop of PaintReportPage; the sinks and
 * RenderReportPage prepare a device and hand it pages. ReportPdfSink wraps a ReportPaintSink
 * around its own writer, so a page passes through both. A sink needs begin, then addPage for each
 * page, then finish, because begin creates or opens what the other two use.
 */
#include "output/ReportPainter.h"

#include "output/Code128.h"
#include "output/PdfPages.h"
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

#include <memory>
#include <vector>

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

}  // namespace

void PaintReportPage(QPainter& painter, const ReportDocument& doc, int page)
{
    if (page < 0 || page >= doc.pages.size())
        return;
    PaintReportPage(painter, doc.pages[page]);
}

void PaintReportPage(QPainter& painter, const ReportPage& page)
{
    // Each axis has its own scale, as a device may differ across and down. At 600 dpi one
    // millimetre is 600 / 25.4, about 23.6 dots.
    const double dotsX = painter.device()->logicalDpiX() / 25.4;
    const double dotsY = painter.device()->logicalDpiY() / 25.4;
    auto toDevice = [&](const QRectF& mm) {
        return QRectF(mm.left() * dotsX, mm.top() * dotsY, mm.width() * dotsX, mm.height() * dotsY);
    };
    painter.save();
    // A page sets a few fonts on thousands of items: each QFont is made once, and the
    // painter's font and pen are set only when they change (items of other kinds may
    // leave others behind).
    std::vector<std::pair<ReportFont, QFont>> fonts;
    const ReportFont* textFont = nullptr;
    auto fontOf = [&](const ReportFont& font) -> const QFont& {
        // The returned reference points into the vector, and the next new font may move its
        // elements, so a caller must use it at once and not keep it.
        for (const auto& [known, qfont] : fonts)
            if (known == font)
                return qfont;
        fonts.emplace_back(font, ReportQFont(font));
        return fonts.back().second;
    };
    for (const ReportItem& item : page.items) {
        const QRectF r = toDevice(item.rectMm);
        if (item.kind != ReportItemKind::Text)
            textFont = nullptr;
        switch (item.kind) {
        case ReportItemKind::Text: {
            if (!textFont || !(*textFont == item.font)) {
                painter.setFont(fontOf(item.font));
                painter.setPen(Qt::black);
                textFont = &item.font;
            }
            const int flags = int(toQt(item.align) | Qt::AlignVCenter | Qt::TextDontClip);
            if (!item.text.contains(QLatin1Char('\n'))) {
                painter.drawText(r, flags, item.text);
                break;
            }
            // The lines share the box equally: three lines in a height of 12 mm get 4 mm each,
            // centred within it. An empty line keeps its share.
            const QStringList lines = item.text.split(QLatin1Char('\n'));
            const double lineHeight = r.height() / lines.size();
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(QRectF(r.left(), r.top() + i * lineHeight, r.width(), lineHeight), flags, lines[i]);
            break;
        }
        case ReportItemKind::Line: {
            painter.setPen(QPen(Qt::black, item.penWidthMm * dotsY));
            // The longer side of the box decides the direction, and the line runs along the top or
            // left edge, not through the middle. A square box gives a horizontal line.
            if (r.width() >= r.height())
                painter.drawLine(r.topLeft(), r.topRight());
            else
                painter.drawLine(r.topLeft(), r.bottomLeft());
            break;
        }
        case ReportItemKind::Rectangle:
            painter.setPen(QPen(Qt::black, item.penWidthMm * dotsY));
            // The brush is set for unfilled boxes too, otherwise one drawn after a filled box
            // would come out black.
            painter.setBrush(item.filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
            painter.drawRect(r);
            break;
        case ReportItemKind::Image: {
            // The item's text is the path of the picture here. A file that does not load leaves
            // its place blank and the page goes on.
            const QImage image(item.text);
            if (!image.isNull())
                painter.drawImage(r, image);
            break;
        }
        case ReportItemKind::QrCode:
            DrawQrCode(painter, r, EncodeQrCode(item.text));
            break;
        case ReportItemKind::BarCode128:
            DrawCode128(painter, r, item.text);
            break;
        case ReportItemKind::PdfPage:
            DrawPdfPage(painter, r, item.data, item.pdfPage, ReportQFont(ReportFont{}));
            break;
        }
    }
    painter.restore();
}

void ReportPaintSink::begin(const ReportDocument& frame)
{
    const QPageSize size(frame.pageSizeMm, QPageSize::Millimeter, frame.name, QPageSize::ExactMatch);
    // The layout has to be in place before the painter opens, because opening it starts the first
    // page.
    m_device.setPageLayout(QPageLayout(size, QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    m_pages = 0;
    if (!m_painter.begin(&m_device))
        throw UserError(QStringLiteral("No se puede imprimir el reporte %1.").arg(frame.name));
}

void ReportPaintSink::addPage(ReportPage page)
{
    // The first page is already open after begin, so a document of three pages calls newPage
    // twice.
    if (m_pages++ > 0)
        m_device.newPage();
    PaintReportPage(m_painter, page);
}

void ReportPaintSink::finish()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PaintReport(const ReportDocument& doc, QPagedPaintDevice& device)
{
    ReportPaintSink sink(device);
    SendReportPages(doc, sink);
}

ReportPdfSink::ReportPdfSink(QString path) : m_path(std::move(path)) {}

// Members are destroyed in reverse order, so a sink dropped before finish lets go of the painter
// before the writer it draws on.
ReportPdfSink::~ReportPdfSink() = default;

void ReportPdfSink::begin(const ReportDocument& frame)
{
    m_writer = std::make_unique<QPdfWriter>(m_path);
    m_writer->setResolution(600);
    m_writer->setTitle(frame.name);
    m_writer->setCreator(QStringLiteral("Quorbit"));
    m_paint = std::make_unique<ReportPaintSink>(*m_writer);
    m_paint->begin(frame);
}

void ReportPdfSink::addPage(ReportPage page) { m_paint->addPage(std::move(page)); }

void ReportPdfSink::finish()
{
    // The order matters: the painter ends first, then the sink that refers to the writer goes,
    // then the writer, which closes the file. Only then does the size on disk tell whether
    // anything was written.
    m_paint->finish();
    m_paint.reset();
    m_writer.reset();
    const QFileInfo written(m_path);
    if (!written.exists() || written.size() == 0)
        throw UserError(QStringLiteral("No se puede escribir el archivo %1.").arg(m_path));
}

void WriteReportPdf(const ReportDocument& doc, const QString& path)
{
    ReportPdfSink sink(path);
    SendReportPages(doc, sink);
}

QImage RenderReportPage(const ReportDocument& doc, int page, double dotsPerMm)
{
    // A page number out of range gives an empty page, hence a white picture of the document's
    // size.
    return RenderReportPage(page >= 0 && page < doc.pages.size() ? doc.pages[page] : ReportPage(), doc.pageSizeMm,
                            dotsPerMm);
}

QImage RenderReportPage(const ReportPage& page, const QSizeF& pageSizeMm, double dotsPerMm)
{
    // At least one pixel each way, since a painter cannot open on an empty image.
    QImage image(qMax(1, qRound(pageSizeMm.width() * dotsPerMm)), qMax(1, qRound(pageSizeMm.height() * dotsPerMm)),
                 QImage::Format_RGB32);
    // PaintReportPage takes its scale from the image's resolution, so this comes before the
    // painter: 8 dots per millimetre become 8000 per metre, about 203 dpi.
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintReportPage(painter, page);
    painter.end();
    return image;
}

}  // namespace quorbit
