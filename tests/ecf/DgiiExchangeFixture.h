#pragma once

#include "ecf/HttpRequests.h"
#include "ecf/TaxAuthorityClient.h"
#include "support/TaxAuthorityDouble.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace quorbit::test {

// A test that talks to the tax authority's double over verified HTTPS: the double's
// certificate is the trusted one, the tax authority's hosts are the double, and the
// process-wide settings come back as they were after the test.
class DgiiExchangeTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dgii.listening());
        ASSERT_TRUE(folder.isValid());
        m_savedSettings = EcfHttpSettings();
        m_savedHosts = EcfTaxAuthorityHosts();
        EcfHttpSettings().caFile = dgii.caFile();
        EcfHttpSettings().connectTimeoutSeconds = 5;
        EcfHttpSettings().totalTimeoutSeconds = 10;
        EcfTaxAuthorityHosts().ecf = dgii.baseUrl();
        EcfTaxAuthorityHosts().consumer = dgii.baseUrl();
    }
    void TearDown() override
    {
        EcfHttpSettings() = m_savedSettings;
        EcfTaxAuthorityHosts() = m_savedHosts;
    }

    // An address of the double in the test environment.
    QString url(const QString& path) const { return dgii.baseUrl() + QStringLiteral("/TesteCF") + path; }

    QString writeFile(const QString& name, const QByteArray& content) const
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TaxAuthorityDouble dgii;
    QTemporaryDir folder;

private:
    HttpSettings m_savedSettings;
    TaxAuthorityHosts m_savedHosts;
};

}  // namespace quorbit::test
