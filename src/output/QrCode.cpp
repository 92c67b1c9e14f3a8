/*
 * Encodes a text with libqrencode into a matrix of modules and paints that matrix as black squares
 * on white. The matrix is all the two halves share, and the painting takes its place from
 * QrSymbolRect, so a caller asking for that rectangle gets the one drawn. An empty text ends as an
 * empty matrix, a null rectangle and no painting.
 */
#include "output/QrCode.h"

#include "platform/Errors.h"

#include <QPainter>
#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace quorbit {

namespace {
constexpr int kQuietModules = 2;
}

QrMatrix EncodeQrCode(const QString& text)
{
    QrMatrix matrix;
    if (text.isEmpty())
        return matrix;
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        throw UserError(QStringLiteral("No se puede generar el código QR de un texto de %1 caracteres.")
                            .arg(bytes.size()));
    matrix.size = code->width;
    matrix.dark.resize(size_t(code->width) * size_t(code->width));
    for (size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0;  // bit 0: a dark module
    return matrix;
}

QRectF QrSymbolRect(const QRectF& area, const QrMatrix& matrix)
{
    if (matrix.isEmpty())
        return {};
    const double side = std::min(area.width(), area.height());
    // The quiet zone counts in the division: 21 modules in a square of side 50 give 50 / 25 = 2 a
    // module, a symbol of 42 and a white border of 4 on each side.
    const double module = side / (matrix.size + 2 * kQuietModules);
    const double symbol = module * matrix.size;
    return QRectF(area.center().x() - symbol / 2, area.center().y() - symbol / 2, symbol, symbol);
}

void DrawQrCode(QPainter& painter, const QRectF& area, const QrMatrix& matrix)
{
    if (matrix.isEmpty())
        return;
    const QRectF symbol = QrSymbolRect(area, matrix);
    const double module = symbol.width() / matrix.size;
    const double quiet = module * kQuietModules;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillRect(symbol.adjusted(-quiet, -quiet, quiet, quiet), Qt::white);
    for (int y = 0; y < matrix.size; ++y)
        for (int x = 0; x < matrix.size; ++x)
            if (matrix.at(x, y))
                painter.fillRect(QRectF(symbol.left() + x * module, symbol.top() + y * module, module, module),
                                 Qt::black);
    painter.restore();
}

}  // namespace quorbit
