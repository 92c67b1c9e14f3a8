#include "platform/ui/FormEdits.h"

#include <QLineEdit>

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

}  // namespace quorbit
