/*
 * Keeps card vouchers in transaccion_tarjeta from the terminal's answer to the closing of the
 * terminal. A voucher is recorded either with its sale or beforehand without one (empty document
 * type, number 0), and a later sale claims that earlier row instead of adding a second. Company,
 * approval, reference and host together identify a voucher in the lookups and in the return or
 * void. PostCardSaleVouchers and PostCardReturnVouchers write inside a transaction their caller
 * holds, while RecordUnsoldCardVouchers, RecordCardCancellation and CloseCardVouchers open their
 * own and refuse to start inside another.
 */
#include "pos/CardVoucherStore.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Money.h"
#include "schema/BaseSchema.h"
#include "session/AuditLog.h"
#include "session/Session.h"

#include <QRegularExpression>

namespace quorbit {

namespace {

// Serves the BaseTable lookups only. The SQL texts below spell the table name out, so a rename has
// to reach both.
const QString kTable = QStringLiteral("transaccion_tarjeta");

// The terminal gives amounts as whole cents ("11800"); anything else is refused
// rather than stored as 0.00. An empty value is none (0.00).
QString WholeCents(const QString& approval, const QString& key, const QString& value)
{
    // At most 15 digits, so a value that passes also fits a 64-bit integer. "11800" and "-500"
    // pass; "118.00" and "1,180" do not.
    static const QRegularExpression cents(QStringLiteral("^-?\\d{1,15}$"));
    const QString t = value.trimmed();
    if (!t.isEmpty() && !cents.match(t).hasMatch())
        throw UserError(QStringLiteral("STOP!!! El verifón devolvió en la aprobación %1 un %2 que no es un número "
                                       "entero de centavos: \"%3\". Anule el cobro en el verifón.")
                            .arg(approval, key, t.left(40)));
    return t;
}

// The row's columns from one voucher of the grid: integers, amounts from cents,
// texts as they are (the card number reduced once more, whatever reached the grid).
Row VoucherColumns(const CardVoucherGrid& grid, const QString& approval)
{
    Row row;
    for (const CardVoucherField& field : grid.rows()) {
        if (field.approval != approval)
            continue;
        const QString key = field.key;
        // The grid may hold keys outside the sale's result list; those are dropped here and never
        // become columns. Return vouchers go through this same sale list.
        if (!CardResultKeys(CardOperation::Sale).contains(key))
            continue;
        // toLongLong gives 0 for text that is not a whole number. The lookups by grid value
        // convert host and reference in the same way, so what is stored and what is searched for
        // agree.
        if (key == QLatin1String("batch") || key == QLatin1String("host_value") ||
            key == QLatin1String("transaction_reference"))
            row.insert(key, field.value.trimmed().toLongLong());
        else if (key == QLatin1String("amount") || key == QLatin1String("tax") || key == QLatin1String("othertaxes"))
            row.insert(key, Money::parse(CentsAsAmount(WholeCents(approval, key, field.value))).toVariant());
        else if (key == QLatin1String("card_cardnumber"))
            row.insert(key, CardNumberShown(field.value));
        else
            row.insert(key, field.value);
    }
    return row;
}

// The row of the grid's voucher recorded without a sale and still "activo", if any.
std::optional<Row> FindUnsoldCardVoucher(Database& db, const QString& company, const CardVoucherGrid& grid,
                                         const QString& approval)
{
    // COALESCE lets a row whose document type is NULL count as unsold, like one with an empty
    // text. The status condition keeps a returned or voided voucher from being claimed by a sale.
    return db.row(QStringLiteral("SELECT id FROM transaccion_tarjeta WHERE cia_codigo = ? AND "
                                 "transaction_authorizationnumber = ? AND transaction_reference = ? AND "
                                 "host_value = ? AND COALESCE(tdo_codigo, '') = '' AND trs_numero = 0 AND "
                                 "voucher_status = ? ORDER BY id"),
                  {company, approval,
                   grid.value(approval, QStringLiteral("transaction_reference")).trimmed().toLongLong(),
                   grid.value(approval, QStringLiteral("host_value")).trimmed().toLongLong(),
                   QString::fromLatin1(kCardVoucherActive)});
}

// Called first by the functions that open their own transaction, so that their commit or rollback
// covers their own rows and nothing a caller still has pending.
void RefuseOpenTransaction(Database& db)
{
    if (db.inTransaction())
        throw UserError(QStringLiteral("STOP!!! Hay otra operación en curso; termínela antes de continuar."));
}

// Vouchers of the grid without a sale: empty document type, number 0, items 1, 2,
// ..., invoice id 0, the status given.
void PostUnsoldVouchers(Database& db, const QString& company, const QString& location, const CardVoucherGrid& grid,
                        const QString& status)
{
    const TableDef& table = BaseTable(kTable);
    // Items start again at 1 in each call, and unsold rows share the empty type and number 0.
    // Those columns therefore do not identify an unsold row; use its id, or approval, reference
    // and host.
    int item = 0;
    for (const QString& approval : grid.approvals()) {
        Row values = VoucherColumns(grid, approval);
        values.insert(QStringLiteral("cia_codigo"), company);
        values.insert(QStringLiteral("loc_codigo"), location);
        values.insert(QStringLiteral("tdo_codigo"), QString());
        values.insert(QStringLiteral("trs_numero"), 0);
        values.insert(QStringLiteral("item"), ++item);
        values.insert(QStringLiteral("transaccionid"), 0);
        values.insert(QStringLiteral("voucher_status"), status);
        values.insert(QStringLiteral("closed"), QStringLiteral("N"));
        db.insert(table, values);
    }
}

}  // namespace

// Matches whatever the voucher's status, location or document, so callers must check the status
// themselves. The parameters come as host, reference, but the query binds reference before host;
// keep the value list in the query's order.
std::optional<Row> FindCardVoucher(Database& db, const QString& company, const QString& approval, qint64 host,
                                   qint64 reference)
{
    return db.row(QStringLiteral("SELECT * FROM transaccion_tarjeta WHERE cia_codigo = ? AND "
                                 "transaction_authorizationnumber = ? AND transaction_reference = ? AND "
                                 "host_value = ? ORDER BY id"),
                  {company, approval, reference, host});
}

CardVoucherFound GetCardVoucher(Database& db, const QString& company, const QString& approval, const QString& host,
                                const QString& reference, bool stop, bool reprint)
{
    CardVoucherFound found;
    if (approval.trimmed().isEmpty() || host.trimmed().isEmpty() || reference.trimmed().isEmpty())
        return found;
    const qint64 hostValue = CardWholeNumber(host, QStringLiteral("No. de Host"));
    const qint64 referenceValue = CardWholeNumber(reference, QStringLiteral("No. de Referencia"));
    const std::optional<Row> row = FindCardVoucher(db, company, approval.trimmed(), hostValue, referenceValue);
    if (!row)
        throw Refusal(QStringLiteral("Voucher no encontrado. Por favor, revise los datos y trate nuevamente"));
    found.row = *row;
    found.amount = Money::fromVariant(row->value(QStringLiteral("amount"))).toText();
    found.tax = Money::fromVariant(row->value(QStringLiteral("tax"))).toText();
    // The stored statuses differ in case ("activo", "Devuelto", "Anulado"), so the comparisons
    // below use lower case. kCardVoucherActive itself has to stay in lower case for them to match.
    const QString status = row->value(QStringLiteral("voucher_status")).toString().trimmed();
    // With stop set, "Devuelto" leaves the return button on and the void button off, "Anulado" the
    // reverse, and any other status that is not active turns both off. The flags reach the caller
    // only when reprinting, because otherwise the refusal is thrown before the result is returned.
    if (stop && status.toLower() != QLatin1String(kCardVoucherActive)) {
        found.returnEnabled = status.toLower() == QLatin1String("devuelto");
        found.voidEnabled = status.toLower() == QLatin1String("anulado");
        if (!reprint)
            throw Refusal(QStringLiteral("STOP!!! Este Voucher está : [%1]").arg(status.toUpper()));
    }
    return found;
}

void PostCardSaleVouchers(Database& db, const QString& company, const QString& location, const QString& documentType,
                          qint64 number, qint64 invoiceId, const CardVoucherGrid& grid)
{
    const TableDef& table = BaseTable(kTable);
    int item = 0;
    for (const QString& approval : grid.approvals()) {
        ++item;
        // An amount that is not whole cents throws here, after the items before it may already
        // have been written. The caller's transaction has to be rolled back to undo them.
        Row values = VoucherColumns(grid, approval);
        values.insert(QStringLiteral("transaccionid"), invoiceId);
        const std::optional<Row> existing =
            db.row(QStringLiteral("SELECT id FROM transaccion_tarjeta WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                  "tdo_codigo = ? AND trs_numero = ? AND item = ?"),
                   {company, location, documentType, number, item});
        // The approval was recorded without a sale when the terminal gave it: this
        // sale claims that row, which takes the item's place.
        const std::optional<Row> unsold = FindUnsoldCardVoucher(db, company, grid, approval);
        if (unsold) {
            // If item 1 of the sale is row 40 and the unsold voucher is row 55, row 40 is deleted
            // and row 55 becomes item 1. The delete comes before the update so that two rows never
            // hold the same document and item. The id comparison keeps the claimed row from being
            // deleted when both lookups find the same one.
            if (existing && existing->value(QStringLiteral("id")) != unsold->value(QStringLiteral("id")))
                db.execute(QStringLiteral("DELETE FROM transaccion_tarjeta WHERE id = ?"),
                           {existing->value(QStringLiteral("id"))});
            values.insert(QStringLiteral("loc_codigo"), location);
            values.insert(QStringLiteral("tdo_codigo"), documentType);
            values.insert(QStringLiteral("trs_numero"), number);
            values.insert(QStringLiteral("item"), item);
            db.update(table, Row{{QStringLiteral("id"), unsold->value(QStringLiteral("id"))}}, values);
        } else if (existing) {
            // The document columns are left out because the row was just found by them. In this
            // function only the insert branch adds voucher_status and closed, so saving a sale
            // again does not reset either one.
            db.update(table, Row{{QStringLiteral("id"), existing->value(QStringLiteral("id"))}}, values);
        } else {
            values.insert(QStringLiteral("cia_codigo"), company);
            values.insert(QStringLiteral("loc_codigo"), location);
            values.insert(QStringLiteral("tdo_codigo"), documentType);
            values.insert(QStringLiteral("trs_numero"), number);
            values.insert(QStringLiteral("item"), item);
            values.insert(QStringLiteral("voucher_status"), QString::fromLatin1(kCardVoucherActive));
            values.insert(QStringLiteral("closed"), QStringLiteral("N"));
            db.insert(table, values);
        }
    }
    // After the loop, item equals the number of vouchers in the grid. A sale saved with three and
    // now holding two loses item 3; an empty grid leaves item at 0 and removes all of the sale's
    // rows.
    db.execute(QStringLiteral("DELETE FROM transaccion_tarjeta WHERE cia_codigo = ? AND loc_codigo = ? AND "
                              "tdo_codigo = ? AND trs_numero = ? AND item > ?"),
               {company, location, documentType, number, item});
}

void PostCardReturnVouchers(Database& db, const QString& company, const QString& location, const CardVoucherGrid& grid)
{
    PostUnsoldVouchers(db, company, location, grid, QString::fromLatin1(kCardVoucherReturned));
}

CardVoucherHeading FindCardVoucherHeading(Database& db, const QString& company, const QString& location)
{
    CardVoucherHeading heading;
    // The left joins keep the company's row when the location or its division is not found, so the
    // heading still gets the company's name. An unknown company leaves both texts empty.
    const std::optional<Row> row =
        db.row(QStringLiteral("SELECT c.cia_descripcion, d.div_descripcion FROM companias c LEFT JOIN localidades l "
                              "ON l.cia_codigo = c.cia_codigo AND l.loc_codigo = ? LEFT JOIN divisiones d ON "
                              "d.cia_codigo = l.cia_codigo AND d.div_codigo = l.div_codigo WHERE c.cia_codigo = ?"),
               {location, company});
    if (row) {
        heading.company = row->text(QStringLiteral("cia_descripcion"));
        heading.division = row->text(QStringLiteral("div_descripcion"));
    }
    return heading;
}

int RecordUnsoldCardVouchers(SessionContext ctx, const CardVoucherGrid& grid)
{
    RefuseOpenTransaction(ctx.db);
    // New vouchers are gathered in a grid of their own before the transaction opens, so that items
    // are numbered over them alone.
    CardVoucherGrid unsold;
    int standing = 0;
    for (const QString& approval : grid.approvals()) {
        const std::optional<Row> known =
            FindCardVoucher(ctx.db, ctx.session.CurrentCompany, approval,
                            grid.value(approval, QStringLiteral("host_value")).trimmed().toLongLong(),
                            grid.value(approval, QStringLiteral("transaction_reference")).trimmed().toLongLong());
        // A voucher found under any status or document is not inserted again, but only one still
        // active and without a sale is counted. With one approval already sold, one recorded
        // unsold and one new, the result is 2.
        if (known) {
            if (FindUnsoldCardVoucher(ctx.db, ctx.session.CurrentCompany, grid, approval))
                ++standing;
            continue;
        }
        for (const CardVoucherField& field : grid.rows())
            if (field.approval == approval)
                unsold.add(field.approval, field.key, field.value);
    }
    // No transaction is opened when there is nothing to insert. Calling again with the same grid
    // therefore adds no rows.
    if (unsold.isEmpty())
        return standing;
    Transaction tx(ctx.db);
    PostUnsoldVouchers(ctx.db, ctx.session.CurrentCompany, ctx.session.CurrentLocation, unsold,
                       QString::fromLatin1(kCardVoucherActive));
    tx.commit();
    return standing + int(unsold.approvals().size());
}

void RecordCardCancellation(SessionContext ctx, const QString& status, const QString& approval, qint64 host,
                            qint64 reference, const CardVoucherGrid& returnRows)
{
    RefuseOpenTransaction(ctx.db);
    try {
        Transaction tx(ctx.db);
        // A single reading of the server clock supplies both date and time, so a cancellation
        // around midnight cannot pair one day's date with the next day's time.
        const QDateTime now = ctx.db.serverDateTime();
        ctx.db.execute(QStringLiteral("UPDATE transaccion_tarjeta SET voucher_status = ?, cancellation_date = ?, "
                                      "cancellation_time = ?, cancellation_user = ? WHERE cia_codigo = ? AND "
                                      "transaction_authorizationnumber = ? AND transaction_reference = ? AND "
                                      "host_value = ?"),
                       {status, now.date(), now.time().toString(QStringLiteral("hh:mm:ss")),
                        ctx.session.CurrentUser, ctx.session.CurrentCompany, approval, reference, host});
        // The comparison is exact, so callers should pass kCardVoucherReturned itself; "devuelto"
        // would update the voucher without adding the return rows. For a void, returnRows is
        // ignored.
        if (status == QLatin1String(kCardVoucherReturned))
            PostCardReturnVouchers(ctx.db, ctx.session.CurrentCompany, ctx.session.CurrentLocation, returnRows);
        // The audit entry is written before the commit, so a failure while logging also undoes the
        // status change.
        LogProcess(ctx, status, QStringLiteral("VOUC"), approval,
                   QStringLiteral("Host: %1, Referencia: %2").arg(host).arg(reference), false);
        tx.commit();
    } catch (const std::exception& e) {
        // The transaction object went out of scope with the try block, so its work is already
        // undone here. A UserError carries its own text; other exceptions offer only what(), read
        // as UTF-8.
        const auto* user = dynamic_cast<const UserError*>(&e);
        throw UserError(QStringLiteral("Proceso cancelado debido al siguiente mensaje: ") +
                        (user ? user->text() : QString::fromUtf8(e.what())));
    }
}

QString CardClosingNumber(const QDateTime& moment)
{
    // In Qt's format, MM is the month and mm the minutes. Each part has a fixed width with leading
    // zeros, so closing numbers sort as text in order of time.
    return moment.toString(QStringLiteral("yyyyMMddhhmmss"));
}

int CloseCardVouchers(SessionContext ctx, const QString& terminalId, const QString& closingNumber)
{
    RefuseOpenTransaction(ctx.db);
    try {
        Transaction tx(ctx.db);
        const QDateTime now = ctx.db.serverDateTime();
        // Not yet closed may be stored as NULL, an empty text or "N". Rows already closed keep
        // their first closing number, so a second close with no new vouchers returns 0.
        // voucher_status plays no part: returned and voided vouchers are closed too.
        const int closed = ctx.db.execute(
            QStringLiteral("UPDATE transaccion_tarjeta SET closed = 'S', closing_time = ?, closing_date = ?, "
                           "closing_user = ?, closing_number = ? WHERE terminalid = ? AND "
                           "(closed IS NULL OR closed = '' OR closed = 'N')"),
            {now.time().toString(QStringLiteral("hh:mm:ss")), now.date(), ctx.session.CurrentUser, closingNumber,
             terminalId});
        // The audit entry is written even when no voucher was left to close.
        LogProcess(ctx, QStringLiteral("cierreverifon"), QStringLiteral("VERI"), QStringLiteral("0"), closingNumber,
                   false);
        tx.commit();
        return closed;
    } catch (const std::exception& e) {
        const auto* user = dynamic_cast<const UserError*>(&e);
        throw UserError(QStringLiteral("A ocurrido la siguiente excepción: ") +
                        (user ? user->text() : QString::fromUtf8(e.what())));
    }
}

}  // namespace quorbit
