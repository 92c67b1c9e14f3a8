#pragma once

#include "session/DataModule.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace quorbit {

class Prompt;
class WindowRegistry;

// The program's start, in its fixed order: the data module, the windows of every
// screen library registered in the application's registry, the main window, then
// the shared dialogs (created hidden, each once, when their library registered them).
class ProgramStartup {
public:
    ProgramStartup(Session& session, Prompt& prompt, StartupFolders folders, WindowRegistry& registry);
    ~ProgramStartup();

    // The shared dialogs, in the order they are created.
    static const QStringList& SharedDialogClasses();

    // Runs the steps; false when the program must end (the message has been shown).
    bool run();

    // Creates the main window; the default makes a TFMenuPrincipal.
    std::function<QWidget*(Tfdatamodulo&)> createMainWindow;

    Tfdatamodulo& dataModule() { return *m_dm; }
    QWidget* mainWindow() const { return m_mainWindow; }
    const QList<QPointer<QWidget>>& sharedDialogs() const { return m_dialogs; }
    // The names of the steps in the order they ran.
    const QStringList& steps() const { return m_steps; }

private:
    Session& m_session;
    Prompt& m_prompt;
    StartupFolders m_folders;
    WindowRegistry& m_registry;
    std::unique_ptr<Tfdatamodulo> m_dm;
    QWidget* m_mainWindow = nullptr;
    QList<QPointer<QWidget>> m_dialogs;
    QStringList m_steps;
};

}  // namespace quorbit
