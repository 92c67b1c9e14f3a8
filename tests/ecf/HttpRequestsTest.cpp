/*
 * Checks the HTTP calls to the tax authority and to the hosting service against a local double
 * that records each request and plays back prepared answers. peticionHttp returns status and body
 * as they came, ConsultarTrackId turns a status answer into a fixed list, and EnviarXMLHosting
 * reports every outcome as text. The tests keep three results apart: an answer with any status, a
 * failure to get one, which is an HttpConnectionError, and bad input or content, which is another
 * UserError. The HTTP settings are global, so a test that changes them sets them anew for each
 * case.
 */
#include "ecf/DgiiExchangeFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <functional>

namespace quorbit::test {
namespace {

// Paths below the environment prefix; the double sees them after /TesteCF.
const QString kReception = QStringLiteral("/Recepcion/api/FacturasElectronicas");
const QString kSeed = QStringLiteral("/Autenticacion/api/Autenticacion/Semilla");
const QString kStatus = QStringLiteral("/consultaresultado/api/Consultas/Estado");

// A loopback port on which nothing listens: a connection to it is refused.
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one when the socket is bound.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    // The port was read back after the bind and the socket closed without listening, so a
    // connection attempt fails quickly. The kernel keeps it in network byte order, hence the
    // conversion.
    return ntohs(address.sin_port);
}

using HttpRequestsTest = DgiiExchangeTest;

TEST_F(HttpRequestsTest, PostsTheFileInPartXmlWithItsNameAnExactLengthAndTheBearerToken)
{
    // Bytes beyond ASCII and a length past curl's small-body threshold.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><ECF><Razon>Compañía Ñ</Razon>"
                           + QByteArray(3000, 'x') + "</ECF>";
    const QString path = writeFile(QStringLiteral("131000001E310000000001.xml"), xml);

    // The list holds the address, the method, the token, the file to send and a last entry that
    // these tests leave empty.
    const QStringList answer = peticionHttp({url(kReception), "POST", dgii.token(), path, ""});

    ASSERT_EQ(answer.size(), 2);
    EXPECT_EQ(answer[0], "200");
    EXPECT_TRUE(answer[1].contains(TaxAuthorityDouble::defaultTrackId()));
    // One request exactly: neither a retry nor a preliminary request may reach the service.
    ASSERT_EQ(dgii.requests().size(), 1);
    const RecordedRequest r = dgii.requests().first();
    EXPECT_EQ(r.service, DgiiService::Reception);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/TesteCF" + kReception);
    EXPECT_EQ(r.header("authorization"), "Bearer " + dgii.token().toUtf8());
    EXPECT_EQ(r.header("accept"), "application/json");
    EXPECT_TRUE(r.header("content-type").startsWith("multipart/form-data; boundary="));
    EXPECT_FALSE(r.chunked);
    // The declared length must cover the whole multipart body, with boundaries and part headers,
    // and not just the file. The "ñ" and "í" take two bytes each in UTF-8, so a count of
    // characters would fall short.
    EXPECT_EQ(r.contentLength, r.body.size());
    ASSERT_EQ(r.parts.size(), 1);
    EXPECT_EQ(r.parts[0].name, "xml");
    EXPECT_EQ(r.parts[0].fileName, "131000001E310000000001.xml");
    EXPECT_EQ(r.parts[0].contentType, "text/xml");
    EXPECT_EQ(r.parts[0].data, xml);
}

TEST_F(HttpRequestsTest, GetWithoutTokenSendsNoAuthorizationAndNoBody)
{
    // The method is given in lower case and must arrive as GET. An empty token must leave the
    // header out altogether, not send "Bearer" with nothing after it.
    const QStringList answer = peticionHttp({url(kSeed), "get", "", "", ""});

    EXPECT_EQ(answer.value(0), "200");
    EXPECT_TRUE(answer.value(1).contains("<SemillaModel"));
    ASSERT_EQ(dgii.requests().size(), 1);
    const RecordedRequest r = dgii.requests().first();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.service, DgiiService::Seed);
    EXPECT_FALSE(r.headers.contains("authorization"));
    EXPECT_EQ(r.header("accept"), "application/json");
    EXPECT_TRUE(r.body.isEmpty());
}

TEST_F(HttpRequestsTest, AnAnswerOtherThan200ComesBackWithItsStatusAndBody)
{
    // The status is passed on as text and the body untouched. "{trackId:" comes back with its 200
    // because making sense of the body is left to the caller.
    const struct {
        const char* name;
        DgiiAnswer answer;
        QString token;
        QString status;
        QString body;
    } cases[] = {
        {"server error", DgiiAnswer::json("{\"error\":\"fallo interno\"}", 500), "", "500", "{\"error\":\"fallo interno\"}"},
        {"not found", DgiiAnswer::text("no existe", 404), "", "404", "no existe"},
        {"malformed json is not parsed here", DgiiAnswer::json("{trackId:"), "", "200", "{trackId:"},
    };
    const QString path = writeFile(QStringLiteral("e.xml"), "<ECF/>");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dgii.setAnswer(DgiiService::ValidateSeed, c.answer);
        const QStringList answer = peticionHttp({url("/Autenticacion/api/Autenticacion/ValidarSemilla"), "POST", c.token, path, ""});
        EXPECT_EQ(answer, (QStringList{c.status, c.body}));
    }

    // A wrong token reaches the service, which refuses it: an answer, not a failure.
    const QStringList refused = peticionHttp({url(kReception), "POST", "otro-token", path, ""});
    // The double checks the token itself, so a 401 here also shows that the given token was really
    // sent.
    EXPECT_EQ(refused.value(0), "401");
}

TEST_F(HttpRequestsTest, NoAnswerThrowsAConnectionErrorThatNamesTheCauseAndNeverTheToken)
{
    const QString token = dgii.token();
    const QString path = writeFile(QStringLiteral("e.xml"), "<ECF/>");
    const struct {
        const char* name;
        // Runs after the settings are reset and just before the request, so a case can override
        // the certificate file or the time-out for itself alone.
        std::function<QString()> prepare;  // returns the address to ask
        QString textStart;
        qint64 maxMs;
    } cases[] = {
        {"dropped connection",
         [&] {
             dgii.setAnswer(DgiiService::Reception, DgiiAnswer::dropped());
             return url(kReception);
         },
         "El servidor 127.0.0.1:", 5000},
        {"refused connection",
         [&] { return QStringLiteral("https://127.0.0.1:%1/TesteCF").arg(ClosedPort()) + kReception; },
         "No se pudo conectar con el servidor 127.0.0.1:", 5000},
        {"certificate not trusted",
         [&] {
             // The double's certificate is vouched for only by its own file. With that cleared,
             // the connection must fail while it is being secured.
             EcfHttpSettings().caFile.clear();  // the system's bundle only
             return url(kReception);
         },
         "No se pudo establecer una conexión segura con el servidor 127.0.0.1:", 5000},
        {"plain http refused", [&] { return QStringLiteral("http://127.0.0.1:%1/x").arg(dgii.port()); },
         "Dirección no admitida", 5000},
        // Last: the double is busy with the slow answer until it stops.
        {"answer after the time-out",
         [&] {
             // The answer would take 4 seconds and the limit is 1, so finishing in under 3 shows
             // that the call gave up by itself and did not wait.
             EcfHttpSettings().totalTimeoutSeconds = 1;
             dgii.setAnswer(DgiiService::Reception, DgiiAnswer::json("{}").after(4000));
             return url(kReception);
         },
         "El servidor no respondió a tiempo", 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings outlive a case, so they are put back each time; otherwise the cleared
        // certificate file would make the later cases fail for the wrong reason.
        EcfHttpSettings().caFile = dgii.caFile();
        EcfHttpSettings().totalTimeoutSeconds = 10;
        const QString address = c.prepare();
        QElapsedTimer clock;
        // Started after the preparation, so only the request itself is measured.
        clock.start();
        try {
            peticionHttp({address, "POST", token, path, ""});
            // Reached only if no exception was thrown. Without it, a call that returned normally
            // would skip the checks in the handler and pass.
            ADD_FAILURE() << "no error";
        } catch (const HttpConnectionError& e) {
            EXPECT_TRUE(e.text().startsWith(c.textStart)) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains(token)) << e.text().toStdString();
        }
        EXPECT_LT(clock.elapsed(), c.maxMs);
        // Replaces the dropped or slow answer so that the next case does not inherit it.
        dgii.setAnswer(DgiiService::Reception, DgiiAnswer::json("{\"trackId\":\"t\",\"error\":null,\"mensaje\":null}"));
    }
}

TEST_F(HttpRequestsTest, TheHostNameIsVerifiedEvenWithATrustedCertificate)
{
    // This double's certificate names only ecf.example.invalid. Its own certificate file is made
    // the trusted one below, so trust is not in question and the name alone can cause the failure.
    TaxAuthorityDouble elsewhere({QStringLiteral("DNS:ecf.example.invalid")});
    ASSERT_TRUE(elsewhere.listening());
    EcfHttpSettings().caFile = elsewhere.caFile();
    try {
        peticionHttp({elsewhere.baseUrl() + "/TesteCF" + kSeed, "get", "", "", ""});
        ADD_FAILURE() << "no error";
    } catch (const HttpConnectionError& e) {
        EXPECT_TRUE(e.text().startsWith("No se pudo establecer una conexión segura")) << e.text().toStdString();
    }
    // The connection ended during the handshake, before a request line or any header was sent.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(HttpRequestsTest, AFileThatCannotBeReadIsRefusedBeforeAnythingIsSent)
{
    try {
        peticionHttp({url(kReception), "POST", dgii.token(), QDir(folder.path()).filePath("missing.xml"), ""});
        ADD_FAILURE() << "no error";
    } catch (const HttpConnectionError&) {
        ADD_FAILURE() << "not a connection failure";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().contains("missing.xml"));
    }
    // The file is read before the service is contacted, so a missing one leaves no half-finished
    // request and does not send the token.
    EXPECT_TRUE(dgii.requests().isEmpty());
}

TEST_F(HttpRequestsTest, StatusQueryIsAGetWithTheTrackIdPercentEncodedAndTheToken)
{
    // Each special character would change the query if sent raw: the ampersand would end the
    // parameter after "e f", and a plus is commonly read as a blank. The blank itself must become
    // %20.
    const QString trackId = QStringLiteral("ab+c/d=e f&g");
    dgii.setAnswer(DgiiService::Status, TaxAuthorityDouble::statusAccepted(trackId));

    const QStringList answer = ConsultarTrackId(dgii.token(), trackId, url(kStatus));

    ASSERT_EQ(dgii.requests().size(), 1);
    const RecordedRequest r = dgii.requests().first();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/TesteCF" + kStatus);
    EXPECT_EQ(r.query, "trackId=ab%2Bc%2Fd%3De%20f%26g");
    // The double decodes the query, which shows that the encoding can be reversed to the same
    // track id.
    EXPECT_EQ(r.queryItem("trackId"), trackId);
    EXPECT_EQ(r.header("authorization"), "Bearer " + dgii.token().toUtf8());
    EXPECT_EQ(r.header("accept"), "application/json");
    // Entry 2 of the list is the track id from the answer's body, not the argument.
    EXPECT_EQ(answer.value(2), trackId);
}

TEST_F(HttpRequestsTest, StatusAnswersAreMappedToTheStatusList)
{
    const struct {
        const char* name;
        DgiiAnswer answer;
        QString state;
        QString code;
        QString messagesContain;
    } cases[] = {
        {"accepted", TaxAuthorityDouble::statusAccepted(), "Aceptado", "1", "\"codigo\":0"},
        {"rejected", TaxAuthorityDouble::statusRejected(), "Rechazado", "2", "\"codigo\":1209"},
        {"in process", TaxAuthorityDouble::statusInProcess(), "En Proceso", "3", "[]"},
        {"accepted with conditions",
         DgiiAnswer::json("{\"trackId\":\"t-4\",\"codigo\":4,\"estado\":\"Aceptado Condicional\",\"rnc\":\"131000001\","
                          "\"encf\":\"E310000000009\",\"secuenciaUtilizada\":false,\"fechaRecepcion\":null,"
                          "\"mensajes\":[{\"valor\":\"Monto con diferencia.\",\"codigo\":613}]}"),
         "Aceptado Condicional", "4", "Monto con diferencia."},
    };
    // All answers are queued first and used up one per query, so the loop below must go through
    // the cases in the same order.
    for (const auto& c : cases)
        dgii.queueAnswer(DgiiService::Status, c.answer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList answer = ConsultarTrackId(dgii.token(), "t", url(kStatus));
        // An ASSERT, because the lines below index up to entry 7 and would read past a shorter
        // list.
        ASSERT_GE(answer.size(), 8);
        EXPECT_EQ(answer[0], "200");
        EXPECT_EQ(answer[1], c.state);
        EXPECT_EQ(answer[7], c.code);
        // The messages stay as the text of a JSON array in entry 6. With no messages it is "[]"
        // and not an empty text.
        EXPECT_TRUE(answer[6].startsWith("[")) << answer[6].toStdString();
        EXPECT_TRUE(answer[6].contains(c.messagesContain)) << answer[6].toStdString();
    }

    // The other entries of a full answer, and a null value as an empty text.
    const QStringList rejected = [&] {
        dgii.setAnswer(DgiiService::Status, TaxAuthorityDouble::statusRejected("t-2"));
        return ConsultarTrackId(dgii.token(), "t-2", url(kStatus));
    }();
    // Entries 2 to 5 are the track id, the issuer's RNC, the e-NCF and the reception date, the
    // last kept in the format the service uses.
    EXPECT_EQ(rejected.mid(2, 4), (QStringList{"t-2", "131000001", "E310000000001", "14/12/2026 4:51:23 PM"}));
    EXPECT_TRUE(rejected[6].contains(":1209"));
    EXPECT_EQ(rejected.value(8), "true");
    dgii.setAnswer(DgiiService::Status, cases[3].answer);
    // The fourth case has a null fechaRecepcion. It must still fill its place with an empty text,
    // or the entries after it would shift.
    EXPECT_EQ(ConsultarTrackId(dgii.token(), "t", url(kStatus)).value(5), "");
}

TEST_F(HttpRequestsTest, StatusQueryNotAnswered200GivesStatusAndBodyAndMalformed200Throws)
{
    dgii.setAnswer(DgiiService::Status, DgiiAnswer::json("{\"error\":\"trackId no existe\"}", 404));
    // Without a 200 the list has just two entries, status and raw body, so callers must look at
    // entry 0 before reading further.
    EXPECT_EQ(ConsultarTrackId(dgii.token(), "t", url(kStatus)),
              (QStringList{"404", "{\"error\":\"trackId no existe\"}"}));
    EXPECT_EQ(ConsultarTrackId("otro", "t", url(kStatus)).value(0), "401");

    // Three ways for a 200 to be unusable: JSON that is cut short, valid JSON that is an array
    // instead of an object, and no body at all. The service did answer, so none of them may be
    // told as a connection failure.
    for (const QByteArray& body : {QByteArray("{\"estado\":"), QByteArray("[1,2]"), QByteArray("")}) {
        SCOPED_TRACE(body.toStdString());
        dgii.setAnswer(DgiiService::Status, DgiiAnswer::json(body));
        try {
            ConsultarTrackId(dgii.token(), "t", url(kStatus));
            ADD_FAILURE() << "no error";
        } catch (const HttpConnectionError&) {
            ADD_FAILURE() << "not a connection failure";
        } catch (const UserError&) {
        }
    }

    dgii.setAnswer(DgiiService::Status, DgiiAnswer::dropped());
    EXPECT_THROW(ConsultarTrackId(dgii.token(), "t", url(kStatus)), HttpConnectionError);
}

TEST_F(HttpRequestsTest, HostingUploadSendsTheFileTheFieldsAndBasicCredentials)
{
    const QByteArray xml = "<ECF><Firma/></ECF>";
    const QString path = writeFile(QStringLiteral("131000001E310000000001.xml"), xml);

    // The credentials contain a second colon and an at sign on purpose. In Basic authentication
    // the first colon ends the user name, so the rest must arrive as the password, encoded whole
    // and not split. The environment has blanks around it that must be gone in the "ambiente"
    // field.
    const QString text = EnviarXMLHosting(path, dgii.hostingUrl(), QStringLiteral("usuario:cl@ve:secreta"),
                                          QStringLiteral("Aceptado"), QStringLiteral("Sin observaciones"),
                                          QStringLiteral(" eCF "));

    EXPECT_EQ(text, "XML recibido.");
    ASSERT_EQ(dgii.count(DgiiService::Hosting), 1);
    const RecordedRequest r = dgii.requests(DgiiService::Hosting).first();
    EXPECT_EQ(r.header("authorization"), "Basic " + QByteArray("usuario:cl@ve:secreta").toBase64());
    EXPECT_FALSE(r.chunked);
    EXPECT_EQ(r.contentLength, r.body.size());
    // Checked before the pointer is used, since part() returns null when the upload lacks that
    // field.
    ASSERT_NE(r.part("xml"), nullptr);
    EXPECT_EQ(r.part("xml")->fileName, "131000001E310000000001.xml");
    EXPECT_EQ(r.part("xml")->data, xml);
    ASSERT_NE(r.part("estado"), nullptr);
    EXPECT_EQ(r.part("estado")->data, "Aceptado");
    ASSERT_NE(r.part("mensaje"), nullptr);
    EXPECT_EQ(r.part("mensaje")->data, "Sin observaciones");
    ASSERT_NE(r.part("ambiente"), nullptr);
    EXPECT_EQ(r.part("ambiente")->data, "eCF");
}

TEST_F(HttpRequestsTest, HostingUploadReportsFailuresAsTextWithoutTheCredentials)
{
    const QString credentials = QStringLiteral("usuario:Clave-Secreta-99");
    const QString path = writeFile(QStringLiteral("f.xml"), "<ECF/>");
    const struct {
        const char* name;
        DgiiAnswer answer;
        QString url;
        QString file;
        QString expectedStart;
    } cases[] = {
        {"service answers an error that repeats the credentials",
         DgiiAnswer::text("Credenciales no válidas: usuario:Clave-Secreta-99", 401), dgii.hostingUrl(), path,
         "Error al subir el XML: el servicio respondió con el estado 401"},
        {"a success that repeats the password", DgiiAnswer::text("Recibido con Clave-Secreta-99", 200),
         dgii.hostingUrl(), path, "Recibido con ****"},
        {"dropped connection", DgiiAnswer::dropped(), dgii.hostingUrl(), path, "Error al subir el XML: El servidor"},
        {"no address", DgiiAnswer::text("", 200), "", path, "Error al subir el XML: "},
        {"missing file", DgiiAnswer::text("", 200), dgii.hostingUrl(), path + ".nada",
         "Error al subir el XML: No se pudo leer el archivo"},
        {"unreachable", DgiiAnswer::text("", 200), QStringLiteral("https://127.0.0.1:%1/subir").arg(ClosedPort()),
         path, "Error al subir el XML: No se pudo conectar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for every case, although an empty address, a missing file or a closed port never
        // gets as far as the double.
        dgii.setAnswer(DgiiService::Hosting, c.answer);
        QString text;
        // The caller gets a failure as text and not as an exception. Should one be thrown, the
        // text stays empty and the next check fails as well.
        EXPECT_NO_THROW(text = EnviarXMLHosting(c.file, c.url, credentials, "Aceptado", "", "eCF"));
        EXPECT_TRUE(text.startsWith(c.expectedStart)) << text.toStdString();
        EXPECT_FALSE(text.contains("Clave-Secreta-99")) << text.toStdString();
    }
}

}  // namespace
}  // namespace quorbit::test
