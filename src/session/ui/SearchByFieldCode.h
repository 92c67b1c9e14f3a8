#pragma once

#include "session/SessionContext.h"

#include <QString>

class QWidget;

namespace quorbit {

// F5 on a field: looks up the field code's codes in its search window (articles,
// customers, or the generic code/description window), modally, and writes the chosen
// code into the focused control: a line edit gets it as its text, a string grid in
// its current cell; other controls receive nothing. A plain edit searched as
// CLT_CEDULA receives the customer's cédula. Nothing is written when cancelled.
void SearchByFieldCode(SessionContext ctx, QWidget* focused, const QString& fieldCode, QWidget* parent = nullptr);

}  // namespace quorbit
