#pragma once

#include "output/PrintedEcfStamp.h"
#include "output/ReportDocument.h"
#include "output/ReportLayout.h"
#include "returns/ReturnPrintData.h"

#include <QDateTime>
#include <QString>

namespace quorbit {

// Which of the two reports a document prints on.
enum class ReturnReportKind {
    SalesReturn,  // repDevoluciones of the returns window: one line per returned article, with totals
    CreditNote,   // repDevoluciones of the credit-note window: one line per affected invoice
};

// What the report shows besides qryDatos: what the print works out before rendering.
struct ReturnReportValues {
    QString customerName;  // lblNombreCliente: the customer name the window shows
    QString ncfLabel;      // lblncf: "NCF: " + dev_ncf, or empty
    QString affectedNcf;   // lblncfafectado
    QString createdBy;     // lblusuario: the name of the user who saved the document
    PrintedEcfStamp stamp; // QR code, security code and signing date
    QDateTime printedAt;   // the print's date and time
    QString currency;      // lblMoneda: "Moneda: " + the currency of a document in another than the company's, or empty
};

// The two letter-size layouts (215.9 x 279.4 mm, 6.35 mm margins), built once and
// rendered over the document's records.
class ReturnPrintLayouts {
public:
    ReturnPrintLayouts();

    ReportLayout& layout(ReturnReportKind kind) { return kind == ReturnReportKind::CreditNote ? m_creditNote : m_return; }
    ReportDocument render(ReturnReportKind kind, const ReturnPrintData& data, const ReturnReportValues& values);

private:
    void buildReturn();
    void buildCreditNote();
    void setValues(ReportLayout& layout, const ReturnPrintData& data);

    ReportLayout m_return;
    ReportLayout m_creditNote;
    ReturnReportValues m_values;
};

}  // namespace quorbit
