/*
 * Works out what an instalment sale finances, splits the remainder into equal rows and dates each
 * row from the one before it.
 */
#include "sales/InterestTransparentPlan.h"

#include "platform/Errors.h"

namespace quorbit {

namespace {

// The payment day steers the dates only on a monthly term.
constexpr int kMonthlyTermDays = 30;

}  // namespace

Money InterestTransparentAmountToFinance(Money total, const InterestTransparentTerms& terms, bool externalCodes)
{
    if (!externalCodes)
        return total;
    const double factor = 1.0 + terms.instalments * terms.interestPercent / 100.0;
    // A total of 1000 with 200 initial and 10 instalments at 2 percent gives factor 1.2, so 200 +
    // 960 = 1160.
    return terms.initial + (total - terms.initial).times(factor, Rounding::RoundTo2Decimals());
}

Money InterestTransparentInstalmentAmount(Money remainder, int instalments, int graceInstalments)
{
    const int rows = instalments + graceInstalments;
    // Refusing these counts first keeps rows at 1 or more for the division below; 1000 over 2
    // instalments and 1 grace gives 333.3333.
    if (instalments < 1 || graceInstalments < 0)
        throw Refusal(kFewerThanOneInstalment);
    return remainder.times(1.0 / rows, Rounding::TiesToEven());
}

QList<ScheduledInstalment> InterestTransparentSchedule(Money remainder, int instalments, int graceInstalments,
                                                       const QString& firstDueText, int paymentDay, int termDays)
{
    QList<ScheduledInstalment> schedule;
    if (instalments <= 0)
        return schedule;
    const Money amount = InterestTransparentInstalmentAmount(remainder, instalments, graceInstalments);
    // Day 0 makes the later rows advance by the term's days instead of by month.
    const int dueDay = termDays == kMonthlyTermDays ? paymentDay : 0;
    for (int i = 0; i < instalments + graceInstalments; ++i) {
        ScheduledInstalment row;
        row.number = i + 1;
        row.amount = amount;
        // The row above must already be in the list when this one is dated; the first row has none
        // and takes the typed date.
        DateScheduleRow(row, schedule.isEmpty() ? nullptr : &schedule.last(), firstDueText, dueDay, termDays);
        schedule << row;
    }
    return schedule;
}

bool GraceInstalmentsAllowed(const QString& businessType)
{
    return businessType.trimmed().toLower() == QLatin1String("dealer");
}

}  // namespace quorbit
