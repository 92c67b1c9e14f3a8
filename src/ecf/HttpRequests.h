#pragma once

#include "platform/Errors.h"
#include "net/CurlSupport.h"

#include <QString>
#include <QStringList>

namespace quorbit {

// How the program reaches the tax authority and the hosting service: HTTPS only, the
// server's certificate and host name always verified, redirects not followed.
// `caFile`, when set, is the file of trusted certificates (PEM) used in place of the
// system's bundle (the tests trust their loopback double's certificate this way).
struct HttpSettings {
    long connectTimeoutSeconds = 15;
    long totalTimeoutSeconds = 60;
    QString caFile;
};

// The process-wide settings every request uses.
HttpSettings& EcfHttpSettings();

// One request: [0] the full address, [1] the method ("get" or "POST", either case),
// [2] the token (empty: none; otherwise sent as "Authorization: Bearer <token>"), [3]
// the full path of the file to post (empty: none; sent as multipart/form-data in a
// part named "xml" with the file's name, content type text/xml, with an exact
// Content-Length), [4] unused. Every request asks for "Accept: application/json".
// Returns [0] the HTTP status as text ("200"), [1] the answer body. Throws
// HttpConnectionError when no answer came, UserError when the file cannot be read.
QStringList peticionHttp(const QStringList& request);

// The status of a sent e-CF: a GET of statusUrl with the parameter trackId and the
// token. When [0] is "200" the list has at least eight entries: [1] the state words
// ("Aceptado", "Rechazado", "En Proceso", "Aceptado Condicional"), [2] the track id,
// [3] the issuer RNC, [4] the e-NCF, [5] the reception date, [6] the authority's
// messages as the JSON text of its "mensajes" value (so a code 1209 reads ":1209"),
// [7] the state code ("1", "2", "3", "4"), [8] "secuenciaUtilizada" ("true", "false").
// A value the answer lacks or holds as null is empty. Otherwise [0] the status and
// [1] the body. Throws HttpConnectionError when no answer came, UserError when an
// answer "200" is not a JSON object.
QStringList ConsultarTrackId(const QString& token, const QString& trackId, const QString& statusUrl);

// Uploads a signed file to the hosting service at `url`: a multipart POST with the file
// in the part "xml" and the fields "estado", "mensaje" and "ambiente"; `credentials`
// ("user:password") go as HTTP Basic authentication. Returns the text to show on the
// status panel: the service's answer (2xx), or "Error al subir el XML: " and why.
// Never throws; the text never holds the credentials.
QString EnviarXMLHosting(const QString& path, const QString& url, const QString& credentials,
                         const QString& stateText, const QString& message, const QString& environment);

}  // namespace quorbit
