#pragma once

#include "cash/DrawerBalancing.h"
#include "cash/DrawerShift.h"
#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// The partial close of a drawer: the drawer is closed and its cashier's open
// movements with it, while the shift rows stay open to be counted and closed later.
// It is refused where drawers balance per location.

// What the partial-close window sets up when it is created.
struct PartialCloseSetup {
    DrawerParameters parameters;
    QString division;  // the current location's division
};

// Reads the CAJ parameters (DrawerBalancingType is set) and the location's division.
PartialCloseSetup PreparePartialClose(SessionContext ctx);

// One class of document type (tdo_tipo) and the sum of a currency's open movements of it.
struct MovementClassTotal {
    QString mon_codigo;
    QString tdo_tipo;
    Money amount;
};

// One row of the summary grid.
struct PartialCloseCurrency {
    QString mon_codigo;
    Money balanceInicial;
    Money ingresos;              // what came in, as the report by shift counts it
    Money egresos;               // what left the drawer (returns, notes, disbursements)
    std::optional<Money> total;  // none when the cashier has no open movement
};

// The summary of a currency: its opening balance with the income and outgo of the
// cashier's open movements, signed as the report by shift signs them (DrawerFlow), so
// that the total is the drawer's figure in that report; classes that neither come in
// nor leave count in neither.
PartialCloseCurrency SummarizeOpenMovements(const QString& currency, const Money& openingBalance,
                                            const QList<MovementClassTotal>& totals);

// The drawer's latest shift and its summary.
struct PartialCloseShift {
    QString description;  // the drawer's name
    QString usr_codigo;
    QDate startDate;
    QString startTime;
    QDate endDate;       // the start when the cashier has no open movement, else none
    QString endTime;
    PartialCloseCurrency summary;
};

// Leaving the drawer field: the drawer of the current company and location must be
// open, and have a shift row of the division at the current location (the latest
// one is shown). Refusals carry the focus "editcaj_codigo".
PartialCloseShift ShowLatestShift(SessionContext ctx, const QString& drawer, const QString& division);

// Leaving the user field: the user exists, may work at the current location and
// holds no open shift of the older shift table. An empty field passes.
void AcceptPartialCloseUser(SessionContext ctx, const QString& user);

// What "Cerrar" reads from the window.
struct PartialCloseRequest {
    QString caj_codigo;
    QString usr_codigo;  // the cashier of the shift shown
    QString div_codigo;
    QString loc_codigo;  // may stay empty
    QDate startDate;
    QDateTime closedAt;  // set by the close: the workstation's clock
};

// "Cerrar": the checks and questions (a drawer with no shift row of the division at the
// location is refused, naming it, before anything is asked or written), then one transaction of its own (refused while
// another is open) with an audit row before and after: the drawer closed (its shift
// code kept), the cashier's movements of the drawer that are not voided closed, the
// cashier's drawer emptied. False when a question was answered No.
bool ClosePartially(SessionContext ctx, PartialCloseRequest& request, const QDateTime& now);

}  // namespace quorbit
