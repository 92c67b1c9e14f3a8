/*
 * Checks, stores and reloads a receipt's accounting lines. Checking and writing share one test of
 * which lines count, those with an account, so the balance is judged on exactly the rows that get
 * stored. Rows are keyed by a running item number, which also gives the order in which they are
 * loaded back.
 */
#include "receivables/ReceiptJournalRows.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "posting/PostingHelpers.h"

namespace quorbit {

namespace {

bool stored(const ReceiptJournalLine& line)
{
    // An account of spaces only counts as blank, because the stored code is trimmed as well.
    return !line.cat_codigo.trimmed().isEmpty();
}

}  // namespace

void CheckReceiptJournalBalanced(const QList<ReceiptJournalLine>& lines)
{
    Money debit;
    Money credit;
    for (const ReceiptJournalLine& line : lines) {
        if (!stored(line))
            continue;
        debit += line.debit;
        credit += line.credit;
    }
    // No tolerance is applied here: a difference of one cent refuses the save. An empty list
    // passes, with zero on both sides.
    if (debit != credit)
        throw Refusal(QStringLiteral("Debitos y Creditos no Balanceados en el detalle contable."));
}

int WriteReceiptJournal(SessionContext ctx, const Receipt& receipt, qint64 number)
{
    const QString company = ctx.session.CurrentCompany;
    const QString location = ctx.session.CurrentLocation;
    const QString type = receipt.tdo_codigo.trimmed();
    Transaction tx(ctx.db);
    int item = 0;
    for (const ReceiptJournalLine& line : receipt.journal) {
        if (!stored(line))
            continue;
        // Counted only for stored lines, so items run without gaps: if the second of three lines
        // has no account, the third becomes item 2.
        ++item;
        UpsertRow(ctx.db, QStringLiteral("transacciones_cxc_contable"),
                  Row{{"cia_codigo", company},
                      {"loc_codigo", location},
                      {"tdo_codigo", type},
                      {"cxc_codigo", number},
                      {"tdc_item", item}},
                  Row{{"tdc_fecha", receipt.cxc_fecha},
                      {"cat_codigo", line.cat_codigo.trimmed()},
                      {"cco_codigo", line.cco_codigo.trimmed()},
                      {"tdc_debito", line.debit.toVariant()},
                      {"tdc_credito", line.credit.toVariant()},
                      {"tdc_estado", QStringLiteral("P")}});
    }
    // Removes what a longer earlier journal left behind. If five rows were stored and three are
    // written now, items 1 to 3 are overwritten and 4 and 5 are deleted; with no line to store,
    // item is 0 and all the receipt's rows go.
    ctx.db.execute(QStringLiteral("DELETE FROM transacciones_cxc_contable WHERE cia_codigo = ? AND loc_codigo = ? "
                                  "AND tdo_codigo = ? AND cxc_codigo = ? AND tdc_item > ?"),
                   {company, location, type, number, item});
    tx.commit();
    return item;
}

QList<ReceiptJournalLine> LoadReceiptJournal(SessionContext ctx, const QString& type, qint64 number)
{
    // The left join keeps a row whose account is missing from the catalogue; an inner join would
    // drop it, and the next save would then lose that line.
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT tdc.cat_codigo, cat.cat_descripcion, tdc.cco_codigo, tdc.tdc_debito, tdc.tdc_credito "
                       "FROM transacciones_cxc_contable tdc "
                       "LEFT JOIN catalogo_cuentas cat ON cat.cia_codigo = tdc.cia_codigo "
                       "AND cat.cat_codigo = tdc.cat_codigo "
                       "WHERE tdc.cia_codigo = ? AND tdc.loc_codigo = ? AND tdc.tdo_codigo = ? AND tdc.cxc_codigo = ? "
                       "ORDER BY tdc.tdc_item"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type.trimmed(), number});
    QList<ReceiptJournalLine> lines;
    for (const Row& row : rows)
        lines << ReceiptJournalLine{row.text(QStringLiteral("cat_codigo")),
                                    row.text(QStringLiteral("cat_descripcion")),
                                    row.text(QStringLiteral("cco_codigo")),
                                    row.money(QStringLiteral("tdc_debito")),
                                    row.money(QStringLiteral("tdc_credito"))};
    return lines;
}

}  // namespace quorbit
