#include "invoicing/ui/TFProFacturas.h"

namespace quorbit {

void TFProFacturas::buildCustomer() {}

bool TFProFacturas::editclt_codigoExit() { return true; }
bool TFProFacturas::cltcompleto(const QString&) { return false; }
bool TFProFacturas::GetFTPendiente(const QString&) { return false; }
bool TFProFacturas::hayAnticipo() { return false; }

}  // namespace quorbit
