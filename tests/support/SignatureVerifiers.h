#pragma once

#include <QByteArray>
#include <QString>

namespace quorbit::test {

// Two checks of a signed e-CF that are independent of the signing code's own.

// Verifies the signature under the root with the xmlsec library and the certificate
// (its public key, a PEM file).
bool verifiesWithLibrary(const QByteArray& xml, const QString& certificatePem);

// The xmlsec1 program's verdict on the file ("OK" or "FAIL"), or an empty text when
// the program is not installed.
QString xmlsecProgramVerdict(const QString& file, const QString& certificatePem);

}  // namespace quorbit::test
