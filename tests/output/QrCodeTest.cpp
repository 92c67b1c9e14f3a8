/*
 * Checks the QR encoder and its drawing from both ends. The encoder's matrix is compared with what
 * libqrencode gives for the same text, then a drawn symbol is sampled at its module centres and
 * turned back into a matrix that must equal the one drawn. The last test takes the two extremes of
 * length, an empty text and one beyond the largest symbol.
 */
#include "output/QrCode.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <qrencode.h>

namespace quorbit::test {
namespace {

const QString kStampUrl = QStringLiteral(
    "https://ecf.dgii.gov.do/testecf/ConsultaTimbre?RncEmisor=131880681&RncComprador=101010101&ENCF=E310000000001"
    "&FechaEmision=15-01-2024&MontoTotal=1180.00&FechaFirma=15-01-2024%2010%3A20%3A30&CodigoSeguridad=Ab3%2BcD");

// The modules read back from a drawn picture: the colour at each module's centre.
QrMatrix readBack(const QImage& image, const QRectF& area, int size)
{
    QrMatrix matrix;
    matrix.size = size;
    // The light matrix is passed for its size, from which the symbol's place follows; its width
    // divided by the size is then one module.
    const QRectF symbol = QrSymbolRect(area, QrMatrix{size, std::vector<bool>(size_t(size) * size_t(size))});
    const double module = symbol.width() / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QPoint centre(int(symbol.left() + (x + 0.5) * module), int(symbol.top() + (y + 0.5) * module));
            matrix.dark.push_back(qGray(image.pixel(centre)) < 128);
        }
    return matrix;
}

TEST(QrCodeTest, EncodesLevelMEightBitAsLibqrencodeDoes)
{
    const QrMatrix matrix = EncodeQrCode(kStampUrl);
    const QByteArray bytes = kStampUrl.toUtf8();
    // Version 0 lets libqrencode pick the smallest version that fits, and the final 1 keeps upper
    // and lower case apart.
    QRcode* code = QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(matrix.size, code->width);
    int differing = 0;
    // Bit 0 of a libqrencode module byte is its colour, 1 for dark; the higher bits describe the
    // module's role and are masked off.
    for (int i = 0; i < code->width * code->width; ++i)
        differing += matrix.dark[size_t(i)] != bool(code->data[i] & 1);
    QRcode_free(code);
    EXPECT_EQ(differing, 0);
    // Finder pattern corners are dark, its separator light.
    EXPECT_TRUE(matrix.at(0, 0));
    EXPECT_TRUE(matrix.at(6, 6));
    EXPECT_FALSE(matrix.at(7, 7));
}

TEST(QrCodeTest, DrawnSymbolReadsBackAsTheEncodedMatrix)
{
    const QrMatrix matrix = EncodeQrCode(kStampUrl);
    // 37 x 27 mm at 8 dots per millimetre, as on the roll receipt, not square.
    QImage image(300, 220, QImage::Format_RGB32);
    image.fill(Qt::lightGray);
    const QRectF area(4, 2, 296, 216);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        DrawQrCode(painter, area, matrix);
    }
    EXPECT_EQ(readBack(image, area, matrix.size), matrix);
    // Centred in the area, on white with a quiet zone.
    const QRectF symbol = QrSymbolRect(area, matrix);
    EXPECT_NEAR(symbol.center().x(), area.center().x(), 0.001);
    // Samples one module's width to the left of the symbol, at half its height.
    EXPECT_EQ(qGray(image.pixel(int(symbol.left() - symbol.width() / matrix.size), int(symbol.center().y()))), 255);
    EXPECT_EQ(image.pixel(1, 1), QColor(Qt::lightGray).rgb()) << "nothing drawn outside the area";
}

TEST(QrCodeTest, EmptyTextDrawsNothingAndTooLongATextIsRefused)
{
    EXPECT_TRUE(EncodeQrCode(QString()).isEmpty());
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawQrCode(painter, QRectF(0, 0, 50, 50), EncodeQrCode(QString()));
    }
    EXPECT_EQ(image.pixel(25, 25), QColor(Qt::white).rgb());
    // Version 40 at level M holds 2331 bytes.
    EXPECT_THROW(EncodeQrCode(QString(3000, QLatin1Char('a'))), UserError);
}

}  // namespace
}  // namespace quorbit::test
