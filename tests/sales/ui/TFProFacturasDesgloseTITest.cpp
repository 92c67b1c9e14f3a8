/*
 * Checks the dialog that splits a sale into instalments, from the figures it proposes to the plan
 * it hands to its callback. The fixture keeps the session, the sale and the accepted plan; open()
 * shows a dialog for the sale as it stands, so tests set up the sale and the session first. type()
 * enters a field and then moves the focus to the schedule, which runs the field's check, while
 * aceptar() presses the button without leaving a field. The dialog frees itself once accepted, so
 * the fixture watches it through a QPointer and deletes it only if it is still there.
 */
#include "sales/ui/TFProFacturasDesgloseTI.h"

#include "sales/InvoiceFinancing.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"
#include "support/WindowFit.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money Amount(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample database (company 01, payment method EF); a sale of 6 January 2025 on a
// 30-day term.
class InterestTransparentPlanDialog : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        dm.AttachMainDatabase(db());
        s.CompanyBusinessType = "DEALER";
        // 1,200 divides evenly by the instalment counts used below, so no expected amount depends
        // on rounding.
        sale.total = Amount("1200");
        // Thirty days after 6 January is 5 February, the first due date proposed.
        sale.date = QDate(2025, 1, 6);
        sale.termDays = 30;
    }

    void TearDown() override
    {
        // An accepted dialog may already be gone; the QPointer is then null and the delete does
        // nothing. One still open has to go before the database it was given is taken down.
        delete dialog.data();
        DatabaseTest::TearDown();
    }

    // The dialog on screen and active, shown for `sale` with the header's values.
    TFProFacturasDesgloseTI* open(const InterestTransparentTerms& terms = {Money(), 2, 10})
    {
        // Created with new and no owner because it releases itself after accepting. The callback
        // writes into the fixture, which outlives the dialog.
        dialog = new TFProFacturasDesgloseTI(dm, terms, [this](const FinancingBreakdown& b) { accepted = b; });
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.data()));
        // Hands over the sale, so later changes to it need a new open().
        dialog->FormActivate(sale);
        prompt.clear();
        return dialog.data();
    }

    QLineEdit* edit(const char* name) const
    {
        auto* e = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
        // Puts the name of a missing field into the failure report.
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    QString text(const char* name) const { return edit(name)->text(); }
    QTableWidget* schedule() const { return dialog->findChild<QTableWidget*>("sgDesglose"); }

    // Types into a field and moves the cursor to the schedule, as leaving the field does.
    void type(const char* name, const QString& value)
    {
        QLineEdit* field = edit(name);
        // The field needs the focus first: its check runs on losing the focus, which the move to
        // the schedule then causes. A refused entry takes the focus back.
        field->setFocus();
        field->setText(value);
        schedule()->setFocus();
    }

    // One line per instalment, as "number | amount | due date"; a cell without an item gives an
    // empty part.
    QStringList scheduleRows() const
    {
        QStringList rows;
        for (int r = 0; r < schedule()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 3; ++c)
                cells << (schedule()->item(r, c) ? schedule()->item(r, c)->text() : QString());
            rows << cells.join(" | ");
        }
        return rows;
    }

    // click() does not move the focus, so no field is left by it and the button's own checks are
    // what a test sees.
    void aceptar() { dialog->findChild<QPushButton*>("btnAceptar")->click(); }

    Session s;
    Tfdatamodulo dm{s, prompt};
    FinancingSale sale;
    // Becomes null by itself when the dialog is destroyed, which is how a test can tell that it
    // was released.
    QPointer<TFProFacturasDesgloseTI> dialog;
    // Stays empty until the dialog hands a plan to the callback, so having a value means
    // "accepted".
    std::optional<FinancingBreakdown> accepted;
};

TEST_P(InterestTransparentPlanDialog, OpensWithTheAmountToFinance)
{
    struct Case {
        const char* name;
        bool externalCodes;
        const char* businessType;
        const char* financed;
        bool graceOpen;
    };
    const Case cases[] = {
        {"the prices carry the interest", false, "DEALER", "10,000.00", true},
        {"the interest is added after the initial", true, "dealer", "11,920.00", true},
        {"no grace but a dealer's", false, "MUEBLERIA", "10,000.00", false},
    };
    // The second case adds interest to what remains after the 2,000 initial: 8,000 at 2 percent
    // for each of 12 instalments is 1,920, and 10,000 with that is 11,920. Its lower-case "dealer"
    // must open the grace field just as "DEALER" does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before open(), because the amounts and the grace field are settled while the dialog
        // opens.
        s.ExternalCodesFlag = c.externalCodes;
        s.CompanyBusinessType = c.businessType;
        sale.total = Amount("10000");
        // Closes the previous case's dialog; on the first pass the pointer is null and nothing
        // happens.
        delete dialog.data();
        open({Amount("2000"), 2, 12});
        EXPECT_EQ(dialog->windowTitle(), "Desglose de Facturas TI");
        EXPECT_EQ(text("editfac_neto"), c.financed);
        EXPECT_EQ(text("editfac_restante"), c.financed);
        EXPECT_EQ(text("editfac_cuotas"), "12") << "the header's instalments";
        EXPECT_EQ(text("editgracia"), "0");
        EXPECT_EQ(edit("editgracia")->isEnabled(), c.graceOpen);
        EXPECT_EQ(text("editfac_vence_pcuota"), "05/02/2025") << "the invoice date and the term's 30 days";
        EXPECT_TRUE(edit("editfac_neto")->isReadOnly());
        EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();
    }
}

TEST_P(InterestTransparentPlanDialog, TenInstalmentsAndTwoOfGraceHandedBack)
{
    open();
    type("editfac_cuotas", "10");
    type("editgracia", "2");
    type("editfac_vence_pcuota", "31/01/2025");
    type("editfac_dia_pago", "31");
    const QStringList rows = scheduleRows();
    // Fatal, since last() needs a list that is not empty. The 12 rows are 10 instalments and 2 of
    // grace, each of 1,200 / 12 = 100.
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows.mid(0, 5), QStringList({"1 | 100.00 | 31/01/2025", "2 | 100.00 | 28/2/2025",
                                           "3 | 100.00 | 31/3/2025", "4 | 100.00 | 30/4/2025",
                                           "5 | 100.00 | 31/5/2025"}));
    // Day 31 holds wherever the month has one; February falls back to 28 and April to 30, and the
    // following month returns to 31.
    EXPECT_EQ(rows.last(), "12 | 100.00 | 31/12/2025");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();

    aceptar();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();
    ASSERT_TRUE(accepted.has_value());
    // The instalments come back without the grace ones, yet the amount of each is spread over
    // both: 1,200 / (10 + 2) = 100.
    EXPECT_EQ(accepted->instalments, 10);
    EXPECT_EQ(accepted->graceInstalments, 2);
    EXPECT_EQ(accepted->remainder, Amount("1200"));
    EXPECT_EQ(accepted->instalmentAmount, Amount("100"));
    EXPECT_EQ(accepted->firstInstalmentDue, QDate(2025, 1, 31));
    EXPECT_EQ(accepted->paymentDay, 31);
    // Runs the pending events, deferred deletions among them, so that the dialog's release can be
    // seen.
    QTest::qWait(0);
    EXPECT_TRUE(dialog.isNull()) << "closed and released";
}

// A refused entry shows its message and keeps the cursor in its field.
TEST_P(InterestTransparentPlanDialog, RefusedEntriesKeepTheCursorInTheirField)
{
    const QString fewer = "STOP!!! La cantidad de cuotas debe ser por lo menos 1.";
    const QString grace = "STOP!!! La cantidad de meses de gracia no es válida.";
    const QString day = "STOP!!! El día de pago debe estar entre 0 y 31.";
    struct Case {
        const char* field;
        const char* typed;
        QString message;
    };
    // A text that is no number is refused by the one reader of typed numbers.
    const Case cases[] = {
        {"editfac_cuotas", "abc", "'abc' no es un número válido."},
        {"editfac_cuotas", "1,2", "'1,2' no es un número válido."},
        {"editfac_cuotas", "0", fewer},
        {"editfac_cuotas", "-2", fewer},
        {"editfac_cuotas", "1.5", fewer},
        {"editgracia", "x", "'x' no es un número válido."},
        {"editgracia", "1,0", "'1,0' no es un número válido."},
        {"editgracia", "-1", grace},
        {"editfac_dia_pago", "32", day},
        {"editfac_dia_pago", "x", "'x' no es un número válido."},
        {"editfac_dia_pago", "-1", day},
        {"editfac_vence_pcuota", "25/02/2025", QString()},  // 50 days: accepted
        {"editfac_vence_pcuota", "26/02/2025", "STOP!!! Fecha no válida."},
        {"editfac_vence_pcuota", "05/01/2025", "STOP!!! Esta fecha no puede ser menor a la fecha de la factura."},
        {"editfac_vence_pcuota", "31/02/2025", "STOP!!! Fecha no válida."},
    };
    // The dates turn on the invoice's 6 January: 25 February is 50 days later and the last one
    // taken, 26 February is one too many, 5 January comes before the invoice, and 31 February does
    // not exist. "1.5" does read as a number, so it gets the message about the count and not the
    // one for bad numbers.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // Every case needs a fresh dialog and no plan left behind, or an earlier result could pass
        // for this one's.
        delete dialog.data();
        accepted.reset();
        open();
        type(c.field, QString::fromLatin1(c.typed));
        // An empty message marks an entry that must be taken; the rest of the pass is only for
        // refusals.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();
            continue;
        }
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_TRUE(edit(c.field)->hasFocus());
        EXPECT_EQ(text(c.field), QString::fromLatin1(c.typed)) << "the typed value stays";
        // "Aceptar" takes none of them either.
        prompt.clear();
        // The refused text is still in the field, so this shows that the button checks it again
        // and does not rely on the check made on leaving.
        aceptar();
        EXPECT_FALSE(accepted.has_value());
        EXPECT_FALSE(dialog.isNull());
    }
}

// Blank instalments or grace become 1 and 0 when the field is left; a field never
// left is refused by "Aceptar" instead of being taken as none.
TEST_P(InterestTransparentPlanDialog, BlankCountsAreFilledWhenLeftAndRefusedOtherwise)
{
    open();
    type("editfac_cuotas", "");
    EXPECT_EQ(text("editfac_cuotas"), "1");
    type("editgracia", "");
    EXPECT_EQ(text("editgracia"), "0");
    // One instalment and no grace make a single row with the whole 1,200.00, due on the proposed
    // date.
    EXPECT_EQ(scheduleRows(), QStringList{"1 | 1,200.00 | 05/02/2025"});
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();

    for (const char* field : {"editfac_cuotas", "editgracia"}) {
        SCOPED_TRACE(field);
        prompt.clear();
        // setText() alone does not move the focus, so the filling done on leaving a field does not
        // happen and "Aceptar" meets the blank itself.
        edit(field)->setText("");
        aceptar();
        EXPECT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(edit(field)->hasFocus());
        EXPECT_FALSE(accepted.has_value());
        // Mends this field so that the next pass has only the other one blank. After both passes
        // there is one instalment and one of grace.
        edit(field)->setText("1");
    }
    // A blank payment day is day 0.
    prompt.clear();
    edit("editfac_dia_pago")->setText("");
    aceptar();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->paymentDay, 0);
    // 1,200 over 1 instalment and 1 of grace is 600.
    EXPECT_EQ(accepted->instalmentAmount, Amount("600"));
}

// "Limpiar" empties every field; a grace field closed to the user then counts none.
TEST_P(InterestTransparentPlanDialog, AfterLimpiarAClosedGraceFieldCountsNone)
{
    // Any business other than a dealer has the grace field closed, so the user could not fill a
    // blank there and a refusal would leave no way out.
    s.CompanyBusinessType = "MUEBLERIA";
    open();
    dialog->findChild<QPushButton*>("btnLimpiar")->click();
    EXPECT_TRUE(text("editgracia").isEmpty());
    EXPECT_TRUE(text("editfac_neto").isEmpty());
    // The button has emptied this count too, and a blank one is refused, so it is typed again; the
    // amount stays empty and does not prevent the acceptance.
    edit("editfac_cuotas")->setText("4");
    aceptar();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->graceInstalments, 0);
    EXPECT_EQ(accepted->instalments, 4);
}

TEST_P(InterestTransparentPlanDialog, TheInitialAndItsPaymentMethod)
{
    // The advance counts against the total from the start and has to be set before open().
    sale.advance = Amount("300");
    open();
    EXPECT_EQ(text("editavance"), "300.00");
    // An initial equal to the whole 1,200 is refused by itself, before the advance is considered.
    type("editfac_inicial", "1200");
    EXPECT_EQ(prompt.shown, QStringList{"Monto no Valido."});
    EXPECT_TRUE(edit("editfac_inicial")->hasFocus());

    // The initial and the advance above the total: the initial goes back to 0.
    prompt.clear();
    // 1,000 is below the total, but with the advance it makes 1,300. Once the initial is back at
    // 0, what remains is 1,200 - 300 = 900.
    type("editfac_inicial", "1000");
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! El monto del inicial y el anticipo no pueden ser mayor que el "
                                        "monto restante de la factura."});
    EXPECT_EQ(text("editfac_inicial"), "0.00");
    EXPECT_EQ(text("editfac_restante"), "900.00");
    EXPECT_TRUE(edit("editfac_inicial")->hasFocus());

    prompt.clear();
    type("editfac_inicial", "200");
    EXPECT_EQ(text("editfac_restante"), "700.00");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();
    // Leaving the initial does not ask for a payment method; accepting does, and puts the cursor
    // in the method's field.
    aceptar();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Debe especificar una forma de pago para el inicial"});
    EXPECT_TRUE(edit("editfpa_codigo")->hasFocus());

    prompt.clear();
    type("editfpa_codigo", "zz");
    EXPECT_EQ(prompt.shown, QStringList{"Forma de Pago no encontrada. Por favor verifique."});
    EXPECT_TRUE(text("editfpa_descripcion").isEmpty());
    prompt.clear();
    // Typed in lower case to show that the code is matched and then shown in upper case.
    type("editfpa_codigo", "ef");
    EXPECT_EQ(text("editfpa_codigo"), "EF");
    EXPECT_EQ(text("editfpa_descripcion"), "EFECTIVO");
    aceptar();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->paymentMethod, "EF");
    EXPECT_EQ(accepted->initialPayment, Amount("200"));
    EXPECT_EQ(accepted->advance, Amount("300"));
    EXPECT_EQ(accepted->remainder, Amount("700"));
    // 1,200 less 200 and 300 leaves 700, over the 10 instalments that open() passes by default.
    EXPECT_EQ(accepted->instalmentAmount, Amount("70"));
}

TEST_P(InterestTransparentPlanDialog, ASavedPlanIsShownAndAcceptedAgain)
{
    // With a saved plan the held values are shown in place of the header's, so the 8 instalments
    // below win over the default 10.
    sale.saved = true;
    sale.held.paymentMethod = "EF";
    sale.held.initialPayment = Amount("200");
    sale.held.remainder = Amount("1000");
    sale.held.instalments = 8;
    sale.held.graceInstalments = 2;
    sale.held.firstInstalmentDue = QDate(2025, 2, 10);
    sale.held.paymentDay = 10;
    open();
    EXPECT_EQ(text("editfac_inicial"), "200.00");
    EXPECT_EQ(text("editfac_restante"), "1,000.00");
    EXPECT_EQ(text("editfac_cuotas"), "8");
    EXPECT_EQ(text("editgracia"), "2");
    EXPECT_EQ(text("editfpa_descripcion"), "EFECTIVO");
    const QStringList rows = scheduleRows();
    // 8 instalments and 2 of grace give 10 rows, and the 1,000 remaining makes each 100.
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.at(1), "2 | 100.00 | 10/3/2025");

    // Nothing is typed before accepting, so the plan has to pass the checks just as it was loaded.
    aceptar();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->graceInstalments, 2);
    EXPECT_EQ(accepted->instalmentAmount, Amount("100"));
}

// The plan with its schedule laid out fits the main window's area at 1280x800 with
// every caption whole, the schedule's "Cuota No." among them.
TEST_P(InterestTransparentPlanDialog, ThePlanShowsEveryCaptionWhole)
{
    open();
    type("editfac_cuotas", "10");
    // Fatal, because the captions are worth measuring only with the schedule filled; a message
    // that prevented it is printed.
    ASSERT_EQ(scheduleRows().size(), 10) << prompt.shown.join("|").toStdString();
    // Lets pending layout work finish, so that the sizes measured are the final ones.
    QCoreApplication::processEvents();
    // Compared with an empty list, so that a failure prints the faults found.
    EXPECT_EQ(WindowFitFaults(*dialog, QSize(1280, 720)), QStringList());
}

// Instantiates the suite; without it none of the cases above would run.
QUORBIT_ON_ALL_ENGINES(InterestTransparentPlanDialog);

}  // namespace
