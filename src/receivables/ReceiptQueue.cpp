/*
 * Holds receipts in three queue tables: headers, application lines and payment rows. While one is
 * edited, the cell handlers correct a line of the Receipt in memory, and leaving the applied cell
 * adds the lines up again. Nothing of this is stored until SaveQueuedReceipt checks the whole
 * receipt and writes the tables in one transaction. LoadQueuedReceipt reads them back for editing,
 * and printing goes from a plan to a render that reads the stored rows anew. Input that cannot be
 * accepted ends in a thrown Refusal, often with the field or grid column to focus.
 */
#include "receivables/ReceiptQueue.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "receivables/ApplicationLines.h"
#include "receivables/ReceiptDocumentBalances.h"
#include "receivables/ReceiptPrintData.h"
#include "receivables/ReceiptPrintLayouts.h"
#include "session/TextHelpers.h"
#include "receivables/ReceivableLedger.h"
#include "schema/BaseSchema.h"
#include "session/CodeLookups.h"
#include "session/DocumentNumbering.h"

namespace quorbit {

namespace {

const QString kHeader = QStringLiteral("transaccion_cxc_cola");
const QString kLines = QStringLiteral("transaccion_cxc_cola_detalle");
const QString kPayments = QStringLiteral("transaccion_cxc_cola_formas_pago");
// The placeholders follow the order of keyParams. A statement with a further condition appends its
// value after these, and one with a SET clause puts its value in front.
const QString kKeyWhere =
    QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?");

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Refuses by exception, so the first check that fails ends the save with its own message and the
// later ones are not reached.
void check(bool ok, const QString& text, const QString& focus)
{
    if (!ok)
        throw Refusal(text).withFocus(focus);
}

// Here the focus is a grid column number written as text, where check is given the name of a
// field.
Refusal refusalAt(const QString& text, int column)
{
    Refusal refusal(text);
    refusal.withFocus(QString::number(column));
    return refusal;
}

QVariantList keyParams(const SessionContext& ctx, const QString& type, qint64 number)
{
    return {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, number};
}

// The same key as kKeyWhere in the form that update and insert take. The save keeps it apart from
// the values for an update and merges it into them for an insert.
Row keyRow(const SessionContext& ctx, const QString& type, qint64 number)
{
    return Row{{"cia_codigo", ctx.session.CurrentCompany},
               {"loc_codigo", ctx.session.CurrentLocation},
               {"tdo_codigo", type},
               {"cxc_codigo", number}};
}

bool queued(SessionContext ctx, const QString& type, qint64 number)
{
    return ctx.db.scalar(QStringLiteral("SELECT 1 FROM transaccion_cxc_cola WHERE ") + kKeyWhere,
                         keyParams(ctx, type, number))
        .isValid();
}

// Empty text passes, which is how a payment without a card or cheque number gets through the save.
bool allDigits(const QString& text)
{
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// A line's money: applied plus fee plus discount above 0.
bool storedLine(const ReceiptLine& line)
{
    // The fee counts through lateFeeCollected, so a line that collects a fee and no capital is
    // stored as well.
    return line.capital + line.lateFeeCollected + line.capitalDiscount > Money();
}

}  // namespace

ReceivableRuleSettings LoadReceiptQueueSettings(SessionContext ctx)
{
    ReceivableRuleSettings out;
    // Every started 30 days past the base is one more period.
    out.cumulativeLateFee = true;
    // A company without a parametros_cxc row keeps the defaults of ReceivableRuleSettings, apart
    // from the cumulative fee set above. The yes/no columns count as yes for "S" alone, after
    // trimming.
    if (const auto p = ctx.db.row(QStringLiteral("SELECT par_cargos_auto, par_cargos, par_cargos_gracia, "
                                                 "cargo_base_ultimo_pago, par_descuentos_auto, par_descuentos, "
                                                 "par_descuentos_gracia FROM parametros_cxc WHERE cia_codigo = ?"),
                                  {ctx.session.CurrentCompany})) {
        out.chargeLateFees = p->text(QStringLiteral("par_cargos_auto")).trimmed() == u"S";
        out.lateFeePercent = p->number(QStringLiteral("par_cargos"));
        out.lateFeeGraceDays = p->number(QStringLiteral("par_cargos_gracia"));
        out.baseOnLastPayment = p->text(QStringLiteral("cargo_base_ultimo_pago")).trimmed() == u"S";
        out.proposeDiscount = p->text(QStringLiteral("par_descuentos_auto")).trimmed() == u"S";
        out.discountPercent = p->number(QStringLiteral("par_descuentos"));
        out.discountGraceDays = int(p->integer(QStringLiteral("par_descuentos_gracia")));
    }
    // The capital discount allowed to the user comes from the user's own row and is kept apart
    // from the company's proposed percentage.
    if (const auto u = ctx.db.row(QStringLiteral("SELECT usr_descuento_cobro FROM usuarios WHERE usr_codigo = ?"),
                                  {ctx.session.CurrentUser}))
        out.userCapitalDiscountPercent = u->number(QStringLiteral("usr_descuento_cobro"));
    return out;
}

bool UserMayChangePrinted(SessionContext ctx)
{
    const std::optional<Row> u = ctx.db.row(
        QStringLiteral("SELECT usr_modificar_imprimir FROM usuarios WHERE usr_codigo = ?"), {ctx.session.CurrentUser});
    // With a user row, "S" alone grants the change. The save asks this once, before its
    // transaction, and applies the answer to the row it finds stored.
    return !u || u->text(QStringLiteral("usr_modificar_imprimir")).trimmed() == u"S";
}

QList<PendingLine> QueuePendingList(SessionContext ctx, const ReceivableRuleSettings& settings,
                                    const ReceivableCustomer& customer, const Receipt& receipt)
{
    // A customer without open instalments is refused here, so the caller does not receive an empty
    // list. The lines already on the receipt and its date go along to FillPendingList, since the
    // list is drawn up for this receipt and not for the customer alone.
    const QList<OpenInstalment> open = OpenTrsCliente(ctx, customer.clt_codigo.trimmed());
    if (open.isEmpty())
        throw Refusal(QStringLiteral("No existen documentos pendientes."));
    return FillPendingList(settings, customer, open, receipt.lines, receipt.cxc_fecha);
}

PendingListTotals TotalPendingList(const QList<PendingLine>& pending)
{
    PendingListTotals out;
    for (const PendingLine& p : pending) {
        // Two instalments of 100.00 with a fee of 5.00 and 200.00 with none give a balance of
        // 300.00, a late fee of 5.00 and a total of 305.00. An empty list leaves the totals as
        // they start.
        out.balance += p.balance;
        out.lateFee += p.lateFee;
        out.total += p.balance + p.lateFee;
    }
    return out;
}

Money QueueGridLateFee(const ReceivableRuleSettings& settings, Money balance, const QDate& dueDate,
                       const QDate& receiptDate)
{
    if (!settings.chargeLateFees || !dueDate.isValid() || !receiptDate.isValid())
        return Money();
    // The grace days decide whether there is a fee but are not taken off the count: with 5 days of
    // grace, 5 days late costs nothing and 6 days late is counted as 6. A receipt dated before the
    // due date gives a negative count, which is below a grace of 0 or more and so carries no fee.
    const qint64 days = dueDate.daysTo(receiptDate);
    if (double(days) <= settings.lateFeeGraceDays)
        return Money();
    // The percentage is multiplied by the periods and applied to the balance once, with no fee on
    // a fee. With 45 days late counted as 2 periods, a balance of 1,000.00 at 5 % is charged
    // 1,000.00 x 0.05 x 2 = 100.00.
    const int periods = LateFeePeriods(double(days), true);
    return balance.times(settings.lateFeePercent / 100.0 * periods, Rounding::RoundTo2Decimals());
}

ReceiptGridContext QueueGridContext(SessionContext ctx, const ReceivableRuleSettings& settings,
                                    const Receipt& receipt, const QString& typeClass, bool creditSide)
{
    // Of the customer, just the code and the related flag are filled in; the other members keep
    // their defaults. A rule that needs more of the customer must have it loaded here first.
    ReceiptGridContext grid{ctx, settings, {}, receipt.cxc_fecha, typeClass, creditSide, nullptr};
    grid.customer.clt_codigo = receipt.clt_codigo.trimmed();
    grid.customer.RelatedCustomerFlag = receipt.RelatedCustomerFlag;
    return grid;
}

void QueueLineInstalmentLeft(const ReceiptGridContext& grid, Receipt& receipt, int row)
{
    if (row < 0 || row >= receipt.lines.size())
        return;
    // Copied before the check below, which works on the receipt and may change the line's fee.
    const Money feeBefore = receipt.lines.at(row).lateFee;
    // The receipt's rule proposes no fee of its own here: the queue charges its own,
    // whatever the customer's group.
    ReceiptGridContext own = grid;
    // `own` is a copy, so switching the fee rules off in it leaves grid.settings as they were for
    // QueueGridLateFee further down.
    own.settings.chargeLateFees = false;
    own.settings.baseOnLastPayment = false;
    CheckReceiptLineInstalment(own, receipt, row);
    // The reference is taken after the check, because a change to the list made in there could
    // leave an earlier reference pointing at freed memory.
    ReceiptLine& line = receipt.lines[row];
    line.lateFeeDiscount = Money();
    // The queue works out its fee only when the line had none before and the check has left none,
    // so a fee that was already on the line is not replaced by a new one.
    if (line.lateFee <= Money() && feeBefore <= Money())
        line.lateFee = QueueGridLateFee(grid.settings, line.balance, line.fecha_vence, grid.receiptDate);
    // The queue keeps a single fee per line, so the collected fee is made equal to it and its
    // discount was cleared above. LoadQueuedReceipt relies on this when it restores the fee from
    // the collected one.
    line.lateFeeCollected = line.lateFee;
}

void QueueDiscountLeft(Receipt& receipt, int row)
{
    if (row < 0 || row >= receipt.lines.size())
        return;
    ReceiptLine& line = receipt.lines[row];
    // Shows the effect of the discount at once. The applied amount comes off the balance later,
    // when QueueAppliedLeft works the figure out again.
    if (line.capitalDiscount > Money())
        line.balanceAfter = line.balance - line.capitalDiscount;
    // A line without an applied amount is offered what is still pending on the receipt, divided by
    // the rate: 5,800.00 pending at a rate of 58 proposes 100.00. The rate is tested first because
    // it is the divisor.
    if (line.capital <= Money()) {
        if (receipt.mon_tasa <= 0)
            throw refusalAt(QStringLiteral("Debe especificar una moneda."), 6);
        line.capital = Money::fromDouble(receipt.pendingToApply.toDouble() / receipt.mon_tasa,
                                         Rounding::RoundTo2Decimals());
    }
    // The proposal may exceed what the instalment owes, so it is cut down to the balance less the
    // discount: 100.00 proposed against a balance of 80.00 with 10.00 of discount becomes 70.00. A
    // line with no balance is left alone.
    if (line.capital > line.balance && line.balance > Money())
        line.capital = line.capitalDiscount > Money() ? line.balance - line.capitalDiscount : line.balance;
}

void QueueAppliedLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, Prompt& prompt)
{
    // No amount is taken while the receipt has no rate to convert it.
    if (receipt.mon_tasa <= 0)
        throw refusalAt(QStringLiteral("Debe especificar una moneda."), 7);
    if (row >= 0 && row < receipt.lines.size()) {
        ReceiptLine& line = receipt.lines[row];
        // Both sides are rounded before they are compared, so a fraction of a cent cannot cause a
        // refusal. The fee counts as owed, and the discount counts as paid.
        const Money owed = (line.balance + line.lateFee).roundTo2Decimals();
        const Money paid = (line.capital + line.capitalDiscount).roundTo2Decimals();
        // Only the credit side has a ceiling. The two figures are shown first, owed and then paid,
        // and the refusal follows. It leaves before the line or the totals are changed.
        if (grid.creditSide && paid > owed) {
            prompt.message(owed.toDecimalText() + QLatin1Char('-') + paid.toDecimalText());
            throw refusalAt(QStringLiteral("Este valor es mayor el balance pendiente."), 7);
        }
        line.capital = line.capital.roundTo2Decimals();
        // On the debit side the amount adds to what the customer owes, so the balance goes up by
        // it.
        if (!grid.creditSide)
            line.balanceAfter = line.balance + line.capital;
        else {
            // With a discount the fee is part of the sum: a balance of 100.00 with a 5.00 fee,
            // 10.00 of discount and 40.00 applied leaves 55.00. Without a discount the fee is left
            // out, and 40.00 applied to 100.00 leaves 60.00.
            line.balanceAfter = line.capitalDiscount <= Money()
                                    ? line.balance - line.capital - line.capitalDiscount
                                    : line.balance + line.lateFee - line.capitalDiscount - line.capital;
            // Money that covers only the fee leaves the instalment as it was.
            if (line.capital <= line.lateFee && line.balance - line.capitalDiscount > Money())
                line.balanceAfter = line.balance;
        }
    }
    QueueTotals(receipt);
}

void QueueTotals(Receipt& receipt)
{
    Money applied;
    // A line without a fee counts its applied amount alone. A line with one counts amount plus fee
    // less discount: 100.00 + 5.00 - 10.00 = 95.00.
    for (const ReceiptLine& line : receipt.lines)
        applied += line.lateFee <= Money() ? line.capital : line.capital + line.lateFee - line.capitalDiscount;
    receipt.applied = applied;
    // The sum of the lines replaces the net amount that was on the receipt before.
    receipt.net = applied;
    receipt.pendingToApply = receipt.net - applied.times(receipt.mon_tasa, Rounding::RoundTo2Decimals());
    // A remainder below 1.00, negative ones included, is dropped to zero. SaveQueuedReceipt
    // refuses a receipt with anything pending, so small differences left by rounding must not
    // survive here.
    if (receipt.pendingToApply < Money::fromWhole(1))
        receipt.pendingToApply = Money();
}

std::optional<QueuedReceipt> LoadQueuedReceipt(SessionContext ctx, const QString& type, const QString& number)
{
    // The number is typed text: anything that is not a whole number counts as not found. Because
    // it is written back from the parsed value, "00123" becomes "123" on the receipt.
    bool whole = false;
    const qint64 n = number.trimmed().toLongLong(&whole);
    if (!whole || blank(type))
        return std::nullopt;
    const QString code = type.trimmed();
    // The inner join makes a receipt whose document type no longer exists count as not found,
    // while the left join still returns one whose customer is gone, without a name.
    const std::optional<Row> h = ctx.db.row(
        QStringLiteral("SELECT q.*, t.tdo_tipo, c.clt_nombres, c.clt_apellidos FROM transaccion_cxc_cola q "
                       "INNER JOIN tipos_documentos t ON t.cia_codigo = q.cia_codigo AND t.tdo_codigo = q.tdo_codigo "
                       "LEFT JOIN clientes c ON c.cia_codigo = q.cia_codigo AND c.clt_codigo = q.clt_codigo "
                       "WHERE q.cia_codigo = ? AND q.loc_codigo = ? AND q.tdo_codigo = ? AND q.cxc_codigo = ? "
                       "AND q.cxc_item = 1"),
        keyParams(ctx, code, n));
    if (!h)
        return std::nullopt;
    QueuedReceipt out;
    Receipt& r = out.receipt;
    r.tdo_codigo = code;
    r.cxc_codigo = QString::number(n);
    r.cxc_fecha = h->date(QStringLiteral("cxc_fecha"));
    r.cxc_fecha_vence = h->date(QStringLiteral("cxc_fecha_vence"));
    r.cxc_referencia = h->text(QStringLiteral("cxc_referencia"));
    r.clt_codigo = h->text(QStringLiteral("clt_codigo")).trimmed();
    r.clt_nombre = (h->text(QStringLiteral("clt_nombres")).trimmed() + QLatin1Char(' ')
                    + h->text(QStringLiteral("clt_apellidos")).trimmed())
                       .trimmed();
    r.cob_codigo = h->text(QStringLiteral("cob_codigo")).trimmed();
    r.ven_codigo = h->text(QStringLiteral("ven_codigo")).trimmed();
    r.caj_codigo = h->text(QStringLiteral("caj_codigo")).trimmed();
    r.cxc_concepto = h->text(QStringLiteral("cxc_concepto"));
    r.mon_codigo = h->text(QStringLiteral("mon_codigo")).trimmed();
    r.mon_tasa = h->number(QStringLiteral("mon_tasa"));
    r.net = h->money(QStringLiteral("cxc_monto_original"));
    // The stored amount is taken as fully applied, which is the condition under which a receipt
    // can be saved to the queue.
    r.applied = r.net;
    r.RelatedCustomerFlag = LoadReceivableCustomer(ctx, r.clt_codigo).RelatedCustomerFlag;
    out.cxc_estado = h->text(QStringLiteral("cxc_estado")).trimmed();
    out.printed = h->text(QStringLiteral("cxc_ind_impresa")).trimmed() == u"S";
    out.usr_codigo_add = h->text(QStringLiteral("usr_codigo_add")).trimmed();

    const QString kind = h->text(QStringLiteral("tdo_tipo")).trimmed();
    // FT and OI receipts have no application lines, so for them the detail table is not read and
    // its being empty does not matter.
    if (kind != u"FT" && kind != u"OI") {
        const QList<Row> lines = ctx.db.rows(
            QStringLiteral("SELECT * FROM transaccion_cxc_cola_detalle WHERE ") + kKeyWhere
                + QStringLiteral(" ORDER BY dcc_item"),
            keyParams(ctx, code, n));
        // Header and lines are read together: a receipt of these classes without lines
        // is not found.
        if (lines.isEmpty())
            return std::nullopt;
        for (const Row& l : lines) {
            ReceiptLine line = ReadApplicationLine(l);
            // The queue keeps one fee, collected as it stands.
            line.lateFee = line.lateFeeCollected;
            line.lateFeeDiscount = Money();
            r.lines << line;
        }
    }
    const QList<Row> payments = ctx.db.rows(
        QStringLiteral("SELECT p.*, f.fpa_descripcion FROM transaccion_cxc_cola_formas_pago p "
                       "LEFT JOIN formas_pago f ON f.cia_codigo = p.cia_codigo AND f.fpa_codigo = p.fpa_codigo "
                       "WHERE p.cia_codigo = ? AND p.loc_codigo = ? AND p.tdo_codigo = ? AND p.cxc_codigo = ? "
                       "ORDER BY p.fpa_item"),
        keyParams(ctx, code, n));
    for (const Row& p : payments) {
        ReceiptPaymentLine line;
        line.fpa_codigo = p.text(QStringLiteral("fpa_codigo")).trimmed();
        line.fpa_descripcion = p.text(QStringLiteral("fpa_descripcion")).trimmed();
        line.amount = p.money(QStringLiteral("fpa_monto"));
        line.mon_codigo = p.text(QStringLiteral("mon_codigo")).trimmed();
        line.mon_tasa = p.number(QStringLiteral("mon_tasa"));
        // A null column leaves the text empty, the counterpart of the null that the save writes
        // for a blank number.
        if (!p.valueOf(QStringLiteral("chk_numero")).isNull())
            line.cardOrCheque = QString::number(p.integer(QStringLiteral("chk_numero")));
        line.approval = p.text(QStringLiteral("fpa_numero_aprobacion")).trimmed();
        r.payments << line;
    }
    return out;
}

QueuedReceiptEditing QueuedReceiptEditable(const QueuedReceipt& queued, bool userMayChangePrinted)
{
    // The three tests add up: a rejected receipt that is also printed gives two messages to a user
    // without the right. They can only turn saving off. SaveQueuedReceipt tests the stored row
    // again, so this answer is for the screen.
    QueuedReceiptEditing out;
    if (queued.cxc_estado == CollectedState) {
        out.messages << QStringLiteral("Transacción actualizada.");
        out.saveEnabled = false;
    }
    if (queued.cxc_estado == RejectedState) {
        out.messages << QStringLiteral("Transacción Rechazada.");
        out.saveEnabled = false;
    }
    if (queued.printed && !userMayChangePrinted) {
        out.messages << QStringLiteral("Usted no tiene acceso a modificar esta transaccion");
        out.saveEnabled = false;
    }
    return out;
}

bool QueueTypePresentsBreakdown(SessionContext ctx, const QString& type)
{
    if (blank(type))
        return false;
    // An unknown type simply has no breakdown; the refusal for it is left to the save.
    const LookupResult found = FindDocumentType(ctx, type.trimmed());
    return found.found() && found.row->text(QStringLiteral("tdo_presentar_desglose")).trimmed() == u"S";
}

// Works in two parts: everything that can be checked without writing comes first, then the
// transaction stores header, lines and payments in that order. The hook, when there is one, is
// called at the start of each stage inside the transaction, so an exception thrown from it leaves
// the save before its commit.
QueueSaveResult SaveQueuedReceipt(SessionContext ctx, const Receipt& receipt, const QDate& today, const QTime& now,
                                  const QueueSaveHook& hook)
{
    const auto at = [&hook](QueueSaveStage stage) {
        if (hook)
            hook(stage);
    };
    check(!blank(receipt.tdo_codigo), QStringLiteral("Debe especificar un tipo de documento."),
          QStringLiteral("edittdo_codigo"));
    const QString type = receipt.tdo_codigo.trimmed();
    const LookupResult found = FindDocumentType(ctx, type);
    if (!found.found())
        throw Refusal(found.text.isEmpty() ? QStringLiteral("Documento no encontrado. Por favor verifique.")
                                           : found.text)
            .withFocus(QStringLiteral("edittdo_codigo"));
    const QString kind = found.row->text(QStringLiteral("tdo_tipo")).trimmed();
    const bool countsInDrawer = found.row->flag(QStringLiteral("tdo_ind_cuadre_caja"));
    const bool breakdown = found.row->text(QStringLiteral("tdo_presentar_desglose")).trimmed() == u"S";
    // A type marked "N" needs a number typed in. Other types may also bring one, as a queued
    // receipt does when it is saved again.
    const bool byHand = found.row->text(QStringLiteral("tdo_secuencia_auto")).trimmed() == u"N";

    check(kind != u"FT" || receipt.cxc_fecha_vence.isValid(),
          QStringLiteral("Debe Expecificar una fecha de vencimiento."), QStringLiteral("editcxc_fecha_vence"));
    check(receipt.cxc_fecha.isValid(), QStringLiteral("Debe especificar una fecha."), QStringLiteral("editcxc_fecha"));
    check(!blank(receipt.clt_codigo), QStringLiteral("Debe especificar un cliente."), QStringLiteral("editclt_codigo"));
    check(!blank(receipt.cob_codigo), QStringLiteral("Debe especificar un cobrador."), QStringLiteral("editcob_codigo"));
    check(!blank(receipt.ven_codigo), QStringLiteral("Debe especificar un vendedor."), QStringLiteral("editven_codigo"));
    check(!countsInDrawer || !blank(receipt.caj_codigo), QStringLiteral("Debe especificar una caja."),
          QStringLiteral("editcaj_codigo"));
    // QueueTotals and QueueNetLeft are what bring the pending amount down to zero; until one of
    // them has done so the receipt is not accepted.
    check(receipt.pendingToApply <= Money(), QStringLiteral("Verifique el balance pendiente en el neto a aplicar."),
          QStringLiteral("editNetoAplicar"));
    check(receipt.applied + receipt.net > Money(), QStringLiteral("Debe afectar por lo menos una factura."),
          QStringLiteral("editNetoAplicar"));
    check(!blank(receipt.mon_codigo) && receipt.mon_tasa > 0, QStringLiteral("Debe especificar una moneda."),
          QStringLiteral("editmon_codigo"));
    check(!byHand || !blank(receipt.cxc_codigo), QStringLiteral("Debe especificar un número de transacción."),
          QStringLiteral("editcxc_codigo"));
    // Zero stands for a number still to be taken from the counter, which is why a typed number has
    // to be above it.
    qint64 number = 0;
    if (!blank(receipt.cxc_codigo)) {
        bool whole = false;
        number = receipt.cxc_codigo.trimmed().toLongLong(&whole);
        check(whole && number > 0, QStringLiteral("El número de transacción debe ser un número entero."),
              QStringLiteral("editcxc_codigo"));
    }
    QList<ReceiptPaymentLine> payments;
    if (breakdown) {
        for (const ReceiptPaymentLine& p : receipt.payments) {
            // A row with neither a payment code nor an amount is an empty grid row and is skipped.
            // One that has either of them is kept, and its number must then consist of digits
            // because it is stored as an integer.
            if (blank(p.fpa_codigo) && p.amount <= Money())
                continue;
            check(allDigits(p.cardOrCheque.trimmed()),
                  QStringLiteral("El número de cheque o de lote solo puede contener dígitos. Por favor verifique."),
                  QStringLiteral("sgDesglose"));
            payments << p;
        }
        check(!payments.isEmpty(), QStringLiteral("Debe especificar las formas de pago del recibo en el desglose."),
              QStringLiteral("sgDesglose"));
    }
    const bool withLines = kind != u"FT" && kind != u"OI";
    QueueSaveResult result;
    // Holds one balance for each entry of receipt.lines, including entries that will not be
    // stored, so it is read by the position in that list and not by the stored item number.
    if (withLines)
        result.documentBalances = DocumentBalancesAfterLines(ctx, receipt);
    const bool mayChangePrinted = UserMayChangePrinted(ctx);

    // The save begins and commits its own transaction, so it does not start inside one that a
    // caller has opened.
    if (ctx.db.inTransaction())
        throw UserError(QStringLiteral("No se puede grabar el documento mientras otra transacción está en curso."));
    Transaction tx(ctx.db);
    at(QueueSaveStage::Number);
    if (number == 0) {
        // Numbers come from the type's counter at the location; one the queue already
        // holds is passed over.
        do {
            // If the counter gives 41 and the queue already has a 41 of this type at the location,
            // the next turn takes 42.
            number = TakeNextDocumentNumber(ctx, type);
        } while (queued(ctx, type, number));
    }
    result.number = number;

    at(QueueSaveStage::Header);
    Row key = keyRow(ctx, type, number);
    key.insert("cxc_item", 1);
    // Read inside the transaction and by key, so the choice between update and insert rests on
    // what is stored now and not on what the screen loaded.
    const std::optional<Row> stored =
        ctx.db.row(QStringLiteral("SELECT cxc_estado, cxc_ind_impresa FROM transaccion_cxc_cola WHERE ") + kKeyWhere
                       + QStringLiteral(" AND cxc_item = 1"),
                   keyParams(ctx, type, number));
    const bool collects = kind == u"FT";
    Row header = ApplicationHeaderColumns(receipt, collects, QueuedState);
    // Written for FT alone; on other classes the update leaves the column as it is.
    if (collects)
        header.insert("cxc_fecha_vence", receipt.cxc_fecha_vence);
    if (stored) {
        // A queued receipt collected or rejected meanwhile stays as it is.
        const QString state = stored->text(QStringLiteral("cxc_estado")).trimmed();
        if (state != QueuedState)
            throw Refusal(QStringLiteral("STOP!!! Esta transacción ha cambiado de Status: ") + state);
        // The print mark is tested again on the stored row, since the receipt may have been
        // printed after it was opened for editing.
        if (stored->text(QStringLiteral("cxc_ind_impresa")).trimmed() == u"S" && !mayChangePrinted)
            throw Refusal(QStringLiteral("Usted no tiene acceso a modificar esta transaccion"));
        header.insert("usr_codigo_mod", ctx.session.CurrentUser);
        header.insert("fecha_mod", today);
        header.insert("hora_mod", now);
        ctx.db.update(BaseTable(kHeader), key, header);
    } else {
        result.inserted = true;
        // Only an insert needs the key among its values. A new row also starts as not printed and
        // gets the creation columns, which an update never touches.
        for (auto it = key.cbegin(); it != key.cend(); ++it)
            header.insert(it.key(), it.value());
        header.insert("cxc_ind_impresa", QStringLiteral("N"));
        header.insert("usr_codigo_add", ctx.session.CurrentUser);
        header.insert("fecha_add", today);
        header.insert("hora_add", now);
        ctx.db.insert(BaseTable(kHeader), header);
    }

    at(QueueSaveStage::Lines);
    if (withLines) {
        // A new receipt's lines go in one batch; a stored one's are rewritten in place
        // and the lines it did not have yet added.
        QList<Row> added;
        // Numbers the stored lines without gaps while `i` follows the list: of three lines with
        // the second at zero, the first and third become items 1 and 2 but take the balances at
        // positions 0 and 2.
        int item = 1;
        for (int i = 0; i < receipt.lines.size(); ++i) {
            const ReceiptLine& line = receipt.lines.at(i);
            if (!storedLine(line))
                continue;
            Row lineKey = keyRow(ctx, type, number);
            lineKey.insert("dcc_item", item);
            Row values = ApplicationLineColumns(receipt.cxc_fecha, line);
            values.insert("dcc_balance_factura", result.documentBalances.at(i).toVariant());
            values.insert("dcc_estado", QueuedState);
            // A new receipt goes straight to the batch. For a stored one, an update that reports 0
            // rows means the item is not there yet, so the line joins the batch with its key.
            if (result.inserted || ctx.db.update(BaseTable(kLines), lineKey, values) == 0) {
                for (auto it = lineKey.cbegin(); it != lineKey.cend(); ++it)
                    values.insert(it.key(), it.value());
                added << values;
            }
            ++item;
        }
        ctx.db.insertBatch(BaseTable(kLines), added);
        // `item` is already the next free number, so the condition is >=. A receipt that went from
        // five lines to three arrives here with 4 and loses items 4 and 5.
        ctx.db.execute(QStringLiteral("DELETE FROM transaccion_cxc_cola_detalle WHERE ") + kKeyWhere
                           + QStringLiteral(" AND dcc_item >= ?"),
                       keyParams(ctx, type, number) << item);
    }

    at(QueueSaveStage::Payments);
    if (breakdown) {
        QList<Row> added;
        // Starts at 0 and is raised before use, so after the loop it is the last number written.
        // That is why the delete below uses > where the one for the lines uses >=.
        int item = 0;
        for (const ReceiptPaymentLine& p : payments) {
            ++item;
            Row payKey = keyRow(ctx, type, number);
            payKey.insert("fpa_item", item);
            Row values{{"fpa_codigo", p.fpa_codigo.trimmed()},
                       {"cxc_fecha", receipt.cxc_fecha},
                       {"fpa_monto", p.amount.toVariant()},
                       {"mon_codigo", p.mon_codigo.trimmed()},
                       {"mon_tasa", p.mon_tasa},
                       {"chk_numero", blank(p.cardOrCheque) ? QVariant(QMetaType(QMetaType::LongLong))
                                                            : QVariant(p.cardOrCheque.trimmed().toLongLong())},
                       {"fpa_numero_aprobacion", p.approval.trimmed()},
                       {"fpa_estado", QueuedState}};
            if (result.inserted || ctx.db.update(BaseTable(kPayments), payKey, values) == 0) {
                for (auto it = payKey.cbegin(); it != payKey.cend(); ++it)
                    values.insert(it.key(), it.value());
                added << values;
            }
        }
        ctx.db.insertBatch(BaseTable(kPayments), added);
        // The lines above the count written were removed on screen.
        ctx.db.execute(QStringLiteral("DELETE FROM transaccion_cxc_cola_formas_pago WHERE ") + kKeyWhere
                           + QStringLiteral(" AND fpa_item > ?"),
                       keyParams(ctx, type, number) << item);
    }
    tx.commit();
    return result;
}

QueuedReceiptPrintPlan PlanQueuedReceiptPrint(SessionContext ctx, const QString& type, const QString& number)
{
    if (blank(type))
        throw Refusal(QStringLiteral("Debe especificar un tipo de documento.")).withFocus(QStringLiteral("edittdo_codigo"));
    if (blank(number))
        throw Refusal(QStringLiteral("Debe especificar un número de documento."))
            .withFocus(QStringLiteral("editcxc_codigo"));
    const LookupResult found = FindDocumentType(ctx, type.trimmed());
    std::optional<QueuedReceipt> queued;
    // The receipt is looked up only for a known type; an unknown type and a missing receipt end in
    // the same refusal.
    if (found.found())
        queued = LoadQueuedReceipt(ctx, type, number);
    if (!queued)
        throw Refusal(QStringLiteral("Documento no encontrado. Por favor verifique."));
    QueuedReceiptPrintPlan plan;
    plan.queued = *queued;
    const QString kind = found.row->text(QStringLiteral("tdo_tipo")).trimmed();
    // These classes print on the summary report, which sets its own page, so the paper height and
    // preview settings of the type are read for the detailed report alone. Format "M" selects the
    // 5.5 in sheet, and other formats keep the height the plan starts with.
    plan.summary = kind == u"FT" || kind == u"RE" || kind == u"OI";
    if (!plan.summary) {
        if (found.row->text(QStringLiteral("tdo_formato_impresion")).trimmed() == u"M")
            plan.paperHeightInches = 5.5;
        plan.preview = found.row->text(QStringLiteral("tdo_vista_previa")).trimmed() == u"S";
    }
    return plan;
}

ReportDocument RenderQueuedReceipt(SessionContext ctx, const QueuedReceiptPrintPlan& plan, const QDateTime& printedAt)
{
    const Receipt& r = plan.queued.receipt;
    // Reads the stored rows again and takes only the key from the plan, so the print shows what
    // the queue holds at this moment. A receipt removed since the plan was made is refused.
    const std::optional<ReceiptPrintData> data = LoadQueuedReceiptPrintData(ctx, r.tdo_codigo, r.cxc_codigo.toLongLong());
    if (!data)
        throw Refusal(QStringLiteral("Documento no encontrado. Por favor verifique."));
    ReceiptReportValues values;
    values.userName = FindUser(ctx, ctx.session.CurrentUser).text;
    values.printedAt = printedAt;
    // The plan is in inches and the layout in millimetres: 5.5 x 25.4 = 139.7.
    values.pageHeightMm = plan.paperHeightInches * 25.4;
    // Hides the pending balance and, with it, the pending late fee, so neither has to be worked
    // out for a queued receipt.
    values.showTotalBalance = false;
    values.showInvoiceBalance = true;  // each line's document balance, as stored with it
    values.amountInWords = AmountInWords(true, data->header.money(QStringLiteral("cxc_monto_original")));
    // Built anew for each print, so no caption, visibility or payment row is carried over from
    // another receipt.
    ReceiptPrintLayouts layouts;
    return plan.summary ? layouts.renderSummary(*data, values) : layouts.renderDetailed(*data, values);
}

void MarkQueuedReceiptPrinted(SessionContext ctx, const QString& type, qint64 number)
{
    // The mark comes first among the parameters because SET stands before the key conditions.
    // Rendering does not set it, so the caller does this as a step of its own; from then on a save
    // needs the right to change printed receipts.
    ctx.db.execute(QStringLiteral("UPDATE transaccion_cxc_cola SET cxc_ind_impresa = ? WHERE ") + kKeyWhere,
                   QVariantList{QStringLiteral("S")} + keyParams(ctx, type.trimmed(), number));
}

void QueueCellLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, int column, const QString& value,
                   Prompt& prompt)
{
    // The queue's grid keeps the receipt grid's columns up to the instalment.
    if (ReceiptLineDocumentLeft(grid, receipt.lines[row], column, value))
        return;
    switch (column) {
    case QueueColInstalment:
        if (!value.isEmpty())
            QueueLineInstalmentLeft(grid, receipt, row);
        break;
    // Unlike the other two columns, this one is also handled when the cell is empty, because
    // leaving it is what proposes the applied amount.
    case QueueColDiscount:
        QueueDiscountLeft(receipt, row);
        break;
    case QueueColApplied:
        if (!value.isEmpty())
            QueueAppliedLeft(grid, receipt, row, prompt);
        break;
    default:
        break;
    }
}

void QueueNetLeft(Receipt& receipt, const QString& typeClass)
{
    receipt.net = receipt.net.roundTo2Decimals();
    const QString kind = typeClass.trimmed();
    // These classes take the whole amount as applied: a net of 1,000.00 gives 1,000.00 applied and
    // 0 pending. For the others it is 0 applied and 1,000.00 pending, to be shared out over the
    // lines. The set is wider than the one without lines in the save, where RE still has them.
    const bool whole = kind == u"FT" || kind == u"RE" || kind == u"OI";
    receipt.applied = whole ? receipt.net : Money();
    receipt.pendingToApply = whole ? Money() : receipt.net;
}

}  // namespace quorbit
