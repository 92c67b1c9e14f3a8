/*
 * Spreads a customer's money over open instalments and rules on the capital discounts that go with
 * it. FillPendingList turns stored instalments into what is still owed once the receipt's own
 * lines are counted; distribuirpago walks such a list in order and writes one receipt line for
 * each instalment it reaches. The two discount functions judge the discount held on a single line.
 * No database handle is taken: authorised discounts come in through a callback or an argument, and
 * results go into the returned list or the receipt or line passed by reference.
 */
#include "receivables/PaymentDistribution.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QHash>

namespace quorbit {

namespace {

// The separator keeps type and number apart: without it type "A1" with number 2 and type "A" with
// number 12 would share the key "A12".
QString documentKey(const QString& type, qint64 number)
{
    return type + QLatin1Char('\x1f') + QString::number(number);
}

// A receipt line holds its document number as text, so a blank or non-numeric one fails the
// conversion and matches no instalment.
bool sameInstalment(const ReceiptLine& line, const OpenInstalment& i)
{
    bool whole = false;
    const qint64 number = line.cxc_codigo.trimmed().toLongLong(&whole);
    return whole && number == i.cxc_codigo && line.tdo_codigo.trimmed() == i.tdo_codigo.trimmed()
           && line.pag_codigo.trimmed() == i.pag_codigo.trimmed();
}

}  // namespace

ReceiptLine LineForInstalment(const PendingLine& pending)
{
    ReceiptLine line;
    line.tdo_codigo = pending.tdo_codigo;
    line.cxc_codigo = QString::number(pending.cxc_codigo);
    line.pag_codigo = pending.pag_codigo;
    line.fecha_vence = pending.fecha_vence;
    line.balance = pending.balance;
    line.lateFee = pending.lateFee;
    return line;
}

QList<PendingLine> FillPendingList(const ReceivableRuleSettings& settings, const ReceivableCustomer& customer,
                                   const QList<OpenInstalment>& instalments, const QList<ReceiptLine>& lines,
                                   const QDate& receiptDate)
{
    // A first pass over all instalments is needed because the latest payment belongs to the
    // document: a payment on its last instalment also counts for its first. A document without
    // payments keeps an invalid date.
    QHash<QString, QDate> lastPayment;
    for (const OpenInstalment& i : instalments) {
        QDate& latest = lastPayment[documentKey(i.tdo_codigo, i.cxc_codigo)];
        if (i.cxc_fecha_ultimo_pago.isValid() && (!latest.isValid() || i.cxc_fecha_ultimo_pago > latest))
            latest = i.cxc_fecha_ultimo_pago;
    }
    QList<PendingLine> out;
    for (const OpenInstalment& i : instalments) {
        Money balance = i.cxc_balance;
        // Several lines may name the same instalment and each lowers it: 100.00 with a line of
        // capital 30.00 and discount 5.00 leaves 65.00. Late fees collected do not reduce the
        // balance.
        for (const ReceiptLine& line : lines)
            if (sameInstalment(line, i))
                balance -= line.capital + line.capitalDiscount;
        if (balance <= SettledBalanceLimit())
            continue;
        PendingLine p;
        p.tdo_codigo = i.tdo_codigo;
        p.cxc_codigo = i.cxc_codigo;
        p.pag_codigo = i.pag_codigo;
        p.fecha_vence = i.cxc_fecha_vence;
        p.balance = balance;
        p.lateFee = ShownLateFee(settings, customer, LateFeeView::PendingList, i, balance,
                                 lastPayment.value(documentKey(i.tdo_codigo, i.cxc_codigo)), receiptDate);
        p.mon_codigo = i.mon_codigo;
        out << p;
    }
    return out;
}

void distribuirpago(Receipt& receipt, const ReceivableRuleSettings& settings, const QList<PendingLine>& pending,
                    Money amount, const QDate& serverDate, const AuthorisedDiscountLookup& authorised)
{
    if (amount <= Money())
        return;
    if (receipt.mon_tasa <= 0)
        throw Refusal(QStringLiteral("Debe especificar una moneda."));
    // Only the first line is looked at, so a grid that opens with a blank line counts as empty and
    // is cleared below.
    if (!receipt.lines.isEmpty() && !receipt.lines.first().isBlank())
        throw Refusal(QStringLiteral("No se puede distribuir el monto debido a que el detalle no está en blanco."));
    receipt.lines.clear();
    Money left = amount;
    Money applied;
    for (const PendingLine& p : pending) {
        if (left <= Money())
            break;
        const AuthorisedDiscount granted = authorised ? authorised(p) : AuthorisedDiscount{};
        Money discount = granted.capital > Money() ? granted.capital : Money();
        // The prompt-payment discount is only a fallback; an authorised capital discount above 0
        // takes its place and the two are never added.
        if (discount <= Money() && settings.discountPercent > 0)
            discount = DistributionPromptPaymentDiscount(settings, p.balance, p.balance, p.fecha_vence, serverDate,
                                                         false);
        const LineApplication paid =
            ApplyLateFeeBeforeCapital(left, p.lateFee, granted.lateFee, p.balance, discount);
        left -= paid.lateFeeCollected + paid.capital;
        // Uses the capital really paid. On a balance of 100.00 with a discount of 5.00, paying
        // 95.00 keeps the discount and leaves 0; paying 60.00 drops it and leaves 40.00. This must
        // come before the line is filled, which stores the discount and the balance after it.
        if (paid.capital + discount < p.balance)
            discount = Money();
        ReceiptLine line = LineForInstalment(p);
        line.lateFeeDiscount = granted.lateFee;
        line.lateFeeCollected = paid.lateFeeCollected;
        line.capitalDiscount = discount;
        line.capital = paid.capital;
        line.balanceAfter = p.balance - paid.capital - discount;
        line.mon_codigo = p.mon_codigo;
        receipt.lines << line;
        applied += paid.lateFeeCollected + paid.capital;
    }
    receipt.applied = applied;
    receipt.pendingToApply = receipt.net - applied;
}

bool CapitalDiscountNeedsAuthorisation(const ReceiptLine& line, const ReceivableRuleSettings& settings,
                                       std::optional<Money> authorised)
{
    const bool beyondPercent =
        DiscountNeedsAuthorisation(line.capitalDiscount, line.balance, settings.userCapitalDiscountPercent, {});
    // With no authorised amount every discount counts as above it, so the user's percent alone
    // decides.
    const bool beyondAuthorised = !authorised || line.capitalDiscount > *authorised;
    return beyondPercent && beyondAuthorised;
}

bool AcceptCapitalDiscount(ReceiptLine& line, const ReceivableRuleSettings& settings,
                           std::optional<Money> authorised, Prompt& prompt)
{
    if (line.capitalDiscount <= Money())
        return true;
    if (authorised && *authorised > Money())
        line.capitalDiscount = *authorised;
    // Runs on the discount as it now stands in the line, after an authorised amount has replaced
    // the typed one; an amount equal to the authorised one is not above it and passes without a
    // question.
    if (CapitalDiscountNeedsAuthorisation(line, settings, authorised)) {
        if (!prompt.confirm(QStringLiteral("Descuento no autorizado. Desea enviar una solicitud de autorización?"))) {
            line.capitalDiscount = Money();
            line.authorisation = QStringLiteral("N");
            return false;
        }
        line.authorisation = QStringLiteral("S");
    } else {
        line.authorisation = QStringLiteral("N");
    }
    line.balanceAfter = line.balance - line.capitalDiscount;
    // With a balance of 100.00, a discount of 10.00 and a capital of 120.00, the capital becomes
    // 90.00.
    if (line.capital > line.balance && line.balance > Money())
        line.capital = line.balance - line.capitalDiscount;
    return true;
}

}  // namespace quorbit
