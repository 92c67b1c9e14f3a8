#pragma once

#include "platform/Prompt.h"
#include "session/HelpCatalogue.h"

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QMdiArea;
class QPlainTextEdit;

namespace quorbit {

class Database;
class Tfdatamodulo;
class WindowRegistry;
struct Session;

// Opens the business window of that class (from the window registry) as a child of
// the MDI area, or brings the open one to the front un-minimised; records
// CurrentFormName and writes the help-catalogue row the first time. Returns the
// window, or nullptr when no window of that class is registered.
QWidget* ShowChildForm(Tfdatamodulo& dm, const WindowRegistry& registry, QMdiArea* area, const QString& windowClass);

// Opens the registered window of that class from a business window: as a child of
// the MDI area that holds `from` (ShowChildForm), or on its own when `from` stands
// outside one. A class that is not registered says "Opción no disponible.". Returns
// the window, or nullptr.
QWidget* OpenRelatedWindow(Tfdatamodulo& dm, const WindowRegistry& registry, QWidget* from,
                           const QString& windowClass);

// Puts the text into SystemMessageText and shows the system message window "Tfmensage":
// through the registry beside `from` (OpenRelatedWindow), or, without a registry, as a
// window of its own; either way in front of `from` and active. `kind` titles it: "Stop"
// in red for a refusal, "Información" for the news that something was done.
void ShowSystemMessage(Tfdatamodulo& dm, const WindowRegistry* registry, QWidget* from, const QString& text,
                       Prompt::Kind kind = Prompt::Kind::Error);

// Closes the active child window; false when none was open (the caller then closes
// the main window).
bool CloseActiveWindow(QMdiArea* area);

// Closes a business window from inside it (its own "Salir" or "Aceptar"): through
// its MDI frame when it has one, so the frame goes with it.
void CloseChildWindow(QWidget* window);

// A window that has closed itself but is not yet released: ShowChildForm no longer
// brings it back, and opens a new window of its class instead.
void ForgetChildWindowClass(QWidget* window);

// Calls `activated` each time the window becomes the active one, inside an MDI frame
// (whose frame receives the activation) or on its own.
void CallOnActivation(QWidget* window, const std::function<void()>& activated);

// "Mensage del Sistema": shows SystemMessageText each time it is activated;
// "Aceptar" closes it, and closing clears SystemMessageText.
class Tfmensage : public QWidget {
    Q_OBJECT
public:
    explicit Tfmensage(Session& session, QWidget* parent = nullptr);
    void FormActivate();
    QString shownText() const;
    // The heading: "Stop" in red (a refusal, the default) or "Información".
    void setKind(Prompt::Kind kind);
    QString heading() const;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    Session& m_session;
    QPlainTextEdit* m_text;
    QLabel* m_heading;
};

// Registers the windows of this library that ShowChildForm opens by class name.
void RegisterSessionWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
