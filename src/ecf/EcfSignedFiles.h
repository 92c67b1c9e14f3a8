#pragma once

#include <QByteArray>
#include <QString>

namespace quorbit {

// What the e-CF issues know of a signed file on disk, so that a document signed once
// keeps its signature (and the security code its printout carries) when it is sent
// or printed again.

// The whole file, or nothing when it cannot be read.
QByteArray ReadEcfFileBytes(const QString& path);

// Whether the bytes are a document signed for the e-NCF: a signature directly under
// its root, and the e-NCF in its identification.
bool SignedFor(const QByteArray& xml, const QString& encf);

// A document's bytes without what signing adds or changes: the signature and the
// signing time.
QByteArray WithoutSignature(const QByteArray& xml);

}  // namespace quorbit
