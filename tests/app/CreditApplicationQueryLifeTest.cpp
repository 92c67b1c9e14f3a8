/*
 * Follows a customer's credit application from the invoice screen to the query window and back,
 * all inside the main window's MDI area. The fixture adds three applications that differ in state,
 * invoiced mark and location; the test fills the invoice header, opens the query, picks the row
 * listed and checks that the invoice takes its goods. Windows are found by asking the area which
 * one is in front, so each step relies on the one before.
 */
#include "app/SampleMainWindowTest.h"
#include "invoicing/ui/TFProFacturas.h"
#include "receivables/ui/TFconsultasolicitudcredito.h"

#include <QMdiSubWindow>
#include <QTableWidget>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// "Facturas" on the sample database through the main window: customer 2 has the
// approved credit application 41 (three of article 0001 at 200.00) at location 01,
// an invoiced one (42) and one of another location (43).
class CreditApplicationQueryLife : public SampleMainWindowTest {
protected:
    void SetUp() override
    {
        SampleMainWindowTest::SetUp();
        db().insert(BaseTable("usuarios_localidades"), Row{{"usr_codigo", "ADMIN"}, {"cia_codigo", "01"},
                                                           {"loc_codigo", "01"}, {"usr_factura_credito", "S"},
                                                           {"usr_factura_contado", "S"}});
        // 42 is already invoiced (S) and 43 belongs to location 02, so 41 is the one the list may
        // show. Each has its own article, so a wrong pick would show up in the invoice's lines.
        application(41, "01", "A", "N", "0001");
        application(42, "01", "A", "S", "0002");
        application(43, "02", "P", "N", "0003");
    }

    void application(int number, const QString& location, const QString& state, const QString& invoiced,
                     const QString& article)
    {
        // In both tables clt_codigo holds the application's number; the customer is
        // codigo_cliente, here 2. The limit of 600 equals the line's 3 x 200.
        db().insert(BaseTable("solicitud_credito"),
                    Row{{"cia_codigo", "01"}, {"clt_codigo", QString::number(number)}, {"loc_codigo", location},
                        {"codigo_cliente", "2"}, {"clt_nombres", "CLIENTE"}, {"clt_apellidos", "TRES"},
                        {"clt_estado", state}, {"clt_ind_facturada", invoiced}, {"clt_fecha_ingreso", QDate::currentDate()},
                        {"clt_limite_credito", 600}, {"monto_inicial", 0}, {"cuotas", 2}});
        db().insert(BaseTable("solicitud_credito_articulo"),
                    Row{{"cia_codigo", "01"}, {"clt_codigo", number}, {"alm_codigo", "01"}, {"tpi_codigo", "01"},
                        {"art_codigo", article}, {"art_cantidad", 3}, {"art_precio", 200}, {"art_total", 600}});
    }
};

// "Solicitudes" opens the query on the customer's open applications of the location; a
// double-click hands the number back and the invoice screen takes its goods.
TEST_P(CreditApplicationQueryLife, TheChosenApplicationsGoodsBecomeTheInvoiceLines)
{
    openMainWindow();
    // "Procesos" / "Facturas" (the reports' menu has an item of the same caption).
    for (const MenuOption& option : ListMenuOptions(mainWindow->menuBar()))
        if (option.action->text() == QStringLiteral("Facturas")) {
            // The loop stops after the first match, so a later item with the same caption is not
            // triggered too.
            option.action->trigger();
            break;
        }
    QMdiSubWindow* opened = mainWindow->mdiArea()->activeSubWindow();
    auto* invoice = opened ? qobject_cast<TFProFacturas*>(opened->widget()) : nullptr;
    ASSERT_NE(invoice, nullptr);
    shown = invoice;
    type("edittdo_codigo", "FT");
    type("editclt_codigo", "2");
    // "Solicitudes" (the embedded pre-invoice picker has a "btn1" of its own).
    QPushButton* requests = nullptr;
    for (QPushButton* b : invoice->findChildren<QPushButton*>("btn1"))
        if (b->text() == QStringLiteral("Solicitudes"))
            requests = b;
    ASSERT_NE(requests, nullptr);
    ASSERT_TRUE(requests->isEnabled());
    requests->click();

    QMdiSubWindow* frame = mainWindow->mdiArea()->activeSubWindow();
    auto* query = frame ? qobject_cast<TFconsultasolicitudcredito*>(frame->widget()) : nullptr;
    ASSERT_NE(query, nullptr) << prompt.shown.join(" | ").toStdString() << " front: "
                              << (frame && frame->widget() ? frame->widget()->metaObject()->className() : "none");
    auto* list = query->findChild<QTableWidget*>("DBGrid1");
    // One row shows that the other two were left out; without this stop, item(0, 1) below could be
    // null.
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 1)->text(), "41");
    query->DBGrid1DblClick(0);
    // Lets queued events run, so that whatever the double-click posted is done before the front
    // window is read.
    QApplication::processEvents();

    frame = mainWindow->mdiArea()->activeSubWindow();
    ASSERT_EQ(frame ? frame->widget() : nullptr, invoice) << "the invoice screen is the front window again";
    EXPECT_EQ(invoice->findChild<QLineEdit*>("editnumero_solicitud_credito")->text(), "41");
    auto* lines = invoice->findChild<QTableWidget*>("sgDetalle");
    ASSERT_NE(lines->item(0, 1), nullptr);
    EXPECT_EQ(lines->item(0, 1)->text(), "0001");
    EXPECT_EQ(lines->item(0, 6)->text(), "3");
    // The session field must end blank, leaving nothing of the choice for a later window.
    EXPECT_EQ(s.SelectedCustomerCode, "");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(CreditApplicationQueryLife);
