#pragma once

#include "platform/Errors.h"

#include <QByteArray>
#include <QString>

typedef struct _xmlDoc xmlDoc;

namespace quorbit {

// A file that could not be signed: not well-formed XML, an unreadable certificate
// file, a wrong password, a file that cannot be replaced. The text says which; it
// never carries the password.
class EcfSigningError : public UserError {
public:
    using UserError::UserError;
};

// Starts xmlsec and its OpenSSL engine, once per process (shut down at its end); the
// signing calls it itself. Code that uses xmlsec directly, such as a verification,
// calls it first. Throws EcfSigningError when the library cannot start.
void InitXmlSecurityLibrary();

// Signs the XML file in place with the certificate of a PKCS#12 file: an enveloped
// XML signature (RSA-SHA256, SHA-256 digest of the whole document, inclusive C14N,
// the certificate in KeyInfo/X509Data) added as the last child of the root. The rest
// of the document is unchanged byte for byte (the signature is written into the file's
// own text just before the root's end tag, on one line, its Base64 values unbroken).
// A signature the root already had directly under it is replaced. Returns an empty
// text (callers never read it); throws EcfSigningError on failure, leaving the file
// as it was.
// The key and certificate are decrypted from the file once per process and kept while
// the file and the password stay the same (SigningKeyCache).
QString ReciboDatosFirma(const QString& NombreyRutaXmlAfirmar, const QString& rutaCertificado,
                         const QString& claveCertificado);

// Signs a document held in memory, as ReciboDatosFirma signs a file, without reading
// or writing any file but the certificate: `document` is the tree and `documentXml`
// its text as it is saved (the tree written without signature). Returns the text of
// the signed file: `documentXml` with the signature just before the root's end tag.
// The tree keeps the signature as its root's last child. `path` names the document in
// messages. Throws EcfSigningError as ReciboDatosFirma does.
QByteArray SignedXml(xmlDoc* document, const QByteArray& documentXml, const QString& path,
                     const QString& certificatePath, const QString& password);

// Writes a signed document as the whole file at `path`, as the signing writes it: into
// a temporary file beside it, flushed to disk once and renamed over it. Throws
// EcfSigningError naming the file when it cannot be written; an old file is then kept.
void WriteSignedXml(const QString& path, const QByteArray& signedXml);

}  // namespace quorbit
