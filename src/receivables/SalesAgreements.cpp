/*
 * Decides whether an invoice's sales agreement is met, sums and cancels a document's open
 * instalments, and answers questions about a customer's receivables such as the last payment, the
 * invoice balance and pending work. DocumentOpenBalance and CreateSalesAgreementNote both read
 * through HeldInstalments, so the sum given by the one is what the other cancels as long as
 * nothing is saved in between. No state is kept between calls: everything comes from the database
 * and the session in ctx. The order of steps matters most in the note, where the customer's lock
 * has to come before the balances it relies on.
 */
#include "receivables/SalesAgreements.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "sales/InstalmentOwed.h"
#include "schema/BaseSchema.h"
#include "session/AuditLog.h"
#include "session/DocumentNumbering.h"

#include <QDateTime>
#include <QPair>
#include <algorithm>
#include <optional>

namespace quorbit {

namespace {

// The open instalments of a document (see the header), in item order.
QList<Row> OpenInstalmentRows(Database& db, const QString& company, const QString& location,
                              const QString& documentType, qint64 number)
{
    // COALESCE keeps the rows without an instalment code: a NULL compared with 'INI' would be
    // neither true nor false and the row would drop out. The balance test is strict, so an
    // instalment of exactly 0.01 counts as settled. The item order is also the order of the lines
    // in the note.
    return db.rows(QStringLiteral("SELECT cxc_item, pag_codigo, cxc_balance, cxc_fecha_vence, clt_codigo, cob_codigo, "
                                  "ven_codigo, mon_codigo, mon_tasa FROM transacciones_cxc "
                                  "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? "
                                  "AND COALESCE(pag_codigo, '') <> 'INI' AND cxc_estado = 'A' AND cxc_balance > ? "
                                  "ORDER BY cxc_item"),
                   {company, location, documentType, number, Money::fromUnits(100).toVariant()});
}

// The open instalments with what each holds now: the stored balance with what the
// other pending documents do to it (UnpostedByInstalmentAt, the figure every save
// that applies money reads), never below 0; an instalment that holds nothing is left
// out.
QList<QPair<Row, Money>> HeldInstalments(SessionContext ctx, const QString& company, const QString& location,
                                         const QString& documentType, qint64 number)
{
    QList<QPair<Row, Money>> out;
    const QList<Row> open = OpenInstalmentRows(ctx.db, company, location, documentType, number);
    if (open.isEmpty())
        return out;
    // Read once for the whole document and keyed by instalment code, so the loop below runs no
    // query of its own.
    const QHash<QString, Money> pending =
        UnpostedByInstalmentAt(ctx, location, documentType, number, std::nullopt, QString(), 0);
    for (const Row& r : open) {
        // Pending amounts carry their sign and are added: a stored balance of 500.00 with -200.00
        // pending holds 300.00. The code is trimmed to match the keys, and one that is absent from
        // the hash adds zero.
        const Money held = r.money(QStringLiteral("cxc_balance"))
                           + pending.value(r.text(QStringLiteral("pag_codigo")).trimmed());
        // An instalment covered beyond its balance is dropped, not counted as negative, so it
        // can't reduce the others: 100.00 and -20.00 give 100.00, not 80.00.
        if (held > Money())
            out << qMakePair(r, held);
    }
    return out;
}

// The largest text of a column over the rows (the note takes each header value as the
// maximum over the instalments).
QString MaxText(const QList<Row>& rows, const QString& column)
{
    // The comparison is QString's, character by character, so "9" ranks above "10". No rows, or
    // only blank values, give an empty text.
    QString out;
    for (const Row& r : rows)
        if (r.text(column) > out)
            out = r.text(column);
    return out;
}

}  // namespace

bool SalesAgreementMet(SessionContext ctx, const QString& company, const QString& location,
                       const QString& invoiceType, qint64 invoiceNumber)
{
    Database& db = ctx.db;
    // An aggregate without GROUP BY yields a row even when nothing matches, so the line count, not
    // the presence of the row, tells whether a posted receipt references the invoice.
    const auto paid = db.row(QStringLiteral("SELECT COUNT(*) AS lineas, SUM(dcc_monto + COALESCE(dcc_descuento, 0)) AS pagado "
                                            "FROM viewtransacciones_cxc_detalle "
                                            "WHERE cxc_estado = 'A' AND tdo_tipo = 'RI' AND cia_codigo = ? AND loc_codigo = ? "
                                            "AND tdo_codigo_referencia = ? AND cxc_codigo_referencia = ?"),
                             {company, location, invoiceType, invoiceNumber});
    if (!paid || paid->integer(QStringLiteral("lineas")) == 0)
        return false;
    const auto graceRow = db.row(QStringLiteral("SELECT dias_gracia_acuerdo FROM parametros_cxc WHERE cia_codigo = ?"),
                                 {company});
    if (!graceRow)
        return false;
    // The invoice of that number; the one of the referenced type when several types share it.
    const auto invoice = db.row(
        QStringLiteral("SELECT fac_monto_acuerdo, fac_neto, fac_vence_acuerdo FROM facturas "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND fac_codigo = ? "
                       "ORDER BY CASE WHEN tdo_codigo = ? THEN 0 ELSE 1 END, tdo_codigo"),
        {company, location, invoiceNumber, invoiceType});
    if (!invoice)
        return false;
    // Only a null falls back to the invoice's net; a stored 0 is taken as the agreed amount.
    const bool noAgreedAmount = invoice->valueOf(QStringLiteral("fac_monto_acuerdo")).isNull();
    const Money agreed = invoice->money(noAgreedAmount ? QStringLiteral("fac_neto") : QStringLiteral("fac_monto_acuerdo"));
    // Reaching the amount exactly is enough: 850.00 of capital and 50.00 of discount meet an
    // agreed 900.00.
    if (paid->money(QStringLiteral("pagado")) < agreed)
        return false;
    // Without a due date the agreement is not met, even when the invoice is fully paid.
    const QDate agreedDue = invoice->date(QStringLiteral("fac_vence_acuerdo"));
    if (!agreedDue.isValid())
        return false;
    // Due on 10 March with 5 grace days gives 15 March: the answer can still be true on the 15th
    // and is false from the 16th. The comparison uses today's server date, not the date of the
    // payments, so the result for the same invoice changes as days pass.
    const QDate due = agreedDue.addDays(graceRow->integer(QStringLiteral("dias_gracia_acuerdo")));
    return due >= db.serverDate();
}

// Takes no lock, so another save may change the figure right after it is read. The note therefore
// doesn't take a sum from its caller but reads the instalments again under the lock.
Money DocumentOpenBalance(SessionContext ctx, const QString& company, const QString& location,
                          const QString& documentType, qint64 number)
{
    Money total;
    for (const auto& [row, held] : HeldInstalments(ctx, company, location, documentType, number))
        total += held;
    return total;
}

// Goes from lock to balances, number, application lines, receivable row, accounting lines and
// audit, all within one transaction or savepoint. An exception at any step skips the release and
// the commit below, which is how a failure leaves nothing behind.
qint64 CreateSalesAgreementNote(SessionContext ctx, const QString& company, const QString& location,
                                const QString& documentType, qint64 number)
{
    Database& db = ctx.db;
    Transaction tx(db);
    // Inside the caller's transaction the note is undone alone, so that the caller may
    // go on without a partial note.
    std::optional<Savepoint> savepoint;
    // When the transaction is this routine's own, its rollback is enough and no savepoint is
    // needed.
    if (!tx.ownsTransaction())
        savepoint.emplace(db);

    // The customer's row is locked before the instalments are read, as every save that
    // applies money to them does: a receipt or a note saved meanwhile waits, and one
    // saved before is counted in what each instalment holds.
    const QList<Row> before = OpenInstalmentRows(db, company, location, documentType, number);
    // The first read serves only to find whom to lock. Its balances are not used, since they may
    // have changed while this call waited for the lock.
    if (!before.isEmpty())
        LockCustomerForApplication(ctx, MaxText(before, QStringLiteral("clt_codigo")));
    // Must stay after the lock: read earlier, an instalment could be cancelled for an amount that
    // a receipt saved meanwhile has already taken.
    const QList<QPair<Row, Money>> held = HeldInstalments(ctx, company, location, documentType, number);
    // The receivable row takes its codes and rate from these rows alone, so an instalment that
    // holds nothing doesn't lend it a value.
    QList<Row> open;
    for (const auto& h : held)
        open << h.first;
    // Leaves before the counter is advanced, so a call with nothing to cancel uses up no number.
    // The savepoint and the transaction are still closed as a success.
    if (open.isEmpty()) {
        if (savepoint)
            savepoint->release();
        tx.commit();
        return 0;
    }

    const QString noteType = db.scalar(QStringLiteral("SELECT tdo_nc_nd FROM parametros_cxc WHERE cia_codigo = ?"),
                                       {company})
                                 .toString()
                                 .trimmed();
    // Advanced inside the transaction, so the number goes back with the rest when a later step
    // fails.
    const qint64 note =
        AdvanceDocumentSequence(ctx, noteType, location, true).integer(QStringLiteral("tdo_secuencia"));

    // The server's clock is read once for all the rows, so a note written around midnight doesn't
    // carry two dates.
    const QDateTime now = db.serverDateTime();
    Money total;
    QList<Row> lines;
    // The total and the lines grow in the same loop, which keeps the note's amount equal to the
    // sum of its lines: instalments holding 300.00 and 150.00 give two lines and a total of
    // 450.00.
    for (const auto& [r, balance] : held) {
        total += balance;
        // The line keeps the item number of its instalment, so the numbering may have gaps: with
        // only items 2 and 4 held, the lines are 2 and 4. Amount and pending amount are the same
        // and the balance left is 0, because the note cancels all that the instalment holds.
        lines << Row{{QStringLiteral("cia_codigo"), company},
                     {QStringLiteral("loc_codigo"), location},
                     {QStringLiteral("tdo_codigo"), noteType},
                     {QStringLiteral("cxc_codigo"), note},
                     {QStringLiteral("dcc_item"), r.integer(QStringLiteral("cxc_item"))},
                     {QStringLiteral("dcc_fecha"), now.date()},
                     {QStringLiteral("dcc_monto"), balance.toVariant()},
                     {QStringLiteral("tdo_codigo_referencia"), documentType},
                     {QStringLiteral("cxc_codigo_referencia"), number},
                     {QStringLiteral("pag_codigo_referencia"), r.text(QStringLiteral("pag_codigo"))},
                     {QStringLiteral("dcc_cargo"), Money().toVariant()},
                     {QStringLiteral("dcc_monto_pendiente"), balance.toVariant()},
                     {QStringLiteral("dcc_balance_actual"), Money().toVariant()},
                     {QStringLiteral("dcc_descuento"), Money().toVariant()},
                     {QStringLiteral("dcc_fecha_vence"), r.date(QStringLiteral("cxc_fecha_vence"))},
                     {QStringLiteral("dcc_estado"), QStringLiteral("P")}};
    }

    // The rate and the text values are each the maximum on their own, so they may come from
    // different instalments when the document's rows differ.
    double rate = 0;
    for (const Row& r : open)
        rate = std::max(rate, r.number(QStringLiteral("mon_tasa")));
    const QString customer = MaxText(open, QStringLiteral("clt_codigo"));
    // A single row with item 1, however many instalments are cancelled. It is pending, so
    // OpenInstalmentRows, which reads only 'A' rows, never takes the note itself for an open
    // instalment.
    db.insert(BaseTable(QStringLiteral("transacciones_cxc")),
              Row{{QStringLiteral("cia_codigo"), company},
                  {QStringLiteral("loc_codigo"), location},
                  {QStringLiteral("tdo_codigo"), noteType},
                  {QStringLiteral("cxc_codigo"), note},
                  {QStringLiteral("cxc_item"), 1},
                  {QStringLiteral("clt_codigo"), customer},
                  {QStringLiteral("cob_codigo"), MaxText(open, QStringLiteral("cob_codigo"))},
                  {QStringLiteral("ven_codigo"), MaxText(open, QStringLiteral("ven_codigo"))},
                  {QStringLiteral("cxc_fecha"), now.date()},
                  {QStringLiteral("cxc_concepto"), QStringLiteral("Por acuerdo de venta")},
                  {QStringLiteral("mon_codigo"), MaxText(open, QStringLiteral("mon_codigo"))},
                  {QStringLiteral("mon_tasa"), rate},
                  {QStringLiteral("cxc_monto_original"), total.toVariant()},
                  {QStringLiteral("cxc_monto_pagado"), Money().toVariant()},
                  {QStringLiteral("cxc_balance"), Money().toVariant()},
                  {QStringLiteral("cxc_entrada_generada"), QStringLiteral("N")},
                  {QStringLiteral("cxc_ind_impresa"), QStringLiteral("N")},
                  {QStringLiteral("cxc_fecha_add"), now.date()},
                  {QStringLiteral("cxc_hora_add"), now.time()},
                  {QStringLiteral("usr_codigo_add"), ctx.session.CurrentUser},
                  {QStringLiteral("cxc_autorizada"), QStringLiteral("N")},
                  {QStringLiteral("cxc_estado"), QStringLiteral("P")}});
    db.insertBatch(BaseTable(QStringLiteral("transacciones_cxc_detalle")), lines);

    const QString discountAccount =
        db.scalar(QStringLiteral("SELECT cat_descto_ventas FROM parametros_con WHERE cia_codigo = ?"), {company})
            .toString()
            .trimmed();
    // The account belongs to the customer's type, not to the customer, hence the join through
    // tcl_codigo.
    const QString customerAccount =
        db.scalar(QStringLiteral("SELECT tc.cat_codigo FROM clientes c INNER JOIN tipos_clientes tc "
                                 "ON tc.cia_codigo = c.cia_codigo AND tc.tcl_codigo = c.tcl_codigo "
                                 "WHERE c.cia_codigo = ? AND c.clt_codigo = ?"),
                  {company, customer})
            .toString()
            .trimmed();
    // Both accounting lines share the note's key and date, so only the item, the account and the
    // two amounts are passed in.
    auto accountingLine = [&](int item, const QString& account, Money debit, Money credit) {
        return Row{{QStringLiteral("cia_codigo"), company},
                   {QStringLiteral("loc_codigo"), location},
                   {QStringLiteral("tdo_codigo"), noteType},
                   {QStringLiteral("cxc_codigo"), note},
                   {QStringLiteral("tdc_item"), item},
                   {QStringLiteral("cat_codigo"), account},
                   {QStringLiteral("tdc_debito"), debit.toVariant()},
                   {QStringLiteral("tdc_credito"), credit.toVariant()},
                   {QStringLiteral("tdc_fecha"), now.date()},
                   {QStringLiteral("tdc_estado"), QStringLiteral("P")}};
    };
    db.insertBatch(BaseTable(QStringLiteral("transacciones_cxc_contable")),
                   {accountingLine(1, discountAccount, total, Money()),
                    accountingLine(2, customerAccount, Money(), total)});

    // Logged before the commit, so the audit row is undone together with the note.
    LogProcess(ctx, QStringLiteral("notacreditoautomatica"), noteType, QString::number(note), QString(), false);
    // The savepoint lies within the transaction and has to be closed first. In a joined
    // transaction the rows still wait for the caller's commit.
    if (savepoint)
        savepoint->release();
    tx.commit();
    return note;
}

QString LastPaymentDate(SessionContext ctx, const QString& customer, int reformat, const QString& documentType,
                        const QString& location, qint64 number)
{
    // The company goes in front of the customer. Both are QString, so the compiler would not
    // notice the two being swapped.
    return LastPaymentDate(ctx, ctx.session.CurrentCompany, customer, reformat, documentType, location, number);
}

QString LastPaymentDate(SessionContext ctx, const QString& company, const QString& customer, int reformat,
                        const QString& documentType, const QString& location, qint64 number)
{
    QString sql = QStringLiteral("SELECT MAX(cxc_fecha_ultimo_pago) FROM transacciones_cxc "
                                 "WHERE cia_codigo = ? AND clt_codigo = ?");
    QVariantList params{company, customer};
    // The added conditions and their parameters must keep the same order, as the placeholders are
    // matched by position. With a number of 0 or less, type and location are ignored and the whole
    // customer is searched.
    if (number > 0) {
        sql += QStringLiteral(" AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?");
        params << (location.trimmed().isEmpty() ? ctx.session.CurrentLocation : location) << documentType << number;
    }
    // Wrapped in a Row to use its date conversion. MAX over no rows is null, which becomes an
    // invalid date and then an empty text.
    const Row value{{QStringLiteral("fecha"), ctx.db.scalar(sql, params)}};
    const QDate date = value.date(QStringLiteral("fecha"));
    if (!date.isValid())
        return QString();
    // 5 March 2024 becomes "05/03/2024", or "05/03/24" with reformat above 0.
    return date.toString(reformat > 0 ? QStringLiteral("dd/MM/yy") : QStringLiteral("dd/MM/yyyy"));
}

Money CustomerInvoiceBalance(SessionContext ctx, const QString& company, const QString& location,
                             const QString& customer)
{
    // The query sets no condition on cxc_estado, unlike the open instalments above. SUM over no
    // rows is null, and fromVariant has to turn that into 0.
    return Money::fromVariant(ctx.db.scalar(QStringLiteral("SELECT SUM(cxc_balance) FROM vwtransacciones_cxc "
                                                           "WHERE cia_codigo = ? AND loc_codigo = ? AND clt_codigo = ? "
                                                           "AND tdo_tipo = 'FT' AND tdo_debito_credito = 'D'"),
                                            {company, location, customer}));
}

bool HasPendingDocuments(SessionContext ctx, const QString& company, const QString& location,
                         const QString& customer, const QString& exceptType, qint64 exceptNumber)
{
    QString sql = QStringLiteral("SELECT 1 FROM vwtransacciones_cxc WHERE cia_codigo = ? AND loc_codigo = ? "
                                 "AND clt_codigo = ? AND cxc_estado = 'P'");
    QVariantList params{company, location, customer};
    // The exception needs both parts: with a blank type or a number of 0 nothing is left out. Only
    // the exact pair is excluded, so another document of the same type still counts.
    if (!exceptType.trimmed().isEmpty() && exceptNumber > 0) {
        sql += QStringLiteral(" AND NOT (tdo_codigo = ? AND cxc_codigo = ?)");
        params << exceptType.trimmed() << exceptNumber;
    }
    return ctx.db.row(sql, params).has_value();
}

bool HasPendingCollectorReceipts(SessionContext ctx, const QString& company, const QString& location,
                                 const QString& customer)
{
    // The pending state is read from the receipt and the customer from its lines, so a receipt
    // counts as soon as one of its lines is the customer's.
    return ctx.db
        .row(QStringLiteral("SELECT 1 FROM cobrador_recibo c INNER JOIN cobrador_recibo_detalle d "
                            "ON d.cia_codigo = c.cia_codigo AND d.loc_codigo = c.loc_codigo "
                            "AND d.tdo_codigo = c.tdo_codigo AND d.cre_codigo = c.cre_codigo "
                            "WHERE c.cia_codigo = ? AND c.loc_codigo = ? AND c.cre_estado = 'P' AND d.clt_codigo = ?"),
             {company, location, customer})
        .has_value();
}

// Returns quietly when nothing is pending and throws otherwise. Documents are looked at first, so
// a customer with both kinds of pending work gets that message alone; either refusal sends the
// focus to the customer code.
void CheckNoPendingWork(SessionContext ctx, const QString& customer)
{
    const Session& s = ctx.session;
    if (HasPendingDocuments(ctx, s.CurrentCompany, s.CurrentLocation, customer))
        throw Refusal(QStringLiteral("STOP!!! Este cliente tiene transacciones pendientes en esta localidad."))
            .withFocus(QStringLiteral("editclt_codigo"));
    if (HasPendingCollectorReceipts(ctx, s.CurrentCompany, s.CurrentLocation, customer))
        throw Refusal(QStringLiteral("STOP!!! Este cliente tiene recibos de cobradores pendientes en esta "
                                     "localidad."))
            .withFocus(QStringLiteral("editclt_codigo"));
}

}  // namespace quorbit
