/*
 * Wires a pre-invoice printer's output to the report layer: printer availability, preview over the
 * given window, direct printing and the clock. The captured window pointer must stay valid while
 * previews can be asked for.
 */
#include "preinvoices/ui/PreInvoicePrinting.h"

#include "output/ui/ReportPrinting.h"

#include <QWidget>

namespace quorbit {

PreInvoicePrinter::PreInvoicePrinter(QWidget* window)
{
    output.printerAvailable = [] { return ReportPrinterAvailable(); };
    output.preview = [window](const ReportDocument& document, bool maximised) {
        PreviewReport(document, window, maximised);
    };
    output.print = [](const ReportDocument& document) { PrintReport(document, ReportPrinterChoice{}); };
    output.clock = [] { return QTime::currentTime(); };
}

}  // namespace quorbit
