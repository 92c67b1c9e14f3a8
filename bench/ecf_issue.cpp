// Time of issuing an invoice's e-CF: filling, checking, signing and saving it (the
// invoice filler, the schema check, then the signing service over the saved file),
// for a 20-line and a taxed, discounted 500-line type-31 invoice of a throwaway SQLite sample database, against
// signing the same unsigned files with the xmlsec library alone (the PKCS#12 read, the
// file parsed, signed with the same algorithms and written back: what any signing
// program must do). The invoices are saved and posted by the program's own routines
// (SaveInvoice, PostInvoice) and issued into the send queue (GenerareNCF), so that
// their rows and totals are those of real invoices; a credit invoice with a down
// payment and instalments and a consumer invoice (type 32) with its summary (RFCE)
// are issued the same way.
//
//   ecf_issue OUTPUT_FOLDER [--runs N]
//
// Prints the medians per document and the ratios signing / library alone and
// (filling, checking against the schema, signing and saving) / library alone, with the
// cost of the schema check on its own. Leaves in OUTPUT_FOLDER the signed e-CF files, the signed RFCE, its
// signed full e-CF (in OUTPUT_FOLDER/250) and the certificate (certificado.pem), so
// that anyone can check them with xmllint and xmlsec1 --verify --pubkey-cert-pem.

#include "ecf/EcfIssue.h"
#include "ecf/EcfSchemaCheck.h"
#include "ecf/InvoiceEcfFiller.h"
#include "ecf/SigningService.h"
#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "platform/Prompt.h"
#include "posting/InvoicePosting.h"
#include "sales/InvoiceAmounts.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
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
using namespace quorbit::test;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// `count` lines over the sample's twelve articles as the invoice grid enters them: at
// the company's 18 %, every fourth exempt, quantities of 1, 1.5, 2 and 3, and with
// `discounted` discounts of 10 % and 12.5 % on every other line.
void addLines(InvoiceDocument& doc, int count, bool discounted)
{
    static const double quantities[] = {1, 1.5, 2, 3};
    static const double discounts[] = {0, 10, 0, 12.5};
    // The lines bear ITBIS at a location that issues fiscal receipts.
    doc.settings.locationIssuesNcf = true;
    for (int i = 0; i < count; ++i) {
        InvoiceLine line = SampleLine(QStringLiteral("%1").arg(i % 12 + 1, 4, 10, QLatin1Char('0')), quantities[i % 4],
                                      100 + i % 50 + (i % 3) * 0.25);
        line.discountPercent = discounted ? discounts[i % 4] : 0;
        line.taxable = i % 4 != 3;
        ComputeLineAmounts(doc, line);
        doc.lines << line;
    }
}

// Saves the invoice as the invoice screen does (its grid's totals) and posts it as
// printing does, in a transaction of its own; returns its number.
qint64 saveAndPost(Tfdatamodulo& dm, InvoiceDocument doc)
{
    doc.settings.locationIssuesNcf = true;
    Notices notices;
    const qint64 number = SaveInvoice(dm, doc, EntryTotals(doc), std::nullopt, notices).number;
    Transaction posting(dm.db());
    PostInvoice(dm, doc.tdo_codigo, number);
    posting.commit();
    return number;
}

// A type-31 credit invoice of the sample's company customer 4 with `lineCount` lines.
qint64 fiscalInvoice(Tfdatamodulo& dm, int lineCount, bool discounted)
{
    InvoiceDocument doc = SampleFiscalCreditInvoice();
    doc.lines.clear();
    addLines(doc, lineCount, discounted);
    return saveAndPost(dm, doc);
}

// Issues the saved invoice into the send queue: filled, signed, stamped and recorded;
// its values are those the later fills of the measurement start from.
EcfIssueValues issue(Tfdatamodulo& dm, const QString& type, qint64 number)
{
    EcfIssueValues v;
    if (!GenerareNCF(dm, QStringLiteral("S"), QStringLiteral("N"), type, QString::number(number), v))
        throw UserError(QStringLiteral("the e-CF of %1 %2 was not issued").arg(type).arg(number));
    return v;
}

// The schema check of the unsigned document, between the fill and the signature, as
// the issue runs it: the file read and checked against its type's schema (or the
// summary's). A document the check refuses stops the benchmark.
void validate(const QString& unsignedPath, int ecfType, bool summary)
{
    QFile file(unsignedPath);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("cannot read ") + unsignedPath);
    const QStringList problems = EcfSchemaProblems(file.readAll(), ecfType, summary);
    if (!problems.isEmpty())
        throw UserError(unsignedPath + QStringLiteral(": ") + problems.join(QStringLiteral(" ")));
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
    double issue = 0;     // fill, check, sign and save
    double validate = 0;  // the schema check
    double sign = 0;      // the signing service alone
    double library = 0;   // xmlsec alone
};

Timings measure(Tfdatamodulo& dm, const EcfIssueValues& issued, const QString& p12, const QString& password,
                int runs)
{
    std::vector<double> issue, check, sign, library;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        EcfIssueValues v = issued;
        timer.start();
        GeneraFacturaXML_Local_E31(dm, v);
        const qint64 filled = timer.nsecsElapsed();
        validate(v.ecfFilePath, v.ecfType, false);
        const qint64 validated = timer.nsecsElapsed();
        ReciboDatosFirma(v.ecfFilePath, p12, password);
        const qint64 signedAt = timer.nsecsElapsed();
        issue.push_back(signedAt / 1e6);
        check.push_back((validated - filled) / 1e6);
        sign.push_back((signedAt - validated) / 1e6);

        // The same unsigned document, signed by the library alone.
        EcfIssueValues again = issued;
        GeneraFacturaXML_Local_E31(dm, again);
        timer.start();
        signWithLibraryAlone(again.ecfFilePath, p12, password);
        library.push_back(timer.nsecsElapsed() / 1e6);
    }
    // Leaves the file signed by the signing service.
    EcfIssueValues last = issued;
    GeneraFacturaXML_Local_E31(dm, last);
    ReciboDatosFirma(last.ecfFilePath, p12, password);
    return {median(issue), median(check), median(sign), median(library)};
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
        const QString folder250 = folder + QStringLiteral("250/");
        QDir().mkpath(folder250);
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
        // An e-CF location that keeps its documents in the output folder and queues them.
        db.execute("UPDATE localidades SET par_loc_ecf = ?, ambientetrabajo = ?, rutaynombrecertificado = ?, "
                   "clavecertificado = ?, rutafacturacionecf = ?, rutafacturacionecf_250 = ? WHERE cia_codigo = ? "
                   "AND loc_codigo = ?",
                   {"S", "TesteCF", p12, password, folder, folder250, "01", "01"});
        db.execute("UPDATE clientes SET clt_limite_credito = ? WHERE cia_codigo = ? AND clt_codigo = ?", {0, "01", "4"});
        Session session;
        session.CurrentCompany = "01";
        session.CurrentLocation = "01";
        session.CurrentInventoryType = "01";
        session.CompanyCurrency = "DOP";
        session.CurrentUser = "BENCH";
        session.LocationIssuesNcf = true;
        ScriptedPrompt prompt;
        Tfdatamodulo dm(session, prompt);
        dm.AttachMainDatabase(db);

        struct Size {
            int lines;
            bool discounted;
        };
        for (const Size& size : {Size{20, false}, Size{500, true}}) {
            const EcfIssueValues issued = issue(dm, "FT", fiscalInvoice(dm, size.lines, size.discounted));
            measure(dm, issued, p12, password, 2);  // warm-up
            const Timings t = measure(dm, issued, p12, password, runs);
            std::printf("%3d lines: fill+check+sign+save %.2f ms (schema check %.2f ms), signing service %.2f ms, "
                        "xmlsec alone %.2f ms; signing / library %.2f, fill+check+sign+save / library %.2f\n",
                        size.lines, t.issue, t.validate, t.sign, t.library, t.sign / t.library, t.issue / t.library);
        }

        // A credit invoice with a down payment and three instalments (FT sells on them).
        db.execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                   {"S", "01", "FT"});
        const EcfIssueValues credit = issue(
            dm, "FT",
            saveAndPost(dm, SampleCreditInvoiceOnInstalments("4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "999000012",
                                                             "E31")));
        std::printf("Credit invoice on instalments: signed e-CF %s\n", qPrintable(credit.ecfFilePath));

        // A consumer invoice under 250,000: its full e-CF signed in the summary folder,
        // the signed summary in the main one.
        InvoiceDocument consumer = SampleInvoiceHeader("FC", "1", "CLIENTE CONTADO", "E32");
        addLines(consumer, 20, true);
        const EcfIssueValues summary = issue(dm, "FC", saveAndPost(dm, consumer));
        std::printf("Consumer invoice: signed summary %s (security code %s), signed full e-CF %s\n",
                    qPrintable(summary.ecfFilePath), qPrintable(summary.securityCode),
                    qPrintable(summary.fullEcfCopyPath));
        std::printf("Files in %s\n", qPrintable(folder));
    } catch (const UserError& e) {
        std::fprintf(stderr, "ecf_issue: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
