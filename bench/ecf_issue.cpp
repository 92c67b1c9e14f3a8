// Time of issuing an invoice's e-CF: filling, signing and saving it (the invoice
// filler, then the signing service over the saved file), for a 20-line and a 500-line
// type-31 invoice of a throwaway SQLite sample database, against signing the same
// unsigned files with the xmlsec library alone (the PKCS#12 read, the file parsed,
// signed with the same algorithms and written back: what any signing program must
// do). A 20-line consumer invoice (type 32) is issued with its summary (RFCE) too.
//
//   ecf_issue OUTPUT_FOLDER [--runs N]
//
// Prints the medians per document and the ratios signing / library alone and
// (filling, signing and saving) / library alone. Leaves in OUTPUT_FOLDER the signed
// e-CF files, the signed RFCE, its signed full e-CF (in OUTPUT_FOLDER/250) and the
// certificate (certificado.pem), so that anyone can check them with xmllint and
// xmlsec1 --verify --pubkey-cert-pem.

#include "ecf/InvoiceEcfFiller.h"
#include "ecf/EcfFiles.h"
#include "ecf/SigningService.h"
#include "ecf/StampUrl.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/Session.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

using namespace quorbit;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Invoice `number` of the sample company with `lineCount` lines over the sample's
// twelve articles, at 18 % and 0 % in turn, and two payments.
void addInvoice(Database& db, qint64 number, int lineCount)
{
    QList<Row> lines;
    Money net, tax;
    for (int i = 0; i < lineCount; ++i) {
        const bool taxed = i % 2 == 0;
        const Money gross = Money::fromWhole(100 + i % 50);
        const Money lineTax = taxed ? gross.times(0.18, Rounding::RoundTo2Decimals()) : Money();
        Row r;
        r.insert("cia_codigo", "01");
        r.insert("loc_codigo", "01");
        r.insert("tdo_codigo", "FT");
        r.insert("fac_codigo", number);
        r.insert("dfa_item", i + 1);
        r.insert("alm_codigo", "01");
        r.insert("tpi_codigo", "01");
        r.insert("art_codigo", QStringLiteral("%1").arg(i % 12 + 1, 4, 10, QLatin1Char('0')));
        r.insert("dfa_cantidad", 1);
        r.insert("dfa_precio", gross.toDouble());
        r.insert("dfa_bruto", gross.toVariant());
        r.insert("dfa_subtotal", gross.toVariant());
        r.insert("dfa_impuesto", lineTax.toVariant());
        r.insert("dfa_neto", (gross + lineTax).toVariant());
        r.insert("dfa_porciento_itbis", taxed ? 18 : 0);
        lines << r;
        net += gross + lineTax;
        tax += lineTax;
    }
    db.insertBatch(BaseTable("facturas_detalle"), lines);
    QList<Row> payments;
    for (int i = 0; i < 2; ++i) {
        Row p;
        p.insert("cia_codigo", "01");
        p.insert("loc_codigo", "01");
        p.insert("tdo_codigo", "FT");
        p.insert("fac_codigo", number);
        p.insert("fpa_item", i + 1);
        p.insert("fpa_codigo", i == 0 ? "EF" : "TC");
        p.insert("fpa_monto", Money::fromWhole(10).toVariant());
        payments << p;
    }
    db.insertBatch(BaseTable("facturas_formas_pago"), payments);
}

EcfIssueValues issueValues(qint64 number, const QString& folder)
{
    EcfIssueValues v;
    v.company = "01";
    v.location = "01";
    v.documentType = "FT";
    v.number = number;
    v.ecfType = 31;
    v.ecfTypeMark = "31";
    v.encf = QStringLiteral("E31%1").arg(number, 10, 10, QLatin1Char('0'));
    v.customerCode = "4";
    v.customerName = "EMPRESA CLIENTE DE EJEMPLO, S.R.L.";
    v.sellerCode = "01";
    v.issuerName = "EMPRESA DE EJEMPLO, S.R.L.";
    v.issuerRnc = "999000004";
    v.issuerAddress = "CALLE DE EJEMPLO NO. 1";
    v.buyerTaxId = "999000012";
    v.invoiceNet = Money::fromWhole(1000);
    v.invoiceTotal = v.invoiceNet;
    v.sequenceExpiryDate = "31-12-2027";
    v.issueDate = "14-12-2026";
    v.signatureTime = "09:05:07";
    v.settings.folder = folder;
    v.settings.folder250 = folder;
    return v;
}

// Signs `path` in place with the xmlsec library alone: the key and certificate read
// from the PKCS#12 file, the document parsed, an enveloped signature of the same
// algorithms added and signed, the document written back.
void signWithLibraryAlone(const QString& path, const QString& p12, const QString& password)
{
    const QByteArray p12Path = p12.toLocal8Bit();
    const QByteArray secret = password.toUtf8();
    xmlSecKeyPtr key = xmlSecCryptoAppKeyLoad(p12Path.constData(), xmlSecKeyDataFormatPkcs12, secret.constData(),
                                              nullptr, nullptr);
    if (!key)
        throw UserError(QStringLiteral("xmlsec: the PKCS#12 file could not be read"));
    const QByteArray file = path.toLocal8Bit();
    xmlDocPtr doc = xmlReadFile(file.constData(), nullptr, 0);
    if (!doc) {
        xmlSecKeyDestroy(key);
        throw UserError(QStringLiteral("xmlsec: not XML: ") + path);
    }
    xmlNodePtr signature = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha256Id, nullptr);
    xmlAddChild(xmlDocGetRootElement(doc), signature);
    xmlNodePtr reference = xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha256Id, nullptr,
                                                           reinterpret_cast<const xmlChar*>(""), nullptr);
    xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId);
    xmlSecTmplX509DataAddCertificate(xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr)));
    xmlSecDSigCtxPtr context = xmlSecDSigCtxCreate(nullptr);
    context->signKey = key;
    const bool signedOk = xmlSecDSigCtxSign(context, signature) >= 0;
    xmlSecDSigCtxDestroy(context);
    const bool saved = signedOk && xmlSaveFile(file.constData(), doc) >= 0;
    xmlFreeDoc(doc);
    if (!saved)
        throw UserError(QStringLiteral("xmlsec: the document could not be signed: ") + path);
}

struct Timings {
    double issue = 0;    // fill, sign and save
    double sign = 0;     // the signing service alone
    double library = 0;  // xmlsec alone
};

Timings measure(SessionContext ctx, qint64 number, const QString& folder, const QString& p12, const QString& password,
                int runs)
{
    std::vector<double> issue, sign, library;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        EcfIssueValues v = issueValues(number, folder);
        timer.start();
        GeneraFacturaXML_Local_E31(ctx, v);
        const qint64 filled = timer.nsecsElapsed();
        ReciboDatosFirma(v.ecfFilePath, p12, password);
        issue.push_back(timer.nsecsElapsed() / 1e6);
        sign.push_back((timer.nsecsElapsed() - filled) / 1e6);

        // The same unsigned document, signed by the library alone.
        EcfIssueValues again = issueValues(number, folder);
        GeneraFacturaXML_Local_E31(ctx, again);
        timer.start();
        signWithLibraryAlone(again.ecfFilePath, p12, password);
        library.push_back(timer.nsecsElapsed() / 1e6);
    }
    // Leaves the file signed by the signing service.
    EcfIssueValues last = issueValues(number, folder);
    GeneraFacturaXML_Local_E31(ctx, last);
    ReciboDatosFirma(last.ecfFilePath, p12, password);
    return {median(issue), median(sign), median(library)};
}

// A 20-line consumer invoice issued as a summary: the full e-CF signed in the summary
// folder, then the RFCE filled with its security code and signed in the main folder.
void issueConsumerSummary(SessionContext ctx, Database& db, const QString& folder, const QString& p12,
                          const QString& password)
{
    addInvoice(db, 3, 20);
    db.execute("UPDATE facturas_detalle SET tdo_codigo = 'FC' WHERE fac_codigo = 3");
    db.execute("UPDATE facturas_formas_pago SET tdo_codigo = 'FC' WHERE fac_codigo = 3");
    EcfIssueValues v = issueValues(3, folder);
    v.documentType = "FC";
    v.ecfType = 32;
    v.ecfTypeMark = "32";
    v.encf = "E320000000003";
    v.customerCode = "1";
    v.customerName = "CLIENTE CONTADO";
    v.buyerTaxId.clear();
    v.settings.folder250 = QDir(folder).filePath("250");
    QDir().mkpath(v.settings.folder250);
    GeneraFacturaXML_Local_E31(ctx, v);
    v.ecfFilePath = v.fullEcfCopyPath;
    ReciboDatosFirma(v.ecfFilePath, p12, password);
    v.securityCode = extraerCodigoSeguridad(v.ecfFilePath).securityCode;
    v.ecfFilePath = EcfFilePath(folder, v.fullEcfCopyName);
    GeneraXMLResumenFCE(ctx, v);
    ReciboDatosFirma(v.ecfFilePath, p12, password);
    std::printf("Consumer invoice: signed summary %s (security code %s), signed full e-CF %s\n",
                qPrintable(v.ecfFilePath), qPrintable(v.securityCode), qPrintable(v.fullEcfCopyPath));
}

// A throwaway signing certificate: a PKCS#12 file and its certificate as PEM.
void makeCertificate(const QString& folder, const QString& password)
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* x509 = X509_new();
    X509_set_version(x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
    X509_gmtime_adj(X509_getm_notBefore(x509), 0);
    X509_gmtime_adj(X509_getm_notAfter(x509), 365L * 24 * 3600);
    X509_set_pubkey(x509, key);
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("EMPRESA DE EJEMPLO"),
                               -1, -1, 0);
    X509_set_issuer_name(x509, name);
    X509_sign(x509, key, EVP_sha256());
    const QByteArray secret = password.toUtf8();
    PKCS12* p12 = PKCS12_create(secret.constData(), "EMPRESA DE EJEMPLO", key, x509, nullptr, 0, 0, 0, 0, 0);
    const QByteArray p12Path = QDir(folder).filePath("certificado.p12").toLocal8Bit();
    const QByteArray pemPath = QDir(folder).filePath("certificado.pem").toLocal8Bit();
    if (FILE* f = std::fopen(p12Path.constData(), "wb")) {
        i2d_PKCS12_fp(f, p12);
        std::fclose(f);
    }
    if (FILE* f = std::fopen(pemPath.constData(), "wb")) {
        PEM_write_X509(f, x509);
        std::fclose(f);
    }
    PKCS12_free(p12);
    X509_free(x509);
    EVP_PKEY_free(key);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 21;
    QString output;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--runs" && i + 1 < args.size())
            runs = qMax(1, args[++i].toInt());
        else
            output = args[i];
    }
    if (output.isEmpty()) {
        std::fprintf(stderr, "usage: ecf_issue OUTPUT_FOLDER [--runs N]\n");
        return 2;
    }
    try {
        QDir().mkpath(output);
        const QString folder = QDir(output).absolutePath() + QLatin1Char('/');
        const QString password = QStringLiteral("clave de prueba");
        makeCertificate(folder, password);
        const QString p12 = QDir(folder).filePath("certificado.p12");
        InitXmlSecurityLibrary();

        QTemporaryDir dir;
        ConnectionSettings sqlite;
        sqlite.engine = Engine::SQLite;
        sqlite.database = dir.filePath("bench.db");
        Database db;
        db.open(sqlite);
        CreateBaseSchema(db);
        CreateSampleData(db, {});
        Session session;
        session.CurrentCompany = "01";
        session.CurrentLocation = "01";
        ScriptedPrompt prompt;
        const SessionContext ctx{db, session, prompt};

        struct Size {
            qint64 number;
            int lines;
        };
        for (const Size& size : {Size{1, 20}, Size{2, 500}}) {
            addInvoice(db, size.number, size.lines);
            measure(ctx, size.number, folder, p12, password, 2);  // warm-up
            const Timings t = measure(ctx, size.number, folder, p12, password, runs);
            std::printf("%3d lines: fill+sign+save %.2f ms, signing service %.2f ms, xmlsec alone %.2f ms; "
                        "signing / library %.2f, fill+sign+save / library %.2f\n",
                        size.lines, t.issue, t.sign, t.library, t.sign / t.library, t.issue / t.library);
        }
        issueConsumerSummary(ctx, db, folder, p12, password);
        std::printf("Files in %s\n", qPrintable(folder));
    } catch (const UserError& e) {
        std::fprintf(stderr, "ecf_issue: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
