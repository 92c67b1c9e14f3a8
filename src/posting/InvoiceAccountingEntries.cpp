#include "posting/InvoiceAccountingEntries.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "posting/InvoicePostingSteps.h"
#include "posting/PostingHelpers.h"
#include "session/AdvanceOffPayments.h"
#include "session/CurrencyConversion.h"

#include <algorithm>
#include <vector>

namespace quorbit {

namespace {

QString documentName(const QString& type, qint64 number) { return type + "-" + QString::number(number); }

// The percent of the amount, rounded to cents; 0 when the percent is not above 0.
Money percentOf(Money amount, double percent)
{
    return percent > 0 ? amount.times(percent / 100.0, Rounding::RoundTo2Decimals()) : Money();
}

[[noreturn]] void refuseBlankAccount(const QString& accountName, const InvoiceEntryKey& key)
{
    throw Refusal(QStringLiteral("No se ha definido la cuenta contable '%1': no se generó el asiento de la "
                                 "factura %2.")
                      .arg(accountName, documentName(key.documentType, key.number)));
}

// The lines of the invoice's entry, gathered first and written, numbered in their
// order, only once the entry is known to balance: an entry that does not is never
// written, not even in part. An invoice in another currency is booked in the
// company's: its own amounts are converted at its rate, lines added already in the
// company's currency (costs, payment rows at their own rates, and its revenue,
// discount and ITBIS, which its lines give) are kept, and what the conversion leaves
// goes on a line of its own to the rounding-difference account, so that the entry
// balances and the settling line stays the invoice's net at its rate. An invoice in
// the company's currency paid in another puts the residue of the payments' rates on
// the line that settles it.
class EntryWriter {
public:
    EntryWriter(SessionContext ctx, const InvoiceEntryKey& key, const DocumentRate& rate, bool foreign,
                QString roundingAccount)
        : m_ctx(ctx), m_key(key), m_rate(rate), m_foreign(foreign), m_settles(foreign),
          m_roundingAccount(std::move(roundingAccount))
    {
    }

    // Amounts of the invoice's currency.
    void debit(const QString& account, const QString& name, Money amount) { add(account, name, amount, Money(), false); }
    void credit(const QString& account, const QString& name, Money amount) { add(account, name, Money(), amount, false); }
    // Amounts already in the company's currency.
    void debitInCompanyCurrency(const QString& account, const QString& name, Money amount)
    {
        add(account, name, amount, Money(), true);
    }
    void creditInCompanyCurrency(const QString& account, const QString& name, Money amount)
    {
        add(account, name, Money(), amount, true);
    }

    // The last line added settles the invoice (the receivable, or the first payment
    // line of a cash invoice); the first one marked is kept.
    void markSettling()
    {
        if (m_settling < 0)
            m_settling = qsizetype(m_lines.size()) - 1;
    }
    // A payment in another currency than the company's: its own rate may leave a
    // residue for the settling line even on an invoice in the company's currency.
    void settlesResidue() { m_settles = true; }

    // Writes the lines; returns the last item written.
    int write()
    {
        if (m_settles) {
            struct Amounts {
                Money& debit;
                Money& credit;
            };
            std::vector<Amounts> ownCurrency;
            for (Line& line : m_lines)
                if (!line.inCompanyCurrency)
                    ownCurrency.push_back({line.debit, line.credit});
            ConvertJournalLines(ownCurrency, m_rate);
            if (m_foreign)
                addRoundingLine();
            else
                SettleJournalResidue(m_lines, m_settling < 0 ? 0 : m_settling);
        }
        Money debits, credits;
        for (const Line& line : m_lines) {
            debits += line.debit;
            credits += line.credit;
        }
        if (debits != credits)
            throw Refusal(QStringLiteral("El asiento contable de la factura %1 no cuadra: débitos %2, créditos %3. "
                                         "No se generó el asiento.")
                              .arg(documentName(m_key.documentType, m_key.number), debits.toText(2),
                                   credits.toText(2)));
        int item = 0;
        for (const Line& line : m_lines)
            WriteInvoiceAccountingLine(m_ctx, m_key, ++item, line.account, line.name, line.debit, line.credit);
        return item;
    }

private:
    struct Line {
        QString account;
        QString name;
        Money debit;
        Money credit;
        bool inCompanyCurrency = false;
    };

    // What the converted lines leave between debits and credits, on its own line.
    void addRoundingLine()
    {
        const Money residue = JournalResidue(m_lines);
        if (residue.isNegative())
            add(m_roundingAccount, QStringLiteral("cat_diferencia_redondeo"), -residue, Money(), true);
        else if (!residue.isZero())
            add(m_roundingAccount, QStringLiteral("cat_diferencia_redondeo"), Money(), residue, true);
    }

    // A blank account is refused as it comes, in the order of the lines.
    void add(const QString& account, const QString& name, Money debit, Money credit, bool inCompanyCurrency)
    {
        if (account.trimmed().isEmpty())
            refuseBlankAccount(name, m_key);
        m_lines.push_back({account, name, debit, credit, inCompanyCurrency});
    }

    SessionContext m_ctx;
    const InvoiceEntryKey& m_key;
    DocumentRate m_rate;
    bool m_foreign = false;
    bool m_settles = false;
    QString m_roundingAccount;
    qsizetype m_settling = -1;
    std::vector<Line> m_lines;
};

// The payment lines of a cash invoice, in the company's currency, one group per run
// of lines with the same payment-method account. The advances applied come off the
// rows in item order (AdvanceOffPaymentRows); what each row keeps is converted at its
// own currency and rate (facturas_formas_pago.mon_codigo, mon_tasa).
struct PaymentGroup {
    QString account;
    Money amount;
    Money tax;
    Money charge;
};

struct PaymentGroups {
    std::vector<PaymentGroup> groups;
    bool otherCurrency = false;  // a row in another currency than the company's
};

PaymentGroups paymentGroups(SessionContext ctx, const InvoiceEntryKey& key, const PaymentRowsSale& sale,
                            const DocumentRate& invoiceRate, Money advances)
{
    const QList<Row> payments = ctx.db.rows(
        QStringLiteral("SELECT ffp.fpa_monto, ffp.fpa_monto_itbis, ffp.fpa_monto_cargo, ffp.mon_codigo, ffp.mon_tasa, "
                       "COALESCE(fpa.cat_codigo, '') AS cat_codigo "
                       "FROM facturas fac INNER JOIN facturas_formas_pago ffp ON "
                       "ffp.cia_codigo = fac.cia_codigo AND ffp.loc_codigo = fac.loc_codigo AND "
                       "ffp.tdo_codigo = fac.tdo_codigo AND ffp.fac_codigo = fac.fac_codigo "
                       "INNER JOIN formas_pago fpa ON fpa.cia_codigo = ffp.cia_codigo AND fpa.fpa_codigo = ffp.fpa_codigo "
                       "WHERE fac.cia_codigo = ? AND fac.loc_codigo = ? AND fac.tdo_codigo = ? AND fac.fac_codigo = ? "
                       "ORDER BY ffp.fpa_item"),
        {key.company, key.location, key.documentType, key.number});
    QList<StoredPaymentRow> stored;
    for (const Row& payment : payments)
        stored << StoredPaymentRow{payment.money("fpa_monto"), payment.text("mon_codigo"), payment.number("mon_tasa")};
    const QList<PaymentRowShare> shares = AdvanceOffPaymentRows(ctx.db, stored, sale, advances);
    // The groups follow the accounts' order, each row keeping its place in its own.
    QList<qsizetype> order;
    for (qsizetype i = 0; i < payments.size(); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return payments.at(a).text("cat_codigo") < payments.at(b).text("cat_codigo");
    });
    const QString& companyCurrency = ctx.session.CompanyCurrency;
    PaymentGroups result;
    std::vector<PaymentGroup>& groups = result.groups;
    for (const qsizetype i : order) {
        const Row& payment = payments.at(i);
        const QString currency = payment.text("mon_codigo").trimmed();
        DocumentRate rate;
        if (!currency.isEmpty())
            rate = SavedDocumentRate(ctx.db, currency, companyCurrency, payment.number("mon_tasa"), key.date);
        else
            // A row without a currency is in the invoice's.
            rate = invoiceRate;
        if (IsForeignCurrency(currency, companyCurrency))
            result.otherCurrency = true;
        const QString account = payment.text("cat_codigo");
        if (groups.empty() || groups.back().account != account)
            groups.push_back({account, {}, {}, {}});
        groups.back().amount += InCompanyCurrency(shares.at(i).rest, rate);
        groups.back().tax += InCompanyCurrency(payment.money("fpa_monto_itbis"), rate);
        groups.back().charge += InCompanyCurrency(payment.money("fpa_monto_cargo"), rate);
    }
    return result;
}

}  // namespace

void WriteInvoiceAccountingLine(SessionContext ctx, const InvoiceEntryKey& key, int item, const QString& account,
                                const QString& accountName, Money debit, Money credit)
{
    if (account.trimmed().isEmpty())
        refuseBlankAccount(accountName, key);
    const Row rowKey{{"cia_codigo", key.company},
                     {"loc_codigo", key.location},
                     {"tdo_codigo", key.documentType},
                     {"fac_codigo", key.number},
                     {"tdc_item", item}};
    Row values{{"tdc_fecha", key.date},
               {"cat_codigo", account.trimmed()},
               {"cco_codigo", QString("")},
               {"tdc_debito", debit.toVariant()},
               {"tdc_credito", credit.toVariant()},
               {"tdc_referencia", QString("")},
               {"tdc_estado", "P"}};
    const TableDef& table = BaseTable("facturas_detalle_contable");
    if (ctx.db.update(table, rowKey, values) > 0)
        return;
    for (auto it = rowKey.begin(); it != rowKey.end(); ++it)
        values.insert(it.key(), it.value());
    ctx.db.insert(table, values);
}

QString AdvancesAccount(Database& db, const QString& company)
{
    return db.scalar(QStringLiteral("SELECT t.cat_codigo FROM parametros_cxc p INNER JOIN tipos_documentos t ON "
                                    "t.cia_codigo = p.cia_codigo AND t.tdo_codigo = p.tdo_recibos_cr WHERE "
                                    "p.cia_codigo = ?"),
                     {company})
        .toString();
}

void BuildInvoiceAccountingEntries(SessionContext ctx, const QString& company, const QString& location,
                                   const QString& documentType, qint64 number)
{
    Database& db = ctx.db;
    const Session& s = ctx.session;
    const QString advancesAccount = AdvancesAccount(db, company);

    const bool premium = s.ExternalCodesFlag && s.InterestTransparentInvoicing;
    // The parameters, customer type and payment method are joined leniently so that
    // a missing one shows up as the blank account it leaves, named in the refusal.
    const std::optional<Row> invoice = db.row(
        QStringLiteral("SELECT fac.fac_fecha, fac.fac_descuento, fac.fac_subtotal, fac.fac_impuesto, fac.fac_neto, "
                       "fac.fac_costo, fac.fac_inicial, fac.fac_anticipo, fac.tdo_afecta_cxc, fac.tdo_cat_codigo, "
                       "par.cat_inventario, par.cat_itbis_tarjeta, par.cat_cargo_tarjeta, par.cat_efectivo, "
                       "par.cat_costo_ventas_contado, par.cat_costo_ventas_credito, par.cat_cxc_clientes, "
                       "par.cat_descto_ventas, par.cat_itbis_retenido, par.cat_descto_ventas_credito, "
                       "par.cat_diferencia_redondeo, "
                       "tcl.cat_codigo AS tcl_cat_codigo, tcl.cat_codigo_prima, fpa.fpa_porciento_cargo, "
                       "fpa.fpa_porciento_itbis, fpa.cat_codigo AS cat_codigo_inicial "
                       "FROM viewfacturas fac "
                       "LEFT JOIN parametros_con par ON par.cia_codigo = fac.cia_codigo "
                       "LEFT JOIN tipos_clientes tcl ON tcl.cia_codigo = fac.cia_codigo AND tcl.tcl_codigo = fac.tcl_codigo "
                       "LEFT JOIN formas_pago fpa ON fpa.cia_codigo = fac.cia_codigo "
                       "AND fpa.fpa_codigo = fac.fpa_codigo_inicial "
                       "WHERE fac.cia_codigo = ? AND fac.loc_codigo = ? AND fac.tdo_codigo = ? AND fac.fac_codigo = ?"),
        {company, location, documentType, number});
    if (!invoice)
        throw Refusal(QStringLiteral("No se encontró la factura %1: no se generó su asiento contable.")
                          .arg(documentName(documentType, number)));
    const Row& f = *invoice;

    const InvoiceEntryKey key{company, location, documentType, number, f.date("fac_fecha")};
    // The invoice's amounts are in its own currency; the books count them in the
    // company's.
    DocumentRate rate;
    bool foreign = false;
    QString invoiceCurrency;
    double invoiceRate = 1;
    if (const std::optional<Row> currency = db.row(
            QStringLiteral("SELECT mon_codigo, mon_tasa FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                           "tdo_codigo = ? AND fac_codigo = ?"),
            {company, location, documentType, number});
        currency && IsForeignCurrency(currency->text("mon_codigo"), s.CompanyCurrency)) {
        foreign = true;
        invoiceCurrency = currency->text("mon_codigo").trimmed();
        invoiceRate = currency->number("mon_tasa");
        rate = SavedDocumentRate(db, invoiceCurrency, s.CompanyCurrency, invoiceRate, key.date);
    }
    EntryWriter entry(ctx, key, rate, foreign, f.text("cat_diferencia_redondeo"));
    QString receivableAccount = f.text("tcl_cat_codigo").trimmed();
    QString receivableName = QStringLiteral("cuenta del tipo de cliente");
    if (premium) {
        receivableAccount = f.text("cat_codigo_prima");
        receivableName = QStringLiteral("cuenta de prima del tipo de cliente");
    } else if (receivableAccount.isEmpty()) {
        receivableAccount = f.text("cat_cxc_clientes");
        receivableName = QStringLiteral("cat_cxc_clientes");
    }
    const QString advancesName = QStringLiteral("cuenta del tipo de documento de recibos (tdo_recibos_cr)");
    const Money downPayment = f.money("fac_inicial");

    const bool credit = f.text("tdo_afecta_cxc") == QLatin1String("S");
    const QString costAccount = f.text(credit ? "cat_costo_ventas_credito" : "cat_costo_ventas_contado");
    const QString costName = credit ? QStringLiteral("cat_costo_ventas_credito") : QStringLiteral("cat_costo_ventas_contado");
    if (credit) {
        const Money advances = f.money("fac_anticipo");
        entry.debit(receivableAccount, receivableName, f.money("fac_neto") - (downPayment + advances));
        entry.markSettling();
        if (advances > Money())
            entry.debit(advancesAccount, advancesName, advances);
        if (downPayment > Money()) {
            const Money charge = percentOf(downPayment, f.number("fpa_porciento_cargo"));
            const Money tax = percentOf(downPayment, f.number("fpa_porciento_itbis"));
            entry.debit(f.text("cat_codigo_inicial"), QStringLiteral("cuenta de la forma de pago del inicial"),
                        downPayment - (charge + tax));
            if (tax > Money())
                entry.debit(f.text("cat_itbis_tarjeta"), QStringLiteral("cat_itbis_tarjeta"), tax);
            if (charge > Money())
                entry.debit(f.text("cat_cargo_tarjeta"), QStringLiteral("cat_cargo_tarjeta"), charge);
        }
    } else {
        // The advances applied paid part of the invoice: they come off the payment
        // rows as the drawer takes them, and each group debits what its rows keep.
        const Money advances = AdvancesAppliedToDocument(ctx, company, location, documentType, number);
        if (advances > Money())
            entry.debit(advancesAccount, advancesName, advances);
        PaymentGroups payments =
            paymentGroups(ctx, key, {invoiceCurrency, invoiceRate, s.CompanyCurrency, key.date}, rate, advances);
        if (payments.otherCurrency)
            entry.settlesResidue();
        for (PaymentGroup& group : payments.groups) {
            group.amount -= group.tax + group.charge;
            const bool blank = group.account.trimmed().isEmpty();
            if (group.amount > Money()) {
                entry.debitInCompanyCurrency(
                    blank ? f.text("cat_efectivo") : group.account,
                    blank ? QStringLiteral("cat_efectivo") : QStringLiteral("cuenta de la forma de pago"), group.amount);
                entry.markSettling();
            }
            if (group.tax > Money())
                entry.debitInCompanyCurrency(f.text("cat_itbis_tarjeta"), QStringLiteral("cat_itbis_tarjeta"),
                                             group.tax);
            if (group.charge > Money())
                entry.debitInCompanyCurrency(f.text("cat_cargo_tarjeta"), QStringLiteral("cat_cargo_tarjeta"),
                                             group.charge);
        }
    }

    // The revenue, discount and ITBIS: the invoice's own, or, in another currency, its
    // lines' in the company's currency, as its e-CF and its 607 row declare them.
    const auto book = [&](const QString& account, const QString& name, Money amount, bool debit) {
        if (foreign && debit)
            entry.debitInCompanyCurrency(account, name, amount);
        else if (foreign)
            entry.creditInCompanyCurrency(account, name, amount);
        else if (debit)
            entry.debit(account, name, amount);
        else
            entry.credit(account, name, amount);
    };
    LinesInCompanyCurrency sale;
    if (foreign) {
        sale = InvoiceLinesInCompanyCurrency(db, company, location, documentType, number, rate);
    } else {
        sale.discount = f.money("fac_descuento");
        sale.amount = f.money("fac_subtotal");
        sale.tax = f.money("fac_impuesto");
    }
    // The invoice keeps its cost in its own currency too.
    const Money cost = InCompanyCurrency(f.money("fac_costo"), rate);
    if (sale.discount > Money()) {
        const bool creditDiscount = f.text("tdo_afecta_cxc").toLower() == QLatin1String("s");
        book(f.text(creditDiscount ? "cat_descto_ventas_credito" : "cat_descto_ventas"),
             creditDiscount ? QStringLiteral("cat_descto_ventas_credito") : QStringLiteral("cat_descto_ventas"),
             sale.discount, true);
    }
    if (cost > Money())
        entry.debitInCompanyCurrency(costAccount, costName, cost);
    book(f.text("tdo_cat_codigo"), QStringLiteral("cuenta del tipo de documento"), sale.gross(), false);
    if (sale.tax > Money())
        book(f.text("cat_itbis_retenido"), QStringLiteral("cat_itbis_retenido"), sale.tax, false);
    if (cost > Money())
        entry.creditInCompanyCurrency(f.text("cat_inventario"), QStringLiteral("cat_inventario"), cost);

    const int lastItem = entry.write();
    // Lines of an earlier, longer entry of the invoice.
    db.execute(QStringLiteral("DELETE FROM facturas_detalle_contable WHERE cia_codigo = ? AND loc_codigo = ? "
                              "AND tdo_codigo = ? AND fac_codigo = ? AND tdc_item > ?"),
               {company, location, documentType, number, lastItem});
}

bool BuildFinancingAccountingEntries(SessionContext ctx, const QString& company, const QString& location,
                                     const QString& documentType, qint64 number)
{
    Database& db = ctx.db;
    // The invoice is read at the current company and location; its lines go under the
    // company and location given (where the receivables are booked).
    const std::optional<Row> read = db.row(
        QStringLiteral("SELECT f.fac_fecha, f.fac_neto, f.mon_codigo, f.mon_tasa, d.fac_inicial_no_pagado, "
                       "d.fac_completivo_inicial, "
                       "d.fac_restante, d.fac_inicial, d.fac_anticipo, p.cat_cxp_compania_externa, t.cat_codigo, "
                       "p.cat_intereses_nopercibidos "
                       "FROM facturas f INNER JOIN clientes c ON c.cia_codigo = f.cia_codigo AND c.clt_codigo = f.clt_codigo "
                       "INNER JOIN tipos_clientes t ON t.cia_codigo = c.cia_codigo AND t.tcl_codigo = c.tcl_codigo "
                       "INNER JOIN facturas_desglose d ON d.cia_codigo = f.cia_codigo AND d.loc_codigo = f.loc_codigo "
                       "AND d.tdo_codigo = f.tdo_codigo AND d.fac_codigo = f.fac_codigo "
                       "INNER JOIN parametros_con p ON p.cia_codigo = f.cia_codigo "
                       "INNER JOIN catalogo_cuentas ct ON ct.cia_codigo = t.cia_codigo AND ct.cat_codigo = t.cat_codigo_prima "
                       "AND ct.cat_tipo = 'D' "
                       "INNER JOIN catalogo_cuentas cp ON cp.cia_codigo = p.cia_codigo "
                       "AND cp.cat_codigo = p.cat_cxp_compania_externa AND cp.cat_tipo = 'D' "
                       "WHERE f.cia_codigo = ? AND f.loc_codigo = ? AND f.tdo_codigo = ? AND f.fac_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, documentType, number});
    const QString name = documentName(documentType, number);
    if (!read)
        throw Refusal(QStringLiteral("No se pudo generar el asiento del financiamiento de la factura %1: falta la "
                                     "factura, su cliente o su desglose, o la cuenta de prima del tipo de cliente o "
                                     "la cuenta por pagar a la compañía externa no es una cuenta de movimiento.")
                          .arg(name));
    const Row& r = *read;
    const Money total = r.money("fac_inicial_no_pagado") + r.money("fac_completivo_inicial") + r.money("fac_restante");
    const Money financed = r.money("fac_neto") - (r.money("fac_inicial") + r.money("fac_anticipo"));
    struct Line {
        QString account;
        QString accountName;
        Money debit;
        Money credit;
    };
    QList<Line> lines{
        {r.text("cat_codigo"), QStringLiteral("cuenta del tipo de cliente"), total, Money()},
        {r.text("cat_intereses_nopercibidos"), QStringLiteral("cat_intereses_nopercibidos"), Money(), total - financed},
        {r.text("cat_cxp_compania_externa"), QStringLiteral("cat_cxp_compania_externa"), Money(), financed},
    };
    // In the company's currency, as every entry: the receivable takes the rounding.
    if (IsForeignCurrency(r.text("mon_codigo"), ctx.session.CompanyCurrency)) {
        ConvertJournalLines(lines, SavedDocumentRate(db, r.text("mon_codigo"), ctx.session.CompanyCurrency,
                                                     r.number("mon_tasa"), r.date("fac_fecha")));
        SettleJournalResidue(lines, 0);
    }
    const TableDef& table = BaseTable("transacciones_cxc_contable");
    int item = 0;
    for (const Line& line : lines) {
        if (line.account.trimmed().isEmpty())
            throw Refusal(QStringLiteral("No se ha definido la cuenta contable '%1': no se generó el asiento del "
                                         "financiamiento de la factura %2.")
                              .arg(line.accountName, name));
        const Row key{{"cia_codigo", company},
                      {"loc_codigo", location},
                      {"tdo_codigo", documentType},
                      {"cxc_codigo", number},
                      {"tdc_item", ++item}};
        Row values{{"tdc_fecha", r.date("fac_fecha")},
                   {"cat_codigo", line.account.trimmed()},
                   {"cco_codigo", QString("")},
                   {"tdc_debito", line.debit.toVariant()},
                   {"tdc_credito", line.credit.toVariant()},
                   {"tdc_estado", "P"}};
        if (db.update(table, key, values) == 0) {
            for (auto it = key.begin(); it != key.end(); ++it)
                values.insert(it.key(), it.value());
            db.insert(table, values);
        }
    }
    db.execute(QStringLiteral("DELETE FROM transacciones_cxc_contable WHERE cia_codigo = ? AND loc_codigo = ? "
                              "AND tdo_codigo = ? AND cxc_codigo = ? AND tdc_item > 3"),
               {company, location, documentType, number});
    return true;
}

}  // namespace quorbit
