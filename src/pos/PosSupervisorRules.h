#pragma once

#include "pos/PosSale.h"
#include "platform/Row.h"

#include <functional>
#include <optional>

namespace quorbit {

// A supervisor's approval of one right (a usr_ column of usuarios): true when a
// user holding it gave his password. The window asks it through the login window's
// AuthoriseRight, which touches no session value, so nothing is restored afterwards.
using RightApproval = std::function<bool(const QString& rightColumn)>;

// A supervisor's approval returning his row (for the global discount's limit);
// nothing when the prompt was cancelled.
using SupervisorRow = std::function<std::optional<Row>()>;

// Clearing the screen ("Limpiar"): free when saving without printing is allowed,
// just after printing or for a user who may delete items; otherwise a supervisor
// holding usr_borra_item must approve, else "STOP!!! Usted no Puede Limpiar esta
// pantalla".
void AuthoriseClearing(const PosFormState& state, const RightApproval& approve);

// The Ctrl+F9 gate: true for a user who may delete items or on a supervisor's
// approval; "Usted no tiene acceso a limpiar la pantalla." otherwise.
void AuthoriseClearingKey(const PosFormState& state, const RightApproval& approve);

// Deleting a row: free for a user who may delete items, else a supervisor's
// approval; "Usted no puede borrar item." otherwise.
void AuthoriseRowDeletion(const PosFormState& state, const RightApproval& approve);

// Typing into the price column of a row: free for a user who may change prices and
// for a generic article, else a supervisor's approval of usr_modifica_precio;
// "Usted no puede modificar este precio." otherwise.
void AuthorisePriceTyping(const PosFormState& state, bool genericArticle, const RightApproval& approve);

// The line discount button: only for a customer who takes discounts; a supervisor
// holding usr_modifica_precio unlocks the discount field (true); without the right
// "Usted no puede dar ningun descuento."; cancelled: false.
bool AuthoriseLineDiscount(const PosFormState& state, const SupervisorRow& supervisor);

// "Descto Global": the approving supervisor's discount limit (usr_descuento_venta);
// nothing when cancelled; "Usted no puede dar ningun descuento." for a supervisor
// without usr_modifica_precio.
std::optional<double> GlobalDiscountLimit(const SupervisorRow& supervisor);

// Leaving the global discount: a percent above the supervisor's limit is refused
// with "STOP!!! Este descuento no es válido para este usuario.".
void CheckGlobalDiscount(double percent, double limit);

}  // namespace quorbit
