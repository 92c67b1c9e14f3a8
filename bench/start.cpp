// The program's start to its first window, against a bare Qt program that shows a
// QDialog (start_bare_dialog, built beside this one), and a first start (a fresh home,
// where the embedded database and its sample are made) against a start in a home made
// before (the warm start):
//
//   build/bench/start [--runs N] [--small] [--program PATH] [--platform offscreen|xcb]
//
// Each run starts a process and times it to its end: the program ends as soon as its
// first window has been shown and painted (QUORBIT_EXIT_AT_FIRST_WINDOW, which only
// the program reads), the bare dialog likewise. The three sides run interleaved (one
// run of each in turn, N times; 30 by default, 5 with --small), with
// QT_QPA_PLATFORM=offscreen and, when DISPLAY is set, xcb as well. Printed: the
// medians, the ratios warm/bare (goal at most 1.3) and first/warm (goal at most 2),
// and how many shared libraries each had loaded at its first window.
//
// The warm home is made once before the runs by a first start, and its sample's
// certificate made there as the program makes it after its first window.

#include "Median.h"

#include "platform/Database.h"
#include "schema/SampleData.h"
#include "session/EmbeddedDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace quorbit;

namespace {

struct Side {
    QString name;
    QString program;
    bool freshHome = false;
    std::vector<double> times;
    int libraries = -1;
};

QProcessEnvironment Environment(const QString& platform, const QString& home, const QString& exitMode)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("QUORBIT_HOME"), home);
    env.insert(QStringLiteral("QUORBIT_EXIT_AT_FIRST_WINDOW"), exitMode);
    return env;
}

// Runs the program to its first window; its wall time in milliseconds, or -1.
double RunOnce(const QString& program, const QProcessEnvironment& env, QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "start: %s did not reach its first window\n", qPrintable(program));
        return -1;
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    if (output)
        *output = process.readAllStandardOutput();
    return ms;
}

// The home of the warm start: made by a first start, its sample certificate made too.
bool PrepareHome(const QString& program, const QString& platform, const QString& home)
{
    if (RunOnce(program, Environment(platform, home, QStringLiteral("1"))) < 0)
        return false;
    Database db;
    OpenEmbeddedDatabase(db, home);
    for (const Row& r : db.rows(QStringLiteral("SELECT rutaynombrecertificado, clavecertificado FROM localidades")))
        MakePendingSampleCertificate(r.text(QStringLiteral("rutaynombrecertificado")),
                                     r.text(QStringLiteral("clavecertificado")));
    return true;
}

bool Measure(const QString& platform, const QString& program, const QString& bareDialog, int runs)
{
    QTemporaryDir warmHome;
    if (!PrepareHome(program, platform, warmHome.path()))
        return false;
    std::vector<Side> sides{{QStringLiteral("bare QDialog"), bareDialog, false, {}, -1},
                            {QStringLiteral("warm start"), program, false, {}, -1},
                            {QStringLiteral("first start"), program, true, {}, -1}};
    // Once before the timed runs: the files in the system's cache, and the counts.
    for (Side& side : sides) {
        QTemporaryDir fresh;
        QByteArray out;
        if (RunOnce(side.program, Environment(platform, side.freshHome ? fresh.path() : warmHome.path(),
                                              QStringLiteral("libraries")),
                    &out) < 0)
            return false;
        side.libraries = out.left(out.indexOf('\n')).toInt();
    }
    for (int i = 0; i < runs; ++i) {
        for (Side& side : sides) {
            QTemporaryDir fresh;
            const double ms = RunOnce(side.program, Environment(platform, side.freshHome ? fresh.path() : warmHome.path(),
                                                                QStringLiteral("1")));
            if (ms < 0)
                return false;
            side.times.push_back(ms);
        }
    }
    const double bare = bench::median(sides[0].times);
    const double warm = bench::median(sides[1].times);
    const double cold = bench::median(sides[2].times);
    std::printf("QT_QPA_PLATFORM=%s, %d runs each, interleaved\n", qPrintable(platform), runs);
    for (const Side& side : sides)
        std::printf("  %-13s median %8.1f ms   shared libraries at the first window: %d\n", qPrintable(side.name),
                    bench::median(side.times), side.libraries);
    std::printf("  warm / bare  = %.2f (goal <= 1.3)\n", warm / bare);
    std::printf("  first / warm = %.2f (goal <= 2)\n", cold / warm);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 30;
    QString program = QStringLiteral(QUORBIT_PROGRAM);
    QStringList platforms;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--small"))
            runs = 5;
        else if (args[i] == QLatin1String("--program") && i + 1 < args.size())
            program = args[++i];
        else if (args[i] == QLatin1String("--platform") && i + 1 < args.size())
            platforms << args[++i];
        else {
            std::fprintf(stderr, "usage: start [--runs N] [--small] [--program PATH] [--platform offscreen|xcb]\n");
            return 2;
        }
    }
    if (platforms.isEmpty()) {
        platforms << QStringLiteral("offscreen");
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            platforms << QStringLiteral("xcb");
    }
    const QString bareDialog = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("start_bare_dialog"));
    bool ok = true;
    for (const QString& platform : platforms)
        ok = Measure(platform, program, bareDialog, runs) && ok;
    return ok ? 0 : 1;
}
