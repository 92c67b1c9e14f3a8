// libqrencode, opened at the first QR symbol instead of at the program's start. The
// two functions of its interface that the program calls are defined here and hand
// each call to the library opened by LazyLibrary; the program is not linked with it.
// A library that cannot be opened is a UserError ("No se pudo cargar …").

#include <qrencode.h>

#include "platform/LazyLibrary.h"

namespace quorbit {
namespace {

LazyLibrary& QrEncode()
{
#ifdef Q_OS_WIN
    static LazyLibrary library(QStringLiteral("la biblioteca de códigos QR (libqrencode)"),
                               {{QStringLiteral("libqrencode"), -1}, {QStringLiteral("qrencode"), -1}});
#else
    static LazyLibrary library(QStringLiteral("la biblioteca de códigos QR (libqrencode)"),
                               {{QStringLiteral("qrencode"), 4}});
#endif
    return library;
}

}  // namespace
}  // namespace quorbit

extern "C" {

QRcode* QRcode_encodeString(const char* string, int version, QRecLevel level, QRencodeMode hint, int casesensitive)
{
    static const auto real = reinterpret_cast<decltype(&QRcode_encodeString)>(
        quorbit::QrEncode().resolve("QRcode_encodeString"));
    return real(string, version, level, hint, casesensitive);
}

void QRcode_free(QRcode* qrcode)
{
    static const auto real = reinterpret_cast<decltype(&QRcode_free)>(quorbit::QrEncode().resolve("QRcode_free"));
    real(qrcode);
}

}  // extern "C"
