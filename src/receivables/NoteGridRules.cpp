/*
 * Applies a credit or debit note to a customer's open documents: it checks the grid one cell at a
 * time, keeps line balances and the note's totals, and can fill lines from the pending list.
 * NoteCellLeft picks the check for the cell left; type, number and instalment build on each other,
 * since a later check reads what the earlier cells hold. The working state is the NoteOnAccount
 * passed in, and the queries here only read. A refusal is an exception, so what a routine wrote
 * before it stays. NoteLineSettles measures the debt removed, NoteAppliedTotal the note's amount
 * used.
 */
#include "receivables/NoteGridRules.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "receivables/ReceivableLedger.h"
#include "receivables/ReceivableRules.h"
#include "sales/InstalmentOwed.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <optional>
#include <tuple>

namespace quorbit {

namespace {

// An instalment owing this much or less is not pending for a note.
Money NotPendingLimit()
{
    // Parsed from text so that the limit is the exact decimal and not a binary fraction near it.
    return Money::parse(QStringLiteral("0.05"));
}

// How much a credit note may apply beyond "Pendiente" + "Cargo".
Money ExcessTolerance()
{
    // With 100.00 pending and a charge of 10.00, NoteAppliedLeft lets 110.01 through and refuses
    // 110.02.
    return Money::parse(QStringLiteral("0.01"));
}

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Being noreturn, it lets callers use an optional right after the test that refuses when it is
// empty.
[[noreturn]] void refuse(const QString& text, const QString& focus)
{
    throw Refusal(text).withFocus(focus);
}

QString column(int c)
{
    return QString::number(c);
}

// A document number as typed; a text that is not a whole number is no document.
qint64 documentNumber(const QString& typed)
{
    bool whole = false;
    const qint64 n = typed.trimmed().toLongLong(&whole);
    // Callers treat any negative number as no document and skip the query.
    return whole ? n : -1;
}

// A note whose number is still blank or not a whole number counts as 0 when the unposted
// applications are read.
qint64 noteNumberOrZero(const NoteOnAccount& note)
{
    bool whole = false;
    const qint64 n = note.doc.cxc_codigo.trimmed().toLongLong(&whole);
    return whole ? n : 0;
}

bool sameInstalment(const ReceiptLine& line, const QString& type, qint64 number, const QString& instalment)
{
    // The typed number is compared by value, so "007" matches 7, and a blank instalment matches
    // only a blank one.
    return line.tdo_codigo.trimmed() == type.trimmed() && documentNumber(line.cxc_codigo) == number
           && line.pag_codigo.trimmed() == instalment.trimmed();
}

// The customer's receivable row of a document (its first item), with the invoice's
// fiscal receipt number.
std::optional<Row> customerDocument(SessionContext ctx, const NoteOnAccount& note, const QString& type, qint64 number)
{
    // The left join keeps documents that have no invoice; their fiscal receipt number is then
    // empty. The customer is part of the condition, so another customer's document is not found.
    return ctx.db.row(QStringLiteral("SELECT t.cxc_balance, f.fac_ncf FROM transacciones_cxc t "
                                     "LEFT JOIN facturas f ON f.cia_codigo = t.cia_codigo AND f.loc_codigo = t.loc_codigo "
                                     "AND f.tdo_codigo = t.tdo_codigo AND f.fac_codigo = t.cxc_codigo "
                                     "WHERE t.cia_codigo = ? AND t.loc_codigo = ? AND t.clt_codigo = ? "
                                     "AND t.tdo_codigo = ? AND t.cxc_codigo = ? ORDER BY t.cxc_item"),
                      {ctx.session.CurrentCompany, ctx.session.CurrentLocation, note.doc.clt_codigo.trimmed(),
                       type.trimmed(), number});
}

// What the pending list shows beside each of the customer's open instalments: its
// reference and its invoice's fiscal receipt number, read for all of them at once and
// keyed by type (trimmed), number and item.
struct OpenRowDetails {
    QString cxc_referencia;
    QString fac_ncf;
};

using OpenRowKey = std::tuple<QString, qint64, int>;

// The item is part of the key because one document can have several instalments, each with its own
// reference.
QMap<OpenRowKey, OpenRowDetails> openRowDetails(SessionContext ctx, const QString& customer)
{
    QMap<OpenRowKey, OpenRowDetails> out;
    for (const Row& r : ctx.db.rows(
             QStringLiteral("SELECT t.tdo_codigo, t.cxc_codigo, t.cxc_item, t.cxc_referencia, f.fac_ncf "
                            "FROM transacciones_cxc t LEFT JOIN facturas f ON f.cia_codigo = t.cia_codigo "
                            "AND f.loc_codigo = t.loc_codigo AND f.tdo_codigo = t.tdo_codigo "
                            "AND f.fac_codigo = t.cxc_codigo WHERE t.cia_codigo = ? AND t.loc_codigo = ? "
                            "AND t.clt_codigo = ? AND t.cxc_balance > 0 AND t.cxc_estado = 'A'"),
             {ctx.session.CurrentCompany, ctx.session.CurrentLocation, customer}))
        out.insert({r.text(QStringLiteral("tdo_codigo")).trimmed(), r.integer(QStringLiteral("cxc_codigo")),
                    int(r.integer(QStringLiteral("cxc_item")))},
                   {r.text(QStringLiteral("cxc_referencia")), r.text(QStringLiteral("fac_ncf")).trimmed()});
    return out;
}

QList<OpenInstalment> openOfNote(SessionContext ctx, const NoteOnAccount& note)
{
    // A blank, unreadable or negative invoice number ends up as 0 in the call below, the same as
    // no invoice chosen.
    const qint64 invoice = blank(note.invoiceNumber) ? 0 : documentNumber(note.invoiceNumber);
    return OpenTrsCliente(ctx, note.doc.clt_codigo.trimmed(), note.invoiceType.trimmed(), invoice > 0 ? invoice : 0,
                          NoteInvoiceSide(note));
}

// The applied total has to be set first, because the pending amount is what it leaves of the net.
void recomputeTotals(NoteOnAccount& note)
{
    note.doc.applied = NoteAppliedTotal(note);
    note.doc.pendingToApply = note.doc.net - note.doc.applied;
}

}  // namespace

// The available balance is built in steps: a stored 100, unposted work of -30 and a line of this
// credit note settling 50 leave 20 to show. Because the note's own lines count, an instalment it
// already covers drops off the list.
QList<ReceiptLine> NotePendingList(SessionContext ctx, const NoteOnAccount& note, const NoteType& type)
{
    QList<ReceiptLine> out;
    if (blank(note.doc.clt_codigo))
        return out;
    const QList<OpenInstalment> open = openOfNote(ctx, note);
    const qint64 own = noteNumberOrZero(note);
    // What the pending documents do to every open document, and what the list shows
    // beside each instalment, read once for all of them.
    QList<QPair<QString, qint64>> documents;
    // The set drops repeats while the list keeps the order, so a document with twelve instalments
    // is asked about once.
    QSet<QPair<QString, qint64>> seen;
    for (const OpenInstalment& i : open) {
        const QPair<QString, qint64> key(i.tdo_codigo.trimmed(), i.cxc_codigo);
        if (!seen.contains(key)) {
            seen.insert(key);
            documents << key;
        }
    }
    const QHash<QPair<QString, qint64>, QHash<QString, Money>> unposted =
        UnpostedByDocuments(ctx, documents, note.doc.tdo_codigo, own);
    const QMap<OpenRowKey, OpenRowDetails> details = openRowDetails(ctx, note.doc.clt_codigo.trimmed());
    for (const OpenInstalment& i : open) {
        Money available = i.cxc_balance;
        // The stored balance is tested before any adjustment, so unposted work that would raise a
        // settled instalment does not bring it back into the list.
        if (available <= NotPendingLimit())
            continue;
        // A document or instalment with no unposted work is missing from the hashes, and value()
        // then gives an empty entry, which adds nothing.
        available += unposted.value(qMakePair(i.tdo_codigo.trimmed(), i.cxc_codigo)).value(i.pag_codigo.trimmed());
        for (const ReceiptLine& line : note.doc.lines) {
            // Several lines of the note may fall on this instalment, and each one is counted.
            if (!sameInstalment(line, i.tdo_codigo, i.cxc_codigo, i.pag_codigo))
                continue;
            if (type.creditSide())
                available -= NoteLineSettles(line);
            else
                available += line.capital + line.capitalDiscount;
        }
        // Tested again because the adjustments may have used up the balance: 100 stored less 99.95
        // applied leaves 0.05, which is not listed.
        if (available <= NotPendingLimit())
            continue;
        ReceiptLine l;
        l.tdo_codigo = i.tdo_codigo.trimmed();
        l.cxc_codigo = QString::number(i.cxc_codigo);
        l.pag_codigo = i.pag_codigo.trimmed();
        l.fecha_vence = i.cxc_fecha_vence;
        l.balance = available;
        // Nothing is applied to a listed line yet, so both balances start equal.
        l.balanceAfter = available;
        l.mon_codigo = i.mon_codigo;
        // An instalment without a matching entry gets blank details and is still listed.
        const OpenRowDetails shown = details.value({i.tdo_codigo.trimmed(), i.cxc_codigo, i.cxc_item});
        l.cxc_referencia = shown.cxc_referencia;
        l.fac_ncf = shown.fac_ncf;
        out << l;
    }
    return out;
}

void CheckNoteLineType(SessionContext ctx, const NoteOnAccount& note, const NoteType& type, ReceiptLine& line)
{
    if (blank(line.tdo_codigo))
        return;
    // Written back before the checks, so the line keeps the trimmed, upper-case type even when it
    // is then refused.
    line.tdo_codigo = line.tdo_codigo.trimmed().toUpper();
    const std::optional<NoteType> referenced = ReadNoteType(ctx, line.tdo_codigo);
    if (!referenced)
        refuse(QStringLiteral("Documento no encontrado. Por favor verifique."), column(NoteColType));
    if (!referenced->affectsReceivables)
        refuse(QStringLiteral("Este documento no afecta CXC. Por favor verifique."), column(NoteColType));
    if (referenced->kind == u"DV")
        refuse(QStringLiteral("Documento no válido. Por favor verifique."), column(NoteColType));
    // Here the side is that of the note itself, not of the type typed in the line. A debit note
    // needs no open documents.
    if (type.creditSide() && openOfNote(ctx, note).isEmpty())
        refuse(QStringLiteral("Documento no definido para este cliente. Por favor verifique."), column(NoteColType));
}

void CheckNoteLineNumber(SessionContext ctx, const NoteOnAccount& note, ReceiptLine& line)
{
    if (blank(line.cxc_codigo))
        return;
    if (blank(line.tdo_codigo))
        refuse(QStringLiteral("Debe especificar un tipo de documento."), column(NoteColNumber));
    // Text such as "12A" becomes -1 and is refused below as an unknown document, without a query.
    const qint64 number = documentNumber(line.cxc_codigo);
    const std::optional<Row> found = number < 0 ? std::nullopt : customerDocument(ctx, note, line.tdo_codigo, number);
    if (!found)
        refuse(QStringLiteral("Transacción no definida para este cliente. Por favor verifique."), column(NoteColNumber));
    // Overwrites the line's earlier value, and leaves it empty when the document has no invoice.
    line.fac_ncf = found->text(QStringLiteral("fac_ncf")).trimmed();
}

// Works in stages that can each end the routine: a blank instalment is accepted or refused by its
// type's flag, and a debit note stops once the stored values are copied. Only a credit note goes
// on to the unposted work, the earlier instalments and the amount to apply. The row must exist in
// the note's lines.
void CheckNoteLineInstalment(SessionContext ctx, NoteOnAccount& note, const NoteType& type, int row)
{
    ReceiptLine& line = note.doc.lines[row];
    if (blank(line.cxc_codigo))
        return;
    const QString lineType = line.tdo_codigo.trimmed();
    const qint64 number = documentNumber(line.cxc_codigo);
    if (blank(line.pag_codigo)) {
        const bool notes = ctx.db
                               .scalar(QStringLiteral("SELECT tdo_afecta_pagares FROM tipos_documentos "
                                                      "WHERE cia_codigo = ? AND tdo_codigo = ?"),
                                       {ctx.session.CurrentCompany, lineType})
                               .toString()
                               .trimmed()
                               .toUpper()
                           == u"S";
        if (notes)
            refuse(QStringLiteral("Debe especificar un pagaré"), column(NoteColInstalment));
        // For a type that does not work by instalments a blank is valid; NoteAppliedLeft fetches
        // the balance later from the document.
        return;
    }
    const QString instalment = line.pag_codigo.trimmed();
    // The customer is not in this condition; CheckNoteLineNumber is the step that ties the
    // document to the customer.
    const std::optional<Row> stored = ctx.db.row(
        QStringLiteral("SELECT t.cxc_fecha_vence, t.cxc_balance, f.fac_ncf FROM transacciones_cxc t "
                       "LEFT JOIN facturas f ON f.cia_codigo = t.cia_codigo AND f.loc_codigo = t.loc_codigo "
                       "AND f.tdo_codigo = t.tdo_codigo AND f.fac_codigo = t.cxc_codigo "
                       "WHERE t.cia_codigo = ? AND t.loc_codigo = ? AND t.tdo_codigo = ? AND t.cxc_codigo = ? "
                       "AND t.pag_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, lineType, number, instalment});
    if (!stored)
        refuse(QStringLiteral("Pagaré no encontrado."), column(NoteColInstalment));
    const Money balance = stored->money(QStringLiteral("cxc_balance"));
    const QDate due = stored->date(QStringLiteral("cxc_fecha_vence"));
    line.fac_ncf = stored->text(QStringLiteral("fac_ncf")).trimmed();
    // A debit note raises the debt, so neither the remaining balance nor the order of the
    // instalments limits it.
    if (!type.creditSide()) {
        line.fecha_vence = due;
        line.balance = balance;
        return;
    }

    const qint64 own = noteNumberOrZero(note);
    // What the pending documents do to each instalment of the document, read once for
    // this one and the earlier ones below.
    const QHash<QString, Money> unpostedByInstalment =
        UnpostedByInstalment(ctx, lineType, number, std::nullopt, note.doc.tdo_codigo, own);
    // Comes as a signed change to the balance: 100 stored with -40 unposted leaves 60 to settle.
    const Money unposted = UnpostedOnInstalment(unpostedByInstalment, instalment);
    if (balance + unposted < NotPendingLimit())
        refuse(QStringLiteral("Este pagaré no tiene balance pendiente."), column(NoteColInstalment));
    line.fecha_vence = due;

    // Every earlier instalment of the document (by due date) must be covered first,
    // by the note's other lines or by unposted work; the down payment ("INI") and
    // the closing instalment ("CI") never block.
    if (due.isValid()) {
        // The date test is strict, so instalments due on the same day do not block each other. A
        // row with a null instalment code never blocks either, because comparing null with <> is
        // not true in SQL.
        const QList<Row> earlier = ctx.db.rows(
            QStringLiteral("SELECT pag_codigo, cxc_balance FROM transacciones_cxc "
                           "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? "
                           "AND COALESCE(pag_codigo, '') NOT IN ('INI', 'CI') AND pag_codigo <> ? "
                           "AND cxc_fecha_vence < ? AND cxc_balance > ? ORDER BY cxc_codigo, cxc_item"),
            {ctx.session.CurrentCompany, ctx.session.CurrentLocation, lineType, number, instalment, due,
             NotPendingLimit().toVariant()});
        for (const Row& e : earlier) {
            const QString code = e.text(QStringLiteral("pag_codigo")).trimmed();
            // If the earlier instalment owes 100 and another line of the note settles 60 of it, 40
            // is left and this one is refused; once 100 is settled it passes.
            Money left = e.money(QStringLiteral("cxc_balance"));
            for (int i = 0; i < note.doc.lines.size(); ++i)
                if (i != row && sameInstalment(note.doc.lines.at(i), lineType, number, code))
                    left -= NoteLineSettles(note.doc.lines.at(i));
            left += UnpostedOnInstalment(unpostedByInstalment, code);
            if (left > NotPendingLimit())
                refuse(QStringLiteral("Antes debe afectar el pagare anterior."), column(NoteColInstalment));
        }
    }

    ReceiptLine& l = note.doc.lines[row];
    l.balance = balance + unposted;
    // With 30 still to apply and 100 owed, the line gets 30. When the amount to apply covers the
    // balance, the line keeps whatever amount it already had.
    if (note.doc.pendingToApply < l.balance)
        l.capital = note.doc.pendingToApply;
    // With nothing to apply, the charge is cleared along with the amount so that it does not count
    // in the note's total.
    if (l.capital <= Money()) {
        l.lateFeeCollected = Money();
        l.capital = Money();
        l.balanceAfter = l.balance;
    }
}

Money NoteLineSettles(const ReceiptLine& line)
{
    // Applied 90 with a discount of 10 settles 100; if the line also has a charge of 15, it
    // settles 90.
    return line.capital + (line.lateFeeCollected > Money() ? Money() : line.capitalDiscount);
}

void CheckNoteLineChargeAndDiscount(SessionContext ctx, const NoteOnAccount& note, const NoteType& type,
                                    const ReceiptLine& line)
{
    // Most of the work is skipped for a line with neither value, including the lookup of its type.
    if (line.lateFeeCollected.isZero() && line.capitalDiscount.isZero())
        return;
    // When both columns are filled, the charge is the one named and focused.
    const auto refuseColumn = [&line](const QString& document) {
        const bool charge = !line.lateFeeCollected.isZero();
        refuse(QStringLiteral("La columna \"%1\" no aplica a %2: déjela en 0.00.")
                   .arg(charge ? QStringLiteral("Cargo") : QStringLiteral("Descto"), document),
               column(charge ? NoteColCharge : NoteColDiscount));
    };
    if (!type.creditSide())
        refuseColumn(QStringLiteral("una nota de débito"));
    // The refund mode settles the question without a lookup. Otherwise the line's own type
    // decides, and an unknown type does not count as a refund.
    bool refund = note.refundMode;
    if (!refund && !blank(line.tdo_codigo)) {
        const std::optional<NoteType> referenced = ReadNoteType(ctx, line.tdo_codigo);
        refund = referenced && referenced->creditSide();
    }
    if (refund)
        refuseColumn(QStringLiteral("una devolución de inicial"));
    // A discount equal to the charge is allowed and cancels it: 10 against 10 adds nothing to the
    // applied total.
    if (line.lateFeeCollected > Money() && line.capitalDiscount > line.lateFeeCollected)
        refuse(QStringLiteral("El descuento no puede ser mayor que el cargo."), column(NoteColDiscount));
}

void NoteDiscountLeft(NoteOnAccount& note, int row)
{
    ReceiptLine& l = note.doc.lines[row];
    if (l.capitalDiscount <= Money())
        return;
    // With 100 pending and a discount of 5 but no charge this shows 95; the amount applied is
    // taken off later, when its own column is left.
    l.balanceAfter = l.lateFeeCollected > Money() ? l.balance - l.capital : l.balance - l.capitalDiscount;
}

// Applied 90, charge 15 and discount 10 use 95 of the note. Without the charge they use 90
// although 100 is settled, because such a discount lowers the debt without using the note's
// amount.
Money NoteAppliedTotal(const NoteOnAccount& note)
{
    Money total;
    for (const ReceiptLine& l : note.doc.lines) {
        total += l.capital;
        if (l.lateFeeCollected > Money())
            total += l.lateFeeCollected - l.capitalDiscount;
    }
    return total;
}

// The order matters: the pending balance is filled in first because the limit and the new balance
// are worked out from it. The line's new balance is written before the total is checked, so it
// stays in the row after that refusal.
void NoteAppliedLeft(SessionContext ctx, NoteOnAccount& note, const NoteType& type, int row)
{
    ReceiptLine& l = note.doc.lines[row];
    // An instalment line already got its balance from CheckNoteLineInstalment.
    if (blank(l.pag_codigo)) {
        const qint64 number = documentNumber(l.cxc_codigo);
        const std::optional<Row> found = number < 0 ? std::nullopt : customerDocument(ctx, note, l.tdo_codigo, number);
        if (!found)
            refuse(QStringLiteral("Transacción no definida para este cliente. Por favor verifique."),
                   column(NoteColNumber));
        l.balance = found->money(QStringLiteral("cxc_balance"));
    }
    if (note.doc.net <= Money())
        refuse(QStringLiteral("Debe especificar un neto a aplicar."), QStringLiteral("editNetoAplicar"));
    // Only a credit note is capped, since it cannot take off more than is owed; a debit note adds
    // to the balance.
    const bool credit = type.creditSide();
    if (credit && l.capital + l.capitalDiscount > l.balance + l.lateFeeCollected + ExcessTolerance())
        refuse(QStringLiteral("Este valor es mayor el balance pendiente."), column(NoteColApplied));

    // The discount lowers the balance only when there is no charge. From 100 pending, applied 95
    // and discount 5 give 0; with a charge of 10 the same line gives 5, the discount having come
    // off the charge.
    if (l.capital <= Money())
        l.balanceAfter = l.balance;
    else if (!credit)
        l.balanceAfter = l.balance + l.capital;
    else if (l.lateFeeCollected > Money() && l.capitalDiscount > Money())
        l.balanceAfter = l.balance - l.capital;
    else if (l.capitalDiscount <= Money())
        l.balanceAfter = l.balance - l.capital - l.capitalDiscount;
    else if (l.lateFeeCollected + l.capital <= note.doc.pendingToApply)
        l.balanceAfter = l.balance - (l.capital + l.capitalDiscount);
    else
        l.balanceAfter = (l.balance + l.lateFeeCollected) - (l.capital + l.capitalDiscount);

    // Covers all the lines, this one included. If it exceeds the net, the refusal comes before the
    // note's totals are touched, so they keep their previous values.
    const Money total = NoteAppliedTotal(note);
    if (total > note.doc.net)
        refuse(QStringLiteral("El monto aplicado es mayor al neto a aplicar."), QStringLiteral("editNetoAplicar"));
    note.doc.applied = total;
    note.doc.pendingToApply = note.doc.net - total;
}

void NoteAmountLeft(NoteOnAccount& note, const NoteType& type)
{
    // The lines are not consulted for such a class.
    if (type.appliesWholeAmount()) {
        note.doc.applied = note.doc.net;
        note.doc.pendingToApply = Money();
        return;
    }
    recomputeTotals(note);
}

// With 150 to spread over pending balances of 100 and 80, a credit note gets lines of 100 and 50
// that leave 0 and 30. An amount larger than the whole list stays partly unapplied. The grid is
// replaced only after the pending list has been read from it.
void distribuirpago(SessionContext ctx, NoteOnAccount& note, const NoteType& type, Money amount)
{
    if (amount <= Money())
        return;
    // Only the first line's type is looked at to decide whether the grid is in use.
    if (!note.doc.lines.isEmpty() && !blank(note.doc.lines.first().tdo_codigo))
        throw Refusal(QStringLiteral("No se puede distribuir el monto debido a que el detalle no está en blanco."));
    const QList<ReceiptLine> pending = NotePendingList(ctx, note, type);
    const int sign = type.creditSide() ? -1 : 1;
    QList<ReceiptLine> lines;
    Money left = amount;
    Money total;
    for (const ReceiptLine& p : pending) {
        if (left <= Money())
            break;
        Money applied = p.balance;
        // The last instalment reached may be covered in part.
        if (left < p.balance && p.balance > Money())
            applied = left;
        ReceiptLine l;
        l.tdo_codigo = p.tdo_codigo;
        l.cxc_codigo = p.cxc_codigo;
        l.pag_codigo = p.pag_codigo;
        l.fecha_vence = p.fecha_vence;
        l.balance = p.balance;
        l.capital = applied;
        l.balanceAfter = sign < 0 ? p.balance - applied : p.balance + applied;
        l.mon_codigo = p.mon_codigo;
        lines << l;
        left -= applied;
        total += applied;
    }
    // A blank row closes the grid for further typing.
    lines << ReceiptLine{};
    note.doc.lines = lines;
    note.doc.applied = total;
    // Measured against the note's net, not the amount passed in, so the two differ when only part
    // of the net is distributed.
    note.doc.pendingToApply = note.doc.net - total;
}

void TakeNotePendingLine(NoteOnAccount& note, int row, const QList<ReceiptLine>& pending, int listRow)
{
    if (listRow < 0 || listRow >= pending.size())
        return;
    // Grows the grid with blank rows up to the one wanted. The reference to the row is taken after
    // this, since appending can move the lines in memory.
    while (note.doc.lines.size() <= row)
        note.doc.lines << ReceiptLine{};
    const ReceiptLine& p = pending.at(listRow);
    ReceiptLine& l = note.doc.lines[row];
    // Starting from an empty line keeps an earlier charge or discount from surviving in the row.
    l = ReceiptLine{};
    l.tdo_codigo = p.tdo_codigo;
    l.cxc_codigo = p.cxc_codigo;
    l.pag_codigo = p.pag_codigo;
    l.fecha_vence = p.fecha_vence;
    l.balance = p.balance;
    l.capital = p.balance;
    // Still the balance before this amount; neither it nor the note's totals change until
    // NoteAppliedLeft runs.
    l.balanceAfter = p.balanceAfter;
    l.mon_codigo = p.mon_codigo;
    l.cxc_referencia = p.cxc_referencia;
}

void DeleteNoteLine(NoteOnAccount& note, int row)
{
    // A row outside the grid removes nothing, but the totals are still computed again.
    if (row >= 0 && row < note.doc.lines.size())
        note.doc.lines.removeAt(row);
    if (note.doc.lines.isEmpty())
        note.doc.lines << ReceiptLine{};
    Money applied;
    for (const ReceiptLine& l : note.doc.lines)
        applied += l.capital;
    note.doc.applied = applied;
    note.doc.pendingToApply = note.doc.net - applied;
}

bool hayDuplicado(const NoteOnAccount& note)
{
    const QList<ReceiptLine>& lines = note.doc.lines;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isBlank())
            continue;
        // Starts after i, so each pair is compared once and no line is compared with itself. Two
        // lines with a blank instalment on one document count as duplicates.
        for (int j = i + 1; j < lines.size(); ++j)
            if (!lines.at(j).isBlank() && lines.at(i).tdo_codigo.trimmed().toUpper() == lines.at(j).tdo_codigo.trimmed().toUpper()
                && lines.at(i).cxc_codigo.trimmed() == lines.at(j).cxc_codigo.trimmed()
                && lines.at(i).pag_codigo.trimmed() == lines.at(j).pag_codigo.trimmed())
                return true;
    }
    return false;
}

// The checks read the cell from the line, so the typed value must already be stored there; here it
// only tells whether the cell was empty. The row must exist.
void NoteCellLeft(SessionContext ctx, NoteOnAccount& note, const NoteType& type, int row, int column,
                  const QString& value)
{
    ReceiptLine& line = note.doc.lines[row];
    switch (column) {
    case NoteColType:
        if (!value.isEmpty())
            CheckNoteLineType(ctx, note, type, line);
        break;
    case NoteColNumber:
        if (!value.isEmpty())
            CheckNoteLineNumber(ctx, note, line);
        break;
    case NoteColInstalment:
        // Tests the number and not the typed value, because a blank instalment has to reach the
        // check that may refuse it.
        if (!line.cxc_codigo.isEmpty())
            CheckNoteLineInstalment(ctx, note, type, row);
        break;
    case NoteColCharge:
        CheckNoteLineChargeAndDiscount(ctx, note, type, line);
        break;
    case NoteColDiscount:
        CheckNoteLineChargeAndDiscount(ctx, note, type, line);
        // Reached only when the check above did not refuse, so a rejected discount does not change
        // the balance shown.
        NoteDiscountLeft(note, row);
        break;
    case NoteColApplied:
        if (!value.isEmpty())
            NoteAppliedLeft(ctx, note, type, row);
        break;
    default:
        break;
    }
}

}  // namespace quorbit
