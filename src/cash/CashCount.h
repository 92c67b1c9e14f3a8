#pragma once

#include "cash/DrawerShift.h"
#include "platform/Money.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace quorbit {

// Counting and closing a drawer shift: the cash counted by denomination and the other
// amounts typed are saved on the shift row (cuadre_caja_moneda) and in the count row
// (cuadre_caja_detalle_efectivo); the close marks the drawer, the shift's movements
// and its rows closed.

// The notes and coins counted, largest first; the count row has a "cantidad_" and a
// "total_" column for each.
const QList<int>& CashDenominations();

// What the cash-count window sets up when it is created.
struct CashCountSetup {
    bool interStorePayments = false;  // companias.cia_pago_intertienda 'S': the division may stay empty
    DrawerParameters parameters;
    QString locationDivision;  // the current location's division
    QString division;          // proposed: the location's division, unless inter-store
    QStringList locations;     // proposed: the current location when drawers balance per location
    QString userDrawer;        // the logged-in user's drawer (usuarios.caj_codigo)
    bool mayClose = false;     // the logged-in user's usr_cerrar_caja is 's' in any case
};

CashCountSetup PrepareCashCount(SessionContext ctx);

// The shift the window names.
struct CashCountCriteria {
    QString caj_codigo;
    QString turno;         // the shift code
    QString currentShift;  // the drawer's caj_turno as read when the drawer was left
    QString usr_codigo;    // may stay empty: the logged-in user's count and shift rows
    QString mon_codigo;
    QString fechaDesde;    // "D. Fecha", dd/mm/yyyy: the shift's opening date
    QString fechaHasta;    // "H. Fecha", dd/mm/yyyy: the closing date
    QString div_codigo;
    QString locationText;  // the location list as typed, one code per line

    // The non-blank lines of the location list.
    QStringList locations() const;
    // The typed user, else the logged-in one.
    QString countUser(const Session& session) const;
};

// A condition on a location column, with its values bound.
struct SqlCondition {
    QString sql;  // " AND ..." or empty
    QVariantList params;
};

// The rows at one of the listed locations; with no list, at a location of the company
// and division when a division is given (and `divisionLocations`); else no condition.
SqlCondition LocationCondition(const QString& column, const QStringList& locations, const QString& company,
                               const QString& division, bool divisionLocations);

// The drawer typed, as the count reads it.
struct CountDrawer {
    QString description;
    QString currentShift;  // caj_turno
    bool open = false;     // caj_estado 'A'
};

// The drawer of the current company and location; "Caja no encontrada." when missing.
CountDrawer AcceptCountDrawer(SessionContext ctx, const QString& code);

// The latest open shift row of the criteria (company, division, location list,
// drawer, shift code when typed, currency); none when there is none.
std::optional<Row> ShowInfoCaja(SessionContext ctx, const CashCountCriteria& criteria);

// Whether the shift row of the criteria (the location list's first line only) is closed.
bool turnocerrado(SessionContext ctx, CashCountCriteria& criteria);

// The shift row with the company's, the user's and the location's names; none when
// no row matches.
std::optional<Row> openQryDatos(SessionContext ctx, const CashCountCriteria& criteria);

// The count row of the shift for the count's user; none when it was never saved.
std::optional<Row> openqrycuadrecajadetalleefectivo(SessionContext ctx, const CashCountCriteria& criteria);

// What the count fields hold, as typed.
struct CashCount {
    QStringList quantities;  // per denomination, in CashDenominations() order
    QString tarjeta;
    QString cheque;
    QString transferencia;
    QString otros;
    QString totalUs;
    QString totalEu;
};

// The amounts of a count, each read from its typed text with two decimals.
struct CashCountAmounts {
    QList<double> quantities;
    QList<Money> rowTotals;  // quantity x denomination
    Money efectivo;          // the sum of the row totals
    Money tarjeta, cheque, transferencia, otros;
    Money total;             // efectivo + tarjeta + transferencia + cheque + otros
    Money totalUs, totalEu;
};

// An amount typed in a count field (blank: 0), to cents.
Money CountAmount(const QString& typed);
// The row total of a quantity typed for a denomination.
Money DenominationTotal(const QString& typedQuantity, int denomination);
CashCountAmounts CashCountTotals(const CashCount& count);

// "Grabar": the checks and questions, then one transaction of its own (refused while
// another is open) that replaces the count row and writes the totals on the one open
// shift row of the criteria; no row or several are refused. An empty "H. Fecha" is
// given the server's date. False when a question was answered No.
bool SaveCashCount(SessionContext ctx, CashCountCriteria& criteria, const CashCount& count,
                   const CashCountSetup& setup);

// "Cerrar": the right, the checks and the questions, then one transaction of its own
// (refused while another is open) that closes the drawer (when the shift is its
// current one), every movement of the shift that is not voided (whatever its date) and
// the shift rows, with an audit row before and after. False when a question was answered No.
bool CloseCashShift(SessionContext ctx, const CashCountCriteria& criteria, const CashCountSetup& setup);

// The open shift rows of the company (with the user's name), of the drawer and the
// user when given and opened on or after `from` when valid, latest first.
// "STOP!!! No hay turnos abiertos en esta caja." when there is none.
QList<Row> OpenShiftList(SessionContext ctx, const QString& drawer, const QString& user, const QDate& from);

}  // namespace quorbit
