#pragma once

#include "session/DataModule.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <thread>

class QWidget;

namespace quorbit {

class FirstWindowWatch;
class Prompt;
class WindowRegistry;

// The program's start, in its fixed order: the data module, the windows of every
// screen library registered in the application's registry, the main window, then
// the shared dialogs (created hidden, each once, when their library registered them).
// Once the first window has been shown, a new embedded database's sample certificate
// is made on a thread of its own (a signing that comes first makes it itself).
class ProgramStartup {
public:
    ProgramStartup(Session& session, Prompt& prompt, StartupFolders folders, WindowRegistry& registry);
    ~ProgramStartup();

    // The shared dialogs, in the order they are created.
    static const QStringList& SharedDialogClasses();

    // Runs the steps; false when the program must end (the message has been shown).
    bool run();

    // Called on the event loop once the first window has been shown and painted, after
    // the sample certificate's making has started (the program's hidden way to end
    // there, for measuring its start).
    std::function<void()> afterFirstWindow;

    // Waits for the sample certificate started after the first window, if any.
    void waitForSampleCertificate();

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
    std::unique_ptr<FirstWindowWatch> m_firstWindow;
    std::thread m_sampleCertificate;
};

}  // namespace quorbit
