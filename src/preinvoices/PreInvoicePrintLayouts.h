#pragma once

#include "output/ReportLayout.h"
#include "platform/Row.h"

#include <QList>
#include <QString>
#include <QTime>
#include <memory>

namespace quorbit {

// The printed pre-invoice: four built-in layouts over the rows of its print query
// (ReadPreInvoicePrintRows, one row per line, the header's columns on each).
enum class PreInvoiceLayout {
    Letter,  // repPrefacturas: the letter page of every pre-invoice type by default
    Roll,    // ppReport1: the 88.9 mm roll of a type that prints "P"
    Tulex,   // repTULEX: the pre-printed form of the "TULEX" print format
    Ticket,  // rPuntoVenta: the claim ticket, summary only
};

// The layout's own name ("repPrefacturas", "ppReport1", "repTULEX", "rPuntoVenta").
QString PreInvoiceLayoutName(PreInvoiceLayout layout);

// What a print sets on its layout besides the rows.
struct PreInvoicePrintLook {
    bool showPrices = true;   // "Imprimir Precio": repPrefacturas' prices, line totals and subtotal
    bool showHeading = true;  // tdo_ind_encabezados: the location's address (letter), the company (roll)
    QString logoFile;         // the letter's logo; none: hidden
    QTime printedAt;          // the roll's print time
    // The letter of the interest-transparent pre-invoice: the unit price with
    // interest, and "Imprimir Precio" hides the prices, amounts and the total instead
    // of the prices, ITBIS and subtotal.
    bool pricesWithInterest = false;
};

// The payment plan under the letter's totals: "INICIAL DE RD$ 1,500.00" and
// "3 CUOTAS DE RD$ 1,000.00"; none when the instalment amount is 0 or less.
struct PreInvoicePlanCaptions {
    bool shown = false;
    QString initial;
    QString instalments;
};
PreInvoicePlanCaptions PreInvoicePaymentPlanCaptions(const Row& header);

// The four layouts, built once and kept by their owner (a screen), each rendered with
// the look of one print. The document is named after the pre-invoice ("Prefactura
// PF-12"), never after its layout.
class PreInvoicePrintLayouts {
public:
    PreInvoicePrintLayouts();
    ~PreInvoicePrintLayouts();

    ReportLayout& layout(PreInvoiceLayout which);
    // `rows` must not be empty.
    ReportDocument render(PreInvoiceLayout which, const QList<Row>& rows, const PreInvoicePrintLook& look);

private:
    std::unique_ptr<ReportLayout> m_letter;
    std::unique_ptr<ReportLayout> m_roll;
    std::unique_ptr<ReportLayout> m_tulex;
    std::unique_ptr<ReportLayout> m_ticket;
};

}  // namespace quorbit
