#pragma once

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// Registers the pre-invoice and delivery-note windows by class name: the
// delivery-note window "TFproGeneracionConduces" (the quick-access button
// "Conduces") and the two delivery-note reports its buttons open.
void RegisterPreInvoiceWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
