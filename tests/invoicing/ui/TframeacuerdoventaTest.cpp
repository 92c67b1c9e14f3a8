/*
 * Drives the sale agreement form as a live window and checks the values it shows, the terms it
 * hands back, the messages it raises and the row it stores. The fixture fills the session and
 * attaches the database before it builds the frame, then loads the terms and activates the window,
 * because the focus checks depend on that. The tests type into child widgets found by object name,
 * or call the exit and button handlers directly where the return value matters. What would be
 * shown to the user is collected in the prompt, which a test has to clear before it can expect
 * silence.
 */
#include "invoicing/ui/Tframeacuerdoventa.h"

#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The frame on its own, over the sample company 01, location 01, for an invoice of
// 1,000.00 dated 15/01/2024.
class SaleAgreementFrame : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "ADMIN";
        s.CompanyCurrency = "DOP";
        dm.AttachMainDatabase(db());
        frame = std::make_unique<Tframeacuerdoventa>(dm);
        SaleAgreementTerms t;
        t.date = QDate(2024, 1, 15);
        t.reference = "FT-15";
        // Amount and ceiling start equal; lowering the amount to 800 later must leave the ceiling
        // at 1,000.00, the limit for the next edit.
        t.amount = t.ceiling = Money::fromWhole(1000);
        frame->setTerms(t);
        frame->show();
        frame->activateWindow();
        // Qt gives keyboard focus only inside an active window, so without this wait the
        // focus-driven steps would depend on timing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    void TearDown() override
    {
        // The frame was built over dm, which works on the test database, so it goes before the
        // base class tears down.
        frame.reset();
        DatabaseTest::TearDown();
    }

    QLineEdit* edit(const char* name) { return frame->findChild<QLineEdit*>(name); }
    QPlainTextEdit* detail() { return frame->findChild<QPlainTextEdit*>("memdetalle"); }

    Session s;
    // Built from s, so it is declared after it; members are destroyed in reverse order, which
    // takes the frame first.
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<Tframeacuerdoventa> frame;
};

TEST_P(SaleAgreementFrame, DaysGiveTheDueDateAndALowerAmountItsDetail)
{
    EXPECT_EQ(edit("editfactura")->text(), "FT-15");
    EXPECT_EQ(edit("editfecha")->text(), "15/01/2024");
    EXPECT_EQ(edit("editmonto")->text(), "1,000.00");
    EXPECT_TRUE(edit("editvence")->isReadOnly());

    edit("editdias")->setFocus();
    QTest::keyClicks(edit("editdias"), "30");
    edit("editmonto")->setFocus();  // leaving the days box
    // 16 days remain in January after the 15th, and the other 14 of the 30 run into February.
    EXPECT_EQ(edit("editvence")->text(), "14/02/2024");

    edit("editmonto")->setText("800");
    // setText moves no focus, so the exit handler is called by hand. Its result tells whether the
    // amount may be left: true for 800, false for 1,200 below.
    EXPECT_TRUE(frame->editmontoExit());
    EXPECT_EQ(edit("editmonto")->text(), "800.00");
    EXPECT_EQ(detail()->toPlainText(), "DOP$ 800.00 si paga a mas tardar el 14/02/2024");

    const SaleAgreementTerms t = frame->terms();
    EXPECT_EQ(t.days, 30);
    EXPECT_EQ(t.due, QDate(2024, 2, 14));
    EXPECT_EQ(t.amount, Money::fromWhole(800));
    EXPECT_EQ(t.ceiling, Money::fromWhole(1000));

    // Leaving a blank amount writes nothing.
    edit("editmonto")->clear();
    detail()->clear();
    EXPECT_TRUE(frame->editmontoExit());
    EXPECT_EQ(edit("editmonto")->text(), "");
    EXPECT_EQ(detail()->toPlainText(), "");

    // Above the invoice total: refused, the cursor stays in the amount.
    edit("editmonto")->setText("1200");
    EXPECT_FALSE(frame->editmontoExit());
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Este monto debe ser menor o igual al monto de la factura."});
    EXPECT_EQ(QApplication::focusWidget(), edit("editmonto"));
    // The refused amount is still formatted and kept, so the user can correct it in place.
    EXPECT_EQ(edit("editmonto")->text(), "1,200.00");
}

TEST_P(SaleAgreementFrame, AcceptNeedsTheDetailAndCloseDropsTheDays)
{
    QSignalSpy accepted(frame.get(), &Tframeacuerdoventa::accepted);
    QSignalSpy closed(frame.get(), &Tframeacuerdoventa::closed);
    // The exit handler is not called here, yet the due date must be filled in by the time the
    // refusal is over.
    edit("editdias")->setText("30");
    frame->findChild<QPushButton*>("BitBtn2")->click();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Debe digitar el detalle del acuerdo."});
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), detail());
    EXPECT_EQ(edit("editvence")->text(), "14/02/2024");

    detail()->setPlainText("Paga la mitad a los 30 días");
    EXPECT_TRUE(frame->BitBtn2Click());
    EXPECT_EQ(accepted.count(), 1);

    frame->findChild<QPushButton*>("BitBtn1")->click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(edit("editdias")->text(), "");
    EXPECT_EQ(edit("editvence")->text(), "");
    EXPECT_EQ(detail()->toPlainText(), "Paga la mitad a los 30 días") << "detail and amount stay";
    EXPECT_EQ(edit("editmonto")->text(), "1,000.00");

    // Without days "Aceptar" needs no detail.
    detail()->clear();
    // The refusal of the first click is still recorded and would make the last check fail.
    prompt.clear();
    EXPECT_TRUE(frame->BitBtn2Click());
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(SaleAgreementFrame, ClearingEmptiesEverythingButTheDate)
{
    edit("editdias")->setText("30");
    // Fills the due date first, so that finding it empty after the clearing proves something.
    frame->editdiasExit();
    detail()->setPlainText("x");
    frame->limpiarAcuerdo();
    for (const char* name : {"editdias", "editvence", "editfactura", "editmonto"})
        EXPECT_EQ(edit(name)->text(), "") << name;
    EXPECT_EQ(detail()->toPlainText(), "");
    EXPECT_EQ(frame->terms().ceiling, Money());
    EXPECT_EQ(edit("editfecha")->text(), "15/01/2024");
}

TEST_P(SaleAgreementFrame, SavedAsACustomerNoteWithItsCrmNumber)
{
    // COALESCE turns a missing counter into 0, and the note is then expected to get number 1.
    const int before = db().scalar("SELECT COALESCE(MAX(sec_ultimo), 0) FROM secuencias WHERE cia_codigo = ? AND "
                                   "sec_codigo = ?",
                                   {"01", "CRM"})
                           .toInt();
    edit("editdias")->setText("30");
    detail()->setPlainText("Paga en 30 días");
    {
        // The caller owns the transaction: the note and the raised counter are committed together.
        Transaction tx(db());
        frame->SaveAcuerdo("3", "FT-15", 2, 5);
        tx.commit();
    }
    const std::optional<Row> note =
        db().row("SELECT * FROM nota_cliente WHERE cia_codigo = ? AND clt_codigo = ? AND ncl_referencia = ?",
                 {"01", "3", "FT-15"});
    ASSERT_TRUE(note);
    EXPECT_EQ(note->integer("ncl_codigo"), before + 1);
    EXPECT_EQ(db().scalar("SELECT sec_ultimo FROM secuencias WHERE cia_codigo = ? AND sec_codigo = ?", {"01", "CRM"})
                  .toInt(),
              before + 1);
    EXPECT_EQ(note->text("loc_codigo"), "01");
    EXPECT_EQ(note->integer("status_notaid"), 2);
    EXPECT_EQ(note->integer("codigo_accion"), 5);
    EXPECT_EQ(note->date("ncl_fecha"), QDate(2024, 1, 15));
    // With 30 days given, this date is still the invoice's and not the due date.
    EXPECT_EQ(note->date("ncl_fecha_relacion"), QDate(2024, 1, 15));
    EXPECT_EQ(note->text("ncl_comentario"), "Paga en 30 días");
    EXPECT_EQ(note->text("usr_codigo"), "ADMIN");
}

QUORBIT_ON_ALL_ENGINES(SaleAgreementFrame);

}  // namespace
