#pragma once

#include "output/ReportDocument.h"

#include <QImage>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace quorbit {

// Draws a rendered report with QPainter. Items are placed from the paper's top-left
// corner, so devices are set up without margins of their own. Painting text needs a
// QGuiApplication (the fonts).

// One page, on the painter's device, whose resolution gives the millimetres.
void PaintReportPage(QPainter& painter, const ReportDocument& doc, int page);

// Every page on a paged device (QPdfWriter, QPrinter): the page size becomes the
// document's (a continuous page as long as its content), margins none.
void PaintReport(const ReportDocument& doc, QPagedPaintDevice& device);

// The document as a PDF file; UserError when the file cannot be written.
void WriteReportPdf(const ReportDocument& doc, const QString& path);

// One page as a picture on white, dotsPerMm dots per millimetre.
QImage RenderReportPage(const ReportDocument& doc, int page, double dotsPerMm);

}  // namespace quorbit
