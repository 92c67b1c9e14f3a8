/*
 * Checks how text typed into a filter becomes a whole number or a date. Each reader has three
 * outcomes: a value, an empty optional for a blank field, or a Refusal carrying a message and the
 * name of the field to return to. The tables below hold one row per input, and the refused flag
 * decides whether the loop expects an exception or compares the returned value.
 */
#include "platform/Errors.h"
#include "platform/TypedFilterValues.h"

#include <gtest/gtest.h>

namespace quorbit {
namespace {

struct NumberCase {
    const char* typed;
    std::optional<qint64> value;  // empty with `refused` false: a blank field
    bool refused;
};

TEST(TypedFilterValues, WholeNumbersAreReadOrRefusedWithTheirField)
{
    // Blank text is no value rather than zero. The twenty nines are made of digits only but exceed
    // what qint64 holds (about 9.2e18), so they are refused instead of wrapping round.
    const NumberCase cases[] = {
        {"", std::nullopt, false},
        {"   ", std::nullopt, false},
        {" 42 ", 42, false},
        {"-3", -3, false},
        {"12a", std::nullopt, true},
        {"1 OR 1=1", std::nullopt, true},
        {"1.5", std::nullopt, true},
        {"99999999999999999999", std::nullopt, true},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.refused) {
            try {
                TypedWholeNumber(QString::fromUtf8(c.typed), QStringLiteral("editdnumero"));
                // Reached only when nothing was thrown; without it an accepted bad value would
                // pass unnoticed.
                ADD_FAILURE() << "accepted";
            } catch (const Refusal& r) {
                // The message quotes the text without its surrounding spaces.
                EXPECT_EQ(r.text(), QStringLiteral("'%1' no es un número entero válido.")
                                        .arg(QString::fromUtf8(c.typed).trimmed()));
                EXPECT_EQ(r.focus(), QStringLiteral("editdnumero"));
            }
        } else {
            EXPECT_EQ(TypedWholeNumber(QString::fromUtf8(c.typed), QStringLiteral("editdnumero")), c.value);
        }
    }
}

struct DateCase {
    const char* typed;
    QDate value;  // invalid with `refused` false: a blank field
    bool refused;
};

TEST(TypedFilterValues, DatesAreReadInDayMonthYearOrRefused)
{
    // Day and month may have one digit or two. 31/02/2024 has the right shape but is no calendar
    // day, and it is refused rather than moved into March.
    const DateCase cases[] = {
        {"", QDate(), false},
        {"05/03/2024", QDate(2024, 3, 5), false},
        {"5/3/2024", QDate(2024, 3, 5), false},
        {"31/02/2024", QDate(), true},
        {"2024-03-05", QDate(), true},
        {"hoy", QDate(), true},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.refused) {
            try {
                TypedFilterDate(QString::fromUtf8(c.typed), QStringLiteral("editdfecha"));
                ADD_FAILURE() << "accepted";
            } catch (const Refusal& r) {
                EXPECT_EQ(r.text(), QStringLiteral("'%1' no es una fecha válida.").arg(QString::fromUtf8(c.typed)));
                EXPECT_EQ(r.focus(), QStringLiteral("editdfecha"));
            }
            // The form that names the field by its caption.
            try {
                // Same input through the second reader: its message names the caption, while the
                // focus still uses the control's name.
                TypedFieldDate(QString::fromUtf8(c.typed), QStringLiteral("Hasta Fecha"), QStringLiteral("editfechah"));
                ADD_FAILURE() << "accepted";
            } catch (const Refusal& r) {
                EXPECT_EQ(r.text(), QStringLiteral("\"%1\" no es una fecha válida en Hasta Fecha.")
                                        .arg(QString::fromUtf8(c.typed)));
                EXPECT_EQ(r.focus(), QStringLiteral("editfechah"));
            }
        } else {
            // For accepted or blank text both readers must agree, so they differ only in how they
            // refuse.
            EXPECT_EQ(TypedFieldDate(QString::fromUtf8(c.typed), QStringLiteral("Hasta Fecha"), QStringLiteral("f")),
                      TypedFilterDate(QString::fromUtf8(c.typed), QStringLiteral("f")));
            const std::optional<QDate> read = TypedFilterDate(QString::fromUtf8(c.typed), QStringLiteral("editdfecha"));
            // A blank field gives an empty optional, never an optional holding an invalid date.
            EXPECT_EQ(read.has_value(), c.value.isValid());
            EXPECT_EQ(read.value_or(QDate()), c.value);
        }
    }
}

}  // namespace
}  // namespace quorbit
