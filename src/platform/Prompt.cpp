#include "platform/Prompt.h"

#include "platform/Errors.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace quorbit {

void Prompt::refuse(const QString& text)
{
    message(text, Kind::Warning);
    throw SilentAbort();
}

void Prompt::showFailure(const QString& errorText)
{
    message(QStringLiteral("Proceso Cancelado debido al siguiente error:"), Kind::Error);
    message(errorText, Kind::Error);
}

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
    if (ok)
        value = typed;
    return ok;
}

void ScriptedPrompt::message(const QString& text, Kind)
{
    shown << text;
}

bool ScriptedPrompt::confirm(const QString& text)
{
    shown << text;
    questions << text;
    if (m_answers.empty())
        throw std::logic_error("unexpected question: " + text.toStdString());
    const bool answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

bool ScriptedPrompt::askText(const QString& text, QString& value, bool)
{
    shown << text;
    questions << text;
    if (m_texts.empty())
        return false;
    value = m_texts.front();
    m_texts.pop_front();
    return true;
}

bool ScriptedPrompt::contains(const QString& part) const
{
    for (const QString& s : shown)
        if (s.contains(part))
            return true;
    return false;
}

}  // namespace quorbit
