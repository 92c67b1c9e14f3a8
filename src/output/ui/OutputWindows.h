#pragma once

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// Registers the output windows by class name: the delivery-note printing window
// "TFproImprimirConduces" (the quick-access button "Imprimir conduce", and the
// invoice's print when delivery notes are made with the invoice).
void RegisterOutputWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
