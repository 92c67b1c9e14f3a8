#pragma once

#include "session/SessionContext.h"

#include <QDate>
#include <QString>
#include <optional>

namespace quorbit {

class Database;

// The life of a cash drawer's shift, kept in four places: the drawer (caja), one row
// per opened shift and currency (cuadre_caja_moneda), the movements the documents of
// the shift write (cuadre_caja_detalle) and the drawer the cashier holds
// (usuarios.caj_codigo).

// States of a drawer (caj_estado), a shift (cca_estado) and a movement (ccd_estado).
inline QString DrawerOpenState() { return QStringLiteral("A"); }
inline QString DrawerClosedState() { return QStringLiteral("C"); }
// A voided movement: no close and no report changes it.
inline QString MovementVoidedState() { return QStringLiteral("R"); }

// A drawer as it stands now: whether it is open and its shift code; none when there is
// no such drawer. The row is read with a lock held to the end of the caller's
// transaction (on SQLite, the write lock), so that a save and a close of the drawer
// never cross: a close waits for a save that has read the drawer, and a save that
// comes after a close sees the drawer closed. Saves take a customer's lock before the
// drawer's; the closes take drawers' locks only.
struct DrawerNow {
    bool open = false;
    QString shift;
};
std::optional<DrawerNow> LockDrawerNow(Database& db, const QString& company, const QString& location,
                                       const QString& drawer);

// The code of the drawer's open shift (a drawer of the current company and location),
// read with the lock of LockDrawerNow inside the caller's transaction, so that a
// document's movement goes into an open shift only. Refusals, with the cursor in the
// drawer box and the drawer named: "Caja no encontrada. (caja 01)" and "Esta caja no
// está abierta!!! (caja 01)".
QString DrawerShiftOpenNow(SessionContext ctx, const QString& drawer);
QString DrawerShiftOpenNow(Database& db, const QString& company, const QString& location, const QString& drawer);

enum class DrawerStep {
    Open,           // a shift is opened on a closed drawer
    DocumentSaved,  // a document of the shift moves cash
    CountSaved,     // the cash count is saved
    PartialClose,   // the drawer is closed, its shift stays open
    ShiftClose,     // the shift is counted and closed
};

// What happens to the cashier's drawer (usuarios.caj_codigo) at a step.
enum class CashierDrawer { Kept, Given, Emptied };

// What a step requires and writes. An empty state is neither required nor written.
struct DrawerStepEffect {
    QString requiredDrawerState;  // caj_estado the step needs (administrators may open any)
    QString drawerState;          // caj_estado written
    QString shiftState;           // cca_estado written
    QString movementState;        // ccd_estado written (never over a voided movement)
    CashierDrawer cashierDrawer = CashierDrawer::Kept;
};

DrawerStepEffect DrawerStepEffectOf(DrawerStep step);

// The shift code stored in caj_turno, cca_turno, ccd_turno and turno: the shift digit,
// followed by the opening date's day of the month as two digits ("dd") when the CAJ
// parameter par_dia_turno is 'S' (shift 2 opened on the 7th is "207").
QString DrawerShiftCode(int digit, const QDate& openingDate, bool dayInShiftCode);

// The shift digit typed: one character, 1 to 9 (blanks around it ignored). Anything
// else ("0", "10", "01", a letter) is refused with
// "STOP!!! Este turno no es válido. Debe estar entre 1 y 9".
int ShiftDigit(const QString& typed);

// Whether drawers balance per location: the balancing type is "localidad" in any case.
bool BalancesPerLocation(const QString& balancingType);

// The CAJ parameters a drawer window reads when it is created.
struct DrawerParameters {
    bool dayInShiftCode = false;  // par_dia_turno 'S'
    QString balancingType;        // par_tipo_cuadre
};

// Reads the current company's CAJ parameters (none: the defaults) and copies the
// balancing type into the session's DrawerBalancingType, as every drawer window does
// when it is created.
DrawerParameters LoadDrawerParameters(SessionContext ctx);

}  // namespace quorbit
