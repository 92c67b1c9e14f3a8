#include "receivables/ReceiptJournal.h"

#include "platform/Database.h"
#include "platform/Prompt.h"
#include "session/CodeLookups.h"
#include "session/ModuleParameters.h"

namespace quorbit {

namespace {

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

Money cents(double amount)
{
    return Money::fromDouble(amount, Rounding::RoundTo2Decimals());
}

// Classes whose receipt applies its whole net and converts every line at the rate.
bool appliesWholeNet(const QString& typeClass)
{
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
double unearnedInterest(SessionContext ctx, const Receipt& receipt)
{
    if (!ctx.session.LocationIsFinancial || receipt.lines.isEmpty() || blank(receipt.lines.first().cxc_codigo))
        return 0;
    const ReceiptLine& first = receipt.lines.first();
    bool whole = false;
    const qint64 number = first.cxc_codigo.trimmed().toLongLong(&whole);
    if (!whole)
        return 0;
    const std::optional<Row> row = ctx.db.row(
        QStringLiteral("SELECT cxc_interes, cxc_capital, cxc_monto_original FROM transacciones_cxc "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? "
                       "AND pag_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, first.tdo_codigo.trimmed(), number,
         QStringLiteral("01")});
    if (!row)
        return 0;
    const double capital = row->number(QStringLiteral("cxc_capital"));
    const double base = capital > 0 ? capital : row->number(QStringLiteral("cxc_monto_original"));
    if (base == 0)
        return 0;
    const double p = row->number(QStringLiteral("cxc_interes")) / base;
    if (1 + p == 0)
        return 0;
    return p * applicationSums(receipt).capital.toDouble() / (1 + p);
}

// The account's description; an account that does not exist shows the lookup's
// message and keeps an empty one. A blank account is a parameter not set.
void describe(SessionContext ctx, ReceiptJournalLine& line)
{
    line.cat_descripcion.clear();
    if (!blank(line.cat_codigo))
        line.cat_descripcion = FindAccount(ctx, line.cat_codigo).text;
}

}  // namespace

ReceiptJournalBasis ReadReceiptJournalBasis(SessionContext ctx, const Receipt& receipt)
{
    ReceiptJournalBasis basis;
    basis.companyCurrency = ctx.session.CompanyCurrency.trimmed();
    ReceiptJournalAccounts& accounts = basis.accounts;

    const LookupResult type = FindDocumentType(ctx, receipt.tdo_codigo.trimmed());
    if (type.found()) {
        basis.typeClass = type.row->text(QStringLiteral("tdo_tipo")).trimmed();
        basis.side = type.row->text(QStringLiteral("tdo_debito_credito")).trimmed();
        basis.presentsBreakdown = type.row->text(QStringLiteral("tdo_presentar_desglose")).trimmed() == u"S";
        accounts.documentType = type.row->text(QStringLiteral("cat_codigo")).trimmed();
    }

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
    const double m = sums.lateFee.toDouble();
    const double r = sums.discount.toDouble();
    const double q = (wholeNet ? receipt.net : sums.capital).toDouble();
    const double t = receipt.mon_tasa;
    const QString companyCurrency = basis.companyCurrency.trimmed();

    QList<ReceiptJournalLine> lines;
    const auto debit = [&lines](const QString& account, double amount) {
        lines << ReceiptJournalLine{account.trimmed(), {}, {}, cents(amount), Money()};
    };
    const auto credit = [&lines](const QString& account, double amount) {
        lines << ReceiptJournalLine{account.trimmed(), {}, {}, Money(), cents(amount)};
    };

    // The factor of the last payment line converts the discount too.
    double f = t;
    if (basis.presentsBreakdown) {
        for (const ReceiptPaymentLine& payment : receipt.payments) {
            if (blank(payment.fpa_codigo))
                continue;
            const double a = payment.amount.toDouble();
            const double x = payment.mon_tasa;
            const bool foreign = payment.mon_codigo.trimmed() != companyCurrency;
            f = wholeNet ? (foreign && x <= 1 ? t : x) : 1;
            debit(payment.cat_codigo, (a - (payment.chargeItbis + payment.charge)) * f);
            if (foreign && !wholeNet)
                debit(payment.cat_codigo_prima, a * (x <= 1 ? t : x) - a);
            if (payment.charge > 0)
                debit(accounts.cardCharge, payment.charge * f);
            if (payment.chargeItbis > 0)
                debit(accounts.cardChargeItbis, payment.chargeItbis * f);
        }
    }

    if (basis.side.trimmed() != u"C")
        return lines;
    if (!basis.presentsBreakdown)
        debit(basis.typeClass.trimmed() == u"FT" ? accounts.cash : accounts.documentType, (q + m) * t);
    if (r > 0)
        debit(accounts.discount, r * f);
    if (m > 0)
        credit(accounts.lateFeeIncome, m * t);
    if (wholeNet)
        credit(accounts.documentType, (q + r) * t);
    else
        credit(accounts.customerReceivable, q + r);
    if (receipt.mon_codigo.trimmed() != companyCurrency && !wholeNet)
        credit(accounts.customerExchange, t * (q + r) - (q + r));
    if (basis.unearnedInterest > 0) {
        debit(accounts.unearnedInterest, basis.unearnedInterest);
        credit(accounts.earnedInterest, basis.unearnedInterest);
    }
    return lines;
}

ReceiptJournalTotals JournalTotals(const QList<ReceiptJournalLine>& lines)
{
    ReceiptJournalTotals totals;
    for (const ReceiptJournalLine& line : lines) {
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
    if (difference >= Money::fromWhole(1))
        ctx.prompt.refuse(QStringLiteral("Error en detalle contable. Débitos y Créditos no Balanceados."));
    ReceiptJournalLine rounding{basis.accounts.rounding, {}, {}, Money(), Money()};
    if (totals.credit <= totals.debit)
        rounding.credit = difference;
    else
        rounding.debit = difference;
    describe(ctx, rounding);
    lines << rounding;
    return lines;
}

}  // namespace quorbit
