#pragma once

#include <QString>

namespace quorbit {

class Database;

// Adds the help-catalogue row (ayuda) of a window the first time its name is seen.
// Shows nothing: a failure is only logged (qWarning); inside a caller's transaction it touches only its own
// savepoint, so a failure here leaves the caller's work intact.
void RegisterHelpEntry(Database& db, const QString& componentName, const QString& caption);

}  // namespace quorbit
