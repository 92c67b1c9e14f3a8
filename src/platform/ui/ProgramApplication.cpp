/*
 * Catches what escapes an event handler, turns it into text, and hands it to the log, the prompt
 * and the exceptionCaught callback, in that order. The event then counts as not handled.
 */
#include "platform/ui/ProgramApplication.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"

#include <QEvent>
#include <exception>

namespace quorbit {

namespace {

// Rethrows the stored exception to sort it by type. The program's own types are caught ahead of
// std::exception so that their own text is used.
QString ExceptionText(const std::exception_ptr& caught)
{
    try {
        std::rethrow_exception(caught);
    } catch (const Refusal& e) {
        return e.text();
    } catch (const UserError& e) {
        return e.text();
    } catch (const SilentAbort&) {
        return QStringLiteral("(silent abort)");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("(unknown exception)");
    }
}

}  // namespace

ProgramApplication::ProgramApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool ProgramApplication::notify(QObject* receiver, QEvent* event)
{
    // Taken first: the handler may have deleted the receiver before it threw.
    const char* receiverClass = receiver ? receiver->metaObject()->className() : "";
    const int eventType = event ? int(event->type()) : 0;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::exception_ptr caught = std::current_exception();
        const QString text = ExceptionText(caught);
        qCritical("Exception left the handler of event %d of a %s: %s", eventType, receiverClass,
                  qUtf8Printable(text));
        // Rethrown inside RunAction, the exception is treated as if an action had thrown it, so it
        // needs no display rules of its own here.
        if (m_prompt)
            RunAction(*m_prompt, [&caught] { std::rethrow_exception(caught); });
        if (exceptionCaught)
            exceptionCaught(text);
    }
    return false;
}

}  // namespace quorbit
