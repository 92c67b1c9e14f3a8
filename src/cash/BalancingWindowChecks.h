#pragma once

#include "session/SessionContext.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quorbit {

// The field checks and the set-up of the two drawer balancing windows.

// What the report by shift sets up when it is created.
struct ShiftBalancingSetup {
    bool creditInvoices = false;  // CAJ parameter par_show_ftcredito 'S'
    bool interStorePayments = false;  // companias.cia_pago_intertienda 'S'
    QString division;  // proposed: the current location's, unless the company takes inter-store payments
};

ShiftBalancingSetup PrepareShiftBalancing(SessionContext ctx);

// The description of the division of the current company; nothing when it does not exist.
std::optional<QString> BalancingDivision(SessionContext ctx, const QString& code);

// What leaving the drawer field of the report by shift fills in.
struct ShiftReportDrawer {
    QString description;
    bool open = false;  // caj_estado 'A'; a closed drawer is still taken, with a warning
    QString shift;      // caj_turno
    QString user;       // the cashier of its first open movement; empty when none or when a user was typed
};

// The drawer at the current location; "Caja no encontrada." (focus on the drawer)
// when it does not exist. With no user typed, the cashier of the first open movement
// of the drawers (the drawer and `otherDrawers`) at the locations (or the division's).
ShiftReportDrawer CheckShiftReportDrawer(SessionContext ctx, const QString& code, const QStringList& otherDrawers,
                                         const QStringList& locations, const QString& division,
                                         const QString& typedUser);

// Leaving the drawer field of the report by document type: the drawer at the current
// location must exist ("Caja no encontrada."), be open ("Esta caja no está abierta!!!")
// and have open movements ("No se encontraron registros."); each refusal puts the
// cursor back on the drawer. Returns the drawer's name and the cashier of its first
// open movement.
struct DocumentTypeReportDrawer {
    QString description;
    QString user;
};
DocumentTypeReportDrawer CheckDocumentTypeReportDrawer(SessionContext ctx, const QString& code);

}  // namespace quorbit
