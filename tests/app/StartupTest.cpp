/*
 * Checks how the program starts: the order of its steps, the moment the sample certificate is
 * made, and the libraries its first window brings in. The first two tests drive ProgramStartup
 * inside the test process, the third opens only the embedded database, and the last launches the
 * built program as a child, because the test binary's own loaded libraries would say nothing about
 * it. The certificate tests take the path and password from the database and compare the pending
 * state with what the key cache or the disk gives. Fresh temporary directories keep one test's
 * certificate out of the next.
 */
#include "app/Startup.h"
#include "ecf/SigningKeyCache.h"
#include "platform/Database.h"
#include "schema/SampleData.h"
#include "session/EmbeddedDatabase.h"
#include "platform/Prompt.h"
#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

TEST(Startup, RunsInItsOrder)
{
    // Declared first, so destroyed last: the directories outlive the startup that was given their
    // paths.
    QTemporaryDir program, fixed;
    ScriptedPrompt prompt;
    Session s;
    WindowRegistry registry;
    // Registered in the opposite order to the one steps() must show, so the expected order cannot
    // simply echo the registration.
    registry.add("TFDatosCliente", [](QWidget*) { return new QWidget; });
    registry.add("TFConsultaEstandar", [](QWidget*) { return new QWidget; });
    ProgramStartup startup(s, prompt, {program.path(), fixed.path()}, registry);
    QStringList seenAtMainWindow;
    startup.createMainWindow = [&](Tfdatamodulo& dm) -> QWidget* {
        // The data module has chosen the session before the main window exists.
        seenAtMainWindow << dm.session().CurrentCompany << dm.session().CurrentLocation;
        return new QWidget;
    };
    ASSERT_TRUE(startup.run());
    EXPECT_EQ(startup.steps(),
              QStringList({"title", "Tfdatamodulo", "TFMenuPrincipal", "TFConsultaEstandar", "TFDatosCliente"}));
    // value() gives an empty string past the list's end, so a main window callback that never ran
    // fails here instead of reading out of range.
    EXPECT_FALSE(seenAtMainWindow.value(0).isEmpty());
    EXPECT_FALSE(seenAtMainWindow.value(1).isEmpty());
    for (const auto& dialog : startup.sharedDialogs())
        EXPECT_FALSE(dialog->isVisible());
    // The screen libraries registered their windows in the application's registry.
    EXPECT_TRUE(registry.contains("Tfmensage"));
    EXPECT_TRUE(registry.contains("TFPerfilesUsuarios"));
    EXPECT_TRUE(registry.contains("TFProFacturas"));
    EXPECT_TRUE(registry.contains("TFProAbrircaja"));
    for (const char* deliveryNoteWindow : {"TFproImprimirConduces", "TFproGeneracionConduces", "TFRepConduces", "TfReportefacturassinconduces"})
        EXPECT_TRUE(registry.contains(deliveryNoteWindow)) << deliveryNoteWindow;
}

struct SampleCertificateRow {
    QString path;
    QString password;
};

// Without a row both fields stay empty, which the path comparison in the first-window test
// refuses.
SampleCertificateRow ReadSampleCertificate(Database& db)
{
    const auto row = db.row("SELECT rutaynombrecertificado, clavecertificado FROM localidades");
    return row ? SampleCertificateRow{row->text("rutaynombrecertificado"), row->text("clavecertificado")}
               : SampleCertificateRow{};
}

// A first start shows its first window before the sample's key exists, and makes the
// key afterwards, on its own thread.
TEST(Startup, MakesTheSampleCertificateAfterTheFirstWindow)
{
    QTemporaryDir program, fixed;
    ScriptedPrompt prompt;
    Session s;
    WindowRegistry registry;
    ProgramStartup startup(s, prompt, {program.path(), fixed.path()}, registry);
    SampleCertificateRow sample;
    // Each flag starts at the opposite of what is expected, so a callback that never ran cannot
    // pass.
    bool pendingAtFirstWindow = false;
    bool fileAtFirstWindow = true;
    bool firstWindowShown = false;
    startup.createMainWindow = [&](Tfdatamodulo& dm) -> QWidget* {
        // The path is read here because this callback is where the test gets hold of the data
        // module.
        sample = ReadSampleCertificate(dm.db());
        auto* window = new QWidget;
        window->show();
        return window;
    };
    startup.afterFirstWindow = [&] {
        firstWindowShown = true;
        pendingAtFirstWindow = SampleCertificatePending(sample.path);
        fileAtFirstWindow = QFileInfo::exists(sample.path);
    };
    ASSERT_TRUE(startup.run());
    ASSERT_EQ(sample.path, QDir(fixed.path()).filePath("ecf/certificado_ejemplo.p12"));
    const QDeadlineTimer deadline(20000);
    // The first-window callback may need the event loop, so events are handled in slices of at
    // most 50 ms until it has run or 20 seconds are over.
    while (!firstWindowShown && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(firstWindowShown);
    // These values were taken inside the callback; asking now could find the key already made by
    // the other thread.
    EXPECT_TRUE(pendingAtFirstWindow);
    EXPECT_FALSE(fileAtFirstWindow);

    startup.waitForSampleCertificate();
    EXPECT_FALSE(SampleCertificatePending(sample.path));
    EXPECT_TRUE(QFileInfo::exists(sample.path));
    // A new, empty cache has to open the file itself, which shows that the recorded password fits
    // it.
    EXPECT_NE(SigningKeyCache().certificate(sample.path, sample.password), nullptr);
}

// A signing that comes before the start's thread makes the certificate itself.
TEST(Startup, ASigningBeforeTheSampleCertificateMakesIt)
{
    QTemporaryDir fixed;
    Database db;
    OpenEmbeddedDatabase(db, fixed.path());
    const SampleCertificateRow sample = ReadSampleCertificate(db);
    ASSERT_TRUE(SampleCertificatePending(sample.path));
    SigningKeyCache cache;
    const auto certificate = cache.certificate(sample.path, sample.password);
    ASSERT_NE(certificate, nullptr);
    EXPECT_NE(certificate->key, nullptr);
    EXPECT_FALSE(SampleCertificatePending(sample.path));
    // Read from the file it made, which a second reading finds unchanged.
    EXPECT_EQ(cache.certificate(sample.path, sample.password), certificate);
    // Two calls but one read: a second reading of the file would make this 2.
    EXPECT_EQ(cache.fileReads(), 1);
}

// The program's first window comes without the libraries that only later windows
// need, and before a fresh home's sample certificate is made.
TEST(Startup, TheProgramsFirstWindowLoadsNoneOfTheLaterWindowsLibraries)
{
    QTemporaryDir home;
    QProcess program;
    // The child inherits the whole environment, such as its library search path, and only the
    // three values below are set on top.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORBIT_HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUORBIT_EXIT_AT_FIRST_WINDOW", "libraries");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUORBIT_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(120000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    QStringList lines = QString::fromLocal8Bit(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // The first line is the count and the others are names: "3" must be followed by exactly three
    // lines, so a list cut short fails.
    const int count = lines.takeFirst().toInt();
    EXPECT_EQ(count, lines.size());
    // Guards the checks below, which an empty or unrelated list would pass.
    EXPECT_TRUE(lines.join('\n').contains("libQt6Widgets")) << "the list names the loaded libraries";
    for (const char* later : {"libcurl", "libpoppler", "libxmlsec1", "libxslt", "libqrencode", "quorbit_pdfpages",
                              "quorbit_xmlsign", "libnss3", "libgnutls", "libldap"})
        EXPECT_FALSE(lines.join('\n').contains(later)) << later;
    EXPECT_TRUE(SampleCertificatePending(QDir(home.path()).filePath("ecf/certificado_ejemplo.p12")));
}

}  // namespace
