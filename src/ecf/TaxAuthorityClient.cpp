/*
 * Talks to the tax authority's web services: it composes their addresses, fetches and signs a
 * seed, trades it for a token and posts a signed document. EcfIssueValues carries the state
 * between the steps, and its urls must be filled before the first one. obtener_semillaFirmada must
 * succeed before obtener_TokenDigital, which posts the seed file signed on disk;
 * ENVIAR_FACTURA_XML then takes the token as an argument. The three steps store the HTTP status
 * before judging it, and one other than "200" leaves a refusal text in message. Values are cut
 * from the JSON replies by position in the text of a single pair.
 */
#include "ecf/TaxAuthorityClient.h"

#include "ecf/EcfFiles.h"
#include "ecf/HttpRequests.h"
#include "ecf/SigningService.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include <libxml/parser.h>

namespace quorbit {

namespace {

const QString kServerDoesNotAnswer = QStringLiteral("!!Error!! No se Pudo Realizar la Peticion, Servidor HTTP No responde..");
const QString kSeedUnreadable = QStringLiteral("No se pudo leer la respuesta de DGII a la solicitud de la semilla.");

// Whether the body is an XML document with a root element, parsed as the signing
// service parses it; when not, the parser's reason (for the log).
bool IsXmlDocument(const QByteArray& body, QString* reason)
{
    // A context of its own keeps the parser's last error with this parse, where
    // xmlCtxtGetLastError can read it.
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        *reason = QStringLiteral("sin memoria");
        return false;
    }
    xmlDocPtr doc = xmlCtxtReadMemory(context, body.constData(), int(body.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const bool isXml = doc && xmlDocGetRootElement(doc);
    if (!isXml) {
        // The error belongs to the context, so its message is copied before the context is freed
        // below.
        const xmlError* last = xmlCtxtGetLastError(context);
        *reason = last && last->message ? QString::fromUtf8(last->message).trimmed() : QStringLiteral("sin elementos");
    }
    // Freeing the context does not free the tree it produced, so the two are released separately.
    if (doc)
        xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    return isXml;
}

// "https://host" + "/" + environment + path; a host written with a trailing "/" gives
// the same address.
QString ServiceUrl(QString host, const QString& environment, const QString& path)
{
    while (host.endsWith('/'))
        host.chop(1);
    return host + '/' + environment.trimmed() + path;
}

// The value of a pair cut at `extra` characters past the key: key length + 5 is the
// bare text of a string value, key length + 4 keeps its opening quote.
QString CutValue(const QString& body, const QString& key, int extra)
{
    // For the key "token" and the pair "token":"abc", extra 5 starts at character 10 and gives
    // abc; extra 4 starts at 9 and gives "abc with its opening quote. Escapes inside the value
    // stay as JSON writes them.
    return ExtractJsonValueText(JsonPairText(body, key), int(key.size()) + extra);
}

void WriteSeedFile(const QString& path, const QString& body)
{
    QFile file(path);
    // Truncating leaves no tail of a longer earlier answer, and a short write counts as a failure.
    // The file is closed on return, before the signing opens the same path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(body.toUtf8()) != body.toUtf8().size())
        throw UserError(QStringLiteral("No se pudo escribir el archivo de la semilla: ") + path);
}

QString SeedFilePath(const EcfIssueValues& v)
{
    // Fetching and validating both derive the path here, so the folder setting must not change
    // between the two steps.
    return EcfFilePath(v.settings.folder, kSeedFileName);
}

}  // namespace

TaxAuthorityHosts& EcfTaxAuthorityHosts()
{
    // Callers get the one shared object. Changing it affects later ComposeServiceUrls calls, not
    // addresses already composed.
    static TaxAuthorityHosts hosts;
    return hosts;
}

EcfServiceUrls ComposeServiceUrls(const QString& environment)
{
    const TaxAuthorityHosts& hosts = EcfTaxAuthorityHosts();
    EcfServiceUrls urls;
    urls.seed = ServiceUrl(hosts.ecf, environment, QStringLiteral("/Autenticacion/api/Autenticacion/Semilla"));
    urls.validateSeed = ServiceUrl(hosts.ecf, environment, QStringLiteral("/Autenticacion/api/Autenticacion/ValidarSemilla"));
    // Both query addresses end in "?" because the stamp URL builders append "RncEmisor=" directly.
    urls.stampQuery = ServiceUrl(hosts.ecf, environment, QStringLiteral("/ConsultaTimbre?"));
    urls.summaryStampQuery = ServiceUrl(hosts.consumer, environment, QStringLiteral("/ConsultaTimbreFC?"));
    urls.summaryReception = ServiceUrl(hosts.consumer, environment, QStringLiteral("/recepcionfc/api/recepcion/ecf"));
    urls.reception = ServiceUrl(hosts.ecf, environment, QStringLiteral("/Recepcion/api/FacturasElectronicas"));
    urls.status = ServiceUrl(hosts.ecf, environment, QStringLiteral("/consultaresultado/api/Consultas/Estado"));
    return urls;
}

QString ExtractJsonValueText(const QString& pairText, int position)
{
    if (position == 0)
        return pairText;
    // Characters from `position` (counted from 1) to the last but one.
    const qsizetype start = qMax(position, 1) - 1;
    // For "estado":"Ok", 13 characters, position 11 gives start 10 and count 2: Ok. An empty
    // string value gives count 0 and so an empty text.
    const qsizetype count = pairText.size() - 1 - start;
    return count > 0 ? pairText.mid(start, count) : QString();
}

QString JsonPairText(const QString& body, const QString& key)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw UserError(QStringLiteral("La respuesta de DGII no es un objeto JSON válido: ") + body.left(200));
    const QJsonObject object = doc.object();
    // Only an absent key is refused; a key whose value is null passes and gives "key":null.
    if (!object.contains(key))
        throw UserError(QStringLiteral("La respuesta de DGII no contiene el valor \"%1\".").arg(key));
    // The one-pair object's compact text without its braces: the key quoted and
    // escaped as JSON writes it, the value as compact JSON.
    const QByteArray text = QJsonDocument(QJsonObject{{key, object.value(key)}}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

QString DgiiConnectionFailureText(const HttpConnectionError& e)
{
    const QString reason = e.reason().isEmpty() ? e.text() : e.reason();
    return QStringLiteral("No se pudo conectar con el servidor de la DGII (%1)").arg(reason);
}

QString DgiiRefusalText(const QString& status, const QString& step)
{
    return QStringLiteral("El servidor de la DGII respondió HTTP %1 al %2").arg(status, step);
}

int obtener_semillaFirmada(EcfIssueValues& v, const EcfStatusPanel& panel, Prompt& prompt)
{
    // Cleared before anything can fail, so an early return or an exception leaves no token or
    // signed mark from a previous attempt.
    v.authToken.clear();
    v.seedSigned = false;
    QStringList answer;
    try {
        answer = peticionHttp({v.urls.seed, QStringLiteral("get"), QString(), QString(), QString()});
    } catch (const HttpConnectionError& e) {
        // Only this handler sets message; the two below show the cause and leave message as it
        // was.
        v.message = DgiiConnectionFailureText(e);
        prompt.error(QStringLiteral("ERROR EN CONEXION A DGII: ") + e.text());
        return 0;
    } catch (const UserError& e) {
        prompt.error(QStringLiteral("ERROR EN CONEXION A DGII: ") + e.text());
        return 0;
    } catch (const std::exception& e) {
        prompt.error(QStringLiteral("ERROR EN CONEXION A DGII: ") + QString::fromLocal8Bit(e.what()));
        return 0;
    }
    // value(0) gives an empty text for a missing entry, which then fails the test for "200"
    // instead of reading out of range.
    v.lastHttpStatus = answer.value(0);
    // The body is kept whatever the status: an error page left in the seed file helps
    // whoever looks into a failed send.
    const QString seedPath = SeedFilePath(v);
    WriteSeedFile(seedPath, answer.value(1));
    if (v.lastHttpStatus != QLatin1String("200")) {
        v.message = DgiiRefusalText(v.lastHttpStatus, QStringLiteral("pedir la semilla"));
        prompt.error(kServerDoesNotAnswer);
        return 0;
    }
    // An answer that is no XML (a maintenance page, an empty body) is no seed: the user
    // is told so, the parser's reason goes to the log.
    QString reason;
    // Checked before signing because ReciboDatosFirma throws on text that is not XML; here the
    // user gets a prompt and the caller gets 0. The bytes tested are the same UTF-8 that went into
    // the seed file.
    if (!IsXmlDocument(answer.value(1).toUtf8(), &reason)) {
        qWarning("e-CF seed: the tax authority's answer is not XML (%s): %s", qUtf8Printable(reason),
                 qUtf8Printable(answer.value(1).left(500)));
        prompt.error(kSeedUnreadable);
        return 0;
    }
    panel.text(QStringLiteral("...Firmando la Semilla Descargada"));
    ReciboDatosFirma(seedPath, v.settings.certificatePath, v.settings.certificatePassword);
    panel.text(QStringLiteral("...Semilla Firmanda Correctamente"));
    // Reached only when the signing did not throw, so the mark means that the file on disk holds a
    // signed seed.
    v.seedSigned = true;
    v.authToken.clear();
    return v.lastHttpStatus.toInt();
}

QStringList obtener_TokenDigital(EcfIssueValues& v)
{
    v.authToken.clear();
    const QStringList answer =
        peticionHttp({v.urls.validateSeed, QStringLiteral("POST"), QString(), SeedFilePath(v), QString()});
    v.lastHttpStatus = answer.value(0);
    if (v.lastHttpStatus != QLatin1String("200")) {
        v.message = DgiiRefusalText(v.lastHttpStatus, QStringLiteral("validar la semilla"));
        // The caller gets the general text as the only entry, while message keeps the status and
        // the step.
        return {kServerDoesNotAnswer};
    }
    const QString body = answer.value(1);
    const QString token = CutValue(body, QStringLiteral("token"), 5);
    const QString issued = CutValue(body, QStringLiteral("expedido"), 5);
    const QString expires = CutValue(body, QStringLiteral("expira"), 5);
    // Stored after all three cuts, so a reply lacking any of the keys throws with authToken still
    // empty.
    v.authToken = token;
    return {v.lastHttpStatus, token, issued, expires};
}

std::optional<QStringList> ENVIAR_FACTURA_XML(EcfIssueValues& v, const QString& token, const QString& path)
{
    // The same flag picks the address here and the reply's keys below; the two choices must stay
    // paired.
    const QString url = v.fullEcfMode ? v.urls.reception : v.urls.summaryReception;
    const QStringList answer = peticionHttp({url, QStringLiteral("POST"), token, path, QString()});
    v.lastHttpStatus = answer.value(0);
    if (v.lastHttpStatus != QLatin1String("200")) {
        v.message = DgiiRefusalText(v.lastHttpStatus, QStringLiteral("recibir el comprobante"));
        return std::nullopt;
    }
    const QString body = answer.value(1);
    QStringList list{v.lastHttpStatus, body};
    if (v.fullEcfMode) {
        // Stored before the other keys are read, so the track id is kept even if one of them is
        // missing and throws.
        v.trackId = CutValue(body, QStringLiteral("trackId"), 5);
        list << v.trackId;
        // With extra 4 the opening quote stays, so an empty "error" arrives as a single quote
        // character and not as an empty text.
        list << CutValue(body, QStringLiteral("error"), 4);
        list << CutValue(body, QStringLiteral("mensaje"), 4);
    } else {
        // Position 0 keeps the whole pair, key included, so a value that is not a string loses no
        // last character.
        list << ExtractJsonValueText(JsonPairText(body, QStringLiteral("codigo")), 0)
             << CutValue(body, QStringLiteral("estado"), 5)
             << ExtractJsonValueText(JsonPairText(body, QStringLiteral("mensajes")), 0);
    }
    return list;
}

}  // namespace quorbit
