#pragma once

#include <QString>

namespace quorbit {

class Tfdatamodulo;

// Writes one audit row (proceso_ejecutado). Joins the open transaction of the main
// connection or runs its own; never raises; clears the before/after images and the
// edit-mode word of the session afterwards.
void LogProcess(Tfdatamodulo& dm, const QString& proceso, const QString& tdoCodigo, const QString& numero,
                const QString& comentario, bool notify);

// The database server's date ("dd/mm/yyyy") and time ("hh:mm:ss"), read on every call.
QString ServerDate(Tfdatamodulo& dm);
QString ServerTime(Tfdatamodulo& dm);

}  // namespace quorbit
