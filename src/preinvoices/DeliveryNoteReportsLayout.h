#pragma once

#include "output/ReportLayout.h"
#include "preinvoices/DeliveryNoteReports.h"

namespace quorbit {

// The letter-size layouts of the two delivery-note reports. Each draws a report's
// rows from its list (render) or as a reading gives them one at a time (renderFrom,
// the header's captions with rows read elsewhere): the same pages either way.

// "Relacion de Conduces": per delivery-note type its description and code, then one
// line per delivery-note line: the note's date and number, the invoice's date and
// number, the customer, the article (its serial number instead when the report asks
// for it), its description and the quantity delivered.
class DeliveryNoteListLayout {
public:
    DeliveryNoteListLayout();

    ReportLayout& layout() { return m_layout; }
    ReportDocument render(const DeliveryNoteReport& report);
    ReportDocument renderFrom(const DeliveryNoteReport& header, const ReportLayout::RowSource& next);
    // The same pages handed to the sink one at a time as they are finished.
    void renderTo(const DeliveryNoteReport& header, const ReportLayout::RowSource& next, ReportPageSink& sink);

private:
    ReportLayout m_layout;
    const DeliveryNoteReport* m_report = nullptr;
};

// "Facturas sin conduces": per location its description, per invoice its type,
// number, date and customer, then one line per invoice line with its warehouse,
// article, and the quantities invoiced, delivered and pending; a rule closes it.
class PendingDeliveriesLayout {
public:
    PendingDeliveriesLayout();

    ReportLayout& layout() { return m_layout; }
    ReportDocument render(const DeliveryNoteReport& report);
    ReportDocument renderFrom(const DeliveryNoteReport& header, const ReportLayout::RowSource& next);
    void renderTo(const DeliveryNoteReport& header, const ReportLayout::RowSource& next, ReportPageSink& sink);

private:
    ReportLayout m_layout;
    const DeliveryNoteReport* m_report = nullptr;
};

}  // namespace quorbit
