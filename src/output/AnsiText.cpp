/*
 * Converts QString text to and from one-byte Windows-1252, and strips control characters from text
 * bound for a printer. Both conversions share one table for the bytes 0x80 to 0x9F: encoding
 * searches it by character, decoding indexes it by byte. Neither fails; what cannot be mapped
 * becomes '?'.
 */
#include "output/AnsiText.h"

namespace quorbit {

namespace {

// Unicode of the bytes 0x80-0x9F of Windows-1252; 0 where the code page has none.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char toByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The position in the table gives the byte: U+20AC sits at index 0 and becomes 0x80. The C1
    // controls U+0080 to U+009F also reach this search and end as '?'.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == c)
            return char(0x80 + i);
    return '?';
}

}  // namespace

QByteArray ToWindows1252(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character beyond the basic plane is one '?', not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        bytes.append(toByte(c.unicode()));
    }
    return bytes;
}

QString FromWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        if (byte >= 0x80 && byte <= 0x9F)
            text += kHighControls[byte - 0x80] != 0 ? QChar(kHighControls[byte - 0x80]) : QChar(u'?');
        else
            text += QChar(byte);
    }
    return text;
}

QString PrintableText(const QString& text, int width)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control)
            out += c;
    // Cutting last lets the width count just the characters that remain.
    return width < 0 ? out : out.left(width);
}

}  // namespace quorbit
