#pragma once

#include "output/ReportDocument.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace quorbit {

// The fonts that reports are drawn and measured with. A layout names a family the
// way its designer did ("Arial"); the program draws it with a font of its own, loaded
// from known files (the DejaVu fonts of Debian's fonts-dejavu-core), never with
// whatever the machine's font matching would make of that name: another font package
// installed beside the program (one that claims "Arial" or "Helvetica", as URW's do)
// must not move a word of a printout.

// The path of one of the program's font files ("DejaVuSans.ttf"), empty when it is
// not found: looked for in a "fonts" folder beside the program (an installation that
// ships them), then in the folder the build found them in.
QString ReportFontFile(const QString& fileName);

// The family of the program's fonts that a layout's family is drawn with: "DejaVu
// Sans Mono" for a fixed-pitch family (Courier), "DejaVu Serif" for a serif one
// (Times), "DejaVu Sans" for every other.
QString ReportFontFamily(const QString& layoutFamily);

// Loads the program's font files into Qt's font database, once, and returns the
// files that could not be loaded (empty when all were). Without a QGuiApplication
// there is no font database: nothing is loaded and nothing reported.
QStringList LoadReportFonts();

// The QFont that draws and measures a layout's font: the program's family by its
// exact name, loaded first where a QGuiApplication runs.
QFont ReportQFont(const ReportFont& font);

}  // namespace quorbit
