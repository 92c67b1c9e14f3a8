/*
 * Keeps the payment grid of a sale consistent while the cashier splits the amount due over methods
 * and currencies. Leaving a cell normalizes its code, fills in what depends on it and recomputes
 * the pending amount; leaving the grid checks every row and the sum. PosPaymentRowValue is the one
 * place where a row is converted to the company's currency, so the pending amount and the final
 * check agree. Accepting or cancelling sets the form flags that decide where the sale goes next.
 */
#include "pos/PosPayment.h"

#include "platform/Errors.h"
#include "sales/PaymentMethods.h"
#include "session/CodeLookups.h"
#include "session/Session.h"

namespace quorbit {

namespace {

// Read in both directions, from column to focus name and back. A grid column absent from this
// table gets an empty focus, and a refusal naming its field finds no column.
const struct {
    PosPaymentColumn column;
    PaymentColumn field;
} kPosPaymentColumnFields[] = {
    {PosPayMethod, PayMethod},     {PosPayDescription, PayDescription},
    {PosPayAmount, PayAmount},     {PosPayCurrency, PayCurrency},
    {PosPayRate, PayRate},         {PosPayApproval, PayApproval},
    {PosPayChargePercent, PayChargePercent},
};

Refusal RefusalIn(const QString& text, PosPaymentColumn column)
{
    return Refusal(text).withFocus(PosPaymentFocus(column));
}

QString CompanyCurrency(SessionContext ctx) { return ctx.session.CompanyCurrency.trimmed().toUpper(); }

// Adds empty rows until the index exists: asking for row 2 of an empty grid creates three rows.
// The index must not be negative, and the reference is no longer valid once rows are added or
// removed.
PaymentItem& RowOf(PosSale& sale, int row)
{
    while (sale.payment.rows.size() <= row)
        sale.payment.rows << PaymentItem();
    return sale.payment.rows[row];
}

const QString kBreakdownMismatch = QStringLiteral("El monto Desglosado debe ser igual al Monto de la Factura.");

void LeaveMethod(SessionContext ctx, PosSale& sale, PaymentItem& item)
{
    item.fpa_codigo = item.fpa_codigo.trimmed().toUpper();
    if (item.fpa_codigo.isEmpty())
        return;
    // A surcharge is charged on the full price: a discounted sale takes such a method
    // only when it is paid by card.
    const LookupResult method = FindPaymentMethod(ctx, item.fpa_codigo, false);
    // An unknown method passes this test and is left to LeavePaymentMethod. A method with a 5
    // percent charge on a discounted sale is refused here, unless the sale is marked as paid by
    // card.
    if (method.found() && method.value(QStringLiteral("fpa_porciento_cargo")).toDouble() > 0 &&
        !sale.payment.cardTicked && sale.totals.discount > Money()) {
        item.fpa_codigo.clear();
        item.description.clear();
        throw RefusalIn(QStringLiteral("<<<FORMA DE PAGO NO VALIDA PARA ESTA FACTURA>>>"), PosPayMethod);
    }
    try {
        LeavePaymentMethod(ctx, item);
    } catch (const Refusal&) {
        // With rate 0 the row counts nothing, so a refused method does not reduce the pending
        // amount.
        item.exchangeRate = 0;
        throw;
    }
    // The counter's grid holds no bank or account.
    item.bankRequired = false;
    // Normalized after the call, which may have filled in the currency.
    item.mon_codigo = item.mon_codigo.trimmed().toUpper();
}

void LeaveCurrency(SessionContext ctx, const PosSale& sale, PaymentItem& item)
{
    item.mon_codigo = item.mon_codigo.trimmed().toUpper();
    if (item.mon_codigo.isEmpty())
        return;
    if (!FindCurrency(ctx, item.mon_codigo).found())
        throw RefusalIn(QStringLiteral("Moneda no encontrada."), PosPayCurrency);
    // The cell shows the rate as the conversion table keeps it; whether it multiplies
    // or divides is decided again when the row is counted.
    item.exchangeRate = item.mon_codigo == CompanyCurrency(ctx)
                            ? 1.0
                            : GetExchangeRate(ctx, item.mon_codigo, CompanyCurrency(ctx), sale.header.saleDate).rate;
}

bool IsCardMethod(SessionContext ctx, const QString& code)
{
    const LookupResult method = FindPaymentMethod(ctx, code.trimmed(), false);
    return method.value(QStringLiteral("fpa_ind_tarjeta")).toString().trimmed().toLower() == QLatin1String("s");
}

}  // namespace

QString PosPaymentFocus(PosPaymentColumn column)
{
    for (const auto& c : kPosPaymentColumnFields) {
        if (c.column == column)
            return PaymentColumnFocus(c.field);
    }
    return {};
}

std::optional<PosPaymentColumn> PosPaymentColumnOfFocus(const QString& focus)
{
    // Two steps, from focus name to shared payment field and from field to grid column; failing at
    // either gives no column.
    const std::optional<PaymentColumn> field = PaymentColumnOfFocus(focus);
    if (!field)
        return std::nullopt;
    for (const auto& c : kPosPaymentColumnFields) {
        if (c.field == *field)
            return c.column;
    }
    return std::nullopt;
}

Money PosPaymentRowValue(SessionContext ctx, const PaymentItem& row, QDate saleDate)
{
    if (row.amount <= Money())
        return Money();
    const QString company = CompanyCurrency(ctx);
    // A blank currency only settles which pair is meant. The row's own rate still applies, so a
    // blank currency at rate 0 counts nothing.
    const QString currency = row.mon_codigo.trimmed().isEmpty() ? company : row.mon_codigo.trimmed().toUpper();
    // An inverse pair keeps the company currency's value in the row's currency: the
    // row's own rate divides its amount.
    if (currency != company && FindExchangeRate(ctx.db, currency, company, saleDate).inverse())
        return row.exchangeRate != 0 ? row.amount.times(1.0 / row.exchangeRate, Rounding::TiesToEven()) : Money();
    // 100 at rate 58.50 counts 5,850.00. For an inverse pair the rate divides instead, so 100 at
    // rate 0.02 counts 5,000.00; a rate of 0 there counts nothing rather than dividing by zero.
    return row.amount.times(row.exchangeRate, Rounding::TiesToEven());
}

void RecomputePending(SessionContext ctx, PosSale& sale)
{
    Money total;
    for (const PaymentItem& row : std::as_const(sale.payment.rows))
        total += PosPaymentRowValue(ctx, row, sale.header.saleDate);
    // Turns negative when the rows add up to more than the invoice amount.
    sale.payment.pending = sale.payment.invoiceAmount - total;
}

void LeavePosPaymentCell(SessionContext ctx, PosSale& sale, int row, PosPaymentColumn column)
{
    PaymentItem& item = RowOf(sale, row);
    try {
        if (column == PosPayMethod)
            LeaveMethod(ctx, sale, item);
        else if (column == PosPayCurrency)
            LeaveCurrency(ctx, sale, item);
    } catch (const Refusal&) {
        // The handlers may have emptied the method or zeroed the rate before refusing, so the
        // pending amount is brought up to date before the refusal goes on.
        RecomputePending(ctx, sale);
        throw;
    }
    RecomputePending(ctx, sale);
}

int EnterOnPosPaymentRow(PosSale& sale, int row)
{
    // An incomplete row is refused before anything is added, so Enter cannot pile up empty rows
    // after it.
    CheckPaymentRowComplete(RowOf(sale, row));
    if (row + 1 >= sale.payment.rows.size())
        sale.payment.rows << PaymentItem();
    return row + 1;
}

void DeletePosPaymentRow(SessionContext ctx, PosSale& sale, int row)
{
    // An index outside the grid deletes nothing, but the pending amount is still recomputed.
    if (row >= 0 && row < sale.payment.rows.size())
        sale.payment.rows.removeAt(row);
    RecomputePending(ctx, sale);
}

void CheckPosPaymentBreakdown(SessionContext ctx, PosSale& sale)
{
    RecomputePending(ctx, sale);
    // Only noted in the loop and refused after it, so an unknown method in a later row is reported
    // before a missing one in an earlier row.
    bool rowWithoutMethod = false;
    Money total;
    for (PaymentItem& item : sale.payment.rows) {
        item.fpa_codigo = item.fpa_codigo.trimmed().toUpper();
        item.mon_codigo = item.mon_codigo.trimmed().toUpper();
        if (!item.fpa_codigo.isEmpty() && !FindPaymentMethod(ctx, item.fpa_codigo, false).found())
            throw RefusalIn(QStringLiteral("Forma de Pago no encontrada. Por favor verifique."), PosPayMethod);
        if (item.fpa_codigo.isEmpty() && item.amount > Money())
            rowWithoutMethod = true;
        total += PosPaymentRowValue(ctx, item, sale.header.saleDate);
    }
    if (rowWithoutMethod)
        throw RefusalIn(kBreakdownMismatch, PosPayAmount);
    CheckBreakdownTotal(total, sale.payment.invoiceAmount);
}

void LeaveAmountReceived(PosSale& sale)
{
    PosPaymentPanel& panel = sale.payment;
    // Cleared before the checks, so a refused amount does not leave the previous change on
    // display.
    panel.change = Money();
    CheckReceivedInCents(panel.received);
    if (panel.invoiceAmount > panel.received)
        throw Refusal(QStringLiteral("El monto recibido no puede ser menor que el monto de la factura."))
            .withFocus(QStringLiteral("editValorPagado"));
    // With 2,000 received for an invoice of 1,850 the change is 150.
    panel.change = ChangeDue(panel.received, panel.invoiceAmount);
}

PaymentPanelNext AcceptPaymentPanel(SessionContext ctx, PosSale& sale, PosFormState& state)
{
    CheckReceivedInCents(sale.payment.received);
    if (!state.cardControl) {
        for (const PaymentItem& item : std::as_const(sale.payment.rows)) {
            // The mark is only ever set here: removing the card row later does not clear it. Rows
            // without a positive amount do not count as a card payment.
            if (!item.fpa_codigo.trimmed().isEmpty() && item.amount > Money() && IsCardMethod(ctx, item.fpa_codigo))
                sale.payment.cardTicked = true;
        }
    }
    // Cleared only after the received amount has passed its check; PrintPosSale stops and waits as
    // long as this flag is set after the save.
    state.paymentPanelPending = false;
    return state.paymentPanelFromPrint ? PaymentPanelNext::PrintFlow : PaymentPanelNext::Save;
}

void CancelPaymentPanel(PosSale& sale, PosFormState& state)
{
    state.paymentPanelPending = true;
    sale.payment.rows.clear();
}

void CheckFinancingMayOpen(const PosSale& sale)
{
    if (!sale.header.saleDate.isValid())
        throw Refusal(QStringLiteral("Debe especificar una fecha.!")).withFocus(QStringLiteral("editfac_fecha"));
    if (sale.totals.total <= Money())
        throw Refusal(QStringLiteral("No existe ningun monto a ser desglosado.!"));
}

void SetCardApproval(SessionContext ctx, PosSale& sale, int row, const QString& cardNumber,
                     const QString& approval)
{
    // Works on a copy, written back only after the approval check has passed, so a refusal leaves
    // the row's earlier card digits and approval in place.
    PaymentItem approved = RowOf(sale, row);
    approved.cardNumber = CardNumberKept(cardNumber);
    approved.approvalNumber = approval.trimmed();
    bool isNumber = false;
    // A blank or non-numeric sale number goes into the invoice key as 0.
    const qint64 number = sale.header.saleNumber.trimmed().toLongLong(&isNumber);
    CheckPaymentApproval(ctx, approved, InvoiceKey{sale.header.documentType.trimmed(), isNumber ? number : 0});
    sale.payment.rows[row] = approved;
}

}  // namespace quorbit
