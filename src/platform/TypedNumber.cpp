/*
 * Reads a hand-typed number in two steps: one strict scan turns the text into plain decimal form,
 * and small readers turn that form into a Money, a double or an int. TypedAmountIfNumber returns
 * nothing for text the scan rejects, while the other readers throw a Refusal that carries the
 * field to focus. The functions share no state, so they can be called in any order.
 */
#include "platform/TypedNumber.h"

#include "platform/Errors.h"

#include <QLocale>

namespace quorbit {

namespace {

// QChar::isDigit would also accept the digits of other scripts, which must not reach the plain
// form.
bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

[[noreturn]] void RefuseTyped(const QString& typed, const QString& field)
{
    throw Refusal(QStringLiteral("'%1' no es un número válido.").arg(typed.trimmed())).withFocus(field);
}

// The amount of a plain decimal text, or the refusal of one beyond Money's range.
Money AmountOfPlain(const QString& plain, const QString& field)
{
    try {
        return Money::fromText(plain).value_or(Money());
    } catch (const UserError& e) {
        // Thrown again as a Refusal so that the range message also sends the focus to the field.
        throw Refusal(e.text()).withFocus(field);
    }
}

}  // namespace

std::optional<QString> PlainTypedNumber(QStringView typed)
{
    const QStringView text = typed.trimmed();
    if (text.isEmpty())
        return QStringLiteral("0");
    const qsizetype n = text.size();
    qsizetype i = 0;
    QString plain;
    if (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')) {
        if (text[i] == QLatin1Char('-'))
            plain += QLatin1Char('-');
        // A plus sign is skipped without being copied, so "+5" gives "5".
        ++i;
    }
    // The whole part: digits, or groups of three after a first group of one to three
    // when it carries thousands commas.
    int digits = 0;
    int groupDigits = 0;
    bool grouped = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (IsAsciiDigit(c)) {
            plain += c;
            ++digits;
            ++groupDigits;
        } else if (c == QLatin1Char(',')) {
            // A comma must close a group: the first of one to three digits, the later ones of
            // exactly three. "1000,000" fails here with four digits and ",500" with none.
            if (groupDigits == 0 || (grouped ? groupDigits != 3 : groupDigits > 3))
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
        } else {
            break;
        }
    }
    // The last group has no comma after it, so it is checked here: "1,00" ends with two digits and
    // is rejected.
    if (grouped && groupDigits != 3)
        return std::nullopt;
    if (i < n && text[i] == QLatin1Char('.')) {
        plain += QLatin1Char('.');
        for (++i; i < n && IsAsciiDigit(text[i]); ++i) {
            plain += text[i];
            ++digits;
        }
    }
    // Text left over, such as the "e5" of "1e5", means the scan stopped early; a lone "-" or "."
    // has no digit.
    if (i != n || digits == 0)
        return std::nullopt;
    // "500." is 500 and ".50" is 0.50.
    if (plain.endsWith(QLatin1Char('.')))
        plain.chop(1);
    if (plain.startsWith(QLatin1Char('.')) || plain.startsWith(QLatin1String("-.")))
        plain.insert(plain.indexOf(QLatin1Char('.')), QLatin1Char('0'));
    return plain;
}

std::optional<Money> TypedAmountIfNumber(QStringView typed)
{
    const std::optional<QString> plain = PlainTypedNumber(typed);
    if (!plain)
        return std::nullopt;
    return Money::fromText(*plain);
}

double AmountTextToNumber(const QString& typed, const QString& field)
{
    const std::optional<QString> plain = PlainTypedNumber(typed);
    if (!plain)
        RefuseTyped(typed, field);
    AmountOfPlain(*plain, field);  // a number beyond an amount's range is refused too
    return QLocale::c().toDouble(*plain);
}

int TypedCount(const QString& typed, const QString& field)
{
    const std::optional<QString> plain = PlainTypedNumber(typed);
    if (!plain)
        RefuseTyped(typed, field);
    // "2." and "2.00" are two; "2.5" is no count.
    QString whole = *plain;
    if (const qsizetype point = whole.indexOf(QLatin1Char('.')); point >= 0) {
        // A nonzero decimal empties the text, which also ends the loop, and toInt then fails on
        // it.
        for (qsizetype i = point + 1; i < whole.size(); ++i)
            if (whole[i] != QLatin1Char('0'))
                whole.clear();
        whole.truncate(point);
    }
    bool ok = false;
    const int count = whole.toInt(&ok);
    if (!ok || count < 0)
        throw Refusal(QStringLiteral("'%1' no es un número entero válido.").arg(typed.trimmed())).withFocus(field);
    return count;
}

Money TypedAmount(const QString& typed, const QString& field)
{
    const std::optional<QString> plain = PlainTypedNumber(typed);
    if (!plain)
        RefuseTyped(typed, field);
    return AmountOfPlain(*plain, field);
}

}  // namespace quorbit
