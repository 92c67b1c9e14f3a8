/*
 * Turns a receipt into double-entry accounting lines and makes them balance. The database reads
 * that shape the lines are gathered first into one basis value, and the lines are then built from
 * the receipt and that basis without further queries. DetalleContable runs the whole path: basis,
 * lines, account descriptions, then the balance. The descriptions have to be in place before the
 * totals are taken, because a row without one is not counted.
 */
#include "receivables/ReceiptJournal.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/CodeLookups.h"
#include "session/ModuleParameters.h"

namespace quorbit {

namespace {

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// An amount times a rate or factor, to cents.
Money at(const Money& amount, double factor)
{
    return amount.times(factor, Rounding::RoundTo2Decimals());
}

// Classes whose receipt applies its whole net and converts every line at the rate.
bool appliesWholeNet(const QString& typeClass)
{
    // These classes take the amount from the receipt's net, so their application lines' capital
    // does not enter the receivable amount.
    const QString k = typeClass.trimmed();
    return k == u"FT" || k == u"OI" || k == u"RE";
}

struct ApplicationSums {
    Money lateFee;   // late fee collected
    Money discount;  // capital discount
    Money capital;   // capital applied
};

ApplicationSums applicationSums(const Receipt& receipt)
{
    // Every application line is added, including one without a document number; with no lines all
    // three sums stay zero.
    ApplicationSums sums;
    for (const ReceiptLine& line : receipt.lines) {
        sums.lateFee += line.lateFeeCollected;
        sums.discount += line.capitalDiscount;
        sums.capital += line.capital;
    }
    return sums;
}

// The interest the applied capital carries, read from instalment "01" of the first
// applied document; 0 outside a financing location or when that document has none.
Money unearnedInterest(SessionContext ctx, const Receipt& receipt)
{
    if (!ctx.session.LocationIsFinancial || receipt.lines.isEmpty() || blank(receipt.lines.first().cxc_codigo))
        return Money();
    const ReceiptLine& first = receipt.lines.first();
    bool whole = false;
    // The document number is bound as an integer, so text that is not a whole number ends here
    // with zero interest instead of reaching the query.
    const qint64 number = first.cxc_codigo.trimmed().toLongLong(&whole);
    if (!whole)
        return Money();
    const std::optional<Row> row = ctx.db.row(
        QStringLiteral("SELECT cxc_interes, cxc_capital, cxc_monto_original FROM transacciones_cxc "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? "
                       "AND pag_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, first.tdo_codigo.trimmed(), number,
         QStringLiteral("01")});
    if (!row)
        return Money();
    const Money capital = row->money(QStringLiteral("cxc_capital"));
    // A zero or negative capital falls back to the original amount; if that is zero too, the next
    // check returns before the division.
    const Money base = capital > Money() ? capital : row->money(QStringLiteral("cxc_monto_original"));
    if (base.isZero())
        return Money();
    // p, the interest per unit of capital, is a ratio: the interest is p / (1 + p) of
    // the capital applied.
    const double p = row->money(QStringLiteral("cxc_interes")).toDouble() / base.toDouble();
    // A ratio of exactly -1 would make the divisor below zero.
    if (1 + p == 0)
        return Money();
    // The applied capital is taken as already containing the interest, hence the division by 1 +
    // p. With interest 20 on capital 100, p is 0.2, and 600 applied carries 600 x 0.2 / 1.2 =
    // 100.00. The ratio comes from the first document alone but is applied to the capital of all
    // lines.
    return at(applicationSums(receipt).capital, p / (1 + p));
}

// The account's description; an account that does not exist shows the lookup's
// message and keeps an empty one. A blank account is a parameter not set.
void describe(SessionContext ctx, ReceiptJournalLine& line)
{
    // Cleared before the lookup so that a description from an earlier account cannot stay on the
    // line.
    line.cat_descripcion.clear();
    if (!blank(line.cat_codigo))
        line.cat_descripcion = FindAccount(ctx, line.cat_codigo).text;
}

}  // namespace

ReceiptJournalBasis ReadReceiptJournalBasis(SessionContext ctx, const Receipt& receipt)
{
    ReceiptJournalBasis basis;
    basis.companyCurrency = ctx.session.CompanyCurrency.trimmed();
    basis.rate =
        SavedDocumentRate(ctx.db, receipt.mon_codigo, basis.companyCurrency, receipt.mon_tasa, receipt.cxc_fecha);
    ReceiptJournalAccounts& accounts = basis.accounts;

    // When the type is not found, class and side stay blank and the breakdown flag stays false, so
    // BuildReceiptJournal returns no lines at all.
    const LookupResult type = FindDocumentType(ctx, receipt.tdo_codigo.trimmed());
    if (type.found()) {
        basis.typeClass = type.row->text(QStringLiteral("tdo_tipo")).trimmed();
        basis.side = type.row->text(QStringLiteral("tdo_debito_credito")).trimmed();
        basis.presentsBreakdown = type.row->text(QStringLiteral("tdo_presentar_desglose")).trimmed() == u"S";
        accounts.documentType = type.row->text(QStringLiteral("cat_codigo")).trimmed();
    }

    // Without a parameters row these accounts stay blank; lines built on them are still produced
    // but JournalTotals leaves them out.
    if (const std::optional<Row> parameters = OpenModuleParameters(ctx, QStringLiteral("CNT"))) {
        const auto account = [&parameters](const char* column) {
            return parameters->text(QString::fromLatin1(column)).trimmed();
        };
        accounts.cash = account("cat_efectivo");
        accounts.lateFeeIncome = account("cat_otros_ingresos");
        accounts.discount = account("cat_descuento_recibos");
        accounts.cardCharge = account("cat_cargo_tarjeta");
        accounts.cardChargeItbis = account("cat_itbis_tarjeta");
        accounts.rounding = account("cat_diferencia_redondeo");
        accounts.unearnedInterest = account("cat_intereses_nopercibidos");
        accounts.earnedInterest = account("cat_intereses_percibidos");
    }

    // The receivable account is reached in two steps, customer and then customer type; if either
    // is missing, both accounts stay blank.
    const LookupResult customer = FindCustomer(ctx, receipt.clt_codigo.trimmed(), false);
    if (customer.found()) {
        const LookupResult customerType =
            FindCustomerType(ctx, customer.row->text(QStringLiteral("tcl_codigo")).trimmed(), false);
        if (customerType.found()) {
            accounts.customerReceivable = customerType.row->text(QStringLiteral("cat_codigo")).trimmed();
            accounts.customerExchange = customerType.row->text(QStringLiteral("cat_codigo_prima")).trimmed();
        }
    }

    basis.unearnedInterest = unearnedInterest(ctx, receipt);
    return basis;
}

QList<ReceiptJournalLine> BuildReceiptJournal(const Receipt& receipt, const ReceiptJournalBasis& basis)
{
    const ReceiptJournalAccounts& accounts = basis.accounts;
    const bool wholeNet = appliesWholeNet(basis.typeClass);
    const ApplicationSums sums = applicationSums(receipt);
    const Money m = sums.lateFee;
    const Money r = sums.discount;
    // The entry balances by construction: debits are (q + m) + r and credits are m + (q + r). With
    // capital 100, late fee 5 and discount 10, the debits are 105 and 10, the credits 5 and 110,
    // 115 on each side. With a breakdown the payment lines take the place of q + m, so they have
    // to add up to it.
    const Money q = wholeNet ? receipt.net : sums.capital;
    const QString companyCurrency = basis.companyCurrency.trimmed();
    // An amount of the receipt's currency in the company's.
    const auto inCompanyCurrency = [&basis](const Money& amount) { return InCompanyCurrency(amount, basis.rate); };
    // Starts from the receipt's own currency and is also set by a payment in another currency; it
    // decides at the end whether the residue is settled.
    bool otherCurrency = IsForeignCurrency(receipt.mon_codigo, companyCurrency);

    QList<ReceiptJournalLine> lines;
    const auto debit = [&lines](const QString& account, const Money& amount) {
        lines << ReceiptJournalLine{account.trimmed(), {}, {}, amount, Money()};
    };
    const auto credit = [&lines](const QString& account, const Money& amount) {
        lines << ReceiptJournalLine{account.trimmed(), {}, {}, Money(), amount};
    };

    if (basis.presentsBreakdown) {
        for (const ReceiptPaymentLine& payment : receipt.payments) {
            if (blank(payment.fpa_codigo))
                continue;
            const QString currency = payment.mon_codigo.trimmed();
            // A payment in the company's currency enters neither branch below and keeps this
            // default rate.
            DocumentRate rate;
            if (currency.isEmpty())
                rate = basis.rate;
            else if (IsForeignCurrency(currency, companyCurrency)) {
                otherCurrency = true;
                // A rate of 1 or less on a foreign payment counts as not given, and the receipt's
                // rate is used.
                rate = payment.mon_tasa > 1 ? DocumentRate{payment.mon_tasa, false} : basis.rate;
            }
            // The charge and its ITBIS are kept unrounded: each line takes them to cents.
            const auto converted = [&rate](double amount) {
                return Money::fromDouble(InCompanyCurrency(amount, rate), Rounding::RoundTo2Decimals());
            };
            // The method's line gets what is left after the charge and its ITBIS. A payment of 100
            // with charge 3 and ITBIS 0.54 gives 96.46, 3.00 and 0.54 before conversion, which add
            // up to 100 again.
            debit(payment.cat_codigo, converted(payment.amount.toDouble() - (payment.chargeItbis + payment.charge)));
            if (payment.charge > 0)
                debit(accounts.cardCharge, converted(payment.charge));
            if (payment.chargeItbis > 0)
                debit(accounts.cardChargeItbis, converted(payment.chargeItbis));
        }
    }

    // For a type that is not credit-side the journal ends with the payment lines, and no residue
    // is settled.
    if (basis.side.trimmed() != u"C")
        return lines;
    // Without a breakdown this single debit stands for all the money received, late fee included.
    if (!basis.presentsBreakdown)
        debit(basis.typeClass.trimmed() == u"FT" ? accounts.cash : accounts.documentType, inCompanyCurrency(q + m));
    if (r > Money())
        debit(accounts.discount, inCompanyCurrency(r));
    if (m > Money())
        credit(accounts.lateFeeIncome, inCompanyCurrency(m));
    // The index is taken before the credit is appended, so it points at the receivable line; the
    // interest lines come after it and do not move it.
    const qsizetype receivable = lines.size();
    credit(wholeNet ? accounts.documentType : accounts.customerReceivable, inCompanyCurrency(q + r));
    // The same amount is debited and credited, so this pair never changes the balance.
    if (basis.unearnedInterest > Money()) {
        debit(accounts.unearnedInterest, inCompanyCurrency(basis.unearnedInterest));
        credit(accounts.earnedInterest, inCompanyCurrency(basis.unearnedInterest));
    }
    // With a single currency nothing is settled here, and any difference is left for
    // DetalleContable to round or refuse.
    if (otherCurrency)
        SettleJournalResidue(lines, receivable);
    return lines;
}

ReceiptJournalTotals JournalTotals(const QList<ReceiptJournalLine>& lines)
{
    ReceiptJournalTotals totals;
    for (const ReceiptJournalLine& line : lines) {
        // An account that was not found has no description, so its amount drops out and can
        // surface as a difference between debits and credits.
        if (blank(line.cat_codigo) || blank(line.cat_descripcion))
            continue;
        totals.debit += line.debit;
        totals.credit += line.credit;
    }
    return totals;
}

QList<ReceiptJournalLine> DetalleContable(SessionContext ctx, const Receipt& receipt)
{
    const ReceiptJournalBasis basis = ReadReceiptJournalBasis(ctx, receipt);
    QList<ReceiptJournalLine> lines = BuildReceiptJournal(receipt, basis);
    for (ReceiptJournalLine& line : lines)
        describe(ctx, line);

    const ReceiptJournalTotals totals = JournalTotals(lines);
    const Money difference = (totals.debit - totals.credit).abs();
    if (difference.isZero())
        return lines;
    // The limit itself is refused: a difference of 0.99 gets a rounding line, 1.00 throws.
    if (difference >= Money::fromWhole(1))
        throw Refusal(QStringLiteral("Error en detalle contable. Débitos y Créditos no Balanceados."));
    ReceiptJournalLine rounding{basis.accounts.rounding, {}, {}, Money(), Money()};
    // The difference goes on the smaller side: debits of 100.00 against credits of 99.98 give a
    // credit of 0.02.
    if (totals.credit <= totals.debit)
        rounding.credit = difference;
    else
        rounding.debit = difference;
    describe(ctx, rounding);
    lines << rounding;
    return lines;
}

}  // namespace quorbit
