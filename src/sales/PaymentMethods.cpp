/*
 * Fills, checks and totals the rows that split a sale's amount over payment methods.
 * OpeningBreakdown supplies the starting rows; the Leave functions then correct a row in place as
 * its cell is left, and set what later steps read: bankRequired decides whether a bank and account
 * are demanded, exchangeRate feeds BreakdownTotal. Refusals are thrown with a focus taken from one
 * table of column names, so the screen can turn the focus back into a column. No state is kept
 * here between calls: company, location and company currency come from the session, everything
 * else from the arguments.
 */
#include "sales/PaymentMethods.h"

#include "platform/Database.h"
#include "platform/Prompt.h"
#include "platform/TypedNumber.h"
#include "session/CodeLookups.h"
#include "cash/DrawerMovements.h"
#include "session/Session.h"

namespace quorbit {

namespace {

// Money counts in ten-thousandths here, so 2000 units make 0.20. The margin absorbs what is lost
// when an amount is rounded to cents in another currency: 1,000.00 at rate 58 becomes 17.24, which
// multiplies back to 999.92.
const Money kBreakdownTolerance = Money::fromUnits(2000);  // 0.20
// The dialog's box of the amount received.
const QString kReceivedBox = QStringLiteral("editValorPagado");

// A blank currency counts as the company's. Both sides are trimmed, so padded codes still compare
// equal in BreakdownTotal.
QString CompanyCurrencyOr(SessionContext ctx, const QString& currency)
{
    const QString trimmed = currency.trimmed();
    return trimmed.isEmpty() ? ctx.session.CompanyCurrency.trimmed() : trimmed;
}

// A null column comes back as empty text, so it equals neither "N" nor a deposit or transfer mark:
// a method with no flag set is accepted and asks for no bank.
QString Flag(const LookupResult& found, const char* column)
{
    return found.value(QString::fromLatin1(column)).toString().trimmed();
}

// A refusal that puts the cursor in `column`.
Refusal RefusalIn(const QString& text, PaymentColumn column)
{
    // The refusal is only built here; the caller has to throw it.
    return Refusal(text).withFocus(PaymentColumnFocus(column));
}

// Both directions of the focus translation search this table, so the order of its rows is free,
// but a column and a field may each appear once. A column added to PaymentColumn without a row
// here would give refusals an empty focus.
const struct {
    PaymentColumn column;
    const char* field;
} kPaymentColumnFields[] = {
    {PayMethod, "fpa_codigo"},
    {PayDescription, "fpa_descripcion"},
    {PayAmount, "fpa_monto"},
    {PayCard, "fpa_numero_tarjeta"},
    {PayApproval, "fpa_numero_aprobacion"},
    {PayCurrency, "mon_codigo"},
    {PayRate, "mon_tasa"},
    {PayBank, "ban_codigo"},
    {PayAccount, "cta_numero"},
    {PayChargePercent, "fpa_porciento_cargo"},
    {PayItbisPercent, "fpa_porciento_itbis"},
    {PayBankMarker, "fpa_deposito_transferencia"},
};

}  // namespace

QString PaymentColumnFocus(PaymentColumn column)
{
    for (const auto& c : kPaymentColumnFields) {
        if (c.column == column)
            return QString::fromLatin1(c.field);
    }
    return QString();
}

std::optional<PaymentColumn> PaymentColumnOfFocus(const QString& focus)
{
    for (const auto& c : kPaymentColumnFields) {
        if (focus == QLatin1String(c.field))
            return c.column;
    }
    return std::nullopt;
}

// Upper and lower case are both accepted. The answer is stored in PaymentItem::bankRequired, so
// the row checks need no further lookup.
bool PaymentMethodNeedsBank(const LookupResult& method)
{
    const QString kind = Flag(method, "fpa_deposito_transferencia").toLower();
    return kind == QLatin1String("d") || kind == QLatin1String("t");
}

// Separators are dropped before the cut, so "1234-5678-9012-3456" gives "3456". With fewer than
// four digits, all of them are returned, and a text without digits gives an empty one.
QString CardNumberKept(const QString& cardNumber)
{
    QString digits;
    for (const QChar c : cardNumber) {
        if (c.isDigit())
            digits += c;
    }
    return digits.right(4);
}

QString PaymentAmountText(Money amount) { return amount.toText(2); }

// Two decimals are for display: 58.1234 shows as 58.12, while the item's exchangeRate keeps its
// full value. Reading the rate back from this text would lose the rest.
QString PaymentRateText(double rate) { return Money::fromDouble(rate, Rounding::TiesToEven()).toText(2); }

QString PaymentPercentText(double percent) { return Money::fromDouble(percent, Rounding::TiesToEven()).toText(2); }

Money PaymentCellAmount(const QString& text, const QString& focus)
{
    return TypedAmount(text, focus);
}

PaymentBreakdown OpeningBreakdown(SessionContext ctx, const PaymentTerms& terms, const Money& netTotal)
{
    const Session& s = ctx.session;
    PaymentBreakdown breakdown;
    // Set before the saved payments are looked at, so it is the net total on both return paths,
    // whatever the saved rows add up to.
    breakdown.amountReceived = netTotal;

    const InvoiceKey& key = terms.sale;
    const QList<Row> saved = ctx.db.rows(
        "SELECT * FROM facturas_formas_pago WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
        "AND fac_codigo = ? AND COALESCE(fpa_estado, '') NOT IN ('N', 'R') ORDER BY fpa_item",
        {s.CurrentCompany, s.CurrentLocation, key.tdo_codigo, key.fac_codigo});
    // The percentages, currency and rate are taken from the saved row, not from the method's
    // present settings, so reopening a sale shows what was stored. Only the description and the
    // bank requirement are looked up again.
    for (const Row& row : saved) {
        PaymentItem item;
        item.fpa_codigo = row.text("fpa_codigo").trimmed().toUpper();
        const LookupResult method = FindPaymentMethod(ctx, item.fpa_codigo, true);
        item.description = method.text;
        item.bankRequired = PaymentMethodNeedsBank(method);
        item.amount = row.money("fpa_monto");
        item.cardNumber = row.text("fpa_numero_tarjeta");
        item.approvalNumber = row.text("fpa_numero_aprobacion");
        item.ban_codigo = row.text("ban_codigo");
        item.cta_numero = row.text("cta_numero");
        item.mon_codigo = row.text("mon_codigo");
        item.exchangeRate = row.number("mon_tasa");
        item.chargePercent = row.number("fpa_porciento_cargo");
        item.chargeItbisPercent = row.number("fpa_porciento_itbis");
        breakdown.items << item;
    }
    if (!breakdown.items.isEmpty())
        return breakdown;

    // No saved payment: the default method pays the whole net total.
    PaymentItem item;
    item.fpa_codigo = CompanyCashForm(ctx);
    // Without a default method the row still opens with the amount but no code, and
    // CheckPaymentRowComplete refuses it until one is entered.
    if (!item.fpa_codigo.isEmpty())
        item.description = FindPaymentMethod(ctx, item.fpa_codigo, true).text;
    item.amount = netTotal;
    const QString invoiceCurrency = terms.currency.trimmed();
    // The net total is in the company's currency and the row in the sale's: 5,800.00 at rate 58
    // opens as 100.00, which BreakdownTotal multiplies back to 5,800.00. A rate of 0 or less skips
    // the division and leaves the amount as it is.
    if (!invoiceCurrency.isEmpty() && invoiceCurrency != s.CompanyCurrency.trimmed() && terms.rate > 0)
        item.amount = netTotal.times(1.0 / terms.rate, Rounding::RoundTo2Decimals());
    item.mon_codigo = invoiceCurrency;
    item.exchangeRate = terms.rate;
    breakdown.items << item;
    return breakdown;
}

void LeavePaymentMethod(SessionContext ctx, PaymentItem& item, bool checksPrintType)
{
    item.fpa_codigo = item.fpa_codigo.trimmed().toUpper();
    if (item.fpa_codigo.isEmpty())
        return;
    const LookupResult method = FindPaymentMethod(ctx, item.fpa_codigo, false);
    // Always throws, so the code after a call to it runs only for an accepted method. The code,
    // description and bank mark are emptied first because the caller keeps the item by reference
    // and shows it after the refusal.
    auto refuse = [&](const QString& text) {
        item.fpa_codigo.clear();
        item.description.clear();
        item.bankRequired = false;
        throw RefusalIn(text, PayMethod);
    };
    if (!method.found())
        refuse(QStringLiteral("Forma de Pago no encontrada. Por favor verifique."));
    // Filled in before the print-type checks; a refusal there clears both again.
    item.description = method.text;
    item.bankRequired = PaymentMethodNeedsBank(method);
    // A blank print type is not "adm", so such a location is held to the fiscal flag.
    const bool adm = ctx.session.LocationPrintType.trimmed().toLower() == QLatin1String("adm");
    if (checksPrintType && adm && Flag(method, "fpa_ind_adm").toUpper() == QLatin1String("N"))
        refuse(QStringLiteral("STOP!!! Esta forma de pago no es válidad. Por favor, revise y trate nuevamente."));
    if (checksPrintType && !adm && Flag(method, "fpa_ind_fiscal").toUpper() == QLatin1String("N"))
        refuse(QStringLiteral("STOP!!! No puede usar esa forma de pago en esta localidad."));
    // Reached only once the method is accepted, so a refused one leaves the row's percentages and
    // currency untouched.
    item.chargePercent = method.value(QStringLiteral("fpa_porciento_cargo")).toDouble();
    item.chargeItbisPercent = method.value(QStringLiteral("fpa_porciento_itbis")).toDouble();
    // A currency already on the row is kept along with its rate; changing the method does not
    // reset them.
    if (item.mon_codigo.trimmed().isEmpty()) {
        item.mon_codigo = ctx.session.CompanyCurrency;
        item.exchangeRate = 1;
    }
}

void LeavePaymentCurrency(SessionContext ctx, PaymentItem& item, QDate invoiceDate)
{
    const QString currency = item.mon_codigo.trimmed();
    if (currency.isEmpty())
        return;
    if (!FindCurrency(ctx, currency).found())
        throw RefusalIn(QStringLiteral("Moneda no encontrada."), PayCurrency);
    const QString company = ctx.session.CompanyCurrency.trimmed();
    // Settled before the rate lookup, so the company's own currency needs no stored rate.
    if (currency == company) {
        item.exchangeRate = 1;
        return;
    }
    // The result must be company currency per unit of the row's currency, since BreakdownTotal
    // multiplies by it. An inverse pair holding 0.02 becomes 50. A rate of 0 is passed on as 0
    // rather than divided by.
    const ExchangeRate rate = GetExchangeRate(ctx, currency, company, invoiceDate);
    // An inverse pair holds the company currency's value in the row's currency.
    item.exchangeRate = rate.inverse() && rate.rate != 0 ? 1.0 / rate.rate : rate.rate;
}

std::optional<CardApprovalUse> FindCardApprovalUse(SessionContext ctx, const QString& card, const QString& approval,
                                                   const InvoiceKey& exclude)
{
    // Without this, a blank approval would be searched for as if it were a real number.
    if (approval.trimmed().isEmpty())
        return std::nullopt;
    const Session& s = ctx.session;
    QString filter = QStringLiteral(" WHERE cia_codigo = ? AND fpa_numero_aprobacion = ?");
    QVariantList params{s.CurrentCompany, approval.trimmed()};
    // With a card number, the same approval on another card does not count as a use. The number is
    // compared as given, apart from trimming, so it must be in the form the payment rows store.
    if (!card.trimmed().isEmpty()) {
        filter += QStringLiteral(" AND fpa_numero_tarjeta = ?");
        params << card.trimmed();
    }
    filter += QStringLiteral(" AND COALESCE(fpa_estado, '') <> 'R'");

    // Copied before the exclusion is added, because the receipts query reuses the plain filter and
    // its parameters. Each added condition must append its values in the same order as its
    // placeholders.
    QVariantList invoiceParams = params;
    QString invoiceFilter = filter;
    if (!exclude.isEmpty()) {
        invoiceFilter += QStringLiteral(" AND NOT (loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?)");
        invoiceParams << s.CurrentLocation << exclude.tdo_codigo << exclude.fac_codigo;
    }
    Database& db = ctx.db;
    const QString invoices = db.dialect().selectFirst(
        "tdo_codigo, fac_codigo AS trs_numero FROM facturas_formas_pago" + invoiceFilter, 1);
    // Receipts are searched only when no invoice matches, so an invoice is the one reported when
    // both carry the approval.
    if (const auto found = db.row(invoices, invoiceParams))
        return CardApprovalUse{found->text("tdo_codigo").trimmed(), found->integer("trs_numero")};
    const QString receipts = db.dialect().selectFirst(
        "tdo_codigo, cxc_codigo AS trs_numero FROM transacciones_cxc_formas_pago" + filter, 1);
    if (const auto found = db.row(receipts, params))
        return CardApprovalUse{found->text("tdo_codigo").trimmed(), found->integer("trs_numero")};
    return std::nullopt;
}

bool CardApprovalAlreadyUsed(SessionContext ctx, const QString& card, const QString& approval)
{
    return FindCardApprovalUse(ctx, card, approval).has_value();
}

void CheckPaymentApproval(SessionContext ctx, const PaymentItem& item, const InvoiceKey& onScreen)
{
    // Passing the sale on screen keeps its own saved payments from being reported as duplicates
    // when it is reopened.
    if (const auto use = FindCardApprovalUse(ctx, item.cardNumber, item.approvalNumber, onScreen))
        throw RefusalIn(QStringLiteral("STOP!!! Esta aprobacion ya existe para la siguiente transacción: ") +
                            use->tdo_codigo + QLatin1Char('-') + QString::number(use->number),
                        PayApproval);
}

QString LeavePaymentBank(SessionContext ctx, PaymentItem& item)
{
    if (item.ban_codigo.trimmed().isEmpty())
        return {};
    const LookupResult bank = FindBank(ctx, item.ban_codigo.trimmed(), false);
    if (!bank.found()) {
        item.ban_codigo.clear();
        throw RefusalIn(QStringLiteral("Este banco no existe. Por favor, revise y trate nuevamente."), PayBank);
    }
    return bank.text;
}

QString LeavePaymentAccount(SessionContext ctx, PaymentItem& item)
{
    if (item.cta_numero.trimmed().isEmpty())
        return {};
    // The account is looked up within the row's bank, so the bank has to be settled first. The
    // same account number under another bank is not accepted.
    const LookupResult account = FindBankAccount(ctx, item.ban_codigo.trimmed(), item.cta_numero.trimmed(), false);
    if (!account.found()) {
        item.cta_numero.clear();
        throw RefusalIn(
            QStringLiteral("Esta cuenta no existe para este banco. Por favor, revise y trate nuevamente."), PayAccount);
    }
    return account.text;
}

// The order of the tests decides where the cursor lands when several cells are wrong: method,
// amount, currency, then bank before account.
void CheckPaymentRowComplete(const PaymentItem& item)
{
    if (item.fpa_codigo.trimmed().isEmpty())
        throw RefusalIn(QStringLiteral("Debe especificar un Forma de Pago"), PayMethod);
    if (item.amount <= Money())
        throw RefusalIn(QStringLiteral("Debe especificar una Monto."), PayAmount);
    if (item.mon_codigo.trimmed().isEmpty())
        throw RefusalIn(QStringLiteral("Debe especificar una moneda."), PayCurrency);
    if (item.bankRequired && (item.ban_codigo.trimmed().isEmpty() || item.cta_numero.trimmed().isEmpty()))
        throw RefusalIn(QStringLiteral("Antes de continuar, debe digitar un banco y una cuenta de banco."),
                        item.ban_codigo.trimmed().isEmpty() ? PayBank : PayAccount);
}

Money BreakdownTotal(SessionContext ctx, const QList<PaymentItem>& items, const PaymentTerms& terms,
                     BreakdownRows rows)
{
    const QString invoiceCurrency = CompanyCurrencyOr(ctx, terms.currency);
    // Keeps the division below from dividing by 0 when the sale carries no rate.
    const double invoiceRate = terms.rate > 0 ? terms.rate : 1;
    Money total;
    for (const PaymentItem& item : items) {
        // Zero and negative amounts are left out, so a negative row cannot lower the total.
        if (item.amount <= Money())
            continue;
        if (rows == BreakdownRows::WithMethodAndAmount && item.fpa_codigo.trimmed().isEmpty())
            continue;
        const QString currency = CompanyCurrencyOr(ctx, item.mon_codigo);
        // A row without a currency is in the company's, at 1 (as the save stores it).
        const double rate = item.mon_codigo.trimmed().isEmpty() ? 1.0 : item.exchangeRate;
        bool divide = false;
        // The pair is looked up only to learn its direction; the figures used are the sale's rate
        // or the row's own, not the rate the lookup returns.
        if (currency != invoiceCurrency)
            divide = GetExchangeRate(ctx, currency, invoiceCurrency, terms.date).inverse();
        total += divide ? item.amount.times(1.0 / invoiceRate, Rounding::TiesToEven())
                        : item.amount.times(rate, Rounding::TiesToEven());
    }
    return total;
}

void CheckBreakdownTotal(const Money& total, const Money& invoiceAmount)
{
    // The difference counts in both directions and exactly 0.20 still passes: against 1,000.00, a
    // total of 999.80 is accepted and 999.79 refused.
    if ((total - invoiceAmount).abs() > kBreakdownTolerance)
        throw RefusalIn(QStringLiteral("El monto Desglosado debe ser igual al Monto de la Factura."), PayAmount);
}

void CheckAmountReceived(const Money& received, const Money& invoiceAmount)
{
    // This box lies outside the grid, so its focus is set directly and PaymentColumnOfFocus finds
    // no column for it.
    if (received <= Money())
        throw Refusal(QStringLiteral("Debe especificar un valor pagado.")).withFocus(kReceivedBox);
    if (received < invoiceAmount)
        throw Refusal(QStringLiteral("El valor pagado no puede ser menor que el monto de la factura."))
            .withFocus(kReceivedBox);
}

void CheckReceivedInCents(const Money& received)
{
    // Compares the amount with its own rounding: 100.50 is unchanged and passes, while 100.505
    // differs and is refused.
    if (received != received.roundTo2Decimals())
        throw Refusal(QStringLiteral("El monto recibido no puede tener más de dos decimales.")).withFocus(kReceivedBox);
}

QString BreakdownRowsFault(const QList<PaymentItem>& items)
{
    QString fault;
    for (const PaymentItem& item : items) {
        // A row gives one message at most, the missing method taking precedence over the bank.
        // Later rows overwrite earlier ones, which is why the last faulty row is the one told.
        if (item.fpa_codigo.trimmed().isEmpty() && item.amount > Money())
            fault = QStringLiteral("STOP!!! Por favor, revise la forma de pago y el monto antes de continuar.");
        else if (item.bankRequired && (item.ban_codigo.trimmed().isEmpty() || item.cta_numero.trimmed().isEmpty()))
            fault = QStringLiteral("STOP!!! Por favor, revise el banco y la cuenta de banco antes de continuar.");
    }
    return fault;
}

Money ChangeDue(const Money& received, const Money& invoiceAmount)
{
    // Negative when less than the invoice amount was received: 900.00 against 950.00 gives -50.00.
    // CheckAmountReceived refuses such an amount.
    return received > Money() ? received - invoiceAmount : Money();
}

void CheckBreakdownAccepted(const QList<PaymentItem>& items, const Money& received, const Money& invoiceAmount)
{
    // Runs first, so a wrong received amount is told before any faulty row. The rows' total and
    // the received amount's decimals are not tested here; CheckBreakdownTotal and
    // CheckReceivedInCents do that.
    CheckAmountReceived(received, invoiceAmount);
    if (!BreakdownRowsFault(items).isEmpty())
        throw RefusalIn(QStringLiteral("STOP!!! Revise la forma de pago digitada."), PayMethod);
}

}  // namespace quorbit
