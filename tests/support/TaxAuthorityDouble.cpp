/*
 * Runs a small HTTPS server on loopback that records what a client sends and replies from a
 * script. The constructor prepares a token, a throwaway certificate and a TLS context, then a
 * LoopbackServer that hands each connection to serve(). That method reads one request with
 * ReadRequest(), stores it, lets answerFor() pick the reply and writes it. Tests set answers and
 * read requests while connections are served, so the answer maps, the seed counter and the request
 * list share one mutex. The token and the context are set before the server exists and stay
 * unchanged while it runs.
 */
#include "support/TaxAuthorityDouble.h"

#include "support/LoopbackServer.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <chrono>
#include <stdexcept>

namespace quorbit::test {

namespace {

constexpr int kIoTimeoutSeconds = 5;            // per read or write of a connection
constexpr qsizetype kMaxHeader = 64 * 1024;
// Holds for a declared Content-Length and for the sum of the chunks alike; a larger request counts
// as not arrived, so it is neither recorded nor answered.
constexpr qsizetype kMaxBody = 32 * 1024 * 1024;

// Makes an OpenSSL free function the deleter of a unique_ptr, so that the objects below are
// released on every way out, the exceptions of Fail() included.
template <typename T, void (*Free)(T*)>
struct OsslDeleter {
    void operator()(T* p) const { Free(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, OsslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, OsslDeleter<X509, X509_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, OsslDeleter<X509_EXTENSION, X509_EXTENSION_free>>;
using SslPtr = std::unique_ptr<SSL, OsslDeleter<SSL, SSL_free>>;

void Fail(const char* what)
{
    throw std::runtime_error(std::string("TaxAuthorityDouble: ") + what);
}

// A throwaway self-signed certificate (EC P-256, valid one day) for the given subject
// alternative names, written as PEM files into the folder; the context serves it.
SSL_CTX* MakeServerContext(const QStringList& names, const QString& folder, QString& certificateFile)
{
    PKeyPtr key(EVP_EC_gen("P-256"));
    X509Ptr cert(X509_new());
    if (!key || !cert)
        Fail("no key");
    // X.509 counts versions from zero: 2 means version 3, the one that allows the extensions added
    // below.
    X509_set_version(cert.get(), 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // Three random bytes give a serial between 0 and 16777215, so certificates of different
    // doubles, which share subject and issuer, rarely share a serial too.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), long(serial[0]) << 16 | long(serial[1]) << 8 | serial[2]);
    // Validity starts a minute in the past, so that a small clock difference does not make the
    // certificate "not yet valid".
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24L * 60 * 60);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("tax authority double"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), subject);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    const QByteArray san = names.join(',').toLatin1();
    ExtPtr sanExt(X509V3_EXT_nconf_nid(nullptr, &ctx, NID_subject_alt_name, san.constData()));
    // Marked as a CA because the client is given this same certificate as its trusted CA file.
    ExtPtr basic(X509V3_EXT_nconf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE"));
    if (!sanExt || !basic || X509_add_ext(cert.get(), sanExt.get(), -1) != 1
        || X509_add_ext(cert.get(), basic.get(), -1) != 1)
        Fail("no certificate extensions");
    // Signing has to come after every other change, as the signature covers the names, the dates,
    // the key and the extensions. The result is the signature's size, 0 on failure.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        Fail("certificate not signed");

    certificateFile = QDir(folder).filePath(QStringLiteral("double-cert.pem"));
    const QByteArray path = QFile::encodeName(certificateFile);
    FILE* out = fopen(path.constData(), "wb");
    if (!out)
        Fail("certificate file not written");
    const int written = PEM_write_X509(out, cert.get());
    fclose(out);
    if (written != 1)
        Fail("certificate file not written");

    // The context takes its own references to the certificate and the key, so the local owners may
    // release theirs on return. The caller owns the context and has to free it.
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context || SSL_CTX_use_certificate(context, cert.get()) != 1
        || SSL_CTX_use_PrivateKey(context, key.get()) != 1) {
        // Freeing a null context does nothing, so this also serves when SSL_CTX_new itself failed.
        SSL_CTX_free(context);
        Fail("no TLS context");
    }
    return context;
}

// Method and path ending must both match: GET on
// "/TesteCF/autenticacion/api/autenticacion/semilla" is Seed, while a POST to it is Unknown. The
// path comes without its query, which would otherwise hide the ending.
DgiiService ServiceOf(const QByteArray& method, const QString& path)
{
    auto ends = [&](const char* tail) { return path.endsWith(QLatin1String(tail), Qt::CaseInsensitive); };
    const bool get = method == "GET";
    const bool post = method == "POST";
    if (get && ends("/Autenticacion/api/Autenticacion/Semilla"))
        return DgiiService::Seed;
    if (post && ends("/Autenticacion/api/Autenticacion/ValidarSemilla"))
        return DgiiService::ValidateSeed;
    if (post && ends("/Recepcion/api/FacturasElectronicas"))
        return DgiiService::Reception;
    if (post && ends("/recepcionfc/api/recepcion/ecf"))
        return DgiiService::SummaryReception;
    if (get && ends("/consultaresultado/api/Consultas/Estado"))
        return DgiiService::Status;
    if (post && ends("/hosting/api/xml"))
        return DgiiService::Hosting;
    return DgiiService::Unknown;
}

// A parameter of a header value such as `multipart/form-data; boundary="x"`.
QByteArray HeaderParameter(const QByteArray& value, const QByteArray& name)
{
    // `name` must be given in lower case, as only the header's side is lowered. In `form-data;
    // name="file"` the first item has no '=' and is skipped, and the second gives file without its
    // quotes. A missing parameter gives an empty array.
    for (QByteArray item : value.split(';')) {
        item = item.trimmed();
        const qsizetype eq = item.indexOf('=');
        if (eq < 0 || item.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray v = item.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

// Walks from delimiter to delimiter. A malformed or unfinished part ends the walk, but the parts
// found before it are kept; without a boundary there are none.
QList<RecordedPart> ParseMultipart(const QByteArray& body, const QByteArray& boundary)
{
    QList<RecordedPart> parts;
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            break;  // the closing delimiter
        at += 2;    // CRLF after the delimiter
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        // The CRLF in front of a delimiter belongs to the delimiter, not to the data, so it is
        // searched for as one piece with it.
        const qsizetype next = body.indexOf("\r\n" + delimiter, at);
        // A blank line found beyond the next delimiter belongs to a later part, so this part has
        // no proper end of headers.
        if (headEnd < 0 || next < 0 || headEnd > next)
            break;
        RecordedPart part;
        // Splitting at '\n' leaves a '\r' at the end of the lines; the trimming below removes it.
        for (const QByteArray& line : body.mid(at, headEnd - at).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = HeaderParameter(value, "name");
                part.fileName = HeaderParameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        // The 4 is the blank line's CRLF CRLF. For an empty field, next equals headEnd + 4 and the
        // data has length 0.
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts << part;
        // Steps over the CRLF onto the dashes of the next delimiter, where the top of the loop
        // expects to be.
        at = next + 2;
    }
    return parts;
}

// Appends what the peer sends next to the buffer; false when the peer is gone.
bool ReadSome(SSL* ssl, QByteArray& buffer)
{
    char chunk[16 * 1024];
    // The socket's receive timeout also ends up here as a result of 0 or less, so a peer that
    // stays silent too long counts as gone.
    const int n = SSL_read(ssl, chunk, sizeof chunk);
    if (n <= 0)
        return false;
    buffer.append(chunk, n);
    return true;
}

bool WriteAll(SSL* ssl, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const int n = SSL_write(ssl, data.constData() + done, int(data.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Reads one request; false when it did not arrive whole.
bool ReadRequest(SSL* ssl, RecordedRequest& request)
{
    QByteArray buffer;
    qsizetype headEnd = -1;
    while ((headEnd = buffer.indexOf("\r\n\r\n")) < 0) {
        if (buffer.size() > kMaxHeader || !ReadSome(ssl, buffer))
            return false;
    }
    // As in the multipart headers, each line may still end in '\r', which is trimmed where the
    // line is used.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    // A method and a target are required; the HTTP version after them is not looked at.
    if (start.size() < 2)
        return false;
    request.method = start.at(0);
    const QByteArray target = start.at(1);
    const qsizetype question = target.indexOf('?');
    request.path = QString::fromUtf8(question < 0 ? target : target.left(question));
    request.query = question < 0 ? QString() : QString::fromUtf8(target.mid(question + 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // insert() replaces, so of a header sent twice the last value stays. Lines without a
        // colon, or with nothing before it, are skipped.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A client that sends this header may hold its body back until it is told to go on, and the
    // reads below would wait for it.
    if (request.headers.value("expect").toLower() == "100-continue" && !WriteAll(ssl, "HTTP/1.1 100 Continue\r\n\r\n"))
        return false;

    // A read can bring the start of the body along with the headers, so reading the body starts
    // from these bytes and not from the socket.
    QByteArray rest = buffer.mid(headEnd + 4);
    request.chunked = request.headers.value("transfer-encoding").toLower().contains("chunked");
    if (request.headers.contains("content-length"))
        request.contentLength = request.headers.value("content-length").toLongLong();
    if (request.chunked) {
        // Chunks until the one of size 0; trailers are not expected.
        for (;;) {
            qsizetype lineEnd;
            while ((lineEnd = rest.indexOf("\r\n")) < 0)
                if (!ReadSome(ssl, rest))
                    return false;
            bool ok = false;
            // A chunk's size is hexadecimal and may be followed by an extension after ';':
            // "1A;x=y" announces 26 bytes.
            const qsizetype size = rest.left(lineEnd).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok || request.body.size() + size > kMaxBody)
                return false;
            // Waits for the size line, its CRLF, the data and the CRLF after it. For
            // "5\r\nhello\r\n" lineEnd is 1, so 1 + 2 + 5 + 2 = 10 bytes are needed.
            while (rest.size() < lineEnd + 2 + size + 2)
                if (!ReadSome(ssl, rest))
                    return false;
            request.body += rest.mid(lineEnd + 2, size);
            rest.remove(0, lineEnd + 2 + size + 2);
            // Tested only after the removal, so that the CRLF closing the last chunk is consumed
            // too.
            if (size == 0)
                break;
        }
    } else if (request.contentLength > 0) {
        if (request.contentLength > kMaxBody)
            return false;
        while (rest.size() < request.contentLength)
            if (!ReadSome(ssl, rest))
                return false;
        // Bytes beyond the declared length are dropped. A request with neither chunks nor a length
        // keeps an empty body.
        request.body = rest.left(request.contentLength);
    }
    const QByteArray contentType = request.headers.value("content-type");
    // Only the type is compared in lower case; the boundary is taken from the header as sent,
    // because it is case-sensitive and has to match the body byte for byte.
    if (contentType.toLower().startsWith("multipart/form-data"))
        request.parts = ParseMultipart(request.body, HeaderParameter(contentType, "boundary"));
    request.service = ServiceOf(request.method, request.path);
    return true;
}

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Joins the pieces without escaping: `trackId` and `state` must be free of quotes and backslashes,
// and `messages` must already be a JSON array.
QByteArray StatusBody(const QString& trackId, int code, const char* state, const QByteArray& messages)
{
    return "{\"trackId\":\"" + trackId.toUtf8() + "\",\"codigo\":" + QByteArray::number(code) + ",\"estado\":\""
           + state
           + "\",\"rnc\":\"131000001\",\"encf\":\"E310000000001\",\"secuenciaUtilizada\":true,"
             "\"fechaRecepcion\":\"14/12/2026 4:51:23 PM\",\"mensajes\":"
           + messages + "}";
}

}  // namespace

DgiiAnswer DgiiAnswer::json(const QByteArray& body, int status)
{
    DgiiAnswer a;
    a.status = status;
    a.body = body;
    return a;
}

DgiiAnswer DgiiAnswer::text(const QByteArray& body, int status, const QByteArray& contentType)
{
    DgiiAnswer a;
    a.status = status;
    a.body = body;
    a.contentType = contentType;
    return a;
}

DgiiAnswer DgiiAnswer::dropped()
{
    DgiiAnswer a;
    a.kind = Kind::Drop;
    return a;
}

// Works on a copy, so the answer it is called on keeps its own delay and the call can be chained:
// DgiiAnswer::json(body).after(200).
DgiiAnswer DgiiAnswer::after(int ms) const
{
    DgiiAnswer a = *this;
    a.delayMs = ms;
    return a;
}

// Gives the first value when the name is repeated, and an empty string when it is absent.
QString RecordedRequest::queryItem(const QString& name) const
{
    return QUrlQuery(query).queryItemValue(name, QUrl::FullyDecoded);
}

// The pointer leads into this request's own list and is null when no part has the name. Since
// requests() returns copies, the copy has to be kept for as long as the part is used.
const RecordedPart* RecordedRequest::part(const QByteArray& name) const
{
    for (const RecordedPart& p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

DgiiAnswer TaxAuthorityDouble::statusAccepted(const QString& trackId)
{
    return DgiiAnswer::json(StatusBody(trackId, 1, "Aceptado", "[{\"valor\":\"\",\"codigo\":0}]"));
}

DgiiAnswer TaxAuthorityDouble::statusRejected(const QString& trackId)
{
    return DgiiAnswer::json(StatusBody(
        trackId, 2, "Rechazado", "[{\"valor\":\"El comprobante no cumple una validación.\",\"codigo\":1209}]"));
}

DgiiAnswer TaxAuthorityDouble::statusInProcess(const QString& trackId)
{
    return DgiiAnswer::json(StatusBody(trackId, 3, "En Proceso", "[]"));
}

TaxAuthorityDouble::TaxAuthorityDouble(const QStringList& certificateNames)
    : m_dir(std::make_unique<QTemporaryDir>())
{
    // 24 bytes encode to exactly 32 characters without padding, and the URL-safe alphabet needs no
    // escaping in a header or in JSON.
    unsigned char random[24];
    RAND_bytes(random, sizeof random);
    m_token = QByteArray(reinterpret_cast<const char*>(random), sizeof random).toBase64(QByteArray::Base64UrlEncoding);
    m_context = MakeServerContext(certificateNames, m_dir->path(), m_caFile);
    // Made last, because serve() needs the context and the token from the first connection on.
    m_server = std::make_unique<LoopbackServer>([this](int connection) { serve(connection); });
}

TaxAuthorityDouble::~TaxAuthorityDouble()
{
    // The server stops before the context is freed, as serve() makes its TLS sessions from that
    // context.
    m_server->stop();
    SSL_CTX_free(static_cast<SSL_CTX*>(m_context));
}

bool TaxAuthorityDouble::listening() const
{
    return m_server->listening();
}

int TaxAuthorityDouble::port() const
{
    return m_server->port();
}

QString TaxAuthorityDouble::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

void TaxAuthorityDouble::setAnswer(DgiiService service, const DgiiAnswer& answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.insert(service, answer);
}

void TaxAuthorityDouble::queueAnswer(DgiiService service, const DgiiAnswer& answer)
{
    std::lock_guard lock(m_mutex);
    m_queued[service] << answer;
}

void TaxAuthorityDouble::setPathAnswer(const QString& path, const DgiiAnswer& answer)
{
    std::lock_guard lock(m_mutex);
    m_pathAnswers.insert(path, answer);
}

QList<RecordedRequest> TaxAuthorityDouble::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<RecordedRequest> TaxAuthorityDouble::requests(DgiiService service) const
{
    QList<RecordedRequest> found;
    // requests() takes the lock itself and returns a copy. Locking here as well would deadlock,
    // since std::mutex is not recursive.
    for (const RecordedRequest& r : requests())
        if (r.service == service)
            found << r;
    return found;
}

void TaxAuthorityDouble::clear()
{
    std::lock_guard lock(m_mutex);
    // Only the record goes; answers set or queued, and the count of seeds, stay as they are.
    m_requests.clear();
}

// Chooses in a fixed order: the token check, the oldest queued answer, the one from setAnswer(),
// then the built-in default. A request refused with 401 therefore leaves the queue untouched. The
// caller must not hold the mutex.
DgiiAnswer TaxAuthorityDouble::answerFor(const RecordedRequest& request)
{
    const bool guarded = request.service == DgiiService::Reception || request.service == DgiiService::SummaryReception
                         || request.service == DgiiService::Status;
    // Read outside the lock, which is why the flag is atomic.
    if (guarded && m_requireToken && request.header("authorization") != "Bearer " + m_token)
        return DgiiAnswer::json("{\"error\":\"Token no válido.\"}", 401);

    std::lock_guard lock(m_mutex);
    // value() gives an empty list for a service that never had a queue, without adding an entry to
    // the map.
    if (!m_queued.value(request.service).isEmpty())
        return m_queued[request.service].takeFirst();
    if (m_answers.contains(request.service))
        return m_answers.value(request.service);
    switch (request.service) {
    case DgiiService::Seed:
        // The value is the first 16 characters of the token followed by the counter, so the first
        // seed ends in 1 and the second in 2.
        return DgiiAnswer::text("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                "<SemillaModel xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                "<valor>"
                                    + m_token.left(16) + QByteArray::number(++m_seeds)
                                    + "</valor><fecha>2026-12-14T16:51:23.0000000-04:00</fecha></SemillaModel>",
                                200, "application/xml; charset=utf-8");
    case DgiiService::ValidateSeed:
        return DgiiAnswer::json("{\"token\":\"" + m_token
                                + "\",\"expedido\":\"2026-12-14T20:51:23.000Z\",\"expira\":\"2026-12-14T21:51:23.000Z\"}");
    case DgiiService::Reception:
        return DgiiAnswer::json("{\"trackId\":\"" + defaultTrackId().toUtf8() + "\",\"error\":null,\"mensaje\":null}");
    case DgiiService::SummaryReception:
        return DgiiAnswer::json("{\"codigo\":1,\"estado\":\"Aceptado\",\"mensajes\":[],\"encf\":\"E320000000001\","
                                "\"secuenciaUtilizada\":true}");
    case DgiiService::Status:
        // Carries the default track id, whichever id the query asked for.
        return statusAccepted();
    case DgiiService::Hosting:
        return DgiiAnswer::text("XML recibido.", 200);
    case DgiiService::Unknown:
        // Reached only when nothing is queued or set for Unknown itself, as those answers have
        // been tried above. The path must match exactly, case included.
        if (m_pathAnswers.contains(request.path))
            return m_pathAnswers.value(request.path);
        break;
    }
    return DgiiAnswer::text("Not Found", 404);
}

void TaxAuthorityDouble::serve(int connection)
{
    timeval timeout{kIoTimeoutSeconds, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // Releases the TLS session on every return below; the socket stays open, because SSL_set_fd
    // does not take ownership of it.
    SslPtr ssl(SSL_new(static_cast<SSL_CTX*>(m_context)));
    if (!ssl || SSL_set_fd(ssl.get(), connection) != 1 || SSL_accept(ssl.get()) != 1) {
        // OpenSSL keeps errors in a queue per thread, where they would still be present for the
        // next connection served on this thread.
        ERR_clear_error();
        return;  // the client refused the certificate, or went away
    }
    RecordedRequest request;
    if (!ReadRequest(ssl.get(), request)) {
        ERR_clear_error();
        return;
    }
    {
        // Recorded before the answer goes out, so a test whose client has its reply already finds
        // the request in requests(). The block releases the mutex, which answerFor() locks again.
        std::lock_guard lock(m_mutex);
        m_requests << request;
    }
    const DgiiAnswer answer = answerFor(request);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.delayMs);
    // Sleeps in steps of 10 ms, so that stopping the server cuts a long delay short.
    while (!m_server->stopping() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (answer.kind == DgiiAnswer::Kind::Drop || m_server->stopping())
        return;  // closed without a word, and without TLS close_notify
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + ReasonPhrase(answer.status)
                            + "\r\nContent-Type: " + answer.contentType
                            + "\r\nContent-Length: " + QByteArray::number(answer.body.size())
                            + "\r\nConnection: close\r\n\r\n";
    // The TLS close_notify follows only a fully written answer; it tells the client that the data
    // ended on purpose and was not cut off.
    if (WriteAll(ssl.get(), head + answer.body))
        SSL_shutdown(ssl.get());
    ERR_clear_error();
}

}  // namespace quorbit::test
