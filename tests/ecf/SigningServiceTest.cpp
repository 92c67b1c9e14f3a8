// Signing an e-CF file and the authentication seed in place with a PKCS#12 certificate.

#include "ecf/SigningService.h"

#include "support/SignatureVerifiers.h"
#include "support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/mount.h>
#include <unistd.h>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// An invoice e-CF as the filler writes it: declaration, one line end, no whitespace
// between elements, the signature date before the place of the signature.
const QByteArray kInvoice =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<ECF xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
    "<Encabezado><Version>1.0</Version><IdDoc><TipoeCF>31</TipoeCF><eNCF>E310000000001</eNCF></IdDoc>"
    "<Emisor><RNCEmisor>131793916</RNCEmisor><RazonSocialEmisor>EMPRESA DE PRUEBA, S.R.L.</RazonSocialEmisor>"
    "</Emisor><Comprador><RNCComprador>101000001</RNCComprador>"
    "<RazonSocialComprador>JOSÉ ÑÚÑEZ &amp; CÍA &lt;SUR&gt;</RazonSocialComprador></Comprador>"
    "<Totales><MontoTotal>1180.00</MontoTotal></Totales></Encabezado>"
    "<DetallesItems><Item><NumeroLinea>1</NumeroLinea><NombreItem>CEMENTO GRIS</NombreItem>"
    "<Descripcion></Descripcion><MontoItem>1000.00</MontoItem></Item></DetallesItems>"
    "<FechaHoraFirma>01-02-2025 10:20:30</FechaHoraFirma></ECF>\n";

// The seed as the tax authority sends it: no line end after the declaration.
const QByteArray kSeed =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><SemillaModel xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><valor>Hh0hGq6b4mQ2lO4pD1kS8x==</valor>"
    "<fecha>2025-02-01T10:20:30.1234567-04:00</fecha></SemillaModel>";

// Elements are matched by this namespace address and not by their prefix, so the checks read the
// signature's structure and not its spelling.
constexpr const char* kDsig = "http://www.w3.org/2000/09/xmldsig#";

struct FreeDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, FreeDoc>;

// The Doc returned owns the whole tree: each xmlNode pointer taken from it is valid only while
// that Doc lives. It is null when the bytes are not well-formed XML, so callers test it first.
Doc parse(const QByteArray& xml)
{
    // The null encoding leaves the choice to the XML declaration. The options keep libxml2 off the
    // network and stop it printing its errors.
    return Doc(xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "signed.xml", nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// A file that cannot be opened gives a marker instead of empty bytes, so a comparison tells a lost
// file from an emptied one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT_TRUE in a helper leaves only the helper: the test is marked as failed but its body
    // goes on after the call.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Direct element children with that local name in the XML signature namespace.
QList<xmlNode*> dsChildren(const xmlNode* parent, const char* name)
{
    // A null parent gives an empty list. Lookups can therefore be nested without a check at each
    // level, and a missing element shows up as a failed expectation at the end of the chain
    // instead of a crash.
    QList<xmlNode*> found;
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(name)) && n->ns
            && xmlStrEqual(n->ns->href, reinterpret_cast<const xmlChar*>(kDsig)))
            found << n;
    }
    return found;
}
xmlNode* dsChild(const xmlNode* parent, const char* name)
{
    // An element that appears twice is treated like one that is absent, so each value read through
    // this function also proves that its element is unique.
    const QList<xmlNode*> found = dsChildren(parent, name);
    return found.size() == 1 ? found.first() : nullptr;
}

QString attribute(const xmlNode* node, const char* name)
{
    // The three outcomes stay apart: no element, an element without the attribute, and an
    // attribute that is present but empty, which gives an empty string. The check of the
    // Reference's URI depends on that last difference.
    if (!node)
        return QStringLiteral("<no element>");
    // xmlGetProp returns a copy that the caller must release with xmlFree, hence the conversion to
    // QString first.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QStringLiteral("<none>");
    xmlFree(value);
    return text;
}

QString text(const xmlNode* node)
{
    if (!node)
        return QStringLiteral("<no element>");
    // The content is that of the node and all its descendants, in a buffer the caller frees. It is
    // not trimmed, so line breaks inside a Base64 value would be seen by the callers.
    xmlChar* value = xmlNodeGetContent(node);
    const QString result = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return result;
}

xmlNode* lastElement(const xmlNode* parent)
{
    // The last node may be text, such as whitespace before the end tag, so the walk goes backwards
    // to the nearest element. The parent must not be null here, unlike in dsChildren.
    xmlNode* n = parent->last;
    while (n && n->type != XML_ELEMENT_NODE)
        n = n->prev;
    return n;
}

// The Base64 body of a PEM certificate, on one line.
QString base64Of(const QByteArray& pem)
{
    // Removing the two marker lines and the line ends leaves the form in which the signature is
    // expected to carry the certificate, so both can be compared as plain strings.
    QString body = QString::fromLatin1(pem);
    body.remove(QStringLiteral("-----BEGIN CERTIFICATE-----")).remove(QStringLiteral("-----END CERTIFICATE-----"));
    return body.remove(QLatin1Char('\n'));
}

// The texts of KeyInfo/X509Data/X509Certificate of the signature under the root.
QStringList carriedCertificates(const QByteArray& signedXml)
{
    Doc doc = parse(signedXml);
    QStringList texts;
    if (!doc)
        return texts;
    // With no signature, or more than one, dsChild gives null and the list stays empty. Only the
    // last step uses dsChildren, so that every certificate carried is listed and an extra one is
    // noticed.
    xmlNode* signature = dsChild(xmlDocGetRootElement(doc.get()), "Signature");
    for (xmlNode* certificate : dsChildren(dsChild(dsChild(signature, "KeyInfo"), "X509Data"), "X509Certificate"))
        texts << text(certificate);
    return texts;
}

// The certificate is made once for a suite and shared by its tests, which only read it. The folder
// m_folder belongs to one test, because GoogleTest builds a new fixture object for each, so files
// signed in one test are not seen by another.
class SigningTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder comes first because the certificate's files are written inside it. This runs
        // again for each suite derived from this fixture, setting the same two pointers anew.
        s_folder = new QTemporaryDir();
        s_certificate = new TestPkcs12(MakeTestPkcs12(s_folder->filePath(QStringLiteral("cert")),
                                                      QStringLiteral("Clave secreta 9")));
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the certificate's files from the disk, so no
        // test may use their paths after this.
        delete s_certificate;
        delete s_folder;
    }

    QString file(const QString& name, const QByteArray& content)
    {
        const QString path = m_folder.filePath(name);
        writeAll(path, content);
        return path;
    }
    // Errors are not caught here: an EcfSigningError reaches the test, which either expects it or
    // fails by it.
    void sign(const QString& path)
    {
        ReciboDatosFirma(path, s_certificate->path, s_certificate->password);
    }

    static QTemporaryDir* s_folder;
    static TestPkcs12* s_certificate;
    QTemporaryDir m_folder;
};
QTemporaryDir* SigningTest::s_folder = nullptr;
TestPkcs12* SigningTest::s_certificate = nullptr;

// ---- What a signed file holds -----------------------------------------------------

struct DocumentCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    QByteArray content;
    // What must follow the signature directly. For the invoice it includes the line end after the
    // root, so losing that byte is noticed too.
    const char* rootEndTag;
};
// GoogleTest finds this by its name and argument type and prints the short name in its reports,
// not the bytes of the whole case.
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class SignedDocument : public SigningTest, public testing::WithParamInterface<DocumentCase> {};

TEST_P(SignedDocument, HoldsTheDocumentAsItWasWithTheSignatureAsTheRootsLastChild)
{
    const QString path = file(QStringLiteral("doc.xml"), GetParam().content);
    // Success is an empty return value; the failures tested below arrive as exceptions instead.
    EXPECT_EQ(ReciboDatosFirma(path, s_certificate->path, s_certificate->password), QString());
    const QByteArray signedXml = readAll(path);

    // The signature stands just before the root's end tag; without it the file is the
    // original byte for byte (no reformatting, no indentation).
    const qsizetype start = signedXml.indexOf("<Signature");
    const qsizetype end = signedXml.indexOf("</Signature>");
    // indexOf gives -1 when nothing is found, so these two assertions also stop the test before
    // the slicing below works with false positions. The search text has no prefix, so a signature
    // written with one would fail here.
    ASSERT_GT(start, 0);
    ASSERT_GT(end, start);
    // 12 is the length of "</Signature>", so the slice runs from the start tag up to and including
    // the end tag.
    const QByteArray signatureXml = signedXml.mid(start, end + 12 - start);
    EXPECT_TRUE(signedXml.mid(end + 12).startsWith(GetParam().rootEndTag));
    EXPECT_EQ(signedXml.left(start) + signedXml.mid(end + 12), GetParam().content);
    EXPECT_FALSE(signatureXml.contains('\n')) << "the signature is written on one line";

    Doc doc = parse(signedXml);
    ASSERT_TRUE(doc);
    xmlNode* root = xmlDocGetRootElement(doc.get());
    // The last element of any name is found first and then compared by address with the only
    // Signature under the root. Equal pointers prove both that there is one signature and that no
    // element follows it.
    xmlNode* signature = lastElement(root);
    ASSERT_TRUE(signature);
    EXPECT_EQ(dsChildren(root, "Signature").size(), 1);
    EXPECT_EQ(dsChild(root, "Signature"), signature);

    xmlNode* info = dsChild(signature, "SignedInfo");
    EXPECT_EQ(attribute(dsChild(info, "CanonicalizationMethod"), "Algorithm"),
              QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315"));
    EXPECT_EQ(attribute(dsChild(info, "SignatureMethod"), "Algorithm"),
              QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"));
    ASSERT_EQ(dsChildren(info, "Reference").size(), 1);
    xmlNode* reference = dsChild(info, "Reference");
    EXPECT_EQ(attribute(reference, "URI"), QString());
    const QList<xmlNode*> transforms = dsChildren(dsChild(reference, "Transforms"), "Transform");
    // The enveloped-signature transform leaves the signature itself out of the digest; without it
    // the digest would have to cover its own value. A second transform would change what is
    // digested, so exactly one is accepted.
    ASSERT_EQ(transforms.size(), 1);
    EXPECT_EQ(attribute(transforms.first(), "Algorithm"),
              QStringLiteral("http://www.w3.org/2000/09/xmldsig#enveloped-signature"));
    EXPECT_EQ(attribute(dsChild(reference, "DigestMethod"), "Algorithm"),
              QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha256"));
    EXPECT_FALSE(text(dsChild(reference, "DigestValue")).isEmpty());

    const QString value = text(dsChild(signature, "SignatureValue"));
    // 2048 bits are 256 bytes. Base64 writes each group of 3 bytes as 4 characters, so 256 bytes
    // need 86 groups, the last one padded: 86 * 4 = 344. A line break inside the value would make
    // it longer.
    EXPECT_EQ(value.size(), 344) << "a 2048-bit RSA signature in Base64 on one line: " << value.toStdString();
    // The certificate carried is the signer's, as its PEM file holds it.
    EXPECT_EQ(carriedCertificates(signedXml), QStringList{base64Of(s_certificate->certificatePem)});

    EXPECT_TRUE(verifiesWithLibrary(signedXml, s_certificate->certificatePath));
}

TEST_P(SignedDocument, VerifiesWithTheXmlsecProgram)
{
    const QString path = file(QStringLiteral("doc.xml"), GetParam().content);
    sign(path);
    // A second implementation of the check, run on the file on disk. An empty verdict means that
    // the program is not there, which skips the test instead of failing it.
    const QString verdict = xmlsecProgramVerdict(path, s_certificate->certificatePath);
    if (verdict.isEmpty())
        GTEST_SKIP() << "the xmlsec1 program is not installed";
    EXPECT_EQ(verdict, QStringLiteral("OK"));
}

TEST_P(SignedDocument, ATamperedFileFailsVerification)
{
    const QString path = file(QStringLiteral("doc.xml"), GetParam().content);
    sign(path);
    QByteArray tampered = readAll(path);
    // One character of the document changed after signing: the first digit after the
    // first '>' that follows the declaration's line.
    const qsizetype at = tampered.indexOf("</", tampered.indexOf("?>") + 2) - 1;
    // The position is that of the character before the first end tag after the declaration. In the
    // invoice this is the "0" of "<Version>1.0</Version>"; in the seed it is the last "=" of
    // "valor". Without an end tag the result would be -1 - 1 = -2, which stops the test here.
    ASSERT_GT(at, 0);
    // The new character always differs from the old one: a "1" becomes "2" and anything else
    // becomes "1", so "1.0" turns into "1.1". The markup is untouched, so the file still parses
    // and only the digest can tell the change.
    tampered[at] = tampered[at] == '1' ? '2' : '1';
    // The changed bytes go to a file of their own because the program reads a path, while the
    // library check takes them from memory.
    const QString tamperedPath = file(QStringLiteral("tampered.xml"), tampered);
    EXPECT_FALSE(verifiesWithLibrary(tampered, s_certificate->certificatePath));
    const QString verdict = xmlsecProgramVerdict(tamperedPath, s_certificate->certificatePath);
    // The test is not skipped without the program, since the library's check above has already
    // given a result.
    if (!verdict.isEmpty()) {
        EXPECT_EQ(verdict, QStringLiteral("FAIL"));
    }
}

// The two documents differ in their line ends: the invoice has one after the declaration and one
// after the root, the seed has none. Together they show that the signing neither adds nor removes
// them.
INSTANTIATE_TEST_SUITE_P(Documents, SignedDocument,
                         testing::Values(DocumentCase{"Invoice", kInvoice, "</ECF>\n"},
                                         DocumentCase{"Seed", kSeed, "</SemillaModel>"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether the document validates against the tax authority's seed schema.
bool validSeed(const QByteArray& xml)
{
    // False means "not shown to be valid": it is also the answer when the document does not parse
    // or the schema cannot be loaded.
    Doc doc = parse(xml);
    xmlSchemaParserCtxt* parser = xmlSchemaNewParserCtxt(QUORBIT_DGII_XSD_DIR "/Semilla v.1.0.xsd");
    xmlSchema* schema = xmlSchemaParse(parser);
    // The parser context is needed only while the schema is built; the schema lives on without it.
    xmlSchemaFreeParserCtxt(parser);
    if (!doc || !schema) {
        // Either of the two may be the one that is null; xmlSchemaFree accepts null, and the
        // document is released by its Doc.
        xmlSchemaFree(schema);
        return false;
    }
    xmlSchemaValidCtxt* validator = xmlSchemaNewValidCtxt(schema);
    // The empty handler keeps the schema errors out of the test's output, as a refusal is an
    // expected result here.
    xmlSchemaSetValidStructuredErrors(validator, [](void*, xmlError*) {}, nullptr);
    // Zero is the only result for a valid document: a positive number is an error code and -1 a
    // failure of the validator itself.
    const bool valid = xmlSchemaValidateDoc(validator, doc.get()) == 0;
    // The validation context refers to the schema, so it is released before it.
    xmlSchemaFreeValidCtxt(validator);
    xmlSchemaFree(schema);
    return valid;
}

TEST_F(SigningTest, TheSignedSeedValidatesAgainstTheAuthoritysSchema)
{
    // The seed's schema takes exactly one element of any kind after "fecha": the
    // signature, and nothing else may have been added.
    const QString path = file(QStringLiteral("semillaFirmada.xml"), kSeed);
    // The unsigned seed lacks the element that the schema demands. This refusal and the acceptance
    // after signing belong together: the second one proves that the schema was really loaded.
    EXPECT_FALSE(validSeed(kSeed));
    sign(path);
    EXPECT_TRUE(validSeed(readAll(path)));
}

TEST_F(SigningTest, ACertificateWithItsIssuerCarriesOnlyTheSigners)
{
    const TestPkcs12 issued = MakeTestPkcs12(m_folder.filePath(QStringLiteral("issued")), QStringLiteral("Otra clave"),
                                             QStringLiteral("EMPRESA EMITIDA"), true);
    const QString path = file(QStringLiteral("doc.xml"), kInvoice);
    ReciboDatosFirma(path, issued.path, issued.password);
    const QByteArray signedXml = readAll(path);
    // The comparison is with a list of exactly one text, so the issuer's certificate carried
    // beside the signer's would fail it, in whatever order they stood.
    EXPECT_EQ(carriedCertificates(signedXml), QStringList{base64Of(issued.certificatePem)});
    EXPECT_TRUE(verifiesWithLibrary(signedXml, issued.certificatePath));
}

// Files exported by older systems protect the key with RC2 and 40-bit keys, which
// OpenSSL 3 keeps in its legacy provider. Made with the openssl program, so that the
// test process has not loaded that provider itself; skipped without the program.
TEST_F(SigningTest, ACertificateExportedWithLegacyAlgorithmsSigns)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "the openssl program is not installed";
    const TestPemCertificate pem = MakeTestPemCertificate(m_folder.filePath(QStringLiteral("pem")));
    const QString legacy = m_folder.filePath(QStringLiteral("legacy.p12"));
    QProcess process;
    // The arguments go to the program as a list, without a shell, so the space in the password
    // needs no quoting.
    process.start(openssl, {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-legacy"),
                            QStringLiteral("-inkey"), pem.keyPath, QStringLiteral("-in"), pem.certificatePath,
                            QStringLiteral("-out"), legacy, QStringLiteral("-passout"), QStringLiteral("pass:Vieja 1")});
    process.waitForFinished(30000);
    // Both conditions are needed: the exit code tells of an export that was refused, and the
    // file's existence covers a run that ended without making one.
    if (process.exitCode() != 0 || !QFile::exists(legacy))
        GTEST_SKIP() << "this openssl program cannot export with legacy algorithms";

    const QString path = file(QStringLiteral("doc.xml"), kInvoice);
    ReciboDatosFirma(path, legacy, QStringLiteral("Vieja 1"));
    EXPECT_TRUE(verifiesWithLibrary(readAll(path), pem.certificatePath));
    // The file is already signed at this point, which does not matter: a wrong password for a
    // legacy file must end in the same kind of error as for any other certificate.
    EXPECT_THROW(ReciboDatosFirma(path, legacy, QStringLiteral("Nueva 1")), EcfSigningError);
}

TEST_F(SigningTest, SigningAgainReplacesTheSignature)
{
    const QString path = file(QStringLiteral("doc.xml"), kInvoice);
    sign(path);
    // The second call gets a file that already holds a signature. Had it been kept, the count
    // below would be 2.
    sign(path);
    const QByteArray signedXml = readAll(path);
    EXPECT_EQ(signedXml.count("</Signature>"), 1);
    EXPECT_TRUE(verifiesWithLibrary(signedXml, s_certificate->certificatePath));
    // The signature date is part of the document and not of the signature, so signing again must
    // leave it as it was.
    EXPECT_TRUE(signedXml.contains("<FechaHoraFirma>01-02-2025 10:20:30</FechaHoraFirma>"));
}

// ---- Failures ---------------------------------------------------------------------

struct FailureCase {
    const char* name;
    QByteArray content;  // of the file to sign
    // A function and not a path, because the cases are built before SetUpTestSuite has made the
    // certificate. It is called in the test's body, when both the certificate and the test's
    // folder exist.
    std::function<QString(const TestPkcs12&, const QString& folder)> certificatePath;
    // Null and "" are different cases: null takes the password that opens the certificate, ""
    // tries an empty one.
    const char* password;  // null: the certificate's own
    const char* message;   // {file}: the file to sign, {certificate}: the certificate's path
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SigningFailure : public SigningTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(SigningFailure, SaysWhatFailedAndLeavesTheFileAsItWas)
{
    const FailureCase& c = GetParam();
    const QString path = file(QStringLiteral("doc.xml"), c.content);
    // The certificate's files lie in the suite's folder, not in m_folder, so they do not appear in
    // the listing at the end of the test.
    const QString certificate = c.certificatePath(*s_certificate, m_folder.path());
    const QString password = c.password ? QString::fromUtf8(c.password) : s_certificate->password;
    QString message;
    try {
        ReciboDatosFirma(path, certificate, password);
        // Reached only when nothing was thrown; the marker then differs from the expected message,
        // and the failure shows that the signing went through.
        message = QStringLiteral("<no error>");
    } catch (const EcfSigningError& e) {
        message = e.text();
    }
    EXPECT_EQ(message, QString::fromUtf8(c.message)
                           .replace(QStringLiteral("{file}"), QDir::toNativeSeparators(path))
                           .replace(QStringLiteral("{certificate}"), QDir::toNativeSeparators(certificate)));
    // Every string contains the empty string, so this check would fail for the empty password
    // without the condition.
    if (!password.isEmpty()) {
        EXPECT_FALSE(message.contains(password)) << "the password is never shown";
    }
    EXPECT_EQ(readAll(path), c.content);
    // Hidden files are listed as well, so a temporary file whose name begins with a dot would also
    // be found.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.xml")})
        << "no file is left beside it";
}

QString ownCertificate(const TestPkcs12& c, const QString&) { return c.path; }

INSTANTIATE_TEST_SUITE_P(
    Causes, SigningFailure,
    testing::Values(
        FailureCase{"WrongPassword", kInvoice, ownCertificate, "Clave equivocada",
                    "La clave del certificado \"{certificate}\" no es correcta."},
        FailureCase{"EmptyPassword", kInvoice, ownCertificate, "", "La clave del certificado \"{certificate}\" no es correcta."},
        FailureCase{"MissingCertificate", kInvoice,
                    [](const TestPkcs12&, const QString& folder) { return folder + QStringLiteral("/no/cert.p12"); },
                    nullptr, "No se encontró el archivo del certificado \"{certificate}\"."},
        FailureCase{"CertificateIsNoPkcs12", kInvoice,
                    [](const TestPkcs12& c, const QString&) { return c.certificatePath; }, nullptr,
                    "El archivo del certificado \"{certificate}\" no es un certificado PKCS#12."},
        FailureCase{"NotXml", "FACTURA 1180.00\n", ownCertificate, nullptr,
                    "El archivo \"{file}\" no es un documento XML que se pueda firmar: Start tag expected, '<' not found "
                    "(línea 1)"},
        FailureCase{"UnclosedElement", "<?xml version=\"1.0\"?>\n<ECF><Encabezado></ECF>\n", ownCertificate, nullptr,
                    "El archivo \"{file}\" no es un documento XML que se pueda firmar: Premature end of data in tag "
                    "ECF line 2 (línea 3)"},
        FailureCase{"EmptyFile", "", ownCertificate, nullptr,
                    "El archivo \"{file}\" no es un documento XML que se pueda firmar: Document is empty (línea 1)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that can be read but not replaced: its folder is read-only (for root, who
// writes anywhere, a small file system mounted read-only; skipped where it cannot be).
TEST_F(SigningTest, AFileThatCannotBeReplacedIsNamedAndKeptAsItWas)
{
    const QString folder = m_folder.filePath(QStringLiteral("readonly"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("doc.xml"));
    const QByteArray folderName = QFile::encodeName(folder);
    bool mounted = false;
    // Permission bits do not stop root from writing, so root needs a file system that refuses
    // writes by itself.
    if (geteuid() == 0) {
        if (mount("tmpfs", folderName.constData(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "no read-only folder can be made here";
        mounted = true;
        // The file is written between the two mounts: before the first it would be hidden under
        // the new file system, and after the second it could no longer be created.
        writeAll(path, kInvoice);
        if (mount("tmpfs", folderName.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            // GTEST_SKIP leaves the test at once, so the mount is undone first; otherwise the
            // temporary folder could not be removed.
            umount2(folderName.constData(), MNT_DETACH);
            GTEST_SKIP() << "no read-only folder can be made here";
        }
    } else {
        writeAll(path, kInvoice);
        // Taken away after the file is written. Reading and entering the folder stay allowed, so
        // the file can still be opened, but no entry can be created or renamed in it.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Stays empty if the signing throws nothing, and then the check of the message's beginning
    // fails.
    QString message;
    try {
        sign(path);
    } catch (const EcfSigningError& e) {
        message = e.text();
    }
    // Read before the unmounting, because for root the file exists only on the mounted file system
    // and goes away with it.
    const QByteArray after = readAll(path);
    // The folder is made removable again before any expectation is checked, so that QTemporaryDir
    // can delete it whatever the results are.
    if (mounted)
        umount2(folderName.constData(), MNT_DETACH);
    else
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Only the beginning is compared, since the reason after the colon depends on how the folder
    // was made read-only.
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("No se pudo escribir el archivo firmado \"%1\": ").arg(QDir::toNativeSeparators(path))))
        << message.toStdString();
    EXPECT_FALSE(message.contains(s_certificate->password));
    EXPECT_EQ(after, kInvoice);
}

TEST_F(SigningTest, AMissingFileToSignIsNamed)
{
    const QString path = m_folder.filePath(QStringLiteral("missing.xml"));
    try {
        sign(path);
        // FAIL records the failure and leaves the test, so a signing that wrongly succeeds does
        // not pass unnoticed.
        FAIL() << "signed a missing file";
    } catch (const EcfSigningError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("No se encontró el archivo a firmar \"%1\".").arg(QDir::toNativeSeparators(path)));
    }
    // The refused signing must not have created the file it was asked to sign.
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
