/*
 * Brings a pre-invoice into the sales screen under the transport-vehicle policy, types a vehicle
 * and presses the save button twice, once cancelling the payment dialog and once accepting it.
 * Both rounds use the same window, so the accepted save also shows that the cancelled one left the
 * entered data usable. The outcome is checked in the database: the invoice, its vehicle and its
 * payment row.
 */
#include "variants/ui/TransportVehicleScreenPolicy.h"

#include "invoicing/ui/TFProFacturas.h"
#include "sales/ui/PreInvoicePickerFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample without e-CF, with vehicle 02 (no owner): the cash invoice FC presents
// the payment breakdown.
class TransportVehicleSaving : public PreInvoicePickerTest {
protected:
    void SetUp() override
    {
        PreInvoicePickerTest::SetUp();
        s.CompanyBusinessType = "GRANCERA";
        prompt.watch(db());
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
        db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE tdo_codigo = ?", {"S", "FC"});
        db().insert(BaseTable("medios_transporte"),
                    Row{{"cia_codigo", "01"}, {"mtr_codigo", "02"}, {"mtr_descripcion", "VOLTEO"},
                        {"mtr_capacidad", 12}, {"mtr_modelo", "MACK"}, {"mtr_color", "ROJO"}});
    }
    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        PreInvoicePickerTest::TearDown();
    }

    // Goes through the focus as a user would: the text is set, then the focus moves to another box
    // so that the edited one gets its focus-out. This needs an active window, which the test waits
    // for before the first call.
    void type(QWidget* w, const char* box, const QString& value)
    {
        auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(box));
        ASSERT_NE(e, nullptr) << box;
        e->setFocus();
        e->setText(value);
        w->findChild<QLineEdit*>("editfac_concepto")->setFocus();
    }
};

// "Grabar" opens the screen's own payment dialog before the save, and the invoice is
// stored with its vehicle and the dialog's row; cancelling the dialog writes nothing.
TEST_P(TransportVehicleSaving, GrabarOpensItsPaymentDialogAndStoresTheVehicle)
{
    preInvoice(1, "3", "0001");
    auto w = std::make_unique<TFProFacturas>(dm, TransportVehicleScreenPolicy(dm));
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    type(w.get(), "edittdo_codigo_referencia", "PF");
    ASSERT_TRUE(w->getPrefacturas({}, {}, {}, {}, "3", {{"PF", 1}})) << prompt.shown.join("\n").toStdString();
    type(w.get(), "editmtr_codigo", "02");

    struct Case {
        const char* button;  // of the dialog
        int stored;
    };
    // The cancelled round has to come first: stored is the total count of FC invoices after the
    // round, so 0 can only be expected before one has been saved.
    for (const Case& c : {Case{"BitBtn1", 0}, Case{"Aceptar", 1}}) {
        SCOPED_TRACE(c.button);
        QString opened;
        // Queued before the click because click() does not return while the modal dialog is open;
        // the timer fires inside the dialog's own event loop and presses the button there.
        QTimer::singleShot(50, w.get(), [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            opened = dialog->objectName();
            // A button is matched by object name or by caption, so the case table may use either.
            for (auto* b : dialog->findChildren<QPushButton*>())
                if (b->objectName() == c.button || b->text() == c.button) {
                    b->click();
                    return;
                }
        });
        prompt.clear();
        w->findChild<QPushButton*>("btnGrabar")->click();
        EXPECT_EQ(opened, "FDesgloseFormasPagosMTR");
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas WHERE tdo_codigo = ?", {"FC"}).toInt(), c.stored)
            << prompt.shown.join("\n").toStdString();
    }
    const auto stored = db().row("SELECT mtr_codigo, fac_codigo FROM facturas WHERE tdo_codigo = ?", {"FC"});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text("mtr_codigo").trimmed(), "02");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas_formas_pago WHERE tdo_codigo = ? AND fac_codigo = ?",
                          {"FC", stored->value("fac_codigo")})
                  .toInt(),
              1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado").toInt(), 0);
}

QUORBIT_ON_ALL_ENGINES(TransportVehicleSaving);

}  // namespace
