#pragma once

#include <QSqlError>
#include <QString>

namespace quorbit {

// A driver's message as the user sees it: without the statement's text or the values
// bound to it (the whole text goes to the log when something was left out).
QString ShownDatabaseText(const QString& driverText);
// The same for a Qt SQL error: the database's text, else the driver's.
QString ShownDatabaseError(const QSqlError& error);

}  // namespace quorbit
