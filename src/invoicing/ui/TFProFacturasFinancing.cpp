#include "invoicing/ui/TFProFacturas.h"

namespace quorbit {

void TFProFacturas::buildFinancing() {}
void TFProFacturas::showFinancing() {}
void TFProFacturas::readFinancing() {}

}  // namespace quorbit
