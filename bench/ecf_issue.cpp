// Time of issuing an invoice's e-CF: filling, checking, signing and saving it as the
// issue does (the invoice filled in memory, its tree checked against its schema and
// signed in memory with the location's key kept by the process, then written once:
// temporary file, one flush to disk, rename), for a 20-line and a taxed, discounted
// 500-line type-31 invoice of a throwaway SQLite sample database, against signing the
// same unsigned files with the xmlsec library alone (the file parsed, signed with the
// same algorithms and written back as durably: temporary file, one flush to disk,
// rename). The library alone is timed twice: reading the PKCS#12 file for each
// document, and with the key read once and kept, as the issue keeps it. The invoices
// are saved and posted by the program's own routines (SaveInvoice, PostInvoice) and
// issued into the send queue (GenerareNCF), so that their rows and totals are those
// of real invoices; a credit invoice with a down payment and instalments and a
// consumer invoice (type 32) with its summary (RFCE) are issued the same way.
//
//   ecf_issue OUTPUT_FOLDER [--runs N]
//
// Prints the medians per document: filling, checking, signing and saving each, their
// sum, the library alone both ways, and the ratios of the sum to the library alone.
// Leaves in OUTPUT_FOLDER the signed e-CF files, the signed RFCE, its signed full
// e-CF (in OUTPUT_FOLDER/250) and the certificate (certificado.pem), so that anyone
// can check them with xmllint and xmlsec1 --verify --pubkey-cert-pem.

#include "Median.h"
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
#include <QSaveFile>
#include <QFile>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

using namespace quorbit;
using quorbit::bench::median;
using namespace quorbit::test;

namespace {


// `count` lines over the sample's twelve articles as the invoice grid enters them: at
// the company's 18 %, every fourth exempt, quantities of 1, 1.5, 2 and 3, and with
// `discounted` discounts of 10 % and 12.5 % on every other line.
void addLines(SaleDocument& doc, int count, bool discounted)
{
    static const double quantities[] = {1, 1.5, 2, 3};
    static const double discounts[] = {0, 10, 0, 12.5};
    // The lines bear ITBIS at a location that issues fiscal receipts.
    doc.settings.locationIssuesNcf = true;
    for (int i = 0; i < count; ++i) {
        SaleLine line = SampleLine(QStringLiteral("%1").arg(i % 12 + 1, 4, 10, QLatin1Char('0')), quantities[i % 4],
                                      100 + i % 50 + (i % 3) * 0.25);
        line.discountPercent = discounted ? discounts[i % 4] : 0;
        line.taxable = i % 4 != 3;
        ComputeLineAmounts(doc, line);
        doc.lines << line;
    }
}

// Saves the invoice as the invoice screen does (its grid's totals) and posts it as
// printing does, in a transaction of its own; returns its number.
qint64 saveAndPost(Tfdatamodulo& dm, SaleDocument doc)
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
    SaleDocument doc = SampleFiscalCreditInvoice();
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

// Writes the bytes as the whole file at `path` with the durability the program gives
// its signed files: a temporary file beside it, written, flushed to disk once
// (fdatasync, as Qt's save file does on Linux), renamed over it.
void writeDurably(const QString& path, const char* bytes, size_t size)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw UserError(QStringLiteral("cannot write ") + path);
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n <= 0) {
            ::close(fd);
            throw UserError(QStringLiteral("cannot write ") + path);
        }
        written += size_t(n);
    }
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    if (!synced || ::rename(temporary.constData(), target.constData()) != 0)
        throw UserError(QStringLiteral("cannot write ") + path);
}

// Signs `path` in place with the xmlsec library alone: the document parsed, an
// enveloped signature of the same algorithms added and signed with `key`, the
// document written back durably. A key read for the document is freed with the
// signing context; a `kept` one is left for the next document.
void signWithLibraryAlone(const QString& path, xmlSecKeyPtr key, bool kept)
{
    const QByteArray file = path.toLocal8Bit();
    xmlDocPtr doc = xmlReadFile(file.constData(), nullptr, 0);
    if (!doc) {
        if (!kept)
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
    if (kept)
        context->signKey = nullptr;
    xmlSecDSigCtxDestroy(context);
    xmlChar* text = nullptr;
    int size = 0;
    if (signedOk)
        xmlDocDumpMemory(doc, &text, &size);
    xmlFreeDoc(doc);
    if (!text)
        throw UserError(QStringLiteral("xmlsec: the document could not be signed: ") + path);
    try {
        writeDurably(path, reinterpret_cast<const char*>(text), size_t(size));
    } catch (...) {
        xmlFree(text);
        throw;
    }
    xmlFree(text);
}

xmlSecKeyPtr loadKey(const QString& p12, const QString& password)
{
    const QByteArray p12Path = p12.toLocal8Bit();
    const QByteArray secret = password.toUtf8();
    xmlSecKeyPtr key = xmlSecCryptoAppKeyLoad(p12Path.constData(), xmlSecKeyDataFormatPkcs12, secret.constData(),
                                              nullptr, nullptr);
    if (!key)
        throw UserError(QStringLiteral("xmlsec: the PKCS#12 file could not be read"));
    return key;
}

struct Timings {
    double fill = 0;      // the invoice filled in memory, with its text
    double check = 0;     // the schema check
    double sign = 0;      // signed in memory
    double save = 0;      // written once
    double issue = 0;     // the four
    double library = 0;   // xmlsec alone, the PKCS#12 file read for each document
    double libraryKept = 0;  // xmlsec alone, the key read once
};

Timings measure(Tfdatamodulo& dm, const EcfIssueValues& issued, const QString& p12, const QString& password,
                int runs)
{
    std::vector<double> fill, check, sign, save, issue, library, libraryKept;
    xmlSecKeyPtr kept = loadKey(p12, password);
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        EcfIssueValues v = issued;
        timer.start();
        const FilledEcfDocument filled = FillInvoiceEcf(dm, v);
        const qint64 filledAt = timer.nsecsElapsed();
        const QStringList problems = EcfSchemaProblems(filled.document->xmlDocument(), v.ecfType, false);
        if (!problems.isEmpty())
            throw UserError(v.ecfFilePath + QStringLiteral(": ") + problems.join(QStringLiteral(" ")));
        const qint64 checkedAt = timer.nsecsElapsed();
        const QByteArray signedXml = SignedXml(filled.document->xmlDocument(), filled.xml, v.ecfFilePath, p12, password);
        const qint64 signedAt = timer.nsecsElapsed();
        WriteSignedXml(v.ecfFilePath, signedXml);
        const qint64 savedAt = timer.nsecsElapsed();
        fill.push_back(filledAt / 1e6);
        check.push_back((checkedAt - filledAt) / 1e6);
        sign.push_back((signedAt - checkedAt) / 1e6);
        save.push_back((savedAt - signedAt) / 1e6);
        issue.push_back(savedAt / 1e6);

        // The same unsigned document, signed by the library alone.
        EcfIssueValues again = issued;
        GeneraFacturaXML_Local_E31(dm, again);
        timer.start();
        signWithLibraryAlone(again.ecfFilePath, loadKey(p12, password), false);
        library.push_back(timer.nsecsElapsed() / 1e6);

        GeneraFacturaXML_Local_E31(dm, again);
        timer.start();
        signWithLibraryAlone(again.ecfFilePath, kept, true);
        libraryKept.push_back(timer.nsecsElapsed() / 1e6);
    }
    xmlSecKeyDestroy(kept);
    // Leaves the file signed by the issue's own steps.
    EcfIssueValues last = issued;
    const FilledEcfDocument filled = FillInvoiceEcf(dm, last);
    WriteSignedXml(last.ecfFilePath, SignedXml(filled.document->xmlDocument(), filled.xml, last.ecfFilePath, p12, password));
    return {median(fill),  median(check),   median(sign),       median(save),
            median(issue), median(library), median(libraryKept)};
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
            std::printf("%3d lines: fill %.2f + check %.2f + sign %.2f + save %.2f = %.2f ms; xmlsec alone %.2f ms "
                        "(key kept %.2f ms); issue / library %.2f (key kept %.2f)\n",
                        size.lines, t.fill, t.check, t.sign, t.save, t.issue, t.library, t.libraryKept,
                        t.issue / t.library, t.issue / t.libraryKept);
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
        SaleDocument consumer = SampleInvoiceHeader("FC", "1", "CLIENTE CONTADO", "E32");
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
