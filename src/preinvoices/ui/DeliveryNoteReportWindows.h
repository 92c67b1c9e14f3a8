#pragma once

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// Registers the two delivery-note report windows by class name: the list of delivery
// notes "TFRepConduces" ("Ver Retiros") and the invoice lines still to deliver
// "TfReportefacturassinconduces" ("Ver Productos por Retirar").
void RegisterDeliveryNoteReportWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
