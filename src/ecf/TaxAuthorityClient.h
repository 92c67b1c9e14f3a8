#pragma once

#include "ecf/EcfIssueValues.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorbit {

class HttpConnectionError;
class Prompt;

// The service addresses of an environment ("eCF", "CerteCF", "TesteCF") on the tax
// authority's hosts (see TaxAuthorityHosts).
EcfServiceUrls ComposeServiceUrls(const QString& environment);

// The tax authority's hosts: its e-CF host and its consumer-invoice host, with the
// scheme. Process-wide; the tests point them at their loopback double.
struct TaxAuthorityHosts {
    QString ecf = QStringLiteral("https://ecf.dgii.gov.do");
    QString consumer = QStringLiteral("https://fc.dgii.gov.do");
};
TaxAuthorityHosts& EcfTaxAuthorityHosts();

// The value part of a JSON pair's text ("key":value, no spaces): the whole text when
// position is 0, otherwise the characters from position (counted from 1) up to the
// last one, which is always dropped.
QString ExtractJsonValueText(const QString& pairText, int position);

// The text of one pair of a JSON object as above: the key in quotes, a colon, the
// value as compact JSON. A key the object lacks throws UserError.
QString JsonPairText(const QString& body, const QString& key);

// Fetches the authentication seed into the e-CF folder's seed file and signs it in
// place. Returns 200 when it was fetched and signed (seedSigned set), 0 otherwise,
// after showing why through the prompt: "ERROR EN CONEXION A DGII: " and the cause
// when no answer came (its record text, DgiiConnectionFailureText, goes to message); the server-does-not-answer text for a status other than 200,
// whose body is still left in the seed file. Clears authToken. A seed file that
// cannot be written (UserError) or signed (EcfSigningError) throws.
int obtener_semillaFirmada(EcfIssueValues& v, const EcfStatusPanel& panel, Prompt& prompt);

// The text a state record keeps of an attempt that got no answer from the tax
// authority: "No se pudo conectar con el servidor de la DGII (" and curl's reason.
QString DgiiConnectionFailureText(const HttpConnectionError& e);

// The text a state record keeps of an attempt the tax authority answered with an HTTP
// error: "El servidor de la DGII respondió HTTP 500 al " and the step ("pedir la
// semilla", "validar la semilla", "recibir el comprobante", "consultar el estado").
QString DgiiRefusalText(const QString& status, const QString& step);

// Exchanges the signed seed for a token: [0] "200", [1] token, [2] issued, [3] expires;
// otherwise one entry, the error text. Sets authToken and lastHttpStatus. No answer
// (HttpConnectionError) or an answer 200 that is not a JSON object with those keys
// (UserError) throws.
QStringList obtener_TokenDigital(EcfIssueValues& v);

// Posts the signed file to the reception service (the summary reception when
// fullEcfMode is false). Sets lastHttpStatus and, for a full e-CF, trackId. Returns
// no list unless answered "200"; then [0] "200", [1] body and, full e-CF: [2] track
// id, [3] "error", [4] "mensaje" texts; summary: [2] the "codigo" pair text, [3] the
// "estado" word, [4] the "mensajes" pair text. Throws like obtener_TokenDigital.
std::optional<QStringList> ENVIAR_FACTURA_XML(EcfIssueValues& v, const QString& token, const QString& path);

}  // namespace quorbit
