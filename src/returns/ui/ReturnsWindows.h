#pragma once

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// Registers the returns windows by class name: the sales return window
// "TFProDevoluciones" (the menu's "Devoluciones", and the e-CF monitor's hand-over of
// a return), and the credit-note window "Tfnotasdecreditos" (the menu's "Notas de
// créditos", and the monitor's hand-over of a credit note).
void RegisterReturnsWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
