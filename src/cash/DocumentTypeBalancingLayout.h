#pragma once

#include "cash/DocumentTypeBalancingReport.h"
#include "output/ReportLayout.h"

namespace quorbit {

// The letter-size layout of the balancing report by document type: per drawer one
// line per document type and payment form, the drawer's balance, and per currency
// the total of its drawers' final balances. Only totals print: the movements, the
// currency and payment-form headings are hidden.
class DocumentTypeBalancingLayout {
public:
    DocumentTypeBalancingLayout();

    ReportLayout& layout() { return m_layout; }
    // The report must have rows.
    ReportDocument render(const DocumentTypeBalancingReport& report);

private:
    const DocumentTypeBalancingReport& report() const { return *m_report; }

    ReportLayout m_layout;
    const DocumentTypeBalancingReport* m_report = nullptr;
};

}  // namespace quorbit
