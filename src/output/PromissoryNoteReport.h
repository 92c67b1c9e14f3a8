#pragma once

#include "output/ReportDocument.h"
#include "output/RtfRendering.h"

#include <QSizeF>
#include <QString>

namespace quorbit {

// The note report "repPagare": a filled promissory note, conditional sale or financing
// contract (a rich-text document) printed on paper 215.9 mm wide and as long as the
// business configures (13 or 14 inches, say), below a blank header (11.4 mm for an
// invoice's notes, none for a credit application's), over as many pages as the
// document needs.

inline constexpr double kPromissoryNoteHeaderMm = 11.4;

// The page size, in whole twips, that the document is filled with (\paperw, \paperh):
// the paper's width, and its height less the blank header, so that one page of the
// document fills the paper below the header.
QSizeF PromissoryNotePaperTwips(double pageHeightInches, double headerMm = kPromissoryNoteHeaderMm);

// Reads the filled document, converts it to PDF and lays out one report page per PDF
// page, each holding that PDF page ("ppRichText1") at its natural size below the blank
// header. UserError naming the file when it cannot be read or converted, or when the
// height leaves no room below the header.
ReportDocument RenderPromissoryNote(const QString& noteFile, double pageHeightInches, const RtfConversion& how = {},
                                    double headerMm = kPromissoryNoteHeaderMm);

}  // namespace quorbit
