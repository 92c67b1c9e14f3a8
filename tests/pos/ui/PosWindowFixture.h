#pragma once

#include "pos/ui/SystemPrinters.h"
#include "session/DataModule.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

// The company's e-CF sent at once, signed with a throwaway certificate, to the tax
// authority's double, from start() until stop().
class EcfSentAtOnce {
public:
    void start(Database& db)
    {
        db.execute("UPDATE companias SET gs_interfa = ? WHERE cia_codigo = ?", {"S", "01"});
        UseTestEcfSettings(db, m_folder.path());
        m_dgii = std::make_unique<TaxAuthorityDouble>();
        ASSERT_TRUE(m_dgii->listening());
        m_scope = std::make_unique<TaxAuthorityScope>(*m_dgii);
    }
    void stop()
    {
        m_scope.reset();
        m_dgii.reset();
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<TaxAuthorityDouble> m_dgii;
    std::unique_ptr<TaxAuthorityScope> m_scope;
};

// Types a value into a box of the window and presses Enter, as a cashier leaves it.
inline void TypeAndLeave(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// A named box or button of the window; a failure of the test when there is none.
inline QLineEdit* EditOf(QWidget* w, const char* name)
{
    auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_NE(e, nullptr) << name;
    return e;
}
inline QPushButton* ButtonOf(QWidget* w, const char* name)
{
    auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Rings up one unit of an article in the article field (the quantity typed when the
// article asks for it).
inline void RingUp(QWidget* w, const QString& code)
{
    TypeAndLeave(EditOf(w, "editart_codigo"), code);
    QLineEdit* quantity = EditOf(w, "editcantidad");
    if (QApplication::focusWidget() == quantity)
        TypeAndLeave(quantity, "1");
}

// Shows the window and waits until it is the active one.
inline void ShowActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

}  // namespace quorbit::test
