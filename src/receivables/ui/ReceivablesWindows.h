#pragma once

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// Registers the receivables windows by class name: the receipt window
// "TFProTransacciones" (the menu's "Recibos de Ingresos" and "Recibo de Inicial"), the
// customer window "TFdefClientes" ("Clientes"), the customer data change request,
// approval and annulment windows, the customer notes "TFDefNotasClientes" ("Notas")
// and their report "TFRepNotasClientes" ("Reporte de notas").
void RegisterReceivablesWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
