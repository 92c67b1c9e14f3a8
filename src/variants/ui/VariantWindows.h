#pragma once

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// Registers the invoice variants by class name: the interest-transparent invoice
// screen "TFProFacturasTI", which the main window opens instead of the invoice screen
// when the billing parameters ask for it.
void RegisterVariantWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
