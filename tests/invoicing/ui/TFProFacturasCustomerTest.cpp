/*
 * Drives the customer box of the invoice screen on a credit document type and checks what leaving
 * it does: the header it fills, the messages it raises, and the button and panel it switches. A
 * test opens a real screen over the test database and moves the focus as a user would, then reads
 * the widgets, the document, the session and the messages gathered in prompt. Session and
 * parameters have to be in place before the screen is built, because opening it already loads the
 * defaults and runs the customer check.
 */
#include "invoicing/ui/TFProFacturas.h"

#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample database with document type FT, a credit invoice, as the default:
// default (cash) customer 1, customer 2 on credit without RNC (term 30), customer 4
// with an RNC. The screen opens with the defaults in; each test then types customers
// into the box.
class InvoiceScreenCustomer : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        // Without a WHERE this changes each row of the parameter table.
        db().execute("UPDATE parametros_fac SET par_tdo_codigo = ?", {"FT"});
    }

    std::unique_ptr<TFProFacturas> open()
    {
        auto w = std::make_unique<TFProFacturas>(dm);
        w->show();
        w->activateWindow();
        // The customer check hangs on focus changes, and Qt gives a widget the focus only in an
        // active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // Opening already raises the refusal of default customer 1, so it is dropped here and a
        // test sees only the messages it causes.
        prompt.clear();
        return w;
    }

    QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QPushButton* button(QWidget* w, const char* name)
    {
        return w->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Types the code into the box and moves the cursor on, as the user does.
    void leaveWith(TFProFacturas* w, const QString& code)
    {
        // The box must hold the focus first; otherwise focusing the next field would not count as
        // leaving it and the check would not run.
        QLineEdit* box = edit(w, "editclt_codigo");
        box->setFocus();
        box->setText(code);
        edit(w, "editfac_concepto")->setFocus();
    }
    void row(const QString& table, const Row& values) { db().insert(BaseTable(table), values); }

    // Declared before dm, which is built on it, so the session outlives the data module.
    Session s;
    Tfdatamodulo dm{s, prompt};
};

TEST_P(InvoiceScreenCustomer, TheDefaultCashCustomerIsRefusedOnCredit)
{
    // Built by hand, since open() would clear the very message this test looks for.
    auto w = std::make_unique<TFProFacturas>(dm);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // The defaults ran the exit: the rest of their block (seller, term, cash box) stays out.
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! No puede usar este cliente en una factura a crédito!!!"});
    EXPECT_EQ(edit(w.get(), "editclt_codigo")->text(), "1");
    EXPECT_EQ(edit(w.get(), "editcpa_codigo")->text(), "");

    prompt.clear();
    leaveWith(w.get(), "1");
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! No puede usar este cliente en una factura a crédito!!!"});
    EXPECT_TRUE(edit(w.get(), "editclt_codigo")->hasFocus());
}

TEST_P(InvoiceScreenCustomer, ACreditCustomerFillsTheHeader)
{
    auto w = open();
    leaveWith(w.get(), "2");
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(edit(w.get(), "editcliente")->text(), "CLIENTE DE EJEMPLO UNO");
    EXPECT_EQ(edit(w.get(), "editcpa_codigo")->text(), "30");
    EXPECT_EQ(edit(w.get(), "editcondicionpago")->text(), "CREDITO A 30 DIAS");
    EXPECT_EQ(edit(w.get(), "editncf_codigo")->text(), "E32");
    EXPECT_TRUE(edit(w.get(), "editfac_concepto")->hasFocus()) << "accepted: the cursor moves on";
    // Acceptance is recorded twice, in the document and in the shared session.
    EXPECT_EQ(w->document().lastCustomerCode, "2");
    EXPECT_EQ(w->document().walkIn.phone, "809-000-0001");
    EXPECT_EQ(s.PresetCustomerCode, "2");
    EXPECT_FALSE(button(w.get(), "btnAnticipo")->isEnabled());
    EXPECT_FALSE(w->findChild<QFrame*>("pnlinteresac")->isVisible()) << "the interest button is hidden";
}

TEST_P(InvoiceScreenCustomer, AdvancesEnableTheButtonAndBindTheCustomer)
{
    // AN: the sample's down-payment receipt, an invoice-class credit document.
    row("transacciones_cxc", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "AN"},
                              {"cxc_codigo", 3}, {"cxc_item", 1}, {"clt_codigo", "4"}, {"cxc_estado", "A"},
                              {"cxc_balance", 2500}});
    auto w = open();
    auto* advances = w->findChild<QTableWidget*>("sgAnticipo");
    ASSERT_NE(advances, nullptr);
    EXPECT_FALSE(advances->isVisible());
    EXPECT_TRUE(advances->isColumnHidden(4));

    leaveWith(w.get(), "4");
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_TRUE(button(w.get(), "btnAnticipo")->isEnabled());
    EXPECT_FALSE(w->hayAnticipo()) << "nothing applied yet";

    // An advance of customer 4 applied: another customer is refused, 4 again is not.
    advances->setItem(0, 3, new QTableWidgetItem("1,500.00"));
    edit(w.get(), "editclt_codigo")->setText("2");
    EXPECT_TRUE(w->hayAnticipo());
    prompt.clear();
    edit(w.get(), "editclt_codigo")->setFocus();
    edit(w.get(), "editfac_concepto")->setFocus();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! El anticipo aplicado es diferente de este cliente. Antes de "
                                        "continuar, debe borrar el anticipo seleccionado."});
    EXPECT_TRUE(edit(w.get(), "editclt_codigo")->hasFocus());
    // The leading blank shows that the codes are compared without regard to padding.
    edit(w.get(), "editclt_codigo")->setText(" 4");
    EXPECT_FALSE(w->hayAnticipo());
    EXPECT_TRUE(w->editclt_codigoExit());

    // Without the advance applied, customer 2 has none of its own.
    advances->item(0, 3)->setText("0.00");
    edit(w.get(), "editclt_codigo")->setText("2");
    EXPECT_FALSE(w->hayAnticipo());
    EXPECT_TRUE(w->editclt_codigoExit());
    EXPECT_FALSE(button(w.get(), "btnAnticipo")->isEnabled());
}

TEST_P(InvoiceScreenCustomer, ACreditInvoiceWithoutTotalOpensTheInterestPanel)
{
    // With this parameter on, leaving the box sends the cursor to editcuotas in the panel and not
    // on to editfac_concepto.
    db().execute("UPDATE parametros_fac SET par_interes_autocalculado = ?", {"S"});
    auto w = open();
    EXPECT_TRUE(button(w.get(), "btnmas")->isVisible());
    leaveWith(w.get(), "2");
    EXPECT_TRUE(w->findChild<QFrame*>("pnlinteresac")->isVisible());
    EXPECT_TRUE(edit(w.get(), "editcuotas")->hasFocus());
}

TEST_P(InvoiceScreenCustomer, QueriesBindTheCodeAndShowTheirErrors)
{
    auto w = open();
    // The apostrophe would end a quoted SQL literal, so the code works only as a bound value. Both
    // calls first find nothing; the pending invoice added below then turns the answer true.
    EXPECT_FALSE(w->GetFTPendiente("O'NEIL"));
    EXPECT_FALSE(w->cltcompleto("O'NEIL"));
    row("facturas", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"fac_codigo", 7},
                     {"clt_codigo", "O'NEIL"}, {"fac_estado", "P"}});
    EXPECT_TRUE(w->GetFTPendiente("O'NEIL"));

    // With its table renamed a query of the exit fails, and the error has to end as a message.
    // Only the first line is compared, since the engines word their errors differently.
    db().execute("ALTER TABLE facturas RENAME TO facturas_gone");
    leaveWith(w.get(), "2");
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_EQ(prompt.shown.first(), "Proceso Cancelado debido al siguiente error:");
}

QUORBIT_ON_ALL_ENGINES(InvoiceScreenCustomer);

}  // namespace
