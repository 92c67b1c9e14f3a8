#pragma once

#include "platform/Money.h"
#include "receivables/ReceivableRules.h"
#include "receivables/ReceivablesInquiry.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace quorbit {

// The late-fee settings of the receivables inquiry: the receivable parameters' rate,
// grace days and switches (not the division's).
ReceivableRuleSettings InquiryLateFeeSettings(SessionContext ctx);

// One ledger row the summary reads.
struct SummaryRow {
    QString cia_codigo;
    QString loc_codigo;
    QString tdo_codigo;
    qint64 cxc_codigo = 0;
    int cxc_item = 0;
    QString clt_codigo;
    QDate cxc_fecha_vence;
    QDate clt_fecha_ultimo_pago;  // the customer's last payment
    Money cxc_balance;
    Money cxc_mora_pendiente;
    bool relatedCustomer = false;  // the row's own customer group is related
};

struct InquirySummary {
    Money notDue;        // "Monto no vencido"
    Money overdue;       // "Monto vencido"
    Money lateFee;       // "Mora", summed before rounding
    int countNotDue = 0;
    int countOverdue = 0;
    Money balanceWithoutFee() const { return notDue + overdue; }
    Money total() const { return notDue + overdue + lateFee; }
    int count() const { return countNotDue + countOverdue; }
};

// The last payment date of a row's document, asked once per document.
using DocumentLastPayment = std::function<QDate(const SummaryRow&)>;

// The summary over the rows, in their order: due and overdue sums and counts, and the
// late fee of each row (its document's last payment date, else the customer's, as the
// base when the settings count from it), summed unrounded.
InquirySummary SummariseRows(const ReceivableRuleSettings& settings, const QList<SummaryRow>& rows,
                             const QDate& today, const DocumentLastPayment& lastPayment);

// The customer's classification rewritten from his days of late payment, in a
// transaction of its own when none is open (a caller's transaction is neither
// committed nor rolled back). The failure's message, to show once the transaction is
// over; nothing when it went well.
std::optional<QString> RefreshCustomerClassification(SessionContext ctx, const QString& customer);

// The summary of the customer selected: the rows of the filter (the cédula's rows
// when one is given), each document's last payment date read at its own company and
// location.
InquirySummary GetResumen(SessionContext ctx, const ReceivableRuleSettings& settings, const InquiryFilter& filter,
                          const QString& customer);

}  // namespace quorbit
