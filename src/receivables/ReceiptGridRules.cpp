/*
 * Applies the rules that run when a cell of a receipt's application grid is left, and keeps the
 * receipt's applied, net and pending amounts in step with its lines. ReceiptCellLeft picks the
 * rule by column: type and number settle the document, the instalment code loads balance, due
 * date, discounts and late fee, and the remaining rules work out fee, discount and capital from
 * those. Empty capital is proposed from the pending amount, which CapitalLeft then recomputes, so
 * the order of the cells matters. A rule refuses by throwing a Refusal; an authorisation prompt
 * the user declines ends in SilentAbort.
 */
#include "receivables/ReceiptGridRules.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "receivables/ReceivableLedger.h"
#include "receivables/SalesAgreements.h"

#include <QHash>
#include <optional>

namespace quorbit {

namespace {

// A refusal that sends the grid's cursor to a column.
Refusal RefusalAt(const QString& text, int column)
{
    Refusal refusal(text);
    refusal.withFocus(QString::number(column));
    return refusal;
}

// The document number of a line as typed; nothing when it is no whole number, so
// that such a number finds no row rather than reaching the database as text.
std::optional<qint64> DocumentNumber(const QString& typed)
{
    // The flag turns false for empty text, letters, decimals and numbers too large for 64 bits:
    // "12a" and "12.5" give nothing, while " 0012 " gives 12.
    bool whole = false;
    const qint64 number = typed.trimmed().toLongLong(&whole);
    if (!whole)
        return std::nullopt;
    return number;
}

// The pointer leads into the receipt's own list, so it holds only until a line is added or
// removed. A row outside the list gives null, which the callers test before using it.
ReceiptLine* LineAt(Receipt& receipt, int row)
{
    if (row < 0 || row >= receipt.lines.size())
        return nullptr;
    return &receipt.lines[row];
}

// Types compare without regard to case and numbers by value, so "fa" 0012 and "FA" 12 are one
// document. Two numbers that are not whole also compare equal, but the instalment check calls this
// only with a line whose number has already found its row.
bool SameDocument(const ReceiptLine& a, const ReceiptLine& b)
{
    return a.tdo_codigo.trimmed().compare(b.tdo_codigo.trimmed(), Qt::CaseInsensitive) == 0
           && DocumentNumber(a.cxc_codigo) == DocumentNumber(b.cxc_codigo);
}

// The grid takes no amount while the receipt's rate is not above 0.
void RequireRate(double rate, int column)
{
    if (rate <= 0)
        throw RefusalAt(QStringLiteral("Debe especificar una moneda."), column);
}

// "Pendiente Aplicar" in the document's currency: the amount divided by the receipt's
// rate, to cents.
Money AtReceiptRate(Money amount, double rate, int column)
{
    // The rate is checked before the division, so a rate of 0 ends in a refusal at the given
    // column. With 5,900.00 pending and a rate of 59 the result is 100.00.
    RequireRate(rate, column);
    return Money::fromDouble(amount.toDouble() / rate, Rounding::RoundTo2Decimals());
}

// "Aplicado": the late fee collected plus the capital applied over every line.
Money AppliedOverLines(const Receipt& receipt)
{
    // Discounts stay out of this sum: capital 90.00, capital discount 10.00 and late fee collected
    // 5.00 add 95.00, not 105.00.
    Money applied;
    for (const ReceiptLine& line : receipt.lines)
        applied += line.capital + line.lateFeeCollected;
    return applied;
}

// The separator keeps the three parts apart, so that company "1" with location "23" and company
// "12" with location "3" do not share a key.
QString OpenTypesKey(const SessionContext& ctx, const QString& customer)
{
    return ctx.session.CurrentCompany + QLatin1Char('\x1f') + ctx.session.CurrentLocation + QLatin1Char('\x1f')
           + customer;
}

}  // namespace

// Reads the open instalments only when nothing is kept yet or the company, location or customer
// has changed; otherwise the kept set answers without a query. The match is exact, so `type` must
// come trimmed and in the stored case; CheckReceiptLineType passes it trimmed and in capitals.
bool CustomerOpenTypes::has(const SessionContext& ctx, const QString& customer, const QString& type)
{
    if (!m_read || m_key != OpenTypesKey(ctx, customer))
        keep(ctx, customer, OpenTrsCliente(ctx, customer));
    return m_types.contains(type);
}

// Lets a caller that already holds the customer's open instalments fill the set and spare has()
// its query. The list must belong to this customer at the current company and location, because
// the key is built from them. An empty list counts as read too, so a customer with nothing open is
// not queried again for each line.
void CustomerOpenTypes::keep(const SessionContext& ctx, const QString& customer, const QList<OpenInstalment>& open)
{
    m_types.clear();
    for (const OpenInstalment& i : open)
        m_types.insert(i.tdo_codigo.trimmed());
    m_key = OpenTypesKey(ctx, customer);
    m_read = true;
}

// With an instalment code only that instalment's row counts; with a blank one the order by code
// decides which of the document's rows answers. A number that is not whole, or no row at all,
// gives an empty result, which the callers treat as nothing granted.
AuthorisedDiscount GetDesctoAutorizado(const SessionContext& ctx, const QString& customer, const QString& type,
                                       const QString& number, const QString& instalment)
{
    const std::optional<qint64> documentNumber = DocumentNumber(number);
    if (!documentNumber)
        return {};
    QString sql = QStringLiteral("SELECT tcd_monto_descuento, tcd_descuento_cargo FROM transacciones_cxc_descuento "
                                 "WHERE cia_codigo = ? AND loc_codigo = ? AND clt_codigo = ? AND tdo_codigo = ? "
                                 "AND cxc_codigo = ?");
    QVariantList params{ctx.session.CurrentCompany, ctx.session.CurrentLocation, customer, type.trimmed(),
                        *documentNumber};
    if (!instalment.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND pag_codigo = ?");
        params << instalment.trimmed();
    }
    sql += QStringLiteral(" ORDER BY pag_codigo");
    const std::optional<Row> row = ctx.db.row(sql, params);
    if (!row)
        return {};
    return {row->money(QStringLiteral("tcd_monto_descuento")), row->money(QStringLiteral("tcd_descuento_cargo"))};
}

// A blank type passes untouched. Otherwise the type must exist in the company, affect receivables,
// not be of class DV and have something open for this customer, tested in that order so that the
// message names the first reason that applies.
void CheckReceiptLineType(const ReceiptGridContext& grid, ReceiptLine& line)
{
    const QString type = line.tdo_codigo.trimmed().toUpper();
    if (type.isEmpty())
        return;
    const std::optional<Row> found =
        grid.ctx.db.row(QStringLiteral("SELECT tdo_tipo, tdo_afecta_cxc FROM tipos_documentos "
                                       "WHERE cia_codigo = ? AND tdo_codigo = ?"),
                        {grid.ctx.session.CurrentCompany, type});
    if (!found)
        throw RefusalAt(QStringLiteral("Documento no encontrado. Por favor verifique."), ColType);
    if (found->text(QStringLiteral("tdo_afecta_cxc")).trimmed() != u"S")
        throw RefusalAt(QStringLiteral("Este documento no afecta CXC. Por favor verifique."), ColType);
    if (found->text(QStringLiteral("tdo_tipo")).trimmed() == u"DV")
        throw RefusalAt(QStringLiteral("Documento no válido. Por favor verifique."), ColType);
    bool open = false;
    // The kept set saves a query per line when the grid supplies one; without it the customer's
    // open instalments are read on each call.
    if (grid.openTypes) {
        open = grid.openTypes->has(grid.ctx, grid.customer.clt_codigo, type);
    } else {
        for (const OpenInstalment& i : OpenTrsCliente(grid.ctx, grid.customer.clt_codigo))
            open = open || i.tdo_codigo.trimmed() == type;
    }
    if (!open)
        throw RefusalAt(QStringLiteral("Documento no definido para este cliente. Por favor verifique."), ColType);
    // Stored only after every check has passed, so a refused line keeps the type as it was typed.
    line.tdo_codigo = type;
}

void CheckReceiptLineNumber(const ReceiptGridContext& grid, ReceiptLine& line)
{
    if (line.cxc_codigo.trimmed().isEmpty())
        return;
    if (line.tdo_codigo.trimmed().isEmpty())
        throw RefusalAt(QStringLiteral("Debe especificar un tipo."), ColNumber);
    // A number that is not whole skips the query and ends in the same refusal as a document the
    // customer does not have.
    const std::optional<qint64> number = DocumentNumber(line.cxc_codigo);
    std::optional<Row> document;
    if (number)
        document = grid.ctx.db.row(QStringLiteral("SELECT mon_codigo FROM transacciones_cxc "
                                                  "WHERE cia_codigo = ? AND loc_codigo = ? AND clt_codigo = ? "
                                                  "AND tdo_codigo = ? AND cxc_codigo = ? ORDER BY cxc_item"),
                                   {grid.ctx.session.CurrentCompany, grid.ctx.session.CurrentLocation,
                                    grid.customer.clt_codigo, line.tdo_codigo.trimmed(), *number});
    if (!document)
        throw RefusalAt(QStringLiteral("Transacción no definida para este cliente. Por favor verifique."), ColNumber);
    line.mon_codigo = document->text(QStringLiteral("mon_codigo"));
    // While no instalment is chosen, the line shows the discount granted on the document, or 0
    // when there is none. CheckReceiptLineInstalment replaces it later if the chosen instalment
    // has a grant of its own.
    if (grid.incomeReceipt() && line.pag_codigo.trimmed().isEmpty())
        line.capitalDiscount =
            GetDesctoAutorizado(grid.ctx, grid.customer.clt_codigo, line.tdo_codigo, line.cxc_codigo, QString()).capital;
}

// Fills the line from the stored instalment. Balance and due date are set before the discounts and
// the late fee because those are worked out from them, and the finished copy goes back to the grid
// in the last step.
void CheckReceiptLineInstalment(const ReceiptGridContext& grid, Receipt& receipt, int row)
{
    const ReceiptLine* current = LineAt(receipt, row);
    if (!current || current->pag_codigo.trimmed().isEmpty())
        return;
    if (current->cxc_codigo.trimmed().isEmpty())
        throw RefusalAt(QStringLiteral("Debe especificar un numero."), ColInstalment);
    // The line is worked on as a copy: a refusal leaves the grid's line as it was.
    ReceiptLine line = *current;
    const QString type = line.tdo_codigo.trimmed();
    const QString code = line.pag_codigo.trimmed();
    const std::optional<qint64> number = DocumentNumber(line.cxc_codigo);
    std::optional<Row> found;
    if (number)
        found = grid.ctx.db.row(
            QStringLiteral("SELECT t.cxc_balance, t.cxc_fecha_vence, t.cxc_mora_pendiente, tdo.tdo_afecta_pagares "
                           "FROM transacciones_cxc t "
                           "LEFT JOIN tipos_documentos tdo ON tdo.cia_codigo = t.cia_codigo "
                           "AND tdo.tdo_codigo = t.tdo_codigo "
                           "WHERE t.cia_codigo = ? AND t.loc_codigo = ? AND t.tdo_codigo = ? AND t.cxc_codigo = ? "
                           "AND t.pag_codigo = ? ORDER BY t.cxc_item"),
            {grid.ctx.session.CurrentCompany, grid.ctx.session.CurrentLocation, type, *number, code});
    if (!found)
        throw RefusalAt(QStringLiteral("Cuota o pagaré no definida para este documento. Por favor verifique."),
                        ColInstalment);
    if (found->text(QStringLiteral("tdo_afecta_pagares")).trimmed() != u"S")
        throw RefusalAt(QStringLiteral("Este tipo de documento no afecta pagaré. Por favor verifique."), ColInstalment);

    OpenInstalment instalment;
    instalment.tdo_codigo = type;
    instalment.cxc_codigo = *number;
    instalment.pag_codigo = code;
    instalment.clt_codigo = grid.customer.clt_codigo;
    instalment.cxc_balance = found->money(QStringLiteral("cxc_balance"));
    instalment.cxc_fecha_vence = found->date(QStringLiteral("cxc_fecha_vence"));
    instalment.cxc_mora_pendiente = found->money(QStringLiteral("cxc_mora_pendiente"));
    // The shared check knows nothing of the grid's columns, so its refusal is thrown again with
    // the same text and the column for the cursor.
    try {
        CheckInstalmentHasBalance(instalment.cxc_balance);
    } catch (const Refusal& refusal) {
        throw RefusalAt(refusal.text(), ColInstalment);
    }

    // An empty late fee first takes the instalment's stored one. If that is above 0, the
    // calculation at the end of this method is skipped, since it fills only an empty fee.
    if (grid.settings.baseOnLastPayment && line.lateFee <= Money())
        line.lateFee = instalment.cxc_mora_pendiente;
    line.balance = instalment.cxc_balance;
    line.fecha_vence = instalment.cxc_fecha_vence;

    if (grid.incomeReceipt()) {
        // Another line with the same instalment counts as a duplicate only when it carries capital
        // or a capital discount; one that has merely the code typed does not block this line.
        for (int i = 0; i < receipt.lines.size(); ++i) {
            const ReceiptLine& other = receipt.lines.at(i);
            if (i != row && SameDocument(other, line) && other.pag_codigo.trimmed() == code
                && other.capital + other.capitalDiscount > Money())
                throw RefusalAt(QStringLiteral("Esta cuota ya existe en este documento!!!"), ColInstalment);
        }
        const AuthorisedDiscount granted =
            GetDesctoAutorizado(grid.ctx, grid.customer.clt_codigo, type, line.cxc_codigo, code);
        // A granted discount replaces what the line holds, while a grant of 0 leaves it alone. The
        // prompt payment discount is tried only if the line still has no capital discount after
        // that.
        if (granted.capital > Money())
            line.capitalDiscount = granted.capital;
        if (granted.lateFee > Money())
            line.lateFeeDiscount = granted.lateFee;
        if (line.capitalDiscount <= Money())
            line.capitalDiscount = GridPromptPaymentDiscount(grid.settings, line.balance, line.fecha_vence,
                                                             grid.receiptDate, granted.capital > Money());
        // What the other lines of the receipt already pay on this document's instalments.
        QHash<QString, Money> appliedElsewhere;
        // Earlier instalments paid in this same receipt are not saved yet, so the order check gets
        // their amounts beside the stored unsettled instalments. Capital and discount both count:
        // 90.00 and 10.00 on an instalment settle 100.00 of it.
        for (int i = 0; i < receipt.lines.size(); ++i) {
            const ReceiptLine& other = receipt.lines.at(i);
            if (i != row && SameDocument(other, line))
                appliedElsewhere[other.pag_codigo.trimmed()] += other.capital + other.capitalDiscount;
        }
        try {
            CheckInstalmentOrder(code, UnsettledDocumentInstalments(grid.ctx, grid.customer.clt_codigo, type, *number),
                                 appliedElsewhere);
        } catch (const Refusal& refusal) {
            throw RefusalAt(refusal.text(), ColInstalment);
        }
    }

    // The date arrives as text; anything that is not a date in this form, an empty text included,
    // becomes an invalid QDate and is passed on as such.
    const QDate lastPayment =
        QDate::fromString(LastPaymentDate(grid.ctx, grid.customer.clt_codigo, 0, type, QString(), *number),
                          QStringLiteral("dd/MM/yyyy"));

    // Capital already on the line is kept. An empty one starts as the whole pending amount at the
    // receipt's rate and is not cut to the balance here; on the credit side CapitalLeft applies
    // that bound. The balance after shows the full balance until the capital cell is left.
    if (line.capital <= Money()) {
        line.capital = AtReceiptRate(receipt.pendingToApply, receipt.mon_tasa, ColInstalment);
        line.lateFeeCollected = Money();
        line.balanceAfter = instalment.cxc_balance;
    }

    // The grid charges a fee only past the base date plus the grace days; the fee shown
    // then carries the instalment's stored fee as well.
    const QDate base = LateFeeBaseDate(grid.settings, LateFeeView::ApplicationGrid, instalment, lastPayment);
    // The days must exceed the grace days, not just reach them: with 5 grace days and a base date
    // of 1 March, 6 March brings no fee and 7 March does. An invalid base or receipt date brings
    // none either.
    const bool late = grid.settings.chargeLateFees && !grid.customer.RelatedCustomerFlag && base.isValid()
                      && grid.receiptDate.isValid()
                      && double(base.daysTo(grid.receiptDate)) > grid.settings.lateFeeGraceDays;
    if (late && line.lateFee <= Money())
        line.lateFee = ShownLateFee(grid.settings, grid.customer, LateFeeView::ApplicationGrid, instalment,
                                    line.balance, lastPayment, grid.receiptDate);

    receipt.lines[row] = line;
}

// Spreads a pending amount that cannot cover the whole line, late fee first and capital with the
// rest. With a fee of 50.00, all of it collected, and a balance of 100.00, a pending 120.00 leaves
// 70.00 for capital; a pending 30.00 goes to the fee and leaves capital at 0. When the pending
// amount covers both, the line stays as it is.
void LateFeeLeft(Receipt& receipt, int row)
{
    ReceiptLine* line = LineAt(receipt, row);
    const Money pending = receipt.pendingToApply;
    if (!line || pending <= Money())
        return;
    if (pending < line->lateFee)
        line->lateFeeCollected = pending;
    if (pending < line->lateFeeCollected + line->balance)
        line->capital = pending - line->lateFeeCollected;
}

// A stored grant above 0 takes the place of the typed discount before anything is tested, so the
// user is not asked about an amount already authorised.
void LateFeeDiscountLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, Prompt& prompt)
{
    ReceiptLine* line = LineAt(receipt, row);
    if (!line)
        return;
    const AuthorisedDiscount granted =
        GetDesctoAutorizado(grid.ctx, grid.customer.clt_codigo, line->tdo_codigo, line->cxc_codigo, line->pag_codigo);
    if (granted.lateFee > Money())
        line->lateFeeDiscount = granted.lateFee;
    // The question comes up only if there is a fee to discount, the discount passes the user's
    // percent and it is above the grant.
    if (line->lateFee > Money()
        && DiscountNeedsAuthorisation(line->lateFeeDiscount, line->lateFee, grid.settings.userLateFeeDiscountPercent, {})
        && line->lateFeeDiscount > granted.lateFee) {
        // Declining clears the discount and its mark, then leaves before the collected fee is
        // worked out again. Accepting keeps the typed discount and marks the line with "S".
        if (!prompt.confirm(QStringLiteral("Descuento no autorizado. Desea enviar una solicitud de autorización?"))) {
            line->lateFeeDiscount = Money();
            line->authorisation = QStringLiteral("N");
            throw SilentAbort();
        }
        line->authorisation = QStringLiteral("S");
    }
    // Reached without any discount as well, in which case the whole fee is collected. A fee of
    // 50.00 with a discount of 10.00 collects 40.00, whatever LateFeeLeft had put there.
    line->lateFeeCollected = line->lateFee - line->lateFeeDiscount;
}

// Tests the discount first and proposes capital last, so that a discount refused or declined never
// leads to a proposed capital. A line without a capital discount is left alone.
void CapitalDiscountLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, Prompt& prompt)
{
    ReceiptLine* line = LineAt(receipt, row);
    if (!line || line->capitalDiscount <= Money())
        return;
    // Checked first, so that a receipt without a rate changes nothing on the line.
    if (line->capital <= Money())
        RequireRate(receipt.mon_tasa, ColCapitalDiscount);
    if (grid.settings.minimumInstalmentsForDiscount > 0) {
        try {
            // A document with too few instalments loses its discount before the refusal goes out,
            // so the cell does not keep an amount that may not be given.
            CheckDiscountInstalmentCount(
                grid.settings, DocumentInstalmentCodes(grid.ctx, grid.customer.clt_codigo, line->tdo_codigo,
                                                       line->cxc_codigo));
        } catch (const Refusal& refusal) {
            line->capitalDiscount = Money();
            throw RefusalAt(refusal.text(), ColCapitalDiscount);
        }
    }
    const AuthorisedDiscount granted =
        GetDesctoAutorizado(grid.ctx, grid.customer.clt_codigo, line->tdo_codigo, line->cxc_codigo, line->pag_codigo);
    if (!AcceptCapitalDiscount(*line, grid.settings, granted.capital, prompt))
        throw SilentAbort();
    if (line->capital <= Money()) {
        line->capital = AtReceiptRate(receipt.pendingToApply, receipt.mon_tasa, ColCapitalDiscount);
        // A proposal larger than the balance is cut so that capital and discount together settle
        // it: with 1,000.00 pending, a balance of 400.00 and a discount of 20.00, the capital
        // becomes 380.00.
        if (line->capital > line->balance && line->balance > Money())
            line->capital = line->balance - line->capitalDiscount;
    }
}

// The totals at the end are worked out even when the row has no capital or does not exist, so
// emptying a capital cell also reaches them.
void CapitalLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, Prompt& prompt)
{
    if (ReceiptLine* line = LineAt(receipt, row); line && line->capital > Money()) {
        if (grid.creditSide) {
            // The late fee collected is no capital: the bound is the instalment's balance.
            try {
                CheckCapitalBound(line->capital, line->capitalDiscount, line->balance);
            } catch (const Refusal& refusal) {
                // Shows the balance and the sum of capital and discount before refusing, so the
                // user sees the two amounts that clash.
                const Money due = line->balance.roundTo2Decimals();
                const Money paid = (line->capital + line->capitalDiscount).roundTo2Decimals();
                prompt.message(due.toDecimalText() + QLatin1Char('-') + paid.toDecimalText());
                throw RefusalAt(refusal.text(), ColCapital);
            }
        }
        line->capital = line->capital.roundTo2Decimals();
        // On the credit side capital and discount bring the balance down: 400.00 less 380.00 and
        // 20.00 leaves 0. On the other side the capital is added and the discount plays no part,
        // so 400.00 and 380.00 give 780.00.
        line->balanceAfter = grid.creditSide ? line->balance - (line->capital + line->capitalDiscount)
                                             : line->balance + line->capital;
    }
    receipt.applied = AppliedOverLines(receipt);
    receipt.net = receipt.applied;
    // With no amount to pay, the net simply follows the lines. At a rate of 1 nothing is left
    // pending, and any result below 1, negative ones included, is set to 0.
    if (receipt.amountToPay <= Money()) {
        receipt.pendingToApply =
            receipt.net - receipt.applied.times(receipt.mon_tasa, Rounding::RoundTo2Decimals());
        if (receipt.pendingToApply < Money::fromWhole(1))
            receipt.pendingToApply = Money();
        return;
    }
    // A typed amount is a cap: 1,000.00 to pay with 950.00 applied leaves 50.00 pending, and
    // 1,050.00 applied is refused. The totals have already been written to the receipt when that
    // refusal is thrown.
    receipt.pendingToApply = receipt.amountToPay - receipt.net;
    if (receipt.pendingToApply.isNegative())
        throw RefusalAt(QStringLiteral("STOP!!! La total aplicado es mayor que el monto a pagar!!!"), ColCapital);
}

// Puts a row of the customer's pending list into the grid. Rows outside the list, or a negative
// grid row, do nothing. The receipt's totals are not touched here and have to be worked out
// afterwards.
void TakePendingLine(Receipt& receipt, int row, const QList<PendingLine>& pending, int listRow)
{
    if (row < 0 || listRow < 0 || listRow >= pending.size())
        return;
    const PendingLine& taken = pending.at(listRow);
    if (listRow > 0) {
        // The instalment order of the list: the line above must be of another document.
        auto asInstalment = [](const PendingLine& p) {
            OpenInstalment i;
            i.tdo_codigo = p.tdo_codigo;
            i.cxc_codigo = p.cxc_codigo;
            i.pag_codigo = p.pag_codigo;
            return i;
        };
        // Only the pair is passed, so index 1 is the taken row; the first row of the list has none
        // above it to compare with. The check runs before the grid grows, so a refusal adds no
        // blank lines.
        CheckPendingLineOrder({asInstalment(pending.at(listRow - 1)), asInstalment(taken)}, 1);
    }
    // Blank lines fill the gap up to the row: taking into row 3 of a receipt with one line adds
    // three, the last of them being the target.
    while (receipt.lines.size() <= row)
        receipt.lines << ReceiptLine();
    // The instalment's whole balance and late fee are taken; what else the row held
    // (its balance after, reference, authorisation) stays until its rules run.
    const ReceiptLine kept = receipt.lines[row];
    ReceiptLine& line = receipt.lines[row];
    line = LineForInstalment(taken);
    line.lateFeeCollected = taken.lateFee;
    line.capital = taken.balance;
    line.mon_codigo = taken.mon_codigo;
    line.balanceAfter = kept.balanceAfter;
    line.cxc_referencia = kept.cxc_referencia;
    line.documentBalance = kept.documentBalance;
    line.authorisation = kept.authorisation;
    line.fac_ncf = kept.fac_ncf;
}

// The grid keeps at least one line, so a sole line is blanked instead of removed. The net stays as
// it was and the deleted money becomes pending: with a net of 500.00 fully applied, deleting a
// line of 200.00 leaves 300.00 applied and 200.00 pending.
void DeleteReceiptLine(Receipt& receipt, int row)
{
    if (row >= 0 && row < receipt.lines.size()) {
        if (receipt.lines.size() == 1)
            receipt.lines[0] = ReceiptLine();
        else
            receipt.lines.removeAt(row);
    }
    receipt.applied = AppliedOverLines(receipt);
    receipt.pendingToApply = receipt.net - receipt.applied;
}

void NetToApplyLeft(Receipt& receipt, const QString& typeClass)
{
    receipt.net = receipt.net.roundTo2Decimals();
    receipt.pendingToApply = Money();
    receipt.applied = Money();
    const QString kind = typeClass.trimmed();
    // These three classes count the whole net as applied, whatever the lines hold: a net of 500.00
    // gives 500.00 applied and nothing pending. For other classes the lines decide what is applied
    // and the rest is pending.
    if (kind == u"FT" || kind == u"RE" || kind == u"OI") {
        receipt.applied = receipt.net;
        return;
    }
    receipt.applied = AppliedOverLines(receipt);
    receipt.pendingToApply = receipt.net - receipt.applied;
}

// An instalment due on the receipt date itself counts, with its late fee: for 10 March, one due
// that day with 100.00 and a fee of 5.00 adds 105.00, and one due on 11 March adds nothing. Rows
// without a valid due date are left out.
Money OverdueAmount(const QList<PendingLine>& pending, const QDate& receiptDate)
{
    Money overdue;
    for (const PendingLine& p : pending)
        if (p.fecha_vence.isValid() && p.fecha_vence <= receiptDate)
            overdue += p.balance + p.lateFee;
    return overdue;
}

// Settled instalments are listed too, because the query does not look at the balance; the minimum
// number of instalments for a discount is measured on this list. A number that is not whole gives
// an empty list.
QList<QString> DocumentInstalmentCodes(const SessionContext& ctx, const QString& customer, const QString& type,
                                       const QString& number)
{
    QList<QString> codes;
    const std::optional<qint64> documentNumber = DocumentNumber(number);
    if (!documentNumber)
        return codes;
    for (const Row& r : ctx.db.rows(QStringLiteral("SELECT pag_codigo FROM transacciones_cxc "
                                                   "WHERE cia_codigo = ? AND loc_codigo = ? AND clt_codigo = ? "
                                                   "AND tdo_codigo = ? AND cxc_codigo = ? ORDER BY cxc_item"),
                                    {ctx.session.CurrentCompany, ctx.session.CurrentLocation, customer,
                                     type.trimmed(), *documentNumber}))
        codes << r.text(QStringLiteral("pag_codigo")).trimmed();
    return codes;
}

// Returns the index of the first line that has a number but a blank type or one the company does
// not have, or -1 if there is none. Lines without a number are passed over, so an unused blank row
// is no obstacle.
int FirstLineWithUnknownType(const SessionContext& ctx, const Receipt& receipt)
{
    for (int i = 0; i < receipt.lines.size(); ++i) {
        const ReceiptLine& line = receipt.lines.at(i);
        if (line.cxc_codigo.trimmed().isEmpty())
            continue;
        const QString type = line.tdo_codigo.trimmed();
        if (type.isEmpty()
            || !ctx.db.row(QStringLiteral("SELECT 1 FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?"),
                           {ctx.session.CurrentCompany, type}))
            return i;
    }
    return -1;
}

// True means the column belongs to the document, even when the value is empty and nothing was
// checked, so ReceiptCellLeft stops there. The checks read the line and not `value`, so the typed
// text must already be stored in the line.
bool ReceiptLineDocumentLeft(const ReceiptGridContext& grid, ReceiptLine& line, int column, const QString& value)
{
    if (column != ColType && column != ColNumber)
        return false;
    if (value.isEmpty())
        return true;
    if (column == ColType)
        CheckReceiptLineType(grid, line);
    else
        CheckReceiptLineNumber(grid, line);
    return true;
}

// `row` must be an existing line, since it indexes the list directly before the other rules get to
// test it. The typed value must already be in the line here too: `value` only tells whether the
// cell was left empty.
void ReceiptCellLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, int column, const QString& value,
                     Prompt& prompt)
{
    if (ReceiptLineDocumentLeft(grid, receipt.lines[row], column, value))
        return;
    switch (column) {
    case ColInstalment:
        if (!value.isEmpty())
            CheckReceiptLineInstalment(grid, receipt, row);
        break;
    case ColLateFee:
        LateFeeLeft(receipt, row);
        break;
    case ColLateFeeDiscount:
        LateFeeDiscountLeft(grid, receipt, row, prompt);
        break;
    case ColCapitalDiscount:
        if (receipt.lines[row].capitalDiscount > Money())
            CapitalDiscountLeft(grid, receipt, row, prompt);
        break;
    case ColCapital:
        CapitalLeft(grid, receipt, row, prompt);
        break;
    default:
        break;
    }
}

}  // namespace quorbit
