#pragma once

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// Registers the pre-invoice and delivery-note windows by class name: the
// delivery-note window "TFproGeneracionConduces" (the quick-access button
// "Conduces"), the delivery-note printing window "TFproImprimirConduces" (the
// quick-access button "Imprimir conduce", the generation's "Imprimir", and the
// invoice's print when delivery notes are made with the invoice), the two
// delivery-note reports, the quotation window "TFFacProCotizaciones", the
// pre-invoice window "TfproPrefacturas" and the invoice generation
// "TFproGeneracionFacturas" (the menu's "Generación de Facturas").
void RegisterPreInvoiceWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
