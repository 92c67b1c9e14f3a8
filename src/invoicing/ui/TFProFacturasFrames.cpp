#include "invoicing/ui/TFProFacturas.h"

namespace quorbit {

void TFProFacturas::buildFrames() {}
void TFProFacturas::showFrames() {}
void TFProFacturas::readFrames() {}

}  // namespace quorbit
