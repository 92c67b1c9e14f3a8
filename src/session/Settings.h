#pragma once

#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quorbit {

struct Session;

// Settings that are not files of their own, kept in "quorbit.ini" of the settings
// folder. Nothing secret is compiled in: the vendor's connections are empty (not
// available) until someone configures them.
struct ProgramSettings {
    // Key of the character scrambling of the connection file, stored passwords and
    // help-desk credentials; existing files and databases are written with it.
    ushort scrambleKey = 11;
    QString vendorConnection;     // the vendor's central database (banner, releases)
    QString registryConnection;   // taxpayer registry when the main database lacks it
    QString helpdeskConnection;   // the vendor's support-desk database
    QString vendorAlias = QStringLiteral("korvel");  // server word that means the vendor's host
    QString vendorAddress;        // numeric address of the vendor's host
    QString vendorHost;           // host name the two above are replaced by
    QString helpdeskUrl;          // help-desk web page

    static ProgramSettings load(const QString& settingsFolder);
};

// The one scrambling transform: each UTF-16 code unit exclusive-or the key. Applying
// it twice gives the text back; the length never changes.
QString ScrambleText(const QString& text, ushort key);

// The settings folder: the program's folder when it holds "korvelssl.txt",
// otherwise the fixed folder. Ends with a separator.
QString ResolveSettingsFolder(const QString& programFolder, const QString& fixedFolder);

// The five lines of "korvelssl.txt", unscrambled, with the server rule applied
// (vendor alias, instance). Throws UserError naming the file when it is unreadable
// or short.
struct ConnectionFile {
    QString server, instance, database, user, password;
};
std::optional<ConnectionFile> ReadConnectionFile(const QString& settingsFolder, const ProgramSettings& settings);

// Reads the first line of "quorbit.txt"; throws UserError naming the file when it
// is missing or empty.
QString ReadConnectionTemplate(const QString& settingsFolder);

// Turns a connection-string template ("Provider=SQLOLEDB.1;Data Source=@servername;
// Initial Catalog=@database;User ID=@username;Password=@password") into connection
// settings. The template is split into attributes first and the place-holders are
// replaced inside each value, so a value holding ';' or '=' cannot add attributes.
// The provider picks the engine: SQLOLEDB / SQLNCLI / MSOLEDBSQL / SQL Server ->
// SQL Server through ODBC; PostgreSQL; SQLite.
ConnectionSettings ConnectionFromTemplate(const QString& templ, const QString& server, const QString& database,
                                          const QString& user, const QString& password);

// A configured connection string with no place-holders (the vendor's databases).
std::optional<ConnectionSettings> ConnectionFromSetting(const QString& connection);

// Card-terminal settings: "files/verifon.ini" of the settings folder, section VERIFON.
void LoadCardTerminalSettings(Session& session);

}  // namespace quorbit
