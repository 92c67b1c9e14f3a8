#include "posting/ReceivablePosting.h"

#include "platform/Errors.h"
#include "platform/Money.h"
#include "posting/BankTransactions.h"
#include "posting/CustomerBalance.h"
#include "session/CodeLookups.h"

#include <QDate>
#include <QList>

namespace quorbit {

namespace {

const QString kTypeNotFound = QStringLiteral("Documento no encontrado. Por favor verifique.");
const QString kCannotUpdate = QStringLiteral("No se puede actualizar esta transacción. Por favor verifique.");
const QString kOverApplied =
    QStringLiteral("El monto aplicado es mayor que el balance pendiente para las siguientes facturas: ");
// A balance below this after a payment counts as over-applied; smaller overshoots
// are rounding left over from the amounts typed on the receipt.
const Money kOverAppliedLimit = -Money::fromUnits(Money::UnitsPerWhole / 2);

// What one posting reads once and shares between its steps.
struct ReceivableTransaction {
    QString company;
    QString location;
    QString type;
    qint64 number = 0;
    QString documentClass;  // tdo_tipo of the transaction's type
    bool credit = false;    // tdo_debito_credito 'C': lowers what it is applied to
    QString customer;
    QDate date;             // cxc_fecha
    bool pending = false;   // cxc_estado 'P'

    QString name() const { return type + QLatin1Char('-') + QString::number(number); }
    QVariantList key() const { return {company, location, type, number}; }
};

// The installment (or document) an application pays, at the current company and
// location: the installment named, or else the first row of the document that is
// not its down payment (INI).
std::optional<Row> FindAppliedInstallment(Database& db, const ReceivableTransaction& t, const Row& application)
{
    const QString installment = application.text(QStringLiteral("pag_codigo_referencia")).trimmed();
    QString sql = QStringLiteral(
        "SELECT cxc_item, cxc_codigo, cxc_fecha, cxc_fecha_vence, mon_codigo, mon_tasa FROM transacciones_cxc "
        "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? ");
    QVariantList params{t.company, t.location, application.text(QStringLiteral("tdo_codigo_referencia")),
                        application.valueOf(QStringLiteral("cxc_codigo_referencia"))};
    if (installment.isEmpty()) {
        sql += QStringLiteral("AND COALESCE(pag_codigo, '') <> 'INI' ");
    } else {
        sql += QStringLiteral("AND pag_codigo = ? ");
        params << application.text(QStringLiteral("pag_codigo_referencia"));
    }
    return db.row(sql + QStringLiteral("ORDER BY cxc_item"), params);
}

QString MissingDocumentText(const ReceivableTransaction& t, const Row& application)
{
    const QString installment = application.text(QStringLiteral("pag_codigo_referencia")).trimmed();
    QString document = application.text(QStringLiteral("tdo_codigo_referencia")) + QLatin1Char('-') +
                       application.text(QStringLiteral("cxc_codigo_referencia"));
    if (!installment.isEmpty())
        document += QStringLiteral(", cuota ") + installment;
    return QStringLiteral("No se encontró el documento %1 al que se aplica la transacción %2. Por favor verifique.")
        .arg(document, t.name());
}

// What applying one application did to an installment.
struct AppliedInstallment {
    Money balance;  // the installment's new balance
    Money change;   // what its balance moved by, in the company's currency
};

// Applies one application to its installment. The balance changes in one statement
// that adds to, or takes from, the stored value, so that two postings paying the
// same installment at once both count; the new balance is read back afterwards,
// while this transaction holds the row.
AppliedInstallment ApplyToInstallment(SessionContext ctx, const ReceivableTransaction& t, const Row& application)
{
    Database& db = ctx.db;
    const std::optional<Row> installment = FindAppliedInstallment(db, t, application);
    if (!installment)
        throw Refusal(MissingDocumentText(t, application));

    // A note's line with a charge takes its discount off the charge: the instalment
    // falls by what the line applies alone.
    const bool noteLine = t.documentClass == QLatin1String("NC") || t.documentClass == QLatin1String("ND");
    const Money discount = noteLine && application.money(QStringLiteral("dcc_cargo")) > Money()
                               ? Money()
                               : application.money(QStringLiteral("dcc_descuento"));
    const Money amount = ctx.session.CompanyIsFinancial
                             ? application.money(QStringLiteral("dcc_capital_pagado")) +
                                   application.money(QStringLiteral("dcc_interes_pagado"))
                             : application.money(QStringLiteral("dcc_monto")) + discount;

    const QVariantList rowKey{t.company, t.location, application.text(QStringLiteral("tdo_codigo_referencia")),
                              installment->valueOf(QStringLiteral("cxc_codigo")),
                              installment->valueOf(QStringLiteral("cxc_item"))};
    const QString where = QStringLiteral(
        " WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? AND cxc_item = ?");
    int changed = 0;
    if (!t.credit) {
        changed = db.execute(QStringLiteral("UPDATE transacciones_cxc SET cxc_balance = ROUND(COALESCE(cxc_balance, 0) + ?, 2)") +
                                 where,
                             QVariantList{amount.toVariant()} + rowKey);
    } else if (t.documentClass != QLatin1String("RI")) {
        changed = db.execute(QStringLiteral("UPDATE transacciones_cxc SET cxc_balance = ROUND(COALESCE(cxc_balance, 0) - ?, 2)") +
                                 where,
                             QVariantList{amount.toVariant()} + rowKey);
    } else {
        // A receipt also stamps the payment on the installment: its date, the days
        // between due date and payment (negative when paid early), and no late fee
        // left owing.
        const QDate due = installment->date(QStringLiteral("cxc_fecha_vence"));
        const QVariant daysLate = due.isValid() && t.date.isValid() ? QVariant(due.daysTo(t.date)) : QVariant();
        changed = db.execute(
            QStringLiteral("UPDATE transacciones_cxc SET cxc_balance = ROUND(COALESCE(cxc_balance, 0) - ?, 2), "
                           "cxc_fecha_ultimo_pago = ?, cxc_dia_atrazo_pago = ?, cxc_mora_pendiente = 0") +
                where,
            QVariantList{amount.toVariant(), t.date, daysLate} + rowKey);
    }
    if (changed != 1)
        throw Refusal(MissingDocumentText(t, application));
    // The installment keeps its amounts in its invoice's currency, at that invoice's
    // rate; what the customer owes counts each installment's balance converted and
    // rounded to the cent, so it moves by the change of that converted balance.
    const Money balance =
        Money::fromVariant(db.scalar(QStringLiteral("SELECT cxc_balance FROM transacciones_cxc") + where, rowKey));
    const Money before = t.credit ? balance + amount : balance - amount;
    const auto inCompanyCurrency = [&](Money value) {
        return AmountInCompanyCurrency(ctx, value, installment->text(QStringLiteral("mon_codigo")),
                                       installment->number(QStringLiteral("mon_tasa")),
                                       installment->date(QStringLiteral("cxc_fecha")));
    };
    // What the customer owes counts debit-side invoice instalments only: refunding a
    // down payment moves its credit-side row and leaves the debt as it is.
    const Money owedChange =
        CountsInCustomerBalance(db, t.company, application.text(QStringLiteral("tdo_codigo_referencia")))
            ? inCompanyCurrency(balance) - inCompanyCurrency(before)
            : Money();
    return {balance, owedChange};
}

// A bank transaction for each payment of the transaction made by deposit or
// transfer into a named bank account.
void PostBankDeposits(SessionContext ctx, const ReceivableTransaction& t)
{
    Database& db = ctx.db;
    const QList<Row> payments = db.rows(
        QStringLiteral("SELECT ffp.fpa_item, ffp.fpa_monto, ffp.ban_codigo, ffp.cta_numero, ffp.cxc_fecha, "
                       "par.cdc_codigo "
                       "FROM transacciones_cxc_formas_pago ffp INNER JOIN formas_pago fpa ON "
                       "fpa.cia_codigo = ffp.cia_codigo AND fpa.fpa_codigo = ffp.fpa_codigo "
                       "LEFT JOIN parametros_bco par ON par.cia_codigo = fpa.cia_codigo "
                       "WHERE ffp.cia_codigo = ? AND ffp.loc_codigo = ? AND ffp.tdo_codigo = ? AND ffp.cxc_codigo = ? "
                       "AND COALESCE(ffp.ban_codigo, '') <> '' AND COALESCE(ffp.cta_numero, '') <> '' "
                       "AND COALESCE(fpa.fpa_deposito_transferencia, '') IN ('D', 'T') ORDER BY ffp.fpa_item"),
        t.key());
    if (payments.isEmpty())
        return;
    const LookupResult customer = FindCustomer(ctx, t.customer, false);
    if (!customer.found())
        throw Refusal(QStringLiteral("Cliente no encontrado. Por favor verifique."));
    for (const Row& payment : payments) {
        const QString depositConcept = payment.text(QStringLiteral("cdc_codigo"));
        if (depositConcept.trimmed().isEmpty())
            throw Refusal(QStringLiteral("No se ha definido el concepto de los depósitos de clientes en los "
                                         "parámetros de bancos."));
        const QDate paid = payment.date(QStringLiteral("cxc_fecha"));
        BankTransactionRequest request;
        request.bank = payment.text(QStringLiteral("ban_codigo"));
        request.account = payment.text(QStringLiteral("cta_numero"));
        request.kind = QStringLiteral("DPT");
        request.location = ctx.session.CurrentLocation;
        request.conceptCode = depositConcept;
        request.date = paid.isValid() ? paid : t.date;
        request.conceptText =
            QStringLiteral("Pago recibido de ") + customer.text + QStringLiteral(" por la transacción: ") + t.name();
        request.reference = ctx.session.CurrentLocation + QLatin1Char('-') + t.name();
        request.amount = payment.money(QStringLiteral("fpa_monto"));
        PostBankTransaction(ctx, request);
    }
}

void Post(SessionContext ctx, ReceivableTransaction& t)
{
    Database& db = ctx.db;
    Session& s = ctx.session;

    const auto type = db.row(
        QStringLiteral("SELECT tdo_tipo, tdo_debito_credito FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?"),
        {t.company, t.type});
    if (!type)
        throw UserError(kTypeNotFound);
    t.documentClass = type->text(QStringLiteral("tdo_tipo")).trimmed();
    t.credit = type->text(QStringLiteral("tdo_debito_credito")).trimmed() == QLatin1String("C");

    const auto header = db.row(QStringLiteral("SELECT clt_codigo, cxc_fecha, cxc_estado FROM transacciones_cxc "
                                              "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                                              "AND cxc_codigo = ? ORDER BY cxc_item"),
                               t.key());
    if (header) {
        t.customer = header->text(QStringLiteral("clt_codigo"));
        t.date = header->date(QStringLiteral("cxc_fecha"));
        t.pending = header->text(QStringLiteral("cxc_estado")) == QLatin1String("P");
    }

    // Invoices, returns and other income apply to nothing.
    const bool applies = t.documentClass != QLatin1String("FT") && t.documentClass != QLatin1String("RE") &&
                         t.documentClass != QLatin1String("OI");
    if (applies) {
        const QList<Row> applications =
            t.pending ? db.rows(QStringLiteral("SELECT * FROM transacciones_cxc_detalle WHERE cia_codigo = ? "
                                               "AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? "
                                               "ORDER BY dcc_item"),
                                t.key())
                      : QList<Row>();
        if (applications.isEmpty())
            throw Refusal(QStringLiteral("No se puede actualizar esta transacción. %1: %2. Por favor verifique.")
                              .arg(t.type)
                              .arg(t.number),
                          kCannotUpdate);

        if (t.documentClass == QLatin1String("RI"))
            db.execute(QStringLiteral("UPDATE clientes SET clt_fecha_ultimo_pago = ? WHERE cia_codigo = ? AND clt_codigo = ?"),
                       {t.date, t.company, t.customer});

        QStringList overApplied;
        Money owedChange;
        for (const Row& application : applications) {
            const AppliedInstallment applied = ApplyToInstallment(ctx, t, application);
            owedChange += applied.change;
            if (applied.balance < kOverAppliedLimit)
                overApplied << application.text(QStringLiteral("cxc_codigo_referencia"));
        }
        // What the customer owes moves with the installments, at the current company.
        MoveCustomerBalance(ctx, t.company, t.customer, owedChange);
        if (!overApplied.isEmpty())
            s.SystemMessageText = kOverApplied + overApplied.join(QStringLiteral(", "));
    }

    const QString where = QStringLiteral(" WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?");
    db.execute(QStringLiteral("UPDATE transacciones_cxc SET cxc_estado = 'A', cxc_autorizada = 'S'") + where, t.key());
    db.execute(QStringLiteral("UPDATE transacciones_cxc_detalle SET dcc_estado = 'A'") + where, t.key());

    PostBankDeposits(ctx, t);

    if (t.credit && t.documentClass == QLatin1String("RI"))
        UpdateCustomerClassification(ctx, t.customer);
}

}  // namespace

void PostReceivableTransaction(SessionContext ctx, const QString& documentType, qint64 number)
{
    // The caller owns the transaction: it commits what this writes, or rolls it back.
    if (!ctx.db.inTransaction())
        throw UserError(QStringLiteral("La transacción solo se puede aplicar dentro de una transacción abierta."));
    ctx.session.SystemMessageText.clear();

    ReceivableTransaction t;
    t.company = ctx.session.CurrentCompany;
    t.location = ctx.session.CurrentLocation;
    t.type = documentType;
    t.number = number;

    // A refusal takes back what this posting wrote before it, even when the caller
    // goes on with its transaction: no balance is lowered for a transaction that
    // stays unapplied.
    Savepoint savepoint(ctx.db);
    Post(ctx, t);
    savepoint.release();
}

int AverageLateDays(SessionContext ctx, const QString& customer)
{
    const auto row = ctx.db.row(
        QStringLiteral("SELECT SUM(c.cxc_dia_atrazo_pago) total_dias, COUNT(c.cxc_codigo) cantidad_pagos "
                       "FROM transacciones_cxc c INNER JOIN tipos_documentos t ON "
                       "t.cia_codigo = c.cia_codigo AND t.tdo_codigo = c.tdo_codigo "
                       "WHERE c.cia_codigo = ? AND c.clt_codigo = ? AND c.cxc_estado = 'A' "
                       "AND COALESCE(c.cxc_dia_atrazo_pago, 0) > 0 AND t.tdo_tipo = 'FT' AND t.tdo_debito_credito = 'D'"),
        {ctx.session.CurrentCompany, customer});
    const qint64 payments = row ? row->integer(QStringLiteral("cantidad_pagos")) : 0;
    if (payments < 1)
        return 0;
    // Every day count summed is above 0, so adding half the divisor rounds halves up,
    // away from zero.
    const qint64 days = row->integer(QStringLiteral("total_dias"));
    return int((2 * days + payments) / (2 * payments));
}

QString UpdateCustomerClassification(SessionContext ctx, const QString& customer)
{
    const QString company = ctx.session.CurrentCompany;
    const int days = AverageLateDays(ctx, customer);
    const QString result =
        ctx.db
            .scalar(QStringLiteral("SELECT ccl_codigo FROM clasificacion_cliente WHERE cia_codigo = ? "
                                   "AND ccl_desde_dia <= ? AND ccl_hasta_dia >= ? AND ccl_ind_default <> 'S' "
                                   "ORDER BY ccl_codigo"),
                    {company, days, days})
            .toString()
            .trimmed();
    if (!result.isEmpty() && !customer.trimmed().isEmpty())
        ctx.db.execute(QStringLiteral("UPDATE clientes SET ccl_codigo = ? WHERE cia_codigo = ? AND clt_codigo = ?"),
                       {result, company, customer});
    return result;
}

bool CustomerHasTransactions(SessionContext ctx, const QString& customer)
{
    const QString company = ctx.session.CurrentCompany;
    return ctx.db
               .scalar(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM transacciones_cxc WHERE cia_codigo = ? "
                                      "AND clt_codigo = ? AND cxc_estado <> 'R') "
                                      "OR EXISTS (SELECT 1 FROM facturas WHERE cia_codigo = ? AND clt_codigo = ? "
                                      "AND fac_estado <> 'R') THEN 1 ELSE 0 END"),
                       {company, customer, company, customer})
               .toInt() == 1;
}

}  // namespace quorbit
