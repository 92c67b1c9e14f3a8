#pragma once

#include <QByteArray>
#include <QString>

namespace quorbit::test {

// Throwaway certificates made at run time with OpenSSL: a fresh 2048-bit RSA key and
// a self-signed certificate valid from now for a year, for tests that sign or that
// play a TLS server. Nothing is kept between runs; the files go into `folder`.

// A certificate with its key as PEM files, such as a test HTTPS server presents. The
// certificate names `commonName` and carries it, "localhost" and 127.0.0.1 as
// subject alternative names.
struct TestPemCertificate {
    QString certificatePath;  // certificate.pem
    QString keyPath;          // key.pem, unencrypted
    QByteArray certificatePem;
};
TestPemCertificate MakeTestPemCertificate(const QString& folder,
                                          const QString& commonName = QStringLiteral("localhost"));

// A PKCS#12 file holding the key and its certificate under `password`, as a
// location's signing certificate; the certificate is also written as PEM beside it
// for verifying what was signed. With `withIssuer` the certificate is signed by a
// throwaway certification authority whose certificate the file carries too, as the
// files of the authorities that issue signing certificates do.
struct TestPkcs12 {
    QString path;             // certificado.p12
    QString password;
    QString certificatePath;  // certificado.pem
    QByteArray certificatePem;
};
TestPkcs12 MakeTestPkcs12(const QString& folder, const QString& password = QStringLiteral("Clave de prueba 1"),
                          const QString& commonName = QStringLiteral("EMPRESA DE PRUEBA"), bool withIssuer = false);

}  // namespace quorbit::test
