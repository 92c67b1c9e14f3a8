#pragma once

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// Registers the output library's windows by class name: the fiscal-receipt report
// window TFRepFacturasComprobantesFiscales.
void RegisterOutputWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
