/*
 * Sends HTTP requests through libcurl and turns the answers into texts for the callers. Each
 * public request function fills a Request and hands it to Perform, which uses a new curl handle
 * per call, gathers the body in memory and returns it with the HTTP status, or throws when the
 * transfer fails. What a status means is left to the caller. The general request and the status
 * query let exceptions through, while the upload turns them into the text it returns. All requests
 * read one process-wide settings object.
 */
#include "ecf/HttpRequests.h"

#include "session/TextHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <memory>

namespace quorbit {

// Hands out the one object by reference, so a change applies to the requests that start after it.
// Nothing here locks it: set it before requests run on other threads.
HttpSettings& EcfHttpSettings()
{
    static HttpSettings settings;
    return settings;
}

namespace {

// An answer larger than this is refused: the services answer a few kilobytes.
constexpr qsizetype kMaxAnswerBytes = 16 * 1024 * 1024;

// The text shown for a failed request, with every secret of the request replaced.
QString WithoutSecrets(QString text, const QStringList& secrets)
{
    // An empty secret is skipped because replacing an empty text would put the mask between all
    // the characters. The secrets are replaced in list order, which matters when one contains
    // another.
    for (const QString& secret : secrets)
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("****"));
    return text;
}

// curl calls this for each piece of the body as it arrives. Returning anything but the number of
// bytes received aborts the transfer, so Perform throws and no partial body reaches a caller. The
// size is tested before appending: a body of exactly the limit is still accepted.
size_t CollectBody(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<QByteArray*>(user);
    const size_t bytes = size * count;
    if (body->size() + qsizetype(bytes) > kMaxAnswerBytes)
        return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
    body->append(data, qsizetype(bytes));
    return bytes;
}

// One part of a multipart body: a field, or a file carried by its bytes and name.
struct FormPart {
    QByteArray name;
    QByteArray data;
    QByteArray fileName;     // empty: a plain field
    QByteArray contentType;  // empty: none given
};

// What one request carries; secrets are the texts no error message may show.
struct Request {
    QString url;
    bool post = false;
    QString token;
    // Sent only with a POST; an empty list there means a POST without a body.
    QList<FormPart> form;
    QString user;
    QString password;
    // The user and password are sent only when this is true.
    bool basicAuth = false;
    // Perform masks just what is listed here and does not add the token or password itself, so
    // whoever fills the request must list them.
    QStringList secrets;
};

struct Answer {
    long status = 0;
    QByteArray body;
};

// The file that travels in the part "xml": its bytes are read here so that the body
// has a known size and is sent with an exact Content-Length, never chunked.
FormPart XmlFilePart(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("No se pudo leer el archivo a enviar: ") + path);
    FormPart part;
    part.name = "xml";
    part.data = file.readAll();
    // Only the file's name travels, not the folder it was read from.
    part.fileName = QFileInfo(path).fileName().toUtf8();
    part.contentType = "text/xml";
    return part;
}

// Gives a failed setup step the same exception type as a failed transfer. Perform makes these
// calls before curl_easy_perform, so nothing has been sent when it throws.
void Check(CURLcode code)
{
    if (code != CURLE_OK)
        throw HttpConnectionError(QStringLiteral("No se pudo preparar la petición: ")
                                  + QString::fromUtf8(curl_easy_strerror(code)));
}

// Performs the request; throws HttpConnectionError when no answer came.
Answer Perform(const Request& request)
{
    InitCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        throw HttpConnectionError(QStringLiteral("No se pudo preparar la petición."));
    CURL* h = handle.get();
    // The time limits are kept in seconds and passed on times 1000: 15 becomes 15000.
    const HttpSettings& settings = EcfHttpSettings();
    // curl writes its detailed message here during the transfer, so the buffer must outlive
    // curl_easy_perform. It starts empty, which leaves a valid text when curl adds none.
    char error[CURL_ERROR_SIZE] = {};
    Answer answer;

    const QByteArray url = request.url.toUtf8();
    Check(curl_easy_setopt(h, CURLOPT_URL, url.constData()));
    // Redirects are not followed, so the token never reaches another address.
    Check(SetSecureTransfer(h, settings.caFile, settings.connectTimeoutSeconds * 1000,
                            settings.totalTimeoutSeconds * 1000, false));
    Check(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error));
    Check(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CollectBody));
    Check(curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer.body));
    Check(curl_easy_setopt(h, CURLOPT_USERAGENT, "Quorbit"));

    // "Expect:" with no value: the body goes at once, without waiting for a
    // "100 Continue" that some servers never send.
    curl_slist* headerList = curl_slist_append(nullptr, "Accept: application/json");
    headerList = curl_slist_append(headerList, "Expect:");
    QByteArray bearer;
    if (!request.token.isEmpty()) {
        bearer = "Authorization: Bearer " + request.token.toUtf8();
        headerList = curl_slist_append(headerList, bearer.constData());
    }
    // curl keeps a pointer to this list without copying it, so it must live until the transfer
    // ends. The owner also frees it when a later Check throws.
    std::unique_ptr<curl_slist, CurlDeleter> headers(headerList);
    if (!headers)
        throw HttpConnectionError(QStringLiteral("No se pudo preparar la petición."));
    Check(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()));

    // Declared outside the branch because curl reads the parts during curl_easy_perform.
    std::unique_ptr<curl_mime, CurlDeleter> mime;
    if (request.post) {
        if (request.form.isEmpty()) {
            // Setting POSTFIELDS is what makes the request a POST; the size 0 declares its body
            // empty.
            Check(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, 0L));
            Check(curl_easy_setopt(h, CURLOPT_POSTFIELDS, ""));
        } else {
            mime.reset(curl_mime_init(h));
            for (const FormPart& p : request.form) {
                curl_mimepart* part = curl_mime_addpart(mime.get());
                Check(curl_mime_name(part, p.name.constData()));
                // curl copies the bytes: the part's size is known and so is the body's.
                Check(curl_mime_data(part, p.data.constData(), size_t(p.data.size())));
                if (!p.fileName.isEmpty())
                    Check(curl_mime_filename(part, p.fileName.constData()));
                if (!p.contentType.isEmpty())
                    Check(curl_mime_type(part, p.contentType.constData()));
            }
            Check(curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get()));
        }
    } else {
        Check(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L));
    }

    const QByteArray user = request.user.toUtf8();
    const QByteArray password = request.password.toUtf8();
    if (request.basicAuth) {
        Check(curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC)));
        Check(curl_easy_setopt(h, CURLOPT_USERNAME, user.constData()));
        Check(curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData()));
    }

    const CURLcode code = curl_easy_perform(h);
    // An answer over the size limit also ends here, as a write error. Both texts are masked before
    // the exception carries them.
    if (code != CURLE_OK)
        throw HttpConnectionError(WithoutSecrets(CurlErrorText(code, request.url, error), request.secrets),
                                  WithoutSecrets(CurlErrorReason(code, error), request.secrets));
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

// A JSON value as the status list keeps it: a text as it is, a number or a truth
// value as written, null or a missing value as empty, arrays and objects as compact JSON.
QString ValueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // QJsonDocument takes only an array or an object, so the number is written inside an array and
    // the brackets are cut off: "[2]" becomes "2".
    case QJsonValue::Double: {
        const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(text.mid(1, text.size() - 2));
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null, and the undefined value that QJsonObject gives for a missing key.
    default:
        return {};
    }
}

}  // namespace

QStringList peticionHttp(const QStringList& request)
{
    if (request.size() < 2)
        throw UserError(QStringLiteral("Petición HTTP incompleta."));
    Request r;
    r.url = request.at(0).trimmed();
    const QString method = request.at(1).trimmed().toUpper();
    if (method == QLatin1String("POST"))
        r.post = true;
    else if (method != QLatin1String("GET"))
        throw UserError(QStringLiteral("Método HTTP no admitido: ") + request.at(1));
    // value() gives an empty text past the end of the list, so a request of only address and
    // method is valid.
    r.token = request.value(2).trimmed();
    r.secrets << r.token;
    // The file is read before the connection opens: an unreadable one stops the request with
    // nothing sent.
    const QString path = request.value(3).trimmed();
    if (!path.isEmpty())
        r.form << XmlFilePart(path);
    const Answer answer = Perform(r);
    return {QString::number(answer.status), QString::fromUtf8(answer.body)};
}

QStringList ConsultarTrackId(const QString& token, const QString& trackId, const QString& statusUrl)
{
    Request r;
    const QString base = statusUrl.trimmed();
    // An address that already has a query is extended: "?a=1" is followed by "&trackId=", one
    // without a query by "?trackId=".
    r.url = base + (base.contains('?') ? '&' : '?') + QStringLiteral("trackId=") + UrlEncode(trackId.trimmed());
    r.token = token.trimmed();
    r.secrets << r.token;
    const Answer answer = Perform(r);
    const QString status = QString::number(answer.status);
    // This list has two entries only, so a caller must check the first before reading the later
    // positions.
    if (answer.status != 200)
        return {status, QString::fromUtf8(answer.body)};

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw UserError(QStringLiteral("La respuesta de la consulta del estado del comprobante no es válida."));
    const QJsonObject o = doc.object();
    // Positions are fixed: a missing value leaves an empty entry instead of shifting the others. A
    // code sent as the number 1 or as the text "1" reads the same.
    return {status,
            ValueText(o.value(QLatin1String("estado"))),
            ValueText(o.value(QLatin1String("trackId"))),
            ValueText(o.value(QLatin1String("rnc"))),
            ValueText(o.value(QLatin1String("encf"))),
            ValueText(o.value(QLatin1String("fechaRecepcion"))),
            ValueText(o.value(QLatin1String("mensajes"))),
            ValueText(o.value(QLatin1String("codigo"))),
            ValueText(o.value(QLatin1String("secuenciaUtilizada")))};
}

QString EnviarXMLHosting(const QString& path, const QString& url, const QString& credentials,
                         const QString& stateText, const QString& message, const QString& environment)
{
    const QString failed = QStringLiteral("Error al subir el XML: ");
    const QString login = credentials.trimmed();
    // Everything after the first colon, so a password may contain colons: "ana:x:y" gives the user
    // "ana" and the password "x:y". Without a colon it is empty and the whole text is the user.
    const QString password = login.section(':', 1);
    // The whole login comes first: were the password masked before it, the login would no longer
    // match and the user name would stay readable.
    const QStringList secrets{login, password};
    try {
        if (url.trimmed().isEmpty())
            return failed + QStringLiteral("no hay dirección del servicio de alojamiento.");
        Request r;
        r.url = url.trimmed();
        r.post = true;
        r.form << XmlFilePart(path.trimmed());
        r.form << FormPart{"estado", stateText.toUtf8(), {}, {}};
        r.form << FormPart{"mensaje", message.toUtf8(), {}, {}};
        r.form << FormPart{"ambiente", environment.trimmed().toUtf8(), {}, {}};
        r.basicAuth = !login.isEmpty();
        r.user = login.section(':', 0, 0);
        r.password = password;
        r.secrets = secrets;
        const Answer answer = Perform(r);
        const QString body = QString::fromUtf8(answer.body).trimmed();
        if (answer.status < 200 || answer.status > 299) {
            QString text = failed + QStringLiteral("el servicio respondió con el estado %1").arg(answer.status);
            // The service's explanation is put on one line and held to 200 characters.
            if (!body.isEmpty())
                text += QStringLiteral(": ") + body.simplified().left(200);
            return WithoutSecrets(text, secrets);
        }
        return WithoutSecrets(body.isEmpty() ? QStringLiteral("XML subido correctamente.") : body, secrets);
    } catch (const UserError& e) {
        // Caught apart from std::exception because its message is already a QString and needs no
        // conversion from the local encoding.
        return WithoutSecrets(failed + e.text(), secrets);
    } catch (const std::exception& e) {
        return WithoutSecrets(failed + QString::fromLocal8Bit(e.what()), secrets);
    }
}

}  // namespace quorbit
