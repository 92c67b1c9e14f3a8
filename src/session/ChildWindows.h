#pragma once

#include <QString>

class QMdiArea;
class QWidget;

namespace quorbit {

class Tfdatamodulo;

// Opens the business window of that class (from the window registry) as a child of
// the MDI area, or brings the open one to the front un-minimised; records
// CurrentFormName and writes the help-catalogue row the first time. Returns the
// window, or nullptr when no window of that class is registered.
QWidget* ShowChildForm(Tfdatamodulo& dm, QMdiArea* area, const QString& windowClass);

// Closes the active child window; false when none was open (the caller then closes
// the main window).
bool CloseActiveWindow(QMdiArea* area);

}  // namespace quorbit
