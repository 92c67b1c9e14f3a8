/*
 * Tests the start on an embedded database: creating it, opening it from several processes at once,
 * recovering from a killed creation, and reporting files or folders that cannot be used. Starts
 * run either in this process through the data module or in a helper program, which can be killed,
 * run in parallel or run without root's rights. StartResult gives both ways the same shape,
 * success and the messages shown. After a creation, expectComplete opens the result on a new
 * connection and looks for leftovers in the folder.
 */
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/EmbeddedDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace quorbit;

namespace {

// The permission bits of a file or folder, as in `ls -l`.
int modeOf(const QString& path)
{
    struct stat st {};
    // A file that cannot be examined gives -1, which equals no permission value, so the comparison
    // in the test fails visibly.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The mask drops the file type bits that st_mode also carries, leaving values such as 0600
    // that can be compared directly.
    return int(st.st_mode & 07777);
}

// The umask of this process for the scope.
class Umask {
public:
    // umask returns the previous mask while setting the new one, and that is what the destructor
    // puts back. The mask belongs to the whole process, so without the restore later tests would
    // create their files under it.
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// The result of one start, with the messages in the order they were shown; an empty list means the
// user saw nothing.
struct StartResult {
    bool ok = false;
    QStringList shown;
};

// The data module's start in this process.
StartResult startHere(const QString& fixedFolder)
{
    // The program folder is a new temporary one, apart from the database folder. Locals are
    // destroyed in reverse order, so the data module goes before the prompt, the session and this
    // folder.
    QTemporaryDir program;
    Session session;
    ScriptedPrompt prompt;
    Tfdatamodulo dm(session, prompt);
    StartResult result;
    result.ok = dm.DataModuleCreate({program.path(), fixedFolder});
    result.shown = prompt.shown;
    return result;
}

// The path of the helper program is fixed when the tests are built.
QString startProgram()
{
    return QStringLiteral(QUORBIT_EMBEDDED_START);
}

// Starts the helper and returns without waiting, so that callers can run several at once or kill
// one midway. The caller owns the process and has to wait for it.
std::unique_ptr<QProcess> launch(const QStringList& arguments, bool unprivileged = false)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable is written in both cases, so a value inherited from the surrounding environment
    // cannot change how the helper runs.
    env.insert(QStringLiteral("QUORBIT_TEST_UNPRIVILEGED"), unprivileged ? QStringLiteral("1") : QStringLiteral("0"));
    process->setProcessEnvironment(env);
    process->start(startProgram(), arguments);
    return process;
}

// The data module's start in a copy of the program's start-up, as user nobody when
// this test runs as root (root may write into any file and folder).
StartResult startUnprivileged(const QString& programFolder, const QString& fixedFolder)
{
    auto process = launch({QStringLiteral("start"), programFolder, fixedFolder, QStringLiteral("t")}, true);
    process->waitForFinished(120000);
    StartResult result;
    result.ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    // Each line of output counts as one message. Empty parts are skipped, since splitting empty
    // output would otherwise give one empty message.
    result.shown = QString::fromUtf8(process->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Codes 0 and 2 leave the output as it is. Any other code adds a line with the error output,
    // so that a failing test shows why the helper ended.
    if (process->exitCode() != 0 && process->exitCode() != 2)
        result.shown << QStringLiteral("exit %1: %2").arg(process->exitCode()).arg(QString::fromUtf8(process->readAllStandardError()));
    return result;
}

// Hands a tree to the unprivileged user when running as root.
void giveAway(const QString& path)
{
    // Without root the files already belong to the user running the test, and chown to somebody
    // else would be refused.
    if (::geteuid() != 0)
        return;
    // In a failing call ASSERT leaves just this call of giveAway; the caller goes on with the rest
    // of the tree.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0) << path.toStdString();
    if (QFileInfo(path).isDir()) {
        // Hidden entries are included so that no file in the tree stays with root.
        for (const QString& name : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            giveAway(QDir(path).filePath(name));
    }
}

// A complete database: tables of the base schema, the sample companies, and nothing
// of a creation left in the folder.
void expectComplete(const QString& folder)
{
    // Opens the database on a connection of its own, so what is checked is what reached the file.
    // A failing ASSERT returns from this function, not from the test that called it.
    Database db;
    ConnectionSettings settings;
    settings.database = EmbeddedDatabasePath(folder);
    ASSERT_NO_THROW(db.open(settings));
    for (const TableDef& table : BaseTables())
        ASSERT_TRUE(db.tableExists(table.name)) << table.name.toStdString();
    // The sample's three companies, each at its one location.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM companias").toInt(), 3);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM localidades").toInt(), 3);
    // Our temporary names: six random characters after the prefix.
    const QString temporary = QStringLiteral("quorbit.db.new-") + QString(6, QLatin1Char('?'));
    // Six question marks match exactly six characters, and the second pattern finds journals
    // beside such a file. Names like quorbit.db.new-abc or quorbit.db.new-1234567 do not match,
    // which the kill test below depends on.
    const QStringList left = QDir(folder).entryList({temporary, temporary + "-*", "quorbit.db.lock"},
                                                    QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

TEST(EmbeddedStart, FolderForTheOwnerAloneDatabaseLockAndJournalsReadWriteForTheOwner)
{
    // With no umask at all, what the program creates would be open to everyone unless
    // it sets the permissions itself.
    Umask noMask(0);
    QTemporaryDir base;
    const QString folder = base.filePath("casa/quorbit");
    // The modes start at -1, so a step that is never reported fails the comparison below.
    int lockMode = -1, temporaryMode = -1;
    EmbeddedDatabaseOptions options;
    // The lock and the temporary file are gone once the creation ends, so their permissions have
    // to be read from within it. An ASSERT here leaves just the callback, with temporaryMode still
    // at -1.
    options.afterStep = [&](EmbeddedCreationStep step) {
        if (step == EmbeddedCreationStep::LockTaken)
            lockMode = modeOf(QDir(folder).filePath("quorbit.db.lock"));
        if (step == EmbeddedCreationStep::SchemaCreated) {
            const QStringList made = QDir(folder).entryList({"quorbit.db.new-*"}, QDir::Files);
            ASSERT_FALSE(made.isEmpty());
            temporaryMode = modeOf(QDir(folder).filePath(made.first()));
        }
    };
    Database db;
    ASSERT_NO_THROW(OpenEmbeddedDatabase(db, folder, options));
    // Writing a row while the connection stays open keeps the -wal and -shm files in place, so
    // their permissions can be checked too. SQLite normally removes them when the last connection
    // closes.
    db.execute("INSERT INTO proceso_ejecutado (proceso, cia_codigo, numero) VALUES (?, ?, ?)", {"marca", "01", 1});

    // With a umask of 0 nothing is masked off, so 0700 and 0600 can only come from the program's
    // own settings.
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(lockMode, 0600);
    EXPECT_EQ(temporaryMode, 0600);
    for (const char* file : {"quorbit.db", "quorbit.db-wal", "quorbit.db-shm"})
        EXPECT_EQ(modeOf(QDir(folder).filePath(file)), 0600) << file;
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("quorbit.db.lock")));

    // The program's start makes the documents database beside it alike.
    QTemporaryDir viaStart;
    ASSERT_TRUE(startHere(viaStart.filePath("quorbit")).ok);
    EXPECT_EQ(modeOf(viaStart.filePath("quorbit")), 0700);
    for (const char* file : {"quorbit.db", "quorbit_documento.db"})
        EXPECT_EQ(modeOf(viaStart.filePath(QStringLiteral("quorbit/") + file)), 0600) << file;

    // An existing folder keeps the permissions its owner gave it.
    QTemporaryDir shared;
    // These flags amount to 0750, which differs from the 0700 of a folder the program makes
    // itself, so a reset would show below.
    QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    Database second;
    ASSERT_NO_THROW(OpenEmbeddedDatabase(second, shared.path()));
    EXPECT_EQ(modeOf(shared.path()), 0750);
    EXPECT_EQ(modeOf(QDir(shared.path()).filePath("quorbit.db")), 0600);
}

TEST(EmbeddedStart, EightCopiesAtOnceOnANewFolderMakeOneDatabaseAndKeepEveryonesRows)
{
    QTemporaryDir base, program;
    const QString folder = base.filePath("nueva");
    // All eight are launched before the first wait, so their starts overlap and compete for the
    // creation.
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < 8; ++i)
        copies.push_back(launch({"start", program.path(), folder, QStringLiteral("copia%1").arg(i)}));
    for (auto& copy : copies) {
        ASSERT_TRUE(copy->waitForFinished(180000)) << copy->errorString().toStdString();
        EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
        // The streamed output is read only when the check fails. After a success it is still
        // unread for the check that follows.
        EXPECT_EQ(copy->exitCode(), 0) << copy->readAllStandardOutput().toStdString()
                                       << copy->readAllStandardError().toStdString();
        EXPECT_TRUE(copy->readAllStandardOutput().isEmpty());  // no message at all
    }
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The journals may or may not remain after the last copy closes, so they are left out. The
    // rest must match exactly, and a forgotten lock or temporary file would fail the comparison.
    entries.removeAll("quorbit.db-wal");
    entries.removeAll("quorbit.db-shm");
    EXPECT_EQ(entries, QStringList({"ecf", "files", "quorbit.db", "quorbit_documento.db"}));
    expectComplete(folder);

    Database db;
    ConnectionSettings settings;
    settings.database = EmbeddedDatabasePath(folder);
    db.open(settings);
    QStringList tags;
    // Each copy was given its own tag, and a row with that tag must be found here. A missing one
    // would mean that a copy wrote into a database that another copy then replaced.
    for (const Row& row : db.rows("SELECT proceso FROM proceso_ejecutado ORDER BY proceso"))
        tags << row["proceso"].toString();
    EXPECT_EQ(tags, QStringList({"copia0", "copia1", "copia2", "copia3", "copia4", "copia5", "copia6", "copia7"}));
}

TEST(EmbeddedStart, AFirstStartKilledAnywhereLeadsToACompleteDatabaseAtTheNextStart)
{
    QTemporaryDir program;
    // Killed right after each step of the creation.
    for (int step = int(EmbeddedCreationStep::LockTaken); step <= int(EmbeddedCreationStep::RenamedIntoPlace); ++step) {
        SCOPED_TRACE(step);
        // A new folder for each step, so every round is a first start. The loop counts through the
        // steps as integers, from LockTaken to RenamedIntoPlace.
        QTemporaryDir base;
        const QString folder = base.filePath("quorbit");
        auto copy = launch({"stop-after", folder, QString::number(step)});
        ASSERT_TRUE(copy->waitForFinished(120000)) << copy->errorString().toStdString();
        // CrashExit shows that the helper was ended by a signal at the step. A helper that never
        // got there would exit normally and the round would prove nothing.
        EXPECT_EQ(copy->exitStatus(), QProcess::CrashExit) << copy->readAllStandardOutput().toStdString();
        // Files of someone else that only look like ours stay.
        for (const char* other : {"quorbit.db.bak", "quorbit.db.new-1234567", "quorbit.db.new-abc"})
            QFile(QDir(folder).filePath(other)).open(QIODevice::WriteOnly);

        const StartResult next = startHere(folder);
        EXPECT_TRUE(next.ok);
        // The recovery must also be silent: the user of the next start sees no message about the
        // one that was killed.
        EXPECT_TRUE(next.shown.isEmpty()) << next.shown.join("\n").toStdString();
        expectComplete(folder);
        for (const char* other : {"quorbit.db.bak", "quorbit.db.new-1234567", "quorbit.db.new-abc"})
            EXPECT_TRUE(QFile::exists(QDir(folder).filePath(other))) << other;
    }
    // Killed at moments of the whole start-up, wherever they fall.
    for (int delayMs : {30, 120, 250, 400, 600, 900}) {
        SCOPED_TRACE(delayMs);
        QTemporaryDir base;
        const QString folder = base.filePath("quorbit");
        auto copy = launch({"start", program.path(), folder, "matada"});
        // The delay below counts from a running process, so the time needed to launch it is not
        // part of it.
        ASSERT_TRUE(copy->waitForStarted()) << copy->errorString().toStdString();
        // Serves as a pause of delayMs milliseconds. It returns early if the start is already
        // complete, and that round then checks an ordinary second start.
        copy->waitForFinished(delayMs);
        copy->kill();
        // Waits until the killed process is really gone, so the next start does not meet one that
        // is still running.
        copy->waitForFinished();
        const StartResult next = startHere(folder);
        EXPECT_TRUE(next.ok);
        EXPECT_TRUE(next.shown.isEmpty()) << next.shown.join("\n").toStdString();
        expectComplete(folder);
    }
}

// A file under the database's name that is not a complete database of this program
// is reported in Spanish, naming the file and what to do, and left as it was.
struct DamagedCase {
    const char* name;
    // Gets a path where no file exists yet and creates the case's file there.
    std::function<void(const QString& path)> make;
    const char* problem;  // a part of the message
};

// Returns void because ASSERT needs that. With empty bytes it still creates the file, which gives
// the case of a file of length zero.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void makeSqlite(const QString& path, const std::function<void(Database&)>& fill)
{
    Database db;
    ConnectionSettings settings;
    settings.database = path;
    db.open(settings);
    fill(db);
    // Leaving WAL mode brings the journal's contents into the main file and removes the files
    // beside it. The test compares that one file byte for byte and expects no other in the folder.
    db.exec("PRAGMA journal_mode=DELETE");
}

// The placeholder text keeps an unreadable file from looking like an empty one in the comparison.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

TEST(EmbeddedStart, ADamagedForeignOrIncompleteFileIsReportedAndLeftAlone)
{
    // The cases fail at different depths. The garbage is 29 × 300 = 8700 bytes and no SQLite file;
    // the others can be opened by SQLite, which accepts a zero-length file as an empty database,
    // so they have to be told apart by their tables and companies.
    const std::vector<DamagedCase> cases = {
        {"garbage bytes",
         [](const QString& path) { writeBytes(path, QByteArray("esto no es una base de datos\n").repeated(300)); },
         "está dañado o no es una base de datos"},
        {"a database of another program",
         [](const QString& path) {
             makeSqlite(path, [](Database& db) {
                 db.exec("CREATE TABLE pedidos (id INTEGER PRIMARY KEY, cliente TEXT)");
                 db.execute("INSERT INTO pedidos (cliente) VALUES (?)", {"ajeno"});
             });
         },
         "es una base de datos de otro programa"},
        {"an empty file", [](const QString& path) { writeBytes(path, QByteArray()); }, "está vacía"},
        {"the schema without a company",
         [](const QString& path) { makeSqlite(path, [](Database& db) { CreateBaseSchema(db); }); },
         "está incompleta: no tiene ninguna compañía"},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath("quorbit.db");
        c.make(path);
        const QByteArray before = contentsOf(path);

        const StartResult start = startHere(folder.path());
        EXPECT_FALSE(start.ok);
        // Exactly one message is expected, and the test stops here otherwise, because first()
        // needs an element.
        ASSERT_EQ(start.shown.size(), 1) << start.shown.join("\n").toStdString();
        const QString text = start.shown.first();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.problem))) << text.toStdString();
        EXPECT_TRUE(text.contains("muévalo a otra carpeta y vuelva a abrir el programa")) << text.toStdString();
        // The engine's own English wording must not reach the user.
        EXPECT_FALSE(text.contains("file is not a database")) << text.toStdString();
        EXPECT_EQ(contentsOf(path), before);
        // A refused start may not add anything either: no lock, no journals and no documents
        // database.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"quorbit.db"}));
    }
}

// Files and folders the user running the program may not write.
struct ReadOnlyCase {
    const char* name;
    // Prepares the case below base; fixed is the database folder inside it, which does not exist
    // until this makes it.
    std::function<void(const QString& base, const QString& fixed)> make;
    // The marks @db, @folder and @base stand for paths that are known only once the temporary
    // folders exist; the loop fills them in.
    QStringList parts;  // of the message
};

TEST(EmbeddedStart, ReadOnlyDatabaseOrFolderIsReportedInSpanishWithWhatToDo)
{
    // Read for everyone, 0444. The folder variant adds the execute bits, 0555, since without them
    // a folder cannot be entered and the error would be a different one.
    const QFileDevice::Permissions readOnlyFile = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions readOnlyFolder = readOnlyFile | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                    | QFileDevice::ExeOther;
    // Creates a complete database while the folder is still writable and closes it before the case
    // takes the rights away.
    auto makeDatabase = [](const QString& fixed) {
        Database db;
        ASSERT_NO_THROW(OpenEmbeddedDatabase(db, fixed));
        db.close();
    };
    const std::vector<ReadOnlyCase> cases = {
        {"read-only database",
         [&](const QString&, const QString& fixed) {
             makeDatabase(fixed);
             QFile::setPermissions(QDir(fixed).filePath("quorbit.db"), readOnlyFile);
         },
         {"La base de datos @db es de solo lectura", "Dé al usuario que ejecuta el programa permiso de escritura"}},
        {"read-only folder holding the database",
         [&](const QString&, const QString& fixed) {
             // The database file itself stays writable here. SQLite also has to create its
             // journals in the folder, so the message must name both the file and the folder.
             makeDatabase(fixed);
             QFile::setPermissions(fixed, readOnlyFolder);
         },
         {"La base de datos @db es de solo lectura", "sobre el archivo y sobre la carpeta @folder"}},
        {"unreadable database",
         [&](const QString&, const QString& fixed) {
             makeDatabase(fixed);
             // Leaves the owner with write permission but not read, which calls for a different
             // message from the read-only cases.
             QFile::setPermissions(QDir(fixed).filePath("quorbit.db"), QFileDevice::WriteOwner);
         },
         {"No se puede abrir la base de datos @db: el programa no puede leer o escribir el archivo o la carpeta @folder",
          "permiso de lectura y escritura"}},
        {"read-only folder without a database",
         [&](const QString&, const QString& fixed) {
             QDir().mkpath(fixed);
             QFile::setPermissions(fixed, readOnlyFolder);
         },
         {"No se puede crear la base de datos en la carpeta @folder", "permiso de escritura sobre esa carpeta"}},
        {"folder that cannot be made",
         [&](const QString& base, const QString&) { QFile::setPermissions(base, readOnlyFolder); },
         {"No se puede crear la carpeta @folder", "puede escribir en la carpeta @base"}},
    };
    for (const ReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root, program;
        // A temporary folder is open to its owner alone. The unprivileged user has to pass through
        // it to reach base, so read and execute are granted to all.
        QFile::setPermissions(root.path(), readOnlyFolder | QFileDevice::WriteOwner);
        const QString base = root.filePath("base");
        const QString fixed = QDir(base).filePath("quorbit");
        QDir().mkpath(base);
        // Ownership is handed over before the case is prepared and again after it, because files
        // that make creates while running as root belong to root.
        giveAway(base);
        giveAway(program.path());
        QFile::setPermissions(program.path(), readOnlyFolder);
        c.make(base, fixed);
        giveAway(base);

        // Runs in a separate process because root would not be stopped by these permissions.
        const StartResult start = startUnprivileged(program.path(), fixed);
        EXPECT_FALSE(start.ok);
        // These checks do not stop the test, and value(0) gives an empty text when no message
        // came, so the permissions are still restored at the end of the round.
        EXPECT_EQ(start.shown.size(), 1) << start.shown.join("\n").toStdString();
        const QString text = start.shown.value(0);
        // Taken by value because the marks are replaced in this copy: @db becomes the path of
        // quorbit.db inside fixed.
        for (QString part : c.parts) {
            part.replace("@db", QDir(fixed).filePath("quorbit.db")).replace("@folder", fixed).replace("@base", base);
            EXPECT_TRUE(text.contains(part)) << text.toStdString() << "\nlacks: " << part.toStdString();
        }
        for (const char* english : {"readonly", "unable to open", "attempt to write", "Error opening"})
            EXPECT_FALSE(text.contains(english)) << text.toStdString();
        // Back to writable, so that the folders can go.
        QFile::setPermissions(base, readOnlyFolder | QFileDevice::WriteOwner);
        // In the last case the folder was never made, so there is nothing to restore.
        if (QFileInfo::exists(fixed))
            QFile::setPermissions(fixed, readOnlyFolder | QFileDevice::WriteOwner);
    }
}

}  // namespace
