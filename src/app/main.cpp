#include "platform/Paths.h"
#include "platform/ui/MessageBoxPrompt.h"
#include "platform/ui/Translations.h"
#include "session/Session.h"
#include "session/Startup.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorbit"));
    // Qt's own texts (the buttons of message boxes and the like) in Spanish, as the
    // program's own.
    quorbit::InstallQtSpanishTranslations(app);

    quorbit::Session session;
    quorbit::MessageBoxPrompt prompt;
    quorbit::ProgramStartup startup(session, prompt, {quorbit::ProgramFolder(), quorbit::FixedFolder()});
    if (!startup.run())
        return 1;
    if (QWidget* window = startup.mainWindow())
        window->show();
    return app.exec();
}
