/*
 * Works out what a customer owes on an invoice and when, then books it as rows of
 * transacciones_cxc. Reading the schedule writes nothing to the database but sets pc.financing,
 * which the booking and the down payment stage depend on, so it has to run first. Booking moves
 * the customer's balance, then writes the initial rows and finally the installments, with item
 * numbers running on from the initial rows. Due dates roll forward from one installment to the
 * next.
 */
#include "posting/InvoiceReceivables.h"

#include "platform/Errors.h"
#include "posting/CustomerBalance.h"
#include "posting/InvoiceAccountingEntries.h"
#include "schema/BaseSchema.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

const QString kCustomerNotFound = QStringLiteral("Cliente no encontrado. Por favor verifique.");

QVariantList InvoiceKey(const PostingContext& pc)
{
    return {pc.company, pc.location, pc.tdo_codigo, pc.fac_codigo};
}

// The credit part of the payment lines: methods that go to receivables.
Money CreditPayments(SessionContext ctx, const PostingContext& pc)
{
    // Only payment methods flagged 'S' count. An invoice paid entirely by other methods gives no
    // rows and a sum of zero.
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT ffp.fpa_monto FROM facturas_formas_pago ffp "
                       "JOIN formas_pago fpa ON fpa.cia_codigo = ffp.cia_codigo AND fpa.fpa_codigo = ffp.fpa_codigo "
                       "WHERE ffp.cia_codigo = ? AND ffp.loc_codigo = ? AND ffp.tdo_codigo = ? AND ffp.fac_codigo = ? "
                       "AND fpa.fpa_afecta_cxc = ?"),
        InvoiceKey(pc) << QStringLiteral("S"));
    Money sum;
    for (const Row& r : rows)
        sum += r.money(QStringLiteral("fpa_monto"));
    return sum;
}

// One row of transacciones_cxc of the invoice, with what every row shares.
Row ReceivableRow(const PostingContext& pc, const QString& company, const QString& location, int item,
                  const QString& code, const QDate& due, Money original, Money paid, Money balance)
{
    Row r;
    r.insert(QStringLiteral("cia_codigo"), company);
    r.insert(QStringLiteral("loc_codigo"), location);
    r.insert(QStringLiteral("tdo_codigo"), pc.tdo_codigo);
    r.insert(QStringLiteral("cxc_codigo"), pc.fac_codigo);
    r.insert(QStringLiteral("cxc_item"), item);
    r.insert(QStringLiteral("pag_codigo"), code);
    r.insert(QStringLiteral("clt_codigo"), pc.postingCustomer);
    r.insert(QStringLiteral("cob_codigo"), pc.collector);
    r.insert(QStringLiteral("cxc_fecha"), pc.invoiceDate);
    r.insert(QStringLiteral("cxc_fecha_vence"), due);
    r.insert(QStringLiteral("cxc_monto_original"), original.toVariant());
    r.insert(QStringLiteral("cxc_monto_pagado"), paid.toVariant());
    r.insert(QStringLiteral("cxc_balance"), balance.toVariant());
    // This is the day of the actual due date, not the agreed payment day: with payment day 31, a
    // row due on 28 February holds 28.
    r.insert(QStringLiteral("cxc_dia_pago"), due.day());
    r.insert(QStringLiteral("cxc_estado"), QStringLiteral("A"));
    return r;
}

}  // namespace

// Reads day first, so "5/3/2024" is 5 March, and tries the year-first form only when that fails.
// Empty or unreadable text throws, so no row is booked with an invalid date.
QDate DueDateFromText(const QString& text)
{
    const QString t = text.trimmed();
    QDate date = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw UserError(QStringLiteral("'%1' no es una fecha válida.").arg(t));
    return date;
}

// Without a payment day the date moves by the term in days. With one it moves to that day of the
// next month, whatever the term, except that a term of 1 means daily installments.
QDate NextInstallmentDueDate(const QDate& current, int paymentDay, int termDays)
{
    if (paymentDay <= 0)
        return current.addDays(termDays);
    if (termDays == 1)
        return current.addDays(1);
    int year = current.year();
    int month = current.month() + 1;
    if (month > 12) {
        month = 1;
        ++year;
    }
    // The day restarts from paymentDay and not from the current date, so a short month does not
    // shift the later ones: with day 31, 31 January leads to 28 February and then to 31 March.
    // February stops at 28 in leap years too.
    int day = paymentDay;
    if (month == 2 && day > 28)
        day = 28;
    else if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30)
        day = 30;
    const QDate next(year, month, day);
    // Catches what the limits above let through, such as a payment day of 32 in a month of 31
    // days.
    if (!next.isValid())
        throw UserError(QStringLiteral("'%1/%2/%3' no es una fecha válida.").arg(day).arg(month).arg(year));
    return next;
}

QString InstallmentCode(int k, int item)
{
    // The width follows the item, not k. When INI takes item 1, installment 98 is item 99 and has
    // two places, while installment 99 is item 100 and has three.
    return PadText(QLatin1Char('0'), QString::number(k), 1, item >= 100 ? 3 : 2);
}

ReceivableSchedule ReadReceivableSchedule(SessionContext ctx, PostingContext& pc)
{
    const Row& inv = pc.invoice;
    const Money net = inv.money(QStringLiteral("fac_neto"));
    ReceivableSchedule s;
    s.amount = net;
    // A type that shows the payment breakdown owes only the part paid by credit methods. A
    // financing breakdown, or its absence on a promissory note type, replaces this amount further
    // down.
    if (inv.text(QStringLiteral("tdo_presentar_desglose")) == QLatin1String("S"))
        s.amount = CreditPayments(ctx, pc);
    s.installmentAmount = s.lastInstallmentAmount = s.amount;
    // Cleared before the early return, so that a type without promissory notes posts no down
    // payment or advances from a row left in the context.
    pc.financing.reset();
    if (inv.text(QStringLiteral("tdo_afecta_pagares")) != QLatin1String("S"))
        return s;

    s.numbered = true;
    pc.financing = ctx.db.row(QStringLiteral("SELECT * FROM facturas_desglose "
                                             "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                              InvoiceKey(pc));
    // Promissory notes without a breakdown: the whole net becomes one installment due 30 days
    // after the invoice, so 15 March gives 14 April.
    if (!pc.financing) {
        s.amount = net;
        s.installments = 1;
        s.installmentAmount = s.lastInstallmentAmount = net;
        s.firstDue = pc.invoiceDate.addDays(30);
        s.paymentDay = pc.invoiceDate.day();
        s.capital = net;
        return s;
    }
    const Row& f = *pc.financing;
    s.amount = f.money(QStringLiteral("fac_restante"));
    s.installments = int(f.integer(QStringLiteral("fac_cuotas")) + f.integer(QStringLiteral("fac_gracia")));
    // The installment to cents, as the engines store it; the last one takes what
    // that rounding leaves (at most half a cent an installment), so that the
    // installments add up to the amount.
    s.installmentAmount = f.money(QStringLiteral("fac_monto_cuotas")).roundTo2Decimals();
    s.lastInstallmentAmount = s.installmentAmount;
    if (s.installments > 0) {
        // What is left for the last installment. For 1,000.00 in three of 333.33 it is 333.34; the
        // difference of 0.01 is within the 0.015 allowed for three, so the last one takes it. A
        // larger gap, as with three of 300.00, is no rounding and leaves the stored amount.
        const Money rest = s.amount - s.installmentAmount * (s.installments - 1);
        if ((rest - s.installmentAmount).abs() <= Money::fromUnits(50) * s.installments)
            s.lastInstallmentAmount = rest;
    }
    s.firstDue = DueDateFromText(f.text(QStringLiteral("fac_vence_pcuota")));
    s.paymentDay = int(f.integer(QStringLiteral("fac_dia_pago")));
    s.capital = f.money(QStringLiteral("fac_monto_capital"));
    s.interest = f.money(QStringLiteral("fac_monto_interes"));
    return s;
}

void PostReceivables(SessionContext ctx, PostingContext& pc, const ReceivableSchedule& schedule)
{
    Session& s = ctx.session;
    if (s.ExternalCodesFlag && s.InterestTransparentInvoicing && !pc.creditFiscal)
        BuildFinancingAccountingEntries(ctx, pc.externalCompany, pc.externalLocation, pc.tdo_codigo, pc.fac_codigo);

    // The balance stays with the current company, whatever the external codes, and
    // in the company's currency: the amount converts at the invoice's rate.
    const Money owed = AmountInCompanyCurrency(ctx, schedule.amount, pc.invoice.text(QStringLiteral("mon_codigo")),
                                               pc.invoice.number(QStringLiteral("mon_tasa")), pc.invoiceDate);
    // Moved by schedule.amount alone, which with a breakdown is fac_restante. A count of 0 means
    // the customer does not exist, and the posting is refused before any receivable row is
    // inserted.
    const int customers = MoveCustomerBalance(ctx, pc.company, pc.postingCustomer, owed);
    if (customers == 0)
        throw Refusal(kCustomerNotFound);

    // Without a breakdown the amounts are read from an empty row and count as zero, so the three
    // initial blocks are skipped.
    const Row empty;
    const Row& f = pc.financing ? *pc.financing : empty;
    const Money downPayment = f.money(QStringLiteral("fac_inicial"));
    const Money advances = f.money(QStringLiteral("fac_anticipo"));
    const Money complement = f.money(QStringLiteral("fac_completivo_inicial"));
    const Money unpaid = f.money(QStringLiteral("fac_inicial_no_pagado"));
    const TableDef& table = BaseTable(QStringLiteral("transacciones_cxc"));

    // The initial rows have fixed items: INI 1, CIN 2, INP 3. This holds the highest one used, so
    // with INI and INP but no CIN the installments start at 4.
    int lastItem = 0;
    if (downPayment + advances > Money()) {
        if (pc.collector.trimmed().isEmpty())
            throw Refusal(QStringLiteral("Debe definir un cobrador por defecto."));
        const Money paid = downPayment + advances;
        // One row covers both sums: 500.00 down and 200.00 in advances give an INI of 700.00,
        // fully paid with no balance. It stays with the current company, where the receipt and
        // notes applied to it are written too.
        ctx.db.insert(table, ReceivableRow(pc, pc.company, pc.location, 1, QStringLiteral("INI"), pc.invoiceDate,
                                           paid, paid, Money()));
        lastItem = 1;
        PostDownPaymentAndAdvances(ctx, pc);
    }
    if (complement > Money()) {
        ctx.db.insert(table, ReceivableRow(pc, pc.externalCompany, pc.externalLocation, 2, QStringLiteral("CIN"),
                                           DueDateFromText(f.text(QStringLiteral("fac_vence_completivo"))),
                                           complement, complement, complement));
        lastItem = 2;
    }
    if (unpaid > Money()) {
        ctx.db.insert(table, ReceivableRow(pc, pc.externalCompany, pc.externalLocation, 3, QStringLiteral("INP"),
                                           DueDateFromText(f.text(QStringLiteral("fac_vence_inicial_npag"))), unpaid,
                                           unpaid, unpaid));
        lastItem = 3;
    }

    // Without promissory notes: one installment of the whole amount after the term.
    QDate due = schedule.numbered ? schedule.firstDue : pc.invoiceDate.addDays(pc.termDays);
    const int count = schedule.numbered ? schedule.installments : 1;
    QList<Row> rows;
    for (int k = 1; k <= count; ++k) {
        const int item = lastItem + k;
        const QString code = schedule.numbered ? InstallmentCode(k, item) : QStringLiteral("01");
        // With a single installment the first is also the last, so it takes lastInstallmentAmount.
        const Money amount = k == count ? schedule.lastInstallmentAmount : schedule.installmentAmount;
        Row r = ReceivableRow(pc, pc.externalCompany, pc.externalLocation, item, code, due, amount, Money(), amount);
        // The installments stay in the invoice's currency with its rate; only the customer's
        // balance was converted.
        r.insert(QStringLiteral("mon_codigo"), pc.invoice.text(QStringLiteral("mon_codigo")));
        r.insert(QStringLiteral("mon_tasa"), pc.invoice.valueOf(QStringLiteral("mon_tasa")));
        r.insert(QStringLiteral("cxc_capital"), schedule.numbered ? schedule.capital.toVariant() : Money().toVariant());
        r.insert(QStringLiteral("cxc_interes"), schedule.numbered ? schedule.interest.toVariant() : Money().toVariant());
        rows << r;
        due = NextInstallmentDueDate(due, schedule.paymentDay, pc.termDays);
    }
    // A breakdown with zero installments leaves nothing to insert.
    if (!rows.isEmpty())
        ctx.db.insertBatch(table, rows);
}

}  // namespace quorbit
