#pragma once

#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QScrollArea;
class QWidget;

namespace quorbit {

// A line edit of a business window, named after its control. An input edit takes the
// F5 lookup of the typed code (its "tag" is 99); a shown-only edit is read-only and
// takes the focus only on a click, so that Tab and Enter pass it by.
QLineEdit* NewFormEdit(QWidget* parent, const QString& name, bool input);

// Makes an edit shown-only (read-only, the focus only on a click, so that Tab and
// Enter pass it by) or an input edit again, for boxes that change with the record.
void SetShownOnly(QLineEdit* field, bool shownOnly);

// A page of a window's tabs that scrolls rather than squeeze its fields into the
// window's size (no frame, the page as wide as the area).
QScrollArea* NewScrolledPage(QWidget* page);

// A radio group of a business window: a box named `name` with `caption` as title and
// one radio button per item, one under the other, named `name` followed by its index
// ("rgEstado0"); `group` receives the buttons with their indexes as ids. `checked` is
// the index chosen at first; -1 leaves none chosen.
QGroupBox* NewRadioGroup(QWidget* owner, const QString& name, const QString& caption, const QStringList& items,
                         int checked, QButtonGroup*& group);

}  // namespace quorbit
