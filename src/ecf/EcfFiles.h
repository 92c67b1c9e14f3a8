#pragma once

#include <QString>

namespace quorbit {

// The names of the files the e-CF steps write, with one spelling each: a file system
// that tells letter case apart must find the same file the steps wrote.

// The e-CF (or consumer summary) of a document: issuer RNC + e-NCF + ".xml", both trimmed.
QString EcfFileName(const QString& issuerRnc, const QString& encf);

// `name` inside `folder`; the folder may end in its separator or not.
QString EcfFilePath(const QString& folder, const QString& name);

// The authentication seed, signed in place, in the location's e-CF folder.
inline const QString kSeedFileName = QStringLiteral("semillaFirmada.xml");

// The stamp URL, track id and last message left for other programs.
inline const QString kUrlDataFileName = QStringLiteral("datosurl.txt");

}  // namespace quorbit
