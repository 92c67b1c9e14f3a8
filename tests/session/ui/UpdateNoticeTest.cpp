/*
 * Drives the main window's release notice from start-up check to download, with a scripted prompt,
 * an SQLite file in the vendor's role and a local HTTPS double in place of the download site. A
 * test publishes a release first and opens the window afterwards, because the button's colour, its
 * tool tip and the blinking are settled while the window starts. Ticks and clicks are then made by
 * calling the notice's handlers directly, so no test waits for a timer. The last test stands apart
 * from the fixture and checks how an address reaches the browser.
 */
#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"
#include "session/ui/MainWindow.h"
#include "session/ui/OpenUrlInBrowser.h"
#include "session/ui/UpdateNotice.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QPalette>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace quorbit;

namespace {

// Joined to the double's base URL to form companionUrl; the same path with ".sha256" appended is
// where the published digest is served.
const QString kPackagePath = QStringLiteral("/helpdesk/descargas/korveleCF.zip");
// Looked for among the prompt's messages once the site cannot be reached, so it has to be spelled
// as the program spells it.
const QString kDownloadFailed = QStringLiteral("Oups!!! En estos momentos no podemos hacer la descaga de KORVEL.");

// Takes the addresses the desktop would hand to the browser.
class Browser : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival and compared as a whole list, so an address that should not have
    // been handed over shows up as an extra entry.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name, given as the string "open", so it must stay a slot
    // of that name taking a QUrl.
    void open(const QUrl& url) { opened << url; }
};

// The main window of user ANA, with the vendor's central database (an SQLite file
// holding systemconfiguration) when a published release is given.
class UpdateNoticeTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // These three rows give ANA a company and a location; the code must match the CurrentUser
        // that the login hook in open() sets.
        db().execute("INSERT INTO usuarios (usr_codigo, usr_nombre, usr_estado, usuarioid) VALUES ('ANA', 'ANA', 'A', 1)");
        db().execute("INSERT INTO usuario_compania (usr_codigo, cia_codigo) VALUES ('ANA', '01')");
        db().execute("INSERT INTO usuarios_localidades (usr_codigo, cia_codigo, loc_codigo) VALUES ('ANA', '01', '01')");
        m_dm = std::make_unique<Tfdatamodulo>(s, prompt);
        m_dm->AttachMainDatabase(db());
        // Saved before it is overwritten, so that TearDown can put the process-wide variable back
        // for the tests that follow.
        m_oldTmp = qgetenv("TMPDIR");
        // On Unix Qt takes its temporary folder from TMPDIR, so what a download writes there lands
        // in a folder the test can list.
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    }

    void TearDown() override
    {
        // The window was built on a reference to the data module, so it has to go first; the data
        // module in turn goes before the base class tears the database down.
        m_window.reset();
        m_dm.reset();
        qputenv("TMPDIR", m_oldTmp);
        DatabaseTest::TearDown();
    }

    void publishRelease(const QString& release)
    {
        // The path stays the same for the whole test, so a second call reuses the file: the tables
        // are created only if missing and the old release is deleted, which leaves a single row.
        const QString path = vendorFolder.filePath("central.db");
        {
            // The inner block ends this connection's life before the data module connects to the
            // same file below.
            Database vendor;
            ConnectionSettings cs;
            cs.database = path;
            vendor.open(cs);
            vendor.execute("CREATE TABLE IF NOT EXISTS systemconfiguration (value_6 VARCHAR(100))");
            // The banner reads the vendor's messages before the release check.
            vendor.execute("CREATE TABLE IF NOT EXISTS mensaje_global (mensaje VARCHAR(200), prioridad VARCHAR(20), "
                           "estado VARCHAR(20), fecha_inicio DATE, fecha_fin DATE)");
            vendor.execute("DELETE FROM systemconfiguration");
            vendor.execute("INSERT INTO systemconfiguration (value_6) VALUES (?)", {release});
        }
        // Starts from the current settings so that only the vendor connection changes.
        ProgramSettings settings = m_dm->settings();
        settings.vendorConnection = "Provider=SQLite;Database=" + path;
        m_dm->setSettings(settings);
        s.VendorDbAvailable = m_dm->ConnectVendorDatabase();
        // A failed ASSERT leaves this helper only; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(s.VendorDbAvailable);
    }

    TFMenuPrincipal& open()
    {
        // The hook answers the login at once as ANA, so no dialog waits for input.
        MainWindowHooks hooks;
        hooks.login = [](Tfdatamodulo& dm, QWidget*) {
            dm.session().CurrentUser = QStringLiteral("ANA");
            return true;
        };
        // On a second call the new window is constructed before the assignment destroys the old
        // one, so for a moment both exist on the same data module and registry.
        m_window = std::make_unique<TFMenuPrincipal>(*m_dm, registry, hooks);
        return *m_window;
    }

    // Found by object name, so renaming the button in the window breaks the tests. The window owns
    // the result, and open() must have run before.
    QToolButton* releaseButton() { return m_window->findChild<QToolButton*>("sbrelease"); }
    bool releaseIsRed() { return releaseButton()->palette().color(QPalette::ButtonText) == QColor(Qt::red); }

    // Members are destroyed from the last to the first, so the window and the data module go
    // before the registry and the session they were given.
    Session s;
    WindowRegistry registry;
    QTemporaryDir vendorFolder;
    QTemporaryDir tmp;
    std::unique_ptr<Tfdatamodulo> m_dm;
    std::unique_ptr<TFMenuPrincipal> m_window;

private:
    QByteArray m_oldTmp;
};

// No release is published here, so the window starts without a vendor connection and the text
// checked is the program's own release.
TEST_P(UpdateNoticeTest, WithoutTheVendorDatabaseTheButtonStaysGreenAndNothingBlinks)
{
    TFMenuPrincipal& w = open();
    UpdateNotice* notice = w.updateNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(releaseButton()->text(), "V20.0.2026.06.10");
    EXPECT_FALSE(releaseIsRed());
    EXPECT_EQ(releaseButton()->palette().color(QPalette::ButtonText), QColor(Qt::darkGreen));
    EXPECT_TRUE(releaseButton()->toolTip().isEmpty());
    EXPECT_FALSE(notice->downloadVisible());
    EXPECT_FALSE(notice->Timer1()->isActive());
    // The one-second interval is already set although the timer is idle.
    EXPECT_EQ(notice->Timer1()->interval(), 1000);
}

TEST_P(UpdateNoticeTest, TheStartupCheckTellsANewerReleaseFromAnOlderOne)
{
    // The first 13 characters of "v20.0.2026.06.11" are "v20.0.2026.06", so a change of day lies
    // outside them and a change of month inside. A newer release turns the button red and offers
    // the download; blinking also needs the difference to fall within those 13.
    const struct {
        const char* published;
        bool red;
        bool blinking;
    } cases[] = {
        {"V20.0.2026.06.10", false, false},  // the same release
        {"v20.0.2026.06.11", true, false},   // newer, differing only in the day
        {"v20.0.2026.07.01", true, true},    // newer within the first 13 characters
        {"v20.0.2026.06.09", false, false},  // older by a day: no download of an older one
        {"v19.9.2027.01.01", false, false},  // older, differing within 13 characters
        {"pronto", false, false},            // not a release
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.published);
        publishRelease(c.published);
        // A fresh window for each row, since the published release is compared at start-up.
        open();
        UpdateNotice* notice = m_window->updateNotice();
        EXPECT_EQ(releaseIsRed(), c.red);
        EXPECT_EQ(notice->downloadVisible(), c.red);
        EXPECT_EQ(notice->Timer1()->isActive(), c.blinking);
        // The tool tip carries the published text in lower case whatever the comparison says, even
        // for "pronto".
        EXPECT_EQ(releaseButton()->toolTip(), QString(c.published).toLower());
    }
}

TEST_P(UpdateNoticeTest, TenOneSecondTicksThenAnHourShownThenBlinkingAgain)
{
    publishRelease("v20.1.2026.01.01");
    UpdateNotice* notice = open().updateNotice();
    ASSERT_TRUE(notice->Timer1()->isActive());
    ASSERT_TRUE(notice->downloadVisible());

    // The download starts visible, so odd ticks hide it and even ones show it, while giRepeat
    // counts them.
    for (int tick = 1; tick <= 9; ++tick) {
        notice->Timer1Timer();
        EXPECT_EQ(notice->downloadVisible(), tick % 2 == 0) << tick;
        EXPECT_EQ(notice->giRepeat(), tick);
        EXPECT_EQ(notice->Timer1()->interval(), 1000);
    }
    notice->Timer1Timer();  // the tenth: shown for an hour
    EXPECT_TRUE(notice->downloadVisible());
    EXPECT_EQ(notice->giRepeat(), 10);
    EXPECT_EQ(notice->Timer1()->interval(), 3600000);

    // The count restarts at 0 with the download hidden, so the parity is now reversed: the next
    // tick shows it at count 1.
    notice->Timer1Timer();  // the hour's tick: blinking again
    EXPECT_FALSE(notice->downloadVisible());
    EXPECT_EQ(notice->giRepeat(), 0);
    EXPECT_EQ(notice->Timer1()->interval(), 1000);
    notice->Timer1Timer();
    EXPECT_TRUE(notice->downloadVisible());
    EXPECT_EQ(notice->giRepeat(), 1);
}

TEST_P(UpdateNoticeTest, OtherWindowsPauseTheNoticeAndResumeItOnlyWhileTheDownloadIsShown)
{
    publishRelease("v20.1.2026.01.01");
    open();
    UpdateNotice* notice = FindUpdateNotice();
    ASSERT_EQ(notice, m_window->updateNotice());

    notice->pause();
    EXPECT_FALSE(notice->Timer1()->isActive());
    notice->resume();
    EXPECT_TRUE(notice->Timer1()->isActive());

    // One tick from the visible state hides the download, and resume() then leaves the timer
    // stopped.
    notice->Timer1Timer();  // hidden by the blink
    notice->pause();
    notice->resume();
    EXPECT_FALSE(notice->Timer1()->isActive());
}

TEST_P(UpdateNoticeTest, TheDownloadAsksTwiceThenVerifiesAndLeavesNothingBehind)
{
    const QByteArray package = "PK paquete de prueba";
    const QByteArray digest = QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex();
    test::TaxAuthorityDouble site;
    site.setPathAnswer(kPackagePath, test::DgiiAnswer::text(package, 200, "application/zip"));
    ProgramSettings settings = m_dm->settings();
    settings.companionUrl = site.baseUrl() + kPackagePath;
    m_dm->setSettings(settings);
    UpdateNotice* notice = open().updateNotice();
    // The double's own authority file lets the HTTPS connection to it be verified.
    notice->trustedCertificates = site.caFile();
    // A listing to compare with after each download, so the folder need not be empty at this
    // point.
    const QStringList before = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // No to either question: nothing is fetched.
    for (bool first : {false, true}) {
        prompt.queueAnswer(first);
        // The second question comes only after a yes to the first, so its answer is queued only
        // then.
        if (first)
            prompt.queueAnswer(false);
        notice->sbDownloadClick();
    }
    EXPECT_TRUE(site.requests().isEmpty());
    // One question in the first pass and two in the second.
    EXPECT_EQ(prompt.questions.size(), 3);

    // The unpublished digest must stay the first row: the later rows set an answer for the
    // ".sha256" path, and nothing here takes it away again. The second digest has the right
    // length, 64 hexadecimal digits, but not the package's value.
    const struct {
        const char* name;
        std::optional<QByteArray> digestFile;
        QString expected;
    } cases[] = {
        {"digest not published", std::nullopt, "No se encontró la suma SHA-256 publicada de korveleCF.zip"},
        {"different digest", QByteArray(64, 'a'), "no coincide con la publicada"},
        // The package checks out; the companion program installs on Windows only.
        {"matching digest", digest + "  korveleCF.zip",
         CompanionInstallAvailable() ? "korveleCF se instaló correctamente" : "no está disponible en este sistema"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.digestFile)
            site.setPathAnswer(kPackagePath + ".sha256", test::DgiiAnswer::text(*c.digestFile, 200));
        // Drops the earlier messages, so that a match can come only from this row's click.
        prompt.clear();
        prompt.queueAnswer(true);
        prompt.queueAnswer(true);
        notice->sbDownloadClick();
        EXPECT_TRUE(prompt.contains(c.expected)) << prompt.shown.join(" | ").toStdString();
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // The site cannot be reached: the program goes on after the message.
    settings.companionUrl = "https://127.0.0.1:1" + kPackagePath;
    m_dm->setSettings(settings);
    prompt.clear();
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    notice->sbDownloadClick();
    EXPECT_TRUE(prompt.contains(kDownloadFailed));
    // A failed download must not send the program towards its exit.
    EXPECT_FALSE(s.Leaving);
}

TEST(OpenUrlInBrowser, HandsTheAddressToTheBrowserOrSaysItFoundNone)
{
    ScriptedPrompt prompt;
    Browser browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    EXPECT_TRUE(OpenUrlInBrowser(prompt, "https://dgii.gov.do/consulta"));
    EXPECT_FALSE(OpenUrlInBrowser(prompt, ""));
    // The handler is registered for the whole process and points at a local object, so it has to
    // be removed before the test returns.
    QDesktopServices::unsetUrlHandler("https");
    // One entry only: the empty address was refused without reaching the handler.
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl("https://dgii.gov.do/consulta")});
    EXPECT_EQ(prompt.shown,
              QStringList{"Oups!!! No hemos podido determinar cual es su navegador de internet por defecto."});
}

QUORBIT_ON_ALL_ENGINES(UpdateNoticeTest);

}  // namespace

#include "UpdateNoticeTest.moc"
