#pragma once

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// Registers the returns windows by class name: the sales return window
// "TFProDevoluciones" (the menu's "Devoluciones", and the e-CF monitor's hand-over of
// a return).
void RegisterReturnsWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
