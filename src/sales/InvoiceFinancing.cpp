/*
 * Splits the financed part of a sale into dated instalments and spreads a typed total's interest
 * over the line prices. The remainder left after the initial payments is shared out in whole
 * cents, the last row absorbs the difference, and each row is dated from the one above it. The
 * checks made before financing return their message for the caller to show, while an impossible
 * instalment count is thrown as a Refusal. Only CalculateFinancing changes the document.
 */
#include "sales/InvoiceFinancing.h"

#include "sales/InvoiceAmounts.h"
#include "platform/Errors.h"
#include "session/TextHelpers.h"

#include <QRegularExpression>

#include <cstdlib>

namespace quorbit {

const QString kFewerThanOneInstalment =
    QStringLiteral("STOP!!! La cantidad de cuotas debe ser por lo menos 1.");

QDate FinancingDateFromText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    // The pattern checks the shape alone. A day that does not exist, such as 31/02/2024, gives an
    // invalid QDate here, so callers test isValid() for both cases.
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

QString FinancingDateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate NextPaymentDayDate(QDate previous, int paymentDay)
{
    int year = previous.year();
    int month = previous.month() + 1;
    if (month > 12) {
        month = 1;
        ++year;
    }
    // Starts from the payment day and not from the day of the previous date, so a short month does
    // not shift later ones: day 31 runs 31 January, 28 February, 31 March.
    int day = paymentDay;
    if (month == 2)
        day = std::min(day, 28);
    else if (month == 4 || month == 6 || month == 9 || month == 11)
        day = std::min(day, 30);
    return QDate(year, month, day);
}

Money FinancingRemainder(Money invoiceTotal, Money initial, Money advance, Money topUp, Money unpaidInitial)
{
    return invoiceTotal - (initial + advance + topUp + unpaidInitial);
}

Money InstalmentAmount(Money remainder, int instalments)
{
    if (instalments < 1)
        throw Refusal(kFewerThanOneInstalment);
    // Exact division into cents, a half cent going away from zero.
    const qint64 unitsPerCent = Money::UnitsPerWhole / 100;
    // Money units for one cent on every instalment. For 1,000.00 in 3 parts, 10,000,000 units over
    // 300 give 33,333 cents and a rest of 100, which is under half.
    const qint64 divisor = qint64(instalments) * unitsPerCent;
    const qint64 units = remainder.units();
    qint64 cents = units / divisor;
    const qint64 rest = units % divisor;
    // Integer division drops towards zero and the rest keeps the sign of the remainder, so its
    // size is compared and the cent is added away from zero. 0.05 in 2 parts gives 2 cents and a
    // rest of 100 out of 200, hence 0.03; the last part is then 0.02.
    if (2 * (rest < 0 ? -rest : rest) >= divisor)
        cents += units < 0 ? -1 : 1;
    return Money::fromUnits(cents * unitsPerCent);
}

Money LastInstalmentAmount(Money remainder, int instalments)
{
    return remainder - InstalmentAmount(remainder, instalments) * (instalments - 1);
}

QList<ScheduledInstalment> InstalmentSchedule(Money remainder, int instalments, const QString& firstDueText,
                                              int paymentDay, int termDays)
{
    QList<ScheduledInstalment> schedule;
    // Only 0 gives an empty schedule; a negative count goes on to InstalmentAmount, which throws.
    if (instalments == 0)
        return schedule;
    const Money amount = InstalmentAmount(remainder, instalments);
    for (int i = 0; i < instalments; ++i) {
        ScheduledInstalment row;
        row.number = i + 1;
        row.amount = i + 1 == instalments ? LastInstalmentAmount(remainder, instalments) : amount;
        // The pointer refers to an element inside the list, so the new row is appended only after
        // it has been dated.
        DateScheduleRow(row, schedule.isEmpty() ? nullptr : &schedule.last(), firstDueText, paymentDay, termDays);
        schedule << row;
    }
    return schedule;
}

void DateScheduleRow(ScheduledInstalment& row, const ScheduledInstalment* previous, const QString& firstDueText,
                     int paymentDay, int termDays)
{
    if (!previous) {
        row.dueText = firstDueText;
        row.due = FinancingDateFromText(firstDueText);
        return;
    }
    // The row keeps an invalid date and empty text, which leaves every row after it undated as
    // well.
    if (!previous->due.isValid())
        return;
    if (paymentDay > 0) {
        // NextPaymentDayDate does not cap the day in months of 31 days, so a larger payment day is
        // lowered here.
        row.due = NextPaymentDayDate(previous->due, std::min(paymentDay, kLastPaymentDay));
        row.dueText = row.due.toString(QStringLiteral("d/M/yyyy"));
    } else {
        row.due = previous->due.addDays(termDays);
        row.dueText = row.due.toString(QStringLiteral("dd/MM/yyyy"));
    }
}

std::optional<QString> FirstDueDateRefusal(const QDate& due, const QDate& saleDate, int windowDays,
                                           bool refusesEarlier)
{
    // Tested before the window so that an earlier date gets its own message. An invalid date falls
    // through to the next test.
    if (refusesEarlier && due.isValid() && due < saleDate)
        return QStringLiteral("STOP!!! Esta fecha no puede ser menor a la fecha de la factura.");
    // A date exactly windowDays away is accepted.
    if (!due.isValid() || std::abs(saleDate.daysTo(due)) > windowDays)
        return QStringLiteral("STOP!!! Fecha no válida.");
    return std::nullopt;
}

Money AppliedAdvancesTotal(const SaleDocument& doc)
{
    Money total;
    for (const AppliedAdvance& advance : doc.advances)
        total += advance.amount;
    return total;
}

FinancingBreakdown FinancingAfterClear(const FinancingBreakdown& held)
{
    // Starts from an empty breakdown, so a field added to the type is cleared unless it is copied
    // here.
    FinancingBreakdown cleared;
    cleared.financingPercent = held.financingPercent;
    cleared.paymentMethod = held.paymentMethod;
    cleared.instalmentAmount = held.instalmentAmount;
    return cleared;
}

std::optional<FinancingStop> FinancingOpenRefusal(const SaleDocument& doc, Money invoiceTotal)
{
    // The first unmet condition decides the message and the box that takes the cursor.
    if (!doc.fac_fecha.isValid())
        return FinancingStop{QStringLiteral("Debe especificar una fecha.!"), QStringLiteral("editfac_fecha")};
    if (doc.cpa_codigo.trimmed().isEmpty())
        return FinancingStop{QStringLiteral("Debe especificar una condición de pago.!"),
                             QStringLiteral("editcpa_codigo")};
    if (invoiceTotal <= Money())
        return FinancingStop{QStringLiteral("No existe ningun monto a ser desglosado.!"), QString()};
    return std::nullopt;
}

std::optional<QString> InterestTotalRefusal(Money typedTotal, Money invoiceTotal)
{
    if (typedTotal <= Money())
        return QStringLiteral("STOP!!! Por favor, digite el total de la factura antes de hacer el desglose.");
    // Equal totals are accepted; the difference to share is then zero.
    if (invoiceTotal > typedTotal)
        return QStringLiteral("STOP!!! La sumatoria de los productos no debe ser mayor que el monto total digitado. ");
    return std::nullopt;
}

void CalculateFinancing(SaleDocument& doc, Money typedTotal, Money invoiceTotal)
{
    // The invoice total is the divisor of every share below.
    if (invoiceTotal <= Money())
        return;
    const double difference = (typedTotal - invoiceTotal).toDouble();
    const double total = invoiceTotal.toDouble();
    for (SaleLine& line : doc.lines) {
        if (line.total <= Money() || line.quantity == 0)
            continue;
        // With a difference of 100, a line of 600 in an invoice of 1,000 takes 60; over a quantity
        // of 3 its unit price rises by 20.
        const double share = difference * line.total.toDouble() / total;
        // The unit price is what gets rounded, so the recalculated invoice can differ from the
        // typed total by a few cents.
        line.price = RoundTo2Decimals(line.price + share / line.quantity);
        // Recalculate reads the net price for lines whose cost is a fraction of it before it
        // derives the price again, so it must already follow the new price.
        line.netPrice = NetPrice(doc, line);
    }
}

}  // namespace quorbit
