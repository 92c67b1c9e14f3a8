#pragma once

#include "pos/PosSale.h"
#include "session/SessionContext.h"

namespace quorbit {

// The cashier's rights and defaults: usr_modifica_precio, usr_borra_item,
// caj_codigo, ven_codigo and tdo_factura_default of the logged-in user. A session
// without a user, or a user without a row, holds neither right: the point of sale
// then asks a supervisor for every price change, deletion and clearing.
void LoadPosUserRights(SessionContext ctx, PosFormState& state);

// The settings the point of sale reads when it is created: the company's e-CF send
// switch and NCF sequence scope, the drawer parameter that allows saving without
// printing, the billing parameters (card control, advances at sale, maximum line
// quantity and price, the fiscal-value invoice type) and the user's rights.
void LoadPosCreationSettings(SessionContext ctx, PosFormState& state);

// The "eNCF" button is shown to holders of the administrator right.
bool EcfButtonVisible(const Session& session);

}  // namespace quorbit
