#pragma once

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace quorbit {

// Pages of PDF documents (the rich-text notes that LibreOffice converts), drawn by
// poppler in the module quorbit_pdfpages, loaded at the first call.

// The size in points of each page (an empty size for a page that cannot be read); an
// empty list when the document cannot be read or is locked. Throws UserError ("No se
// pudo cargar …") when the module cannot be loaded.
QList<QSizeF> PdfPageSizes(const QByteArray& pdf);

// A page of the document drawn into `r` (device units), stretched to fill it: as vector
// graphics through the painter, or as a 300 dpi picture when poppler cannot paint on
// it. A paged device (a PDF, a printer) also gets the page's words, invisible, in
// `wordsFont`, so that its text stays searchable. Called while painting, it never
// throws: without the module the page stays blank and a warning is logged.
void DrawPdfPage(QPainter& painter, const QRectF& r, const QByteArray& pdf, int page, const QFont& wordsFont);

}  // namespace quorbit
