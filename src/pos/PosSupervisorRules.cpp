/*
 * Decides whether a cashier's action may go ahead, using the rights in PosFormState first and a
 * supervisor's approval second. The checks allow by returning and refuse by throwing a Refusal, so
 * callers must run them before they act. The prompts come in as callbacks, which keeps the rules
 * free of any window.
 */
#include "pos/PosSupervisorRules.h"

#include "platform/Errors.h"

namespace quorbit {

namespace {

// A missing callback counts as a refusal, so a caller that passes none cannot skip the approval.
bool Approved(const RightApproval& approve, const char* right)
{
    return approve && approve(QLatin1String(right));
}

}  // namespace

void AuthoriseClearing(const PosFormState& state, const RightApproval& approve)
{
    // Tested before the callback, so no supervisor is prompted when the clearing is free.
    if (state.saveWithoutPrintingAllowed || state.justPrinted || state.userMayDeleteItems)
        return;
    if (!Approved(approve, "usr_borra_item"))
        throw Refusal(QStringLiteral("STOP!!! Usted no Puede Limpiar esta pantalla"))
            .withFocus(QStringLiteral("btnLimpiar"));
}

// Stricter than AuthoriseClearing: neither a recent printing nor the save-without-printing setting
// frees the key.
void AuthoriseClearingKey(const PosFormState& state, const RightApproval& approve)
{
    if (state.userMayDeleteItems)
        return;
    if (!Approved(approve, "usr_borra_item"))
        throw Refusal(QStringLiteral("Usted no tiene acceso a limpiar la pantalla."));
}

void AuthoriseRowDeletion(const PosFormState& state, const RightApproval& approve)
{
    if (state.userMayDeleteItems)
        return;
    if (!Approved(approve, "usr_borra_item"))
        throw Refusal(QStringLiteral("Usted no puede borrar item."));
}

void AuthorisePriceTyping(const PosFormState& state, bool genericArticle, const RightApproval& approve)
{
    if (state.userMayChangePrice || genericArticle)
        return;
    if (!Approved(approve, "usr_modifica_precio"))
        throw Refusal(QStringLiteral("Usted no puede modificar este precio."));
}

bool AuthoriseLineDiscount(const PosFormState& state, const SupervisorRow& supervisor)
{
    // Returns before the prompt, so false means either that the customer takes no discounts or
    // that the supervisor cancelled.
    if (!state.customerTakesDiscounts)
        return false;
    const auto row = supervisor ? supervisor() : std::nullopt;
    if (!row)
        return false;
    if (!row->flag("usr_modifica_precio"))
        throw Refusal(QStringLiteral("Usted no puede dar ningun descuento.")).withFocus(QStringLiteral("editdescuento"));
    return true;
}

std::optional<double> GlobalDiscountLimit(const SupervisorRow& supervisor)
{
    // An empty result means cancelled and is not the same as a limit of 0, which is a real answer;
    // callers must test the optional before using the number.
    const auto row = supervisor ? supervisor() : std::nullopt;
    if (!row)
        return std::nullopt;
    if (!row->flag("usr_modifica_precio"))
        throw Refusal(QStringLiteral("Usted no puede dar ningun descuento."));
    return row->number("usr_descuento_venta");
}

void CheckGlobalDiscount(double percent, double limit)
{
    // The limit itself is allowed: with a limit of 10, a discount of 10 passes and 10.5 is
    // refused.
    if (percent > limit)
        throw Refusal(QStringLiteral("STOP!!! Este descuento no es válido para este usuario."))
            .withFocus(QStringLiteral("editdescuentogbl"));
}

}  // namespace quorbit
