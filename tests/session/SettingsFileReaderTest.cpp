/*
 * Checks how settings files are read, from raw bytes up to the values the program uses. The first
 * tests cover reading a file and splitting it into lines, and then every reader is given things
 * that are not ordinary small files and must refuse them with a message. The SettingsIni tests
 * cover sections, keys, quoting and line numbers, then the program and card terminal settings
 * built from them. Files live in temporary folders, so the tests share none.
 */
#include "platform/Errors.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/SettingsFileReader.h"
#include "session/SettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

using namespace quorbit;

namespace {

// Writes the bytes as they are, without text mode, so the line ends under test reach the disk
// unchanged. A failed ASSERT_TRUE leaves only this helper: the calling test is marked as failed
// but continues.
void write(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Runs a reader on another thread and gives its refusal text, "" when it did not
// refuse, or "blocked" when it has not returned after five seconds (the thread is
// then left behind: the failure is reported instead of hanging the test program).
QString refusalWithin(const std::function<void()>& read)
{
    // Shared between this function and the thread, because after a timeout the thread still uses
    // the promise when this function has returned.
    auto result = std::make_shared<std::promise<QString>>();
    std::future<QString> future = result->get_future();
    // Captures by value for the same reason: a late thread must not refer to the caller's
    // variables. It is detached since joining a blocked reader would wait forever. Every exception
    // is caught here, as one leaving the thread would end the whole program.
    std::thread([read, result] {
        try {
            read();
            result->set_value(QString());
        } catch (const UserError& e) {
            result->set_value(e.text());
        } catch (...) {
            result->set_value(QStringLiteral("other exception"));
        }
    }).detach();
    if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        return QStringLiteral("blocked");
    return future.get();
}

TEST(SettingsFileReader, ReadsARegularFileOrALinkToOneAndNothingIsNoFile)
{
    QTemporaryDir dir;
    // A missing file is an empty optional, not an error, which lets callers tell it from a file
    // without content.
    EXPECT_FALSE(ReadSettingsFile(dir.filePath("none.txt")).has_value());
    write(dir.filePath("a.txt"), "uno\r\ndos\n");
    EXPECT_EQ(ReadSettingsFile(dir.filePath("a.txt")), QByteArray("uno\r\ndos\n"));
    ASSERT_TRUE(QFile::link(dir.filePath("a.txt"), dir.filePath("link.txt")));
    EXPECT_EQ(ReadSettingsFile(dir.filePath("link.txt")), QByteArray("uno\r\ndos\n"));
    // A file of exactly the limit is read; one byte more is not.
    write(dir.filePath("full.txt"), QByteArray(kSettingsFileLimit, 'x'));
    EXPECT_EQ(ReadSettingsFile(dir.filePath("full.txt"))->size(), kSettingsFileLimit);
}

TEST(SettingsFileReader, LinesDropLineEndsAndTheByteOrderMark)
{
    // An empty line in the middle is kept, while a line end at the very end adds no extra empty
    // line.
    EXPECT_EQ(SettingsLines("\xEF\xBB\xBFuno\r\ndos\n\ntres"), QStringList({"uno", "dos", "", "tres"}));
    EXPECT_EQ(SettingsLines("uno\n"), QStringList({"uno"}));
    EXPECT_EQ(SettingsLines(""), QStringList());
    // The letter after the ñ is written as \x61 because a plain a would be read as another hex
    // digit of the escape before it.
    EXPECT_EQ(SettingsLines("ca\xC3\xB1\x61\n"), QStringList({QStringLiteral("caña")}));
}

TEST(SettingsFileReader, ACarriageReturnOfItsOwnEndsALineAndStaysInNoValue)
{
    // A carriage return followed by a line feed counts as one line end, but two carriage returns
    // are two: "uno\r\rdos" has an empty line between its words.
    const struct {
        const char* content;
        QStringList lines;
    } cases[] = {
        {"srv\rinst\n", {"srv", "inst"}},
        {"uno\rdos\r", {"uno", "dos"}},
        {"uno\r\ndos\rtres\n", {"uno", "dos", "tres"}},
        {"uno\r\rdos", {"uno", "", "dos"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsLines(c.content), c.lines) << c.content;

    QTemporaryDir dir;
    QFile file(dir.filePath("quorbit.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Mixes all three line ends. If the lone carriage return did not end its line, host would be
    // "smtp.example\rport=2525" and port would be missing.
    file.write("[mail]\r\nhost=smtp.example\rport=2525\nuser=caja\r\n");
    file.close();
    const SettingsIni ini = SettingsIni::read(file.fileName());
    EXPECT_EQ(ini.value("mail", "host"), "smtp.example");
    EXPECT_EQ(ini.value("mail", "port"), "2525");
    EXPECT_EQ(ini.value("mail", "user"), "caja");
    EXPECT_EQ(SettingsIni::parse("[a]\rk=v\rw=x", "/x/y.ini").value("a", "k"), "v");
}

// Something that is not a settings file put in the place of one.
struct Intruder {
    const char* name;
    std::function<bool(const QString& path)> make;
    const char* refusal;  // a word of the expected message
};

const std::vector<Intruder>& intruders()
{
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a
    // reader that does not check the kind of file first would hang or read without limit. The last
    // entry exceeds the limit by a single byte. Each function returns false when it could not set
    // up its case.
    static const std::vector<Intruder> list = {
        {"FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         "no es un archivo normal"},
        {"link to /dev/zero", [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); },
         "no es un archivo normal"},
        {"folder", [](const QString& path) { return QDir().mkpath(path); }, "no es un archivo normal"},
        {"oversized file",
         [](const QString& path) {
             QFile f(path);
             return f.open(QIODevice::WriteOnly) && f.write(QByteArray(kSettingsFileLimit + 1, '1')) > 0;
         },
         "demasiado grande"},
    };
    return list;
}

// Every reader of a settings file, with the file it reads (relative to the folder).
struct Reader {
    const char* file;
    // Takes the settings folder rather than the file, as the readers find their own file in it.
    std::function<void(const QString& folder)> read;
};

TEST(SettingsFileReader, EveryReaderRefusesAnythingButASmallRegularFileNamingIt)
{
    // A new reader of a settings file belongs in this list; each entry is tried with every
    // intruder.
    const std::vector<Reader> readers = {
        {"korvelssl.txt", [](const QString& f) { ReadConnectionFile(f, ProgramSettings()); }},
        {"quorbit.txt", [](const QString& f) { ReadConnectionTemplate(f); }},
        {"quorbit.ini", [](const QString& f) { ProgramSettings::load(f); }},
        {"files/verifon.ini",
         [](const QString& f) {
             Session s;
             s.SettingsFolder = f;
             LoadCardTerminalSettings(s);
         }},
        {"puertopvta.txt", [](const QString& f) { ReadPointOfSalePorts(f); }},
        {"pagarenotarialconfig.txt", [](const QString& f) { ReadPromissoryNoteNumber(f); }},
        {"cambiarprecio.txt", [](const QString& f) { PriceChangeAllowed(f); }},
    };
    for (const Reader& reader : readers) {
        for (const Intruder& intruder : intruders()) {
            // A new folder for each pair, so that nothing is already in the place where the
            // intruder goes.
            QTemporaryDir dir;
            // The card terminal file lies in this subfolder, and creating a FIFO, link or file
            // does not create its parent.
            QDir().mkpath(dir.filePath("files"));
            const QString path = dir.filePath(QString::fromLatin1(reader.file));
            ASSERT_TRUE(intruder.make(path)) << reader.file << " / " << intruder.name;
            const QString folder = dir.path();
            // Copies the reader and the folder name into the function, so a thread left behind
            // after a timeout does not depend on this loop's variables.
            const std::function<void()> read = [readFolder = reader.read, folder] { readFolder(folder); };
            const QString refusal = refusalWithin(read);
            // The refusal must name the full path as well as the reason. The results "" and
            // "blocked" contain neither, so a reader that accepts the intruder or hangs fails here
            // too.
            EXPECT_TRUE(refusal.contains(path)) << reader.file << " / " << intruder.name << ": "
                                                << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(intruder.refusal)))
                << reader.file << " / " << intruder.name << ": " << refusal.toStdString();
        }
    }
}

TEST(SettingsIni, ValuesAreTheWholeRestOfTheLine)
{
    // Each line is one case of the table below, which also holds its line number; inserting a line
    // shifts the expected numbers after it.
    const QString text = QStringLiteral(
        "; comment\n"
        "# another\n"
        "top=before any section\n"
        "[Vendor]\n"
        "central_connection=Provider=PostgreSQL;Host=h;Database=central\n"
        "list = a, b ,c\n"
        "quoted=\"  blanks kept; \"\"inner\"\"  \"\n"
        "half=\"open only\n"
        "single='x'\n"
        "   spaced key   =   value with blanks inside   \r\n"
        "empty=\n"
        "no equals sign here\n"
        "twice=first\n"
        "TWICE=second\n"
        "[security]\n"
        "scramble_key=29 ; not a comment\n");
    const SettingsIni ini = SettingsIni::parse(text, QStringLiteral("/x/quorbit.ini"));
    struct Case {
        const char* section;
        const char* key;
        QString value;
        int line;
    };
    // The first equals sign ends the key and the rest is the value, with outer blanks trimmed. One
    // surrounding pair of double quotes is removed and protects the blanks inside, while doubled
    // quotes within stay doubled. A semicolon inside a value starts no comment. Section and key
    // ignore case, so TWICE replaces twice, and its line becomes 14.
    const Case cases[] = {
        {"", "top", "before any section", 3},
        {"vendor", "central_connection", "Provider=PostgreSQL;Host=h;Database=central", 5},
        {"VENDOR", "List", "a, b ,c", 6},
        {"vendor", "quoted", "  blanks kept; \"\"inner\"\"  ", 7},
        {"vendor", "half", "\"open only", 8},
        {"vendor", "single", "'x'", 9},
        {"vendor", "spaced key", "value with blanks inside", 10},
        {"vendor", "empty", "", 11},
        {"vendor", "twice", "second", 14},
        {"security", "scramble_key", "29 ; not a comment", 16},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ini.contains(c.section, c.key)) << c.key;
        EXPECT_EQ(ini.value(c.section, c.key), c.value) << c.key;
        EXPECT_EQ(ini.line(c.section, c.key), c.line) << c.key;
    }
    // A line without an equals sign is passed over, though it still counts in the line numbers.
    EXPECT_FALSE(ini.contains("vendor", "no equals sign here"));
    // The empty section holds only keys that stand before the first header.
    EXPECT_FALSE(ini.contains("", "central_connection"));
    EXPECT_EQ(ini.value("vendor", "missing", "fallback"), "fallback");
    // Real lines count from 1, so 0 marks a key that is not there.
    EXPECT_EQ(ini.line("vendor", "missing"), 0);
}

TEST(SettingsIni, ProgramSettingsKeepConnectionStringsWhole)
{
    QTemporaryDir dir;
    write(dir.filePath("quorbit.ini"),
          "[security]\r\nscramble_key=29\r\n"
          "[vendor]\r\n"
          "central_connection=Provider=PostgreSQL;Host=h;Database=central;Password=a,b=c\"d\r\n"
          "registry_connection=\"Provider=PostgreSQL;Host=r;Database=dgii;Password={ blanks kept }  \"\r\n");
    const ProgramSettings p = ProgramSettings::load(dir.path());
    EXPECT_EQ(p.scrambleKey, 29);
    // The origin carries the file and line of the setting: the fourth line here, counting both
    // section headers.
    const auto central = ConnectionFromSetting(p.vendorConnection, p.originOf("vendor/central_connection"));
    ASSERT_TRUE(central.has_value());
    EXPECT_EQ(central->host, "h");
    EXPECT_EQ(central->database, "central");
    // Comma, equals sign and a lone quote all belong to the password; only a semicolon separates
    // the parts of the string.
    EXPECT_EQ(central->password, "a,b=c\"d");
    EXPECT_EQ(p.originOf("vendor/central_connection").line, 4);
    EXPECT_EQ(p.originOf("vendor/central_connection").file, dir.filePath("quorbit.ini"));
    const auto registry = ConnectionFromSetting(p.registryConnection);
    ASSERT_TRUE(registry.has_value());
    EXPECT_EQ(registry->database, "dgii");
    // Two layers are undone: the ini reader removes the outer quotes, then the connection parser
    // removes the braces and keeps the blanks inside them.
    EXPECT_EQ(registry->password, " blanks kept ");
}

TEST(SettingsIni, CardTerminalSettingsFromVerifonIni)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("files"));
    write(dir.filePath("files/verifon.ini"),
          "[VERIFON]\nverifon=Caja 1; principal\nimprimirticket=S\nimprimircopia=n\naceptadevoluciones=s\n"
          "terminalid=T-01,A\ntiempoespera=45\n");
    Session s;
    s.SettingsFolder = dir.path();
    LoadCardTerminalSettings(s);
    // The semicolon stays in the name, and the flags below accept S in either case.
    EXPECT_EQ(s.CardTerminalName, "Caja 1; principal");
    EXPECT_TRUE(s.CardTerminalPrintTicket);
    EXPECT_FALSE(s.CardTerminalPrintCopy);
    EXPECT_TRUE(s.CardTerminalAcceptsReturns);
    EXPECT_EQ(s.CardTerminalId, "T-01,A");
    EXPECT_EQ(s.CardTerminalTimeoutSeconds, 45);

    Session none;
    // The temporary folder is deleted at the end of this statement, so the path names a folder
    // that no longer exists. Loading from it must not fail: the name stays empty and the timeout
    // is 120 seconds.
    none.SettingsFolder = QTemporaryDir().path();
    LoadCardTerminalSettings(none);
    EXPECT_EQ(none.CardTerminalName, "");
    EXPECT_EQ(none.CardTerminalTimeoutSeconds, 120);
}

}  // namespace
