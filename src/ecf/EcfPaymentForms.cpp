/*
 * Turns the saved payments of invoices into e-CF form codes and amounts. One reader loads a single
 * invoice and the other streams a whole period to a callback; both give amounts as saved, in the
 * currency they were saved in. DeclaredPaymentForms takes what was saved for one invoice, converts
 * it to the company's currency and fits it to the document's total.
 */
#include "ecf/EcfPaymentForms.h"

#include "platform/ChunkedRead.h"

#include <QSqlQuery>

#include <algorithm>

namespace quorbit {

int PaymentFormCode(const QString& kind)
{
    // Blanks around the kind are ignored, its case is not; an unlisted or blank kind becomes 8.
    // ReadPeriodPayments repeats this table in SQL, so a kind added here must be added there too,
    // or the two readers will give different codes for the same payment.
    const QString k = kind.trimmed();
    if (k == QLatin1String("EFECTIVO"))
        return kEcfCashForm;
    if (k == QLatin1String("BANCO"))
        return 2;
    if (k == QLatin1String("TARJETA"))
        return 3;
    if (k == QLatin1String("CREDITO"))
        return kEcfCreditSaleForm;
    return kEcfOtherForm;
}

InvoicePayments ReadInvoicePayments(Database& db, const QString& company, const QString& location,
                                    const QString& documentType, qint64 number, bool creditDocument)
{
    InvoicePayments saved;
    saved.creditDocument = creditDocument;
    // The values stand in the order of the placeholders of both statements below.
    const QVariantList key{company, location, documentType.trimmed(), number};
    if (creditDocument) {
        // The LEFT JOIN keeps the down payment even when its payment method is no longer in
        // formas_pago.
        const std::optional<Row> row = db.row(
            QStringLiteral("SELECT des.fac_inicial, fp.fpa_tipo"
                           "  FROM facturas_desglose des"
                           "  LEFT JOIN formas_pago fp ON fp.cia_codigo = des.cia_codigo AND fp.fpa_codigo = des.fpa_codigo"
                           " WHERE des.cia_codigo = ? AND des.loc_codigo = ? AND des.tdo_codigo = ? AND des.fac_codigo = ?"),
            key);
        // Without a financing row the down payment stays zero, and DeclaredPaymentForms then
        // declares the whole total as a sale on credit.
        if (row) {
            saved.downPayment = row->money(QStringLiteral("fac_inicial"));
            saved.downPaymentCode = PaymentFormCode(row->text(QStringLiteral("fpa_tipo")));
        }
        return saved;
    }
    // The order by item matters later: between equal largest payments, the first one entered takes
    // the rounding difference.
    const QList<Row> rows = db.rows(
        QStringLiteral("SELECT fp.fpa_tipo, fpa.fpa_monto, fpa.mon_codigo, fpa.mon_tasa"
                       "  FROM facturas_formas_pago fpa"
                       "  JOIN formas_pago fp ON fp.cia_codigo = fpa.cia_codigo AND fp.fpa_codigo = fpa.fpa_codigo"
                       " WHERE fpa.cia_codigo = ? AND fpa.loc_codigo = ? AND fpa.tdo_codigo = ? AND fpa.fac_codigo = ?"
                       " ORDER BY fpa.fpa_item"),
        key);
    for (const Row& row : rows)
        saved.payments.append({PaymentFormCode(row.text(QStringLiteral("fpa_tipo"))),
                               row.money(QStringLiteral("fpa_monto")),
                               row.text(QStringLiteral("mon_codigo")).trimmed(),
                               row.number(QStringLiteral("mon_tasa"))});
    return saved;
}

void ReadPeriodPayments(Database& db, const QString& company, QDate from, QDate to,
                        const std::function<void(SavedPaymentRow&&)>& each)
{
    // The payments of cash documents and the down payments of financed ones, in one
    // pass, in no particular order; read by position, the period may hold hundreds of
    // thousands.
    // The method's kind becomes its code in the statement (PaymentFormCode's table).
    const QString code = QStringLiteral(
        "CASE TRIM(fp.fpa_tipo) WHEN 'EFECTIVO' THEN 1 WHEN 'BANCO' THEN 2 WHEN 'TARJETA' THEN 3 "
        "WHEN 'CREDITO' THEN 4 ELSE 8 END");
    // Both halves must give the same nine columns in the same order, since the callback reads them
    // by position. The constants 0 and 1 in the fourth tell payments from down payments. UNION ALL
    // keeps equal rows, which are separate payments. The join to facturas supplies the date, and
    // company and dates are bound once for each half.
    ReadInChunks(
        db,
        QStringLiteral("SELECT fpa.loc_codigo, fpa.tdo_codigo, fpa.fac_codigo, 0 AS inicial, fpa.fpa_item AS item, ")
            + code
            + QStringLiteral(" AS forma, fpa.fpa_monto AS monto, fpa.mon_codigo, fpa.mon_tasa"
                             "  FROM facturas_formas_pago fpa"
                             "  JOIN facturas f ON f.cia_codigo = fpa.cia_codigo AND f.loc_codigo = fpa.loc_codigo"
                             "                 AND f.tdo_codigo = fpa.tdo_codigo AND f.fac_codigo = fpa.fac_codigo"
                             "  JOIN formas_pago fp ON fp.cia_codigo = fpa.cia_codigo AND fp.fpa_codigo = fpa.fpa_codigo"
                             " WHERE f.cia_codigo = ? AND f.fac_fecha >= ? AND f.fac_fecha <= ?"
                             " UNION ALL "
                             "SELECT des.loc_codigo, des.tdo_codigo, des.fac_codigo, 1, 0, ")
            + code
            + QStringLiteral(", des.fac_inicial, NULL, NULL"
                             "  FROM facturas_desglose des"
                             "  JOIN facturas f ON f.cia_codigo = des.cia_codigo AND f.loc_codigo = des.loc_codigo"
                             "                 AND f.tdo_codigo = des.tdo_codigo AND f.fac_codigo = des.fac_codigo"
                             "  LEFT JOIN formas_pago fp ON fp.cia_codigo = des.cia_codigo AND fp.fpa_codigo = des.fpa_codigo"
                             " WHERE f.cia_codigo = ? AND f.fac_fecha >= ? AND f.fac_fecha <= ?"),
        {company, from, to, company, from, to}, [&](const ChunkRow& row) {
            SavedPaymentRow r;
            // The key as stored, to be matched with the document's key as stored.
            r.location = row.text(0);
            r.documentType = row.text(1);
            r.number = row.integer(2);
            r.downPayment = row.integer(3) == 1;
            r.item = int(row.integer(4));
            r.form.code = int(row.integer(5));
            r.form.amount = row.money(6);
            r.form.currency = row.text(7).trimmed();
            // A down payment has no rate of its own (the statement gives NULL), so it carries 1
            // and a blank currency; its amount is still in the invoice's currency.
            r.form.rate = row.isNull(8) ? 1 : row.number(8);
            each(std::move(r));
        });
}

QList<EcfPaymentForm> DeclaredPaymentForms(Database& db, const InvoicePayments& saved, const QString& currency,
                                           const QString& companyCurrency, const DocumentRate& rate, QDate date,
                                           Money total)
{
    const bool convert = IsForeignCurrency(currency, companyCurrency);
    if (saved.creditDocument) {
        const Money inCompany = convert ? InCompanyCurrency(saved.downPayment, rate) : saved.downPayment.roundTo2Decimals();
        // The cap at the total keeps the credit part from going negative. With a total of
        // 1,000.00, a down payment of 300.00 gives 300.00 and 700.00 on credit, while one of
        // 1,200.00 gives a single form of 1,000.00.
        const Money downPayment = std::min(inCompany, total);
        QList<EcfPaymentForm> forms;
        // Zero amounts are left out, so a total of 0 gives an empty list.
        if (downPayment > Money())
            forms.append({saved.downPaymentCode, downPayment, QString(), 1});
        if (total - downPayment > Money())
            forms.append({kEcfCreditSaleForm, total - downPayment, QString(), 1});
        return forms;
    }
    // Works on a copy, so `saved` keeps the amounts as entered.
    QList<EcfPaymentForm> forms = saved.payments;
    Money converted;
    qsizetype largest = 0;
    bool anyConverted = false;
    for (qsizetype i = 0; i < forms.size(); ++i) {
        EcfPaymentForm& form = forms[i];
        if (IsForeignCurrency(form.currency, companyCurrency)) {
            // The rate is the one saved with the payment, not the invoice's: a sale in pesos may
            // be paid partly in dollars.
            const DocumentRate own = SavedDocumentRate(db, form.currency, companyCurrency, form.rate, date);
            // Only the amount changes; the form keeps its original currency and rate, so a
            // returned form must not be converted again.
            form.amount = InCompanyCurrency(form.amount, own);
            anyConverted = true;
        }
        converted += form.amount;
        // Compares amounts already in the company's currency, as every form up to this one has
        // been converted. The strict comparison leaves a tie with the earlier form.
        if (form.amount > forms[largest].amount)
            largest = i;
    }
    // The forms of a document in another currency declare its lines' peso figures
    // (the total), which its payments at their own rates may miss by the rounding of
    // the conversions, also when each was paid in pesos.
    if ((anyConverted || convert) && !forms.isEmpty())
        forms[largest].amount += total - converted;
    // For a total of 1,000.00 with forms that convert to 400.00 and 599.98, the sum is 999.98 and
    // the second form becomes 600.00. When neither the document nor a payment is in a foreign
    // currency, the forms go back as entered, without being fitted to the total.
    return forms;
}

}  // namespace quorbit
