#pragma once

#include <QString>
#include <functional>

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;
struct InvoiceScreenPolicy;

// Registers the invoicing windows by class name: the invoice screen "TFProFacturas" and
// the re-issue screen "TFProFacturasBatch".
void RegisterInvoicingWindows(WindowRegistry& registry, Tfdatamodulo& dm);

// Registers under `className` the invoice screen built with the policy `policy` makes
// (a fresh one for each window opened): a screen of the invoice's family that differs
// only by its policy, with the policy's objectName and caption.
void RegisterInvoiceScreen(WindowRegistry& registry, Tfdatamodulo& dm, const QString& className,
                           std::function<InvoiceScreenPolicy()> policy);

}  // namespace quorbit
