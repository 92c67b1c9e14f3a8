#include "app/LoadedLibraries.h"
#include "app/Startup.h"
#include "platform/Paths.h"
#include "platform/ui/MessageBoxPrompt.h"
#include "platform/ui/ProgramApplication.h"
#include "platform/ui/Translations.h"
#include "platform/ui/WindowRegistry.h"
#include "session/Session.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // The prompt outlives the application object, which shows through it an exception
    // that a handler let out.
    quorbit::MessageBoxPrompt prompt;
    quorbit::ProgramApplication app(argc, argv);
    app.setPrompt(&prompt);
    QApplication::setApplicationName(QStringLiteral("Quorbit"));
    // Qt's own texts (the buttons of message boxes and the like) in Spanish, as the
    // program's own.
    quorbit::InstallQtSpanishTranslations(app);

    quorbit::Session session;
    quorbit::WindowRegistry registry;
    quorbit::ProgramStartup startup(session, prompt, {quorbit::ProgramFolder(), quorbit::FixedFolder()}, registry);
    // Ends the program as soon as its first window has been shown: how bench/start
    // measures the start. Only this variable asks for it; "libraries" first prints
    // how many shared libraries were loaded by then, and their names, one a line.
    if (qEnvironmentVariableIsSet("QUORBIT_EXIT_AT_FIRST_WINDOW")) {
        const bool countLibraries = qEnvironmentVariable("QUORBIT_EXIT_AT_FIRST_WINDOW") == QLatin1String("libraries");
        startup.afterFirstWindow = [countLibraries] {
            if (countLibraries)
                quorbit::PrintLoadedSharedLibraries();
            std::fflush(nullptr);
            std::_Exit(0);
        };
    }
    if (!startup.run())
        return 1;
    if (QWidget* window = startup.mainWindow())
        window->show();
    return app.exec();
}
