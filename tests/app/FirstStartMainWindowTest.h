#pragma once

#include "app/SampleMainWindowTest.h"
#include "schema/SampleData.h"
#include "session/LoginRoutines.h"
#include "support/TaxAuthorityScope.h"

#include <QTemporaryDir>

namespace quorbit::test {

// The program's own first database as a new user meets it after `scripts/run`: the
// sample with the documents the embedded database adds at its first start (FT 1 to
// return, FT 2 waiting for delivery, customer 5's note and the cashier's request to
// change his data), and the administrator typed
// at that start (ADMIN, password "clave"), who logs in with them. Nothing else is
// set behind the user's back: what a walk needs, it does through the windows.
class FirstStartMainWindowTest : public SampleMainWindowTest {
protected:
    static constexpr const char* kPassword = "clave";
    // The login and the first start's dialog hand the password on in upper case.
    static QString typedPassword() { return QString::fromLatin1(kPassword).toUpper(); }

    void SetUp() override
    {
        qputenv("QUORBIT_HOME", fixedFolder.path().toUtf8());
        s.SettingsFolder = settingsFolder.path();
        SampleMainWindowTest::SetUp();
    }

    void TearDown() override
    {
        SampleMainWindowTest::TearDown();
        qunsetenv("QUORBIT_HOME");
    }

    void prepareDatabase() override
    {
        CreateSampleInvoiceToReturn(db());
        CreateSampleInvoiceAwaitingDelivery(db());
        CreateSampleCustomerNote(db());
        CreateSampleChangeRequest(db());
        // The location's signing certificate and e-CF folders, made at the first start.
        UseTestEcfSettings(db(), ecfFolder.path());
        CreateFirstAdministrator(dm, "ADMIN", typedPassword());
    }

    MainWindowHooks startHooks() override
    {
        MainWindowHooks hooks;
        hooks.login = [](Tfdatamodulo& module, QWidget*) {
            Row user;
            if (CheckCredentials(module, "ADMIN", typedPassword(), &user) != CredentialCheck::Accepted)
                return false;
            ApplyLogin(module, user);
            return true;
        };
        return hooks;
    }

    QTemporaryDir fixedFolder;
    QTemporaryDir settingsFolder;
    QTemporaryDir ecfFolder;
};

}  // namespace quorbit::test
