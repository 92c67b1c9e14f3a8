/*
 * Drives the steps of sending a document: get a seed and sign it, trade it for a token, send the
 * XML, ask for its status. Requests go to the fixture's `dgii` service, which returns scripted
 * answers and records what it received. The steps share the EcfIssueValues `v`, which carries
 * settings and addresses in and the token, track id and last HTTP status out, while the seed
 * passes from one step to the next as a file. Hence the token step needs the seed file to exist,
 * and the status query needs the track id of a send. Composing addresses and cutting JSON text are
 * tested on their own, without requests.
 */
#include "ecf/DgiiExchangeFixture.h"

#include "ecf/EcfFiles.h"
#include "ecf/SigningService.h"
#include "platform/Prompt.h"

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

namespace quorbit::test {
namespace {

// The same text reaches the user in two ways: the seed step shows it through the prompt, and the
// token step returns it as the only entry of its list.
const char* const kServerDoesNotAnswer = "!!Error!! No se Pudo Realizar la Peticion, Servidor HTTP No responde..";

// A throwaway signing certificate: RSA key and self-signed certificate in a PKCS#12
// file protected by `password`.
QString WritePkcs12(const QString& folder, const QByteArray& password)
{
    // The OpenSSL objects are held with their own free functions, so they are released on every
    // way out of the function.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    // The stored number counts from zero, so 2 marks an X.509 version 3 certificate.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 7);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    // Valid from now for one day, so the certificate is made anew for a run and not kept.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24L * 60 * 60);
    X509_set_pubkey(cert.get(), key.get());
    // This pointer belongs to the certificate: adding an entry changes the subject in place, and
    // the name must not be freed here.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("EMISOR DE PRUEBA"), -1,
                               -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate requires.
    X509_set_issuer_name(cert.get(), name);
    // Signing comes last because the signature covers the fields set above; changing one
    // afterwards would invalidate it.
    X509_sign(cert.get(), key.get(), EVP_sha256());
    // The zeros leave the encryption algorithms and iteration counts to the library's defaults.
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(
        PKCS12_create(password.constData(), "emisor", key.get(), cert.get(), nullptr, 0, 0, 0, 0, 0), PKCS12_free);
    // Starting from null makes i2d_PKCS12 allocate the buffer itself, which is why it is released
    // with OPENSSL_free below.
    unsigned char* der = nullptr;
    const int size = i2d_PKCS12(p12.get(), &der);
    const QString path = QDir(folder).filePath(QStringLiteral("emisor.p12"));
    QFile file(path);
    // A size of zero or less means that encoding failed; nothing is written then, but the path is
    // still returned.
    if (size > 0 && file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(der), size);
    OPENSSL_free(der);
    return path;
}

class TaxAuthorityClientTest : public DgiiExchangeTest {
protected:
    void SetUp() override
    {
        DgiiExchangeTest::SetUp();
        v.settings.environment = QStringLiteral("TesteCF");
        v.settings.folder = folder.path() + '/';
        // Composed after the base set-up has run, because the result depends on the hosts held in
        // EcfTaxAuthorityHosts() at that moment.
        v.urls = ComposeServiceUrls(v.settings.environment);
        // Collects the panel's texts in order, so tests can check both which steps were announced
        // and that none was.
        panel.show = [this](const QString& text) { panelTexts << text; };
    }

    QString seedFile() const { return EcfFilePath(v.settings.folder, kSeedFileName); }

    // Signing is done by the signing service; while the library is built without it
    // the steps after a signed seed cannot run.
    void requireSigning()
    {
        v.settings.certificatePassword = QStringLiteral("clave-del-certificado");
        v.settings.certificatePath = WritePkcs12(folder.path(), v.settings.certificatePassword.toUtf8());
        // A small document is signed as a trial, so that a build without signing is noticed before
        // the real sequence starts.
        const QString probe = writeFile(QStringLiteral("probe.xml"), "<SemillaModel><valor>x</valor></SemillaModel>");
        try {
            ReciboDatosFirma(probe, v.settings.certificatePath, v.settings.certificatePassword);
        } catch (const EcfSigningError& e) {
            // Only this exact text leads to a skip. Any other signing error is thrown on and fails
            // the test, so a real fault is not hidden as a skip. GTEST_SKIP returns from this
            // helper only, so the calling test must check IsSkipped() itself.
            if (e.text() == QStringLiteral("La firma de documentos no está disponible."))
                GTEST_SKIP() << "the signing service is not part of this build";
            throw;
        }
    }

    EcfIssueValues v;
    EcfStatusPanel panel;
    QStringList panelTexts;
    ScriptedPrompt prompt;
};

TEST(ComposeServiceUrlsTest, EachAddressIsHostEnvironmentAndPath)
{
    // The hosts are shared state reached through a reference. They are set to their defaults for
    // one call and put back before any check runs, so later tests find them unchanged.
    const TaxAuthorityHosts saved = EcfTaxAuthorityHosts();
    EcfTaxAuthorityHosts() = TaxAuthorityHosts();
    const EcfServiceUrls u = ComposeServiceUrls(QStringLiteral("CerteCF"));
    EcfTaxAuthorityHosts() = saved;

    // The environment is the first part of the path in all seven addresses. The two summary
    // addresses use the fc host, the others the ecf host.
    const struct {
        QString actual;
        const char* expected;
    } cases[] = {
        {u.seed, "https://ecf.dgii.gov.do/CerteCF/Autenticacion/api/Autenticacion/Semilla"},
        {u.validateSeed, "https://ecf.dgii.gov.do/CerteCF/Autenticacion/api/Autenticacion/ValidarSemilla"},
        {u.stampQuery, "https://ecf.dgii.gov.do/CerteCF/ConsultaTimbre?"},
        {u.summaryStampQuery, "https://fc.dgii.gov.do/CerteCF/ConsultaTimbreFC?"},
        {u.summaryReception, "https://fc.dgii.gov.do/CerteCF/recepcionfc/api/recepcion/ecf"},
        {u.reception, "https://ecf.dgii.gov.do/CerteCF/Recepcion/api/FacturasElectronicas"},
        {u.status, "https://ecf.dgii.gov.do/CerteCF/consultaresultado/api/Consultas/Estado"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected));
}

TEST(ExtractJsonValueTextTest, CutsFromThePositionAndAlwaysDropsTheLastCharacter)
{
    const struct {
        const char* pair;
        // Counts from one: in "error":null the 'n' is character 9, and dropping the final 'l'
        // leaves "nul". For a text the same offset lands on the opening quote, and one further
        // gives the bare value, since the dropped character is then the closing quote. Position 0
        // is a case apart and returns the pair whole, last character included.
        int position;
        const char* expected;
    } cases[] = {
        {R"("error":null)", 9, "nul"},                            // null at key length + 4
        {R"("error":"Formato inválido")", 9, "\"Formato inválido"},  // a text keeps its opening quote
        {R"("mensaje":null)", 11, "nul"},
        {R"("trackId":"7f3e-21ab")", 12, "7f3e-21ab"},              // key length + 5: the bare text
        {R"("token":"eyJhbGciOi.x_y")", 10, "eyJhbGciOi.x_y"},
        {R"("estado":"Aceptado")", 11, "Aceptado"},
        {R"("codigo":1)", 0, R"("codigo":1)"},                      // 0: the whole pair
        {R"("mensajes":[{"codigo":1209,"valor":"x"}])", 0, R"("mensajes":[{"codigo":1209,"valor":"x"}])"},
        {R"("codigo":1)", 10, ""},                                  // the last character only
        {R"("codigo":1)", 40, ""},                                  // beyond the text
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractJsonValueText(QString::fromUtf8(c.pair), c.position), QString::fromUtf8(c.expected))
            << c.pair << " @" << c.position;
}

TEST(JsonPairTextTest, KeyInQuotesColonAndTheValueAsCompactJson)
{
    // The blanks and the line break in this body must not appear in the results. Inside "mensajes"
    // the keys come out as codigo, valor although they are written the other way round, because
    // Qt's JSON objects keep their keys sorted.
    const QString body = QString::fromUtf8(R"({ "trackId" : "abc", "error" : null, "codigo" : 1,
        "ok" : true, "mensajes" : [ { "valor" : "dice \"no\"", "codigo" : 1209 } ], "vacio" : "" })");
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"trackId", R"("trackId":"abc")"},
        {"error", R"("error":null)"},
        {"codigo", R"("codigo":1)"},
        {"ok", R"("ok":true)"},
        {"mensajes", R"("mensajes":[{"codigo":1209,"valor":"dice \"no\""}])"},
        {"vacio", R"("vacio":"")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonPairText(body, QString::fromLatin1(c.key)), QString::fromUtf8(c.expected)) << c.key;

    // In turn: an object without the key, broken JSON, an array instead of an object, and an empty
    // body. A missing key is an error, whereas a key whose value is null gives the text null.
    for (const char* bad : {R"({"otro":1})", "{trackId:", "[1]", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(JsonPairText(QString::fromUtf8(bad), QStringLiteral("trackId")), UserError);
    }
}

TEST_F(TaxAuthorityClientTest, SeedNotAnswered200KeepsItsBodyInTheSeedFileAndShowsTheMessage)
{
    // Left over from an earlier attempt on purpose: a failed seed request must clear both the
    // token and the signed mark.
    v.authToken = QStringLiteral("token-anterior");
    v.seedSigned = true;
    dgii.setAnswer(DgiiService::Seed, DgiiAnswer::text("<html>No encontrado</html>", 404, "text/html"));

    EXPECT_EQ(obtener_semillaFirmada(v, panel, prompt), 0);

    EXPECT_EQ(readFile(seedFile()), "<html>No encontrado</html>");
    EXPECT_EQ(prompt.shown, QStringList{kServerDoesNotAnswer});
    EXPECT_EQ(v.lastHttpStatus, "404");
    EXPECT_FALSE(v.seedSigned);
    EXPECT_TRUE(v.authToken.isEmpty());
    // The panel announces the signing, which is never reached here.
    EXPECT_TRUE(panelTexts.isEmpty());
    ASSERT_EQ(dgii.requests().size(), 1);
    EXPECT_EQ(dgii.requests().first().service, DgiiService::Seed);
}

TEST_F(TaxAuthorityClientTest, SeedThatIsNotXmlSaysTheAnswerCouldNotBeReadAndNamesNoFile)
{
    // This test never creates that certificate file, yet the message expected below is about the
    // answer, not about the certificate.
    v.settings.certificatePath = folder.filePath(QStringLiteral("emisor.p12"));
    const struct {
        const char* name;
        DgiiAnswer answer;
    } cases[] = {
        {"maintenance page", DgiiAnswer::text("<html><body>En mantenimiento", 200, "text/html")},
        {"json", DgiiAnswer::json(R"({"valor":"semilla"})")},
        {"empty", DgiiAnswer::text("", 200, "text/plain")},
        {"plain text", DgiiAnswer::text("Servicio no disponible", 200, "text/plain")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        panelTexts.clear();
        // Set again for every case; otherwise the later cases would pass merely because the first
        // one had cleared it.
        v.seedSigned = true;
        dgii.setAnswer(DgiiService::Seed, c.answer);

        EXPECT_EQ(obtener_semillaFirmada(v, panel, prompt), 0);

        EXPECT_EQ(prompt.shown, QStringList{"No se pudo leer la respuesta de DGII a la solicitud de la semilla."});
        EXPECT_FALSE(v.seedSigned);
        EXPECT_TRUE(panelTexts.isEmpty());
        // The answer stays in the seed file for whoever looks into it.
        EXPECT_TRUE(QFile::exists(seedFile()));
    }
}

TEST_F(TaxAuthorityClientTest, SeedWithoutAnAnswerShowsTheConnectionErrorAndReturns0)
{
    const struct {
        const char* name;
        DgiiAnswer answer;
        // The slow answer comes after 3000 ms against a limit of 1 second, so the timeout decides.
        // The dropped connection has 10 seconds, so there the closing is what ends the request.
        long timeoutSeconds;
        QString cause;
    } cases[] = {
        {"dropped", DgiiAnswer::dropped(), 10, "cerró la conexión"},
        {"too slow", DgiiAnswer::json("<x/>").after(3000), 1, "no respondió a tiempo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        v.seedSigned = true;
        // Cleared so that the second case cannot pass on the text left by the first.
        v.message.clear();
        EcfHttpSettings().totalTimeoutSeconds = c.timeoutSeconds;
        dgii.setAnswer(DgiiService::Seed, c.answer);

        EXPECT_EQ(obtener_semillaFirmada(v, panel, prompt), 0);

        // ASSERT, because the lines below read the first entry and must not run on an empty list.
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(prompt.shown[0].startsWith("ERROR EN CONEXION A DGII: ")) << prompt.shown[0].toStdString();
        EXPECT_TRUE(prompt.shown[0].contains(c.cause)) << prompt.shown[0].toStdString();
        EXPECT_FALSE(v.seedSigned);
        // With no answer there is nothing to keep, so no seed file appears, unlike an answer with
        // status 404, whose body is stored.
        EXPECT_FALSE(QFile::exists(seedFile()));
        // What the state record keeps of the attempt: curl's reason in the house's words.
        EXPECT_TRUE(v.message.startsWith("No se pudo conectar con el servidor de la DGII (")) << v.message.toStdString();
        EXPECT_TRUE(v.message.endsWith(")")) << v.message.toStdString();
    }
}

TEST_F(TaxAuthorityClientTest, TokenPostsTheSeedFileAndReadsTokenIssuedAndExpiry)
{
    // Written by hand without a real signature: this step posts the file's bytes as they stand and
    // leaves judging them to the service.
    writeFile(kSeedFileName, "<SemillaModel><valor>v</valor><Signature/></SemillaModel>");

    const QStringList answer = obtener_TokenDigital(v);

    // The entries are status, token, time of issue and time of expiry, in that order.
    EXPECT_EQ(answer, (QStringList{"200", dgii.token(), "2026-12-14T20:51:23.000Z", "2026-12-14T21:51:23.000Z"}));
    EXPECT_EQ(v.authToken, dgii.token());
    EXPECT_EQ(v.lastHttpStatus, "200");
    ASSERT_EQ(dgii.count(DgiiService::ValidateSeed), 1);
    const RecordedRequest r = dgii.requests(DgiiService::ValidateSeed).first();
    // The request for a token cannot carry one yet, so it must have no authorization header.
    EXPECT_FALSE(r.headers.contains("authorization"));
    ASSERT_EQ(r.parts.size(), 1);
    EXPECT_EQ(r.parts[0].name, "xml");
    EXPECT_EQ(r.parts[0].fileName, kSeedFileName.toUtf8());
    EXPECT_EQ(r.parts[0].data, "<SemillaModel><valor>v</valor><Signature/></SemillaModel>");
}

TEST_F(TaxAuthorityClientTest, TokenRefusedGivesTheOneEntryErrorListAndAMalformedAnswerThrows)
{
    writeFile(kSeedFileName, "<SemillaModel/>");
    v.authToken = QStringLiteral("token-anterior");
    dgii.setAnswer(DgiiService::ValidateSeed, DgiiAnswer::json("{\"error\":\"semilla no firmada\"}", 400));

    // A refusal is reported through the list, not by an exception, and the old token is dropped so
    // that it cannot be used for a send.
    EXPECT_EQ(obtener_TokenDigital(v), QStringList{kServerDoesNotAnswer});
    EXPECT_EQ(v.lastHttpStatus, "400");
    EXPECT_TRUE(v.authToken.isEmpty());
    EXPECT_TRUE(prompt.shown.isEmpty());

    // The first body is cut-off JSON. The second parses and holds a token but still raises an
    // error, so a token alone does not make an answer complete.
    for (const QByteArray& body : {QByteArray("{\"token\":"), QByteArray("{\"token\":\"t\",\"expira\":\"x\"}")}) {
        SCOPED_TRACE(body.toStdString());
        dgii.setAnswer(DgiiService::ValidateSeed, DgiiAnswer::json(body));
        EXPECT_THROW(obtener_TokenDigital(v), UserError);
    }
}

TEST_F(TaxAuthorityClientTest, FullEcfSendReadsTrackIdErrorAndMessageByTheirCutPositions)
{
    const QString path = writeFile(QStringLiteral("131000001E310000000001.xml"), "<ECF/>");
    const struct {
        const char* name;
        QByteArray body;
        // Track id, error and message as cut by position. The track id comes out bare, while the
        // other two are cut one character earlier: null becomes "nul" and a text keeps its opening
        // quote.
        QStringList entries;  // [2] .. [4]
    } cases[] = {
        {"nulls", R"({"trackId":"7f3e-21ab","error":null,"mensaje":null})", {"7f3e-21ab", "nul", "nul"}},
        {"texts", R"({"trackId":"t-9","error":"Documento duplicado","mensaje":"Revise"})",
         {"t-9", "\"Documento duplicado", "\"Revise"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dgii.setAnswer(DgiiService::Reception, DgiiAnswer::json(c.body));
        const std::optional<QStringList> answer = ENVIAR_FACTURA_XML(v, dgii.token(), path);
        ASSERT_TRUE(answer);
        // Entry [1] is the body exactly as received, before anything is cut from it.
        EXPECT_EQ(*answer, (QStringList{"200", QString::fromUtf8(c.body)} + c.entries));
        EXPECT_EQ(v.trackId, c.entries[0]);
        EXPECT_EQ(v.lastHttpStatus, "200");
    }
    const RecordedRequest r = dgii.requests().last();
    EXPECT_EQ(r.service, DgiiService::Reception);
    EXPECT_EQ(r.header("authorization"), "Bearer " + dgii.token().toUtf8());
    EXPECT_EQ(r.parts.value(0).fileName, "131000001E310000000001.xml");
}

TEST_F(TaxAuthorityClientTest, SummarySendGoesToTheConsumerReceptionAndReadsCodigoEstadoMensajes)
{
    const QString path = writeFile(QStringLiteral("131000001E320000000005.xml"), "<RFCE/>");
    // This switch alone sends the document to the summary reception and selects the other set of
    // keys to read.
    v.fullEcfMode = false;
    // A marker: the summary answer carries no track id, so the value must survive the send.
    v.trackId = QStringLiteral("sin-cambio");
    const QByteArray body = R"({"codigo":1,"estado":"Aceptado","mensajes":[{"valor":"ok","codigo":0}],"encf":"E320000000005"})";
    dgii.setAnswer(DgiiService::SummaryReception, DgiiAnswer::json(body));

    const std::optional<QStringList> answer = ENVIAR_FACTURA_XML(v, dgii.token(), path);

    ASSERT_TRUE(answer);
    // Entry [1] keeps the key order of the body, but entry [4] is written anew from the parsed
    // JSON and so has codigo before valor. Codigo and mensajes come as whole pairs, estado as the
    // bare value.
    EXPECT_EQ(*answer, (QStringList{"200", QString::fromUtf8(body), R"("codigo":1)", "Aceptado",
                                    R"("mensajes":[{"codigo":0,"valor":"ok"}])"}));
    EXPECT_EQ(v.trackId, "sin-cambio");
    ASSERT_EQ(dgii.count(DgiiService::SummaryReception), 1);
    EXPECT_EQ(dgii.count(DgiiService::Reception), 0);
}

TEST_F(TaxAuthorityClientTest, SendNotAnswered200GivesNoListAndAConnectionFailureIsRaised)
{
    const QString path = writeFile(QStringLiteral("e.xml"), "<ECF/>");
    dgii.setAnswer(DgiiService::Reception, DgiiAnswer::json("{\"error\":\"fallo\"}", 500));
    // An empty optional stands for any status other than 200 here; the status itself is left in
    // v.lastHttpStatus for the caller.
    EXPECT_FALSE(ENVIAR_FACTURA_XML(v, dgii.token(), path));
    EXPECT_EQ(v.lastHttpStatus, "500");
    EXPECT_TRUE(v.trackId.isEmpty());

    // The scripted 500 is still in place, yet the result is 401: the test service checks the token
    // before it gives the set answer.
    EXPECT_FALSE(ENVIAR_FACTURA_XML(v, QStringLiteral("token-vencido"), path));
    EXPECT_EQ(v.lastHttpStatus, "401");

    dgii.setAnswer(DgiiService::Reception, DgiiAnswer::json("no es json"));
    EXPECT_THROW(ENVIAR_FACTURA_XML(v, dgii.token(), path), UserError);

    dgii.setAnswer(DgiiService::Reception, DgiiAnswer::dropped());
    // Unlike the seed step, which shows a connection failure and returns 0, the send passes it on
    // as an exception for the caller to handle.
    EXPECT_THROW(ENVIAR_FACTURA_XML(v, dgii.token(), path), HttpConnectionError);
}

TEST_F(TaxAuthorityClientTest, SignedSeedTokenSendAndStatusOfTwoDocumentsEachWithTheirOwnSeedAndToken)
{
    requireSigning();
    // The skip inside requireSigning() ended only that helper, so the test has to leave here by
    // itself.
    if (IsSkipped())
        return;
    for (int document = 1; document <= 2; ++document) {
        SCOPED_TRACE(document);
        panelTexts.clear();
        // A stale token at the start of both rounds shows that the seed step discards it before a
        // new one is fetched.
        v.authToken = QStringLiteral("de-un-intento-anterior");

        ASSERT_EQ(obtener_semillaFirmada(v, panel, prompt), 200);
        EXPECT_TRUE(v.seedSigned);
        EXPECT_TRUE(v.authToken.isEmpty());
        EXPECT_EQ(panelTexts, (QStringList{"...Firmando la Semilla Descargada", "...Semilla Firmanda Correctamente"}));
        // The signature is added to the seed file itself, which is the file the token step posts
        // next.
        EXPECT_TRUE(readFile(seedFile()).contains("SignatureValue"));

        ASSERT_EQ(obtener_TokenDigital(v).value(0), "200");
        EXPECT_TRUE(dgii.requests().last().parts.value(0).data.contains("SignatureValue"));
        const QString path = writeFile(QStringLiteral("131000001E31000000000%1.xml").arg(document), "<ECF/>");
        ASSERT_TRUE(ENVIAR_FACTURA_XML(v, v.authToken, path));
        // The status query does not take `v`; it relies on the token and track id that the two
        // steps before it stored there.
        const QStringList status = ConsultarTrackId(v.authToken, v.trackId, v.urls.status);
        EXPECT_EQ(status.value(1), "Aceptado");
        EXPECT_EQ(status.value(7), "1");
    }
    // Two documents need two seeds and two token requests, so nothing is reused from the first
    // round.
    EXPECT_EQ(dgii.count(DgiiService::Seed), 2);
    EXPECT_EQ(dgii.count(DgiiService::ValidateSeed), 2);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

}  // namespace
}  // namespace quorbit::test
