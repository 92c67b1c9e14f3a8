/*
 * Tests how a credit invoice's total is split into down payment, later payments and instalments,
 * through the dialog that "Desglose" opens and through its point of sale counterpart. Control runs
 * from the invoice screen's checks to the dialog, whose field exits recompute remainder and
 * schedule, and back through "Aceptar", which writes the plan into the invoice's document. The
 * fixture shares one session, data module and message list between screen and dialog. An invoice
 * needs its customer, date and total before the dialog can open, and messages are cleared before
 * the step under test so that the list holds that step's alone.
 */
#include "invoicing/ui/TFProFacturas.h"
#include "sales/ui/TFProFacturasDesglose.h"
#include "sales/ui/TFProFacturasDesglosePvta.h"

#include "sales/InvoiceAmounts.h"
#include "sales/InvoiceFinancing.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample database with FT, a credit invoice whose payments are broken down, as
// the default document type; customer 2 buys on credit with term 30 (30 days).
class InvoiceFinancingScreen : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        db().execute("UPDATE parametros_fac SET par_tdo_codigo = ?", {"FT"});
        // Only FT is changed, so FC, which TheInterestButton switches to, keeps the sample's
        // values.
        db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ?, tdo_modificar_fecha = ? WHERE tdo_codigo = ?",
                     {"S", "S", "FT"});
    }

    // The screen on a credit invoice to customer 2 of 6 January 2025, its lines
    // totalling `total`.
    std::unique_ptr<TFProFacturas> openInvoice(const char* total = "10000")
    {
        auto w = std::make_unique<TFProFacturas>(dm);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QLineEdit* customer = edit(w.get(), "editclt_codigo");
        customer->setText("2");
        // The exits are called directly, without moving the focus. The customer comes first
        // because its exit fills in the term of 30 days, which the dialog later adds to the
        // invoice date.
        EXPECT_TRUE(w->editclt_codigoExit());
        QLineEdit* date = edit(w.get(), "editfac_fecha");
        date->setText("06/01/2025");
        EXPECT_TRUE(w->editfac_fechaExit());
        InvoiceTotals totals;
        // Only the net amount is given. The dialog works from that total, so most tests here need
        // no invoice lines.
        totals.net = Money::parse(total);
        w->showTotals(totals);
        // Drops what opening the screen raised, such as the refusal of the default cash customer.
        prompt.clear();
        return w;
    }

    // Presses "Desglose" and returns the dialog it opened, active.
    TFProFacturasDesglose* pressDesglose(TFProFacturas* w)
    {
        button(w, "btnDesglose")->click();
        // Null when the press was refused; a caller asserts on the result before using it.
        TFProFacturasDesglose* dialog = w->financingDialog();
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            // Pending events are worked off before and after the activation, so that a focus
            // change still queued from the opening does not cut into the steps of a test.
            QCoreApplication::processEvents();
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            QCoreApplication::processEvents();
        }
        return dialog;
    }

    static QLineEdit* edit(QWidget* w, const char* name)
    {
        auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
        // Names the missing widget in the failure. The check does not stop the test, and the null
        // pointer is still returned.
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    static QPushButton* button(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    static QString text(QWidget* w, const char* name) { return edit(w, name)->text(); }
    static QTableWidget* schedule(QWidget* dialog) { return dialog->findChild<QTableWidget*>("sgDesglose"); }

    // Types into a field of the dialog and moves the cursor to the schedule grid, as
    // the user leaving the field does; the field's exit runs on the way.
    static void type(QWidget* dialog, const char* name, const QString& value)
    {
        // The order matters: the field takes the focus, receives the text and then loses the focus
        // to the grid. A refused value pulls the focus back into the field, which is what the
        // hasFocus() checks after a call look at.
        QLineEdit* field = edit(dialog, name);
        field->setFocus();
        field->setText(value);
        schedule(dialog)->setFocus();
    }

    static QStringList scheduleRows(QWidget* dialog)
    {
        // Gives one string per grid row, its first three cells joined, as in "1 | 1,250.00 |
        // 15/02/2025". A cell without an item counts as empty text, so a blank grid can be read
        // too.
        QStringList rows;
        QTableWidget* grid = schedule(dialog);
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 3; ++c)
                cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
            rows << cells.join(" | ");
        }
        return rows;
    }

    // Must stay above dm, which is constructed from it and is destroyed before it.
    Session s;
    Tfdatamodulo dm{s, prompt};
};

TEST_P(InvoiceFinancingScreen, ADownPaymentWithATopUpLaterAndSixInstalments)
{
    auto w = openInvoice();
    ASSERT_TRUE(button(w.get(), "btnDesglose")->isEnabled());
    TFProFacturasDesglose* dialog = pressDesglose(w.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(text(dialog, "editfac_neto"), "10,000.00");
    EXPECT_EQ(text(dialog, "editfac_restante"), "10,000.00");
    // From 6 January, 25 days reach the 31st and 5 more give 5 February.
    EXPECT_EQ(text(dialog, "editfac_vence_pcuota"), "05/02/2025") << "the invoice date and the term's 30 days";
    EXPECT_TRUE(edit(dialog, "editfac_neto")->isReadOnly());
    EXPECT_TRUE(edit(dialog, "editfac_inicial_no_pagado")->isReadOnly()) << "read-only at first";
    QTableWidget* grid = schedule(dialog);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Cuota No.");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Monto Cuota");
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Fecha Vence");

    // A down payment of 2,000.00: the top-up of the initial opens, the unpaid initial closes.
    type(dialog, "editfac_inicial", "2000");
    // 10,000.00 less the 2,000.00 paid down. A paid initial and an unpaid one exclude each other,
    // hence the opposite read-only states below.
    EXPECT_EQ(text(dialog, "editfac_restante"), "8,000.00");
    EXPECT_FALSE(edit(dialog, "editfac_completivo_inicial")->isReadOnly());
    EXPECT_TRUE(edit(dialog, "editfac_inicial_no_pagado")->isReadOnly());
    // 500.00 of the initial is paid later, on 20 January.
    type(dialog, "editfac_completivo_inicial", "500");
    // The top-up comes off as well: 8,000.00 - 500.00. Once there is an amount, the box for its
    // due date opens.
    EXPECT_EQ(text(dialog, "editfac_restante"), "7,500.00");
    EXPECT_FALSE(edit(dialog, "editfac_vence_completivo")->isReadOnly());
    type(dialog, "editfac_vence_completivo", "20/01/2025");

    // Six instalments of the 7,500.00 make 1,250.00 each. With payment day 15 the later ones fall
    // on the 15th of the months that follow.
    type(dialog, "editfac_cuotas", "6");
    // 40 days after the invoice date is the last first due date allowed; the payment
    // day follows it.
    type(dialog, "editfac_vence_pcuota", "15/02/2025");
    EXPECT_EQ(text(dialog, "editfac_dia_pago"), "15");
    type(dialog, "editfac_dia_pago", "15");
    EXPECT_EQ(scheduleRows(dialog), (QStringList{"1 | 1,250.00 | 15/02/2025", "2 | 1,250.00 | 15/03/2025",
                                                 "3 | 1,250.00 | 15/04/2025", "4 | 1,250.00 | 15/05/2025",
                                                 "5 | 1,250.00 | 15/06/2025", "6 | 1,250.00 | 15/07/2025"}));
    edit(dialog, "editfpa_codigo")->setFocus();
    // Key events are sent here in place of setText(), so that the text passes through the same
    // input handling as a user's typing.
    QTest::keyClicks(edit(dialog, "editfpa_codigo"), "ef");
    EXPECT_EQ(text(dialog, "editfpa_codigo"), "EF") << "codes are upper case";
    EXPECT_EQ(prompt.shown, QStringList());

    // A QPointer turns null when its object is destroyed, so it can be asked after the dialog is
    // gone, where the raw pointer could not.
    QPointer<TFProFacturasDesglose> open(dialog);
    button(dialog, "btnAceptar")->click();
    EXPECT_EQ(prompt.shown, QStringList());
    // A deferred delete normally waits for the event loop. Sending those events by hand carries it
    // out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull()) << "the dialog is gone once it closes";

    // Read after the dialog is destroyed: the plan has to live in the invoice's own document by
    // then.
    const FinancingBreakdown& f = w->document().financing;
    EXPECT_EQ(f.paymentMethod, "EF");
    EXPECT_EQ(f.initialPayment, Money::parse("2000"));
    EXPECT_EQ(f.initialTopUp, Money::parse("500"));
    EXPECT_EQ(f.topUpDue, QDate(2025, 1, 20));
    // The invoice had a paid initial, so the unpaid one is handed over as zero with an invalid
    // date.
    EXPECT_EQ(f.unpaidInitial, Money());
    EXPECT_FALSE(f.unpaidInitialDue.isValid());
    EXPECT_EQ(f.remainder, Money::parse("7500"));
    EXPECT_EQ(f.instalments, 6);
    EXPECT_EQ(f.instalmentAmount, Money::parse("1250"));
    EXPECT_EQ(f.firstInstalmentDue, QDate(2025, 2, 15));
    EXPECT_EQ(f.paymentDay, 15);

    // Clearing the screen keeps only the financing percent, the method and the
    // instalment amount of the breakdown.
    SaleDocument doc = w->document();
    // The dialog has no input for the percent, so it is put in through the document. A value other
    // than zero is needed to tell "kept" from "cleared" below.
    doc.financing.financingPercent = 4;
    w->setDocument(doc);
    w->btnLimpiarClick();
    const FinancingBreakdown& cleared = w->document().financing;
    EXPECT_EQ(cleared.paymentMethod, "EF");
    EXPECT_EQ(cleared.instalmentAmount, Money::parse("1250"));
    EXPECT_EQ(cleared.financingPercent, 4);
    // The rest goes back to its empty state: zero amounts, no instalments and invalid dates.
    EXPECT_EQ(cleared.initialPayment, Money());
    EXPECT_EQ(cleared.instalments, 0);
    EXPECT_FALSE(cleared.firstInstalmentDue.isValid());
}

// Without an initial an unpaid initial may be owed for later; payment day 0 follows
// the term's days.
TEST_P(InvoiceFinancingScreen, AnUnpaidInitialAndTheTermsDays)
{
    auto w = openInvoice();
    TFProFacturasDesglose* dialog = pressDesglose(w.get());
    ASSERT_NE(dialog, nullptr);
    // Leaving the initial blank is accepted as none paid, and that opens the unpaid initial.
    type(dialog, "editfac_inicial", "");
    EXPECT_FALSE(edit(dialog, "editfac_inicial_no_pagado")->isReadOnly());
    type(dialog, "editfac_inicial_no_pagado", "1000");
    // An unpaid initial lowers the remainder just as a paid one does: 10,000.00 - 1,000.00.
    EXPECT_EQ(text(dialog, "editfac_restante"), "9,000.00");
    EXPECT_FALSE(edit(dialog, "editfac_vence_inicial_npag")->isReadOnly());
    type(dialog, "editfac_cuotas", "");
    EXPECT_EQ(text(dialog, "editfac_cuotas"), "1") << "a blank count is one instalment";
    type(dialog, "editfac_cuotas", "3");
    // Day 0 means steps of 30 days and not a fixed day of the month: 5 February plus 30 is 7
    // March, as February 2025 has 28 days, and 30 more give 6 April. Each part is 9,000.00 / 3.
    type(dialog, "editfac_dia_pago", "0");
    EXPECT_EQ(scheduleRows(dialog), (QStringList{"1 | 3,000.00 | 05/02/2025", "2 | 3,000.00 | 07/03/2025",
                                                 "3 | 3,000.00 | 06/04/2025"}));
    prompt.clear();
    // The due date was left blank above without complaint; it is demanded only here, once the plan
    // is to be handed over.
    EXPECT_FALSE(dialog->btnAceptarClick());
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar una fecha para el INICIAL NO PAGADO."});
    EXPECT_TRUE(edit(dialog, "editfac_vence_inicial_npag")->hasFocus());
    edit(dialog, "editfac_vence_inicial_npag")->setText("01/02/2025");
    // Accepted without a payment method, because no initial is paid now. The date was set without
    // leaving its box, so "Aceptar" reads the box itself.
    EXPECT_TRUE(dialog->btnAceptarClick());
    const FinancingBreakdown& f = w->document().financing;
    EXPECT_EQ(f.unpaidInitial, Money::parse("1000"));
    EXPECT_EQ(f.unpaidInitialDue, QDate(2025, 2, 1));
    EXPECT_EQ(f.instalments, 3);
    EXPECT_EQ(f.instalmentAmount, Money::parse("3000"));
    EXPECT_EQ(f.paymentDay, 0);
}

// A due date typed without its leading zeros, as the schedule itself writes them,
// reaches the invoice as that date, and the dialog opened again on the saved
// invoice shows it in full.
TEST_P(InvoiceFinancingScreen, DueDatesTypedWithoutLeadingZerosReachTheInvoiceAsDates)
{
    // The spellings drop the zero of the day, of the month or of both.
    struct Case {
        const char* first;
        const char* topUp;
    } cases[] = {{"5/2/2025", "20/1/2025"}, {"05/2/2025", "20/1/2025"}, {"5/02/2025", "20/01/2025"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // A fresh screen per case, so that no plan accepted in an earlier round can pass for this
        // one's.
        auto w = openInvoice();
        TFProFacturasDesglose* dialog = pressDesglose(w.get());
        ASSERT_NE(dialog, nullptr);
        type(dialog, "editfac_inicial", "2000");
        type(dialog, "editfac_completivo_inicial", "500");
        type(dialog, "editfac_vence_completivo", c.topUp);
        type(dialog, "editfac_cuotas", "3");
        type(dialog, "editfac_vence_pcuota", c.first);
        type(dialog, "editfac_dia_pago", "5");
        type(dialog, "editfpa_codigo", "EF");
        // The schedule shows every date in full, whatever was typed.
        EXPECT_EQ(scheduleRows(dialog), (QStringList{"1 | 2,500.00 | 05/02/2025", "2 | 2,500.00 | 05/03/2025",
                                                     "3 | 2,500.00 | 05/04/2025"}));
        prompt.clear();
        ASSERT_TRUE(dialog->btnAceptarClick());
        EXPECT_EQ(prompt.shown, QStringList());
        // 10,000.00 less 2,000.00 and 500.00 leaves 7,500.00, or 2,500.00 in each of three parts.
        // Here the dates are compared as QDate values, so a spelling that failed to parse would
        // show up as an invalid date.
        const FinancingBreakdown& f = w->document().financing;
        EXPECT_EQ(f.firstInstalmentDue, QDate(2025, 2, 5));
        EXPECT_EQ(f.topUpDue, QDate(2025, 1, 20));
        EXPECT_FALSE(f.unpaidInitialDue.isValid());

        SaleDocument doc = w->document();
        // With a number the document counts as saved, and the dialog loads the plan held for it. A
        // new invoice would propose 05/02/2025 as well, so it is the top-up date that tells the
        // two apart.
        doc.fac_codigo = 5;
        w->setDocument(doc);
        dialog = pressDesglose(w.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(text(dialog, "editfac_vence_pcuota"), "05/02/2025");
        EXPECT_EQ(text(dialog, "editfac_vence_completivo"), "20/01/2025");
        // A date that was never set shows as blank text.
        EXPECT_EQ(text(dialog, "editfac_vence_inicial_npag"), "");
        button(dialog, "btnCancelar")->click();
    }
}

// Each refusal keeps the cursor in the field at fault and hands nothing back.
TEST_P(InvoiceFinancingScreen, TheDialogsRefusals)
{
    auto w = openInvoice();
    TFProFacturasDesglose* dialog = pressDesglose(w.get());
    ASSERT_NE(dialog, nullptr);
    struct Case {
        const char* field;
        const char* value;
        const char* message;
    };
    // An initial equal to the total is refused as well as a larger one, since nothing would be
    // left to finance. The first due date may lie up to 40 days either side of 6 January 2025, and
    // 31/02/2025 is no calendar date at all.
    const Case cases[] = {
        {"editfac_inicial", "10000", "Monto no Valido."},
        {"editfac_inicial", "12,500.00", "Monto no Valido."},
        {"editfac_vence_pcuota", "16/02/2025", "STOP!!! Fecha no válida."},  // 41 days on
        {"editfac_vence_pcuota", "26/11/2024", "STOP!!! Fecha no válida."},  // 41 days before
        {"editfac_vence_pcuota", "31/02/2025", "STOP!!! Fecha no válida."},
        // No instalment would divide the remainder by zero.
        {"editfac_cuotas", "0", "STOP!!! La cantidad de cuotas debe ser por lo menos 1."},
        {"editfac_cuotas", "-2", "STOP!!! La cantidad de cuotas debe ser por lo menos 1."},
        {"editfac_dia_pago", "32", "STOP!!! El día de pago debe estar entre 0 y 31."},
        {"editfpa_codigo", "ZZ", "STOP!!! Esta forma de pago no existe."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        prompt.clear();
        type(dialog, c.field, c.value);
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_TRUE(edit(dialog, c.field)->hasFocus());
        // Emptied so that moving on to the next case's field does not raise this refusal again. A
        // blank box may be left without a message.
        edit(dialog, c.field)->clear();
    }
    // Accepted the other side of each limit.
    prompt.clear();
    // This leaves a remainder of 0.01, just inside the limit.
    type(dialog, "editfac_inicial", "9999.99");
    // 40 days before the invoice date: 6 days back to 31 December, 31 more to 30 November and 3 to
    // the 27th.
    type(dialog, "editfac_vence_pcuota", "27/11/2024");
    type(dialog, "editfac_dia_pago", "31");
    EXPECT_EQ(prompt.shown, QStringList());

    // "Aceptar" checks the whole: an initial needs its payment method, a count of
    // fewer than one instalment is refused there too.
    struct AcceptCase {
        const char* field;
        const char* value;
        const char* message;
        const char* focus;
    };
    // Both rounds carry a count of 0. The first still complains about the method, so that check
    // comes before the count; the second supplies a method and gets as far as the count.
    const AcceptCase accepts[] = {
        {"editfpa_codigo", "", "STOP!!! Debe digitar una forma de pago para el inicial", "editfpa_codigo"},
        {"editfpa_codigo", "EF", "STOP!!! La cantidad de cuotas debe ser por lo menos 1.", "editfac_cuotas"},
    };
    for (const AcceptCase& c : accepts) {
        SCOPED_TRACE(c.message);
        edit(dialog, c.field)->setText(c.value);
        // Set without leaving the box, so the field's own exit does not run and the refusal comes
        // from "Aceptar".
        edit(dialog, "editfac_cuotas")->setText("0");
        prompt.clear();
        EXPECT_FALSE(dialog->btnAceptarClick());
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_TRUE(edit(dialog, c.focus)->hasFocus());
    }
    EXPECT_EQ(w->document().financing.instalments, 0) << "nothing handed back";

    // "Limpiar" empties every field; "Cancelar" hands nothing back.
    dialog->btnLimpiarClick();
    EXPECT_EQ(text(dialog, "editfac_inicial"), "");
    EXPECT_EQ(text(dialog, "editfac_neto"), "");
    // The emptied grid keeps one row and does not drop to none.
    EXPECT_EQ(schedule(dialog)->rowCount(), 1);
    button(dialog, "btnCancelar")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once the dialog is deleted the screen reports no open dialog, and a null here stands for
    // that.
    EXPECT_EQ(w->financingDialog(), nullptr);
    EXPECT_EQ(w->document().financing.instalments, 0);
}

// A box that holds a text that is no number in the program's form refuses it when it
// is left and at "Aceptar", which then hands back no plan: "180,00" typed as the down
// payment of a 1,180.00 invoice is no down payment of 0, and "1,2" no 12 instalments.
TEST_P(InvoiceFinancingScreen, ABoxThatHoldsNoNumberIsRefusedAndNoPlanHandedBack)
{
    auto w = openInvoice("1180");
    TFProFacturasDesglose* dialog = pressDesglose(w.get());
    ASSERT_NE(dialog, nullptr);
    struct Case {
        const char* field;
        const char* value;
        const char* message;
    };
    // A comma may only set off groups of three digits, so "12,500.00" is a number while "180,00"
    // is not; exponents are refused too. The run of nines is well formed but too large for an
    // amount, hence its different message.
    const Case cases[] = {
        {"editfac_inicial", "180,00", "'180,00' no es un número válido."},
        {"editfac_inicial", "1e2", "'1e2' no es un número válido."},
        {"editfac_inicial", "99999999999999999999999999", "Monto fuera de rango."},
        {"editfac_cuotas", "1,2", "'1,2' no es un número válido."},
        {"editfac_dia_pago", "1,5", "'1,5' no es un número válido."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        prompt.clear();
        type(dialog, c.field, c.value);
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_TRUE(edit(dialog, c.field)->hasFocus());
        EXPECT_EQ(text(dialog, c.field), c.value) << "the typed text stays";
        // A refused text leaves the remainder as it was and does not count as 0.
        EXPECT_EQ(text(dialog, "editfac_restante"), "1,180.00");
        edit(dialog, c.field)->clear();
    }
    // The top-up opens once an initial is paid.
    type(dialog, "editfac_inicial", "180");
    prompt.clear();
    type(dialog, "editfac_completivo_inicial", "100,00");
    EXPECT_EQ(prompt.shown, QStringList{"'100,00' no es un número válido."});
    EXPECT_TRUE(edit(dialog, "editfac_completivo_inicial")->hasFocus());
    edit(dialog, "editfac_completivo_inicial")->clear();

    // "Aceptar" reads every box again: a text never left is refused there.
    edit(dialog, "editfpa_codigo")->setText("EF");
    edit(dialog, "editfac_cuotas")->setText("2");
    for (const Case& c : {Case{"editfac_inicial", "180,00", "'180,00' no es un número válido."},
                          Case{"editfac_cuotas", "1,2", "'1,2' no es un número válido."}}) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        // The good text is put back at the end of the round, otherwise the next case would stumble
        // over this one's bad value.
        const QString kept = text(dialog, c.field);
        edit(dialog, c.field)->setText(c.value);
        prompt.clear();
        // A real click, because the test also has to see that the refusal does not close the
        // dialog.
        button(dialog, "btnAceptar")->click();
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_TRUE(edit(dialog, c.field)->hasFocus());
        EXPECT_EQ(w->financingDialog(), dialog) << "the dialog stays open";
        EXPECT_EQ(w->document().financing.instalments, 0) << "no plan handed back";
        EXPECT_EQ(w->document().financing.initialPayment, Money());
        edit(dialog, c.field)->setText(kept);
    }

    // Typed in the program's form it is the down payment.
    prompt.clear();
    ASSERT_TRUE(dialog->btnAceptarClick());
    EXPECT_EQ(prompt.shown, QStringList());
    const FinancingBreakdown& f = w->document().financing;
    EXPECT_EQ(f.initialPayment, Money::parse("180"));
    EXPECT_EQ(f.instalments, 2);
    // 1,180.00 less 180.00 leaves 1,000.00, halved over two instalments.
    EXPECT_EQ(f.instalmentAmount, Money::parse("500"));
}

// The interest panel's total is read the strict way when "Desglose" takes it: a text
// that is no number is refused with the cursor in its box, and no dialog opens.
TEST_P(InvoiceFinancingScreen, AnInterestTotalThatIsNoNumberIsRefused)
{
    // The typed total takes part in "Desglose" only with this parameter on.
    db().execute("UPDATE parametros_fac SET par_interes_autocalculado = ?", {"S"});
    auto w = openInvoice();
    // The last comma is followed by two digits, so this is not read as 11,800.00.
    edit(w.get(), "edittotalfactura")->setText("11,800,00");
    // With the parameter on, accepting the customer while the total was still zero opened the
    // panel. It is hidden so that the refusal has to show it again before the cursor can go into
    // its box.
    w->findChild<QFrame*>("pnlinteresac")->hide();
    prompt.clear();
    button(w.get(), "btnDesglose")->click();
    EXPECT_EQ(prompt.shown, QStringList{"'11,800,00' no es un número válido."});
    EXPECT_TRUE(w->findChild<QFrame*>("pnlinteresac")->isVisible());
    EXPECT_TRUE(edit(w.get(), "edittotalfactura")->hasFocus());
    EXPECT_EQ(w->financingDialog(), nullptr);
}

// "Desglose" needs a date, a term and a total; it clears the hand-over of a saved
// invoice so that the next activation does not reload it.
TEST_P(InvoiceFinancingScreen, WhatDesgloseNeeds)
{
    // The steps below mend one need and break the next, so a single thing is missing at each press
    // and each message can be tied to it.
    auto w = openInvoice("0");
    s.PresetDocumentType = "FT";
    s.PresetDocumentNumber = 7;
    button(w.get(), "btnDesglose")->click();
    EXPECT_EQ(prompt.shown, QStringList{"No existe ningun monto a ser desglosado.!"});
    EXPECT_EQ(w->financingDialog(), nullptr);
    // A refused press leaves the hand-over alone; only a press that opens the dialog clears it, as
    // the end of the test shows.
    EXPECT_EQ(s.PresetDocumentNumber, 7);

    InvoiceTotals totals;
    totals.net = Money::parse("500");
    w->showTotals(totals);
    // Emptied without running its exit: the press looks at the text in the box.
    edit(w.get(), "editcpa_codigo")->setText("");
    prompt.clear();
    button(w.get(), "btnDesglose")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar una condición de pago.!"});
    EXPECT_TRUE(edit(w.get(), "editcpa_codigo")->hasFocus());

    edit(w.get(), "editcpa_codigo")->setText("30");
    edit(w.get(), "editfac_fecha")->setText("");
    // The exit carries the emptied date over to the document.
    w->editfac_fechaExit();
    prompt.clear();
    button(w.get(), "btnDesglose")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar una fecha.!"});
    EXPECT_TRUE(edit(w.get(), "editfac_fecha")->hasFocus());

    edit(w.get(), "editfac_fecha")->setText("06/01/2025");
    w->editfac_fechaExit();
    prompt.clear();
    ASSERT_NE(pressDesglose(w.get()), nullptr);
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(s.PresetDocumentNumber, 0);
    EXPECT_EQ(s.PresetDocumentType, "");
}

// A saved invoice on screen: the dialog shows the breakdown held for it, the
// advances applied as the financing's advance, and its schedule.
TEST_P(InvoiceFinancingScreen, ASavedInvoiceShowsItsBreakdown)
{
    auto w = openInvoice();
    SaleDocument doc = w->document();
    // Any number other than zero makes this a saved invoice, whose plan is loaded and not proposed
    // anew.
    doc.fac_codigo = 5;
    doc.advances << AppliedAdvance{"01", "AN", 3, Money::parse("1000"), Money::parse("1000")};
    doc.financing.paymentMethod = "CK";
    doc.financing.initialPayment = Money::parse("1500");
    // Fits the other figures: 10,000.00 less the 1,000.00 advance and the 1,500.00 initial, split
    // into 2,500.00 three times.
    doc.financing.remainder = Money::parse("7500");
    doc.financing.instalments = 3;
    doc.financing.firstInstalmentDue = QDate(2025, 1, 31);
    // Day 31 does not exist in February, so that instalment falls on the 28th. The next returns to
    // 31 March, which shows that the dates are counted from the payment day and not from the
    // shortened date.
    doc.financing.paymentDay = 31;
    doc.financing.financingPercent = 2.5;
    w->setDocument(doc);
    TFProFacturasDesglose* dialog = pressDesglose(w.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(dialog, "editavance"), "1,000.00");
    EXPECT_EQ(text(dialog, "editfac_inicial"), "1,500.00");
    EXPECT_EQ(text(dialog, "editfac_restante"), "7,500.00");
    EXPECT_EQ(text(dialog, "editfac_cuotas"), "3");
    EXPECT_EQ(text(dialog, "editfpa_codigo"), "CK");
    EXPECT_EQ(scheduleRows(dialog), (QStringList{"1 | 2,500.00 | 31/01/2025", "2 | 2,500.00 | 28/02/2025",
                                                 "3 | 2,500.00 | 31/03/2025"}));
    // Opening the dialog is enough to write the applied advances into the document; nothing has
    // been accepted yet.
    EXPECT_EQ(w->document().financing.advance, Money::parse("1000"));

    // The remainder takes the advance off.
    type(dialog, "editfac_inicial", "2000");
    // 10,000.00 - 1,000.00 - 2,000.00. Two instalments of it are 3,500.00 each.
    EXPECT_EQ(text(dialog, "editfac_restante"), "7,000.00");
    type(dialog, "editfac_cuotas", "2");
    ASSERT_TRUE(dialog->btnAceptarClick());
    const FinancingBreakdown& f = w->document().financing;
    EXPECT_EQ(f.remainder, Money::parse("7000"));
    EXPECT_EQ(f.instalmentAmount, Money::parse("3500"));
    EXPECT_EQ(f.advance, Money::parse("1000"));
    EXPECT_EQ(f.financingPercent, 2.5) << "no input for it: the loaded value stays";
}

// With the interest button in use the lines are raised to the typed total before the
// dialog opens.
TEST_P(InvoiceFinancingScreen, TheInterestAutoCalculation)
{
    db().execute("UPDATE parametros_fac SET par_interes_autocalculado = ?", {"S"});
    // With this flag at N on both articles the raise can be worked out from the prices alone,
    // which add up to 10,000.00.
    db().execute("UPDATE articulos SET art_ind_impuesto = ? WHERE art_codigo IN (?, ?)", {"N", "0001", "0002"});
    auto w = openInvoice();
    SaleDocument doc = w->document();
    doc.lines.clear();
    for (const auto& [article, price] : {std::pair{"0001", 6000.0}, std::pair{"0002", 4000.0}}) {
        SaleLine line;
        line.alm_codigo = "01";
        line.art_codigo = article;
        line.unm_codigo = "UND";
        line.quantity = 1;
        line.price = line.netPrice = price;
        line.total = Money::fromDouble(price, Rounding::RoundTo2Decimals());
        doc.lines << line;
    }
    w->setDocument(doc);
    // Totals the lines just set, replacing the amount openInvoice() had put in without lines.
    w->Recalcular(false);
    prompt.clear();

    // No typed total yet: the panel opens.
    button(w.get(), "btnDesglose")->click();
    EXPECT_EQ(prompt.shown,
              QStringList{"STOP!!! Por favor, digite el total de la factura antes de hacer el desglose."});
    EXPECT_TRUE(w->findChild<QFrame*>("pnlinteresac")->isVisible());
    EXPECT_TRUE(edit(w.get(), "editcuotas")->hasFocus());
    EXPECT_EQ(w->financingDialog(), nullptr);

    // Less than the lines' 10,000.00. The calculation only raises prices, so a smaller total is
    // refused.
    edit(w.get(), "edittotalfactura")->setText("9,000.00");
    prompt.clear();
    button(w.get(), "btnDesglose")->click();
    EXPECT_EQ(prompt.shown,
              QStringList{"STOP!!! La sumatoria de los productos no debe ser mayor que el monto total digitado. "});

    edit(w.get(), "edittotalfactura")->setText("11,800.00");
    prompt.clear();
    TFProFacturasDesglose* dialog = pressDesglose(w.get());
    ASSERT_NE(dialog, nullptr);
    const SaleDocument& raised = w->document();
    // Stops the test before at() is asked for a line that is not there.
    ASSERT_GE(raised.lines.size(), 2);
    // The lines are raised in proportion: 11,800 / 10,000 is a factor of 1.18, so 6,000 becomes
    // 7,080 and 4,000 becomes 4,720.
    EXPECT_DOUBLE_EQ(raised.lines.at(0).price, 7080);
    EXPECT_DOUBLE_EQ(raised.lines.at(1).price, 4720);
    EXPECT_EQ(text(dialog, "editfac_neto"), "11,800.00");
}

// Inside the main window's MDI area the dialog is a child window of the area and
// closes with its frame.
TEST_P(InvoiceFinancingScreen, InsideTheMdiAreaTheDialogIsAChildWindow)
{
    QMdiArea area;
    // No smart pointer here: the sub-window takes the screen over as its child, and the area on
    // the stack destroys both at the end of the test.
    auto* w = new TFProFacturas(dm);
    QMdiSubWindow* frame = area.addSubWindow(w);
    area.show();
    frame->show();
    area.setActiveSubWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    edit(w, "editclt_codigo")->setText("2");
    ASSERT_TRUE(w->editclt_codigoExit());
    InvoiceTotals totals;
    totals.net = Money::parse("1000");
    w->showTotals(totals);
    prompt.clear();
    button(w, "btnDesglose")->click();
    // Guarded pointers to the dialog and its frame, since both are checked after they have been
    // deleted.
    QPointer<TFProFacturasDesglose> dialog(w->financingDialog());
    ASSERT_FALSE(dialog.isNull());
    QPointer<QMdiSubWindow> dialogFrame(qobject_cast<QMdiSubWindow*>(dialog->parentWidget()));
    ASSERT_FALSE(dialogFrame.isNull());
    EXPECT_EQ(dialogFrame->mdiArea(), &area);
    // The invoice screen's frame and the dialog's.
    EXPECT_EQ(area.subWindowList().size(), 2);

    edit(dialog, "editfac_cuotas")->setText("2");
    ASSERT_TRUE(dialog->btnAceptarClick());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    // The frame must go together with the dialog, or an empty window would stay behind in the
    // area.
    EXPECT_TRUE(dialogFrame.isNull());
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(w->document().financing.instalmentAmount, Money::parse("500"));
}

// "..." shows the interest panel on a credit invoice only.
TEST_P(InvoiceFinancingScreen, TheInterestButton)
{
    db().execute("UPDATE parametros_fac SET par_interes_autocalculado = ?", {"S"});
    auto w = openInvoice();
    auto* panel = w->findChild<QFrame*>("pnlinteresac");
    // The panel was opened along with the invoice, so it is hidden to see the button bring it up.
    panel->hide();
    button(w.get(), "btnmas")->click();
    EXPECT_TRUE(panel->isVisible());
    panel->hide();
    edit(w.get(), "editTdo_codigo")->setText("FC");
    edit(w.get(), "editcpa_codigo")->setText("00");
    // The exit runs after both boxes are filled, so the document takes up type and term together.
    // That it is no longer a credit document is asserted next, because the final check would mean
    // nothing otherwise.
    w->editTdo_codigoExit();
    ASSERT_FALSE(w->document().creditDocument);
    button(w.get(), "btnmas")->click();
    EXPECT_FALSE(panel->isVisible());
}

// The point of sale's twin: kept between sales, modal, its own limits on the first
// due date and its own captions.
TEST_P(InvoiceFinancingScreen, ThePointOfSaleDialog)
{
    // Lives on the stack and is used for two rounds, so closing it must hide it and not delete it,
    // unlike the invoice screen's dialog.
    TFProFacturasDesglosePvta dialog(dm);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.findChild<QPushButton*>("btnLimpiar"), nullptr);
    EXPECT_NE(dialog.findChild<QLabel*>("lblvence_pcuota"), nullptr);
    // There is no choice of instalments at the point of sale: the count is fixed at 1.
    EXPECT_TRUE(edit(&dialog, "editfac_cuotas")->isReadOnly());
    EXPECT_EQ(text(&dialog, "editfac_cuotas"), "1");
    EXPECT_TRUE(edit(&dialog, "editfpa_descripcion")->isReadOnly());
    QStringList captions;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        captions << label->text();
    EXPECT_TRUE(captions.contains("Monto Financiado"));
    EXPECT_TRUE(captions.contains("Monto Avance"));
    EXPECT_TRUE(captions.contains("Forma Pago"));

    FinancingSale sale;
    sale.total = Money::parse("3000");
    sale.date = QDate(2025, 1, 6);
    // Even with a term of 0 days the first due date is proposed 30 days after the sale.
    sale.termDays = 0;
    // Loads the sale into the fields before the dialog is shown.
    dialog.FormActivate(sale);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(text(&dialog, "editfac_neto"), "3,000.00");
    EXPECT_EQ(text(&dialog, "editfac_vence_pcuota"), "05/02/2025") << "the sale date and 30 days";

    struct Case {
        const char* value;
        const char* message;  // none: accepted
    };
    // The range here runs from the sale date to 50 days after it, where the invoice screen's
    // dialog stops at 40 days but also takes earlier dates.
    const Case dates[] = {
        {"05/01/2025", "STOP!!! Esta fecha no puede ser menor a la fecha de la factura."},
        {"26/02/2025", "STOP!!! Fecha no válida."},  // 51 days on
        {"16/02/2025", nullptr},                     // 41 days on: accepted here
        {"25/02/2025", nullptr},                     // 50 days on
    };
    for (const Case& c : dates) {
        SCOPED_TRACE(c.value);
        prompt.clear();
        type(&dialog, "editfac_vence_pcuota", c.value);
        EXPECT_EQ(prompt.shown, c.message ? QStringList{c.message} : QStringList());
    }
    // 16/02/2025 was the first date accepted, and the later 25/02/2025 does not replace the day it
    // set.
    EXPECT_EQ(text(&dialog, "editfac_dia_pago"), "16") << "the first date's day";

    // An initial above the remainder is refused, and one that is no number; then the
    // initial with its method.
    prompt.clear();
    // Exactly the whole sale: an initial equal to the remainder is refused too, as it would leave
    // nothing to finance.
    type(&dialog, "editfac_inicial", "3000");
    EXPECT_EQ(prompt.shown, QStringList{"Monto no Valido."});
    prompt.clear();
    type(&dialog, "editfac_inicial", "500,00");
    EXPECT_EQ(prompt.shown, QStringList{"'500,00' no es un número válido."});
    EXPECT_TRUE(edit(&dialog, "editfac_inicial")->hasFocus());
    // Neither refused text has touched the remainder.
    EXPECT_EQ(text(&dialog, "editfac_restante"), "3,000.00");
    type(&dialog, "editfac_inicial", "500");
    EXPECT_EQ(text(&dialog, "editfac_restante"), "2,500.00");
    type(&dialog, "editfpa_codigo", "TC");
    // Leaving the code box looks up the method and shows its description.
    EXPECT_EQ(text(&dialog, "editfpa_descripcion"), "TARJETA DE CREDITO");

    FinancingBreakdown posCopy;
    // run() returns only when the dialog closes, so the press is queued beforehand and is
    // delivered by the event loop that run() starts.
    QTimer::singleShot(0, &dialog, [&] { dialog.findChild<QPushButton*>("btnAceptar")->click(); });
    // The dialog is still open from the steps above; it is hidden so that run() shows it afresh.
    dialog.hide();
    EXPECT_TRUE(dialog.run(sale, posCopy));
    EXPECT_EQ(posCopy.initialPayment, Money::parse("500"));
    EXPECT_EQ(posCopy.paymentMethod, "TC");
    EXPECT_EQ(posCopy.instalments, 1);
    EXPECT_EQ(posCopy.remainder, Money::parse("2500"));
    // One instalment takes the whole remainder, 3,000.00 - 500.00.
    EXPECT_EQ(posCopy.instalmentAmount, Money::parse("2500"));
    EXPECT_EQ(posCopy.firstInstalmentDue, QDate(2025, 2, 5)) << "a new sale proposes its first date again";
    // The kept initial shows the text as it was typed, without the two decimals of the computed
    // boxes.
    EXPECT_EQ(text(&dialog, "editfac_inicial"), "500") << "the fields are kept between sales";
}

// Parameterised tests run only once they are instantiated; this does it for the database engines.
QUORBIT_ON_ALL_ENGINES(InvoiceFinancingScreen);

}  // namespace
