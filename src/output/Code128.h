#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace quorbit {

// Code 128 bar codes, encoded here and drawn by the painter as black bars.
//
// The encoder picks the code set by itself: set C (two digits a symbol) for a run of
// at least four digits (or a text of an even number of digits), set B for the rest.
// Characters outside printable ASCII (32 to 126) cannot be encoded: the text then has
// no symbols and nothing is drawn.

// The symbol values in order: start, data (with any shifts of set), check, stop (106).
QList<int> Code128Symbols(const QString& text);

// The widths of the bars and spaces in modules, bar first, start to stop (the stop's
// final bar included), without the quiet zones.
QList<int> Code128Widths(const QString& text);

// Draws the bars across the area (in the painter's units) on white, with a quiet zone of
// ten modules on either side; nothing for a text that cannot be encoded.
void DrawCode128(QPainter& painter, const QRectF& area, const QString& text);

}  // namespace quorbit
