#include "app/SampleMainWindowTest.h"
#include "cash/ui/TFProAbrircaja.h"
#include "invoicing/ui/InvoiceGridTyping.h"
#include "invoicing/ui/TFProFacturas.h"
#include "sales/ui/TFProFacturasDesglose.h"

#include <QApplication>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Enter walking a window's boxes inside the main program, where Enter in a plain edit
// moves on as Tab does: each step types into the box the cursor is in and presses Enter.
class KeyboardWalk : public SampleMainWindowTest {
protected:
    struct Step {
        const char* typed;     // typed into the box the cursor is in, then Enter
        const char* landsIn;   // the box the cursor is in afterwards
    };

    // The boxes the cursor went through, one a step, from the box named first.
    QStringList walk(QWidget* window, const char* first, const QList<Step>& steps)
    {
        auto* start = window->findChild<QWidget*>(QString::fromLatin1(first));
        EXPECT_NE(start, nullptr) << first;
        start->setFocus();
        QCoreApplication::processEvents();
        QStringList visited;
        for (const Step& step : steps) {
            QWidget* focused = QApplication::focusWidget();
            if (!focused)
                break;
            if (auto* box = qobject_cast<QLineEdit*>(focused); box && *step.typed) {
                box->selectAll();
                QTest::keyClicks(box, QString::fromUtf8(step.typed));
            }
            QTest::keyClick(focused, Qt::Key_Return);
            QCoreApplication::processEvents();
            visited << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        return visited;
    }

    // The README's credit sale on instalments typed into "Facturas" in the main window
    // (customer 2, term 30, type FF, four of 0001: 1,180.00), and its "Desglose" opened
    // in the MDI area beside it.
    TFProFacturasDesglose& openFinancing()
    {
        openMainWindow();
        s.CurrentInventoryType = "01";
        s.CompanyTaxRate = 18;
        s.LocationIssuesNcf = true;
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
        db().insert(BaseTable("usuarios_localidades"), Row{{"usr_codigo", "ADMIN"}, {"cia_codigo", "01"},
                                                           {"loc_codigo", "01"}, {"usr_factura_credito", "S"},
                                                           {"usr_factura_contado", "S"}});
        auto* screen = new TFProFacturas(dm);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->mdiArea()->addSubWindow(screen)->show();
        QCoreApplication::processEvents();
        screen->findChild<QLineEdit*>("editclt_codigo")->setText("2");
        EXPECT_TRUE(screen->editclt_codigoExit());
        screen->findChild<QLineEdit*>("editcpa_codigo")->setText("30");
        screen->findChild<QLineEdit*>("editTdo_codigo")->setText("FF");
        EXPECT_TRUE(screen->editTdo_codigoExit());
        TypeInvoiceLine(screen->findChild<QTableWidget*>("sgDetalle"), {"01", "0001", "4"});
        EXPECT_EQ(prompt.shown, QStringList());
        screen->findChild<QPushButton*>("btnDesglose")->click();
        QCoreApplication::processEvents();
        TFProFacturasDesglose* dialog = screen->financingDialog();
        EXPECT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLineEdit*>("editfac_neto")->text(), "1,180.00");
        return *dialog;
    }

    static QStringList expected(const QList<Step>& steps)
    {
        QStringList out;
        for (const Step& step : steps)
            out << QString::fromLatin1(step.landsIn);
        return out;
    }
};

// "Desglose" of a credit sale on instalments of 1,180.00 (the README's walk): the
// initial opens its top-up, which is visited; the count of instalments keeps what was
// typed into it and the date, the payment day and the method follow in order.
TEST_P(KeyboardWalk, EnterVisitsEachEditableBoxOfTheFinancingBreakdownInOrder)
{
    TFProFacturasDesglose& dialog = openFinancing();

    const QList<Step> steps = {
        {"180", "editfac_completivo_inicial"},
        {"", "editfac_cuotas"},
        {"2", "editfac_vence_pcuota"},
        {"", "editfac_dia_pago"},
        {"", "editfpa_codigo"},
    };
    EXPECT_EQ(walk(&dialog, "editfac_inicial", steps), expected(steps));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("editfac_cuotas")->text(), "2");
    auto* schedule = dialog.findChild<QTableWidget*>("sgDesglose");
    ASSERT_EQ(schedule->rowCount(), 2);
    EXPECT_EQ(schedule->item(0, 1)->text(), "500.00");
    EXPECT_EQ(prompt.shown, QStringList());
}

// A refused box keeps the cursor: Enter does not walk past a top-up larger than what is
// left, and the refusal is shown once.
TEST_P(KeyboardWalk, EnterOnARefusedBoxOfTheFinancingBreakdownKeepsTheCursorThere)
{
    TFProFacturasDesglose& dialog = openFinancing();

    const QList<Step> steps = {
        {"180", "editfac_completivo_inicial"},
        {"5000", "editfac_completivo_inicial"},
    };
    EXPECT_EQ(walk(&dialog, "editfac_inicial", steps), expected(steps));
    EXPECT_EQ(prompt.shown, QStringList({"Monto no Valido."}));
}

// "Abrir caja" on the sample's closed drawer 02 for a cashier: Enter goes from "Caja"
// through every box a user types into; "Hora" is the program's (filled when the shift
// opens) and is passed over.
TEST_P(KeyboardWalk, EnterVisitsEachBoxOfTheShiftOpeningInOrder)
{
    db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "CAJERO"}, {"usr_nombre", "CAJERO"},
                                           {"cia_codigo", "01"}, {"usr_estado", "A"}});
    db().insert(BaseTable("usuarios_localidades"),
                Row{{"usr_codigo", "CAJERO"}, {"cia_codigo", "01"}, {"loc_codigo", "01"}});
    openMainWindow();
    auto* window = openFromMenu<TFProAbrircaja>("Abrir caja");
    ASSERT_NE(window, nullptr);
    const bool dateTyped = !edit("editcca_fecha_inicio")->isReadOnly();
    EXPECT_TRUE(edit("editcca_hora_inicio")->isReadOnly());

    QList<Step> steps = {{"02", "editusr_codigo"}};
    if (dateTyped) {
        steps << Step{"CAJERO", "editcca_fecha_inicio"} << Step{"", "editcaj_turno"};
    } else {
        steps << Step{"CAJERO", "editcaj_turno"};
    }
    steps << Step{"1", "editdiv_codigo"} << Step{"", "editloc_codigo"} << Step{"", "sgMonedas"};
    EXPECT_EQ(walk(window, "editcaj_codigo", steps), expected(steps));
    EXPECT_EQ(edit("editcaja")->text(), "CAJA PUNTO DE VENTA (EJEMPLO)");
    EXPECT_EQ(edit("editcaj_turno")->text(), "1");
    EXPECT_EQ(prompt.shown, QStringList());
}

QUORBIT_ON_ALL_ENGINES(KeyboardWalk);

}  // namespace
