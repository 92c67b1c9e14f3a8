#pragma once

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// Registers the receivables windows by class name: the receipt window
// "TFProTransacciones" (the menu's "Recibos de Ingresos" and "Recibo de Inicial"), the
// customer window "TFdefClientes" ("Clientes"), the customer data change request,
// approval and annulment windows, the credit application and its approval, the
// credit-application query "TFconsultasolicitudcredito" (the invoice screens'
// "Solicitudes"), the customer notes "TFDefNotasClientes" ("Notas") and their report
// "TFRepNotasClientes" ("Reporte de notas"), the receivables inquiry, and the notes on
// account "Tfproregistronotasdebitocredito" ("Devolución de Inicial").
void RegisterReceivablesWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
