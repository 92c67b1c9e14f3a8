/*
 * Totals a customer's receivables for an inquiry: overdue and not yet due balances with their row
 * counts, and the late fee. GetResumen turns the filter into bound conditions, reads the view,
 * sorts the rows into document order and passes them to SummariseRows, which does the arithmetic
 * and gets payment dates through a callback. That sort matters, because the payment date is looked
 * up whenever the document changes from one row to the next. The fee settings come in from the
 * caller; InquiryLateFeeSettings builds them from the module parameters.
 * RefreshCustomerClassification stands apart: it runs the classification update and hands failures
 * back as text.
 */
#include "receivables/InquirySummary.h"

#include "platform/BoundConditions.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "posting/ReceivablePosting.h"
#include "receivables/SalesAgreements.h"
#include "session/AuditLog.h"
#include "session/ModuleParameters.h"

#include <algorithm>
#include <tuple>

namespace quorbit {

ReceivableRuleSettings InquiryLateFeeSettings(SessionContext ctx)
{
    ReceivableRuleSettings s;
    const std::optional<Row> p = OpenModuleParameters(ctx, QStringLiteral("CXC"));
    // Without a CXC parameter row the caller gets the struct's own defaults.
    if (!p)
        return s;
    s.lateFeePercent = p->number(QStringLiteral("par_cargos"));
    s.lateFeeGraceDays = p->number(QStringLiteral("par_cargos_gracia"));
    s.chargeLateFees = p->flag(QStringLiteral("par_cargos_auto"));
    s.baseOnLastPayment = p->flag(QStringLiteral("cargo_base_ultimo_pago"));
    s.cumulativeLateFee = p->flag(QStringLiteral("cargo_acumulativo"));
    return s;
}

// Rows of one document must be adjacent. In the order A, A, B the callback runs twice; in the
// order A, B, A it would run three times, with the same totals but an extra lookup.
InquirySummary SummariseRows(const ReceivableRuleSettings& settings, const QList<SummaryRow>& rows,
                             const QDate& today, const DocumentLastPayment& lastPayment)
{
    InquirySummary result;
    QString document;
    QDate documentLastPayment;
    for (const SummaryRow& row : rows) {
        // The last payment date is read at each document's first row and holds for the
        // rest of its rows.
        const QString key = row.cia_codigo + u'\x1f' + row.loc_codigo + u'\x1f' + row.tdo_codigo + u'\x1f' +
                            QString::number(row.cxc_codigo);
        // The key always holds separators, so it differs from the empty starting value and the
        // first row always triggers a lookup. The separators also keep codes "1" and "12" apart
        // from "11" and "2". The item number is left out, so instalments share their document's
        // date.
        if (key != document) {
            document = key;
            documentLastPayment = lastPayment ? lastPayment(row) : QDate();
            // With no callback, or no valid date from it, the customer's last payment date carried
            // by the document's first row is used instead.
            if (!documentLastPayment.isValid())
                documentLastPayment = row.clt_fecha_ultimo_pago;
        }
        // A zero or negative balance enters neither total nor count, but the row still goes
        // through the fee step below.
        if (row.cxc_balance > Money()) {
            // The due day itself is not overdue: with today at 10 March, a row due on the 10th
            // goes to notDue and one due on the 9th to overdue.
            if (row.cxc_fecha_vence < today) {
                result.overdue += row.cxc_balance;
                ++result.countOverdue;
            } else {
                result.notDue += row.cxc_balance;
                ++result.countNotDue;
            }
        }
        OpenInstalment instalment;
        instalment.cxc_fecha_vence = row.cxc_fecha_vence;
        instalment.cxc_mora_pendiente = row.cxc_mora_pendiente;
        // Counts from the last payment only when it is later and the row carries a fee.
        const QDate base = LateFeeBaseDate(settings, LateFeeView::ApplicationGrid, instalment, documentLastPayment);
        ReceivableCustomer customer;
        customer.clt_codigo = row.clt_codigo;
        customer.RelatedCustomerFlag = row.relatedCustomer;
        // Asked for unrounded, so that no row-by-row rounding builds up in the sum.
        result.lateFee += LateFee(settings, customer, row.cxc_balance, row.cxc_fecha_vence, base, today,
                                  LateFeeRounding::Unrounded);
        // The fee already pending on the row joins the computed one only under this setting:
        // computed 30 and pending 20 add 50 with it on, 30 with it off.
        if (settings.baseOnLastPayment)
            result.lateFee += row.cxc_mora_pendiente;
    }
    return result;
}

std::optional<QString> RefreshCustomerClassification(SessionContext ctx, const QString& customer)
{
    // Returns nullopt on success and a message on failure, so a caller that ignores the result
    // misses the error. Exceptions not derived from std::exception still pass through.
    try {
        if (ctx.db.inTransaction()) {
            // A caller's transaction stays the caller's: a failure undoes only this step.
            Savepoint step(ctx.db);
            UpdateCustomerClassification(ctx, customer);
            // Reached only if the update did not throw; otherwise the savepoint goes out of scope
            // unreleased.
            step.release();
        } else {
            // With no transaction open, the update gets its own, and an exception skips the
            // commit.
            Transaction transaction(ctx.db);
            UpdateCustomerClassification(ctx, customer);
            transaction.commit();
        }
        return std::nullopt;
    } catch (const UserError& e) {
        return QStringLiteral("Ha ocurrido un error actualizando lo dias promedio de atraso en el pago de este "
                              "cliente: ") +
               e.text();
    } catch (const std::exception& e) {
        return QStringLiteral("Ha ocurrido un error actualizando lo dias promedio de atraso en el pago de este "
                              "cliente: ") +
               QString::fromLocal8Bit(e.what());
    }
}

InquirySummary GetResumen(SessionContext ctx, const ReceivableRuleSettings& settings, const InquiryFilter& f,
                          const QString& customer)
{
    // Read once, so the row conditions, the overdue split and the fees all use the same day.
    const QDate today = QDate::fromString(ServerDate(ctx), QStringLiteral("dd/MM/yyyy"));
    BoundConditions where;
    // On the view, the type as a condition: its columns of the type would turn the
    // view's outer join into one that the engines may walk from the types.
    where.add(InvoiceDebitCondition());
    // A cédula in the filter replaces the customer code altogether: `customer` is then ignored,
    // and the rows may belong to several customer codes sharing that cédula.
    if (!f.cedula.isEmpty())
        where.add(QStringLiteral("cxc.clt_cedula = ?"), {f.cedula});
    else
        where.add(QStringLiteral("cxc.clt_codigo = ?"), {customer});
    // An empty company or location adds no condition, so the rows may span companies; the document
    // key and the payment lookup therefore carry both.
    if (!f.company.isEmpty())
        where.add(QStringLiteral("cxc.cia_codigo = ?"), {f.company});
    if (!f.location.isEmpty())
        where.add(QStringLiteral("cxc.loc_codigo = ?"), {f.location});
    AddInquiryRowConditions(where, f, today, InquiryBalanceRule::AboveSettled);

    QList<SummaryRow> rows;
    for (const Row& r : ctx.db.rows(QStringLiteral("SELECT cxc.cia_codigo, cxc.loc_codigo, cxc.tdo_codigo, cxc.cxc_codigo, "
                                                   "cxc.cxc_item, cxc.clt_codigo, cxc.cxc_fecha_vence, cxc.clt_fecha_ultimo_pago, "
                                                   "cxc.cxc_balance, cxc.cxc_mora_pendiente, cxc.cgr_indicador_relacionado "
                                                   "FROM vwtransacciones_cxc cxc") +
                                        where.sql,
                                    where.params)) {
        SummaryRow row;
        // The codes are trimmed so that padding cannot split a document: "FT " and "FT" must sort
        // together and give the same key.
        row.cia_codigo = r.text(QStringLiteral("cia_codigo")).trimmed();
        row.loc_codigo = r.text(QStringLiteral("loc_codigo")).trimmed();
        row.tdo_codigo = r.text(QStringLiteral("tdo_codigo")).trimmed();
        row.cxc_codigo = r.integer(QStringLiteral("cxc_codigo"));
        row.cxc_item = int(r.integer(QStringLiteral("cxc_item")));
        row.clt_codigo = r.text(QStringLiteral("clt_codigo")).trimmed();
        row.cxc_fecha_vence = r.date(QStringLiteral("cxc_fecha_vence"));
        row.clt_fecha_ultimo_pago = r.date(QStringLiteral("clt_fecha_ultimo_pago"));
        row.cxc_balance = r.money(QStringLiteral("cxc_balance"));
        row.cxc_mora_pendiente = r.money(QStringLiteral("cxc_mora_pendiente"));
        row.relatedCustomer = r.text(QStringLiteral("cgr_indicador_relacionado")).trimmed() == u"S";
        rows << row;
    }
    // In document order. Sorted here rather than by the statement: an ORDER BY on the
    // ledger's key makes the engines walk the key of the whole company instead of
    // reading the customer's rows by his index.
    std::sort(rows.begin(), rows.end(), [](const SummaryRow& a, const SummaryRow& b) {
        // The first four columns are the ones SummariseRows builds its key from, which makes each
        // document's rows adjacent; the item then orders the rows within it. A change to that key
        // must be matched here.
        return std::tie(a.cia_codigo, a.loc_codigo, a.tdo_codigo, a.cxc_codigo, a.cxc_item) <
               std::tie(b.cia_codigo, b.loc_codigo, b.tdo_codigo, b.cxc_codigo, b.cxc_item);
    });
    // Each document's own last payment, read at its own company and location.
    const DocumentLastPayment lastPayment = [ctx](const SummaryRow& row) {
        // Text that does not parse in this format, such as an empty string, gives an invalid date,
        // which sends SummariseRows to the date carried by the row.
        return QDate::fromString(
            LastPaymentDate(ctx, row.cia_codigo, row.clt_codigo, 0, row.tdo_codigo, row.loc_codigo, row.cxc_codigo),
            QStringLiteral("dd/MM/yyyy"));
    };
    return SummariseRows(settings, rows, today, lastPayment);
}

}  // namespace quorbit
