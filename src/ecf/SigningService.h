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

// Signs the XML file in place with the certificate of a PKCS#12 file: an enveloped
// XML signature (RSA-SHA256, SHA-256 digest of the whole document, inclusive C14N,
// the certificate in KeyInfo/X509Data) added as the last child of the root. The rest
// of the document is unchanged. Returns an empty text (callers never read it); throws
// EcfSigningError on failure, leaving the file as it was.
QString ReciboDatosFirma(const QString& NombreyRutaXmlAfirmar, const QString& rutaCertificado,
                         const QString& claveCertificado);

}  // namespace quorbit
