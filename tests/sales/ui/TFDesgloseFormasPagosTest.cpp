/*
 * Drives the payment breakdown dialog as a cashier would, against the sample database, and checks
 * the grid, the messages and the breakdown handed back. The fixture fills the session and the sale
 * document; open() builds a dialog from them, points grid at its table and drops the messages
 * recorded so far, so a test has to change its data before it calls open(). Tests then write into
 * cells and move the cursor, because leaving a cell is what runs its check, while the total is
 * checked when the grid is left or the dialog accepted. Messages collect in prompt.shown and are
 * cleared between steps, so that a comparison sees only what the last step said.
 */
#include "sales/ui/TFDesgloseFormasPagos.h"

#include "sales/PaymentMethods.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Takes the amount as text, so that an expected value is never rounded through a double first.
Money Amount(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample database (company 01, location 01, the cash invoice FC, default
// payment method EF) with the deposit method DP, the bank BP and its account 100;
// the cash invoice FC 5 of 1,000.00 in pesos.
class PaymentDialog : public DatabaseTest {
protected:
    // The base SetUp comes first because the inserts below go through db().
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.LocationPrintType = "FISCAL";
        dm.AttachMainDatabase(db());
        // DP is the method that demands a bank and an account: the Enter test depends on this row
        // and on the bank and account added below.
        db().insert(BaseTable("formas_pago"), {{"cia_codigo", "01"}, {"fpa_codigo", "DP"},
                                               {"fpa_descripcion", "DEPOSITO"}, {"fpa_deposito_transferencia", "D"}});
        db().insert(BaseTable("bancos"), {{"cia_codigo", "01"}, {"ban_codigo", "BP"}, {"ban_descripcion", "POPULAR"}});
        db().insert(BaseTable("bancos_cuentas"), {{"cia_codigo", "01"}, {"ban_codigo", "BP"}, {"cta_numero", "100"},
                                                  {"cta_descripcion", "CORRIENTE"}});
        // With this set on FC, the opening test expects the focus on the amount received rather
        // than in the grid.
        db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "01", "FC"});
        // PaymentTermsOf(doc) is evaluated on every open(), so a test may alter these fields, such
        // as the currency and rate, and open again.
        doc.tdo_codigo = "FC";
        doc.fac_codigo = 5;
        doc.fac_fecha = QDate(2026, 7, 1);
        doc.mon_codigo = "DOP";
        doc.exchangeRate = 1;
    }

    std::unique_ptr<TFDesgloseFormasPagos> open(
        const char* net = "1000", TFDesgloseFormasPagos::Variant variant = TFDesgloseFormasPagos::Variant::Invoice)
    {
        // The dialog has no parent, so the returned unique_ptr is its only owner.
        auto w = std::make_unique<TFDesgloseFormasPagos>(dm, PaymentTermsOf(doc), Amount(net), nullptr, variant);
        w->show();
        w->activateWindow();
        // Qt gives a widget the keyboard focus only in an active window, so without this wait the
        // hasFocus() checks could fail for no fault of the dialog.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        EXPECT_TRUE(w->FormActivate());
        // From here on cell(), type() and cursor() work on this dialog, the last one opened.
        grid = w->findChild<QTableWidget*>("sgDesglose");
        // Messages given while opening are dropped, so an empty prompt.shown in a test speaks only
        // of what came after open().
        prompt.clear();
        return w;
    }

    // Finds the field by its Qt object name; a name that does not match gives null.
    QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QString cell(int r, int c) const
    {
        // A cell that never had an item reads as empty text, the same as one the dialog has
        // emptied.
        const QTableWidgetItem* item = grid->item(r, c);
        return item ? item->text() : QString();
    }
    // Types the text into the cell under the cursor.
    void type(const QString& text)
    {
        // Sets the text directly, with no key events, so the cell's check waits until the cursor
        // leaves it. A blank cell may have no item yet; the table takes ownership of the one
        // created here.
        QTableWidgetItem* item = grid->currentItem();
        if (!item)
            grid->setItem(grid->currentRow(), grid->currentColumn(), item = new QTableWidgetItem);
        item->setText(text);
    }
    void typeAt(int r, int c, const QString& text)
    {
        // Moving the cursor first runs the check of the cell being left. If that check refuses,
        // the cursor stays and the text lands in the refused cell, so a test has to correct a
        // refused cell before typing elsewhere.
        grid->setCurrentCell(r, c);
        type(text);
    }
    void enter() { QTest::keyClick(grid, Qt::Key_Return); }
    // Row first, then column. Expected values cast the column constants to int so that both sides
    // are the same pair type.
    std::pair<int, int> cursor() const { return {grid->currentRow(), grid->currentColumn()}; }

    // Must stay above dm, which is constructed with it: members are built in the order they are
    // declared.
    Session s;
    Tfdatamodulo dm{s, prompt};
    SaleDocument doc;
    // Not owned: it belongs to the dialog last opened and is valid only as long as that dialog
    // lives. Null until open() has run.
    QTableWidget* grid = nullptr;
};

TEST_P(PaymentDialog, OpensWithTheDefaultMethodForTheWholeInvoice)
{
    auto w = open("1234.5");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columnCount(), 12);
    // Hidden columns still carry values; the Enter test reads the bank marker from one of them.
    for (int c : {PayChargePercent, PayItbisPercent, PayBankMarker})
        EXPECT_TRUE(grid->isColumnHidden(c));
    // The proposed row and a second one below it, where the cursor waits for another method.
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cell(0, PayMethod), "EF");
    EXPECT_EQ(cell(0, PayDescription), "EFECTIVO");
    EXPECT_EQ(cell(0, PayAmount), "1,234.50");
    EXPECT_EQ(cell(0, PayCurrency), "DOP");
    EXPECT_EQ(cursor(), std::pair(1, 0));
    EXPECT_EQ(edit(w.get(), "EditMontoFactura")->text(), "1,234.50");
    EXPECT_EQ(edit(w.get(), "editValorPagado")->text(), "1,234.50");
    EXPECT_EQ(edit(w.get(), "EditDevuelta")->text(), "0.00");
    // The document type asks for a breakdown: the cashier starts at the amount received.
    EXPECT_TRUE(edit(w.get(), "editValorPagado")->hasFocus());

    // Accepted as it opens: the row, received = net, no change.
    w->btnAceptarClick();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    const PaymentBreakdown result = w->breakdown();
    // value() gives a default item when the index is out of range, so a missing row fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(result.items.value(0).amount, Amount("1234.50"));
    EXPECT_EQ(result.amountReceived, Amount("1234.50"));
    EXPECT_TRUE(result.change.isZero());
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(PaymentDialog, CellsAreCompletedOrRefusedWhenLeft)
{
    auto w = open();
    // A method typed in lower case: upper case, description, the company currency.
    typeAt(1, PayMethod, "tc");
    // Enter goes one column to the right, from 0 to 1, and so leaves the method cell and runs its
    // completion.
    enter();
    EXPECT_EQ(cursor(), std::pair(1, 1));
    EXPECT_EQ(cell(1, PayMethod), "TC");
    EXPECT_EQ(cell(1, PayDescription), "TARJETA DE CREDITO");
    EXPECT_EQ(cell(1, PayCurrency), "DOP");
    EXPECT_EQ(cell(1, PayRate), "1.00");
    // Typing in the description is ignored.
    QTest::keyClicks(grid, "xyz");
    EXPECT_EQ(cell(1, PayDescription), "TARJETA DE CREDITO");

    // An amount is reformatted.
    typeAt(1, PayAmount, "1500.5");
    grid->setCurrentCell(1, PayCard);
    // The rows now add up to 2,500.50 against an invoice of 1,000.00 and still no message appears:
    // leaving a cell checks that cell alone, not the total.
    EXPECT_EQ(cell(1, PayAmount), "1,500.50");

    // An unknown currency: the lookup's message, then the refusal; the cursor stays.
    typeAt(1, PayCurrency, "XXX");
    grid->setCurrentCell(1, PayBank);
    EXPECT_EQ(cursor(), std::pair(1, int(PayCurrency)));
    EXPECT_EQ(prompt.shown, QStringList({"Moneda no encontrada. Por favor verifique.", "Moneda no encontrada."}));
    // A valid currency has to go back in, or the cursor could not leave and the bank code below
    // would be typed into this cell.
    type("DOP");

    // An unknown bank is emptied and the cursor stays; a known one shows its name.
    prompt.clear();
    typeAt(1, PayBank, "ZZ");
    grid->setCurrentCell(1, PayAccount);
    EXPECT_EQ(cursor(), std::pair(1, int(PayBank)));
    EXPECT_EQ(cell(1, PayBank), "");
    EXPECT_EQ(prompt.shown, QStringList{"Este banco no existe. Por favor, revise y trate nuevamente."});
    // The refusal left the cursor on the bank cell, so this replaces the emptied code in place.
    type("BP");
    grid->setCurrentCell(1, PayAccount);
    EXPECT_EQ(edit(w.get(), "editbanco")->text(), "POPULAR");

    // An unknown method is refused and emptied.
    prompt.clear();
    typeAt(1, PayMethod, "ZZ");
    // The method is checked on any move out of its cell, here a jump to the amount as well as the
    // Enter used above.
    grid->setCurrentCell(1, PayAmount);
    EXPECT_EQ(cursor(), std::pair(1, int(PayMethod)));
    EXPECT_EQ(prompt.shown, QStringList{"Forma de Pago no encontrada. Por favor verifique."});
    EXPECT_EQ(cell(1, PayMethod), "");
}

TEST_P(PaymentDialog, EnterOnTheLastColumnChecksTheRowAndAddsOne)
{
    auto w = open();
    // A deposit needs its bank and account before the row can be left with Enter.
    typeAt(1, PayMethod, "DP");
    // Leaving the method cell is what fills the hidden marker with "banco", the sign that this row
    // needs a bank.
    grid->setCurrentCell(1, PayAmount);
    EXPECT_EQ(cell(1, PayBankMarker), "banco");
    type("200");
    // Selecting the account cell passes over the empty bank without a message; only Enter in the
    // account cell checks the row as a whole.
    grid->setCurrentCell(1, PayAccount);
    enter();
    EXPECT_EQ(prompt.shown, QStringList{"Antes de continuar, debe digitar un banco y una cuenta de banco."});
    EXPECT_EQ(cursor(), std::pair(1, int(PayBank)));
    // A refused row adds nothing: the count stays at 2 until bank and account are both given.
    EXPECT_EQ(grid->rowCount(), 2);

    prompt.clear();
    // Goes into the bank cell, where the refusal has just put the cursor.
    type("BP");
    grid->setCurrentCell(1, PayAccount);
    type("100");
    enter();
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(edit(w.get(), "editcuenta")->text(), "CORRIENTE");
    // The row is complete, so a third one is added, although 1,000 and 200 exceed the invoice: the
    // row check does not look at the total.
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(cursor(), std::pair(2, 0));

    // Enter on a row without an amount names what is missing.
    typeAt(2, PayMethod, "EF");
    // Skips the amount on purpose, so that Enter finds a method without one.
    grid->setCurrentCell(2, PayAccount);
    enter();
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar una Monto."});
    EXPECT_EQ(cursor(), std::pair(2, int(PayAmount)));

    // Ctrl+Delete removes the current row; the rows below move up.
    grid->setCurrentCell(1, PayCard);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    // Of three rows two remain, and the EF typed in row 2 now stands in row 1.
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cell(1, PayMethod), "EF");
    EXPECT_EQ(cursor(), std::pair(1, 0));
}

TEST_P(PaymentDialog, TheBreakdownMustAddUpToTheInvoiceWithinTwentyCents)
{
    auto w = open();
    typeAt(0, PayAmount, "800");
    typeAt(1, PayMethod, "TC");
    typeAt(1, PayAmount, "200.25");
    grid->setCurrentCell(1, PayCard);
    // 800 and 200.25 make 1,000.25, which is 0.25 above the invoice and beyond the 0.20 allowed.
    // The refusal moves the cursor from the card to the amount of the same row.
    EXPECT_FALSE(w->sgDesgloseExit());
    EXPECT_EQ(prompt.shown, QStringList{"El monto Desglosado debe ser igual al Monto de la Factura."});
    EXPECT_EQ(cursor(), std::pair(1, int(PayAmount)));
    // "Aceptar" does not take it either.
    w->btnAceptarClick();
    // A QDialog's result is Rejected until it is accepted, so this shows that the click did not
    // accept it.
    EXPECT_NE(w->result(), QDialog::Accepted);

    prompt.clear();
    // 800 and 200.15 make 1,000.15, within the allowance. The cell is not left first, so the check
    // has to read the text as it stands.
    type("200.15");
    EXPECT_TRUE(w->sgDesgloseExit());
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(PaymentDialog, MovingTheFocusOutOfTheGridChecksTheBreakdownUnlessItGoesToCancel)
{
    auto w = open();
    QLineEdit* received = edit(w.get(), "editValorPagado");
    typeAt(0, PayAmount, "700");
    grid->setCurrentCell(0, PayCard);
    // The dialog opens with the focus on the amount received, and a check on leaving the grid can
    // run only if the grid had the focus before.
    grid->setFocus(Qt::OtherFocusReason);
    // Fatal, because without the focus in the grid the silence expected below would prove nothing.
    ASSERT_TRUE(grid->hasFocus());

    // "Cancelar" is reached without a word.
    w->findChild<QPushButton*>("btnCancelar")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(prompt.shown.isEmpty());

    // Back into the grid with the 700 unchanged, so that the only difference from the silent move
    // is where the focus goes next.
    grid->setFocus(Qt::OtherFocusReason);
    received->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(prompt.shown, QStringList{"El monto Desglosado debe ser igual al Monto de la Factura."});
    // The refusal takes the focus back from the field and also moves the cursor from the card to
    // the amount, which is why type() below corrects the right cell.
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(cursor(), std::pair(0, int(PayAmount)));

    prompt.clear();
    type("1000");
    received->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_TRUE(received->hasFocus());
}

TEST_P(PaymentDialog, TheAmountReceivedGivesTheChangeAndAcceptIsRefusedWhileIncomplete)
{
    auto w = open();
    QLineEdit* received = edit(w.get(), "editValorPagado");
    received->setText("900");
    // 900 is less than the 1,000 due. A received amount of 0, tried next through "Aceptar", has a
    // message of its own.
    EXPECT_FALSE(w->editValorPagadoExit());
    EXPECT_EQ(prompt.shown, QStringList{"El valor pagado no puede ser menor que el monto de la factura."});
    prompt.clear();
    received->setText("0");
    w->btnAceptarClick();
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar un valor pagado."});
    EXPECT_NE(w->result(), QDialog::Accepted);

    prompt.clear();
    received->setText("1500");
    // Return in the field has the same effect as leaving it: the text is reformatted and the
    // change worked out, 1,500 less 1,000 being 500.
    QTest::keyClick(received, Qt::Key_Return);
    EXPECT_EQ(received->text(), "1,500.00");
    EXPECT_EQ(edit(w.get(), "EditDevuelta")->text(), "500.00");

    // A row with an amount and no method.
    prompt.clear();
    // 600 and 400 add up to the invoice exactly, so only the missing method can cause the refusals
    // that follow.
    typeAt(0, PayAmount, "600");
    typeAt(1, PayAmount, "400");
    w->btnAceptarClick();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Revise la forma de pago digitada."});
    EXPECT_NE(w->result(), QDialog::Accepted);
    prompt.clear();
    // The same faulty row is refused from the received field too, with a different text from that
    // of "Aceptar".
    EXPECT_FALSE(w->editValorPagadoExit());
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Por favor, revise la forma de pago y el monto antes de continuar."});

    prompt.clear();
    typeAt(1, PayMethod, "TC");
    // The cursor is still in the method cell, so accepting has to take a code whose cell was never
    // left.
    w->btnAceptarClick();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    const PaymentBreakdown result = w->breakdown();
    EXPECT_EQ(result.items.value(1).fpa_codigo, "TC");
    EXPECT_EQ(result.items.value(1).amount, Amount("400"));
    EXPECT_EQ(result.amountReceived, Amount("1500"));
    // The change still comes from the 1,500 received earlier; splitting the rows does not affect
    // it.
    EXPECT_EQ(result.change, Amount("500"));
}

TEST_P(PaymentDialog, RunGivesNothingWhenCancelledAndTheRowsWhenAccepted)
{
    auto clickLater = [](const char* button) {
        // Run returns only once the dialog is closed, so the click is queued beforehand and fires
        // in the event loop that Run starts. The captured pointer stays valid because the callers
        // pass string literals.
        QTimer::singleShot(0, [button] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* b = top->findChild<QPushButton*>(QString::fromLatin1(button)); b && top->isVisible())
                    b->click();
        });
    };
    clickLater("btnCancelar");
    // Cancelling gives an empty optional rather than a breakdown without rows.
    EXPECT_FALSE(TFDesgloseFormasPagos::Run(dm, PaymentTermsOf(doc), Amount("1000")).has_value());

    clickLater("btnAceptar");
    const std::optional<PaymentBreakdown> accepted =
        TFDesgloseFormasPagos::Run(dm, PaymentTermsOf(doc), Amount("1000"));
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->items.value(0).fpa_codigo, "EF");
    EXPECT_EQ(accepted->amountReceived, Amount("1000"));
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(PaymentDialog, ASavedInvoiceShowsItsPayments)
{
    // The payment of the invoice being opened, FC 5. Its method is stored in lower case and is
    // expected in upper case in the grid.
    db().insert(BaseTable("facturas_formas_pago"),
                {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 5}, {"fpa_item", 1},
                 {"fpa_codigo", "tc"}, {"fpa_monto", 1000}, {"fpa_numero_tarjeta", "4111"},
                 {"fpa_numero_aprobacion", "A1"}, {"fpa_estado", "P"}, {"mon_codigo", "DOP"}, {"mon_tasa", 1}});
    // A payment of another invoice, FC 7, on the same card number; its approval B2 is the one
    // refused further down. Both rows have to be stored before open() reads them.
    db().insert(BaseTable("facturas_formas_pago"),
                {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 7}, {"fpa_item", 1},
                 {"fpa_codigo", "TC"}, {"fpa_monto", 50}, {"fpa_numero_tarjeta", "4111"},
                 {"fpa_numero_aprobacion", "B2"}, {"fpa_estado", "P"}, {"mon_codigo", "DOP"}, {"mon_tasa", 1}});
    auto w = open();
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cell(0, PayMethod), "TC");
    EXPECT_EQ(cell(0, PayCard), "4111");
    EXPECT_EQ(cell(0, PayAmount), "1,000.00");
    // Its own approval number is accepted again.
    grid->setCurrentCell(0, PayApproval);
    grid->setCurrentCell(0, PayCurrency);
    EXPECT_EQ(cursor(), std::pair(0, int(PayCurrency)));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();

    // The approval of another invoice is refused; the cursor stays on it.
    typeAt(0, PayApproval, "B2");
    // B2 is held by FC 7 and not by the open FC 5, which separates this from the A1 accepted
    // above. The message names the holder by type and number.
    grid->setCurrentCell(0, PayCurrency);
    EXPECT_EQ(cursor(), std::pair(0, int(PayApproval)));
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Esta aprobacion ya existe para la siguiente transacción: FC-7"});
}

// The card column keeps the last four digits of what was typed; the approval check
// compares the number kept.
TEST_P(PaymentDialog, CardNumbersAreKeptAsTheirLastFourDigits)
{
    // Stored as the four digits 4111, so it can match a longer number only after that number has
    // been shortened.
    db().insert(BaseTable("facturas_formas_pago"),
                {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 7}, {"fpa_item", 1},
                 {"fpa_codigo", "TC"}, {"fpa_monto", 50}, {"fpa_numero_tarjeta", "4111"},
                 {"fpa_numero_aprobacion", "B2"}, {"fpa_estado", "P"}, {"mon_codigo", "DOP"}, {"mon_tasa", 1}});
    auto w = open();
    // 600 and 400 cover the invoice, which keeps the total from blocking the acceptance at the
    // end.
    typeAt(0, PayAmount, "600");
    typeAt(1, PayMethod, "TC");
    typeAt(1, PayAmount, "400");
    typeAt(1, PayCard, "4000123412344111");
    // Leaving the card cell shortens 4000123412344111 to 4111, and it has to happen before the
    // approval is checked against that number.
    grid->setCurrentCell(1, PayApproval);
    EXPECT_EQ(cell(1, PayCard), "4111");
    // Another invoice's approval on the same card is refused, naming it.
    type("B2");
    grid->setCurrentCell(1, PayCurrency);
    EXPECT_EQ(cursor(), std::pair(1, int(PayApproval)));
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Esta aprobacion ya existe para la siguiente transacción: FC-7"});

    prompt.clear();
    // Replaces the refused approval; otherwise the cursor could not go back to the card.
    type("C3");
    // A number typed again without leaving the cell is handed back kept too.
    typeAt(1, PayCard, "5500 0000 0000 0004");
    // The card cell is still current, so the shortening done on leaving has not run and accepting
    // has to do it.
    w->btnAceptarClick();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();
    ASSERT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->breakdown().items.value(1).cardNumber, "0004");
}

// The dialog of the screen whose prices carry the interest: its captions, and a
// breakdown that counts only the rows naming a method.
TEST_P(PaymentDialog, TheInterestTransparentVariant)
{
    const auto ti = TFDesgloseFormasPagos::Variant::InterestTransparent;
    struct Case {
        const char* method;
        const char* amount;
        bool passes;
    };
    // With 800 in the first row the totals are 1,000.20, 1,000.21 and 999.80: a difference of
    // exactly 0.20 passes either way and 0.21 does not. The row without a method is not counted,
    // which leaves 800, or 200 short.
    const Case cases[] = {
        {"TC", "200.20", true},
        {"TC", "200.21", false},
        {"TC", "199.80", true},
        {"", "200", false},  // counted by the invoice screen's dialog, not here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.amount);
        // A new dialog for each case, closed at the end of the pass, so nothing typed in one case
        // reaches the next.
        auto w = open("1000", ti);
        EXPECT_EQ(w->objectName(), "FDesgloseFormasPagosTI");
        EXPECT_EQ(w->windowTitle(), "Desglose Formas de Pago-TI");
        typeAt(0, PayAmount, "800");
        typeAt(1, PayAmount, c.amount);
        // An empty code leaves the method cell untouched instead of typing a blank into it.
        if (*c.method)
            typeAt(1, PayMethod, c.method);
        grid->setCurrentCell(1, PayCard);
        EXPECT_EQ(w->sgDesgloseExit(), c.passes);
        EXPECT_EQ(prompt.shown, c.passes ? QStringList()
                                         : QStringList{"El monto Desglosado debe ser igual al Monto de la Factura."});
    }

    // The change of a received amount above the invoice's.
    prompt.clear();
    auto w = open("1000", ti);
    QLineEdit* received = edit(w.get(), "editValorPagado");
    // The second amount equals the invoice and must bring the change back from 50.00 to 0.00,
    // which shows that it is worked out anew each time.
    for (const auto& [typed, change] : {std::pair("1050", "50.00"), std::pair("1000", "0.00")}) {
        received->setText(typed);
        EXPECT_TRUE(w->editValorPagadoExit());
        EXPECT_EQ(edit(w.get(), "EditDevuelta")->text(), change);
    }
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();

    // A sale in another currency proposes the total at the screen's rate.
    doc.mon_codigo = "USD";
    // The 5,000 handed to open() is in pesos; at a rate of 50 the proposed row is 5,000 / 50 =
    // 100.00 dollars.
    doc.exchangeRate = 50;
    // The new dialog is built, and grid pointed at it, before the assignment destroys the previous
    // one.
    w = open("5000", ti);
    EXPECT_EQ(cell(0, PayMethod), "EF");
    EXPECT_EQ(cell(0, PayAmount), "100.00");
    EXPECT_EQ(cell(0, PayCurrency), "USD");
}

// TEST_P cases run only once the suite is instantiated, which this line does.
QUORBIT_ON_ALL_ENGINES(PaymentDialog);

}  // namespace
