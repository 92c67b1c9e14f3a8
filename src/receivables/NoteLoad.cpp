/*
 * Rebuilds a saved note from its stored rows. The header row is read first, and its document class
 * decides whether application lines follow. For those lines, the effect of pending documents is
 * fetched once and combined with each instalment's stored balance to give the amount open without
 * this note. The stored accounting lines are attached at the end as they were saved, not computed
 * again.
 */
#include "receivables/NoteLoad.h"

#include "receivables/ApplicationLines.h"

#include "platform/Database.h"
#include "receivables/NoteGridRules.h"
#include "receivables/ReceiptJournalRows.h"

namespace quorbit {

// Returns std::nullopt when the header query finds nothing. A note may have several rows in
// transacciones_cxc; ordering by cxc_item makes the first item the source of the header fields.
std::optional<LoadedNote> LoadNoteOnAccount(SessionContext ctx, const QString& documentType, qint64 number)
{
    const QString type = documentType.trimmed();
    const std::optional<Row> h = ctx.db.row(
        QStringLiteral("SELECT t.*, tdo.tdo_tipo, tdo.tdo_debito_credito FROM transacciones_cxc t "
                       "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = t.cia_codigo AND tdo.tdo_codigo = t.tdo_codigo "
                       "WHERE t.cia_codigo = ? AND t.loc_codigo = ? AND t.tdo_codigo = ? AND t.cxc_codigo = ? "
                       "ORDER BY t.cxc_item"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, number});
    if (!h)
        return std::nullopt;
    LoadedNote out;
    // Both names refer into the returned object, so filling them fills it.
    NoteOnAccount& n = out.note;
    Receipt& d = n.doc;
    d.tdo_codigo = type;
    d.cxc_codigo = QString::number(number);
    d.cxc_fecha = h->date(QStringLiteral("cxc_fecha"));
    d.cxc_fecha_vence = h->date(QStringLiteral("cxc_fecha_vence"));
    d.clt_codigo = h->text(QStringLiteral("clt_codigo")).trimmed();
    d.cob_codigo = h->text(QStringLiteral("cob_codigo")).trimmed();
    d.ven_codigo = h->text(QStringLiteral("ven_codigo")).trimmed();
    d.caj_codigo = h->text(QStringLiteral("caj_codigo")).trimmed();
    d.mon_codigo = h->text(QStringLiteral("mon_codigo")).trimmed();
    d.mon_tasa = h->number(QStringLiteral("mon_tasa"));
    d.cxc_referencia = h->text(QStringLiteral("cxc_referencia"));
    d.cxc_concepto = h->text(QStringLiteral("cxc_concepto"));
    n.cdc_codigo = h->text(QStringLiteral("cdc_codigo")).trimmed();
    n.state = h->text(QStringLiteral("cxc_estado")).trimmed();
    out.printed = h->flag(QStringLiteral("cxc_ind_impresa"));
    out.entryGenerated = h->flag(QStringLiteral("cxc_entrada_generada"));
    out.ncf = h->text(QStringLiteral("cxc_ncf")).trimmed();
    n.ncfType = h->text(QStringLiteral("ncf_codigo")).trimmed();

    const QString kind = h->text(QStringLiteral("tdo_tipo")).trimmed();
    const bool credit = h->text(QStringLiteral("tdo_debito_credito")).trimmed().toUpper() == u"C";
    // State "A" means the instalment balances already include this note, which is why its effect
    // is taken back further down.
    const bool posted = n.state == u"A";
    d.net = h->money(QStringLiteral("cxc_monto_original"));
    // The same condition as NoteType::writesLines. Class "RE" does pass here and has its rows
    // read, although it applies its whole amount.
    if (kind != u"FT" && kind != u"OI") {
        const QList<Row> rows = ctx.db.rows(
            QStringLiteral("SELECT * FROM transacciones_cxc_detalle WHERE cia_codigo = ? AND loc_codigo = ? "
                           "AND tdo_codigo = ? AND cxc_codigo = ? ORDER BY dcc_item"),
            {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, number});
        // What the pending documents do to the documents the note settles, read once for
        // all of them.
        QList<QPair<QString, qint64>> documents;
        for (const Row& r : rows)
            documents << qMakePair(r.text(QStringLiteral("tdo_codigo_referencia")).trimmed(),
                                   r.integer(QStringLiteral("cxc_codigo_referencia")));
        // The note's own type and number go along so that its own rows are left out. Counting them
        // would show a pending note's lines as if they were already used up.
        const QHash<QPair<QString, qint64>, QHash<QString, Money>> unposted =
            UnpostedByDocuments(ctx, documents, type, number);
        for (const Row& r : rows) {
            // The charge, the applied amount and the discount come from the stored row; the
            // balance is replaced below by one computed now.
            ReceiptLine l = ReadApplicationLine(r);
            // A note carries one charge; its pending balance is what is open now.
            l.lateFee = Money();
            l.lateFeeDiscount = Money();
            l.documentBalance = Money();
            const qint64 ref = r.integer(QStringLiteral("cxc_codigo_referencia"));
            const QString instalment = l.pag_codigo;
            // COALESCE lets a line without an instalment match rows whose pag_codigo is null. Rows
            // sharing the instalment code are added together.
            const Money stored = Money::fromVariant(ctx.db.scalar(
                QStringLiteral("SELECT SUM(cxc_balance) FROM transacciones_cxc WHERE cia_codigo = ? AND loc_codigo = ? "
                               "AND tdo_codigo = ? AND cxc_codigo = ? AND COALESCE(pag_codigo, '') = ?"),
                {ctx.session.CurrentCompany, ctx.session.CurrentLocation, l.tdo_codigo, ref, instalment}));
            Money available =
                stored + UnpostedOnInstalment(unposted.value(qMakePair(l.tdo_codigo.trimmed(), ref)), instalment);
            // Takes a posted note back. A credit note of 40.00 with a discount of 5.00 that left
            // 60.00 gives 105.00 open; a debit note of 40.00 that left 140.00 gives 100.00.
            if (posted)
                available += credit ? l.capital + l.capitalDiscount : Money() - l.capital;
            l.balance = available;
            d.lines << l;
        }
        // Must run before the blank line is appended. In a note with no stored rows that blank
        // line would otherwise count as the first one.
        if (!d.lines.isEmpty()) {
            n.invoiceType = d.lines.first().tdo_codigo;
            n.invoiceNumber = d.lines.first().cxc_codigo;
        }
        // The list ends in an empty line even when no rows were stored, so code that walks the
        // lines has to skip those with a blank type, as BuildNoteJournal does.
        d.lines << ReceiptLine{};
    }
    d.applied = d.net;
    d.pendingToApply = Money();
    d.journal = LoadReceiptJournal(ctx, type, number);
    return out;
}

}  // namespace quorbit
