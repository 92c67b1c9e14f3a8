#pragma once

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// Registers the invoicing windows by class name: the invoice screen "TFProFacturas" and
// the re-issue screen "TFProFacturasBatch".
void RegisterInvoicingWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
