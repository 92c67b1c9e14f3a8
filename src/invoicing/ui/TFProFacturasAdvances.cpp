#include "invoicing/ui/TFProFacturas.h"

namespace quorbit {

void TFProFacturas::buildAdvances() {}
void TFProFacturas::showAdvances() {}
void TFProFacturas::readAdvances() {}

}  // namespace quorbit
