/*
 * Checks an XML signature in two ways: in process through xmlsec, and by running the xmlsec1
 * program on a saved file. Both take the public key from the certificate file they are given. The
 * first answers with a bool, while the second has a third, empty answer so that a caller can tell
 * a missing program from a failed check.
 */
#include "support/SignatureVerifiers.h"

#include "ecf/SigningService.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <xmlsec/crypto.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <memory>

namespace quorbit::test {

namespace {

struct FreeDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

}  // namespace

bool verifiesWithLibrary(const QByteArray& xml, const QString& certificatePem)
{
    InitXmlSecurityLibrary();
    std::unique_ptr<xmlDoc, FreeDoc> doc(xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "signed.xml",
                                                       nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc)
        return false;
    // The node belongs to `doc`, which therefore has to stay alive until the verification is over.
    xmlNode* signature = xmlSecFindNode(xmlDocGetRootElement(doc.get()), xmlSecNodeSignature, xmlSecDSigNs);
    if (!signature)
        return false;
    xmlSecDSigCtxPtr context = xmlSecDSigCtxCreate(nullptr);
    const QByteArray pem = QFile::encodeName(certificatePem);
    // The context owns the key once it is set here and frees it when destroyed.
    context->signKey = xmlSecCryptoAppKeyLoad(pem.constData(), xmlSecKeyDataFormatCertPem, nullptr, nullptr, nullptr);
    // A return value of zero or more only says that the processing finished; the status says
    // whether the signature matched. A changed document can pass the first test and fail the
    // second.
    const bool ok = context->signKey && xmlSecDSigCtxVerify(context, signature) >= 0
                    && context->status == xmlSecDSigStatusSucceeded;
    xmlSecDSigCtxDestroy(context);
    return ok;
}

QString xmlsecProgramVerdict(const QString& file, const QString& certificatePem)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xmlsec1"));
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, {QStringLiteral("--verify"), QStringLiteral("--pubkey-cert-pem"), certificatePem, file});
    process.waitForFinished(30000);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? QStringLiteral("OK")
                                                                                     : QStringLiteral("FAIL");
}

}  // namespace quorbit::test
