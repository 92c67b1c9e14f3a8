#pragma once

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QPainter;

// What the module quorbit_pdfpages (poppler and the libraries it brings) gives the
// program: the one place that draws pages of PDF documents. Loaded at first use by
// output/PdfPages, so that a start does not load poppler.
namespace quorbit {

struct PdfPagesModuleFunctions {
    int version;
    // The size of each page in points (an empty size for a page that cannot be read);
    // false when the document cannot be read or is locked.
    bool (*pageSizes)(const QByteArray& pdf, QList<QSizeF>* sizes);
    // Draws one page stretched into `r` (device units); see output/PdfPages.h.
    void (*drawPage)(QPainter* painter, const QRectF& r, const QByteArray& pdf, int page, const QFont& wordsFont);
};

constexpr int kPdfPagesModuleVersion = 1;

}  // namespace quorbit

extern "C" const quorbit::PdfPagesModuleFunctions* quorbit_pdf_pages_module();
