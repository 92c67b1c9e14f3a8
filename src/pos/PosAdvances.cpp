/*
 * Fills and edits the customer advances applied to a counter sale, all held in the sale's own
 * advances list. ProposeCustomerAdvances fills an empty list from the customer's open documents;
 * the cell and row functions then change it as the user types, and PosAdvancesForSave returns the
 * capped list for the save. The checks on a cell or row come from the shared advance rules of the
 * sales code. The sale's total must be worked out first, because the proposal, the number and
 * amount checks and the cap all use it.
 */
#include "pos/PosAdvances.h"

#include "platform/Errors.h"
#include "sales/InstalmentOwed.h"
#include "sales/InvoiceAdvances.h"
#include "session/Session.h"

#include <algorithm>

namespace quorbit {

namespace {

// Pairs the panel's columns with the fields of the shared advance rules; the pending column stands
// for the advance's maximum. A field without a pair here makes PosAdvanceColumnOfFocus return
// none.
const struct {
    PosAdvanceColumn column;
    AdvanceColumn field;
} kPosAdvanceColumnFields[] = {
    {PosAdvType, AdvType},
    {PosAdvNumber, AdvNumber},
    {PosAdvAmount, AdvAmount},
    {PosAdvPending, AdvMaximum},
};

// Location and maximum are not looked at. A row that has only a type, as EnterOnPosAdvanceRow
// creates, does not count as empty.
bool RowIsEmpty(const AppliedAdvance& advance)
{
    return advance.tdo_codigo.trimmed().isEmpty() && advance.cxc_codigo == 0 && advance.amount.isZero();
}

}  // namespace

std::optional<PosAdvanceColumn> PosAdvanceColumnOfFocus(const QString& focus)
{
    const std::optional<AdvanceColumn> field = AdvanceColumnOfFocus(focus);
    if (!field)
        return std::nullopt;
    for (const auto& c : kPosAdvanceColumnFields) {
        if (c.field == *field)
            return c.column;
    }
    return std::nullopt;
}

bool ProposeCustomerAdvances(SessionContext ctx, PosSale& sale)
{
    // One row with content is enough to leave the whole list alone, so a proposal never overwrites
    // what was entered. A list without rows passes the test and is filled.
    if (!std::all_of(sale.advances.cbegin(), sale.advances.cend(), RowIsEmpty))
        return false;
    sale.advances.clear();
    const Session& s = ctx.session;
    const Money net = sale.totals.total;
    // Oldest documents come first, so they are used up first; type and number settle the order
    // within a date.
    const QList<Row> documents = ctx.db.rows(
        QStringLiteral("SELECT cxc.loc_codigo, cxc.tdo_codigo, cxc.cxc_codigo, cxc.cxc_balance, cxc.mon_codigo "
                       "FROM transacciones_cxc cxc INNER JOIN tipos_documentos tdo "
                       "ON tdo.cia_codigo = cxc.cia_codigo AND tdo.tdo_codigo = cxc.tdo_codigo "
                       "WHERE cxc.cia_codigo = ? AND cxc.loc_codigo = ? AND cxc.clt_codigo = ? "
                       "AND cxc.cxc_balance > ? AND cxc.cxc_estado = ? "
                       "AND tdo.tdo_tipo = ? AND tdo.tdo_debito_credito = ? "
                       "ORDER BY cxc.cxc_fecha, cxc.tdo_codigo, cxc.cxc_codigo"),
        {s.CurrentCompany, s.CurrentLocation, sale.header.customerCode.trimmed(), 0, QStringLiteral("A"),
         QStringLiteral("FT"), QStringLiteral("C")});
    // A sale stored before leaves its own advance rows out of what each advance holds.
    const QString ownType = sale.storedType.trimmed();
    // An empty stored type means the sale was not saved before, and number 0 then goes with it.
    const qint64 ownNumber = ownType.isEmpty() ? 0 : sale.header.saleNumber.trimmed().toLongLong();
    Money remaining = net;
    for (const Row& document : documents) {
        if (remaining <= Money())
            break;
        // A counter sale is in the company's currency: an advance of another is not
        // proposed.
        if (!AdvanceOfAnotherCurrency(s.CompanyCurrency, document.text(QStringLiteral("tdo_codigo")),
                                      document.integer(QStringLiteral("cxc_codigo")),
                                      document.text(QStringLiteral("mon_codigo")), s.CompanyCurrency)
                 .isEmpty())
            continue;
        // What the advance holds now, the figure the save checks.
        const Money balance = InstalmentOwedNowAt(ctx, document.text(QStringLiteral("loc_codigo")),
                                                  document.text(QStringLiteral("tdo_codigo")),
                                                  document.integer(QStringLiteral("cxc_codigo")), QString(), ownType,
                                                  ownNumber);
        // The query filtered on the stored balance, but this figure is worked out anew and can be
        // zero even so.
        if (balance <= Money())
            continue;
        AppliedAdvance advance;
        advance.loc_codigo = document.text(QStringLiteral("loc_codigo")).trimmed();
        advance.tdo_codigo = document.text(QStringLiteral("tdo_codigo")).trimmed();
        advance.cxc_codigo = document.integer(QStringLiteral("cxc_codigo"));
        // With a net of 1,000 and advances holding 600 and 700, the amounts become 600 and 400.
        // The maximum is measured against the whole net instead of the remainder, giving 600 and
        // 700, so the user can still shift the split between rows.
        advance.amount = std::min(balance, remaining);
        advance.maximum = std::min(balance, net);
        sale.advances << advance;
        remaining -= advance.amount;
    }
    return PosAdvancesTotal(sale) > Money();
}

void LeavePosAdvanceCell(SessionContext ctx, PosSale& sale, int row, PosAdvanceColumn column,
                         const QString& typed)
{
    // The rules work on a copy of the rows: a refused cell leaves the sale as it was.
    QList<AppliedAdvance> advances = sale.advances;
    switch (column) {
    case PosAdvType:
        // Leaving the type cell is what makes a row exist: with one row in the list and row 2
        // left, two blank rows are added. The index counts from 0.
        while (advances.size() <= row)
            advances << AppliedAdvance();
        advances[row].tdo_codigo = typed;
        CheckAdvanceTypeLeave(ctx, advances, row);
        break;
    case PosAdvNumber:
        CheckAdvanceNumberLeave(ctx, sale.header.customerCode, advances, row, typed, sale.totals.total,
                                Qt::CaseSensitive, sale.storedType,
                                sale.storedType.trimmed().isEmpty() ? 0 : sale.header.saleNumber.trimmed().toLongLong(),
                                ctx.session.CompanyCurrency);
        break;
    case PosAdvAmount:
        CheckAdvanceAmountLeave(advances, row, typed, sale.totals.total);
        break;
    case PosAdvPending:
        // The pending figure is not taken from typing, so the function leaves without touching the
        // sale.
        return;
    }
    sale.advances = advances;
}

int EnterOnPosAdvanceRow(PosSale& sale, int row)
{
    // Checked before anything is added, so a refusal leaves the list unchanged.
    CheckAdvanceRowComplete(sale.advances, row);
    // Enter on the last row appends one with the same type, ready for the next number: on row 1 of
    // two, a third is added and 2 is returned. On an earlier row the focus index just moves down.
    if (row + 1 >= sale.advances.size()) {
        AppliedAdvance next;
        next.tdo_codigo = sale.advances.at(row).tdo_codigo;
        sale.advances << next;
    }
    return row + 1;
}

void DeletePosAdvanceRow(PosSale& sale, int row)
{
    // An index outside the list is ignored.
    if (row >= 0 && row < sale.advances.size())
        sale.advances.removeAt(row);
}

Money PosAdvancesTotal(const PosSale& sale) { return AppliedAdvanceTotal(sale.advances); }

QList<AppliedAdvance> PosAdvancesForSave(const PosSale& sale)
{
    // The cap shapes only the returned list; the rows in the sale stay as they were entered.
    return AdvancesCappedAtTotal(sale.advances, sale.totals.total);
}

}  // namespace quorbit
