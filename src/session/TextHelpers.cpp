/*
 * Stateless helpers for printed and transmitted text: amounts, days and months in Spanish words,
 * fixed-width padding, rounding, percent-encoding and small string tests. AmountInWords does the
 * most work: it pads the amount to a fixed layout, cuts it into groups of three digits and lets
 * GroupInWords write each one from the words NumberWord supplies. The other functions stand alone,
 * and those that read a table check the range before indexing it.
 */
#include "session/TextHelpers.h"

#include "platform/Errors.h"

#include <QLocale>
#include <QStandardPaths>
#include <QUuid>
#include <cmath>

namespace quorbit {

namespace {

// Knows only numbers that have an entry of their own: 0 to 19, whole tens and whole hundreds up to
// 900. Zero and any other number, such as 21, give an empty text, so the caller must split the
// number first.
QString NumberWord(int n)
{
    static const char* const small[] = {"",          "UN",         "DOS",       "TRES",       "CUATRO",
                                        "CINCO",     "SEIS",       "SIETE",     "OCHO",       "NUEVE",
                                        "DIEZ",      "ONCE",       "DOCE",      "TRECE",      "CATORCE",
                                        "QUINCE",    "DIECISEIS",  "DIECISIETE", "DIECIOCHO", "DIECINUEVE"};
    static const char* const tens[] = {"",          "",        "VEINTE",  "TREINTA", "CUARENTA",
                                       "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};
    static const char* const hundreds[] = {"",           "CIEN",        "DOSCIENTOS",  "TRESCIENTOS",
                                           "CUATROCIENTOS", "QUINIENTOS", "SEISCIENTOS", "SETECIENTOS",
                                           "OCHOCIENTOS", "NOVECIENTOS"};
    if (n >= 0 && n < 20)
        return QString::fromLatin1(small[n]);
    if (n < 100 && n % 10 == 0)
        return QString::fromLatin1(tens[n / 10]);
    if (n < 1000 && n % 100 == 0)
        return QString::fromLatin1(hundreds[n / 100]);
    return QString();
}

// One group of three digits as the documents write it, with its trailing blank.
QString GroupInWords(const QString& group, const QString& scale)
{
    // The group must have exactly three digits: the first is the hundreds, the other two are read
    // as one number.
    const int h = group.at(0).digitValue();
    const QString lastTwo = group.mid(1);
    const int n = lastTwo.toInt();
    QString text = NumberWord(h * 100);
    // Turns CIEN into CIENTO when something follows: "115" gives "CIENTO QUINCE", while "100"
    // stays "CIEN".
    text += (h == 1 && lastTwo != QLatin1String("00")) ? QStringLiteral("TO ") : QStringLiteral(" ");
    if (n == 1)
        text += QStringLiteral("UN");
    else if (n >= 2 && n <= 19)
        text += NumberWord(n);
    else if (n >= 20) {
        // Integer division isolates the ten: 47 / 10 * 10 is 40, then 47 % 10 is 7, giving
        // "CUARENTA Y SIETE".
        text += NumberWord(n / 10 * 10);
        if (n % 10 != 0)
            text += QStringLiteral(" Y ") + NumberWord(n % 10);
    }
    text += scale;
    return text + ' ';
}

}  // namespace

QString AmountInWords(bool withCurrency, Money amount)
{
    // The sign is taken off first because the fixed positions below have no room for it.
    if (amount.isNegative())
        return QStringLiteral("MENOS ") + AmountInWords(withCurrency, -amount);
    QString figures = amount.toPlainText(2);
    if (figures.size() > 12)
        throw UserError(QStringLiteral("Monto demasiado grande para escribirlo en letras."));
    // Left-padding to 12 characters fixes every position: 1234.50 becomes "000001234.50", with
    // millions at 0, thousands at 3, units at 6, the point at 9 and cents at 10.
    figures = QString(12 - figures.size(), '0') + figures;

    const QString millions = figures.mid(0, 3);
    const QString thousands = figures.mid(3, 3);
    QString text = GroupInWords(millions, millions == QLatin1String("000")   ? QString()
                                          : millions == QLatin1String("001") ? QStringLiteral(" MILLON")
                                                                              : QStringLiteral(" MILLONES"));
    text += GroupInWords(thousands, thousands == QLatin1String("000") ? QString() : QStringLiteral(" MIL"));
    text += GroupInWords(figures.mid(6, 3), QString());
    // Must come before the currency is added, while a text of blanks still means that all three
    // groups were zero; 0.50 then reads "CERO PESOS CON 50/100".
    if (text.trimmed().isEmpty())
        text = QStringLiteral("CERO ");
    if (withCurrency)
        text += QStringLiteral("PESOS CON ") + figures.mid(10, 2) + QStringLiteral("/100");
    // The groups leave blanks where a word is missing ("CIEN", "MIL" with no units):
    // the printed text has one space between words.
    return text.simplified();
}

QString DaysInWords(int days)
{
    static const char* const words[] = {
        "un dia ",          "dos dias ",         "tres dias ",        "cuatro dias ",     "cinco dias ",
        "seis dias ",       "siete dias ",       "ocho dias ",        "nueve dias ",      "diez dias ",
        "once dias ",       "doce dias ",        "trece dias ",       "catorce dias ",    "quince dias ",
        "dieciseis dias ",  "diecisiete dias ",  "dieciocho dias ",   "diecinueve dias ", "veinte dias ",
        "ventiun dias ",    "ventidos dias ",    "ventitres dias ",   "venticuatro dias ", "venticinco dias ",
        "ventiseis dias ",  "ventisite dias ",   "ventiocho dias ",   "ventinueve dias ", "treinta dias ",
        "trenta y un dias "};
    if (days < 1 || days > 31)
        return QString();
    return QString::fromLatin1(words[days - 1]);
}

QString MonthName(int month)
{
    static const char* const names[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                        "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromLatin1(names[month - 1]);
}

QString PadText(QChar fillChar, const QString& text, int mode, quint16 width)
{
    // Also keeps the fill count below above zero.
    if (text.size() >= width)
        return text.left(width);
    const int missing = width - text.size();
    const QString full(missing, fillChar);
    // Halved with integer division: 5 missing characters give 2 per side, so mode 0 fills a width
    // of 10 only to 9. Modes 5 and 6 add a single half and therefore end short of the width as
    // well.
    const QString half(missing / 2, fillChar);
    switch (mode) {
    case 0: return half + text + half;
    case 1: return full + text;
    case 2: return text + full;
    case 5: return half + text;
    case 6: return text + half;
    // An unknown mode returns the text unpadded.
    default: return text;
    }
}

double RoundTo2Decimals(double value)
{
    return Money::fromDouble(value, Rounding::RoundTo2Decimals()).toDouble();
}

double RoundToDecimals(int decimals, double value)
{
    const double factor = std::pow(10.0, decimals);
    // The half takes the sign of the value because trunc cuts towards zero: 0.25 to one decimal is
    // 2.5 + 0.5 = 3, giving 0.3, and -0.25 gives -0.3.
    const double scaled = value * factor + (value < 0 ? -0.5 : 0.5);
    return std::trunc(scaled) / factor;
}

QString StripDashes(const QString& text)
{
    QString result = text;
    return result.remove('-');
}

QString UrlEncode(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString result;
    // Works on UTF-8 bytes, not characters, so one accented letter yields two escapes: "ñ" is C3
    // B1 and becomes "%C3%B1".
    for (const char byte : text.toUtf8()) {
        const unsigned char c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            result += QChar(c);
        } else {
            result += '%';
            result += QChar(hex[c >> 4]);
            result += QChar(hex[c & 0x0F]);
        }
    }
    return result;
}

bool ContainsLetter(const QString& text)
{
    // Accented letters and "ñ" do not count.
    for (const QChar c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    return false;
}

QString NewGuidToken()
{
    // Id128 writes the GUID without braces or dashes, which leaves the 32 digits.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString MyDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString DecimalDigitsWithoutPoint(const QString& text, int digits)
{
    const int point = text.indexOf('.');
    if (point < 0)
        return QString();
    // A negative length would make mid return the whole rest of the text, hence the floor of 0.
    // Missing decimals are not filled in: "125.5" with 2 digits gives "1255".
    return text.left(point) + text.mid(point + 1, qMax(0, digits));
}

}  // namespace quorbit
