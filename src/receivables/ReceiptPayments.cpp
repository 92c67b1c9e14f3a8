/*
 * Holds the working rules of the payment breakdown: it converts lines to grid cells and back,
 * completes a line as its cells are left, and checks rows, totals and received money. The hidden
 * cells carry percents, charges, accounts and the bank marker, so a line rebuilt from the grid
 * needs no new query. Rules shared with sales are reached by copying a line into a PaymentItem,
 * and their refusals are thrown again with a grid column as focus. No state is kept between calls;
 * everything travels in the lines, the receipt and the session.
 */
#include "receivables/ReceiptPayments.h"

#include "cash/DrawerMovements.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/TypedNumber.h"
#include "sales/PaymentMethods.h"
#include "session/CodeLookups.h"
#include "session/Session.h"

#include <QLocale>

namespace quorbit {

namespace {

const QString kReceivedBox = QStringLiteral("editValorPagado");
// Twelve characters already exceed kCardNumberLength, so a masked text is recognised as a card by
// its length alone.
const QString kCardMask = QStringLiteral("************");
// A text of this length and more in column 5 is a card number; a shorter one a
// cheque or lot number.
constexpr int kCardNumberLength = 8;

// The focus is the column number as text, so RpAmount gives "2"; ReceiptPaymentColumnOfFocus turns
// it back.
Refusal RefusalIn(const QString& text, ReceiptPaymentColumn column)
{
    return Refusal(text).withFocus(ReceiptPaymentFocus(column));
}

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

// An empty text gives false, so callers for whom an empty cell is acceptable must test for that
// first.
bool allDigits(const QString& text)
{
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return !text.isEmpty();
}

// A hidden cell the program wrote (ReceiptPaymentChargeText); 0 when it holds none.
double cellDouble(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? value : 0;
}

// The sales rules see a breakdown line as one of their payment rows.
PaymentItem asPaymentItem(const ReceiptPaymentLine& line)
{
    // The item is a copy: whatever a sales rule changes in it reaches the line only if the caller
    // copies it back, as PaymentCurrencyLeft does. A cheque number is left out of cardNumber so
    // that it is not treated as a card. The computed charge amounts are not passed on, just their
    // percents.
    PaymentItem item;
    item.fpa_codigo = line.fpa_codigo;
    item.description = line.fpa_descripcion;
    item.amount = line.amount;
    item.cardNumber = line.isCard ? line.cardOrCheque : QString();
    item.approvalNumber = line.approval;
    item.mon_codigo = line.mon_codigo;
    item.exchangeRate = line.mon_tasa;
    item.ban_codigo = line.ban_codigo;
    item.cta_numero = line.cta_numero;
    item.chargePercent = line.chargePercent;
    item.chargeItbisPercent = line.itbisPercent;
    item.bankRequired = line.needsBank;
    return item;
}

QList<PaymentItem> asPaymentItems(const QList<ReceiptPaymentLine>& lines)
{
    QList<PaymentItem> items;
    for (const ReceiptPaymentLine& line : lines)
        items << asPaymentItem(line);
    return items;
}

// The method's own columns into the line.
void takeMethod(const LookupResult& method, ReceiptPaymentLine& line)
{
    // Sets the percents but not the charge amounts, so ComputePaymentCharges has to follow once
    // the line's amount is known.
    line.fpa_descripcion = method.text;
    line.needsBank = PaymentMethodNeedsBank(method);
    line.chargePercent = method.value(QStringLiteral("fpa_porciento_cargo")).toDouble();
    line.itbisPercent = method.value(QStringLiteral("fpa_porciento_itbis")).toDouble();
    line.cat_codigo = method.value(QStringLiteral("cat_codigo")).toString().trimmed();
    line.cat_codigo_prima = method.value(QStringLiteral("cat_codigo_prima")).toString().trimmed();
}

}  // namespace

QString ReceiptPaymentFocus(ReceiptPaymentColumn column) { return QString::number(int(column)); }

int ReceiptPaymentColumnOfFocus(const QString& focus)
{
    bool ok = false;
    const int column = focus.toInt(&ok);
    // Texts such as "editValorPagado" fail the conversion and give -1, which tells a refusal aimed
    // at another control from one aimed at a cell.
    return ok && column >= 0 && column < kReceiptPaymentColumns ? column : -1;
}

QString ReceiptPaymentAmountText(Money amount) { return amount.toText(2); }

QString ReceiptPaymentRateText(double rate)
{
    return Money::fromDouble(rate, Rounding::RoundTo2Decimals()).toText(2);
}

QString ReceiptPaymentChargeText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString ReceiptPaymentCardText(const QString& lastFour)
{
    return lastFour.isEmpty() ? QString() : kCardMask + lastFour;
}

QStringList ReceiptPaymentCells(const ReceiptPaymentLine& line)
{
    QStringList cells;
    // All cells must exist before the assignments below, because indexing a list does not extend
    // it.
    for (int c = 0; c < kReceiptPaymentColumns; ++c)
        cells << QString();
    // The entry row shows empty cells instead of 0.00, so the user sees nothing typed there.
    const bool blankLine = IsBlankPaymentLine(line);
    cells[RpMethod] = line.fpa_codigo;
    cells[RpDescription] = line.fpa_descripcion;
    cells[RpAmount] = blankLine ? QString() : ReceiptPaymentAmountText(line.amount);
    cells[RpCurrency] = line.mon_codigo;
    cells[RpRate] = blankLine || line.mon_tasa == 0 ? QString() : ReceiptPaymentRateText(line.mon_tasa);
    cells[RpCardOrCheque] = line.isCard ? ReceiptPaymentCardText(line.cardOrCheque) : line.cardOrCheque;
    cells[RpApproval] = line.approval;
    cells[RpBank] = line.ban_codigo;
    cells[RpBankAccount] = line.cta_numero;
    // Without a method the four charge cells stay empty, and cellDouble reads them back as 0.
    if (!blank(line.fpa_codigo)) {
        cells[RpItbisPercent] = ReceiptPaymentChargeText(line.itbisPercent);
        cells[RpChargeItbis] = ReceiptPaymentChargeText(line.chargeItbis);
        cells[RpChargePercent] = ReceiptPaymentChargeText(line.chargePercent);
        cells[RpCharge] = ReceiptPaymentChargeText(line.charge);
    }
    cells[RpMethodAccount] = line.cat_codigo;
    cells[RpPremiumAccount] = line.cat_codigo_prima;
    // ReceiptPaymentLineOfCells compares with this exact word; changing it in one place would lose
    // the bank requirement on the way back.
    cells[RpBankMarker] = line.needsBank ? QStringLiteral("banco") : QString();
    return cells;
}

ReceiptPaymentLine ReceiptPaymentLineOfCells(const QStringList& cells)
{
    // A row with fewer cells than columns reads as empty texts instead of running past the end of
    // the list.
    const auto at = [&cells](int c) { return c < cells.size() ? cells.at(c) : QString(); };
    ReceiptPaymentLine line;
    line.fpa_codigo = at(RpMethod).trimmed();
    line.fpa_descripcion = at(RpDescription);
    line.amount = TypedAmount(at(RpAmount), ReceiptPaymentFocus(RpAmount));
    line.mon_codigo = at(RpCurrency).trimmed();
    line.mon_tasa = AmountTextToNumber(at(RpRate), ReceiptPaymentFocus(RpRate));
    const QString card = at(RpCardOrCheque).trimmed();
    // Length decides, not content: a masked "************1234" has 16 characters and stays a card,
    // while "1234567" has 7 and is a cheque or lot number.
    line.isCard = card.size() >= kCardNumberLength;
    line.cardOrCheque = line.isCard ? CardNumberKept(card) : card;
    line.approval = at(RpApproval).trimmed();
    line.ban_codigo = at(RpBank).trimmed();
    line.cta_numero = at(RpBankAccount).trimmed();
    line.itbisPercent = cellDouble(at(RpItbisPercent));
    line.chargeItbis = cellDouble(at(RpChargeItbis));
    line.chargePercent = cellDouble(at(RpChargePercent));
    line.charge = cellDouble(at(RpCharge));
    line.cat_codigo = at(RpMethodAccount).trimmed();
    line.cat_codigo_prima = at(RpPremiumAccount).trimmed();
    line.needsBank = at(RpBankMarker) == QLatin1String("banco");
    return line;
}

// Both conditions are needed: a method with no amount, or an amount with no method, is still a
// line, so the checks get to see it.
bool IsBlankPaymentLine(const ReceiptPaymentLine& line) { return blank(line.fpa_codigo) && line.amount.isZero(); }

QList<ReceiptPaymentLine> StoredReceiptPayments(SessionContext ctx, const QString& type, qint64 number)
{
    // The inner join leaves out a payment whose method no longer exists in formas_pago. Ordering
    // by fpa_item restores the order in which WriteReceiptPayments numbered the lines.
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT p.*, f.fpa_descripcion, f.cat_codigo, f.cat_codigo_prima, f.fpa_deposito_transferencia "
                       "FROM transacciones_cxc_formas_pago p INNER JOIN formas_pago f ON f.cia_codigo = p.cia_codigo "
                       "AND f.fpa_codigo = p.fpa_codigo WHERE p.cia_codigo = ? AND p.loc_codigo = ? "
                       "AND p.tdo_codigo = ? AND p.cxc_codigo = ? ORDER BY p.fpa_item"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type.trimmed(), number});
    QList<ReceiptPaymentLine> lines;
    for (const Row& row : rows) {
        ReceiptPaymentLine line;
        line.fpa_codigo = row.text(QStringLiteral("fpa_codigo")).trimmed();
        line.fpa_descripcion = row.text(QStringLiteral("fpa_descripcion"));
        line.amount = row.money(QStringLiteral("fpa_monto")).roundTo2Decimals();
        line.mon_codigo = row.text(QStringLiteral("mon_codigo")).trimmed();
        line.mon_tasa = row.number(QStringLiteral("mon_tasa"));
        const QVariant cheque = row.valueOf(QStringLiteral("chk_numero"));
        // A cheque number takes precedence. The card column is read when chk_numero is null or
        // blank, and the line becomes a card row if some of that text is kept; with neither value
        // it is a plain row such as cash.
        if (!cheque.isNull() && !cheque.toString().trimmed().isEmpty()) {
            line.cardOrCheque = QString::number(row.integer(QStringLiteral("chk_numero")));
        } else {
            line.cardOrCheque = CardNumberKept(row.text(QStringLiteral("fpa_numero_tarjeta")));
            line.isCard = !line.cardOrCheque.isEmpty();
        }
        line.approval = row.text(QStringLiteral("fpa_numero_aprobacion")).trimmed();
        line.ban_codigo = row.text(QStringLiteral("ban_codigo")).trimmed();
        line.cta_numero = row.text(QStringLiteral("cta_numero")).trimmed();
        // The charges as they were stored, so that saving again keeps them.
        line.chargePercent = row.number(QStringLiteral("fpa_porciento_cargo"));
        line.charge = row.number(QStringLiteral("fpa_monto_cargo"));
        line.itbisPercent = row.number(QStringLiteral("fpa_porciento_itbis"));
        line.chargeItbis = row.number(QStringLiteral("fpa_monto_itbis"));
        line.cat_codigo = row.text(QStringLiteral("cat_codigo")).trimmed();
        line.cat_codigo_prima = row.text(QStringLiteral("cat_codigo_prima")).trimmed();
        const QString kind = row.text(QStringLiteral("fpa_deposito_transferencia")).trimmed().toLower();
        // The marker is compared in lower case, so D and d both require a bank and an account.
        line.needsBank = kind == QLatin1String("d") || kind == QLatin1String("t");
        lines << line;
    }
    return lines;
}

QList<ReceiptPaymentLine> OpeningReceiptPayments(SessionContext ctx, const Receipt& receipt)
{
    QList<ReceiptPaymentLine> lines;
    // Type and number together mark a saved receipt; if either is missing the receipt is treated
    // as new.
    if (!blank(receipt.tdo_codigo) && !blank(receipt.cxc_codigo)) {
        lines = StoredReceiptPayments(ctx, receipt.tdo_codigo, receipt.cxc_codigo.trimmed().toLongLong());
        lines << ReceiptPaymentLine();
        return lines;
    }
    ReceiptPaymentLine line;
    line.fpa_codigo = CompanyCashForm(ctx);
    if (!line.fpa_codigo.isEmpty()) {
        takeMethod(FindPaymentMethod(ctx, line.fpa_codigo, true), line);
        line.amount = receipt.net;
        // The receipt's own currency and rate, so that the row covers the net at once.
        line.mon_codigo = blank(receipt.mon_codigo) ? ctx.session.CompanyCurrency.trimmed() : receipt.mon_codigo.trimmed();
        // A receipt with no currency is taken in company money, whose rate is 1. A rate of zero or
        // less also becomes 1, the same fallback ReceiptPaymentsTotal applies to the receipt's
        // rate.
        line.mon_tasa = blank(receipt.mon_codigo) || receipt.mon_tasa <= 0 ? 1.0 : receipt.mon_tasa;
        ComputePaymentCharges(ctx.session, line);
    }
    // The first line is appended even when no default method filled it, so the grid then opens
    // with two empty rows.
    lines << line << ReceiptPaymentLine();
    return lines;
}

void ComputePaymentCharges(const Session& session, ReceiptPaymentLine& line)
{
    // Example with an amount of 1180, a charge of 5 percent, an ITBIS percent of 2 and a company
    // tax rate of 18. The charge is 59 in either mode. With "subtotal" the base divisor is 1.18,
    // so the ITBIS is 2 percent of 1000, that is 20; otherwise the divisor is 1 and it is 23.60.
    const double amount = line.amount.toDouble();
    line.charge = line.chargePercent / 100 * amount;
    const double base =
        session.CardTaxBase.trimmed().toLower() == QLatin1String("subtotal") ? 1 + session.CompanyTaxRate / 100 : 1;
    line.chargeItbis = line.itbisPercent / 100 * (amount / base);
}

void PaymentMethodLeft(SessionContext ctx, const Receipt& receipt, QList<ReceiptPaymentLine>& lines, int row)
{
    if (row < 0 || row >= lines.size())
        return;
    // The work is done on a copy that goes back into the list at the end, so a refusal leaves the
    // row as it was.
    ReceiptPaymentLine line = lines.at(row);
    line.fpa_codigo = line.fpa_codigo.trimmed().toUpper();
    if (line.fpa_codigo.isEmpty())
        return;
    // The lookup result is tested here, before the duplicate search, so that an unknown code is
    // refused in the grid's own terms with the cursor on the method.
    const LookupResult method = FindPaymentMethod(ctx, line.fpa_codigo, false);
    if (!method.found())
        throw RefusalIn(QStringLiteral("Forma de Pago no encontrada. Por favor verifique."), RpMethod);
    // The payment rows are kept one per method: a second line of one would be merged.
    for (int r = 0; r < lines.size(); ++r)
        if (r != row && lines.at(r).fpa_codigo.trimmed().toUpper() == line.fpa_codigo)
            throw RefusalIn(QStringLiteral("STOP!!! Esta forma de pago ya está en el desglose. Modifique la línea "
                                           "existente en lugar de agregar otra."),
                            RpMethod);
    takeMethod(method, line);
    // A typed amount is kept; the net is a default for an amount still at zero.
    if (line.amount.isZero())
        line.amount = receipt.net;
    // The receipt's rate comes along just when the currency does, and a rate already present is
    // not replaced. A row with its own currency keeps its own rate.
    if (line.mon_codigo.isEmpty()) {
        line.mon_codigo = receipt.mon_codigo.trimmed();
        if (line.mon_tasa == 0)
            line.mon_tasa = receipt.mon_tasa;
    }
    // Comes last because it needs both the percents from takeMethod and the amount that may just
    // have been filled in.
    ComputePaymentCharges(ctx.session, line);
    lines[row] = line;
}

void PaymentAmountLeft(const Session& session, ReceiptPaymentLine& line) { ComputePaymentCharges(session, line); }

void PaymentCurrencyLeft(SessionContext ctx, ReceiptPaymentLine& line, const QDate& receiptDate)
{
    // The sales rule works on the copy, so on a refusal the line still holds the currency and rate
    // it had before.
    PaymentItem item = asPaymentItem(line);
    try {
        LeavePaymentCurrency(ctx, item, receiptDate);
    } catch (const Refusal& refusal) {
        // Keeps the text of the sales rule but replaces its focus with the grid's currency column,
        // since the panel understands column numbers. Exceptions of other kinds pass through
        // unchanged.
        throw RefusalIn(refusal.text(), RpCurrency);
    }
    line.mon_codigo = item.mon_codigo.trimmed();
    line.mon_tasa = item.exchangeRate;
}

void CardOrChequeLeft(ReceiptPaymentLine& line, const QString& typed)
{
    const QString text = typed.trimmed();
    // Must come before the digit test, because the card row's own masked text contains asterisks
    // and would be refused there.
    if (text.size() >= kCardNumberLength) {
        line.isCard = true;
        line.cardOrCheque = CardNumberKept(text);
        return;
    }
    if (!text.isEmpty() && !allDigits(text))
        throw RefusalIn(QStringLiteral("El número de cheque o de lote solo puede contener dígitos. Por favor "
                                       "verifique."),
                        RpCardOrCheque);
    // An empty text also arrives here and clears the cell: the line is then neither card nor
    // cheque.
    line.isCard = false;
    line.cardOrCheque = text;
}

void PaymentApprovalLeft(SessionContext ctx, const Receipt& receipt, const ReceiptPaymentLine& line)
{
    // A cheque or lot number is not passed as a card; such a line is looked up with an empty card
    // text.
    const auto use = FindCardApprovalUse(ctx, line.isCard ? line.cardOrCheque : QString(), line.approval);
    if (!use)
        return;
    // Compares the number as text. A receipt not yet numbered has an empty cxc_codigo, which
    // matches no number, so for it any use found is refused.
    if (use->tdo_codigo == receipt.tdo_codigo.trimmed() && QString::number(use->number) == receipt.cxc_codigo.trimmed())
        return;
    throw RefusalIn(QStringLiteral("STOP!!! Esta aprobacion ya existe para la siguiente transacción: ")
                        + use->tdo_codigo + QLatin1Char('-') + QString::number(use->number),
                    RpApproval);
}

QString PaymentBankLeft(SessionContext ctx, ReceiptPaymentLine& line)
{
    PaymentItem item = asPaymentItem(line);
    try {
        return LeavePaymentBank(ctx, item);
    } catch (const Refusal& refusal) {
        // Emptied before the throw, because the panel keeps what was written into the line. The
        // account is left alone here.
        line.ban_codigo.clear();
        throw RefusalIn(refusal.text(), RpBank);
    }
}

QString PaymentAccountLeft(SessionContext ctx, ReceiptPaymentLine& line)
{
    // The copy carries the line's bank as well, so the bank should be settled before its account
    // is checked. On a refusal the bank stays and the account alone is emptied.
    PaymentItem item = asPaymentItem(line);
    try {
        return LeavePaymentAccount(ctx, item);
    } catch (const Refusal& refusal) {
        line.cta_numero.clear();
        throw RefusalIn(refusal.text(), RpBankAccount);
    }
}

void CheckPaymentRowOnEnter(const ReceiptPaymentLine& line)
{
    // The tests follow the grid from left to right and stop at the first failure, so the cursor
    // lands on the leftmost cell to complete.
    if (blank(line.fpa_codigo))
        throw RefusalIn(QStringLiteral("Debe especificar un Forma de Pago"), RpMethod);
    // Negative amounts are refused along with zero.
    if (line.amount <= Money())
        throw RefusalIn(QStringLiteral("Debe especificar un Monto."), RpAmount);
    if (blank(line.mon_codigo))
        throw RefusalIn(QStringLiteral("Debe especificar una moneda."), RpCurrency);
    // With both cells empty the cursor goes to the bank, since the account depends on it.
    if (line.needsBank && (blank(line.ban_codigo) || blank(line.cta_numero)))
        throw RefusalIn(QStringLiteral("Antes de continuar, debe digitar un banco y una cuenta de banco."),
                        blank(line.ban_codigo) ? RpBank : RpBankAccount);
}

Money ReceiptPaymentsTotal(SessionContext ctx, const QList<ReceiptPaymentLine>& lines, const Receipt& receipt)
{
    const QString company = ctx.session.CompanyCurrency.trimmed();
    // The rate is a divisor below, so zero or a negative value is replaced by 1.
    const double receiptRate = receipt.mon_tasa > 0 ? receipt.mon_tasa : 1;
    Money total;
    for (const ReceiptPaymentLine& line : lines) {
        // Lines at zero or below add nothing, which also passes over the entry row.
        if (line.amount <= Money())
            continue;
        // A currency without a conversion is told (the lookup's message).
        if (!blank(line.mon_codigo) && line.mon_codigo.trimmed() != company)
            GetExchangeRate(ctx, line.mon_codigo.trimmed(), company, receipt.cxc_fecha);
        // The sum uses the rate held in the line, not the one looked up above, whose result is
        // dropped. A line of 3000 in company money at rate 1 on a receipt at rate 60 counts as
        // 3000 x 1/60 = 50; a line of 50 at rate 60 on the same receipt counts as 50.
        const double lineRate = blank(line.mon_codigo) ? 1.0 : line.mon_tasa;
        total += line.amount.times(lineRate / receiptRate, Rounding::TiesToEven());
    }
    return total;
}

Money CheckReceiptPaymentsTotal(SessionContext ctx, const QList<ReceiptPaymentLine>& lines, const Receipt& receipt,
                                const Money& amountToCover)
{
    const Money total = ReceiptPaymentsTotal(ctx, lines, receipt);
    try {
        CheckBreakdownTotal(total, amountToCover);
    } catch (const Refusal& refusal) {
        // The difference belongs to the whole grid, yet the cursor needs a cell, so it is sent to
        // the amount column.
        throw RefusalIn(refusal.text(), RpAmount);
    }
    return total;
}

Money ReceivedLeft(const QList<ReceiptPaymentLine>& lines, const Money& received, const Money& amountToCover)
{
    // An empty fault text means the rows passed. They are tested before the received amount, so a
    // faulty row is reported even when the money is also short.
    if (const QString fault = BreakdownRowsFault(asPaymentItems(lines)); !fault.isEmpty())
        throw RefusalIn(fault, RpMethod);
    // An amount equal to the one to cover passes and gives no change.
    if (received < amountToCover)
        throw Refusal(QStringLiteral("El monto recibido no puede ser menor que el monto de la factura."))
            .withFocus(kReceivedBox);
    return ChangeDue(received, amountToCover);
}

void CheckReceiptPaymentsForSave(const QList<ReceiptPaymentLine>& lines)
{
    // Runs the same row rule as ReceivedLeft, so a save that did not go through "Recibido" is held
    // to it too.
    if (const QString fault = BreakdownRowsFault(asPaymentItems(lines)); !fault.isEmpty())
        throw RefusalIn(fault, RpMethod);
    QStringList methods;
    for (const ReceiptPaymentLine& line : lines) {
        if (IsBlankPaymentLine(line))
            continue;
        // Compared in upper case because WriteReceiptPayments keys the rows that way; "ef" and
        // "EF" would otherwise pass as two lines and the second would overwrite the first.
        const QString method = line.fpa_codigo.trimmed().toUpper();
        if (methods.contains(method))
            throw RefusalIn(QStringLiteral("STOP!!! Esta forma de pago ya está en el desglose. Modifique la línea "
                                           "existente en lugar de agregar otra."),
                            RpMethod);
        methods << method;
        // WriteReceiptPayments converts this text to an integer, so anything but digits has to be
        // stopped before then. An empty text is allowed and is stored as null.
        if (!line.isCard && !line.cardOrCheque.trimmed().isEmpty() && !allDigits(line.cardOrCheque.trimmed()))
            throw RefusalIn(QStringLiteral("El número de cheque o de lote solo puede contener dígitos. Por favor "
                                           "verifique."),
                            RpCardOrCheque);
    }
    // Reached with no methods when every row was blank, for instance when the grid holds just its
    // entry row. The focus names the grid itself, so ReceiptPaymentColumnOfFocus gives -1 for it.
    if (methods.isEmpty())
        throw Refusal(QStringLiteral("Debe especificar las formas de pago del recibo en el desglose."))
            .withFocus(QStringLiteral("sgDesglose"));
}

}  // namespace quorbit
