#pragma once

class QWidget;

namespace quorbit {

// The main window turns Enter into Tab in every plain edit, so that Enter walks a
// screen's fields. A dialog that gives Enter its own meaning in its edits (the login:
// Enter in the password accepts) marks itself here and keeps its Enter.
void KeepOwnEnterKey(QWidget* window);

// Whether the window of the widget was marked by KeepOwnEnterKey.
bool KeepsOwnEnterKey(const QWidget* widget);

}  // namespace quorbit
