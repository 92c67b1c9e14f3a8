#pragma once

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// Registers the point of sale's windows by class name: the point of sale
// "TFProPuntoVenta" and its backdrop "Tffondopuntoventa".
void RegisterPointOfSaleWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
