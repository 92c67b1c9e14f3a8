#include "invoicing/ui/TFProFacturas.h"

namespace quorbit {

void TFProFacturas::buildGridRules() {}

}  // namespace quorbit
