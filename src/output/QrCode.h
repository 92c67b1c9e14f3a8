#pragma once

#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace quorbit {

// The modules of a QR symbol, row by row, without the quiet zone.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;

    bool isEmpty() const { return size == 0; }
    bool at(int x, int y) const { return dark[size_t(y) * size_t(size) + size_t(x)]; }
    bool operator==(const QrMatrix&) const = default;
};

// The text as UTF-8 bytes in a QR symbol of error-correction level M, 8-bit mode, the
// smallest version that holds it (libqrencode). An empty text gives an empty matrix;
// a text too long for any version throws UserError.
QrMatrix EncodeQrCode(const QString& text);

// Draws the symbol as black squares in the largest square that fits the area (in the
// painter's units), centred, on a white ground with a quiet zone of two modules.
void DrawQrCode(QPainter& painter, const QRectF& area, const QrMatrix& matrix);

// The square the symbol's modules take in the area (without the quiet zone), and the
// side of one module: where DrawQrCode puts them.
QRectF QrSymbolRect(const QRectF& area, const QrMatrix& matrix);

}  // namespace quorbit
