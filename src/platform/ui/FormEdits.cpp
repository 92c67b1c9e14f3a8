/*
 * Builds the widgets that windows assemble their screens from. The edits and radio groups are
 * created under the parent given, while a scrolled page comes back without one and belongs to the
 * caller until it is placed.
 */
#include "platform/ui/FormEdits.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorbit {

QLineEdit* NewFormEdit(QWidget* parent, const QString& name, bool input)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setProperty("tag", input ? 99 : 0);
    if (!input)
        SetShownOnly(field, true);
    return field;
}

void SetShownOnly(QLineEdit* field, bool shownOnly)
{
    field->setReadOnly(shownOnly);
    field->setFocusPolicy(shownOnly ? Qt::ClickFocus : Qt::StrongFocus);
}

QScrollArea* NewScrolledPage(QWidget* page)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(page);
    return area;
}

QGroupBox* NewRadioGroup(QWidget* owner, const QString& name, const QString& caption, const QStringList& items,
                         int checked, QButtonGroup*& group)
{
    auto* box = new QGroupBox(caption, owner);
    box->setObjectName(name);
    group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items.at(i), box);
        item->setObjectName(name + QString::number(i));
        // The explicit id keeps button ids equal to item indexes, which the lookup of `checked`
        // below relies on.
        group->addButton(item, i);
        layout->addWidget(item);
    }
    // An index without a button, such as -1, or 3 among three items, gives null here and leaves
    // the group unchecked.
    if (QAbstractButton* first = group->button(checked))
        first->setChecked(true);
    return box;
}

}  // namespace quorbit
