#include "invoicing/ui/TFProFacturas.h"
#include "sales/ui/TFProFacturasDesglose.h"

#include "invoicing/ui/InvoiceGridTyping.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample database as the program creates it, with nothing added: a newcomer's
// credit sale on instalments, typed into the invoice screen.
class SampleCreditSale : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        // The e-CF issue has tests of its own; here the location prints without it.
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    static QLineEdit* edit(QWidget* w, const char* name)
    {
        auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    static QPushButton* button(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Types into a field of the financing dialog and leaves it for the schedule grid,
    // so that the field's exit runs.
    static void type(QWidget* dialog, const char* name, const QString& value)
    {
        QLineEdit* field = edit(dialog, name);
        field->setFocus();
        field->setText(value);
        dialog->findChild<QTableWidget*>("sgDesglose")->setFocus();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
};

// The walk of the README: customer 2 on 30 days, type FF, four 0001 (1,180.00 with ITBIS), a
// down payment of 180.00 and two instalments of 500.00; saved, then posted by its
// first print: the down payment and one receivable per instalment; "Recibo" shows
// the down payment's receipt.
TEST_P(SampleCreditSale, AnInvoiceOnInstalmentsIsSavedAndPosted)
{
    auto w = std::make_unique<TFProFacturas>(dm);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    TFProFacturas* screen = w.get();

    // The customer, a credit term, then the type (which checks the term).
    edit(screen, "editclt_codigo")->setText("2");
    ASSERT_TRUE(screen->editclt_codigoExit()) << prompt.shown.join(" | ").toStdString();
    edit(screen, "editcpa_codigo")->setText("30");
    edit(screen, "editTdo_codigo")->setText("FF");
    ASSERT_TRUE(screen->editTdo_codigoExit()) << prompt.shown.join(" | ").toStdString();
    ASSERT_EQ(prompt.shown, QStringList());
    EXPECT_TRUE(screen->document().creditDocument);
    EXPECT_TRUE(button(screen, "btnDesglose")->isEnabled());
    EXPECT_TRUE(button(screen, "btnRecibo")->isEnabled());

    QTableWidget* grid = screen->findChild<QTableWidget*>("sgDetalle");
    TypeInvoiceLine(grid, {"01", "0001", "4"});
    ASSERT_EQ(prompt.shown, QStringList());

    button(screen, "btnDesglose")->click();
    TFProFacturasDesglose* dialog = screen->financingDialog();
    ASSERT_NE(dialog, nullptr) << prompt.shown.join(" | ").toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    EXPECT_EQ(edit(dialog, "editfac_neto")->text(), "1,180.00");
    type(dialog, "editfac_inicial", "180");
    type(dialog, "editfac_cuotas", "2");
    edit(dialog, "editfpa_codigo")->setFocus();
    QTest::keyClicks(edit(dialog, "editfpa_codigo"), "EF");
    button(dialog, "btnAceptar")->click();
    ASSERT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(screen->document().financing.instalmentAmount, Money::parse("500"));

    button(screen, "btnGrabar")->click();
    EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Proceso terminado satisfactoriamente.")
        << prompt.shown.join(" | ").toStdString();
    // FF 1 is the sample's invoice on instalments.
    const QString number = edit(screen, "editfac_codigo")->text();
    ASSERT_EQ(number, "2");
    prompt.clear();

    QStringList runs;
    screen->setLayoutRunner([&runs](const QString& layout, const InvoicePrintSettings& settings) {
        runs << layout + (settings.toScreen ? " (preview)" : "");
        return LayoutRun{!settings.toScreen};
    });
    screen->findChild<QCheckBox*>("chkVistaPrevia")->setChecked(true);
    // F4 is the screen's key: the screen is the active window again after the dialog.
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(runs, QStringList{"ppReport1 (preview)"}) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(db().scalar("SELECT fac_estado FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FF", 2})
                  .toString(),
              "A");
    QStringList receivables;
    for (const Row& r : db().rows("SELECT pag_codigo, cxc_monto_original FROM transacciones_cxc WHERE tdo_codigo = ? "
                                  "AND cxc_codigo = ? ORDER BY cxc_item",
                                  {"FF", 2}))
        receivables << r.text("pag_codigo").trimmed() + " " + r.money("cxc_monto_original").toText(2);
    EXPECT_EQ(receivables, (QStringList{"INI 180.00", "01 500.00", "02 500.00"}));

    // "Recibo": the down payment's receipt.
    QStringList reports;
    screen->setReportOutput([&reports](const ReportDocument& doc, bool) { reports << doc.name; });
    prompt.clear();
    button(screen, "btnRecibo")->click();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(reports.size(), 1);
}

QUORBIT_ON_ALL_ENGINES(SampleCreditSale);

}  // namespace
