/*
 * Applies a customer's advances to a sale, one grid cell at a time. The checks for leaving a
 * location, type, number or amount cell work on the same list of rows, and a failed check throws a
 * refusal that names the field to focus. The number check does most of the work: it reads the
 * document, asks InstalmentOwedNowAt what it still holds, and fills the row's number, maximum and
 * amount. The amount check then relies on that maximum, so the number has to be accepted first.
 * AdvancesCappedAtTotal fits the finished list to the sale's total.
 */
#include "sales/InvoiceAdvances.h"

#include "platform/TypedNumber.h"
#include "sales/InstalmentOwed.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/ModuleParameters.h"

namespace quorbit {

namespace {

// The row being worked on; rows the grid shows but the list does not hold yet
// are added empty.
AppliedAdvance& RowOf(QList<AppliedAdvance>& advances, int row)
{
    // Asking for row 2 of an empty list adds three rows. The reference returned points into the
    // list, so it must not be used after the list grows again.
    while (advances.size() <= row)
        advances << AppliedAdvance();
    return advances[row];
}

// What the other rows of the grid already apply.
Money AppliedByOtherRows(const QList<AppliedAdvance>& advances, int row)
{
    // The row being edited is left out so that its old amount does not reduce the room for its new
    // one.
    Money sum;
    for (int r = 0; r < advances.size(); ++r)
        if (r != row)
            sum += advances.at(r).amount;
    return sum;
}

// Only a blank location is replaced, so an advance held at another location keeps its own code.
void FillLocation(SessionContext ctx, AppliedAdvance& advance)
{
    if (advance.loc_codigo.trimmed().isEmpty())
        advance.loc_codigo = ctx.session.CurrentLocation;
}

const QString kTotalCovered = QStringLiteral("Los anticipos aplicados ya cubren el total facturado.");

// A refusal that puts the cursor in `column`.
Refusal RefusalIn(const QString& text, AdvanceColumn column)
{
    return Refusal(text).withFocus(AdvanceColumnFocus(column));
}

// One table serves both directions, so a field name given by AdvanceColumnFocus leads back to the
// same column in AdvanceColumnOfFocus.
const struct {
    AdvanceColumn column;
    const char* field;
} kAdvanceColumnFields[] = {
    {AdvLocation, "loc_codigo"},
    {AdvType, "tdo_codigo"},
    {AdvNumber, "cxc_codigo"},
    {AdvAmount, "ana_monto"},
    {AdvMaximum, "cxc_pendiente"},
};

}  // namespace

QString AdvanceColumnFocus(AdvanceColumn column)
{
    for (const auto& c : kAdvanceColumnFields) {
        if (c.column == column)
            return QString::fromLatin1(c.field);
    }
    return QString();
}

std::optional<AdvanceColumn> AdvanceColumnOfFocus(const QString& focus)
{
    for (const auto& c : kAdvanceColumnFields) {
        if (focus == QLatin1String(c.field))
            return c.column;
    }
    return std::nullopt;
}

QString AdvanceAmountText(Money amount) { return amount.toText(2); }

QString AdvanceOfAnotherCurrency(const QString& companyCurrency, const QString& type, qint64 number,
                                 const QString& advanceCurrency, const QString& saleCurrency)
{
    // Both sides pass through the same default before they are compared: a blank advance currency
    // matches a sale written in the company's currency, and two blanks match each other. Codes are
    // trimmed but compared with their letter case.
    const auto codeOf = [&](const QString& currency) {
        const QString code = currency.trimmed();
        return code.isEmpty() ? companyCurrency.trimmed() : code;
    };
    const QString advance = codeOf(advanceCurrency);
    const QString sale = codeOf(saleCurrency);
    if (advance == sale)
        return QString();
    return QStringLiteral("STOP!!! El anticipo %1-%2 es en %3 y la factura en %4.")
        .arg(type.trimmed(), QString::number(number), advance, sale);
}

void CheckAdvancesMayOpen(Money invoiceTotal)
{
    if (invoiceTotal <= Money())
        throw Refusal(QStringLiteral("STOP!!! No puede continuar si el total facturado es cero(0)"));
}

void ProposeFirstAdvance(SessionContext ctx, QList<AppliedAdvance>& advances)
{
    const auto parameters = OpenModuleParameters(ctx, QStringLiteral("CXC"));
    // RowOf creates the first row when the list is empty, so the proposal has somewhere to go.
    AppliedAdvance& first = RowOf(advances, 0);
    if (!first.loc_codigo.trimmed().isEmpty())
        return;
    first.loc_codigo = ctx.session.CurrentLocation;
    // Without the receivables parameters the type stays blank and the user has to type it.
    first.tdo_codigo = parameters ? parameters->text(QStringLiteral("tdo_recibos_cr")).trimmed() : QString();
}

bool IsAdvanceDocumentType(SessionContext ctx, const QString& documentType)
{
    // A code that finds no document type counts as no advance, so callers need no separate check
    // that it exists.
    const LookupResult type = FindDocumentType(ctx, documentType);
    if (!type.row)
        return false;
    return type.row->text(QStringLiteral("tdo_tipo")).trimmed() == QLatin1String("FT") &&
           type.row->text(QStringLiteral("tdo_debito_credito")).trimmed() == QLatin1String("C");
}

void CheckAdvanceLocationLeave(Tfdatamodulo& dm, QList<AppliedAdvance>& advances, int row)
{
    // A blank location passes here because the type and number checks fill in the current one.
    const QString location = RowOf(advances, row).loc_codigo.trimmed();
    if (location.isEmpty())
        return;
    if (!FindLocation(dm, location, true).found())
        throw RefusalIn(QStringLiteral("Localidad no encontrada."), AdvLocation);
}

void CheckAdvanceTypeLeave(SessionContext ctx, QList<AppliedAdvance>& advances, int row)
{
    AppliedAdvance& advance = RowOf(advances, row);
    const QString type = advance.tdo_codigo.trimmed().toUpper();
    if (type.isEmpty())
        return;
    FillLocation(ctx, advance);
    advance.tdo_codigo = type;
    if (!IsAdvanceDocumentType(ctx, type))
        throw RefusalIn(QStringLiteral("Este tipo de documento no es de tipo anticipo."), AdvType);
}

// The checks run from the document itself (exists, customer, state, currency) to what it holds and
// the room left in the sale. The number, maximum and amount are written only after the last of
// them, so a refused number leaves those three as they were.
void CheckAdvanceNumberLeave(SessionContext ctx, const QString& customerCode, QList<AppliedAdvance>& advances,
                             int row, const QString& typedNumber, Money invoiceTotal,
                             Qt::CaseSensitivity customerCase, const QString& savingType, qint64 savingNumber,
                             const QString& saleCurrency)
{
    const QString typed = typedNumber.trimmed();
    if (typed.isEmpty())
        return;
    AppliedAdvance& advance = RowOf(advances, row);
    FillLocation(ctx, advance);
    if (advance.tdo_codigo.trimmed().isEmpty())
        throw RefusalIn(QStringLiteral("Debe especificar un tipo."), AdvType);

    // Text that is not a whole number skips the query and leaves the document empty, so it gets
    // the same refusal as a number that is not on file.
    bool isNumber = false;
    const qint64 number = typed.toLongLong(&isNumber);
    std::optional<Row> document;
    // A document can have several item rows; the first by cxc_item supplies the customer, state
    // and currency. What the document holds is read further down for the whole document, through
    // the blank instalment.
    if (isNumber)
        document = ctx.db.row(
            ctx.db.dialect().selectFirst(QStringLiteral("clt_codigo, cxc_estado, cxc_balance, mon_codigo "
                                                        "FROM transacciones_cxc "
                                                        "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                                                        "AND cxc_codigo = ? ORDER BY cxc_item"),
                                         1),
            {ctx.session.CurrentCompany, advance.loc_codigo.trimmed(), advance.tdo_codigo.trimmed(), number});
    if (!document)
        throw RefusalIn(QStringLiteral("Este documento no existe."), AdvNumber);
    if (document->text(QStringLiteral("clt_codigo")).trimmed().compare(customerCode.trimmed(), customerCase) != 0)
        throw RefusalIn(QStringLiteral("Este documento no pertenece al cliente seleccionado en la factura."),
                        AdvNumber);
    if (document->text(QStringLiteral("cxc_estado")).trimmed() != QLatin1String("A"))
        throw RefusalIn(QStringLiteral("Este documento no esta actualizado."), AdvNumber);
    const QString otherCurrency =
        AdvanceOfAnotherCurrency(ctx.session.CompanyCurrency, advance.tdo_codigo, number,
                                 document->text(QStringLiteral("mon_codigo")), saleCurrency);
    if (!otherCurrency.isEmpty())
        throw RefusalIn(otherCurrency, AdvNumber);
    // What the advance holds now: its balance less what other pending documents take
    // of it, the figure the save checks.
    const Money balance = InstalmentOwedNowAt(ctx, advance.loc_codigo, advance.tdo_codigo, number, QString(),
                                              savingType, savingNumber);
    if (balance <= Money())
        throw RefusalIn(QStringLiteral("Este documento no tiene balance pendiente por aplicar."), AdvNumber);
    // One document's balance is applied once: a second row would apply it again.
    for (int r = 0; r < advances.size(); ++r) {
        // Location, type and number together identify a document, so the same number under another
        // type or location is a different advance.
        const AppliedAdvance& other = advances.at(r);
        if (r != row && other.cxc_codigo == number && other.loc_codigo.trimmed() == advance.loc_codigo.trimmed() &&
            other.tdo_codigo.trimmed() == advance.tdo_codigo.trimmed())
            throw RefusalIn(QStringLiteral("Este documento ya esta aplicado en la factura."), AdvNumber);
    }
    // The applied total never exceeds the invoice total: each row takes at most what
    // the other rows leave of it.
    const Money room = invoiceTotal - AppliedByOtherRows(advances, row);
    // This has to be refused here, since otherwise the row would be given an amount of zero or
    // less.
    if (room <= Money())
        throw RefusalIn(kTotalCovered, AdvNumber);

    advance.cxc_codigo = number;
    // The maximum ignores the other rows while the amount respects them. With a balance of 500, an
    // invoice of 800 and 600 applied elsewhere, the maximum is 500 and the amount 200.
    advance.maximum = std::min(balance, invoiceTotal);
    advance.amount = std::min(balance, room);
}

void CheckAdvanceAmountLeave(QList<AppliedAdvance>& advances, int row, const QString& typedAmount,
                             Money invoiceTotal)
{
    // An emptied cell keeps the amount the row already had.
    if (typedAmount.trimmed().isEmpty())
        return;
    AppliedAdvance& advance = RowOf(advances, row);
    const std::optional<Money> typed = TypedAmountIfNumber(typedAmount);
    if (!typed || *typed <= Money())
        throw RefusalIn(QStringLiteral("Monto no valido."), AdvAmount);
    // Rounding comes before the comparisons, so the limits are tested against the figure that
    // would be stored.
    const Money amount = typed->roundTo2Decimals();
    if (amount > advance.maximum)
        throw RefusalIn(QStringLiteral("Este monto no puede ser mayor que el balance pendiente del documento."),
                        AdvAmount);
    const Money room = invoiceTotal - AppliedByOtherRows(advances, row);
    if (room <= Money())
        throw RefusalIn(kTotalCovered, AdvAmount);
    // Going over the document's maximum is refused, but going over the room left is only lowered:
    // with a maximum of 500 and room for 200, typing 300 stores 200 and typing 600 is refused.
    advance.amount = std::min(amount, room);
}

QList<AppliedAdvance> AdvancesCappedAtTotal(const QList<AppliedAdvance>& advances, Money invoiceTotal)
{
    QList<AppliedAdvance> capped;
    // Rows are served in list order from what is left. With a total of 100, advances of 70 and 50
    // become 70 and 30, and a third would get 0. A negative total counts as zero, so no row keeps
    // a positive amount.
    Money left = std::max(invoiceTotal, Money());
    for (AppliedAdvance advance : advances) {
        // Amounts of zero or less pass through unchanged; subtracting a negative one would enlarge
        // what is left for the rows below.
        if (advance.amount > Money()) {
            advance.amount = std::min(advance.amount, left);
            left -= advance.amount;
        }
        advance.maximum = std::min(advance.maximum, std::max(invoiceTotal, Money()));
        capped << advance;
    }
    return capped;
}

Money AppliedAdvanceTotal(const QList<AppliedAdvance>& advances)
{
    Money total;
    for (const AppliedAdvance& advance : advances)
        total += advance.amount;
    return total;
}

void CheckAdvanceRowComplete(const QList<AppliedAdvance>& advances, int row)
{
    // Reading with value() gives a default row when the index is outside the list, so the list is
    // neither grown nor read out of bounds.
    const AppliedAdvance advance = advances.value(row);
    if (advance.tdo_codigo.trimmed().isEmpty())
        throw RefusalIn(QStringLiteral("Debe tipo de documento."), AdvType);
    // Zero marks a row whose number has not been accepted yet. The checks follow the grid's column
    // order, so the cursor goes to the first cell still to be filled.
    if (advance.cxc_codigo == 0)
        throw RefusalIn(QStringLiteral("Debe tipo de numero de documento."), AdvNumber);
    if (advance.amount <= Money())
        throw RefusalIn(QStringLiteral("Debe especificar un monto."), AdvAmount);
}

}  // namespace quorbit
