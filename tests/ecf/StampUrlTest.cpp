// The stamp URL of an issued e-CF, its security code and the file datosurl.txt.

#include "ecf/StampUrl.h"

#include "ecf/SigningService.h"
#include "platform/Errors.h"

#include "support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Both addresses end in '?', so an expected URL is the address followed directly by the name=value
// pairs. The address itself must come through unencoded; only the values are percent-encoded.
const QString kStampQuery = QStringLiteral("https://ecf.dgii.gov.do/testecf/ConsultaTimbre?");
const QString kSummaryStampQuery = QStringLiteral("https://fc.dgii.gov.do/testecf/ConsultaTimbreFC?");

// Gives a fresh copy on each call, so a test may change it freely. The signature date holds a
// blank and colons and the security code holds '+' and '/', so a value that is put into the URL
// unencoded makes the comparison fail.
StampFields fields()
{
    StampFields f;
    f.issuerRnc = QStringLiteral("131793916");
    f.buyerTaxId = QStringLiteral("00112345678");
    f.encf = QStringLiteral("E310000000001");
    f.issueDate = QStringLiteral("01-02-2025");
    f.totalAmountText = QStringLiteral("1180.00");
    f.signatureDate = QStringLiteral("01-02-2025 10:20:30");
    f.securityCode = QStringLiteral("a+B/9z");
    return f;
}

// ---- Full form --------------------------------------------------------------------

struct FullCase {
    const char* name;
    // Applied to the copy from fields() before the URL is built; nullptr leaves the values as they
    // are.
    std::function<void(StampFields&)> change;
    // Matters only when the buyer is empty after trimming: true keeps the pair as "RncComprador=",
    // false leaves the whole pair out. With a buyer present, both settings give the same URL.
    bool keepEmptyBuyer;
    const char* query;  // after the stamp query address
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// message instead of the raw bytes of the struct.
void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

class FullStamp : public testing::TestWithParam<FullCase> {};

TEST_P(FullStamp, CarriesEveryPairPercentEncoded)
{
    StampFields f = fields();
    // An empty std::function tests as false; calling it would throw std::bad_function_call.
    if (GetParam().change)
        GetParam().change(f);
    // The whole text is compared, so the order of the pairs is fixed as well as their values.
    EXPECT_EQ(FullStampUrl(kStampQuery, f, GetParam().keepEmptyBuyer), kStampQuery + QString::fromUtf8(GetParam().query));
}

// The lambda at the end turns the case name into the last part of the test name, so names must be
// unique and hold only letters, digits and underscores. In the last case 'ñ' becomes %C3%B1, the
// percent-encoding of its two UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Composers, FullStamp,
    testing::Values(
        // The signature date's blank and colons, and the code's '+' and '/', are encoded.
        FullCase{"AllValues", nullptr, true,
                 "RncEmisor=131793916&RncComprador=00112345678&ENCF=E310000000001&FechaEmision=01-02-2025"
                 "&MontoTotal=1180.00&FechaFirma=01-02-2025%2010%3A20%3A30&CodigoSeguridad=a%2BB%2F9z"},
        FullCase{"AllValuesReturnsScreens", nullptr, false,
                 "RncEmisor=131793916&RncComprador=00112345678&ENCF=E310000000001&FechaEmision=01-02-2025"
                 "&MontoTotal=1180.00&FechaFirma=01-02-2025%2010%3A20%3A30&CodigoSeguridad=a%2BB%2F9z"},
        FullCase{"EmptyBuyerKept", [](StampFields& f) { f.buyerTaxId.clear(); }, true,
                 "RncEmisor=131793916&RncComprador=&ENCF=E310000000001&FechaEmision=01-02-2025"
                 "&MontoTotal=1180.00&FechaFirma=01-02-2025%2010%3A20%3A30&CodigoSeguridad=a%2BB%2F9z"},
        FullCase{"EmptyBuyerLeftOut", [](StampFields& f) { f.buyerTaxId = QStringLiteral("  "); }, false,
                 "RncEmisor=131793916&ENCF=E310000000001&FechaEmision=01-02-2025"
                 "&MontoTotal=1180.00&FechaFirma=01-02-2025%2010%3A20%3A30&CodigoSeguridad=a%2BB%2F9z"},
        FullCase{"TrimmedWithoutDashes",
                 [](StampFields& f) {
                     // The blanks at the ends and the dashes go: " 1-31-79391-6 " becomes
                     // 131793916. The dates in the same URL keep their dashes, so dashes must not
                     // be stripped from the finished query.
                     f.issuerRnc = QStringLiteral(" 1-31-79391-6 ");
                     f.buyerTaxId = QStringLiteral("001-1234567-8 ");
                     f.encf = QStringLiteral(" E310000000001  ");
                 },
                 true,
                 "RncEmisor=131793916&RncComprador=00112345678&ENCF=E310000000001&FechaEmision=01-02-2025"
                 "&MontoTotal=1180.00&FechaFirma=01-02-2025%2010%3A20%3A30&CodigoSeguridad=a%2BB%2F9z"},
        FullCase{"NothingKnownGivesEmptyValues", [](StampFields& f) { f = StampFields(); }, true,
                 "RncEmisor=&RncComprador=&ENCF=&FechaEmision=&MontoTotal=&FechaFirma=&CodigoSeguridad="},
        FullCase{"CodeOfOtherCharacters", [](StampFields& f) { f.securityCode = QStringLiteral("=&?# ñ"); }, true,
                 "RncEmisor=131793916&RncComprador=00112345678&ENCF=E310000000001&FechaEmision=01-02-2025"
                 "&MontoTotal=1180.00&FechaFirma=01-02-2025%2010%3A20%3A30&CodigoSeguridad=%3D%26%3F%23%20%C3%B1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The summary form has four pairs: issuer, document number, total and security code. A filled
// buyer or date in the fields must leave no trace in it.
TEST(SummaryStamp, CarriesNoBuyerNorDates)
{
    StampFields f = fields();
    EXPECT_EQ(SummaryStampUrl(kSummaryStampQuery, f),
              kSummaryStampQuery
                  + QStringLiteral("RncEmisor=131793916&ENCF=E310000000001&MontoTotal=1180.00&CodigoSeguridad=a%2BB%2F9z"));
    // Clearing the buyer must change nothing, and the issuer loses its dashes and blanks as in the
    // full form, so the expected URL is the same as above.
    f.buyerTaxId.clear();
    f.issuerRnc = QStringLiteral("1-31-79391-6 ");
    EXPECT_EQ(SummaryStampUrl(kSummaryStampQuery, f),
              kSummaryStampQuery
                  + QStringLiteral("RncEmisor=131793916&ENCF=E310000000001&MontoTotal=1180.00&CodigoSeguridad=a%2BB%2F9z"));
}

// ---- The security code of a signed file -------------------------------------------

class SecurityCode : public testing::Test {
protected:
    // Uses one fixed file name, so a second call in the same test replaces the content of the
    // first. The QFile closes when the function returns, so the content is on disk before the
    // caller reads the path. EXPECT is used because ASSERT cannot return from a function that
    // yields a value.
    QString write(const QByteArray& content)
    {
        const QString path = m_folder.filePath(QStringLiteral("E310000000001.xml"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }
    // GoogleTest builds a new fixture for each test, so the folder starts empty and is removed
    // with its files when the test ends.
    QTemporaryDir m_folder;
};

TEST_F(SecurityCode, IsReadFromAFileSignedByTheSigningService)
{
    // The signature date stands directly under the root, the only place where the reader takes it
    // from.
    const QString path = write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ECF><Encabezado><Version>1.0</Version>"
                               "</Encabezado><FechaHoraFirma>01-02-2025 10:20:30</FechaHoraFirma></ECF>\n");
    const TestPkcs12 certificate = MakeTestPkcs12(m_folder.filePath(QStringLiteral("cert")));
    // Signs the file in place: the same path is opened below and must now contain the signature.
    ReciboDatosFirma(path, certificate.path, certificate.password);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    // 16 is the length of "<SignatureValue>", so this is the position just after the tag. If the
    // tag is absent, indexOf gives -1 and the sum is 15, which the next check rejects.
    const qsizetype value = xml.indexOf("<SignatureValue>") + 16;
    ASSERT_GT(value, 16);
    const SignedDocumentStamp stamp = extraerCodigoSeguridad(path);
    // The expected code is cut from the raw bytes, independently of the XML reading under test:
    // the first six characters of the Base64 signature value.
    EXPECT_EQ(stamp.securityCode, QString::fromLatin1(xml.mid(value, 6)));
    EXPECT_EQ(stamp.securityCode.size(), 6);
    EXPECT_EQ(stamp.signatureDate, QStringLiteral("01-02-2025 10:20:30"));
    // Read again, the same values.
    EXPECT_EQ(extraerCodigoSeguridad(path).securityCode, stamp.securityCode);
}

struct StampCase {
    const char* name;
    QByteArray xml;
    // An empty code or date means that the value was not found, which is a normal result and not
    // an error.
    const char* code;
    const char* date;
};
void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

// SecurityCode already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StampOfFile : public SecurityCode, public testing::WithParamInterface<StampCase> {};

TEST_P(StampOfFile, TakesTheRootsDirectChildrenOnly)
{
    const SignedDocumentStamp stamp = extraerCodigoSeguridad(write(GetParam().xml));
    EXPECT_EQ(stamp.securityCode, QString::fromUtf8(GetParam().code));
    EXPECT_EQ(stamp.signatureDate, QString::fromUtf8(GetParam().date));
}

// The signature is recognised by its namespace, whatever its prefix: "ab+/CDefgh==" under ds:
// gives "ab+/CD". A value shorter than six characters is returned whole, as "abc". A signature
// without the namespace, or an element one level too deep, gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Files, StampOfFile,
    testing::Values(
        StampCase{"PrefixedSignature",
                  "<ECF><FechaHoraFirma>01-02-2025 10:20:30</FechaHoraFirma><ds:Signature "
                  "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo/>"
                  "<ds:SignatureValue>ab+/CDefgh==</ds:SignatureValue></ds:Signature></ECF>",
                  "ab+/CD", "01-02-2025 10:20:30"},
        StampCase{"ShortValue",
                  "<ECF><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignatureValue>abc</SignatureValue>"
                  "</Signature></ECF>",
                  "abc", ""},
        StampCase{"SignatureWithoutTheXmlSignatureNamespace",
                  "<ECF><Signature><SignatureValue>abcdefgh</SignatureValue></Signature></ECF>", "", ""},
        StampCase{"SignatureNotDirectlyUnderTheRoot",
                  "<ECF><Encabezado><FechaHoraFirma>01-02-2025 10:20:30</FechaHoraFirma>"
                  "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignatureValue>abcdefgh</SignatureValue>"
                  "</Signature></Encabezado></ECF>",
                  "", ""},
        StampCase{"ValueNotDirectlyUnderTheSignature",
                  "<ECF><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><SignatureValue>abcdefgh"
                  "</SignatureValue></SignedInfo></Signature></ECF>",
                  "", ""},
        StampCase{"Unsigned", "<RFCE><FechaHoraFirma></FechaHoraFirma></RFCE>", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecurityCode, AFileThatIsNoXmlFails)
{
    // Text that is not XML and a path without a file both raise UserError, unlike well-formed XML
    // without a signature, which gives empty values.
    EXPECT_THROW(extraerCodigoSeguridad(write("E310000000001")), UserError);
    EXPECT_THROW(extraerCodigoSeguridad(m_folder.filePath(QStringLiteral("missing.xml"))), UserError);
}

// ---- datosurl.txt -----------------------------------------------------------------

TEST(UrlFile, HoldsThreeLinesOfTheLastWriteInAnEightBitCodePage)
{
    QTemporaryDir folder;
    // The folder as the location's settings give it, ending in its separator.
    const QString settingsFolder = QDir::toNativeSeparators(folder.path()) + QDir::separator();
    // The first write is longer than the second, so any remainder would show if the file were not
    // fully replaced. This folder ends in a separator and the next one does not; both must lead to
    // the same file.
    WriteEcfUrlFile(settingsFolder, QStringLiteral("https://first/?a=1"), QStringLiteral("track-1"),
                    QStringLiteral("a long first message\r\nof two lines"));
    WriteEcfUrlFile(folder.path(), QStringLiteral("https://second/?CodigoSeguridad=a%2BB"), QStringLiteral("track-2"),
                    QStringLiteral("Aceptado con éxito"));
    QFile file(folder.filePath(QStringLiteral("datosurl.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The 'é' is the single byte E9, where UTF-8 would give C3 A9. The escape ends by itself
    // before "xito" because 'x' is not a hexadecimal digit. URL, track id and message each end in
    // CR LF.
    EXPECT_EQ(file.readAll(), QByteArray("https://second/?CodigoSeguridad=a%2BB\r\ntrack-2\r\nAceptado con \xE9xito\r\n"));
    // Hidden files are listed too, so a temporary file left behind by the writing would be
    // noticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("datosurl.txt")});
}

TEST(UrlFile, ALineBreakInsideAValueKeepsThreeLines)
{
    QTemporaryDir folder;
    // CR LF counts as one break and becomes one blank, not two: "uno\r\ndos\ntres" gives "uno dos
    // tres". The empty track id still takes its own line, so the message stays on the third.
    WriteEcfUrlFile(folder.path(), QStringLiteral("url"), QString(), QStringLiteral("uno\r\ndos\ntres"));
    QFile file(folder.filePath(QStringLiteral("datosurl.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("url\r\n\r\nuno dos tres\r\n"));
}

TEST(UrlFile, AFolderThatDoesNotExistFails)
{
    QTemporaryDir folder;
    // The folder is not created on demand; the caller gets a UserError.
    EXPECT_THROW(WriteEcfUrlFile(folder.filePath(QStringLiteral("missing")), QStringLiteral("url"), QString(), QString()),
                 UserError);
}

}  // namespace
