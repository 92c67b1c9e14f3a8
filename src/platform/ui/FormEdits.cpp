#include "platform/ui/FormEdits.h"

#include <QLineEdit>
#include <QScrollArea>

namespace quorbit {

QLineEdit* NewFormEdit(QWidget* parent, const QString& name, bool input)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setProperty("tag", input ? 99 : 0);
    if (!input) {
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::ClickFocus);
    }
    return field;
}

QScrollArea* NewScrolledPage(QWidget* page)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(page);
    return area;
}

}  // namespace quorbit
