/*
 * Brings a receipt's stored payment rows into line with its breakdown. Each line is upserted under
 * its method, then the rows of methods not written in this pass are deleted, and last the
 * collected movements go to SaveDrawerMovements if a drawer is named. The steps depend on each
 * other, so they belong in one transaction of the caller. Duplicate methods and cheque numbers
 * that are not digits are not tested here; CheckReceiptPaymentsForSave has to run first.
 */
#include "receivables/ReceiptPaymentRows.h"

#include "cash/DrawerMovements.h"
#include "cash/DrawerShift.h"
#include "platform/Database.h"
#include "posting/PostingHelpers.h"
#include "receivables/ReceiptPayments.h"

namespace quorbit {

QString WriteReceiptPayments(SessionContext ctx, const Receipt& receipt, qint64 number, const ReceiptDrawer& drawer)
{
    const QString company = ctx.session.CurrentCompany;
    const QString location = ctx.session.CurrentLocation;
    const QString type = receipt.tdo_codigo.trimmed();
    const bool toDrawer = !drawer.caj_codigo.trimmed().isEmpty();
    QList<DrawerMovement> movements;

    QStringList methods;
    int item = 0;
    for (const ReceiptPaymentLine& line : receipt.payments) {
        if (IsBlankPaymentLine(line))
            continue;
        // Counted after the blank test, so skipped rows leave no gap: cash, a blank row and a card
        // get items 1 and 2.
        ++item;
        // Upper case makes "ef" and "EF" the same key, both in the upsert and in the delete below.
        const QString method = line.fpa_codigo.trimmed().toUpper();
        methods << method;
        const QString cardOrCheque = line.cardOrCheque.trimmed();
        // The card and cheque columns exclude each other, and the unused one is set to null
        // explicitly, so a line changed from card to cheque drops its old card digits.
        // StoredReceiptPayments tells the two apart by chk_numero. As an integer, cheque 00123 is
        // stored as 123.
        Row values{{"fpa_item", item},
                   {"cxc_fecha", receipt.cxc_fecha},
                   {"fpa_monto", line.amount.toVariant()},
                   {"mon_codigo", line.mon_codigo.trimmed()},
                   {"mon_tasa", line.mon_tasa},
                   {"chk_numero", line.isCard || cardOrCheque.isEmpty() ? QVariant() : QVariant(cardOrCheque.toLongLong())},
                   {"fpa_numero_tarjeta", line.isCard ? QVariant(cardOrCheque) : QVariant()},
                   {"fpa_numero_aprobacion", line.approval.trimmed()},
                   {"fpa_porciento_cargo", line.chargePercent},
                   {"fpa_monto_cargo", line.charge},
                   {"fpa_porciento_itbis", line.itbisPercent},
                   {"fpa_monto_itbis", line.chargeItbis},
                   {"fpa_estado", QStringLiteral("P")},
                   {"ban_codigo", line.ban_codigo.trimmed()},
                   {"cta_numero", line.cta_numero.trimmed()}};
        UpsertRow(ctx.db, QStringLiteral("transacciones_cxc_formas_pago"),
                  Row{{"cia_codigo", company},
                      {"loc_codigo", location},
                      {"tdo_codigo", type},
                      {"cxc_codigo", number},
                      {"fpa_codigo", method}},
                  values);
        if (!toDrawer)
            continue;
        DrawerMovement movement;
        movement.cia_codigo = company;
        movement.loc_codigo = location;
        movement.tdo_codigo = type;
        movement.trs_numero = number;
        movement.ccd_item = item;
        movement.usr_codigo = ctx.session.CurrentUser;
        movement.caj_codigo = drawer.caj_codigo.trimmed();
        movement.trs_fecha = receipt.cxc_fecha;
        movement.trs_hora = DrawerMovementTime(drawer.workstationTime);
        movement.trs_monto = line.amount;
        movement.mon_codigo = line.mon_codigo.trimmed();
        movement.mon_tasa = line.mon_tasa;
        movement.fpa_codigo = method;
        movement.cliente_suplidor_beneficiario = receipt.clt_nombre;
        movements << movement;
    }

    QString notKept;
    QVariantList params{company, location, type, number};
    for (const QString& method : methods) {
        // Two methods give " AND fpa_codigo NOT IN (?, ?)", with their values appended after the
        // four key parameters in the same order. With no method the suffix stays empty and the
        // delete removes all the receipt's payment rows.
        notKept += notKept.isEmpty() ? QStringLiteral(" AND fpa_codigo NOT IN (?") : QStringLiteral(", ?");
        params << method;
    }
    if (!notKept.isEmpty())
        notKept += QLatin1Char(')');
    ctx.db.execute(QStringLiteral("DELETE FROM transacciones_cxc_formas_pago WHERE cia_codigo = ? AND loc_codigo = ? "
                                  "AND tdo_codigo = ? AND cxc_codigo = ?")
                       + notKept,
                   params);
    // Without a drawer the function ends before any movement is read or changed.
    if (!toDrawer)
        return QString();
    return SaveDrawerMovements(ctx.db, {company, location, type, number}, movements);
}

}  // namespace quorbit
