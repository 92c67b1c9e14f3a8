/*
 * Turns the settings files into the values the program connects with. ProgramSettings::load comes
 * first, because its scramble key and vendor values are needed by ReadConnectionFile to decode and
 * adjust the five connection lines. Those lines then fill the place-holders of the template from
 * ReadConnectionTemplate, and fromAttributes turns the result into ConnectionSettings. Connections
 * written out in full in a setting take the same route through ConnectionFromSetting, without
 * place-holders. Each value carries the file and line it came from, so that a refusal can tell the
 * user where to correct it.
 */
#include "session/Settings.h"

#include "platform/Errors.h"
#include "session/Session.h"
#include "session/SettingsFileReader.h"

#include <QFileInfo>
#include <utility>

namespace quorbit {

namespace {

// Lets callers append a file name directly. Either kind of slash counts as an ending, so a Windows
// path that ends in a backslash does not get a second separator.
QString withSeparator(QString folder)
{
    if (!folder.endsWith('/') && !folder.endsWith('\\'))
        folder += '/';
    return folder;
}

// Splits "a=1;b=2" into attributes, keys in lower case. Values may be quoted with
// double quotes or braces, as connection strings allow.
QList<QPair<QString, QString>> splitAttributes(const QString& text)
{
    QList<QPair<QString, QString>> result;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && (text[i] == ';' || text[i].isSpace()))
            ++i;
        if (i >= n)
            break;
        // Text after the last attribute that has no "=" is dropped without an error.
        const int eq = text.indexOf('=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        while (i < n && text[i] == ' ')
            ++i;
        QString value;
        // Inside quotes or braces a semicolon belongs to the value, and spaces are kept: a="x;
        // y";b=2 gives "x; y" and "2".
        if (i < n && (text[i] == '"' || text[i] == '{')) {
            const QChar close = text[i] == '"' ? QChar('"') : QChar('}');
            ++i;
            while (i < n) {
                if (text[i] == close) {
                    // A doubled closing character stands for one of itself: {p}}q} is read as p}q.
                    // A value whose closing character never comes runs to the end of the text.
                    if (i + 1 < n && text[i + 1] == close) {
                        value += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            // Whatever stands between the closing character and the next semicolon is skipped.
            while (i < n && text[i] != ';')
                ++i;
        } else {
            const int end = text.indexOf(';', i);
            value = text.mid(i, (end < 0 ? n : end) - i).trimmed();
            i = end < 0 ? n : end;
        }
        result.append({key, value});
    }
    return result;
}

// Compares by prefix, so names with a version such as "SQLOLEDB.1" are recognised. A connection
// that names no provider counts as SQL Server, and an unknown name is refused rather than given a
// default.
Engine engineOfProvider(const QString& provider)
{
    const QString p = provider.trimmed().toLower();
    if (p.startsWith("postgres") || p == "qpsql")
        return Engine::PostgreSQL;
    if (p.startsWith("sqlite") || p == "qsqlite")
        return Engine::SQLite;
    if (p.isEmpty() || p.startsWith("sqloledb") || p.startsWith("sqlncli") || p.startsWith("msoledbsql")
        || p.startsWith("sql server") || p == "qodbc")
        return Engine::SqlServer;
    throw UserError(QStringLiteral("Proveedor de base de datos desconocido: %1").arg(provider));
}

// A part of a connection value with the place it was written: a value built from
// a template is the template's text with the inserted values, each from its line.
struct Piece {
    // The value itself when it was inserted, or a stretch of the template's own text around a
    // place-holder.
    QString text;
    SettingOrigin origin;
};
using Pieces = QList<Piece>;

QString joined(const Pieces& pieces)
{
    QString text;
    for (const Piece& piece : pieces)
        text += piece.text;
    return text;
}

// The values that fill the place-holders of a template.
struct TemplateFill {
    Pieces server, database, user, password;
};

// One pass over a template value: each place-holder (case-sensitive) is replaced by
// its value and the scan goes on after the place-holder, so nothing inserted is ever
// scanned again. Without a fill the value is taken as written.
Pieces substitute(const QString& value, const SettingOrigin& origin, const TemplateFill* fill)
{
    if (!fill)
        return {Piece{value, origin}};
    const std::pair<QLatin1StringView, const Pieces*> holders[] = {
        {QLatin1StringView("@servername"), &fill->server},
        {QLatin1StringView("@database"), &fill->database},
        {QLatin1StringView("@username"), &fill->user},
        {QLatin1StringView("@password"), &fill->password}};
    Pieces result;
    QString literal;
    // Closes the run of template text gathered so far. It must run before a value is inserted, or
    // the pieces would lose their order; empty runs leave no piece.
    auto flush = [&] {
        if (!literal.isEmpty())
            result << Piece{literal, origin};
        literal.clear();
    };
    qsizetype i = 0;
    while (i < value.size()) {
        bool replaced = false;
        if (value[i] == '@') {
            for (const auto& [name, pieces] : holders) {
                // With the template value "@servername,1433" and server "SRV" the result is two
                // pieces, "SRV" and ",1433", each with its own origin. The names match as
                // prefixes, so text right after a place-holder stays as literal text.
                if (QStringView(value).mid(i).startsWith(name)) {
                    flush();
                    result += *pieces;
                    // Moves past the place-holder in the template, not past the inserted value,
                    // which is why a password that contains "@database" is kept as it is.
                    i += name.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            literal += value[i++];
    }
    flush();
    return result;
}

[[noreturn]] void refuseForSqlServer(const char* what, const SettingOrigin& origin, const QString& problem)
{
    throw UserError(QStringLiteral("El valor %1 escrito en %2 %3; el controlador de SQL Server no lo enviaría "
                                   "tal como está escrito. Corríjalo allí.")
                        .arg(QString::fromUtf8(what), origin.describe(), problem));
}

// A value that travels in the SQL Server connection string: each part is checked
// on its own (the message names the line it came from), then the whole value.
void checkForSqlServer(const char* what, const Pieces& pieces)
{
    for (const Piece& piece : pieces) {
        const QString problem = SqlServerValueProblem(piece.text);
        if (!problem.isEmpty())
            refuseForSqlServer(what, piece.origin, problem);
    }
    // Pieces that pass one by one can still form a problem once joined, for instance when ".dsn"
    // is split between two of them.
    const QString whole = joined(pieces);
    const QString problem = SqlServerValueProblem(whole);
    if (problem.isEmpty())
        return;
    // Blame the part where ".dsn" starts, otherwise the longest part.
    const qsizetype dsn = whole.indexOf(QStringLiteral(".dsn"), 0, Qt::CaseInsensitive);
    // The first piece is the starting choice; in the search for the longest one, the earlier of
    // two equal lengths stays blamed.
    const Piece* blamed = &pieces.first();
    qsizetype at = 0;
    for (const Piece& piece : pieces) {
        // "at" is where the piece starts in the joined value. With pieces "abc.d" and "sn", ".dsn"
        // starts at 3, inside the first piece (0 to 4), so that line is named.
        if (dsn >= 0 ? (dsn >= at && dsn < at + piece.text.size()) : piece.text.size() > blamed->text.size())
            blamed = &piece;
        at += piece.text.size();
    }
    refuseForSqlServer(what, blamed->origin, problem);
}

// Works on attributes that are already split, so a semicolon or quote in an inserted value cannot
// start another attribute. Values are first gathered as pieces, and the engine's own rules are
// applied after the loop, so the order of the attributes does not matter. Unknown keys are
// ignored, and when a key or one of its synonyms is repeated the last one counts.
ConnectionSettings fromAttributes(const QList<QPair<QString, QString>>& attributes, const SettingOrigin& origin,
                                  const TemplateFill* fill)
{
    ConnectionSettings s;
    QString provider;
    Pieces server, database, user, password, driver;
    bool explicitPort = false;
    for (const auto& [key, rawValue] : attributes) {
        const Pieces value = substitute(rawValue, origin, fill);
        const QString text = joined(value);
        // "driver" selects the engine just as "provider" does; the name of the ODBC driver itself
        // is taken from "odbc driver".
        if (key == "provider" || key == "driver")
            provider = text;
        else if (key == "data source" || key == "server" || key == "host" || key == "address" || key == "addr")
            server = value;
        else if (key == "initial catalog" || key == "database" || key == "dbname")
            database = value;
        else if (key == "user id" || key == "uid" || key == "user" || key == "username")
            user = value;
        else if (key == "password" || key == "pwd")
            password = value;
        else if (key == "port") {
            s.port = text.trimmed().toInt();
            // Remembered because the port inside the server value is read only after the loop,
            // when this one must still win.
            explicitPort = true;
        } else if (key == "connect timeout" || key == "connection timeout" || key == "timeout")
            s.connectTimeoutSeconds = qBound(1, text.toInt(), 60);
        else if (key == "odbc driver")
            driver = value;
    }
    s.engine = engineOfProvider(provider);
    // Has to happen while the values are still pieces; once joined below, their origins are gone.
    // The other engines skip these checks.
    if (s.engine == Engine::SqlServer) {
        checkForSqlServer("del servidor", server);
        checkForSqlServer("de la base de datos", database);
        checkForSqlServer("del usuario", user);
        checkForSqlServer("de la clave", password);
        checkForSqlServer("del controlador ODBC", driver);
    }
    QString host = joined(server);
    s.database = joined(database);
    s.user = joined(user);
    s.password = joined(password);
    if (!driver.isEmpty())
        s.odbcDriver = joined(driver);
    // "server,port" as SQL Server writes it; other engines take the server as
    // written (PostgreSQL reads a comma as a list of hosts). An explicit Port= wins.
    if (s.engine == Engine::SqlServer) {
        // The port is cut off before the instance is looked for. "SRV\SQL1,1433" first gives port
        // 1433 and "SRV\SQL1", then instance "SQL1" and host "SRV"; the other way round the
        // instance would keep ",1433".
        const qsizetype comma = host.lastIndexOf(',');
        bool ok = false;
        const int port = comma > 0 ? host.mid(comma + 1).trimmed().toInt(&ok) : 0;
        // Text after the comma that is not a port from 1 to 65535 leaves the host as written. A
        // valid one is removed from the host even when an explicit port is used instead.
        if (ok && port > 0 && port <= 65535) {
            if (!explicitPort)
                s.port = port;
            host = host.left(comma).trimmed();
        }
    }
    // "server\\instance" names an instance on SQL Server only; other engines take the
    // server as written.
    if (s.engine == Engine::SqlServer) {
        const qsizetype slash = host.indexOf('\\');
        // A backslash in first place is not split off, since no host name would remain.
        if (slash > 0) {
            s.instance = host.mid(slash + 1);
            host = host.left(slash);
        }
    }
    s.host = host;
    return s;
}

}  // namespace

// Completes the Spanish messages of refuseForSqlServer, from the vaguest to the most exact form. A
// value without a file, as in the ConnectionFromTemplate overload that takes plain texts, is said
// to come from "la configuración".
QString SettingOrigin::describe() const
{
    if (file.isEmpty())
        return QStringLiteral("la configuración");
    if (line <= 0)
        return QStringLiteral("el archivo %1").arg(file);
    return QStringLiteral("el archivo %1 (línea %2)").arg(file).arg(line);
}

ProgramSettings ProgramSettings::load(const QString& settingsFolder)
{
    ProgramSettings p;
    const SettingsIni ini = SettingsIni::read(withSeparator(settingsFolder) + QStringLiteral("quorbit.ini"));
    // A key that is absent leaves its target untouched, so the default set in ProgramSettings
    // stays and no origin is recorded. Origins are filed as "section/key", the form in which
    // ReadConnectionFile asks for "vendor/host".
    auto read = [&](const char* section, const char* key, QString& target) {
        const QString section_ = QString::fromLatin1(section), key_ = QString::fromLatin1(key);
        if (!ini.contains(section_, key_))
            return;
        target = ini.value(section_, key_);
        p.origins.insert(section_ + '/' + key_, SettingOrigin{ini.path(), ini.line(section_, key_)});
    };
    QString scrambleKey;
    read("security", "scramble_key", scrambleKey);
    bool ok = false;
    const uint key = scrambleKey.toUInt(&ok);
    // The key must fit the 16 bits of a QChar. Text that is not a number, 0 or anything above
    // 65535 leaves the default key in place.
    if (ok && key > 0 && key <= 0xFFFF)
        p.scrambleKey = ushort(key);
    read("vendor", "central_connection", p.vendorConnection);
    read("vendor", "registry_connection", p.registryConnection);
    read("vendor", "helpdesk_connection", p.helpdeskConnection);
    read("vendor", "alias", p.vendorAlias);
    read("vendor", "address", p.vendorAddress);
    read("vendor", "host", p.vendorHost);
    read("vendor", "helpdesk_url", p.helpdeskUrl);

    SmtpAccount& mail = p.mailAccount;
    read("mail", "host", mail.host);
    QString port;
    read("mail", "port", port);
    const int portNumber = port.toInt(&ok);
    // A port that is not a number from 1 to 65535 is ignored and the account keeps its default.
    if (ok && portNumber > 0 && portNumber <= 65535)
        mail.port = portNumber;
    read("mail", "user", mail.user);
    // Written scrambled with the key above, as the password line of the connection file.
    QString password;
    read("mail", "password", password);
    // Depends on the scramble key having been settled above; reading the mail section earlier
    // would decode with the default key.
    mail.password = ScrambleText(password, p.scrambleKey);
    read("mail", "sender", mail.sender);
    read("mail", "ca_file", mail.caFile);
    read("mail", "upload_address", p.invoiceMail.uploadAddress);
    read("mail", "signature_name", p.invoiceMail.organisation);
    read("mail", "signature_email", p.invoiceMail.email);
    read("mail", "signature_web", p.invoiceMail.website);
    QString release, timeout;
    read("update", "release", release);
    // A release written as blanks counts as not given, unlike the values read straight into their
    // field.
    if (!release.trimmed().isEmpty())
        p.releaseText = release.trimmed();
    read("update", "download_url", p.companionUrl);
    read("update", "download_timeout", timeout);
    const int seconds = timeout.toInt(&ok);
    if (ok && seconds > 0)
        p.downloadTimeoutSeconds = seconds;
    return p;
}

// Applies XOR with the same key to every 16-bit unit, so the one function both scrambles and
// unscrambles: using it twice with one key gives the text back. The length does not change.
QString ScrambleText(const QString& text, ushort key)
{
    QString result = text;
    for (QChar& c : result)
        c = QChar(ushort(c.unicode() ^ key));
    return result;
}

// The presence of the connection file decides: a copy beside the program takes precedence over the
// fixed folder. The fixed folder is returned without checking that it holds the file.
QString ResolveSettingsFolder(const QString& programFolder, const QString& fixedFolder)
{
    const QString program = withSeparator(programFolder);
    if (QFileInfo::exists(program + QStringLiteral("korvelssl.txt")))
        return program;
    return withSeparator(fixedFolder);
}

// An absent result means ReadSettingsFile gave no content; a file that is there but too short or
// not decodable throws UserError instead. The settings must already be loaded, for their key and
// vendor values.
std::optional<ConnectionFile> ReadConnectionFile(const QString& settingsFolder, const ProgramSettings& settings)
{
    const QString path = withSeparator(settingsFolder) + QStringLiteral("korvelssl.txt");
    const auto content = ReadSettingsFile(path);
    if (!content)
        return std::nullopt;
    QStringList lines = SettingsLines(*content);
    // Lines beyond the fifth are accepted and not used.
    if (lines.size() < 5)
        throw UserError(QStringLiteral("El archivo de conexión %1 está incompleto: tiene %2 líneas de 5 "
                                       "(servidor, instancia, base de datos, usuario, clave).")
                            .arg(path)
                            .arg(lines.size()));
    for (int i = 0; i < 5; ++i) {
        lines[i] = ScrambleText(lines[i], settings.scrambleKey);
        // A wrong key or a damaged line unscrambles to control characters or to
        // code points that are not characters: refused, the password line too.
        for (QChar ch : std::as_const(lines[i]))
            if (ch.unicode() < 0x20 || ch.category() == QChar::Other_NotAssigned)
                throw UserError(QStringLiteral("El archivo de conexión %1 no es válido: la línea %2 no se "
                                               "puede descifrar.")
                                    .arg(path)
                                    .arg(i + 1));
    }
    ConnectionFile c;
    c.server = lines[0];
    c.instance = lines[1];
    c.database = lines[2];
    c.user = lines[3];
    c.password = lines[4];
    // Line numbers count from 1, while the list above counts from 0.
    c.serverOrigin = {path, 1};
    c.instanceOrigin = {path, 2};
    c.databaseOrigin = {path, 3};
    c.userOrigin = {path, 4};
    c.passwordOrigin = {path, 5};
    const QString word = c.server.trimmed().toLower();
    // The alias and the address are compared without regard to case or surrounding spaces, and an
    // empty one never matches. Without a vendor host there is nothing to put in place, so the
    // server line is then used as written.
    const bool vendorServer = !settings.vendorHost.isEmpty()
        && ((!settings.vendorAlias.isEmpty() && word == settings.vendorAlias.trimmed().toLower())
            || (!settings.vendorAddress.isEmpty() && word == settings.vendorAddress.trimmed().toLower()));
    if (vendorServer) {
        c.server = settings.vendorHost;
        c.serverOrigin = settings.originOf(QStringLiteral("vendor/host"));
        // Clearing the instance also keeps ConnectionFromTemplate from looking for an instance
        // part in the vendor's host.
        c.instance.clear();
    } else if (!c.instance.trimmed().isEmpty()) {
        // Server "SRV" with instance "SQL1" becomes "SRV\SQL1". The instance field keeps its
        // value, and ConnectionFromTemplate uses it to tell the two parts apart again.
        c.server = c.server + '\\' + c.instance;
    }
    return c;
}

SettingOrigin ConnectionTemplateOrigin(const QString& settingsFolder)
{
    return {withSeparator(settingsFolder) + QStringLiteral("quorbit.txt"), 1};
}

// Only the first line counts, without its surrounding spaces. Unlike the connection file, a
// missing template is an error, and so is a blank first line.
QString ReadConnectionTemplate(const QString& settingsFolder)
{
    const QString path = ConnectionTemplateOrigin(settingsFolder).file;
    const auto content = ReadSettingsFile(path);
    if (!content)
        throw UserError(QStringLiteral("No se encuentra el archivo %1.").arg(path));
    const QStringList lines = SettingsLines(*content);
    const QString line = lines.isEmpty() ? QString() : lines.first().trimmed();
    if (line.isEmpty())
        throw UserError(QStringLiteral("El archivo %1 está vacío.").arg(path));
    return line;
}

ConnectionSettings ConnectionFromTemplate(const QString& templ, const QString& server, const QString& database,
                                          const QString& user, const QString& password)
{
    // The values carry empty origins, so a refusal cannot name a file for them.
    const TemplateFill fill{{Piece{server, {}}}, {Piece{database, {}}}, {Piece{user, {}}}, {Piece{password, {}}}};
    return fromAttributes(splitAttributes(templ), SettingOrigin(), &fill);
}

ConnectionSettings ConnectionFromTemplate(const QString& templ, const SettingOrigin& templateOrigin,
                                          const ConnectionFile& file, const QString& databaseSuffix)
{
    TemplateFill fill;
    // The server line and, when it was appended, "\instance" from its own line.
    const QString instancePart = '\\' + file.instance;
    if (!file.instance.trimmed().isEmpty() && file.server.endsWith(instancePart))
        fill.server = {Piece{file.server.chopped(instancePart.size()), file.serverOrigin},
                       Piece{instancePart, file.instanceOrigin}};
    else
        fill.server = {Piece{file.server, file.serverOrigin}};
    // The suffix counts as part of the database line, since it has no line of its own.
    fill.database = {Piece{file.database + databaseSuffix, file.databaseOrigin}};
    fill.user = {Piece{file.user, file.userOrigin}};
    fill.password = {Piece{file.password, file.passwordOrigin}};
    return fromAttributes(splitAttributes(templ), templateOrigin, &fill);
}

// Returns nothing for a blank setting or one that isConfigured() rejects, so a caller can treat
// both as "no connection". An unknown provider or a value refused for SQL Server still throws
// UserError.
std::optional<ConnectionSettings> ConnectionFromSetting(const QString& connection, const SettingOrigin& origin)
{
    if (connection.trimmed().isEmpty())
        return std::nullopt;
    // Without a fill, text such as "@servername" in the setting is taken literally.
    ConnectionSettings s = fromAttributes(splitAttributes(connection), origin, nullptr);
    if (!s.isConfigured())
        return std::nullopt;
    return s;
}

// Needs session.SettingsFolder to be set beforehand. Every card-terminal value it handles is
// overwritten, so nothing from an earlier call remains.
void LoadCardTerminalSettings(Session& session)
{
    const SettingsIni ini = SettingsIni::read(withSeparator(session.SettingsFolder) + QStringLiteral("files/verifon.ini"));
    auto read = [&](const char* key) { return ini.value(QStringLiteral("VERIFON"), QString::fromLatin1(key)); };
    session.CardTerminalName = read("verifon");
    // Only "s", in either case, switches a flag on; any other text switches it off.
    session.CardTerminalPrintTicket = read("imprimirticket").toLower() == "s";
    session.CardTerminalPrintCopy = read("imprimircopia").toLower() == "s";
    session.CardTerminalAcceptsReturns = read("aceptadevoluciones").toLower() == "s";
    session.CardTerminalId = read("terminalid");
    bool ok = false;
    const int seconds = read("tiempoespera").toInt(&ok);
    // Missing, unreadable, zero or negative seconds give 120, the same value a new Session starts
    // with.
    session.CardTerminalTimeoutSeconds = ok && seconds > 0 ? seconds : 120;
}

}  // namespace quorbit
