/*
 * Works out late fees, discounts and the split of a payment, and refuses applications that break
 * the order of instalments. It works on its arguments alone, with no database access and no kept
 * state. LateFeeBaseDate picks the starting day, LateFee charges from it, and ShownLateFee and
 * GetMoraPendiente join the two with the stored fee. The checks return quietly or throw Refusal
 * with the text for the user. The settled limit is shared by the pending-fee, order and balance
 * rules, so a change to it moves them together.
 */
#include "receivables/ReceivableRules.h"

#include "platform/Errors.h"

#include <cmath>

namespace quorbit {

namespace {

bool IsNumericCode(const QString& code)
{
    // An empty code counts as text, so the digit stripping in CompareInstalmentCodes gets at least
    // one character.
    if (code.isEmpty())
        return false;
    for (const QChar c : code)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A percentage of an amount, written with two decimals: the value the screens show
// and store.
Money PercentOf(Money amount, double percent)
{
    return amount.times(percent / 100.0, Rounding::RoundTo2Decimals());
}

}  // namespace

Money SettledBalanceLimit()
{
    return Money::fromUnits(500);  // 0.05
}

int LateFeePeriods(double daysLate, bool cumulative)
{
    if (daysLate < 30 || !cumulative)
        return 1;
    // Day 29 past the grace gives 1 period, day 30 gives 2 and day 65 gives floor(2.17) + 1 = 3.
    return int(std::floor(daysLate / 30.0)) + 1;
}

Money LateFee(const ReceivableRuleSettings& settings, const ReceivableCustomer& customer, Money balance,
              const QDate& dueDate, const QDate& baseDate, const QDate& today, LateFeeRounding rounding)
{
    const QDate base = baseDate.isValid() ? baseDate : dueDate;
    if (!settings.chargeLateFees || customer.RelatedCustomerFlag || !base.isValid() || !today.isValid())
        return Money();
    // With a base of 1 March and 5 grace days, 6 March gives 0 and no fee; 7 March is the first
    // day charged.
    const double daysLate = double(base.daysTo(today)) - settings.lateFeeGraceDays;
    if (daysLate <= 0)
        return Money();
    const int periods = LateFeePeriods(daysLate, settings.cumulativeLateFee);
    // The periods multiply the percent before the single rounding: 1000.00 at 5 percent for 2
    // periods is 1000.00 x 0.10 = 100.00.
    return balance.times(settings.lateFeePercent / 100.0 * periods, rounding == LateFeeRounding::ToCents
                                                                        ? Rounding::RoundTo2Decimals()
                                                                        : Rounding::TiesToEven());
}

QDate LateFeeBaseDate(const ReceivableRuleSettings& settings, LateFeeView view, const OpenInstalment& instalment,
                      const QDate& lastPaymentDate)
{
    const QDate due = instalment.cxc_fecha_vence;
    if (!settings.baseOnLastPayment || !lastPaymentDate.isValid() || lastPaymentDate <= due)
        return due;
    // Without a stored fee the grid goes on counting from the due date, even after a later
    // payment.
    if (view == LateFeeView::ApplicationGrid && instalment.cxc_mora_pendiente <= Money())
        return due;
    return lastPaymentDate;
}

Money ShownLateFee(const ReceivableRuleSettings& settings, const ReceivableCustomer& customer, LateFeeView view,
                   const OpenInstalment& instalment, Money balance, const QDate& lastPaymentDate, const QDate& today)
{
    const QDate base = LateFeeBaseDate(settings, view, instalment, lastPaymentDate);
    Money fee = LateFee(settings, customer, balance, instalment.cxc_fecha_vence, base, today);
    if (view == LateFeeView::ApplicationGrid || settings.baseOnLastPayment)
        fee += instalment.cxc_mora_pendiente;
    // Rounded again because the stored fee may carry more than two decimals.
    return fee.roundTo2Decimals();
}

PendingLateFee GetMoraPendiente(const ReceivableRuleSettings& settings, const ReceivableCustomer& customer,
                                const QList<OpenInstalment>& instalments, const QDate& lastPaymentDate,
                                const QDate& receiptDate)
{
    PendingLateFee result;
    // The moved date is never before the receipt date. When the fee counts from the last payment,
    // with zero or more grace days, the rule then finds no days late and the total is the stored
    // fees.
    result.lastPaymentDate =
        (!lastPaymentDate.isValid() || lastPaymentDate < receiptDate) ? receiptDate : lastPaymentDate;
    for (const OpenInstalment& i : instalments) {
        if (i.cxc_balance <= SettledBalanceLimit())
            continue;
        if (settings.baseOnLastPayment)
            result.total += i.cxc_mora_pendiente;
        const QDate base = LateFeeBaseDate(settings, LateFeeView::PendingList, i, result.lastPaymentDate);
        // Each fee is rounded to cents before it is added, so the total matches the sum of the
        // single fees.
        result.total += LateFee(settings, customer, i.cxc_balance, i.cxc_fecha_vence, base, receiptDate);
    }
    return result;
}

int CompareInstalmentCodes(const QString& a, const QString& b)
{
    if (IsNumericCode(a) && IsNumericCode(b)) {
        // Leading zeros do not count; a longer run of digits is the larger number.
        auto stripped = [](const QString& s) {
            int i = 0;
            // Stops before the last digit, so "000" becomes "0" and not an empty text.
            while (i < s.size() - 1 && s.at(i) == u'0')
                ++i;
            return s.mid(i);
        };
        const QString x = stripped(a);
        const QString y = stripped(b);
        // Comparing lengths first avoids a conversion to a number, so long codes cannot overflow:
        // "011" becomes "11", shorter than "100", and comes first.
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        return x.compare(y);
    }
    return a.compare(b);
}

void CheckInstalmentOrder(const QString& enteredCode, const QList<OpenInstalment>& documentRows,
                          const QHash<QString, Money>& appliedElsewhere)
{
    if (enteredCode == u"CIN" || enteredCode == u"INP")
        return;
    for (const OpenInstalment& row : documentRows) {
        if (row.pag_codigo == u"INI" || row.cxc_balance <= SettledBalanceLimit())
            continue;
        if (CompareInstalmentCodes(row.pag_codigo, enteredCode) >= 0)
            continue;
        // A code absent from the hash counts as zero applied. With a balance of 100.00 and 99.96
        // applied on other lines, 0.04 is left and the row no longer blocks.
        const Money left = row.cxc_balance - appliedElsewhere.value(row.pag_codigo);
        if (left > SettledBalanceLimit())
            throw Refusal(QStringLiteral("Antes debe afectar el pagare anterior."));
    }
}

void CheckPendingLineOrder(const QList<OpenInstalment>& listed, int row)
{
    // The first line has nothing above it, and a row outside the list is let through without a
    // check.
    if (row <= 0 || row >= listed.size())
        return;
    const OpenInstalment& above = listed.at(row - 1);
    const OpenInstalment& line = listed.at(row);
    // Only the neighbour is compared, so the list must keep the instalments of a document together
    // and in order.
    if (above.tdo_codigo == line.tdo_codigo && above.cxc_codigo == line.cxc_codigo)
        throw Refusal(QStringLiteral("STOP!!! Antes debe seleccionar el pago anterior."));
}

void CheckInstalmentHasBalance(Money balance)
{
    // The comparison is strict: 0.04 is refused, 0.05 passes.
    if (balance < SettledBalanceLimit())
        throw Refusal(QStringLiteral("Este pagaré no tiene balance pendiente."));
}

LineApplication ApplyLateFeeBeforeCapital(Money amount, Money generatedFee, Money lateFeeDiscount, Money balance,
                                          Money capitalDiscount)
{
    LineApplication out;
    // A discount larger than the fee leaves no fee to collect; the excess does not turn into
    // capital.
    Money fee = generatedFee - lateFeeDiscount;
    if (fee.isNegative())
        fee = Money();
    out.lateFeeCollected = amount < fee ? amount : fee;
    if (out.lateFeeCollected.isNegative())
        out.lateFeeCollected = Money();
    Money capital = amount - out.lateFeeCollected;
    const Money room = balance - capitalDiscount;
    // Money beyond the room is in neither result. With 120 paid, fee 30 less 10, balance 105 and
    // capital discount 10, the fee takes 20 and capital 95; 5 stays unassigned.
    if (capital > room)
        capital = room;
    // Negative when the amount is negative or the capital discount exceeds the balance.
    out.capital = capital.isNegative() ? Money() : capital;
    return out;
}

void CheckCapitalBound(Money capital, Money capitalDiscount, Money balance)
{
    if (capital + capitalDiscount > balance)
        throw Refusal(QStringLiteral("Este valor es mayor el balance pendiente."));
}

bool DiscountNeedsAuthorisation(Money discount, Money base, double userPercent, std::optional<Money> authorised)
{
    // An authorised amount replaces the user's percent even when it is lower: with 5 authorised, a
    // discount of 8 needs a request although 10 percent of 200 would allow 20.
    if (authorised)
        return discount > *authorised;
    return discount > PercentOf(base, userPercent);
}

void CheckDiscountInstalmentCount(const ReceivableRuleSettings& settings, const QList<QString>& documentCodes)
{
    if (settings.minimumInstalmentsForDiscount <= 0)
        return;
    int counted = 0;
    for (const QString& code : documentCodes)
        if (code != u"INI" && code != u"INP" && code != u"CI")
            ++counted;
    if (counted < settings.minimumInstalmentsForDiscount)
        throw Refusal(QStringLiteral("STOP!!! Este descuento no está permitido para la cantidad de cuotas de esta factura."));
}

Money GridPromptPaymentDiscount(const ReceivableRuleSettings& settings, Money balance, const QDate& dueDate,
                                const QDate& receiptDate, bool hasAuthorisedDiscount)
{
    if (!settings.proposeDiscount || hasAuthorisedDiscount || !dueDate.isValid() || !receiptDate.isValid())
        return Money();
    // Days run from due date to receipt, so an early receipt counts negative. Due on the 10th with
    // 3 days, the 13th still gets the discount and the 14th does not.
    if (dueDate.daysTo(receiptDate) > settings.discountGraceDays)
        return Money();
    return PercentOf(balance, settings.discountPercent);
}

Money DistributionPromptPaymentDiscount(const ReceivableRuleSettings& settings, Money balance, Money capital,
                                        const QDate& dueDate, const QDate& serverDate, bool hasAuthorisedDiscount)
{
    if (!settings.proposeDiscount || hasAuthorisedDiscount || !dueDate.isValid() || !serverDate.isValid())
        return Money();
    // Here the days run the other way, towards the due date: due on the 10th with 3 days, the 7th
    // qualifies and the 8th does not.
    if (serverDate.daysTo(dueDate) < settings.discountGraceDays)
        return Money();
    const Money discount = PercentOf(balance, settings.discountPercent);
    // On a balance of 100.00 at 5 percent, a capital of 95.00 keeps the discount of 5.00, while
    // 94.99 gets none.
    return capital + discount < balance ? Money() : discount;
}

}  // namespace quorbit
