#pragma once

#include "platform/Errors.h"

#include <QString>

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
QString ReciboDatosFirma(const QString& NombreyRutaXmlAfirmar, const QString& rutaCertificado,
                         const QString& claveCertificado);

}  // namespace quorbit
