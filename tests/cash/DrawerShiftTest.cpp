/*
 * Checks the drawer's shift rules that need no database: building a shift code, reading a typed
 * shift digit, and recognising the setting that keeps balances per location. Each test walks a
 * table and adds the failing input to the message.
 */
#include "cash/DrawerShift.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

struct ShiftCodeCase {
    const char* name;
    int digit;
    QDate date;
    bool dayInShiftCode;
    const char* code;
};

// The day is padded to two digits after the shift: shift 1 on the 5th gives "1" and "05", so
// "105".
TEST(DrawerShiftCode, IsTheDigitWithTheOpeningDayWhenTheParametersAskForIt)
{
    const ShiftCodeCase cases[] = {
        {"shift 3 on the 9th", 3, QDate(2024, 5, 9), true, "309"},
        {"without the day", 3, QDate(2024, 5, 9), false, "3"},
        {"shift 1 on the 5th", 1, QDate(2024, 5, 5), true, "105"},
        {"shift 2 on the 7th", 2, QDate(2024, 5, 7), true, "207"},
        {"two-digit day", 9, QDate(2024, 12, 31), true, "931"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawerShiftCode(c.digit, c.date, c.dayInShiftCode), c.code) << c.name;
}

// Outer spaces are dropped, but "01" is refused although its value is 1, and so is a digit of
// another script.
TEST(ShiftDigit, AcceptsOneDigitFromOneToNine)
{
    const struct {
        const char* typed;
        int digit;  // 0: refused
    } cases[] = {
        {"1", 1}, {"9", 9}, {" 5 ", 5}, {"0", 0}, {"10", 0}, {"01", 0}, {"", 0}, {"a", 0}, {"-1", 0}, {"٣", 0},
    };
    for (const auto& c : cases) {
        if (c.digit) {
            EXPECT_EQ(ShiftDigit(QString::fromUtf8(c.typed)), c.digit) << c.typed;
            continue;
        }
        try {
            ShiftDigit(QString::fromUtf8(c.typed));
            // Reached only when the call did not throw.
            ADD_FAILURE() << "accepted: " << c.typed;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), "STOP!!! Este turno no es válido. Debe estar entre 1 y 9") << c.typed;
            EXPECT_EQ(r.focus(), "editcaj_turno");
        }
    }
}

// A trailing space is ignored, while a longer word such as "localidades" does not match.
TEST(BalancesPerLocation, IsLocalidadInAnyCase)
{
    const struct {
        const char* type;
        bool perLocation;
    } cases[] = {
        {"localidad", true}, {"LOCALIDAD", true}, {"Localidad", true}, {"localidad ", true},
        {"", false},         {"division", false}, {"localidades", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BalancesPerLocation(QString::fromLatin1(c.type)), c.perLocation) << c.type;
}

}  // namespace
