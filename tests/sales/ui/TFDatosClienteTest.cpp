/*
 * Checks the walk-in customer dialog from both ends: what happens to the typed id when its box is
 * left or the dialog is accepted, and what the caller gets back. The fixture puts one registered
 * taxpayer in the database, and each test sets the session's registry flag before opening a
 * dialog. The id tests drive a dialog shown by open() and read the recorded prompts, the focus and
 * the name box. The other two go through Edit, with a callback prepared beforehand that fills in
 * and closes the modal dialog.
 */
#include "sales/ui/TFDatosCliente.h"

#include "session/DataModule.h"
#include "session/ui/LoginFixture.h"
#include "support/TestDatabase.h"

#include <QTest>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Both texts are compared whole with what the prompt recorded, so a change of wording in the
// dialog has to be made here too.
const QString kInvalid = "STOP!!! Este RNC no es válido";
const QString kUnregistered = "RNC no encontrado en DGII. Desea continuar de todos modos?";

class WalkInCustomerDialog : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The id is stored without dashes, so the case that types 101-00000-1 finds this row only
        // if the dashes are dropped before the lookup.
        db().execute("INSERT INTO identificacion (identificacion, descripcion) VALUES (?, ?)",
                     {"101000001", "FERRETERIA EL MARTILLO SRL"});
        dm.AttachMainDatabase(db());
    }

    // The dialog on screen and active, filled with the values.
    std::unique_ptr<TFDatosCliente> open(const WalkInCustomer& values)
    {
        auto w = std::make_unique<TFDatosCliente>(dm);
        w->FormActivate(values);
        w->show();
        w->activateWindow();
        // Focus moves reach the boxes only in an active window, so the tests wait for it here.
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }

    // The session is declared before the data module, which is built from it; members are
    // constructed in this order.
    Session s;
    Tfdatamodulo dm{s, prompt};
};

// Nine or eleven digits pass the length check and ten do not, counted without dashes:
// "001-123456-7-" has 13 characters, as many as "001-1234567-8", but only ten digits. With the
// registry unavailable the length alone decides; with it available, an id not found there is put
// to the user as a question.
TEST_P(WalkInCustomerDialog, LeavingTheIdBox)
{
    const struct {
        const char* name;
        bool registry;
        QString id;
        std::optional<bool> answer;  // to the unregistered-id question
        bool accepted;
        QString shown;
        QString nameAfter;
    } cases[] = {
        {"blank id", true, "  ", std::nullopt, true, "", "MARIA"},
        {"cédula with dashes, registry unavailable", false, "001-1234567-8", std::nullopt, true, "", "MARIA"},
        {"RNC with dashes, registry unavailable", false, "1-01-00000-9", std::nullopt, true, "", "MARIA"},
        {"ten digits", false, "0011234567", std::nullopt, false, kInvalid, "MARIA"},
        {"ten digits once the dashes are gone", true, "001-123456-7-", std::nullopt, false, kInvalid, "MARIA"},
        {"registered RNC takes the registered name", true, "101-00000-1", std::nullopt, true, "",
         "FERRETERIA EL MARTILLO SRL"},
        {"unregistered, go on anyway", true, "001-1234567-8", true, true, kUnregistered, "MARIA"},
        {"unregistered, stop", true, "001-1234567-8", false, false, kUnregistered, "MARIA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompt and the session outlive each case, so messages are cleared and the registry
        // flag set again every time round.
        prompt.clear();
        s.TaxpayerRegistryAvailable = c.registry;
        if (c.answer)
            prompt.queueAnswer(*c.answer);
        auto w = open({"MARIA", "", "", "", "", ""});
        auto* cedula = child<QLineEdit>(w.get(), "editclt_cedula");
        auto* nombres = child<QLineEdit>(w.get(), "editclt_nombres");
        auto* telefono = child<QLineEdit>(w.get(), "editclt_telefono");
        // The id box must hold the focus first, or moving to the phone box would not count as
        // leaving it.
        cedula->setFocus(Qt::TabFocusReason);
        cedula->setText(c.id);
        telefono->setFocus(Qt::TabFocusReason);  // leaving the box runs its checks
        EXPECT_EQ(prompt.shown.join(" | "), c.shown);
        EXPECT_EQ(nombres->text(), c.nameAfter);
        // An accepted id lets the focus go on to the phone box; a refused one brings it back to
        // the id.
        EXPECT_EQ(QApplication::focusWidget(), c.accepted ? telefono : cedula);
    }
}

TEST_P(WalkInCustomerDialog, AceptarChecksAnIdTypedWithoutLeavingTheBoxOnce)
{
    s.TaxpayerRegistryAvailable = true;
    auto w = open({"MARIA", "", "", "", "", ""});
    auto* cedula = child<QLineEdit>(w.get(), "editclt_cedula");
    cedula->setFocus(Qt::TabFocusReason);
    cedula->setText("12345");
    child<QPushButton>(w.get(), "btnOK")->click();  // a click that does not take the focus: Enter in the box
    EXPECT_EQ(prompt.shown, QStringList{kInvalid});
    EXPECT_TRUE(w->isVisible());

    // A mouse click takes the focus first: the refusal is shown once, not twice.
    prompt.clear();
    cedula->setText("1234");
    QTest::mouseClick(child<QPushButton>(w.get(), "btnOK"), Qt::LeftButton);
    EXPECT_EQ(prompt.shown, QStringList{kInvalid});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), cedula);

    // Accepting runs the whole check, not just the length: the registered name has replaced MARIA
    // by the time the values are read.
    prompt.clear();
    cedula->setText("101000001");
    child<QPushButton>(w.get(), "btnOK")->click();
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->values().name, "FERRETERIA EL MARTILLO SRL");
}

TEST_P(WalkInCustomerDialog, OkHandsBackTheValuesCancelNothing)
{
    s.TaxpayerRegistryAvailable = false;
    const WalkInCustomer before{"CLIENTE CONTADO", "", "", "", "", ""};
    const WalkInCustomer typed{"PEDRO MARTINEZ", "PEDRITO", "809-555-0101", "C/ DUARTE 12", "CLIENTE DE MOSTRADOR",
                               "001-1234567-8"};
    // Captures the values by copy, so the callbacks that copy this lambda do not depend on the
    // local variable.
    const auto fill = [typed](TFDatosCliente* d) {
        child<QLineEdit>(d, "editclt_nombres")->setText(typed.name);
        child<QLineEdit>(d, "editclt_apodo")->setText(typed.alias);
        child<QLineEdit>(d, "editclt_telefono")->setText(typed.phone);
        child<QLineEdit>(d, "editclt_direccion")->setText(typed.address);
        child<QLineEdit>(d, "editclt_descripcion")->setText(typed.description);
        child<QLineEdit>(d, "editclt_cedula")->setText(typed.idNumber);
    };

    // Prepared before Edit is called, because Edit does not return until the dialog is closed.
    WhenModal<TFDatosCliente>([fill](TFDatosCliente* d) {
        fill(d);
        child<QPushButton>(d, "btnCancel")->click();
    });
    EXPECT_EQ(TFDatosCliente::Edit(dm, before), std::nullopt);

    WhenModal<TFDatosCliente>([fill](TFDatosCliente* d) {
        EXPECT_EQ(d->windowTitle(), "Datos del Cliente");
        EXPECT_EQ(child<QLineEdit>(d, "editclt_nombres")->text(), "CLIENTE CONTADO");
        fill(d);
        child<QPushButton>(d, "btnOK")->click();
    });
    const std::optional<WalkInCustomer> kept = TFDatosCliente::Edit(dm, before);
    // Stops the test here if nothing came back, since the lines below dereference the result.
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, typed);

    // Opened again with what the screen kept: the same data, accepted as it stands.
    WalkInCustomer shown;
    WhenModal<TFDatosCliente>([&shown](TFDatosCliente* d) {
        shown = d->values();
        child<QPushButton>(d, "btnOK")->click();
    });
    EXPECT_EQ(TFDatosCliente::Edit(dm, *kept), kept);
    EXPECT_EQ(shown, typed);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// The dialog of the screen whose prices carry the interest: its own captions, the
// RNC/cédula after the phone in the Tab walk, the same checks and values.
TEST_P(WalkInCustomerDialog, TheInterestTransparentVariant)
{
    s.TaxpayerRegistryAvailable = false;
    const WalkInCustomer before{"CLIENTE CONTADO", "", "809-555-0101", "", "", ""};
    QStringList walk;
    WhenModal<TFDatosCliente>([&walk](TFDatosCliente* d) {
        EXPECT_EQ(d->objectName(), "FDatosClienteTI");
        EXPECT_EQ(d->windowTitle(), "Datos del Cliente - TI");
        EXPECT_EQ(child<QPushButton>(d, "btnCancelar")->text(), "Cancelar");
        QWidget* w = child<QLineEdit>(d, "editclt_nombres");
        // The focus chain is circular and also holds widgets other than line edits. The inner loop
        // skips those, and the limit of six ends the walk before it comes round to the name box
        // again.
        for (int i = 0; i < 6; ++i, w = w->nextInFocusChain()) {
            while (!qobject_cast<QLineEdit*>(w))
                w = w->nextInFocusChain();
            walk << w->objectName();
        }
        child<QLineEdit>(d, "editclt_cedula")->setText("001-1234567-8");
        QPushButton* accept = child<QPushButton>(d, "btnAceptar");
        EXPECT_EQ(accept->text(), "Aceptar");
        accept->click();
    });
    const std::optional<WalkInCustomer> kept =
        TFDatosCliente::Edit(dm, before, nullptr, TFDatosCliente::Variant::InterestTransparent);
    EXPECT_EQ(walk, (QStringList{"editclt_nombres", "editclt_apodo", "editclt_telefono", "editclt_cedula",
                                 "editclt_direccion", "editclt_descripcion"}));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->phone, "809-555-0101");
    EXPECT_EQ(kept->idNumber, "001-1234567-8");
    EXPECT_TRUE(prompt.shown.isEmpty());
}

QUORBIT_ON_ALL_ENGINES(WalkInCustomerDialog);

}  // namespace
