#pragma once

#include "cash/ShiftBalancingReport.h"
#include "output/ReportLayout.h"

#include <memory>

namespace quorbit {

// The two layouts of the balancing report by shift, drawn from a computed
// ShiftBalancingReport: "Grande" (a letter-size listing grouped by currency, drawer,
// payment form and document type, with each drawer's balance and count) and
// "Pequeño" (a narrow listing 68 mm wide with a balance per currency). Each prints as
// "Resumen" (the totals) or "Detalle" (every movement too).

enum class BalancingFormat { Large, Narrow };
enum class BalancingDetail { Summary, Detail };

class ShiftBalancingLayouts {
public:
    ShiftBalancingLayouts();

    ReportLayout& layout(BalancingFormat format) { return format == BalancingFormat::Large ? m_large : m_narrow; }

    // The report in that layout and type; `creditInvoices`: the large drawer footers
    // list the drawer's credit invoices. The report must not be empty. The summary
    // runs over the report's summaryRows, the detail over its rows (read whole).
    ReportDocument render(const ShiftBalancingReport& report, BalancingFormat format, BalancingDetail detail,
                          bool creditInvoices);
    // The same over the listing given one movement at a time (the report's listing
    // cursor): a month of movements is drawn without holding them. Every total
    // printed comes from the report.
    ReportDocument render(const ShiftBalancingReport& report, BalancingFormat format, BalancingDetail detail,
                          bool creditInvoices, const ReportLayout::RowSource& listing);
    // The same pages handed to the sink one at a time as they are finished.
    void renderTo(const ShiftBalancingReport& report, BalancingFormat format, BalancingDetail detail,
                  bool creditInvoices, const ReportLayout::RowSource& listing, ReportPageSink& sink);

private:
    void buildLarge();
    void buildNarrow();
    void buildCreditInvoices();
    const ShiftBalancingReport& report() const { return *m_report; }

    ReportLayout m_large;
    ReportLayout m_narrow;
    std::shared_ptr<ReportLayout> m_credit;
    const ShiftBalancingReport* m_report = nullptr;
};

}  // namespace quorbit
