#include "session/EmbeddedDatabase.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "schema/SampleTemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quorbit {

namespace {

const QString kFileName = QStringLiteral("quorbit.db");
const QString kLockName = QStringLiteral("quorbit.db.lock");
// A creation writes "quorbit.db.new-XXXXXX" (six random characters) and SQLite's
// journals beside it; nothing else in the folder has these names.
const QString kTemporaryPrefix = QStringLiteral("quorbit.db.new-");
const QRegularExpression kTemporaryName(QStringLiteral("^quorbit\\.db\\.new-[A-Za-z0-9]{6}(-journal|-wal|-shm)?$"));
const char* const kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A lock older than this is taken for the leftover of a start that died on another
// machine sharing the folder (on this machine a dead holder is noticed at once).
constexpr int kStaleLockMs = 10 * 60 * 1000;
constexpr int kBusyTimeoutMs = 30000;

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// What went wrong with a database file, from SQLite's result code or, where only the
// text is left (a DatabaseError), from SQLite's English text.
enum class Problem { NotADatabase, ReadOnly, CannotOpen, Busy, DiskFull, Other };

Problem problemOfText(const QString& text)
{
    const QString t = text.toLower();
    if (t.contains(QLatin1String("file is not a database")) || t.contains(QLatin1String("disk image is malformed")))
        return Problem::NotADatabase;
    if (t.contains(QLatin1String("readonly database")) || t.contains(QLatin1String("read-only")))
        return Problem::ReadOnly;
    if (t.contains(QLatin1String("unable to open database file")))
        return Problem::CannotOpen;
    if (t.contains(QLatin1String("database is locked")) || t.contains(QLatin1String("database table is locked")))
        return Problem::Busy;
    if (t.contains(QLatin1String("database or disk is full")))
        return Problem::DiskFull;
    return Problem::Other;
}

Problem problemOf(const QSqlError& error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;  // primary code of an extended one
    if (numeric) {
        switch (code) {
        case 11:  // SQLITE_CORRUPT
        case 26:  // SQLITE_NOTADB
            return Problem::NotADatabase;
        case 8:  // SQLITE_READONLY
            return Problem::ReadOnly;
        case 14:  // SQLITE_CANTOPEN
            return Problem::CannotOpen;
        case 5:  // SQLITE_BUSY
        case 6:  // SQLITE_LOCKED
            return Problem::Busy;
        case 13:  // SQLITE_FULL
            return Problem::DiskFull;
        default: break;
        }
    }
    return problemOfText(error.databaseText() + QLatin1Char(' ') + error.driverText());
}

QString sqliteText(const QSqlError& error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

const QString kMoveAside = QStringLiteral(
    "Restaure la base de datos desde su copia de seguridad. Si el archivo no tiene datos que necesite, muévalo a "
    "otra carpeta y vuelva a abrir el programa: se creará una base de datos nueva.");

QString problemText(Problem problem, const QString& path, const QString& detail)
{
    const QString file = nativePath(path);
    const QString folder = nativePath(QFileInfo(path).absolutePath());
    switch (problem) {
    case Problem::NotADatabase:
        return QStringLiteral("El archivo %1 está dañado o no es una base de datos.\n").arg(file) + kMoveAside;
    case Problem::ReadOnly:
        return QStringLiteral("La base de datos %1 es de solo lectura y el programa necesita escribir en ella.\n"
                              "Dé al usuario que ejecuta el programa permiso de escritura sobre el archivo y sobre "
                              "la carpeta %2, o copie la base de datos a una carpeta donde pueda escribir.")
            .arg(file, folder);
    case Problem::CannotOpen:
        return QStringLiteral("No se puede abrir la base de datos %1: el programa no puede leer o escribir el "
                              "archivo o la carpeta %2.\n"
                              "Verifique que el usuario que ejecuta el programa tiene permiso de lectura y "
                              "escritura sobre la carpeta y sobre el archivo.")
            .arg(file, folder);
    case Problem::Busy:
        return QStringLiteral("La base de datos %1 está bloqueada por otro programa.\n"
                              "Cierre los demás programas que la estén usando y vuelva a abrir este.")
            .arg(file);
    case Problem::DiskFull:
        return QStringLiteral("No queda espacio en el disco para la base de datos %1.\n"
                              "Libere espacio en el disco y vuelva a abrir el programa.")
            .arg(file);
    case Problem::Other: break;
    }
    return QStringLiteral("No se puede abrir la base de datos %1 debido al siguiente mensaje: %2").arg(file, detail);
}

[[noreturn]] void fail(const QSqlError& error, const QString& path)
{
    throw UserError(problemText(problemOf(error), path, sqliteText(error)));
}

// Checks a database file with a connection of its own, where SQLite's result codes
// can be read: it must be an SQLite database with the program's tables and at least
// one company, and writable.
void checkExisting(const QString& path)
{
    if (QFileInfo(path).isDir())
        throw UserError(problemText(Problem::NotADatabase, path, QString()));
    const QString name = QStringLiteral("check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString refusal;
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        conn.setDatabaseName(path);
        conn.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        try {
            if (!conn.open())
                fail(conn.lastError(), path);
            QSqlQuery q(conn);
            if (!q.exec(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table'")))
                fail(q.lastError(), path);
            QStringList tables;
            while (q.next())
                tables << q.value(0).toString();
            const QString file = nativePath(path);
            if (tables.isEmpty())
                throw UserError(QStringLiteral("La base de datos %1 está vacía: no tiene ninguna tabla.\n").arg(file)
                                + kMoveAside);
            if (!tables.contains(QStringLiteral("companias")))
                throw UserError(QStringLiteral("El archivo %1 es una base de datos de otro programa: no tiene las "
                                               "tablas de este sistema.\n")
                                    .arg(file)
                                + kMoveAside);
            if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM companias")))
                fail(q.lastError(), path);
            if (!q.next() || q.value(0).toInt() == 0)
                throw UserError(QStringLiteral("La base de datos %1 está incompleta: no tiene ninguna compañía.\n")
                                    .arg(file)
                                + kMoveAside);
            q.finish();
            // The program writes from its first step on (the audit log of the login).
            // Whether it can shows only in a write: the header's user version written
            // back unchanged, and rolled back (in WAL mode the write lock alone is
            // granted even on a read-only file).
            if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
                fail(q.lastError(), path);
            const int version = q.value(0).toInt();
            q.finish();
            if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                fail(q.lastError(), path);
            // PRAGMA takes no bound parameter; the value is an integer read just above.
            const bool written = q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
            const QSqlError writeError = q.lastError();
            q.exec(QStringLiteral("ROLLBACK"));
            if (!written)
                fail(writeError, path);
        } catch (const UserError& e) {
            refusal = e.text();
        }
        conn.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!refusal.isEmpty())
        throw UserError(refusal);
}

// Creates the folder when it does not exist, for its owner only.
void makeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw UserError(QStringLiteral("No se puede crear la carpeta %1.\n"
                                       "Verifique que el usuario que ejecuta el programa puede escribir en la "
                                       "carpeta %2, o cree la carpeta y dele permiso de escritura.")
                            .arg(nativePath(folder), nativePath(QFileInfo(QDir::cleanPath(folder)).absolutePath())));
    QFile::setPermissions(folder, kOwnerFolder);
}

QString folderNotWritable(const QString& folder)
{
    return QStringLiteral("No se puede crear la base de datos en la carpeta %1: el programa no puede escribir en ella.\n"
                          "Dé al usuario que ejecuta el programa permiso de escritura sobre esa carpeta.")
        .arg(nativePath(folder));
}

// Removes what creations that died left behind. Only under the folder's lock, so no
// creation is under way, and only our own temporary names.
void removeLeftovers(const QDir& folder)
{
    const QStringList names = folder.entryList({kTemporaryPrefix + QLatin1Char('*')},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (kTemporaryName.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

void removeTemporary(const QString& path)
{
    QFile::remove(path);
    for (const char* suffix : kJournalSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

// Makes the data written to `path` and the folder's entries last through a power cut.
void syncToDisk(const QString& path, const QString& folder)
{
#ifdef Q_OS_UNIX
    for (const QString& target : {path, folder}) {
        const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
#else
    Q_UNUSED(path);
    Q_UNUSED(folder);
#endif
}

bool takeLock(QLockFile& lock, int waitMs)
{
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(waitMs))
        return false;
    QFile::setPermissions(lock.fileName(), kOwnerFile);
    return true;
}

void create(const QString& folder, const QString& path, const EmbeddedDatabaseOptions& options)
{
    auto step = [&](EmbeddedCreationStep s) {
        if (options.afterStep)
            options.afterStep(s);
    };
    QLockFile lock(QDir(folder).filePath(kLockName));
    if (!takeLock(lock, options.lockWaitMs)) {
        if (lock.error() == QLockFile::LockFailedError)
            throw UserError(QStringLiteral("Otro inicio del programa está creando la base de datos %1 y no ha "
                                           "terminado.\nEspere un momento y vuelva a abrir el programa.")
                                .arg(nativePath(path)));
        throw UserError(folderNotWritable(folder));
    }
    step(EmbeddedCreationStep::LockTaken);
    if (QFileInfo::exists(path))
        return;  // another start made it while this one waited
    removeLeftovers(QDir(folder));

    QTemporaryFile file(QDir(folder).filePath(kTemporaryPrefix + QStringLiteral("XXXXXX")));
    file.setAutoRemove(false);
    if (!file.open())
        throw UserError(folderNotWritable(folder));
    const QString temporary = file.fileName();
    file.setPermissions(kOwnerFile);
    file.close();
    step(EmbeddedCreationStep::FileCreated);

    try {
        {
            Database work;
            ConnectionSettings settings;
            settings.engine = Engine::SQLite;
            settings.database = temporary;
            work.open(settings);
            // The file is a temporary one, removed when the creation fails and synced
            // to disk before it takes its name: while it is made, the engine keeps its
            // journal in memory and waits for no disk.
            work.exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
            work.exec(QStringLiteral("PRAGMA synchronous=OFF"));
            CreateBaseSchema(work);
            step(EmbeddedCreationStep::SchemaCreated);
            SampleOptions sample;
            sample.certificateFolder = QDir(folder).filePath(QStringLiteral("ecf")) + QLatin1Char('/');
            sample.invoiceToReturn = true;
            sample.otherCompanies = true;
            // The key is made after the first window (ProgramStartup) or at the first signing.
            sample.deferCertificate = true;
            CreateSampleData(work, sample);
            // The sample's note templates go where the notes look for them, so that
            // its credit invoices print their notes.
            WriteSampleTemplates(QDir(folder).filePath(QStringLiteral("files")));
            step(EmbeddedCreationStep::SampleCreated);
            // One file to rename: the write-ahead log goes back into the database.
            work.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        for (const char* suffix : kJournalSuffixes) {
            if (QFileInfo::exists(temporary + QLatin1String(suffix)))
                throw UserError(QStringLiteral("el diario %1 quedó abierto.").arg(nativePath(temporary + QLatin1String(suffix))));
        }
        syncToDisk(temporary, folder);
        step(EmbeddedCreationStep::FileClosed);
        // QFile::rename never replaces an existing file.
        if (!QFile::rename(temporary, path))
            throw UserError(QStringLiteral("no se pudo dar el nombre %1 al archivo %2.").arg(nativePath(path), nativePath(temporary)));
        syncToDisk(path, folder);
    } catch (const UserError& e) {
        removeTemporary(temporary);
        const Problem problem = problemOfText(e.text());
        if (problem != Problem::Other)
            throw UserError(problemText(problem, path, e.text()));
        throw UserError(QStringLiteral("No se puede crear la base de datos %1 debido al siguiente mensaje: %2")
                            .arg(nativePath(path), e.text()));
    } catch (...) {
        removeTemporary(temporary);
        throw;
    }
    step(EmbeddedCreationStep::RenamedIntoPlace);
}

}  // namespace

QString EmbeddedDatabasePath(const QString& folder)
{
    return QDir(folder).filePath(kFileName);
}

void OpenEmbeddedDatabase(Database& db, const QString& folder, const EmbeddedDatabaseOptions& options)
{
    const QString dir = QDir(folder).absolutePath();
    const QString path = EmbeddedDatabasePath(dir);
    if (!QFileInfo::exists(path)) {
        makeFolder(dir);
        create(dir, path, options);
    } else {
        // What a creation that died after its rename left: its stale lock, and what
        // older ones left. Only when no start holds the lock.
        QLockFile lock(QDir(dir).filePath(kLockName));
        if (takeLock(lock, 0))
            removeLeftovers(QDir(dir));
    }
    checkExisting(path);
    ConnectionSettings settings;
    settings.engine = Engine::SQLite;
    settings.database = path;
    try {
        db.open(settings);
    } catch (const UserError& e) {
        throw UserError(problemText(problemOfText(e.text()), path, e.text()));
    }
}

}  // namespace quorbit
