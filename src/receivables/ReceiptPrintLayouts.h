#pragma once

#include "output/ReportDocument.h"
#include "output/ReportLayout.h"
#include "platform/Money.h"
#include "receivables/ReceiptPrintData.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace quorbit {

// The company and location heading of the receivables reports (receipts and notes on
// account): company, location, its address, telephone and fax, the type's
// description, number, date and collector; `n` suffixes each component's name.
void AddReceiptHeading(ReportBand& band, const QString& n);

// A signature line with its caption under it.
void AddSignatureLine(ReportBand& band, const QString& name, const QString& caption, double x, double y, double w);

// What the receipt reports show besides the receipt's rows: values the print works
// out before it renders them.
struct ReceiptReportValues {
    QString userName;                // the current user's name ("Realizado por", "Cajero")
    QString stateLabel;              // "<<<NULO>>>" for a receipt neither pending nor applied
    bool underlineType = false;      // the location's indicator: the type's description underlined
    double pageHeightMm = 139.7;     // of the detailed report: 5.5 in or 11 in
    QDateTime printedAt;             // the print's date and time
    Money paidToInvoice;             // "Total pagado a factura:" (getMontoPagado)
    bool showInvoiceBalance = false; // "Imprimir balance FT": "Balance Factura:" per document
    bool showTotalBalance = true;    // "Imprimir Balance total": the pending balance and late fee
    bool showLateFee = false;        // the receivable parameters present the late fee
    Money pendingLateFee;            // GetMoraPendiente (0 unless showLateFee)
    Money pendingBalance;            // CustomerInvoiceBalance + pendingLateFee
    QString amountInWords;           // the summary report's "La suma de:"
};

// The receipt's two reports: "ppReport1", the detailed receipt (one line per applied
// instalment, its payment methods and balances; 8.5 in wide, height set per print),
// with its payment sub-report "ppSubReport1"; and "ppReport2", the one-page summary
// receipt (8.5 x 5.5 in) of invoice, return and other-income classes.
class ReceiptPrintLayouts {
public:
    ReceiptPrintLayouts();

    ReportLayout& detailed() { return m_detailed; }
    ReportLayout& summary() { return m_summary; }

    ReportDocument renderDetailed(const ReceiptPrintData& data, const ReceiptReportValues& values);
    ReportDocument renderSummary(const ReceiptPrintData& data, const ReceiptReportValues& values);

private:
    void buildDetailed();
    void buildPayments();
    void buildSummary();

    ReportLayout m_detailed;
    ReportLayout m_summary;
    std::shared_ptr<ReportLayout> m_payments;
};

}  // namespace quorbit
