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
