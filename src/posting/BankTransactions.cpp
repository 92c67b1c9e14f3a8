/*
 * Records a customer's deposit as one bank transaction with two balanced accounting lines.
 * PostBankTransaction first looks up the account and the concept with their ledger accounts, and
 * refuses before anything is written if one is missing. Inside a transaction it then draws numbers
 * from NextBankAccountCounter until one is free, and inserts the header and the two lines under
 * that number. The counter lives in the account's own row, so each draw changes the database.
 */
#include "posting/BankTransactions.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"

#include <QRegularExpression>

namespace quorbit {

int NextBankAccountCounter(SessionContext ctx, const QString& bank, const QVariant& account,
                           const QString& counterColumn)
{
    // The column name goes into the statement's text: only a plain identifier of
    // the table is taken.
    static const QRegularExpression identifier(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    // Trimmed and lowered first, as the pattern takes lower case only: " CTA_DPT_NUMERO " passes
    // as cta_dpt_numero.
    const QString column = counterColumn.trimmed().toLower();
    // The pattern keeps quotes, spaces and operators out of the statement; hasColumn then turns
    // down a well-formed name that the table does not have. A wrong name is a UserError, unlike
    // the Refusal for a missing account.
    if (!identifier.match(column).hasMatch() || !ctx.db.hasColumn(QStringLiteral("bancos_cuentas"), column))
        throw UserError(QStringLiteral("Contador de cuenta bancaria no valido: ") + counterColumn);
    // Adding and reading back in one statement keeps two callers from getting the same value,
    // which a separate SELECT and UPDATE could allow. COALESCE lets an unused counter start: NULL
    // gives 1, 41 gives 42.
    const QVariant value = ctx.db.scalar(
        ctx.db.dialect().updateReturning(QStringLiteral("bancos_cuentas"),
                                         column + " = COALESCE(" + column + ", 0) + 1",
                                         QStringLiteral("cia_codigo = ? AND ban_codigo = ? AND cta_numero = ?"),
                                         {column}),
        {ctx.session.CurrentCompany, bank, account});
    // No row matched the company, bank and account, so nothing was updated and there is no value
    // to give.
    if (!value.isValid())
        throw Refusal(QStringLiteral("Cuenta bancaria no encontrada: banco %1, cuenta %2.")
                          .arg(bank, account.toString()));
    return value.toInt();
}

void PostBankTransaction(SessionContext ctx, const BankTransactionRequest& request)
{
    Database& db = ctx.db;
    const QString company = ctx.session.CurrentCompany;
    // The concept is joined by company alone and picked by its code in the WHERE, so one query
    // checks the bank, the account and the concept together. If any of them is missing there is no
    // row, and the refusal names all three.
    const std::optional<Row> accounts = db.row(
        QStringLiteral("SELECT cta.cta_numero, cta.cat_codigo AS ban_cat_codigo, cdc.cat_codigo AS cdc_cat_codigo, "
                       "cta.cta_descripcion "
                       "FROM bancos ban INNER JOIN bancos_cuentas cta ON "
                       "cta.cia_codigo = ban.cia_codigo AND cta.ban_codigo = ban.ban_codigo "
                       "INNER JOIN conceptos_debitos_creditos cdc ON cdc.cia_codigo = ban.cia_codigo "
                       "WHERE ban.cia_codigo = ? AND ban.ban_codigo = ? AND cta.cta_numero = ? AND cdc.cdc_codigo = ?"),
        {company, request.bank, request.account, request.conceptCode});
    const QString what = QStringLiteral("banco %1, cuenta %2, concepto %3")
                             .arg(request.bank, request.account, request.conceptCode);
    if (!accounts)
        throw Refusal(QStringLiteral("No se encontró la cuenta bancaria o el concepto del depósito (%1).").arg(what));
    const QString bankLedger = accounts->text("ban_cat_codigo").trimmed();
    const QString conceptLedger = accounts->text("cdc_cat_codigo").trimmed();
    // Checked before the transaction starts, so a refusal here uses up no number.
    if (bankLedger.isEmpty() || conceptLedger.isEmpty())
        throw Refusal(QStringLiteral("La cuenta bancaria o el concepto del depósito no tiene cuenta contable (%1).")
                          .arg(what));
    // The account as the bank's row holds it (an integer), not as the payment typed it.
    const QVariant account = accounts->valueOf("cta_numero");

    // Holds the counter, the header and the lines together, so that a failure between them does
    // not leave a header without its accounting lines.
    Transaction tx(db);
    // Numbers already used on the account are skipped; each one tried stays taken.
    int number = 0;
    // With the counter at 41 and numbers 42 and 43 already recorded for this kind, the loop tries
    // 42 and 43, keeps 44 and leaves the counter at 44. It ends because each pass raises the
    // counter. The check is by kind, but the counter is the deposit one whatever request.kind
    // says.
    for (;;) {
        number = NextBankAccountCounter(ctx, request.bank, account, QStringLiteral("cta_dpt_numero"));
        const QVariant used = db.scalar(
            QStringLiteral("SELECT COUNT(*) FROM bancos_transacciones WHERE cia_codigo = ? AND ban_codigo = ? "
                           "AND cta_numero = ? AND bat_tipo = ? AND bat_numero = ?"),
            {company, request.bank, account, request.kind, number});
        if (used.toInt() == 0)
            break;
    }

    // The amount is stored in the company's currency at rate 1 with no conversion, so the request
    // must already bring it in that currency. The beneficiary is the description of the bank
    // account, not the customer.
    Row header{{"cia_codigo", company},
               {"bat_tipo", request.kind},
               {"ban_codigo", request.bank},
               {"cta_numero", account},
               {"bat_numero", number},
               {"bat_ind_transito_pagada", "P"},
               {"bat_ind_impreso", "N"},
               {"bat_fecha", request.date},
               {"bat_afecta_nomina", "N"},
               {"bat_avance_suplidor", "N"},
               {"bat_beneficiario", accounts->text("cta_descripcion")},
               {"bat_monto", request.amount.toVariant()},
               {"bat_ind_futurista", "N"},
               {"cdc_codigo", request.conceptCode},
               {"bat_concepto", request.conceptText},
               {"bat_referencia", request.reference},
               {"bat_entrada_generada", "N"},
               {"mon_codigo", ctx.session.CompanyCurrency},
               {"mon_tasa", 1},
               {"bat_estado", "P"}};
    db.insert(BaseTable("bancos_transacciones"), header);

    QList<Row> lines;
    // Item 1 debits the bank's ledger account and item 2 credits the concept's, each with zero on
    // its other side. A deposit of 1,500.00 gives 1,500.00 / 0 and 0 / 1,500.00, so the two lines
    // balance by construction.
    for (int item : {1, 2}) {
        const bool debit = item == 1;
        lines << Row{{"cia_codigo", company},
                     {"bat_tipo", request.kind},
                     {"ban_codigo", request.bank},
                     {"cta_numero", account},
                     {"bat_numero", number},
                     {"bat_item", item},
                     {"cat_codigo", debit ? bankLedger : conceptLedger},
                     {"bdc_debito", (debit ? request.amount : Money()).toVariant()},
                     {"bdc_credito", (debit ? Money() : request.amount).toVariant()},
                     {"bat_fecha", request.date},
                     {"loc_codigo", request.location},
                     {"bdc_estado", "P"}};
    }
    // Written after the header, whose company, kind, bank, account and number both lines repeat as
    // their key.
    db.insertBatch(BaseTable("bancos_detalle_contable"), lines);
    tx.commit();
}

}  // namespace quorbit
