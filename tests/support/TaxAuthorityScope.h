#pragma once

#include "ecf/HttpRequests.h"
#include "ecf/TaxAuthorityClient.h"
#include "platform/Database.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TestCertificates.h"

#include <QDir>
#include <memory>

namespace quorbit::test {

// For the tests of the e-CF exchange (they link the e-CF library): while it lives, the
// tax authority's hosts are the double, whose certificate is trusted, with short
// time-outs; the process-wide settings come back as they were.
class TaxAuthorityScope {
public:
    explicit TaxAuthorityScope(const TaxAuthorityDouble& dgii)
        : m_hosts(EcfTaxAuthorityHosts())
        , m_http(EcfHttpSettings())
    {
        EcfTaxAuthorityHosts().ecf = dgii.baseUrl();
        EcfTaxAuthorityHosts().consumer = dgii.baseUrl();
        EcfHttpSettings().caFile = dgii.caFile();
        EcfHttpSettings().connectTimeoutSeconds = 5;
        EcfHttpSettings().totalTimeoutSeconds = 5;
    }
    ~TaxAuthorityScope()
    {
        EcfTaxAuthorityHosts() = m_hosts;
        EcfHttpSettings() = m_http;
    }
    TaxAuthorityScope(const TaxAuthorityScope&) = delete;
    TaxAuthorityScope& operator=(const TaxAuthorityScope&) = delete;

private:
    TaxAuthorityHosts m_hosts;
    HttpSettings m_http;
};

// Puts a new double in `dgii`, answering the status check as accepted, and points the
// tax authority's hosts at it through `scope` (the scope of an earlier double ends
// first). False when the double is not listening.
inline bool StartAcceptingTaxAuthority(std::unique_ptr<TaxAuthorityDouble>& dgii,
                                       std::unique_ptr<TaxAuthorityScope>& scope)
{
    scope.reset();
    dgii = std::make_unique<TaxAuthorityDouble>();
    if (!dgii->listening())
        return false;
    scope = std::make_unique<TaxAuthorityScope>(*dgii);
    dgii->setAnswer(DgiiService::Status, TaxAuthorityDouble::statusAccepted());
    return true;
}

// Makes a location issue e-CF in the test environment: a throwaway certificate made in
// `folder`, and the e-CF folders "ecf/" and "ecf250/" below it.
inline void UseTestEcfSettings(Database& db, const QString& folder, const QString& company = QStringLiteral("01"),
                               const QString& location = QStringLiteral("01"))
{
    const QString files = QDir(folder).filePath(QStringLiteral("ecf")) + QLatin1Char('/');
    const QString files250 = QDir(folder).filePath(QStringLiteral("ecf250")) + QLatin1Char('/');
    QDir().mkpath(files);
    QDir().mkpath(files250);
    const TestPkcs12 certificate = MakeTestPkcs12(folder);
    db.execute(QStringLiteral("UPDATE localidades SET par_loc_ecf = ?, ambientetrabajo = ?, rutaynombrecertificado = ?, "
                              "clavecertificado = ?, rutafacturacionecf = ?, rutafacturacionecf_250 = ? WHERE "
                              "cia_codigo = ? AND loc_codigo = ?"),
               {"S", "TesteCF", certificate.path, certificate.password, files, files250, company, location});
}

}  // namespace quorbit::test
