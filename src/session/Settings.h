#pragma once

#include "platform/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorbit {

struct Session;

// The operator's mail-submission account that the program sends through, from
// section [mail] of quorbit.ini (SendSmtpMail). The session always starts in plain
// text on `port` and is switched to TLS with STARTTLS before anything else is said;
// the server's certificate and host name are always verified (`caFile`, when set,
// is the file of trusted certificates used in place of the system's). Login
// authentication with `user` and `password`; the From address is `sender`.
struct SmtpAccount {
    QString host;
    int port = 587;
    QString user;
    QString password;  // unscrambled; never shown, logged or put in a message
    QString sender;
    QString caFile;
    // How long a connection attempt and each answer of the server may take.
    int readTimeoutMs = 10000;

    bool isConfigured() const { return !host.trimmed().isEmpty() && !sender.trimmed().isEmpty(); }
};

// What the invoice e-mail says besides the invoice, from section [mail] of
// quorbit.ini: the address of the web page where the customer uploads the proof of
// payment (its scheme and host; the mail adds "/subircomprobante?token=" and the
// invoice's token) and the three lines of the signature.
struct InvoiceMailText {
    QString uploadAddress;  // "https://pagos.operador.example"
    QString organisation;   // the sending organisation
    QString email;          // its e-mail address
    QString website;        // its web site
};

// Where a setting was written, for messages that name the file and the line.
struct SettingOrigin {
    QString file;  // full path; empty for a value that was not read from a file
    int line = 0;  // from 1
    // "el archivo X, línea N" (or "la configuración" without a file).
    QString describe() const;
};

// Settings that are not files of their own, kept in "quorbit.ini" of the settings
// folder (read by SettingsIni: each value whole as written). Nothing secret is
// compiled in: the vendor's connections are empty (not available) until someone
// configures them.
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
    SmtpAccount mailAccount;      // not configured (no host) until someone sets it
    InvoiceMailText invoiceMail;  // empty until someone sets it
    // The program's own release text, compared with the vendor's published release.
    QString releaseText = QStringLiteral("V20.0.2026.06.10");
    // Address (https) of the e-CF companion program's package; its SHA-256 is
    // published at the same address followed by ".sha256". Empty: no download.
    QString companionUrl;
    int downloadTimeoutSeconds = 600;  // upper bound of the whole download
    // Where the values above were read ("vendor/central_connection" -> file, line).
    QHash<QString, SettingOrigin> origins;

    SettingOrigin originOf(const QString& key) const { return origins.value(key); }
    // Without the file, the defaults. Throws UserError naming the file when it is
    // there but refused (not a regular file, too large; ReadSettingsFile).
    static ProgramSettings load(const QString& settingsFolder);
};

// The one scrambling transform: each UTF-16 code unit exclusive-or the key. Applying
// it twice gives the text back; the length never changes.
QString ScrambleText(const QString& text, ushort key);

// The settings folder: the program's folder when it holds "korvelssl.txt",
// otherwise the fixed folder. Ends with a separator.
QString ResolveSettingsFolder(const QString& programFolder, const QString& fixedFolder);

// The five lines of "korvelssl.txt", unscrambled, with the server rule applied
// (vendor alias, instance). Throws UserError naming the file when it is refused
// (ReadSettingsFile), short, or a line does not unscramble to text.
struct ConnectionFile {
    QString server;  // line 1, or the vendor's host; followed by "\instance" when there is one
    QString instance, database, user, password;  // lines 2 to 5
    // Where each value came from: line 1 to 5 of the file, or quorbit.ini for the
    // vendor's host.
    SettingOrigin serverOrigin, instanceOrigin, databaseOrigin, userOrigin, passwordOrigin;
};
std::optional<ConnectionFile> ReadConnectionFile(const QString& settingsFolder, const ProgramSettings& settings);

// Reads the first line of "quorbit.txt"; throws UserError naming the file when it
// is missing, refused or empty.
QString ReadConnectionTemplate(const QString& settingsFolder);
// Where the template is read from (line 1 of "quorbit.txt").
SettingOrigin ConnectionTemplateOrigin(const QString& settingsFolder);

// Turns a connection-string template ("Provider=SQLOLEDB.1;Data Source=@servername;
// Initial Catalog=@database;User ID=@username;Password=@password") into connection
// settings. The template is split into attributes first; then, in one pass over
// each value, every place-holder (@servername, @database, @username, @password) is
// replaced by its value and nothing inserted is looked at again. So a value holding
// ';', '=' or a place-holder's name arrives as written.
// The provider picks the engine: SQLOLEDB / SQLNCLI / MSOLEDBSQL / SQL Server ->
// SQL Server through ODBC; PostgreSQL; SQLite. "server,port" in the server is read
// as a port for SQL Server only, and an explicit "Port=" attribute wins over it.
// For SQL Server a value that the driver cannot carry intact (SqlServerValueProblem)
// throws UserError naming the file and line it was written in, never the value.
ConnectionSettings ConnectionFromTemplate(const QString& templ, const QString& server, const QString& database,
                                          const QString& user, const QString& password);
// The same with the values of "korvelssl.txt" and their origins; databaseSuffix is
// added to the database name (the documents database).
ConnectionSettings ConnectionFromTemplate(const QString& templ, const SettingOrigin& templateOrigin,
                                          const ConnectionFile& file, const QString& databaseSuffix = QString());

// A configured connection string with no place-holders (the vendor's databases);
// origin is where it was written, for messages.
std::optional<ConnectionSettings> ConnectionFromSetting(const QString& connection,
                                                        const SettingOrigin& origin = SettingOrigin());

// Card-terminal settings: "files/verifon.ini" of the settings folder, section VERIFON.
// A missing file or key reads as empty; a refused file throws UserError naming it.
void LoadCardTerminalSettings(Session& session);

}  // namespace quorbit
