#include "app/FirstStartMainWindowTest.h"
#include "invoicing/ui/TFProFacturas.h"

#include <QAbstractButton>
#include <QApplication>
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

// A cash sale of article 0001 saved in each company's own invoice screen: on the
// truck-load company's screen the vehicle 01 makes its owner, customer 4, the customer
// and its capacity, 5, the quantity. The invoice and its number are the company's own.
TEST_P(SampleCompaniesWalks, ACashSaleIsSavedInEachCompany)
{
    struct Case {
        const char* company;
        const char* vehicle;  // empty: none typed
        const char* customer;
        double quantity;  // the quantity typed, or proposed by the vehicle
    } cases[] = {
        {"02", "", "1", 2},
        {"03", "01", "4", 5},
    };
    openMainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company);
        mainWindow->mdiArea()->closeAllSubWindows();
        changeCompany(c.company);
        TFProFacturas* invoice = openInvoices();
        ASSERT_NE(invoice, nullptr) << prompt.shown.join(" | ").toStdString();
        if (*c.vehicle)
            type("editmtr_codigo", c.vehicle);
        EXPECT_EQ(edit("editclt_codigo")->text(), c.customer);
        RuleGrid* lines = grid();
        ASSERT_NE(lines, nullptr);
        lines->setFocus();
        lines->moveCursor(0, 1);
        QTest::keyClicks(lines, "0");
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "001");
        QTest::keyClick(editor, Qt::Key_Return);
        if (!*c.vehicle) {
            QTest::keyClicks(QApplication::focusWidget(), QString::number(c.quantity));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        prompt.clear();
        button("btnGrabar")->click();
        const std::optional<Row> saved = db().row(
            "SELECT f.clt_codigo, f.mtr_codigo, d.art_codigo, d.dfa_cantidad FROM facturas f INNER JOIN "
            "facturas_detalle d ON d.cia_codigo = f.cia_codigo AND d.loc_codigo = f.loc_codigo AND "
            "d.tdo_codigo = f.tdo_codigo AND d.fac_codigo = f.fac_codigo WHERE f.cia_codigo = ? AND f.tdo_codigo = ? "
            "AND f.fac_codigo = ?",
            {c.company, "FC", 1});
        ASSERT_TRUE(saved.has_value()) << prompt.shown.join(" | ").toStdString();
        EXPECT_EQ(saved->text("clt_codigo").trimmed(), c.customer);
        EXPECT_EQ(saved->text("mtr_codigo").trimmed(), c.vehicle);
        EXPECT_EQ(saved->text("art_codigo"), "0001");
        EXPECT_EQ(saved->number("dfa_cantidad"), c.quantity);
    }
    // Company 01 sold nothing.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas WHERE cia_codigo = '01' AND tdo_codigo = 'FC'").toInt(), 0);
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(SampleCompaniesWalks);
