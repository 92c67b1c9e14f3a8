#pragma once

#include "app/SampleMainWindowTest.h"
#include "schema/SampleData.h"
#include "session/LoginRoutines.h"
#include "session/ui/Login.h"
#include "support/TaxAuthorityScope.h"

#include <QTemporaryDir>

namespace quorbit::test {

// The program's own first database as a new user meets it after `scripts/run`: the
// sample with its companies 02 and 03 and the documents the embedded database adds at its first start (FT 1 to
// return, FT 2 waiting for delivery, customer 5's note and the cashier's request to
// change his data), and the administrator typed
// at that start (ADMIN, password "clave"), who logs in with them and, as he works at
// every company of the sample, chooses one in "Seleccion Compania/Localidad" (company
// 01 unless a walk names another). Nothing else is set behind the user's back: what a
// walk needs, it does through the windows.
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
        CreateSampleOtherCompanies(db());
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
        hooks.selectCompanyAndLocation = [this](Tfdatamodulo& module, QWidget* parent) {
            return chooseCompany(module, parent, companyToChoose);
        };
        return hooks;
    }

    // "Seleccion Compania/Localidad" as the user answers it: the company's row in the
    // company list, then "OK" on the location it proposes.
    static bool chooseCompany(Tfdatamodulo& module, QWidget* parent, const QString& company)
    {
        TFSeleccionarCompania dialog(module, parent);
        auto* companies = dialog.findChild<QTableWidget*>("companyGrid");
        for (int row = 0; companies && row < companies->rowCount(); ++row)
            if (companies->item(row, 0)->text() == company)
                companies->setCurrentCell(row, 0);
        dialog.findChild<QPushButton*>("btnOK")->click();
        return dialog.result() == QDialog::Accepted;
    }

    // The company chosen at the login and by the status bar's "Companias/Localidades".
    QString companyToChoose = QStringLiteral("01");

    QTemporaryDir fixedFolder;
    QTemporaryDir settingsFolder;
    QTemporaryDir ecfFolder;
};

}  // namespace quorbit::test
