#include "net/SmtpMail.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <exception>
#include <memory>

namespace quorbit {

namespace {

// A failure of one sending, with the text that follows "Error al enviar email: ".
struct MailFailure {
    QString text;
};

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeCleanup {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using Easy = std::unique_ptr<CURL, EasyCleanup>;
using List = std::unique_ptr<curl_slist, ListCleanup>;
using Mime = std::unique_ptr<curl_mime, MimeCleanup>;

void Check(CURLcode code)
{
    if (code != CURLE_OK)
        throw MailFailure{QStringLiteral("no se pudo preparar el mensaje (%1).")
                              .arg(QString::fromUtf8(curl_easy_strerror(code)))};
}

void Append(List& list, const QByteArray& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.constData());
    if (!grown)
        throw MailFailure{QStringLiteral("no hay memoria suficiente para preparar el mensaje.")};
    (void)list.release();
    list.reset(grown);
}

// An address travels as written in the envelope (MAIL FROM, RCPT TO) and in the
// headers: one that could end the command or the header line, or add another
// address to it, is refused.
bool IsMailAddress(const QString& address)
{
    if (!address.contains('@') || address.startsWith('@') || address.endsWith('@'))
        return false;
    for (const QChar c : address)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == '<' || c == '>' || c == ',' || c == ';'
            || c == '"' || c == '(' || c == ')' || c.isSpace())
            return false;
    return true;
}

QStringList Recipients(const QString& to)
{
    QStringList addresses;
    for (const QString& piece : to.split(','))
        if (!piece.trimmed().isEmpty())
            addresses << piece.trimmed();
    if (addresses.isEmpty())
        throw MailFailure{QStringLiteral("no se indicó ninguna dirección de destino.")};
    for (const QString& address : std::as_const(addresses))
        if (!IsMailAddress(address))
            throw MailFailure{QStringLiteral("la dirección de destino \"%1\" no es válida.").arg(address)};
    return addresses;
}

// A header value of printable ASCII goes as it is; any other (accents, line breaks)
// as RFC 2047 encoded words of UTF-8, each short enough for one header line and cut
// between characters.
QByteArray HeaderText(const QString& text)
{
    bool plain = true;
    for (const QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (plain)
        return text.toLatin1();
    QByteArray encoded;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!encoded.isEmpty())
            encoded += ' ';
        encoded += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray character = text.mid(i, width).toUtf8();
        if (chunk.size() + character.size() > 45)
            flush();
        chunk += character;
        i += width;
    }
    flush();
    return encoded;
}

// The body's lines end in CR LF, whatever the text used.
QByteArray BodyText(QString body)
{
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    return body.replace('\n', QStringLiteral("\r\n")).toUtf8();
}

// The seconds of a time-out that curl counts in whole seconds, never 0 (no limit).
long WholeSeconds(int ms)
{
    return qMax(1L, (long(ms) + 999) / 1000);
}

QString FailureText(CURLcode code, const char* detail, const SmtpAccount& account)
{
    QString why = QString::fromUtf8(detail && *detail ? detail : curl_easy_strerror(code)).trimmed();
    // Nothing of the account is shown: curl's texts may name the host or the user.
    for (const QString& secret : {account.password, account.user, account.host.trimmed()})
        if (!secret.isEmpty())
            why.replace(secret, QStringLiteral("****"));
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("el servidor de correo no respondió a tiempo.");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("no se pudo conectar con el servidor de correo (%1).").arg(why);
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("el servidor de correo no ofrece una conexión segura (STARTTLS).");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return QStringLiteral("no se pudo establecer una conexión segura con el servidor de correo (%1).").arg(why);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("el servidor de correo no aceptó el usuario o la clave de la cuenta (%1).").arg(why);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
        return QStringLiteral("el servidor de correo cerró la conexión (%1).").arg(why);
    case CURLE_READ_ERROR:
        return QStringLiteral("no se pudo leer el archivo adjunto (%1).").arg(why);
    default:
        // The refusals of the sender, a recipient or the message come as CURLE_SEND_ERROR
        // with the server's code in the detail ("RCPT failed: 550").
        return QStringLiteral("el servidor de correo no aceptó el mensaje (%1).").arg(why);
    }
}

void Send(const SmtpAccount& account, Prompt& prompt, const QString& to, const QString& subject, const QString& body,
          const QString& attachmentPath)
{
    if (!account.isConfigured())
        throw MailFailure{QStringLiteral("no hay una cuenta de correo configurada (sección [mail] de quorbit.ini).")};
    const QString sender = account.sender.trimmed();
    if (!IsMailAddress(sender))
        throw MailFailure{QStringLiteral("la dirección del remitente configurada no es válida.")};
    QUrl url;
    url.setScheme(QStringLiteral("smtp"));
    url.setHost(account.host.trimmed(), QUrl::StrictMode);
    url.setPort(account.port);
    if (!url.isValid() || url.host().isEmpty())
        throw MailFailure{QStringLiteral("el servidor de correo configurado no es válido.")};
    const QStringList recipients = Recipients(to);

    // Declared before the handle, so that the handle is cleaned up (saying QUIT)
    // while all it points to is still there.
    char error[CURL_ERROR_SIZE] = {};
    List headers;
    List envelope;
    Mime mime;
    Easy easy(curl_easy_init());
    if (easy)
        mime.reset(curl_mime_init(easy.get()));
    if (!easy || !mime)
        throw MailFailure{QStringLiteral("no se pudo preparar el mensaje.")};
    CURL* h = easy.get();

    curl_mimepart* text = curl_mime_addpart(mime.get());
    const QByteArray bodyBytes = BodyText(body);
    Check(curl_mime_data(text, bodyBytes.constData(), size_t(bodyBytes.size())));
    Check(curl_mime_type(text, "text/plain; charset=UTF-8"));
    Check(curl_mime_encoder(text, "quoted-printable"));

    const QString path = attachmentPath.trimmed();
    if (!path.isEmpty()) {
        if (QFileInfo(path).isFile()) {
            curl_mimepart* file = curl_mime_addpart(mime.get());
            Check(curl_mime_filedata(file, QFile::encodeName(path).constData()));
            Check(curl_mime_filename(file, QFileInfo(path).fileName().toUtf8().constData()));
            Check(curl_mime_type(file, path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                                           ? "application/pdf"
                                           : "application/octet-stream"));
            Check(curl_mime_encoder(file, "base64"));
        } else {
            prompt.warning(QStringLiteral("El archivo ") + path
                           + QStringLiteral(" no fue encontrado. Por favor, revise y trate nuevamente."));
        }
    }

    Append(headers, "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    Append(headers, "From: <" + sender.toUtf8() + '>');
    Append(headers, "To: " + recipients.join(QStringLiteral(", ")).toUtf8());
    Append(headers, "Subject: " + HeaderText(subject));
    for (const QString& address : recipients)
        Append(envelope, '<' + address.toUtf8() + '>');

    const QByteArray urlBytes = url.toEncoded();
    const QByteArray from = '<' + sender.toUtf8() + '>';
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(account.caFile.trimmed());

    Check(curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData()));
    Check(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp"));
    // Explicit TLS: STARTTLS is required before the login; a server that does not
    // offer it is given up.
    Check(curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL)));
    Check(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
    Check(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!caFile.isEmpty())
        Check(curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData()));
    if (!user.isEmpty()) {
        Check(curl_easy_setopt(h, CURLOPT_USERNAME, user.constData()));
        Check(curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData()));
        Check(curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN"));
    }
    Check(curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData()));
    Check(curl_easy_setopt(h, CURLOPT_MAIL_RCPT, envelope.get()));
    Check(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()));
    Check(curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get()));
    Check(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
    // The read time-out bounds every wait: the connection, each answer of the server,
    // and a transfer that stops moving.
    Check(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(account.readTimeoutMs)));
    Check(curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, WholeSeconds(account.readTimeoutMs)));
    Check(curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L));
    Check(curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, WholeSeconds(account.readTimeoutMs)));
    Check(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error));

    // Connects, sends and says QUIT; the connection is closed with the handle, also
    // after a failure.
    const CURLcode result = curl_easy_perform(h);
    if (result != CURLE_OK)
        throw MailFailure{FailureText(result, error, account)};
}

}  // namespace

bool SendSmtpMail(const SmtpAccount& account, Prompt& prompt, const QString& to, const QString& subject,
                  const QString& body, const QString& attachmentPath)
{
    if (to.trimmed().isEmpty())
        return false;
    QString failure;
    try {
        Send(account, prompt, to, subject, body, attachmentPath);
        return true;
    } catch (const MailFailure& f) {
        failure = f.text;
    } catch (const UserError& e) {
        failure = e.text();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("error desconocido.");
    }
    prompt.error(QStringLiteral("Error al enviar email: ") + failure);
    return false;
}

bool SendSmtpMail(Tfdatamodulo& dm, const QString& to, const QString& subject, const QString& body,
                  const QString& attachmentPath)
{
    return SendSmtpMail(dm.settings().mailAccount, dm.prompt(), to, subject, body, attachmentPath);
}

// In the order of the user codes, so that every engine gives the same text.
QString GetLocationAdminEmails(Database& db, const QString& company, const QString& location)
{
    QStringList addresses;
    for (const Row& row : db.rows(QStringLiteral("SELECT usr_email FROM viewlocalidad_usuario "
                                                 "WHERE cia_codigo = ? AND loc_codigo = ? "
                                                 "AND usr_ind_administrador = 'S' AND COALESCE(usr_email, '') <> '' "
                                                 "ORDER BY usr_codigo"),
                                  {company, location}))
        addresses << row.text(QStringLiteral("usr_email"));
    return addresses.join(QStringLiteral(", "));
}

}  // namespace quorbit
