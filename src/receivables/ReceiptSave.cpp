#include "receivables/ReceiptSave.h"

#include "receivables/ApplicationLines.h"
#include "sales/InstalmentOwed.h"

#include "cash/DrawerMovements.h"
#include "receivables/ReceiptJournal.h"
#include "receivables/ReceiptJournalRows.h"
#include "cash/DrawerShift.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "posting/PostingHelpers.h"
#include "receivables/PaymentDistribution.h"
#include "receivables/ReceiptDocumentBalances.h"
#include "receivables/QueuedReceiptCollection.h"
#include "receivables/ReceiptPaymentRows.h"
#include "receivables/ReceiptPayments.h"
#include "receivables/ReceivableLedger.h"
#include "receivables/SalesAgreements.h"
#include "schema/BaseSchema.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "session/DocumentNumbering.h"

namespace quorbit {

namespace {

const QString kPending = QStringLiteral("P");

struct ReceiptType {
    QString kind;         // tdo_tipo
    QString side;         // tdo_debito_credito
    bool countsInDrawer = false;
    bool numberedByHand = false;
    bool presentsBreakdown = false;  // TDO_PRESENTAR_DESGLOSE 'S': the payment breakdown is stored
    bool ownJournal = false;         // tdo_ediario_banco 'E': the receipt carries its accounting lines
};

struct CheckedReceipt {
    ReceiptType type;
    QDate dueDate;
    QList<Money> documentBalances;  // per line
    bool authorisation = false;
};

void check(bool ok, const QString& text, const QString& focus)
{
    if (!ok)
        throw Refusal(text).withFocus(focus);
}

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

CheckedReceipt checkReceipt(SessionContext ctx, const Receipt& receipt)
{
    CheckedReceipt out;
    check(!blank(receipt.tdo_codigo), QStringLiteral("Debe especificar un tipo de documento."),
          QStringLiteral("edittdo_codigo"));
    const LookupResult type = FindDocumentType(ctx, receipt.tdo_codigo.trimmed());
    if (!type.found())
        throw Refusal(type.text.isEmpty() ? QStringLiteral("Documento no encontrado. Por favor verifique.") : type.text)
            .withFocus(QStringLiteral("edittdo_codigo"));
    out.type.kind = type.row->text(QStringLiteral("tdo_tipo")).trimmed();
    out.type.side = type.row->text(QStringLiteral("tdo_debito_credito")).trimmed();
    out.type.countsInDrawer = type.row->flag(QStringLiteral("tdo_ind_cuadre_caja"));
    out.type.numberedByHand = type.row->text(QStringLiteral("tdo_secuencia_auto")).trimmed() == u"N";
    out.type.presentsBreakdown = type.row->text(QStringLiteral("tdo_presentar_desglose")).trimmed() == u"S";
    out.dueDate = receipt.cxc_fecha_vence;
    if (out.type.kind == u"FT" && !out.dueDate.isValid())
        out.dueDate = receipt.cxc_fecha;

    check(receipt.cxc_fecha.isValid(), QStringLiteral("Debe especificar una fecha."), QStringLiteral("editcxc_fecha"));
    check(!blank(receipt.clt_codigo), QStringLiteral("Debe especificar un cliente."), QStringLiteral("editclt_codigo"));
    check(!blank(receipt.cob_codigo), QStringLiteral("Debe especificar un cobrador."), QStringLiteral("editcob_codigo"));
    check(!blank(receipt.ven_codigo), QStringLiteral("Debe especificar un vendedor."), QStringLiteral("editven_codigo"));
    check(!out.type.countsInDrawer || !blank(receipt.caj_codigo), QStringLiteral("Debe especificar una caja."),
          QStringLiteral("editcaj_codigo"));
    out.type.ownJournal = type.row->text(QStringLiteral("tdo_ediario_banco")).trimmed() == u"E";
    // A type that presents the breakdown is saved with its payment lines.
    if (out.type.presentsBreakdown && !receipt.updated)
        CheckReceiptPaymentsForSave(receipt.payments);
    check(receipt.updated || receipt.pendingToApply <= Money(),
          QStringLiteral("Verifique el balance pendiente en el neto a aplicar."), QStringLiteral("editNetoAplicar"));
    check(receipt.applied + receipt.net > Money(), QStringLiteral("Debe afectar por lo menos una factura."),
          QStringLiteral("editNetoAplicar"));
    check(!blank(receipt.mon_codigo) && receipt.mon_tasa > 0, QStringLiteral("Debe especificar una moneda."),
          QStringLiteral("editmon_codigo"));
    check(!out.type.numberedByHand || !blank(receipt.cxc_codigo),
          QStringLiteral("Debe especificar un número de transacción."), QStringLiteral("editcxc_codigo"));
    if (!blank(receipt.cxc_codigo)) {
        bool whole = false;
        const qint64 number = receipt.cxc_codigo.trimmed().toLongLong(&whole);
        check(whole && number > 0, QStringLiteral("El número de transacción debe ser un número entero."),
              QStringLiteral("editcxc_codigo"));
    }

    bool missing = false;
    for (const ReceiptLine& line : receipt.lines) {
        if (line.carriesMoney() && (blank(line.tdo_codigo) || blank(line.cxc_codigo) || blank(line.pag_codigo)))
            missing = true;
        if (!blank(line.cxc_codigo) && line.carriesMoney()) {
            bool whole = false;
            line.cxc_codigo.trimmed().toLongLong(&whole);
            missing = missing || !whole;
        }
        if (line.authorisation.trimmed() == u"S")
            out.authorisation = true;
    }
    if (missing)
        throw Refusal(QStringLiteral("STOP!!! Hay campos requeridos que están el blanco."));
    out.documentBalances = DocumentBalancesAfterLines(ctx, receipt);
    if (out.authorisation
        && !ctx.prompt.confirm(
            QStringLiteral("Este documento requiere enviar una solicitud de autorización. Desea continuar?")))
        throw SilentAbort();
    return out;
}

Row receiptKey(SessionContext ctx, const QString& type, qint64 number)
{
    return Row{{"cia_codigo", ctx.session.CurrentCompany},
               {"loc_codigo", ctx.session.CurrentLocation},
               {"tdo_codigo", type},
               {"cxc_codigo", number}};
}

const QString kKeyWhere = QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?");

QVariantList keyParams(SessionContext ctx, const QString& type, qint64 number)
{
    return {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, number};
}

bool receiptExists(SessionContext ctx, const QString& type, qint64 number)
{
    return ctx.db.row(QStringLiteral("SELECT cxc_estado FROM transacciones_cxc WHERE ") + kKeyWhere,
                      keyParams(ctx, type, number))
        .has_value();
}

// Rows of uncollected late fees written in one INSERT batch: the rows held at once
// stay few however many instalments are overdue.
constexpr qsizetype kFeeRowsPerBatch = 500;

// The late fee each overdue instalment keeps after the receipt: the pending list as
// it stands with the receipt's lines, less the late fee they collect or forgive. The
// receipt's rows are replaced whole: its old rows go in one statement and the new
// ones, numbered from 1, are inserted in batches (a customer may have thousands of
// overdue instalments, and the receipt's number stays locked until the commit).
void writeUncollectedFees(SessionContext ctx, const Receipt& receipt, const ReceivableRuleSettings& settings,
                          qint64 number, const QDate& today)
{
    const ReceivableCustomer customer{receipt.clt_codigo, receipt.RelatedCustomerFlag};
    const QList<PendingLine> pending = FillPendingList(
        settings, customer, OpenTrsCliente(ctx, receipt.clt_codigo), receipt.lines, receipt.cxc_fecha);
    const QString type = receipt.tdo_codigo.trimmed();
    ctx.db.execute(QStringLiteral("DELETE FROM mora_nocobrada_recibo WHERE ") + kKeyWhere,
                   keyParams(ctx, type, number));
    const TableDef& table = BaseTable("mora_nocobrada_recibo");
    static const QStringList columns{QStringLiteral("cia_codigo"),
                                     QStringLiteral("loc_codigo"),
                                     QStringLiteral("tdo_codigo"),
                                     QStringLiteral("cxc_codigo"),
                                     QStringLiteral("cxc_item"),
                                     QStringLiteral("tdo_codigo_referencia"),
                                     QStringLiteral("cxc_codigo_referencia"),
                                     QStringLiteral("pag_codigo_referencia"),
                                     QStringLiteral("cxc_balance"),
                                     QStringLiteral("cxc_mora_pendiente")};
    const QVariant company = ctx.session.CurrentCompany, location = ctx.session.CurrentLocation, typeValue = type,
                   numberValue = number;
    QList<QVariantList> rows;
    int item = 0;
    for (const PendingLine& p : pending) {
        Money fee = p.lateFee;
        for (const ReceiptLine& line : receipt.lines)
            if (line.tdo_codigo.trimmed() == p.tdo_codigo.trimmed()
                && line.cxc_codigo.trimmed() == QString::number(p.cxc_codigo)
                && line.pag_codigo.trimmed() == p.pag_codigo.trimmed())
                fee -= line.lateFeeCollected + line.lateFeeDiscount;
        if (blank(p.tdo_codigo) || fee <= Money() || !p.fecha_vence.isValid() || p.fecha_vence >= today)
            continue;
        rows << QVariantList{company,       location,      typeValue,  numberValue,
                             ++item,        p.tdo_codigo,  p.cxc_codigo, p.pag_codigo,
                             p.balance.toVariant(), fee.toVariant()};
        if (rows.size() == kFeeRowsPerBatch) {
            ctx.db.insertRows(table, columns, rows);
            rows.clear();
        }
    }
    ctx.db.insertRows(table, columns, rows);
}

// A receipt's lines against what their instalments owe now, the receipt itself (when
// it is saved again) left out; only the lines the save writes are read.
void checkLinesStillOwed(SessionContext ctx, const Receipt& receipt)
{
    const QString type = receipt.tdo_codigo.trimmed();
    bool whole = false;
    const qint64 number = receipt.cxc_codigo.trimmed().toLongLong(&whole);
    QList<InstalmentTake> takes;
    for (const ReceiptLine& line : receipt.lines)
        if (line.carriesMoney())
            takes << InstalmentTake{line.tdo_codigo, line.cxc_codigo, line.pag_codigo,
                                    line.capital + line.capitalDiscount};
    CheckTakesWithinOwed(ctx, takes, type, whole ? number : 0, QStringLiteral("el recibo"));
}

QString auditComment(SessionContext ctx, const Receipt& receipt, bool authorisation, Money capitalDiscounts,
                     Money lateFeeDiscounts)
{
    if (!authorisation)
        return QStringLiteral("Cliente: ") + receipt.clt_codigo + QLatin1Char(' ') + receipt.clt_nombre;
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("El usuario [") + ctx.session.CurrentUser
           + QStringLiteral("] envió esta solicitud de autorización de descuento.") + cr
           + QStringLiteral("El descuento solicitado se detalle a continuación:") + cr + QStringLiteral("Capital: ")
           + capitalDiscounts.toText(2) + cr + QStringLiteral("Mora: ") + lateFeeDiscounts.toText(2) + cr + cr
           + QStringLiteral("De fecha: ") + receipt.cxc_fecha.toString(QStringLiteral("dd/MM/yyyy")) + cr + cr
           + QStringLiteral("Cliente: (") + receipt.clt_codigo + QStringLiteral(") ") + receipt.clt_nombre + cr + cr
           + QStringLiteral("Monto: RD$") + receipt.applied.toText(2) + cr + cr;
}

}  // namespace

ReceiptSaveResult SaveReceipt(SessionContext ctx, const Receipt& receipt, const ReceivableRuleSettings& settings,
                              const QDate& today, const QTime& now, const QTime& workstationTime,
                              const ReceiptSaveHook& hook)
{
    if (ctx.db.inTransaction())
        throw UserError(QStringLiteral("No se puede grabar el documento mientras otra transacción está en curso."));
    const CheckedReceipt checked = checkReceipt(ctx, receipt);
    const auto at = [&hook](ReceiptSaveStage stage) {
        if (hook)
            hook(stage);
    };
    const QString type = receipt.tdo_codigo.trimmed();
    const QString user = ctx.session.CurrentUser;

    // The accounting lines are built from what is on screen before anything is
    // written: building them only reads, and an unbalanced build stops here.
    Receipt journalled;
    if (checked.type.ownJournal && !receipt.updated) {
        journalled = receipt;
        journalled.journal = DetalleContable(ctx, receipt);
        CheckReceiptJournalBalanced(journalled.journal);
    }

    Transaction tx(ctx.db);
    // A second workstation saving a receipt of the same customer waits here, then sees
    // this one among the customer's pending work (its own reads see only what is
    // committed).
    LockCustomerForApplication(ctx, receipt.clt_codigo);
    ReceiptSaveResult result;
    result.authorisationRequested = checked.authorisation;
    result.journal = journalled.journal;
    at(ReceiptSaveStage::Drawer);
    if (checked.type.countsInDrawer)
        result.turno = DrawerShiftOpenNow(ctx, receipt.caj_codigo.trimmed());
    // A queued receipt being collected is closed first: of two stations collecting it
    // only one gets past this point, and the receipt keeps the user who queued it.
    QString creator = user;
    if (receipt.queued.isSet() && !receipt.updated) {
        const QString queuedBy = CollectQueuedReceipt(ctx, receipt.queued);
        if (!queuedBy.isEmpty())
            creator = queuedBy;
        // A queued receipt is collected only while its customer has no other pending
        // work at the location, as the customer's box asks of a receipt typed here: the
        // queue was filled before, and another document may have come since. That is
        // asked first, so that a pending document on the instalment is named as such.
        if (blank(receipt.cxc_codigo) && !(checked.type.kind == u"FT" && checked.type.side == u"C"))
            CheckNoPendingWork(ctx, receipt.clt_codigo.trimmed());
        // What each instalment owes is read again under the lock: a note or another
        // receipt may have paid part of it since the window read it.
        CheckQueuedReceiptStillOwed(ctx, receipt);
    } else if (!receipt.updated && checked.type.side == u"C" && checked.type.kind != u"FT"
               && checked.type.kind != u"OI") {
        // The same under the lock for a receipt typed here: a note or a receipt saved
        // since the window read the instalments may have taken part of what they owed.
        checkLinesStillOwed(ctx, receipt);
    }

    QString auditWord = QStringLiteral("modificacion");
    Money capitalDiscounts;
    Money lateFeeDiscounts;
    at(ReceiptSaveStage::Number);
    if (blank(receipt.cxc_codigo) && !receipt.updated) {
        do {
            result.number = TakeNextDocumentNumber(ctx, type);
        } while (receiptExists(ctx, type, result.number));
    } else {
        result.number = receipt.cxc_codigo.trimmed().toLongLong();
    }

    if (!receipt.updated) {
        at(ReceiptSaveStage::Header);
        Row key = receiptKey(ctx, type, result.number);
        key.insert("cxc_item", 1);
        const std::optional<Row> stored = ctx.db.row(
            QStringLiteral("SELECT cxc_estado FROM transacciones_cxc WHERE ") + kKeyWhere
                + QStringLiteral(" AND cxc_item = ?"),
            keyParams(ctx, type, result.number) << 1);
        const bool collects = checked.type.kind == u"FT";
        Row header = ApplicationHeaderColumns(receipt, collects, kPending);
        header.insert("cxc_autorizada", checked.authorisation ? QStringLiteral("N") : QStringLiteral("S"));
        if (checked.dueDate.isValid())
            header.insert("cxc_fecha_vence", checked.dueDate);
        if (stored) {
            const QString state = stored->text(QStringLiteral("cxc_estado")).trimmed();
            if (state != kPending)
                throw Refusal(QStringLiteral("STOP!!! Esta transacción ha cambiado de Status: ") + state);
            header.insert("usr_codigo_mod", user);
            header.insert("fecha_mod", today);
            header.insert("hora_mod", now);
            ctx.db.update(BaseTable("transacciones_cxc"), key, header);
        } else {
            auditWord = QStringLiteral("insertando");
            result.inserted = true;
            for (auto it = key.cbegin(); it != key.cend(); ++it)
                header.insert(it.key(), it.value());
            header.insert("cxc_ind_impresa", QStringLiteral("N"));
            header.insert("usr_codigo_add", creator);
            header.insert("fecha_add", today);
            header.insert("hora_add", now);
            ctx.db.insert(BaseTable("transacciones_cxc"), header);
        }

        at(ReceiptSaveStage::Lines);
        if (checked.type.kind != u"FT" && checked.type.kind != u"OI") {
            int item = 1;
            for (int i = 0; i < receipt.lines.size(); ++i) {
                const ReceiptLine& line = receipt.lines.at(i);
                if (!line.carriesMoney())
                    continue;
                Row lineKey = receiptKey(ctx, type, result.number);
                lineKey.insert("dcc_item", item);
                Row values = ApplicationLineColumns(receipt.cxc_fecha, line);
                values.insert("dcc_cargo_generado", line.lateFee.toVariant());
                values.insert("dcc_descuento_cargo", line.lateFeeDiscount.toVariant());
                values.insert("dcc_capital_pagado", (line.capital + line.capitalDiscount).toVariant());
                values.insert("dcc_interes_pagado", Money().toVariant());
                values.insert("dcc_balance_factura", checked.documentBalances.at(i).toVariant());
                values.insert("dcc_estado", kPending);
                UpsertRow(ctx.db, QStringLiteral("transacciones_cxc_detalle"), lineKey, values);
                capitalDiscounts += line.capitalDiscount;
                lateFeeDiscounts += line.lateFeeDiscount;
                ++item;
            }
            ctx.db.execute(QStringLiteral("DELETE FROM transacciones_cxc_detalle WHERE ") + kKeyWhere
                               + QStringLiteral(" AND dcc_item >= ?"),
                           keyParams(ctx, type, result.number) << item);
        }

        at(ReceiptSaveStage::UncollectedFee);
        if (checked.type.kind == u"RI")
            writeUncollectedFees(ctx, receipt, settings, result.number, today);

        at(ReceiptSaveStage::DrawerMovement);
        if (checked.type.countsInDrawer && !checked.type.presentsBreakdown) {
            DrawerMovement movement;
            movement.cia_codigo = ctx.session.CurrentCompany;
            movement.loc_codigo = ctx.session.CurrentLocation;
            movement.tdo_codigo = type;
            movement.trs_numero = result.number;
            movement.ccd_item = 1;
            movement.usr_codigo = user;
            movement.caj_codigo = receipt.caj_codigo.trimmed();
            movement.trs_fecha = receipt.cxc_fecha;
            movement.trs_hora = DrawerMovementTime(workstationTime);
            movement.trs_monto = receipt.net;
            movement.mon_codigo = receipt.mon_codigo.trimmed();
            movement.mon_tasa = receipt.mon_tasa;
            // The receipt's cash is the company's cash form, as a note's and a sale's.
            movement.fpa_codigo = CompanyCashForm(ctx);
            movement.ccd_estado = DrawerOpenState();
            movement.ccd_turno = result.turno;
            movement.cliente_suplidor_beneficiario = receipt.clt_nombre;
            DeleteDrawerMovements(ctx.db, movement.cia_codigo, movement.loc_codigo, type, result.number);
            WriteDrawerMovement(ctx.db, movement);
        }
        // A type that presents the breakdown: a payment row and a movement per line.
        if (checked.type.presentsBreakdown)
            WriteReceiptPayments(ctx, receipt, result.number,
                                 ReceiptDrawer{checked.type.countsInDrawer ? receipt.caj_codigo : QString(),
                                               result.turno, workstationTime});
        if (checked.type.ownJournal)
            WriteReceiptJournal(ctx, journalled, result.number);
    } else {
        for (const ReceiptLine& line : receipt.lines) {
            capitalDiscounts += line.capitalDiscount;
            lateFeeDiscounts += line.lateFeeDiscount;
        }
    }

    at(ReceiptSaveStage::Audit);
    LogProcess(ctx, checked.authorisation ? QStringLiteral("solicitudautorizacion") : auditWord, type,
               QString::number(result.number),
               auditComment(ctx, receipt, checked.authorisation, capitalDiscounts, lateFeeDiscounts), false);
    tx.commit();
    return result;
}

}  // namespace quorbit
