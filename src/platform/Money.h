#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace quorbit {

// How a floating-point value (a quantity times a price, an amount times a rate or
// a percentage) becomes an amount. Each rule is one the program's documents use.
class Rounding {
public:
    enum class Rule { TiesToEven, RoundTo2Decimals, RoundToDecimals };

    // To the nearest ten-thousandth, a tie to the even one: how invoice lines turn
    // a quantity times a price into whole units of 1/10000.
    static constexpr Rounding TiesToEven() { return Rounding(Rule::TiesToEven, 4); }
    // The value written with two decimals and read back: rounded on its decimal form
    // of 15 significant digits, halves away from zero (2.675 gives 2.68 although its
    // binary value lies below).
    static constexpr Rounding RoundTo2Decimals() { return Rounding(Rule::RoundTo2Decimals, 2); }
    // Multiply by 10^decimals, add 0.5 (subtract it below zero), drop the fraction:
    // halves away from zero, on the binary value. decimals from 0 to 4.
    static Rounding RoundToDecimals(int decimals);

    Rule rule() const { return m_rule; }
    int decimals() const { return m_decimals; }

private:
    constexpr Rounding(Rule rule, int decimals) : m_rule(rule), m_decimals(decimals) {}
    Rule m_rule;
    int m_decimals;
};

// An exact amount: a signed 64-bit count of ten-thousandths (1/10000), so from
// -922,337,203,685,477.5808 to 922,337,203,685,477.5807. Sums and differences are
// exact; a result out of range throws UserError. A double becomes an amount only
// through a named Rounding.
class Money {
public:
    static constexpr qint64 UnitsPerWhole = 10000;

    constexpr Money() = default;

    // From a count of ten-thousandths.
    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    // From whole currency units (12 gives 12.0000).
    static Money fromWhole(qint64 whole);
    // From a decimal text: an optional sign, digits with an optional '.' and
    // fraction, an optional exponent ("1e-05"); blanks around it and ',' between the
    // digits before the point are allowed. Digits beyond the fourth decimal round to
    // the nearest ten-thousandth, ties to even. Nothing when the text is no number;
    // UserError when it is out of range.
    static std::optional<Money> fromText(QStringView text);
    // The same, and UserError naming the text when it is no number.
    static Money parse(const QString& text);
    // A double through a rounding rule; a value that is not finite, or out of range,
    // throws UserError.
    static Money fromDouble(double value, Rounding rounding);
    // quantity x price through the rounding rule: the amount of an invoice line.
    static Money fromProduct(double quantity, double price, Rounding rounding);
    // A value read from the database or a control: NULL, an invalid QVariant and a
    // blank text give 0; integers are whole units; a text is read exactly
    // (fromText); a double through the shortest decimal text that gives it back,
    // so 0.1 reads 0.1000. A text that is no number throws UserError.
    static Money fromVariant(const QVariant& value);

    constexpr qint64 units() const { return m_units; }
    // The nearest double.
    double toDouble() const;
    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }
    Money abs() const;

    // To cents (RoundTo2Decimals) or to 0..4 decimals (RoundToDecimals), halves away
    // from zero: the amount is exact, so 1.0050 gives 1.01.
    Money roundTo2Decimals() const { return roundToDecimals(2); }
    Money roundToDecimals(int decimals) const;

    // The amount times a factor (a rate, a percentage / 100, a quantity). With
    // TiesToEven the product is rounded in whole ten-thousandths; the other rules
    // round the product's value as they round a double.
    Money times(double factor, Rounding rounding) const;

    Money operator-() const;
    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator*(qint64 count) const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    constexpr auto operator<=>(const Money&) const = default;

    // "1,234.50": thousands separated by ',', '.' as decimal point, rounded to the
    // decimals (0..4) halves away from zero: the "#,0.00" of printed documents.
    QString toText(int decimals = 2) const;
    // "1234.50": the same without separators.
    QString toPlainText(int decimals = 2) const;
    // Every significant decimal and no more ("1234.5", "-0.01", "0"): exact.
    QString toDecimalText() const;
    // For binding: a double when its shortest decimal form is exactly this amount
    // (every amount of up to 15 significant digits), else the exact decimal text. As
    // a double SQLite compares it as a number in any expression (a text would sort
    // after every number where no column gives it NUMERIC affinity), and the other
    // engines receive that shortest decimal form; the text keeps the digits a double
    // cannot hold.
    QVariant toVariant() const;

private:
    explicit constexpr Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

}  // namespace quorbit
