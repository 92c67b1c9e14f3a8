#include "session/Settings.h"

#include "platform/Errors.h"
#include "session/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

namespace quorbit {

namespace {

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
        const int eq = text.indexOf('=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        while (i < n && text[i] == ' ')
            ++i;
        QString value;
        if (i < n && (text[i] == '"' || text[i] == '{')) {
            const QChar close = text[i] == '"' ? QChar('"') : QChar('}');
            ++i;
            while (i < n) {
                if (text[i] == close) {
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

ConnectionSettings fromAttributes(const QList<QPair<QString, QString>>& attributes,
                                  const std::function<QString(const QString&)>& substitute)
{
    ConnectionSettings s;
    QString provider;
    QString server;
    for (const auto& [key, rawValue] : attributes) {
        const QString value = substitute(rawValue);
        if (key == "provider" || key == "driver")
            provider = value;
        else if (key == "data source" || key == "server" || key == "host" || key == "address" || key == "addr")
            server = value;
        else if (key == "initial catalog" || key == "database" || key == "dbname")
            s.database = value;
        else if (key == "user id" || key == "uid" || key == "user" || key == "username")
            s.user = value;
        else if (key == "password" || key == "pwd")
            s.password = value;
        else if (key == "port")
            s.port = value.toInt();
        else if (key == "connect timeout" || key == "connection timeout" || key == "timeout")
            s.connectTimeoutSeconds = qBound(1, value.toInt(), 60);
        else if (key == "odbc driver")
            s.odbcDriver = value;
    }
    s.engine = engineOfProvider(provider);
    // "server,port" and "server\instance" as SQL Server writes them.
    const int comma = server.lastIndexOf(',');
    if (comma > 0) {
        s.port = server.mid(comma + 1).trimmed().toInt();
        server = server.left(comma).trimmed();
    }
    const int slash = server.indexOf('\\');
    if (slash > 0) {
        s.instance = server.mid(slash + 1);
        server = server.left(slash);
    }
    s.host = server;
    return s;
}

}  // namespace

ProgramSettings ProgramSettings::load(const QString& settingsFolder)
{
    ProgramSettings p;
    const QString path = withSeparator(settingsFolder) + QStringLiteral("quorbit.ini");
    if (!QFileInfo::exists(path))
        return p;
    QSettings ini(path, QSettings::IniFormat);
    bool ok = false;
    const uint key = ini.value(QStringLiteral("security/scramble_key"), p.scrambleKey).toUInt(&ok);
    if (ok && key > 0 && key <= 0xFFFF)
        p.scrambleKey = ushort(key);
    p.vendorConnection = ini.value(QStringLiteral("vendor/central_connection")).toString();
    p.registryConnection = ini.value(QStringLiteral("vendor/registry_connection")).toString();
    p.helpdeskConnection = ini.value(QStringLiteral("vendor/helpdesk_connection")).toString();
    p.vendorAlias = ini.value(QStringLiteral("vendor/alias"), p.vendorAlias).toString();
    p.vendorAddress = ini.value(QStringLiteral("vendor/address")).toString();
    p.vendorHost = ini.value(QStringLiteral("vendor/host")).toString();
    p.helpdeskUrl = ini.value(QStringLiteral("vendor/helpdesk_url")).toString();
    return p;
}

QString ScrambleText(const QString& text, ushort key)
{
    QString result = text;
    for (QChar& c : result)
        c = QChar(ushort(c.unicode() ^ key));
    return result;
}

QString ResolveSettingsFolder(const QString& programFolder, const QString& fixedFolder)
{
    const QString program = withSeparator(programFolder);
    if (QFileInfo::exists(program + QStringLiteral("korvelssl.txt")))
        return program;
    return withSeparator(fixedFolder);
}

std::optional<ConnectionFile> ReadConnectionFile(const QString& settingsFolder, const ProgramSettings& settings)
{
    const QString path = withSeparator(settingsFolder) + QStringLiteral("korvelssl.txt");
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("No se puede leer el archivo de conexión %1: %2").arg(path, file.errorString()));
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QStringList lines;
    while (!in.atEnd() && lines.size() < 5) {
        QString line = in.readLine();
        if (line.endsWith('\r'))
            line.chop(1);
        lines << line;
    }
    if (lines.size() < 5)
        throw UserError(QStringLiteral("El archivo de conexión %1 está incompleto: tiene %2 líneas de 5 "
                                       "(servidor, instancia, base de datos, usuario, clave).")
                            .arg(path)
                            .arg(lines.size()));
    ConnectionFile c;
    c.server = ScrambleText(lines[0], settings.scrambleKey);
    c.instance = ScrambleText(lines[1], settings.scrambleKey);
    c.database = ScrambleText(lines[2], settings.scrambleKey);
    c.user = ScrambleText(lines[3], settings.scrambleKey);
    c.password = ScrambleText(lines[4], settings.scrambleKey);
    for (const QString* value : {&c.server, &c.instance, &c.database, &c.user})
        for (QChar ch : *value)
            if (ch.unicode() < 0x20 || ch.category() == QChar::Other_NotAssigned)
                throw UserError(QStringLiteral("El archivo de conexión %1 no es válido: una línea no se "
                                               "puede descifrar.").arg(path));
    const QString word = c.server.trimmed().toLower();
    const bool vendorServer = !settings.vendorHost.isEmpty()
        && ((!settings.vendorAlias.isEmpty() && word == settings.vendorAlias.trimmed().toLower())
            || (!settings.vendorAddress.isEmpty() && word == settings.vendorAddress.trimmed().toLower()));
    if (vendorServer) {
        c.server = settings.vendorHost;
        c.instance.clear();
    } else if (!c.instance.trimmed().isEmpty()) {
        c.server = c.server + '\\' + c.instance;
    }
    return c;
}

QString ReadConnectionTemplate(const QString& settingsFolder)
{
    const QString path = withSeparator(settingsFolder) + QStringLiteral("quorbit.txt");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("No se encuentra el archivo %1.").arg(path));
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    const QString line = in.readLine().trimmed();
    if (line.isEmpty())
        throw UserError(QStringLiteral("El archivo %1 está vacío.").arg(path));
    return line;
}

ConnectionSettings ConnectionFromTemplate(const QString& templ, const QString& server, const QString& database,
                                          const QString& user, const QString& password)
{
    // Place-holders in the order the template has always been filled, case-sensitive.
    auto substitute = [&](const QString& value) {
        QString v = value;
        v.replace(QStringLiteral("@servername"), server);
        v.replace(QStringLiteral("@database"), database);
        v.replace(QStringLiteral("@password"), password);
        v.replace(QStringLiteral("@username"), user);
        return v;
    };
    return fromAttributes(splitAttributes(templ), substitute);
}

std::optional<ConnectionSettings> ConnectionFromSetting(const QString& connection)
{
    if (connection.trimmed().isEmpty())
        return std::nullopt;
    ConnectionSettings s = fromAttributes(splitAttributes(connection), [](const QString& v) { return v; });
    if (!s.isConfigured())
        return std::nullopt;
    return s;
}

void LoadCardTerminalSettings(Session& session)
{
    QSettings ini(withSeparator(session.SettingsFolder) + QStringLiteral("files/verifon.ini"), QSettings::IniFormat);
    auto read = [&](const char* key) { return ini.value(QStringLiteral("VERIFON/") + key).toString(); };
    session.CardTerminalName = read("verifon");
    session.CardTerminalPrintTicket = read("imprimirticket").toLower() == "s";
    session.CardTerminalPrintCopy = read("imprimircopia").toLower() == "s";
    session.CardTerminalAcceptsReturns = read("aceptadevoluciones").toLower() == "s";
    session.CardTerminalId = read("terminalid");
}

}  // namespace quorbit
