#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

class QTemporaryDir;

namespace quorbit::test {

class LoopbackServer;

// The services the double plays, told apart by the end of the request's path (the
// environment segment in front, "TesteCF" or another, is free).
enum class DgiiService {
    Seed,              // GET  …/Autenticacion/api/Autenticacion/Semilla
    ValidateSeed,      // POST …/Autenticacion/api/Autenticacion/ValidarSemilla
    Reception,         // POST …/Recepcion/api/FacturasElectronicas
    SummaryReception,  // POST …/recepcionfc/api/recepcion/ecf
    Status,            // GET  …/consultaresultado/api/Consultas/Estado?trackId=…
    Hosting,           // POST …/hosting/api/xml (the upload service of production)
    Unknown,           // anything else: answered 404
};

// How the double answers one service.
struct DgiiAnswer {
    enum class Kind {
        Reply,  // status and body
        Drop,   // reads the request, then closes the connection without a word
    };
    Kind kind = Kind::Reply;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    int delayMs = 0;  // waited before answering: a slow server

    static DgiiAnswer json(const QByteArray& body, int status = 200);
    static DgiiAnswer text(const QByteArray& body, int status, const QByteArray& contentType = "text/plain");
    static DgiiAnswer dropped();
    // The same answer, sent only after `ms` milliseconds.
    DgiiAnswer after(int ms) const;
};

// One part of a multipart/form-data body.
struct RecordedPart {
    QByteArray name;
    QByteArray fileName;  // empty for a plain field
    QByteArray contentType;
    QByteArray data;
};

// One request as it arrived.
struct RecordedRequest {
    DgiiService service = DgiiService::Unknown;
    QByteArray method;
    QString path;             // without the query
    QString query;            // as sent, still percent-encoded
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;          // de-chunked when it came chunked
    qint64 contentLength = -1;  // the Content-Length header; -1 when absent
    bool chunked = false;     // Transfer-Encoding: chunked
    QList<RecordedPart> parts;  // of a multipart/form-data body

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    // A query parameter, decoded.
    QString queryItem(const QString& name) const;
    const RecordedPart* part(const QByteArray& name) const;
};

// A stand-in for the tax authority's e-CF web services (and a hosting service) over
// HTTPS on 127.0.0.1, a free port of its own. Its certificate, for "127.0.0.1" and
// "localhost" by default, is made when it starts; a test trusts it by pointing
// EcfHttpSettings().caFile at caFile(). Connections are served one after another on
// a thread of the double's own; each request is recorded and answered with the
// service's scripted answer (by default a plausible success) and the connection
// closed. The reception and status services want "Authorization: Bearer " + token()
// and answer 401 otherwise. The double stops with the object.
class TaxAuthorityDouble {
public:
    // `certificateNames`: the subject alternative names of its certificate.
    explicit TaxAuthorityDouble(const QStringList& certificateNames = {QStringLiteral("IP:127.0.0.1"),
                                                                       QStringLiteral("DNS:localhost")});
    ~TaxAuthorityDouble();
    TaxAuthorityDouble(const TaxAuthorityDouble&) = delete;
    TaxAuthorityDouble& operator=(const TaxAuthorityDouble&) = delete;

    bool listening() const;
    int port() const;
    // "https://127.0.0.1:<port>": the host for EcfTaxAuthorityHosts().
    QString baseUrl() const;
    QString hostingUrl() const { return baseUrl() + QStringLiteral("/hosting/api/xml"); }
    // The PEM file of the double's certificate.
    QString caFile() const { return m_caFile; }

    // What the validation of a seed hands out, and what later requests must carry.
    QString token() const { return QString::fromLatin1(m_token); }
    // The track id the reception hands out by default.
    static QString defaultTrackId() { return QStringLiteral("5d1c3f36-8b2a-4c53-9d7e-1f0a2b3c4d5e"); }

    // Answers of the status service (the tax authority's published format).
    static DgiiAnswer statusAccepted(const QString& trackId = defaultTrackId());
    static DgiiAnswer statusRejected(const QString& trackId = defaultTrackId());  // message code 1209
    static DgiiAnswer statusInProcess(const QString& trackId = defaultTrackId());

    // The answer of a service from now on.
    void setAnswer(DgiiService service, const DgiiAnswer& answer);
    // An answer for the service's next request only, before those set by setAnswer;
    // several queued answers are given in order (in process, then accepted...).
    void queueAnswer(DgiiService service, const DgiiAnswer& answer);
    void requireToken(bool required) { m_requireToken = required; }
    // The answer to a request for that exact path that is none of the services (a
    // file the double serves); other such paths are answered 404.
    void setPathAnswer(const QString& path, const DgiiAnswer& answer);

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(DgiiService service) const;
    int count(DgiiService service) const { return int(requests(service).size()); }
    void clear();

private:
    void serve(int connection);
    DgiiAnswer answerFor(const RecordedRequest& request);

    QByteArray m_token;
    QString m_caFile;
    std::unique_ptr<QTemporaryDir> m_dir;
    void* m_context = nullptr;  // SSL_CTX
    std::atomic<bool> m_requireToken{true};
    mutable std::mutex m_mutex;
    QMap<DgiiService, DgiiAnswer> m_answers;
    QMap<DgiiService, QList<DgiiAnswer>> m_queued;
    QMap<QString, DgiiAnswer> m_pathAnswers;
    int m_seeds = 0;  // seeds handed out: each one differs
    QList<RecordedRequest> m_requests;
    std::unique_ptr<LoopbackServer> m_server;
};

}  // namespace quorbit::test
