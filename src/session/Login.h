#pragma once

#include <QString>

class QWidget;

namespace quorbit {

class Tfdatamodulo;

// The start-up login. When the usuarios table has no user yet, first asks the
// person at the keyboard to create the administrator. True when a user was
// accepted; false when the program must end (cancelled, or refused five times).
bool RunStartupLogin(Tfdatamodulo& dm, QWidget* parent);

// Supervisor approval of one step: asks for a user code and password and returns
// whether that user is active, gives the right password and holds the right (a
// usr_ column of usuarios equal to 'S'). Never changes any session value.
bool AuthoriseRight(Tfdatamodulo& dm, const QString& rightColumn, QWidget* parent);

// The company/location selection (and the inventory-type one when the company has
// two or more types). True on OK; Cancel puts back the company and location that
// were current before.
bool SelectCompanyAndLocation(Tfdatamodulo& dm, QWidget* parent);
bool SelectInventoryType(Tfdatamodulo& dm, QWidget* parent);

}  // namespace quorbit
