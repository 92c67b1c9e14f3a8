#pragma once

#include "preinvoices/PreInvoicePrint.h"

class QWidget;

namespace quorbit {

// A pre-invoice window's printing: the layouts it keeps, and the report layer's
// preview window (with its print dialog) and printer as the output. Every pre-invoice
// window holds one and calls it with the document's key and its print options.
class PreInvoicePrinter {
public:
    explicit PreInvoicePrinter(QWidget* window);

    PreInvoicePrintResult print(SessionContext ctx, const PreInvoicePrintRequest& request)
    {
        return PrintPreInvoice(ctx, request, layouts, output);
    }
    PreInvoicePrintResult ticket(SessionContext ctx, const PreInvoicePrintRequest& request, bool preview)
    {
        return PreInvoiceTicket(ctx, request, preview, layouts, output);
    }

    PreInvoicePrintLayouts layouts;
    // The preview and the default printer; tests put their own.
    PreInvoiceOutput output;
};

}  // namespace quorbit
