#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// The approval and annulment actions of the request windows: `check` (a refusal of a
// form that shows nothing to act on is shown before anything is asked), two questions
// ("Desea <word> <subject> ?", then "Está seguro(a) de <word> <subject> ?"; No to
// either does nothing), the action, which writes in its own transaction and returns its success
// text (a failure is shown after the rollback as "Proceso cancelado debido al
// siguiente error: " and its text), `done` (the window shows the stored row again),
// and the success text in the system message window, in front and titled as
// information. Returns the success text, empty
// when nothing was done.
QString RunConfirmedAction(Tfdatamodulo& dm, const WindowRegistry* registry, QWidget* from, const QString& word,
                           const QString& subject, const std::function<void()>& check,
                           const std::function<QString()>& action,
                           const std::function<void()>& done);

}  // namespace quorbit
