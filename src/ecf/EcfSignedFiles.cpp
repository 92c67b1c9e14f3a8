/*
 * Reads a document from disk, tells whether it carries a signature and a given e-NCF, and strips
 * what signing puts in; the functions share no state, and apart from the file read they work only
 * on the bytes they are handed.
 */
#include "ecf/EcfSignedFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace quorbit {

namespace {

const QString kSignatureNamespace = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");

}  // namespace

QByteArray ReadEcfFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool SignedFor(const QByteArray& xml, const QString& encf)
{
    QXmlStreamReader reader(xml);
    int depth = 0;
    bool signature = false;
    QString named;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            if (depth == 2 && reader.name() == QLatin1String("Signature") &&
                reader.namespaceUri() == kSignatureNamespace) {
                signature = true;
            } else if (reader.name() == QLatin1String("eNCF") && named.isNull()) {
                named = reader.readElementText();
                // readElementText has already moved to the closing tag, so the end-element branch
                // does not see it; without this step every later depth would be one too high.
                --depth;
            }
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    return !reader.hasError() && signature && !named.isNull() && named.trimmed() == encf.trimmed();
}

QByteArray WithoutSignature(const QByteArray& xml)
{
    // The space or > after the name keeps SignatureValue or SignatureMethod from starting a match.
    static const QRegularExpression signature(QStringLiteral("<Signature[ >].*</Signature>"),
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression signingTime(QStringLiteral("<FechaHoraFirma>[^<]*</FechaHoraFirma>"));
    QString text = QString::fromUtf8(xml);
    text.remove(signature);
    text.remove(signingTime);
    return text.toUtf8();
}

}  // namespace quorbit
