#include "invoicing/ui/TFProFacturas.h"

namespace quorbit {

void TFProFacturas::buildLoading() {}

}  // namespace quorbit
