#pragma once

#include "pos/ui/SystemPrinters.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace quorbit::test {

// The system's printers as the window sees them in tests: a default printer named
// "Termica" that takes raw bytes and keeps none.
class NoPrinters : public SystemPrinters {
public:
    QString defaultPrinterName() override { return QStringLiteral("Termica"); }
    void sendRaw(const QString&, const QByteArray&) override {}
};

// The point-of-sale window over the sample database (company 01, location 01 issuing
// NCF, inventory type 01, currency DOP), with the fixed folder and the settings
// folder in throwaway folders.
class PosWindowTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        qputenv("QUORBIT_HOME", fixed.path().toUtf8());
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.LocationIssuesNcf = true;
        s.SettingsFolder = settings.path();
        dm.AttachMainDatabase(db());
    }
    void TearDown() override
    {
        qunsetenv("QUORBIT_HOME");
        DatabaseTest::TearDown();
    }

    QTemporaryDir fixed;
    QTemporaryDir settings;
    Session s;
    Tfdatamodulo dm{s, prompt};
};

// Types a value into a box of the window and presses Enter, as a cashier leaves it.
inline void TypeAndLeave(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

}  // namespace quorbit::test
