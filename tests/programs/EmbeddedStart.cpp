// Starts the program's data module on the embedded database of a folder, as the
// program does at start-up, for the tests that start several copies at once, stop
// one midway, or start one as a user who may not write there.
//
//   quorbit_embedded_start start <program folder> <fixed folder> <tag>
//       Runs the data module's start; when it succeeds, writes one audit row whose
//       process is <tag>. Prints every message shown, one per line. Exit code 0 when
//       the start succeeded, 2 when it failed (its message printed).
//   quorbit_embedded_start stop-after <fixed folder> <step>
//       Opens the embedded database and, if this start creates it, kills itself
//       (SIGKILL) right after creation step <step> (1 to 6).
//
// With QUORBIT_TEST_UNPRIVILEGED=1 a copy run by root first becomes user and group
// 65534 (nobody), so that the permissions of files and folders apply to it.

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"
#include "session/EmbeddedDatabase.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <grp.h>
#include <unistd.h>

using namespace quorbit;

namespace {

bool becomeUnprivileged()
{
    if (qEnvironmentVariable("QUORBIT_TEST_UNPRIVILEGED") != QLatin1String("1") || ::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

int start(const QString& programFolder, const QString& fixedFolder, const QString& tag)
{
    Session session;
    ScriptedPrompt prompt;
    Tfdatamodulo dm(session, prompt);
    const bool ok = dm.DataModuleCreate({programFolder, fixedFolder});
    if (ok)
        dm.db().execute(QStringLiteral("INSERT INTO proceso_ejecutado (proceso, cia_codigo, numero) VALUES (?, ?, ?)"),
                        {tag, session.CurrentCompany, 1});
    QTextStream out(stdout);
    for (const QString& text : prompt.shown)
        out << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
    return ok ? 0 : 2;
}

int stopAfter(const QString& fixedFolder, int stopStep)
{
    EmbeddedDatabaseOptions options;
    options.afterStep = [stopStep](EmbeddedCreationStep step) {
        if (static_cast<int>(step) == stopStep)
            ::kill(::getpid(), SIGKILL);
    };
    Database db;
    OpenEmbeddedDatabase(db, fixedFolder, options);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!becomeUnprivileged()) {
        std::perror("setuid");
        return 4;
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 5 && args[1] == QLatin1String("start"))
            return start(args[2], args[3], args[4]);
        if (args.size() == 4 && args[1] == QLatin1String("stop-after"))
            return stopAfter(args[2], args[3].toInt());
    } catch (const UserError& e) {
        QTextStream(stdout) << e.text() << '\n';
        return 3;
    }
    std::fputs("usage: quorbit_embedded_start start <program folder> <fixed folder> <tag>\n"
               "       quorbit_embedded_start stop-after <fixed folder> <step>\n",
               stderr);
    return 1;
}
