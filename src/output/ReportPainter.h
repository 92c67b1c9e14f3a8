#pragma once

#include "output/ReportDocument.h"
#include "output/ReportPageSink.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPdfWriter;

namespace quorbit {

// Draws a rendered report with QPainter. Items are placed from the paper's top-left
// corner, so devices are set up without margins of their own. Painting text needs a
// QGuiApplication (the fonts).

// One page, on the painter's device, whose resolution gives the millimetres.
void PaintReportPage(QPainter& painter, const ReportDocument& doc, int page);
void PaintReportPage(QPainter& painter, const ReportPage& page);

// Every page on a paged device (QPdfWriter, QPrinter): the page size becomes the
// document's (a continuous page as long as its content), margins none.
void PaintReport(const ReportDocument& doc, QPagedPaintDevice& device);

// The document as a PDF file; UserError when the file cannot be written.
void WriteReportPdf(const ReportDocument& doc, const QString& path);

// One page as a picture on white, dotsPerMm dots per millimetre.
QImage RenderReportPage(const ReportDocument& doc, int page, double dotsPerMm);
QImage RenderReportPage(const ReportPage& page, const QSizeF& pageSizeMm, double dotsPerMm);

// Draws each page on a paged device as a layout hands it over (what PaintReport
// does with a whole document): the device is set up and the painter opened when the
// document begins, closed after its last page. UserError when it cannot be opened.
class ReportPaintSink : public ReportPageSink {
public:
    explicit ReportPaintSink(QPagedPaintDevice& device) : m_device(device) {}
    void begin(const ReportDocument& frame) override;
    void addPage(ReportPage page) override;
    void finish() override;

private:
    QPagedPaintDevice& m_device;
    QPainter m_painter;
    int m_pages = 0;
};

// Writes each page into a PDF file as a layout hands it over (what WriteReportPdf
// does with a whole document). UserError when the file cannot be written.
class ReportPdfSink : public ReportPageSink {
public:
    explicit ReportPdfSink(QString path);
    ~ReportPdfSink() override;
    void begin(const ReportDocument& frame) override;
    void addPage(ReportPage page) override;
    void finish() override;

private:
    QString m_path;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<ReportPaintSink> m_paint;
};

}  // namespace quorbit
