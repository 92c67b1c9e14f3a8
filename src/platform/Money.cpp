/*
 * Turns doubles, texts and database values into a 64-bit count of ten-thousandths, and that count
 * back into text. Multiplied counts pass through multiplyChecked and scaled doubles through
 * toUnitsChecked, so a result out of range throws instead of wrapping. fromText is the exact
 * reader on which parse, fromVariant and the check in toVariant rest; toPlainText is the writer
 * beneath toText and toDecimalText.
 */
#include "platform/Money.h"

#include "platform/Errors.h"

#include <QLocale>
#include <QtNumeric>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace quorbit {

namespace {

// Indexed by a number of decimals from 0 to 4. Entry 4 - decimals is the size of one rounding step
// in units: two decimals give 100 units, which is 0.01.
constexpr qint64 kPowersOf10[] = {1, 10, 100, 1000, 10000};

// Counts below 2^53 are exact as doubles.
constexpr qint64 kExactDoubleLimit = qint64(1) << 53;

// Doubles at or beyond this size do not fit a qint64 (2^63).
constexpr double kRangeLimit = 9223372036854775808.0;

[[noreturn]] void throwOutOfRange()
{
    throw UserError(QStringLiteral("Monto fuera de rango."));
}

void checkFinite(double value)
{
    if (!std::isfinite(value))
        throw UserError(QStringLiteral("Valor numérico no válido."));
}

qint64 toUnitsChecked(double wholeValued)
{
    // Written as a negated "less than" so that NaN, which fails every ordered comparison, is
    // refused too. Converting a double outside the range to qint64 would be undefined.
    if (!(std::fabs(wholeValued) < kRangeLimit))
        throwOutOfRange();
    return qint64(wholeValued);
}

qint64 multiplyChecked(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (qMulOverflow(a, b, &result))
        throwOutOfRange();
    return result;
}

// |value| x 10^decimals rounded on the decimal form of the value with 15 significant
// digits, halves away from zero, with the value's sign: the way a double prints with
// a fixed number of decimals, so 2.675 gives 268 at two decimals.
qint64 roundDecimalForm(double value, int decimals)
{
    checkFinite(value);
    // Away from a half the decimal form and the binary value round alike: the form
    // (15 significant digits) is within 5e-15 of the value's size, so a value whose
    // scaled fraction stands further than that from .5 needs no printing.
    const double magnitude = std::fabs(value);
    // The bounds keep the scaled value below 1e15, where a double still holds a fraction and the
    // cast to qint64 fits.
    if (magnitude < 1e11 && decimals >= 0 && decimals <= 4) {
        const double scaled = magnitude * double(kPowersOf10[decimals]);
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        // 2.675 at two decimals scales to about 267.5, inside the tolerance, and goes on to the
        // printed form. A product just under a whole, such as 267.99999999999997, has a fraction
        // above .5 and still gives 268. From about 5e11 the tolerance exceeds one half, so larger
        // scaled values are printed.
        if (std::fabs(fraction - 0.5) > 1e-12 * (scaled + 1)) {
            const qint64 rounded = qint64(whole) + (fraction > 0.5 ? 1 : 0);
            return value < 0 ? -rounded : rounded;
        }
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
    // d.dddddddddddddde+XX, read in place (the line amounts of a long document round
    // here many times over).
    qint64 mantissa = buffer[0] - '0';
    // Skips the first digit and the point. 2.675 prints as 2.67500000000000e+00: mantissa
    // 267500000000000, exponent -14 and, at two decimals, shift -12. Dividing by 10^12 leaves 267
    // and a remainder of exactly half, so the result is 268.
    const char* at = buffer + 2;
    for (; *at >= '0' && *at <= '9'; ++at)
        mantissa = mantissa * 10 + (*at - '0');
    const int exponent = std::atoi(at + 1) - 14;  // |value| = mantissa * 10^exponent
    const int shift = exponent + decimals;
    qint64 scaled = 0;
    if (shift >= 0) {
        // The mantissa has 15 digits, so five more places would pass the qint64 range; the table
        // ends at 10^4 as well.
        if (shift > 4)
            throwOutOfRange();
        scaled = multiplyChecked(mantissa, kPowersOf10[shift]);
    } else if (shift >= -15) {
        // Below a shift of -15 the value is under a tenth of a unit and stays 0, which also keeps
        // this divisor within 10^15.
        qint64 divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        scaled = mantissa / divisor;
        if ((mantissa % divisor) * 2 >= divisor)
            ++scaled;
    }
    return value < 0 ? -scaled : scaled;
}

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept the digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

Rounding Rounding::RoundToDecimals(int decimals)
{
    // fromDouble indexes the table of powers with these decimals unchecked, so the range has to be
    // enforced here.
    if (decimals < 0 || decimals > 4)
        throw std::out_of_range("RoundToDecimals: decimals must lie between 0 and 4");
    return Rounding(Rule::RoundToDecimals, decimals);
}

Money Money::fromWhole(qint64 whole)
{
    return Money(multiplyChecked(whole, UnitsPerWhole));
}

// Collects the digits and the place of the point, shifts the point by the exponent, then cuts
// after the fourth decimal. "1,234.56785" gives digits 123456785 with the point after 4, so 8 are
// kept: 12345678. The dropped 5 is a tie and the count is even, so it stays 1234.5678.
std::optional<Money> Money::fromText(QStringView text)
{
    text = text.trimmed();
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    QString digits;  // every digit, the integer part first
    // Stays -1 until a point is seen, which is how a second point, or a comma after the point,
    // ends the number.
    qsizetype integerDigits = -1;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c))
            digits += c;
        else if (c == QLatin1Char('.') && integerDigits < 0)
            integerDigits = digits.size();
        else if (c == QLatin1Char(',') && integerDigits < 0 && !digits.isEmpty() && i + 1 < n &&
                 isAsciiDigit(text[i + 1]))
            continue;
        else
            break;
    }
    if (digits.isEmpty())
        return std::nullopt;
    if (integerDigits < 0)
        integerDigits = digits.size();
    qint64 exponent = 0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
            negativeExponent = text[i] == QLatin1Char('-');
            ++i;
        }
        if (i >= n || !isAsciiDigit(text[i]))
            return std::nullopt;
        // The cap keeps a long run of exponent digits from overflowing the count.
        for (; i < n && isAsciiDigit(text[i]); ++i)
            exponent = qMin<qint64>(exponent * 10 + text[i].digitValue(), 100000);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;

    // value = 0.digits x 10^pointAt, after dropping leading zeros.
    qint64 pointAt = integerDigits + exponent;
    qsizetype firstNonZero = 0;
    while (firstNonZero < digits.size() && digits[firstNonZero] == QLatin1Char('0'))
        ++firstNonZero;
    // Settled before the range check, so "0e999" is 0 and not out of range.
    if (firstNonZero == digits.size())
        return Money();
    digits.remove(0, firstNonZero);
    pointAt -= firstNonZero;

    // Zero kept digits can still round up to one unit: 0.00007 gives 0.0001. A negative count
    // means less than a tenth of a unit, which gives 0.
    const qint64 kept = pointAt + 4;  // digits that make whole ten-thousandths
    // Nineteen digits fit a quint64, so the loop below cannot wrap; the exact limit is tested
    // after rounding.
    if (kept > 19)
        throwOutOfRange();
    quint64 magnitude = 0;
    for (qint64 k = 0; k < kept; ++k) {
        // Missing digits count as zeros: "12" keeps 6 digits and becomes 120000 units.
        const int digit = k < digits.size() ? digits[k].digitValue() : 0;
        magnitude = magnitude * 10 + quint64(digit);
    }
    // The dropped digits: above half rounds up, a tie goes to the even unit.
    if (kept >= 0 && kept < digits.size()) {
        const int first = digits[kept].digitValue();
        bool restNonZero = false;
        for (qsizetype k = kept + 1; k < digits.size() && !restNonZero; ++k)
            restNonZero = digits[k] != QLatin1Char('0');
        if (first > 5 || (first == 5 && (restNonZero || magnitude % 2 == 1)))
            ++magnitude;
    }
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        throwOutOfRange();
    const qint64 units = qint64(magnitude);
    return Money(negative ? -units : units);
}

Money Money::parse(const QString& text)
{
    if (const auto money = fromText(text))
        return *money;
    throw UserError(QStringLiteral("'%1' no es un monto válido.").arg(text));
}

Money Money::fromDouble(double value, Rounding rounding)
{
    checkFinite(value);
    switch (rounding.rule()) {
    case Rounding::Rule::TiesToEven:
        // nearbyint follows the current floating-point rounding mode; ties go to even only while
        // that is the default one.
        return Money(toUnitsChecked(std::nearbyint(value * UnitsPerWhole)));
    case Rounding::Rule::RoundTo2Decimals:
        return Money(multiplyChecked(roundDecimalForm(value, 2), 100));
    case Rounding::Rule::RoundToDecimals: {
        const int decimals = rounding.decimals();
        // Works on the binary value: 1.005 at two decimals scales to 100.49999999999999 and gives
        // 1.00, where RoundTo2Decimals gives 1.01. The rules are not interchangeable.
        const double scaled = value * double(kPowersOf10[decimals]) + (value < 0 ? -0.5 : 0.5);
        return Money(multiplyChecked(toUnitsChecked(std::trunc(scaled)), kPowersOf10[4 - decimals]));
    }
    }
    return Money();
}

Money Money::fromProduct(double quantity, double price, Rounding rounding)
{
    return fromDouble(quantity * price, rounding);
}

Money Money::fromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return Money();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return fromWhole(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong whole = value.toULongLong();
        if (whole > qulonglong(std::numeric_limits<qint64>::max()))
            throwOutOfRange();
        return fromWhole(qint64(whole));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Checked before the text is made, so infinity and NaN get the message for numbers and not
        // the one for unreadable text.
        checkFinite(d);
        return parse(QString::number(d, 'g', QLocale::FloatingPointShortest));
    }
    default: {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return Money();
        return parse(text);
    }
    }
}

double Money::toDouble() const
{
    // Below 2^53 both numbers are exact and the division rounds once.
    if (m_units > -kExactDoubleLimit && m_units < kExactDoubleLimit)
        return double(m_units) / UnitsPerWhole;
    // Converting the count and then dividing would round twice at this size; reading the decimal
    // text rounds once.
    return QLocale::c().toDouble(toDecimalText());
}

QVariant Money::toVariant() const
{
    // Far enough from the ends of the range that the double's decimal form cannot
    // overflow when read back.
    constexpr qint64 safeLimit = qint64(1) << 62;
    if (m_units > -safeLimit && m_units < safeLimit) {
        const double d = toDouble();
        // 99999999999999.9999 has 1e+14 as its nearest double, which reads back as another amount,
        // so it is bound as text.
        if (fromText(QString::number(d, 'g', QLocale::FloatingPointShortest)) == *this)
            return QVariant(d);
    }
    return QVariant(toDecimalText());
}

Money Money::abs() const
{
    return m_units < 0 ? -*this : *this;
}

Money Money::roundToDecimals(int decimals) const
{
    if (decimals < 0 || decimals > 4)
        throw std::out_of_range("Money::roundToDecimals: decimals must lie between 0 and 4");
    const qint64 step = kPowersOf10[4 - decimals];
    qint64 whole = m_units / step;  // toward zero
    const qint64 rest = m_units % step;
    // The remainder carries the amount's sign, hence the two tests. -1.0050 at two decimals is
    // -10050 units: whole -100, rest -50, so -101 steps or -1.0100.
    if (rest * 2 >= step)
        ++whole;
    else if (rest * 2 <= -step)
        --whole;
    // Rounding away from zero near the ends of the range can leave it.
    return Money(multiplyChecked(whole, step));
}

Money Money::times(double factor, Rounding rounding) const
{
    checkFinite(factor);
    const double product = double(m_units) * factor;  // in ten-thousandths
    // The product is already in units, so it is rounded without a division first: 10.0001 times
    // 0.5 is 50000.5 units, a tie that gives 5.0000.
    if (rounding.rule() == Rounding::Rule::TiesToEven)
        return Money(toUnitsChecked(std::nearbyint(product)));
    return fromDouble(product / UnitsPerWhole, rounding);
}

Money Money::operator-() const
{
    // The lowest count has no positive counterpart; abs relies on this check too.
    if (m_units == std::numeric_limits<qint64>::min())
        throwOutOfRange();
    return Money(-m_units);
}

Money Money::operator+(Money other) const
{
    qint64 result = 0;
    if (qAddOverflow(m_units, other.m_units, &result))
        throwOutOfRange();
    return Money(result);
}

Money Money::operator-(Money other) const
{
    qint64 result = 0;
    if (qSubOverflow(m_units, other.m_units, &result))
        throwOutOfRange();
    return Money(result);
}

Money Money::operator*(qint64 count) const
{
    return Money(multiplyChecked(m_units, count));
}

QString Money::toPlainText(int decimals) const
{
    const qint64 rounded = roundToDecimals(decimals).m_units;
    // Negated as unsigned, because the lowest count cannot be negated as a qint64.
    const quint64 magnitude = rounded < 0 ? quint64(0) - quint64(rounded) : quint64(rounded);
    // Written from the last digit back into a small buffer, and made a text once: the
    // e-CF of a long invoice writes thousands of amounts.
    char digits[32];
    char* const end = digits + sizeof digits;
    char* at = end;
    if (decimals > 0) {
        quint64 fraction = (magnitude % UnitsPerWhole) / quint64(kPowersOf10[4 - decimals]);
        for (int i = 0; i < decimals; ++i, fraction /= 10)
            *--at = char('0' + fraction % 10);
        *--at = '.';
    }
    quint64 whole = magnitude / UnitsPerWhole;
    // Runs at least once, so an amount below one gets its leading 0.
    do {
        *--at = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    // The sign comes from the rounded count: -0.0040 at two decimals prints 0.00 without a minus.
    if (rounded < 0)
        *--at = '-';
    return QString::fromLatin1(at, end - at);
}

QString Money::toText(int decimals) const
{
    QString text = toPlainText(decimals);
    const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = text.size();
    // Going right to left keeps the positions still to come valid, and start prevents a comma
    // right after the minus: -123456.00 becomes -123,456.00.
    for (qsizetype at = point - 3; at > start; at -= 3)
        text.insert(at, QLatin1Char(','));
    return text;
}

QString Money::toDecimalText() const
{
    QString text = toPlainText(4);
    if (text.contains(QLatin1Char('.'))) {
        // The point stops this loop, so 100.0000 ends as 100 and not as 1.
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

}  // namespace quorbit
