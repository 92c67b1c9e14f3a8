/*
 * Puts an edit's text in upper case as the user types; the handler's own setText emits no
 * textEdited, so it does not call itself again.
 */
#include "platform/ui/UpperCaseEdit.h"

#include <QLineEdit>

namespace quorbit {

void MakeUpperCase(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
        const QString upper = typed.toUpper();
        if (upper == typed)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

}  // namespace quorbit
