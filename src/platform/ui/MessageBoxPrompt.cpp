/*
 * Puts the program's questions and messages on screen as modal boxes over the active window, or
 * without a parent when no window is active. Each call returns only after the user has answered.
 */
#include "platform/ui/MessageBoxPrompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace quorbit {

void MessageBoxPrompt::message(const QString& text, Kind kind)
{
    QWidget* parent = QApplication::activeWindow();
    switch (kind) {
    case Kind::Information:
        QMessageBox::information(parent, QApplication::applicationName(), text);
        break;
    case Kind::Warning:
        QMessageBox::warning(parent, QApplication::applicationName(), text);
        break;
    case Kind::Error:
        QMessageBox::critical(parent, QApplication::applicationName(), text);
        break;
    }
}

bool MessageBoxPrompt::confirm(const QString& text)
{
    // No is the default button, so an Enter pressed without reading does not confirm; only an
    // explicit Yes gives true.
    return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("Confirmación"), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

bool MessageBoxPrompt::askText(const QString& text, QString& value, bool secret)
{
    bool ok = false;
    const QString typed = QInputDialog::getText(QApplication::activeWindow(),
                                                QApplication::applicationName(), text,
                                                secret ? QLineEdit::Password : QLineEdit::Normal,
                                                value, &ok);
    // `value` is both the text offered at first and the result: Cancel leaves it untouched, while
    // OK on an emptied field returns true with empty text.
    if (ok)
        value = typed;
    return ok;
}

}  // namespace quorbit
