#include "sales/InstalmentOwed.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Row.h"
#include "posting/ReturnSplit.h"
#include "sales/InvoiceAdvances.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <algorithm>
#include <map>

namespace quorbit {

namespace {

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// A document whose instalments (or which, as an advance) pending documents take:
// its type (trimmed) and number.
using DocumentKey = QPair<QString, qint64>;

// What the pending documents of one location do to some documents of it, read for them
// all at once: each kind of pending document (receipts and notes, collectors' receipts,
// credit returns, sales that take an advance) in one statement per document type (and
// per few hundred numbers) that starts from the documents' keys, so that the location's
// other pending work is never walked, and the documents' stored rows likewise. The
// document being saved (`savingType`, `savingNumber`, when it has a number) is left out
// of every kind.
class PendingOnDocuments {
public:
    enum Part { Applications = 1, Returns = 2, Advances = 4, Stored = 8, Everything = 15 };

    PendingOnDocuments(SessionContext ctx, const QString& location, const QList<DocumentKey>& documents,
                       const QString& savingType, qint64 savingNumber, int parts = Everything)
        : m_ctx(ctx), m_location(location.trimmed()), m_savingType(savingType.trimmed()),
          m_savingNumber(savingNumber), m_ownLeftOut(!blank(savingType) && savingNumber > 0)
    {
        for (const DocumentKey& key : documents)
            m_documents.insert(key, Document{});
        if (m_documents.isEmpty())
            return;
        if (parts & Applications)
            readApplications();
        if (parts & Returns)
            readReturns();
        if (parts & Advances)
            readAdvances();
        // The stored rows: of every document when asked for, else of those whose
        // pending returns or advance use are spread over their rows.
        QList<DocumentKey> rowsWanted;
        for (auto it = m_documents.cbegin(); it != m_documents.cend(); ++it)
            if ((parts & Stored) || !it->returns.isEmpty() || it->advanceUse != Money())
                rowsWanted << it.key();
        readStoredRows(rowsWanted);
        for (auto it = m_documents.begin(); it != m_documents.end(); ++it)
            if (!it->returns.isEmpty())
                readRefunds(*it);
    }

    // What the pending documents do to the document's instalments, as what to add to
    // their stored balances, keyed by instalment code (trimmed); with `instalment`, to
    // that one alone (keyed by an empty code).
    QHash<QString, Money> unposted(const DocumentKey& key, const std::optional<QString>& instalment) const
    {
        QHash<QString, Money> out;
        const Document& d = document(key);
        const QString one = instalment ? instalment->trimmed() : QString();
        for (const auto& [code, sum] : d.applications) {
            if (!instalment)
                out[code.trimmed()] += sum;
            else if (code == one)
                out[QString()] += sum;
        }
        const QHash<QString, Money> returns = returnCredits(d);
        for (auto it = returns.cbegin(); it != returns.cend(); ++it) {
            if (!instalment)
                out[it.key()] += it.value();
            else if (it.key() == one)
                out[QString()] += it.value();
        }
        // A sale takes an advance off its first row (the posting lowers cxc_item 1),
        // whatever instalment code that row carries.
        if (d.advanceUse != Money()) {
            const QString first = d.rows.isEmpty() ? QString() : d.rows.first().first.trimmed();
            if (!instalment)
                out[first] -= d.advanceUse;
            else if (one.isEmpty() || one == first)
                out[QString()] -= d.advanceUse;
        }
        return out;
    }

    // The pending receipts', notes' and collectors' receipts' sums alone, keyed by
    // instalment code (trimmed).
    QHash<QString, Money> applications(const DocumentKey& key) const
    {
        QHash<QString, Money> out;
        for (const auto& [code, sum] : document(key).applications)
            out[code.trimmed()] += sum;
        return out;
    }

    // The nets of the pending credit returns on the invoice.
    Money returnsNet(const DocumentKey& key) const
    {
        Money total;
        for (const Row& r : document(key).returns)
            total += r.money(QStringLiteral("dev_neto"));
        return total;
    }

    // The stored balance of the instalment (a blank one: of the whole document).
    Money stored(const DocumentKey& key, const QString& instalment) const
    {
        Money total;
        const QString one = instalment.trimmed();
        for (const auto& [code, balance] : document(key).rows)
            if (one.isEmpty() || code == one)
                total += balance;
        return total;
    }

    // What the instalment holds now: its stored balance and what the pending
    // documents do to it.
    Money owedNow(const DocumentKey& key, const QString& instalment) const
    {
        Money owed = stored(key, instalment);
        const std::optional<QString> one = blank(instalment) ? std::nullopt : std::optional<QString>(instalment);
        for (const Money& sum : unposted(key, one))
            owed += sum;
        return owed;
    }

private:
    struct Document {
        QList<QPair<QString, Money>> rows;          // pag_codigo as stored and cxc_balance, by cxc_item
        QList<QPair<QString, Money>> applications;  // pag_codigo_referencia as stored and the signed sum
        QList<Row> returns;                         // the pending credit returns, in their numbers' order
        QList<Money> refunds;                       // what each pending return's refund receipt gives back
        Money advanceUse;                           // what pending sales take of it as an advance
    };

    const Document& document(const DocumentKey& key) const
    {
        static const Document none;
        const auto it = m_documents.constFind(key);
        return it == m_documents.cend() ? none : *it;
    }

    Document* find(const QString& type, qint64 number)
    {
        const auto it = m_documents.find(DocumentKey(type, number));
        return it == m_documents.end() ? nullptr : &*it;
    }

    // The documents' numbers by type, a few hundred to a chunk and as many as leave room
    // for a statement's `otherParams` other parameters, for the reads that bind them in
    // one list.
    QList<QPair<QString, QList<qint64>>> numbersByType(const QList<DocumentKey>& documents, int otherParams) const
    {
        QMap<QString, QList<qint64>> byType;
        for (const DocumentKey& key : documents)
            byType[key.first] << key.second;
        const int perStatement = qBound(1, m_ctx.db.dialect().maxParameters() - otherParams, 500);
        QList<QPair<QString, QList<qint64>>> out;
        for (auto it = byType.cbegin(); it != byType.cend(); ++it)
            for (qsizetype from = 0; from < it->size(); from += perStatement)
                out << qMakePair(it.key(), it->mid(from, perStatement));
        return out;
    }

    static QString marks(qsizetype count)
    {
        QStringList out;
        for (qsizetype i = 0; i < count; ++i)
            out << QStringLiteral("?");
        return out.join(QStringLiteral(", "));
    }

    // Each read below starts from the documents asked for, by the index of what refers
    // to them, and keeps what belongs to a pending document; so it reads neither the
    // location's other pending work nor the documents' posted history beyond their
    // lines. The CROSS JOIN keeps SQLite, which has no statistics, to that order.

    // The pending ('P') receivable transactions' lines (dcc_monto + dcc_descuento; a
    // note's line with a charge counts dcc_monto alone, as NoteLineSettles) and the
    // pending collectors' receipts' lines (crd_monto + crd_descuento), by the document
    // and instalment they apply to; a credit-side type's lines lower it.
    void readApplications()
    {
        const QString receivables = QStringLiteral(
            "SELECT d.tdo_codigo_referencia AS tipo, d.cxc_codigo_referencia AS numero, "
            "d.pag_codigo_referencia AS pag, tdo.tdo_debito_credito AS lado, SUM(d.dcc_monto + CASE WHEN "
            "tdo.tdo_tipo IN (?, ?) AND COALESCE(d.dcc_cargo, 0) > 0 THEN 0 ELSE COALESCE(d.dcc_descuento, 0) END) "
            "AS monto FROM transacciones_cxc_detalle d CROSS JOIN transacciones_cxc h "
            "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = h.cia_codigo AND tdo.tdo_codigo = h.tdo_codigo "
            "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo_referencia = ? "
            "AND d.cxc_codigo_referencia IN (%1) AND h.cia_codigo = d.cia_codigo AND h.loc_codigo = d.loc_codigo "
            "AND h.tdo_codigo = d.tdo_codigo AND h.cxc_codigo = d.cxc_codigo AND h.cxc_item = 1 "
            "AND h.cxc_estado = 'P' ");
        const QString collectors = QStringLiteral(
            "SELECT d.tdo_codigo_referencia AS tipo, d.cxc_codigo_referencia AS numero, "
            "d.pag_codigo_referencia AS pag, tdo.tdo_debito_credito AS lado, "
            "SUM(COALESCE(d.crd_monto, 0) + COALESCE(d.crd_descuento, 0)) AS monto "
            "FROM cobrador_recibo_detalle d CROSS JOIN cobrador_recibo c "
            "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = d.cia_codigo AND tdo.tdo_codigo = d.tdo_codigo "
            "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo_referencia = ? "
            "AND d.cxc_codigo_referencia IN (%1) AND c.cia_codigo = d.cia_codigo AND c.loc_codigo = d.loc_codigo "
            "AND c.tdo_codigo = d.tdo_codigo AND c.cre_codigo = d.cre_codigo AND c.cre_estado = 'P' ");
        const QString ownReceivable = QStringLiteral("AND NOT (h.tdo_codigo = ? AND h.cxc_codigo = ?) ");
        const QString ownCollector = QStringLiteral("AND NOT (c.tdo_codigo = ? AND c.cre_codigo = ?) ");
        const QString groupBy = QStringLiteral("GROUP BY d.tdo_codigo_referencia, d.cxc_codigo_referencia, "
                                               "d.pag_codigo_referencia, tdo.tdo_debito_credito");
        const auto add = [this](const QList<Row>& rows) {
            for (const Row& r : rows) {
                Document* d = find(r.text(QStringLiteral("tipo")), r.integer(QStringLiteral("numero")));
                if (!d)
                    continue;
                const Money amount = r.money(QStringLiteral("monto"));
                const bool credit = r.text(QStringLiteral("lado")).trimmed().toUpper() == u"C";
                d->applications << qMakePair(r.text(QStringLiteral("pag")), credit ? Money() - amount : amount);
            }
        };
        for (const auto& [type, numbers] : numbersByType(m_documents.keys(), 7)) {
            QVariantList params{m_ctx.session.CurrentCompany, m_location, type};
            for (qint64 n : numbers)
                params << n;
            if (m_ownLeftOut)
                params << m_savingType << m_savingNumber;
            const QString list = marks(numbers.size());
            // A note's line with a charge takes its discount off the charge, not off the instalment.
            add(m_ctx.db.rows(receivables.arg(list) + (m_ownLeftOut ? ownReceivable : QString()) + groupBy,
                              QVariantList{QStringLiteral("NC"), QStringLiteral("ND")} + params));
            add(m_ctx.db.rows(collectors.arg(list) + (m_ownLeftOut ? ownCollector : QString()) + groupBy, params));
        }
    }

    // The pending credit returns and credit notes on the documents, in the order they
    // were numbered (sorted here, once all are read).
    void readReturns()
    {
        QList<Row> rows;
        for (const auto& [type, numbers] : numbersByType(m_documents.keys(), 5)) {
            QString sql = QStringLiteral(
                "SELECT tdo_codigo, dev_codigo, tdo_codigo_referencia AS tipo, fac_codigo_referencia AS numero, "
                "dev_neto, COALESCE(cxc_codigo, 0) AS recibo FROM devoluciones_ventas WHERE cia_codigo = ? "
                "AND loc_codigo = ? AND tdo_codigo_referencia = ? AND fac_codigo_referencia IN (%1) "
                "AND dev_estado = 'P'")
                              .arg(marks(numbers.size()));
            QVariantList params{m_ctx.session.CurrentCompany, m_location, type};
            for (qint64 n : numbers)
                params << n;
            if (m_ownLeftOut) {
                sql += QStringLiteral(" AND NOT (tdo_codigo = ? AND dev_codigo = ?)");
                params << m_savingType << m_savingNumber;
            }
            rows += m_ctx.db.rows(sql, params);
        }
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            const QString typeA = a.text(QStringLiteral("tdo_codigo")), typeB = b.text(QStringLiteral("tdo_codigo"));
            return typeA != typeB ? typeA < typeB
                                  : a.integer(QStringLiteral("dev_codigo")) < b.integer(QStringLiteral("dev_codigo"));
        });
        for (const Row& r : rows)
            if (Document* d = find(r.text(QStringLiteral("tipo")), r.integer(QStringLiteral("numero"))))
                d->returns << r;
    }

    // What the pending sales (invoices and counter sales not yet posted) that take the
    // documents as advances apply of them: their anticipo_aplicado rows at the advance's
    // location. A posted sale's rows stay 'P' when its posting used up the advance with a
    // debit note, so the sale's own state decides; a row is counted once however many
    // pending sales carry its sale's type, number and customer.
    void readAdvances()
    {
        for (const auto& [type, numbers] : numbersByType(m_documents.keys(), 5)) {
            QString sql = QStringLiteral(
                "SELECT DISTINCT ana.tdo_codigo AS tipo, ana.cxc_codigo AS numero, ana.tdo_codigo_referencia AS "
                "venta_tipo, ana.cxc_codigo_referencia AS venta, ana.ana_monto AS monto FROM anticipo_aplicado ana "
                "CROSS JOIN facturas f WHERE ana.cia_codigo = ? AND ana.loc_codigo = ? AND ana.tdo_codigo = ? "
                "AND ana.cxc_codigo IN (%1) AND ana.ana_estado = 'P' AND f.cia_codigo = ana.cia_codigo "
                "AND f.tdo_codigo = ana.tdo_codigo_referencia AND f.fac_codigo = ana.cxc_codigo_referencia "
                "AND f.clt_codigo = ana.clt_codigo AND f.fac_estado = 'P'")
                              .arg(marks(numbers.size()));
            QVariantList params{m_ctx.session.CurrentCompany, m_location, type};
            for (qint64 n : numbers)
                params << n;
            if (m_ownLeftOut) {
                sql += QStringLiteral(" AND NOT (ana.tdo_codigo_referencia = ? AND ana.cxc_codigo_referencia = ?)");
                params << m_savingType << m_savingNumber;
            }
            for (const Row& r : m_ctx.db.rows(sql, params))
                if (Document* d = find(r.text(QStringLiteral("tipo")), r.integer(QStringLiteral("numero"))))
                    d->advanceUse += r.money(QStringLiteral("monto"));
        }
    }

    // The stored rows (instalment code and balance, by cxc_item) of the documents.
    void readStoredRows(const QList<DocumentKey>& documents)
    {
        for (const auto& [type, numbers] : numbersByType(documents, 3)) {
            QVariantList params{m_ctx.session.CurrentCompany, m_location, type};
            for (qint64 n : numbers)
                params << n;
            for (const Row& r : m_ctx.db.rows(
                     QStringLiteral("SELECT cxc_codigo, pag_codigo, cxc_balance FROM transacciones_cxc WHERE "
                                    "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo IN (%1) "
                                    "ORDER BY cxc_codigo, cxc_item")
                         .arg(marks(numbers.size())),
                     params))
                if (Document* d = find(type, r.integer(QStringLiteral("cxc_codigo"))))
                    d->rows << qMakePair(r.text(QStringLiteral("pag_codigo")), r.money(QStringLiteral("cxc_balance")));
        }
    }

    // What the refund receipt of each of the document's pending returns gives back
    // (ReadStoredRefund), in the order of the returns.
    void readRefunds(Document& d)
    {
        d.refunds.clear();
        for (const Row& r : d.returns)
            d.refunds << (r.integer(QStringLiteral("recibo")) > 0
                              ? ReadStoredRefund(m_ctx, m_ctx.session.CurrentCompany, m_location,
                                                 r.text(QStringLiteral("tdo_codigo")).trimmed(),
                                                 r.integer(QStringLiteral("dev_codigo")))
                              : Money());
    }

    // What the pending credit returns on an invoice would credit each of its
    // instalments when they post, as negative sums keyed by instalment code: each
    // return's split (SplitReturnNet: its net less what its refund receipt gives back,
    // from the last instalment back), in the order they were numbered, over what each
    // instalment holds with the other pending documents (receipts, notes, collectors'
    // receipts, advance use) and the returns before it taken off; the down payment
    // ("INI") and an instalment that holds nothing take nothing.
    static QHash<QString, Money> returnCredits(const Document& d)
    {
        QHash<QString, Money> out;
        if (d.returns.isEmpty())
            return out;
        QHash<QString, Money> others;
        for (const auto& [code, sum] : d.applications)
            others[code.trimmed()] += sum;
        if (d.advanceUse != Money() && !d.rows.isEmpty())
            others[d.rows.first().first.trimmed()] -= d.advanceUse;
        QList<InstalmentRoom> rooms;
        for (const auto& [code, balance] : d.rows)
            rooms << InstalmentRoom{code.trimmed(), balance};
        // What the others do to an instalment code is taken once, off its first row.
        for (InstalmentRoom& room : rooms) {
            const auto it = others.find(room.code);
            if (it == others.end())
                continue;
            room.holds += *it;
            others.erase(it);
        }
        for (qsizetype r = 0; r < d.returns.size(); ++r) {
            const ReturnSplit split = SplitReturnNet(d.returns[r].money(QStringLiteral("dev_neto")),
                                                     d.refunds.value(r), rooms);
            for (qsizetype i = 0; i < rooms.size(); ++i) {
                if (split.credits[i] <= Money())
                    continue;
                rooms[i].holds -= split.credits[i];
                out[rooms[i].code] -= split.credits[i];
            }
        }
        return out;
    }

    SessionContext m_ctx;
    QString m_location;
    QString m_savingType;
    qint64 m_savingNumber;
    bool m_ownLeftOut;
    QHash<DocumentKey, Document> m_documents;
};

}  // namespace

QHash<QString, Money> PendingApplicationsByInstalment(SessionContext ctx, const QString& documentType, qint64 number,
                                                      const QString& savingType, qint64 savingNumber)
{
    const DocumentKey key(documentType.trimmed(), number);
    return PendingOnDocuments(ctx, ctx.session.CurrentLocation, {key}, savingType, savingNumber,
                              PendingOnDocuments::Applications)
        .applications(key);
}

Money PendingReturnsNet(SessionContext ctx, const QString& invoiceType, qint64 invoice, const QString& savingType,
                        qint64 savingNumber)
{
    const DocumentKey key(invoiceType.trimmed(), invoice);
    return PendingOnDocuments(ctx, ctx.session.CurrentLocation, {key}, savingType, savingNumber,
                              PendingOnDocuments::Returns)
        .returnsNet(key);
}

QHash<QString, Money> UnpostedByInstalmentAt(SessionContext ctx, const QString& location, const QString& documentType,
                                             qint64 number, const std::optional<QString>& instalment,
                                             const QString& savingType, qint64 savingNumber)
{
    const DocumentKey key(documentType.trimmed(), number);
    return PendingOnDocuments(ctx, location, {key}, savingType, savingNumber,
                              PendingOnDocuments::Applications | PendingOnDocuments::Returns
                                  | PendingOnDocuments::Advances)
        .unposted(key, instalment);
}

QHash<QPair<QString, qint64>, QHash<QString, Money>> UnpostedByDocuments(SessionContext ctx,
                                                                         const QList<QPair<QString, qint64>>& documents,
                                                                         const QString& savingType,
                                                                         qint64 savingNumber)
{
    QList<DocumentKey> keys;
    for (const auto& [type, number] : documents)
        keys << DocumentKey(type.trimmed(), number);
    const PendingOnDocuments pending(ctx, ctx.session.CurrentLocation, keys, savingType, savingNumber,
                                     PendingOnDocuments::Applications | PendingOnDocuments::Returns
                                         | PendingOnDocuments::Advances);
    QHash<DocumentKey, QHash<QString, Money>> out;
    for (const DocumentKey& key : keys)
        out.insert(key, pending.unposted(key, std::nullopt));
    return out;
}

Money UnpostedOnInstalment(const QHash<QString, Money>& byInstalment, const QString& instalment)
{
    if (!blank(instalment))
        return byInstalment.value(instalment.trimmed());
    Money all;
    for (const Money& sum : byInstalment)
        all += sum;
    return all;
}

QHash<QString, Money> UnpostedByInstalment(SessionContext ctx, const QString& documentType, qint64 number,
                                           const std::optional<QString>& instalment, const QString& noteType,
                                           qint64 noteNumber)
{
    return UnpostedByInstalmentAt(ctx, ctx.session.CurrentLocation, documentType, number, instalment, noteType,
                                  noteNumber);
}

Money UnpostedApplications(SessionContext ctx, const QString& documentType, qint64 number, const QString& instalment,
                           const QString& noteType, qint64 noteNumber)
{
    const std::optional<QString> one = blank(instalment) ? std::nullopt : std::optional<QString>(instalment);
    Money total;
    for (const Money& sum : UnpostedByInstalment(ctx, documentType, number, one, noteType, noteNumber))
        total += sum;
    return total;
}

void LockCustomerForApplication(SessionContext ctx, const QString& customer)
{
    ctx.db.execute(QStringLiteral("UPDATE clientes SET clt_estado = clt_estado WHERE cia_codigo = ? AND "
                                  "clt_codigo = ?"),
                   {ctx.session.CurrentCompany, customer.trimmed()});
}

Money InstalmentOwedNowAt(SessionContext ctx, const QString& location, const QString& documentType, qint64 number,
                          const QString& instalment, const QString& savingType, qint64 savingNumber)
{
    const DocumentKey key(documentType.trimmed(), number);
    return PendingOnDocuments(ctx, location, {key}, savingType, savingNumber).owedNow(key, instalment);
}

QList<Money> InstalmentsOwedNow(SessionContext ctx, const QList<InstalmentTake>& instalments,
                                const QString& savingType, qint64 savingNumber)
{
    QList<DocumentKey> documents;
    for (const InstalmentTake& i : instalments)
        documents << DocumentKey(i.tdo_codigo.trimmed(), i.cxc_codigo.trimmed().toLongLong());
    const PendingOnDocuments pending(ctx, ctx.session.CurrentLocation, documents, savingType, savingNumber);
    QList<Money> out;
    for (qsizetype i = 0; i < instalments.size(); ++i)
        out << pending.owedNow(documents[i], instalments[i].pag_codigo);
    return out;
}

Money InstalmentOwedNow(SessionContext ctx, const QString& documentType, qint64 number, const QString& instalment,
                        const QString& savingType, qint64 savingNumber)
{
    return InstalmentOwedNowAt(ctx, ctx.session.CurrentLocation, documentType, number, instalment, savingType,
                               savingNumber);
}

void CheckTakesWithinOwed(SessionContext ctx, const QList<InstalmentTake>& takes, const QString& savingType,
                          qint64 savingNumber, const QString& applier)
{
    // Lines on one instalment are summed, in the order of their first line.
    QList<InstalmentTake> byInstalment;
    for (const InstalmentTake& take : takes) {
        if (take.amount <= Money())
            continue;
        bool merged = false;
        for (InstalmentTake& seen : byInstalment)
            if (seen.tdo_codigo == take.tdo_codigo.trimmed() && seen.cxc_codigo == take.cxc_codigo.trimmed()
                && seen.pag_codigo == take.pag_codigo.trimmed()) {
                seen.amount += take.amount;
                merged = true;
            }
        if (!merged)
            byInstalment << InstalmentTake{take.tdo_codigo.trimmed(), take.cxc_codigo.trimmed(),
                                           take.pag_codigo.trimmed(), take.amount};
    }
    // What every instalment owes now, read together; a document whose number is no
    // whole number is not read.
    QList<InstalmentTake> read;
    for (const InstalmentTake& take : byInstalment) {
        bool whole = false;
        take.cxc_codigo.toLongLong(&whole);
        if (whole)
            read << take;
    }
    const QList<Money> owedNow = InstalmentsOwedNow(ctx, read, savingType, savingNumber);
    for (qsizetype i = 0; i < read.size(); ++i) {
        const InstalmentTake& take = read[i];
        const Money owed = owedNow[i];
        // A cent of rounding between the line and the instalment is let through.
        if (take.amount - owed <= Money::fromUnits(100))
            continue;
        const QString document = take.tdo_codigo + QLatin1Char('-') + take.cxc_codigo;
        if (take.pag_codigo.isEmpty())
            throw Refusal(QStringLiteral("STOP!!! El documento %1 debe ahora %2; %3 le aplica %4.")
                              .arg(document, owed.toText(), applier, take.amount.toText()));
        throw Refusal(QStringLiteral("STOP!!! El pagaré %1 del documento %2 debe ahora %3; %4 le aplica %5.")
                          .arg(take.pag_codigo, document, owed.toText(), applier, take.amount.toText()));
    }
}


void CheckAdvancesWithinHeld(SessionContext ctx, const QString& saleType, qint64 saleNumber,
                             const QList<AppliedAdvance>& advances, const QString& saleCurrency)
{
    // Rows on one advance are summed, in the order of their first row.
    QList<AppliedAdvance> byAdvance;
    for (const AppliedAdvance& a : advances) {
        if (a.amount <= Money())
            continue;
        const QString location = blank(a.loc_codigo) ? ctx.session.CurrentLocation : a.loc_codigo.trimmed();
        bool merged = false;
        for (AppliedAdvance& seen : byAdvance)
            if (seen.loc_codigo == location && seen.tdo_codigo == a.tdo_codigo.trimmed()
                && seen.cxc_codigo == a.cxc_codigo) {
                seen.amount += a.amount;
                merged = true;
            }
        if (!merged)
            byAdvance << AppliedAdvance{location, a.tdo_codigo.trimmed(), a.cxc_codigo, a.amount, a.maximum};
    }
    // An advance applies only to a sale of its own currency.
    for (const AppliedAdvance& a : byAdvance) {
        const std::optional<Row> document = ctx.db.row(
            ctx.db.dialect().selectFirst(QStringLiteral("mon_codigo FROM transacciones_cxc WHERE cia_codigo = ? AND "
                                                        "loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? "
                                                        "ORDER BY cxc_item"),
                                         1),
            {ctx.session.CurrentCompany, a.loc_codigo, a.tdo_codigo, a.cxc_codigo});
        if (!document)
            continue;
        const QString otherCurrency = AdvanceOfAnotherCurrency(ctx.session.CompanyCurrency, a.tdo_codigo, a.cxc_codigo,
                                                               document->text(QStringLiteral("mon_codigo")),
                                                               saleCurrency);
        if (!otherCurrency.isEmpty())
            throw Refusal(otherCurrency);
    }
    // What the advances of each location hold now, read together.
    QHash<QString, QList<DocumentKey>> byLocation;
    for (const AppliedAdvance& a : byAdvance)
        byLocation[a.loc_codigo] << DocumentKey(a.tdo_codigo, a.cxc_codigo);
    std::map<QString, PendingOnDocuments> pending;
    for (auto it = byLocation.cbegin(); it != byLocation.cend(); ++it)
        pending.try_emplace(it.key(), ctx, it.key(), it.value(), saleType, saleNumber);
    for (const AppliedAdvance& a : byAdvance) {
        const Money held = pending.at(a.loc_codigo).owedNow(DocumentKey(a.tdo_codigo, a.cxc_codigo), QString());
        if (a.amount - held <= Money::fromUnits(100))
            continue;
        throw Refusal(QStringLiteral("STOP!!! El anticipo %1-%2 tiene ahora %3; la factura %4-%5 le aplica %6.")
                          .arg(a.tdo_codigo, QString::number(a.cxc_codigo), std::max(held, Money()).toText(),
                               saleType.trimmed(), QString::number(saleNumber), a.amount.toText()));
    }
}

}  // namespace quorbit
