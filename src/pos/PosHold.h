#pragma once

#include "pos/PosSale.h"
#include "pos/PosSupervisorRules.h"
#include "session/SessionContext.h"

#include <functional>

namespace quorbit {

// Held sales and saved sales called back to the point of sale. A held sale is a
// facturas row in state 'H' of the current company and location; taking it up loads
// it like any saved sale, and saving it again writes it as pending. Every value is
// bound; a refusal names the field the cursor goes back to.

// The save of the sale on screen, as the window runs it (its own transaction); a
// refusal or failure of it propagates.
using PosSaveStep = std::function<void()>;

// A row of the held-sales list.
struct PosHeldSale {
    QString documentType;   // tdo_codigo
    qint64 number = 0;      // fac_codigo
    QDate date;             // fac_fecha
    QString customerCode;   // clt_codigo
    QString customerName;   // clt_nombres
    Money net;              // fac_neto

    bool operator==(const PosHeldSale&) const = default;
};

// The held sales of the current company and location, newest date and highest
// number first.
QList<PosHeldSale> HeldSales(SessionContext ctx);

enum class HoldOutcome {
    Listed,  // the sale was empty: the held sales are listed
    Held,    // the sale was saved as held: the window clears the screen
};

struct HoldResult {
    HoldOutcome outcome = HoldOutcome::Listed;
    QList<PosHeldSale> held;  // the list, when listed
};

// "Hold": a user who may not delete items needs a supervisor holding usr_borra_item
// ("STOP!!! Usted no Puede poner facturas en HOLD" otherwise), unless saving without
// printing is allowed. An empty sale (total 0 or less) lists the held sales. A
// posted or rejected sale is never held again. Otherwise the sale is saved in state
// 'H' through `save`; whether it succeeds or not, the state is 'P' again afterwards,
// and a refused or failed save leaves the sale as it was.
HoldResult HoldSale(SessionContext ctx, PosSale& sale, PosFormState& state, const RightApproval& approve,
                    const PosSaveStep& save);

// Entering the number field: a number may be typed only while the sale is empty.
bool SaleNumberMayBeTyped(const PosSale& sale);

enum class PosLoadOutcome {
    NewSale,  // an empty number: a new sale starts
    Loaded,   // the saved sale is on screen
};

struct PosLoadResult {
    PosLoadOutcome outcome = PosLoadOutcome::NewSale;
    // "Esta factura está actualizada.!" or "Esta factura está Rechazada.!" for a sale
    // that is only shown; empty otherwise.
    QString notice;
    QString ncfSequence;  // the sequence part of fac_ncf (editncf_secuencia)
};

// Leaving the number field with the text typed (sale.header.documentType holds the
// type): an empty number starts a new sale at the current location. A number that
// is not a whole number of fewer than 10 digits is refused before anything is read
// ("STOP!!! Este numero no es válido por lo que el sistema dejará este campo en
// blanco.") and the number emptied. A sale that does not exist is refused with its
// type and number. A posted sale is refused to a cashier ("STOP!!! Usted no tiene
// acceso a consultar esta factura", the number emptied) and shown read-only to
// anybody else, as a rejected sale is. The sale takes the stored header, totals and
// lines, the walk-in buyer's identity number, the financing breakdown and the
// advances applied; a sale stored without either has none (nothing of the sale seen
// before stays). The window then runs the customer, seller and drawer exits.
PosLoadResult LoadSavedPosSale(SessionContext ctx, PosSale& sale, PosFormState& state, const QString& typedNumber);

// Taking up a held sale from the list: the sale is pending again, the document
// type's exit runs for its type and the sale is loaded by its number.
PosLoadResult TakeUpHeldSale(SessionContext ctx, PosSale& sale, PosFormState& state, const PosHeldSale& held);

// Leaving the date field: a blank text is no date; a text that is not a date
// "dd/mm/yyyy" is refused ("Fecha no válida.!").
QDate SaleDateFromText(const QString& text);

}  // namespace quorbit
