#pragma once

#include "cash/DrawerShift.h"
#include "platform/Money.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace quorbit {

// Opening a shift on a closed cash drawer for a cashier: the opening float of each
// currency (cuadre_caja_moneda), the drawer marked open with the shift code (caja) and
// given to the cashier (usuarios.caj_codigo), in one transaction, with an audit row
// before ("intentoabrircaja") and one inside it ("cajaabierta").

// What the opening window sets up when it is created.
struct ShiftOpeningSetup {
    bool interStorePayments = false;  // companias.cia_pago_intertienda 'S': the division may stay empty
    DrawerParameters parameters;
    QString locationDivision;  // the current location's division
    QString division;          // proposed: the location's division, unless inter-store
    QString location;  // proposed: the current location when drawers balance per location
};

// Reads the company and the CAJ parameters (DrawerBalancingType is set) and proposes
// the division and the location.
ShiftOpeningSetup PrepareShiftOpening(SessionContext ctx);

// The drawer typed, accepted: its name and the opening date (the server's date).
struct OpeningDrawer {
    QString description;
    QDate openingDate;
};

// Leaving the drawer field: the drawer of the current company and location must exist
// and be closed. A drawer that is not closed is refused to everybody but an
// administrator, who is asked whether to open it anyway. Refusals carry the focus
// "editcaj_codigo"; an administrator's No gives no drawer (the cursor goes back).
std::optional<OpeningDrawer> AcceptOpeningDrawer(SessionContext ctx, const QString& code);

// Leaving the cashier field: the user must exist and may work at the typed location
// (the current one when none is typed). An empty field passes.
void AcceptOpeningCashier(SessionContext ctx, const QString& user, const QString& location);

// The currency typed in the float grid exists (monedas).
bool OpeningCurrencyExists(SessionContext ctx, const QString& currency);

// One row of the float grid.
struct ShiftFloat {
    QString mon_codigo;
    Money amount;
};

// What "Abrir" reads from the window.
struct ShiftOpening {
    QString caj_codigo;
    QString usr_codigo;  // the cashier who will hold the drawer
    QString shiftDigit;  // as typed, "1" to "9"
    QString div_codigo;
    QString loc_codigo;  // may stay empty
    QDate openingDate;   // null when no drawer was accepted
    QString openingTime; // "hhmm", set when the shift is opened
    QList<ShiftFloat> floats;
};

// The shift code of the opening: the digit with the opening date's day when the
// parameters ask for it. The digit must be valid and the date set.
QString OpeningShiftCode(const ShiftOpening& opening, bool dayInShiftCode);

// The shift row that the opening would repeat: same company, division and location
// (each only when typed), cashier, drawer, shift code, first currency and opening
// date. No row when there is none.
std::optional<Row> CajaAbierta(SessionContext ctx, const ShiftOpening& opening, const QString& shiftCode);

// "Abrir": the checks, the attempt's audit row, the duplicate check, the two
// questions, then the transaction that writes the shift. Questions come first; the
// transaction is the opening's own (refused while another one is open on the
// connection). Inside it the duplicate check runs again and the shift's key refuses
// a second workstation opening the same shift at the same moment, with the same
// message. The opening time is taken from `now`. Returns false when a question was
// answered No; refusals are thrown.
bool OpenShift(SessionContext ctx, ShiftOpening& opening, const ShiftOpeningSetup& setup, const QTime& now);

}  // namespace quorbit
