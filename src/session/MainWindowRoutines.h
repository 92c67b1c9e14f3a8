#pragma once

#include "session/SessionContext.h"

#include <QString>
#include <optional>

namespace quorbit {

class Tfdatamodulo;

// Days until the digital certificate of the division expires: the first location
// (by code) of the current company in that division with a certificate file; 31 when
// there is none or its expiry date is not set.
int LoadCertificateDaysLeft(SessionContext ctx, const QString& division);
QString CertificateWarningText(int daysLeft);
extern const char* const kCertificateExpiredText;

// The certificate check of the invoicing items: the warning at 30 days or less; at
// 0 days or less the refusal, which aborts silently.
void RequireValidCertificate(SessionContext ctx);

// Refuses (silently aborting) while a FISCAL or NOFISCAL location of the current
// company has no RNC.
void RequireLocationRnc(SessionContext ctx);

// True when the company has an active customer note related to that date.
bool CustomerNotesDue(SessionContext ctx, const QString& serverDate);

// The banner text: the vendor's global messages (only when the vendor database is
// available) and the database's own active messages for everyone or for the user.
QString LoadStartupMessages(Tfdatamodulo& dm);

// The division's late-fee settings of the location into the session (0 when none).
void LoadDivisionLateFee(SessionContext ctx, const QString& company, const QString& location);

// The invoicing parameters ("FAC") into the session values the windows read.
void ReadInvoicingParameters(SessionContext ctx);

// What the main window takes from its user's row at every activation: whether it
// shows the operations-access panel (usr_accesos_operaciones) and whether the user
// sees costs (usr_ver_costo), each "S" exactly.
struct MainWindowUserFlags {
    bool operationsAccess = false;
    bool seesCost = false;
};
// Nothing when there is no such user.
std::optional<MainWindowUserFlags> ReadMainWindowUserFlags(SessionContext ctx, const QString& user);

}  // namespace quorbit
