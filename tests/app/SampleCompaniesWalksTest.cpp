#include "app/FirstStartMainWindowTest.h"
#include "invoicing/ui/TFProFacturas.h"

#include <QAbstractButton>
#include <QMdiSubWindow>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The program's first database holds, besides company 01, a company whose invoices
// show the financing interest inside their prices (02) and one that sells by the
// truck load (03). The administrator logs in at 01, changes company with the status
// bar's "Companias/Localidades" and opens "Procesos" / "Facturas".
class SampleCompaniesWalks : public FirstStartMainWindowTest {
protected:
    // "Procesos" / "Facturas" (the reports' menu has an item of the same caption).
    TFProFacturas* openInvoices()
    {
        for (const MenuOption& option : ListMenuOptions(mainWindow->menuBar()))
            if (option.action->text() == QStringLiteral("Facturas") && option.action->isEnabled()) {
                option.action->trigger();
                break;
            }
        QMdiSubWindow* frame = mainWindow->mdiArea()->activeSubWindow();
        auto* invoice = frame ? qobject_cast<TFProFacturas*>(frame->widget()) : nullptr;
        shown = invoice;
        return invoice;
    }

    void changeCompany(const QString& company)
    {
        companyToChoose = company;
        auto* panel = mainWindow->findChild<QAbstractButton*>("spCiaLoc");
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isEnabled());
        panel->click();
    }
};

TEST_P(SampleCompaniesWalks, EachCompanysFacturasOpensItsInvoiceScreen)
{
    struct Case {
        const char* company;
        const char* screen;   // the invoice screen's object name
        const char* caption;  // its title
    } cases[] = {
        {"02", "FProFacturasTI", "Registro de Facturas - TI"},
        {"03", "FProFacturasMTR", "Registro de Facturas"},
        {"01", "FProFacturas", "Registro de Facturas"},
    };
    openMainWindow();
    // The login's selection took company 01, as proposed.
    EXPECT_EQ(s.CurrentCompany, "01");
    EXPECT_EQ(s.CurrentLocation, "01");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company);
        mainWindow->mdiArea()->closeAllSubWindows();
        changeCompany(c.company);
        EXPECT_EQ(s.CurrentCompany, c.company);
        EXPECT_EQ(s.CurrentLocation, "01");
        TFProFacturas* invoice = openInvoices();
        ASSERT_NE(invoice, nullptr) << prompt.shown.join(" | ").toStdString();
        EXPECT_EQ(invoice->objectName(), c.screen);
        EXPECT_TRUE(invoice->windowTitle().startsWith(c.caption)) << invoice->windowTitle().toStdString();
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(SampleCompaniesWalks);
