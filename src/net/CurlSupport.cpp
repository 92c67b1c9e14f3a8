/*
 * Holds what the program's HTTPS requests have in common: starting libcurl, setting the options of
 * a transfer and wording its failures in Spanish. InitCurlOnce has to run before a handle is
 * created, and SetSecureTransfer then prepares that handle, which stays the caller's. After a
 * failed transfer, CurlErrorText combines the host with curl's own reason.
 */
#include "net/CurlSupport.h"

#include <QFile>
#include <QUrl>

namespace quorbit {

void InitCurlOnce()
{
    // A local static is initialised by one thread while others wait for it. If the lambda throws,
    // the static stays uninitialised and the next call tries again.
    static const bool initialised = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw HttpConnectionError(QStringLiteral("No se pudo iniciar la biblioteca de comunicaciones."));
        return true;
    }();
    (void)initialised;
}

CURLcode SetSecureTransfer(CURL* h, const QString& caFile, long connectTimeoutMs, long totalTimeoutMs,
                           bool followRedirects)
{
    // curl copies the texts it is given: the temporaries may go.
    const QByteArray trusted = QFile::encodeName(caFile);
    // The whole list is evaluated before the loop starts, so a refused option does not keep the
    // later ones from being set; the loop only looks for the first failure. Callers must check the
    // result, since a refused option keeps its earlier value.
    for (const CURLcode code :
         {curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https"), curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https"),
          curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L),
          curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L), curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L),
          curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L),
          trusted.isEmpty() ? CURLE_OK : curl_easy_setopt(h, CURLOPT_CAINFO, trusted.constData()),
          curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L), curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs),
          curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, totalTimeoutMs)}) {
        if (code != CURLE_OK)
            return code;
    }
    return CURLE_OK;
}

QString HostOfUrl(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return QStringLiteral("(dirección no válida)");
    // port() is -1 when the address names none, and then the host stands alone; with port 8443 the
    // result is the host followed by ":8443".
    return parsed.port() > 0 ? parsed.host() + ':' + QString::number(parsed.port()) : parsed.host();
}

QString CurlErrorReason(CURLcode code, const char* detail)
{
    // The buffer must start out zeroed, as DownloadFile does, because an empty one is what selects
    // the code's general text.
    return QString::fromUtf8(detail && *detail ? detail : curl_easy_strerror(code)).trimmed();
}

QString CurlErrorText(CURLcode code, const QString& url, const char* detail)
{
    const QString host = HostOfUrl(url);
    const QString why = CurlErrorReason(code, detail);
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("El servidor no respondió a tiempo (%1).").arg(host);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("No se pudo conectar con el servidor %1: %2").arg(host, why);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("No se pudo establecer una conexión segura con el servidor %1: %2").arg(host, why);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return QStringLiteral("El servidor %1 cerró la conexión sin responder.").arg(host);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        // Cut at the first question mark, so that the query's parameters do not reach the message.
        return QStringLiteral("Dirección no admitida (se requiere https): %1").arg(url.section('?', 0, 0));
    case CURLE_WRITE_ERROR:
        return QStringLiteral("La respuesta del servidor %1 es demasiado grande.").arg(host);
    default:
        return QStringLiteral("Error de comunicación con el servidor %1: %2").arg(host, why);
    }
}

}  // namespace quorbit
