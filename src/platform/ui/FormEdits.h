#pragma once

#include <QString>

class QLineEdit;
class QScrollArea;
class QWidget;

namespace quorbit {

// A line edit of a business window, named after its control. An input edit takes the
// F5 lookup of the typed code (its "tag" is 99); a shown-only edit is read-only and
// takes the focus only on a click, so that Tab and Enter pass it by.
QLineEdit* NewFormEdit(QWidget* parent, const QString& name, bool input);

// A page of a window's tabs that scrolls rather than squeeze its fields into the
// window's size (no frame, the page as wide as the area).
QScrollArea* NewScrolledPage(QWidget* page);

}  // namespace quorbit
