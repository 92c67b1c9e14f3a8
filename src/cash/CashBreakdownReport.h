#pragma once

#include "output/ReportDocument.h"
#include "platform/Row.h"

#include <optional>

namespace quorbit {

// "Desglose de Caja": one letter page with the shift's location, drawer, opening date
// and cashier, the amounts saved on the shift row and the cash counted by
// denomination. `shift` is the shift row with loc_descripcion and usr_nombre; `count`
// the count row, when one was saved.
ReportDocument RenderCashBreakdown(const Row& shift, const std::optional<Row>& count);

}  // namespace quorbit
