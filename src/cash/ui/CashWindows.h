#pragma once

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// Registers the cash-drawer windows by class name: the shift opening "TFProAbrircaja"
// and the reprint authorisation "TFAutorizacionReImpresionTransacciones".
void RegisterCashWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
