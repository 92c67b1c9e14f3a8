/*
 * Settles the money side of an invoice being posted, as receipts, credit notes and debit notes in
 * transacciones_cxc, their applications in transacciones_cxc_detalle, and bank transactions. Each
 * receivable document is built as a settled row plus application rows naming what it pays, and
 * both go through one update-or-insert helper. Applied advances are found by a single shared SQL
 * condition, so the total taken off a cash receipt and the rows used up by debit notes follow the
 * same ownership rule. The stages share the PostingContext, whose financing row must be read
 * before the down payment stage runs. A throw leaves earlier writes in place for the caller's
 * rollback.
 */
#include "posting/InvoicePostingSteps.h"

#include "platform/Errors.h"
#include "posting/BankTransactions.h"
#include "schema/BaseSchema.h"
#include "session/DocumentNumbering.h"

#include <QTime>

namespace quorbit {

namespace {

const QString kNoDownPaymentReceipt = QStringLiteral("Error al insertar inicial. Falta el tipo doc. o el numero.");
const QString kNoCreditNote =
    QStringLiteral("Error al insertar credito por anticipo. Falta el tipo doc. o el numero.");
// Thrown when the breakdown carries an amount of advances but no applied advance is found to
// charge it to.
const QString kNoAdvances = QStringLiteral("Error buscando los anticipos aplicado a la factura.");
const QString kNoDebitNote = QStringLiteral("Error al insertar debito por anticipo. Falta el tipo doc. o el numero.");

// Rewrites the row with the key, or inserts it when there is none.
void upsert(Database& db, const QString& table, const Row& key, const Row& values)
{
    // A count of 0 is taken to mean that no row has this key, and only then is a row inserted.
    // This is what lets a document be written again under its number without a second row.
    if (db.update(BaseTable(table), key, values) > 0)
        return;
    // The values passed in hold no key columns, so an inserted row has to be completed with the
    // key; the update above needs them only to find the row.
    Row row = values;
    for (auto it = key.begin(); it != key.end(); ++it)
        row.insert(it.key(), it.value());
    db.insert(BaseTable(table), row);
}

// The four columns shared by a document and its applications. Each writer adds its own item
// column, cxc_item or dcc_item, to make the key complete.
Row documentKey(const PostingContext& pc, const QString& type, qint64 number)
{
    return Row{{"cia_codigo", pc.company}, {"loc_codigo", pc.location}, {"tdo_codigo", type}, {"cxc_codigo", number}};
}

// Item 1 of a receivable document (transacciones_cxc).
void writeDocument(Database& db, const PostingContext& pc, const QString& type, qint64 number, const Row& values)
{
    Row key = documentKey(pc, type, number);
    // These documents have a single item, so the number alone decides whether a call rewrites a
    // document or creates one.
    key.insert("cxc_item", 1);
    upsert(db, QStringLiteral("transacciones_cxc"), key, values);
}

// An application row of a receivable document (transacciones_cxc_detalle).
void writeApplication(Database& db, const PostingContext& pc, const QString& type, qint64 number, int item,
                      const Row& values)
{
    Row key = documentKey(pc, type, number);
    // The item is part of the key: writing the same item again replaces that application, so a
    // document with several applications must count its items up.
    key.insert("dcc_item", item);
    upsert(db, QStringLiteral("transacciones_cxc_detalle"), key, values);
}

// A settled document of the posting customer for the amount, dated on the invoice.
Row settledDocument(const PostingContext& pc, Money amount)
{
    // Settled means paid equals original and the balance is zero: for 800.00 the row holds 800.00,
    // 800.00 and 0.00. It falls due on its own date, as nothing is left to collect. Callers add
    // the columns particular to their document before writing it.
    return Row{{"clt_codigo", pc.postingCustomer},
               {"cxc_fecha", pc.invoiceDate},
               {"cxc_fecha_vence", pc.invoiceDate},
               {"cxc_monto_pagado", amount.toVariant()},
               {"cxc_monto_original", amount.toVariant()},
               {"cxc_balance", Money().toVariant()},
               {"cxc_estado", "A"},
               {"cob_codigo", pc.collector}};
}

// An application of the amount to the document named, dated on the invoice.
Row application(const PostingContext& pc, const QString& referenceType, const QVariant& referenceNumber,
                const QString& installment, Money amount)
{
    Row row{{"tdo_codigo_referencia", referenceType},
            {"cxc_codigo_referencia", referenceNumber},
            {"dcc_fecha", pc.invoiceDate},
            {"dcc_monto", amount.toVariant()},
            {"dcc_estado", "A"}};
    // Null and empty differ here. QString() leaves the installment column out of the row, as the
    // debit notes do, while QString("") writes an empty code, as the cash receipt does. Testing
    // isEmpty() instead would drop the column for the receipt too.
    if (!installment.isNull())
        row.insert("pag_codigo_referencia", installment);
    return row;
}

// A new number of the receivable document type at the current location.
qint64 takeDocumentNumber(SessionContext ctx, const QString& type)
{
    // Each call advances the sequence, so callers ask for a number only once they know that a new
    // document is needed.
    return AdvanceDocumentSequence(ctx, type, QString(), true).integer("tdo_secuencia");
}

// Type and number joined by a hyphen: type FC and number 123 give "FC-123". The location is not in
// it; where that matters the caller puts it in front.
QString invoiceName(const PostingContext& pc) { return pc.tdo_codigo + "-" + QString::number(pc.fac_codigo); }

// The advances applied to an invoice (anticipo_aplicado ana) are kept under each
// advance document's own location, beside the invoice's type and number but not its
// location. A row of the invoice's location is the invoice's; a row of another
// location is when it names the invoice's customer and that location has no invoice
// of the same type and number for the same customer (which would be its owner).
// Binds appliedToInvoiceParams.
const QString kAppliedToInvoice = QStringLiteral(
    "ana.cia_codigo = ? AND ana.tdo_codigo_referencia = ? AND ana.cxc_codigo_referencia = ? AND "
    "(ana.loc_codigo = ? OR (ana.clt_codigo = ? AND NOT EXISTS (SELECT 1 FROM facturas own WHERE "
    "own.cia_codigo = ana.cia_codigo AND own.loc_codigo = ana.loc_codigo AND "
    "own.tdo_codigo = ana.tdo_codigo_referencia AND own.fac_codigo = ana.cxc_codigo_referencia AND "
    "own.clt_codigo = ana.clt_codigo)))");

QVariantList appliedToInvoiceParams(const QString& company, const QString& location, const QString& documentType,
                                    qint64 number, const QString& customer)
{
    // Without a customer no other location's row is the invoice's (NULL equals none).
    const QVariant owner = customer.trimmed().isEmpty() ? QVariant() : QVariant(customer);
    // The order must follow the placeholders of kAppliedToInvoice: company, type, number,
    // location, customer. Conditions added after that text may bind further values only behind
    // these five.
    return {company, documentType, number, location, owner};
}

QVariantList appliedToInvoiceParams(const PostingContext& pc)
{
    // The customer is the invoice's own clt_codigo, not pc.postingCustomer, because the condition
    // compares it with the customer kept in facturas and in the advance. With the posting
    // customer, advances of other locations could be missed when clt_referencia is set.
    return appliedToInvoiceParams(pc.company, pc.location, pc.tdo_codigo, pc.fac_codigo,
                                  pc.invoice.text("clt_codigo"));
}

Money advancesApplied(Database& db, const QVariantList& invoice)
{
    // Both COALESCE calls matter. The outer one turns the NULL sum of no rows into 0, and the
    // inner one keeps advances whose state is NULL, which a plain comparison with 'R' would drop.
    return Money::fromVariant(
        db.scalar(QStringLiteral("SELECT COALESCE(SUM(ana.ana_monto), 0) FROM anticipo_aplicado ana WHERE ") +
                      kAppliedToInvoice + QStringLiteral(" AND COALESCE(ana.ana_estado, '') <> 'R'"),
                  invoice));
}

}  // namespace

Money AdvancesAppliedToDocument(SessionContext ctx, const QString& company, const QString& location,
                                const QString& documentType, qint64 number)
{
    // The condition needs the invoice's customer to accept advances of other locations. When this
    // yields none, the text is empty and only advances at the document's own location are counted.
    const QVariant customer =
        ctx.db.scalar(QStringLiteral("SELECT clt_codigo FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                     "tdo_codigo = ? AND fac_codigo = ?"),
                      {company, location, documentType, number});
    return advancesApplied(ctx.db,
                           appliedToInvoiceParams(company, location, documentType, number, customer.toString()));
}

void PostCashInvoiceReceipt(SessionContext ctx, PostingContext& pc)
{
    // The document type's flag is compared trimmed and upper-cased, so " n " counts as N. An empty
    // flag does not, and no receipt is written.
    if (!pc.cashReceiptOn || pc.invoice.text("tdo_afecta_cxc").trimmed().toUpper() != QLatin1String("N"))
        return;
    Database& db = ctx.db;
    const QString type = pc.cashReceiptType;
    // A receipt of the type that already applies to the invoice is rewritten.
    const QVariant existing = db.scalar(
        QStringLiteral("SELECT cxc_codigo FROM transacciones_cxc_detalle WHERE cia_codigo = ? AND loc_codigo = ? "
                       "AND tdo_codigo = ? AND tdo_codigo_referencia = ? AND cxc_codigo_referencia = ?"),
        {pc.company, pc.location, type, pc.tdo_codigo, pc.fac_codigo});
    // The sequence is advanced only when no earlier receipt was found, so rewriting a receipt
    // keeps its number and uses up no new one.
    const qint64 number = existing.isValid() && !existing.isNull() ? existing.toLongLong()
                                                                   : takeDocumentNumber(ctx, type);
    // The receipt takes what the customer paid in money: the advances already paid
    // part of the net.
    const Money received =
        pc.invoice.money("fac_neto") - advancesApplied(db, appliedToInvoiceParams(pc));
    const QString name = invoiceName(pc);

    // Document and application carry the same amount. With a net of 1,000.00 and 200.00 of
    // advances applied, both hold 800.00, and the advances account for the rest.
    Row receipt = settledDocument(pc, received);
    receipt.insert("pag_codigo", QString(""));
    receipt.insert("caj_codigo", pc.invoice.text("caj_codigo"));
    receipt.insert("cxc_dia_pago", 0);
    receipt.insert("cxc_referencia", name);
    receipt.insert("mon_codigo", pc.invoice.text("mon_codigo"));
    receipt.insert("mon_tasa", 1);
    receipt.insert("ven_codigo", pc.invoice.text("ven_codigo"));
    receipt.insert("cxc_concepto", "Factura Contado: " + name);
    receipt.insert("cxc_entrada_generada", "S");
    receipt.insert("cxc_ind_impresa", "N");
    receipt.insert("usr_codigo_add", ctx.session.CurrentUser);
    receipt.insert("hora_add", QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    writeDocument(db, pc, type, number, receipt);
    // This application is also what the lookup above finds if the receipt is posted again, so it
    // must name the invoice's type and number. Item 1 makes a repeat replace the row.
    writeApplication(db, pc, type, number, 1, application(pc, pc.tdo_codigo, pc.fac_codigo, QString(""), received));
}

void PostDownPaymentAndAdvances(SessionContext ctx, PostingContext& pc)
{
    // ReadReceivableSchedule sets the financing row, and leaves it empty when the document type
    // takes no promissory notes or the invoice has no breakdown. PostReceivables calls this stage
    // after inserting the INI installment that the applications below refer to.
    if (!pc.financing)
        return;
    Database& db = ctx.db;
    const Row& breakdown = *pc.financing;

    const Money downPayment = breakdown.money("fac_inicial");
    // The receipt's type and number come from the breakdown and are not drawn from a sequence
    // here. Both must be present, otherwise the posting is refused before the receipt is written.
    if (downPayment > Money()) {
        const QString receiptType = breakdown.text("cxc_tdo_codigo");
        const qint64 receipt = breakdown.integer("cxc_codigo");
        if (receiptType.trimmed().isEmpty() || receipt < 1)
            throw Refusal(kNoDownPaymentReceipt);
        Row document = settledDocument(pc, downPayment);
        document.insert("pag_codigo", "INI");
        // If the receipt already exists under that number, its item 1 is rewritten as settled and
        // linked to the invoice, instead of a second one being added.
        writeDocument(db, pc, receiptType, receipt, document);
        writeApplication(db, pc, receiptType, receipt, 1,
                         application(pc, pc.tdo_codigo, pc.fac_codigo, "INI", downPayment));
    }

    const Money advances = breakdown.money("fac_anticipo");
    // Leaving here, before any number is taken, keeps an invoice without advances from using up
    // credit and debit note numbers.
    if (advances <= Money())
        return;
    // The credit note pays the invoice's INI installment with the advances.
    const qint64 creditNote = takeDocumentNumber(ctx, pc.creditNoteType);
    if (creditNote < 1)
        throw Refusal(kNoCreditNote);
    Row credit = settledDocument(pc, advances);
    credit.insert("pag_codigo", "INI");
    writeDocument(db, pc, pc.creditNoteType, creditNote, credit);
    writeApplication(db, pc, pc.creditNoteType, creditNote, 1,
                     application(pc, pc.tdo_codigo, pc.fac_codigo, "INI", advances));

    // The debit note uses up the advance documents; a voided advance is not applied.
    const qint64 debitNote = takeDocumentNumber(ctx, pc.debitNoteType);
    // The fixed order decides which advance becomes item 1, 2 and so on of the debit note.
    const QList<Row> applied =
        db.rows(QStringLiteral("SELECT ana.* FROM anticipo_aplicado ana WHERE ") + kAppliedToInvoice +
                    QStringLiteral(" AND COALESCE(ana.ana_estado, '') <> 'R' ORDER BY ana.tdo_codigo, "
                                   "ana.cxc_codigo, ana.loc_codigo"),
                appliedToInvoiceParams(pc));
    if (applied.isEmpty())
        throw Refusal(kNoAdvances);
    if (debitNote < 1)
        throw Refusal(kNoDebitNote);
    writeDocument(db, pc, pc.debitNoteType, debitNote, settledDocument(pc, advances));
    int item = 0;
    for (const Row& advance : applied) {
        const Money amount = advance.money("ana_monto");
        // The advance is looked up at its own location, while the debit note is written at the
        // invoice's. An advance with a balance of 500.00, of which 300.00 was applied, is left
        // with 200.00.
        db.execute(QStringLiteral("UPDATE transacciones_cxc SET cxc_balance = ROUND(COALESCE(cxc_balance, 0) - ?, 2) "
                                  "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?"),
                   {amount.toVariant(), pc.company, advance.text("loc_codigo"), advance.text("tdo_codigo"),
                    advance.valueOf("cxc_codigo")});
        // One application per advance, numbered from 1, so two advances give items 1 and 2 of the
        // same debit note. No installment is named, since the target is an advance and not an
        // installment of the invoice.
        writeApplication(db, pc, pc.debitNoteType, debitNote, ++item,
                         application(pc, advance.text("tdo_codigo"), advance.valueOf("cxc_codigo"), QString(), amount));
    }
}

void SettlePendingAdvances(SessionContext ctx, PostingContext& pc)
{
    Database& db = ctx.db;
    // Only state 'P' is taken. The loop sets 'A' on what it settles, so an advance already settled
    // does not have its balance reduced again by a later call.
    const QList<Row> pending =
        db.rows(QStringLiteral("SELECT ana.* FROM anticipo_aplicado ana WHERE ") + kAppliedToInvoice +
                    QStringLiteral(" AND ana.ana_estado = 'P' ORDER BY ana.tdo_codigo, ana.cxc_codigo, ana.loc_codigo"),
                appliedToInvoiceParams(pc));
    for (const Row& advance : pending) {
        const QString advanceLocation = advance.text("loc_codigo");
        const QString advanceType = advance.text("tdo_codigo");
        const QVariant advanceNumber = advance.valueOf("cxc_codigo");
        const Money amount = advance.money("ana_monto");
        // A debit note that already uses up this advance is rewritten; otherwise a
        // new one is numbered (refused when the type has no counter here).
        const QVariant existing = db.scalar(
            QStringLiteral("SELECT cxc_codigo FROM transacciones_cxc_detalle WHERE cia_codigo = ? AND loc_codigo = ? "
                           "AND tdo_codigo = ? AND tdo_codigo_referencia = ? AND cxc_codigo_referencia = ?"),
            {pc.company, pc.location, pc.debitNoteType, advanceType, advanceNumber});
        // A found debit note keeps its number, and the sequence advances only for a new one.
        const qint64 debitNote = existing.isValid() && !existing.isNull() ? existing.toLongLong()
                                                                          : takeDocumentNumber(ctx, pc.debitNoteType);
        Row note = settledDocument(pc, amount);
        note.insert("cxc_concepto", "Aplicado en la Factura: " + invoiceName(pc));
        // The amount is recorded unconverted under the session's company currency, which is why
        // the rate is 1.
        note.insert("mon_codigo", ctx.session.CompanyCurrency);
        note.insert("mon_tasa", 1);
        writeDocument(db, pc, pc.debitNoteType, debitNote, note);
        writeApplication(db, pc, pc.debitNoteType, debitNote, 1,
                         application(pc, advanceType, advanceNumber, QString(), amount));
        // Paid and balance move by the same amount in opposite directions: with 500.00 open and
        // nothing paid, applying 300.00 leaves 300.00 paid and 200.00 open. NULL columns count as
        // 0.
        db.execute(QStringLiteral("UPDATE transacciones_cxc SET cxc_monto_pagado = COALESCE(cxc_monto_pagado, 0) + ?, "
                                  "cxc_balance = ROUND(COALESCE(cxc_balance, 0) - ?, 2) WHERE cia_codigo = ? AND loc_codigo = ? "
                                  "AND tdo_codigo = ? AND cxc_codigo = ? AND cxc_item = 1"),
                   {amount.toVariant(), amount.toVariant(), pc.company, advanceLocation, advanceType,
                    advanceNumber});
        // The invoice's type and number are part of the condition, so what the same advance has
        // applied to other documents keeps its state.
        db.execute(QStringLiteral("UPDATE anticipo_aplicado SET ana_estado = 'A' WHERE cia_codigo = ? AND loc_codigo = ? "
                                  "AND tdo_codigo = ? AND cxc_codigo = ? AND tdo_codigo_referencia = ? "
                                  "AND cxc_codigo_referencia = ?"),
                   {pc.company, advanceLocation, advanceType, advanceNumber, pc.tdo_codigo, pc.fac_codigo});
    }
}

void PostBankTransactions(SessionContext ctx, PostingContext& pc)
{
    Database& db = ctx.db;
    // The parameters are joined with LEFT JOIN so that a payment is still returned when the
    // company has none; it then reaches the refusal below instead of being skipped silently. That
    // join is by company alone, so it relies on one parameter row per company. Payments lacking a
    // bank or an account are left out.
    const QList<Row> payments = db.rows(
        QStringLiteral("SELECT ffp.fpa_item, ffp.fpa_monto, ffp.ban_codigo, ffp.cta_numero, par.cdc_codigo "
                       "FROM facturas_formas_pago ffp INNER JOIN formas_pago fpa ON "
                       "fpa.cia_codigo = ffp.cia_codigo AND fpa.fpa_codigo = ffp.fpa_codigo "
                       "LEFT JOIN parametros_bco par ON par.cia_codigo = fpa.cia_codigo "
                       "WHERE ffp.cia_codigo = ? AND ffp.loc_codigo = ? AND ffp.tdo_codigo = ? AND ffp.fac_codigo = ? "
                       "AND COALESCE(ffp.ban_codigo, '') <> '' AND COALESCE(ffp.cta_numero, '') <> '' "
                       "AND COALESCE(fpa.fpa_deposito_transferencia, '') IN ('D', 'T') ORDER BY ffp.fpa_item"),
        {pc.company, pc.location, pc.tdo_codigo, pc.fac_codigo});
    // Checked before the deposit concept, so a company without one can still post invoices that
    // have no deposit or transfer.
    if (payments.isEmpty())
        return;
    // The name the invoice was made out to: a walk-in buyer's, not the cash
    // customer's record.
    const QString customerName = pc.invoice.text("clt_nombres").trimmed();
    const QString name = invoiceName(pc);
    for (const Row& payment : payments) {
        const QString depositConcept = payment.text("cdc_codigo");
        // The concept is a company parameter and not part of the payment, so a missing one already
        // refuses the posting at the first payment.
        if (depositConcept.trimmed().isEmpty())
            throw Refusal(QStringLiteral("No se ha definido el concepto de los depósitos de clientes en los "
                                         "parámetros de bancos."));
        BankTransactionRequest request;
        request.bank = payment.text("ban_codigo");
        request.account = payment.text("cta_numero");
        request.kind = QStringLiteral("DPT");
        request.location = ctx.session.CurrentLocation;
        request.conceptCode = depositConcept;
        request.date = pc.invoiceDate;
        request.conceptText = "Pago recibido de " + customerName + " por la factura: " + name;
        // The location goes in front because two locations can each have an invoice of the same
        // type and number: location 01 and invoice FC-123 give "01-FC-123".
        request.reference = ctx.session.CurrentLocation + "-" + name;
        request.amount = payment.money("fpa_monto");
        PostBankTransaction(ctx, request);
    }
}

}  // namespace quorbit
