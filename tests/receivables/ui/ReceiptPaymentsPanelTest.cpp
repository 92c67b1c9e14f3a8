/*
 * Drives the payment breakdown of a receipt on screen: a receipt is opened in the panel, its grid
 * cells are typed, and the lines go back to the host window when accepted. Cells are completed or
 * refused as the cursor leaves them, the total is compared with the receipt when the grid is left
 * or Aceptar is pressed, and the amount received gives the change. The host widget owns the panel,
 * and open has to come before a test touches the rows.
 */
#include "receivables/ui/ReceiptPaymentsPanel.h"

#include "platform/ui/RuleGrid.h"
#include "receivables/ReceiptPayments.h"
#include "receivables/ReceiptPaymentsFixture.h"
#include "session/DataModule.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The panel placed in a receipt window for a new receipt "RI" of 100.00 in pesos.
class PaymentsPanel : public ReceiptPaymentsTest {
protected:
    void SetUp() override
    {
        ReceiptPaymentsTest::SetUp();
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        host = std::make_unique<QWidget>();
        panel = new ReceiptPaymentsPanel(dm, host.get());
        // The lines are copied when the signal arrives, so a test sees what a receipt window would
        // get; the counter shows that a refused Aceptar sends nothing.
        QObject::connect(panel, &ReceiptPaymentsPanel::aceptarClicked, [this] {
            ++accepted;
            saved = panel->lines();
        });
        QObject::connect(panel, &ReceiptPaymentsPanel::cancelled, [this] { ++cancelled; });
        grid = panel->grid();
        host->resize(900, 400);
        host->show();
        // Several tests assert focus, which Qt reports only for a widget in the active window.
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        // No number is set, so open starts it as a new receipt; the saved-receipt test sets number
        // 4 first.
        receipt.tdo_codigo = "RI";
        receipt.cxc_fecha = QDate(2025, 3, 1);
        receipt.mon_codigo = "DOP";
        receipt.mon_tasa = 1;
        receipt.net = M("100");
    }

    void TearDown() override
    {
        // Deletes the child panel while the database and the data module still exist; the panel
        // and grid pointers are not usable afterwards.
        host.reset();
        ReceiptPaymentsTest::TearDown();
    }

    Tfdatamodulo& dmRef() { return dm; }
    QLineEdit* edit(const char* name) { return panel->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QString cell(int r, int c) const { return grid->cell(r, c); }
    // gotoCell runs the check of the cell being left, while the new text waits for the next move
    // or Enter. A refused move is not reported here, so the cell left must be one that passes.
    void typeAt(int r, int c, const QString& text)
    {
        grid->gotoCell(r, c);
        grid->setCell(r, c, text);
    }
    void enter() { QTest::keyClick(grid, Qt::Key_Return); }
    std::pair<int, int> cursor() const { return {grid->currentRow(), grid->currentColumn()}; }

    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<QWidget> host;
    ReceiptPaymentsPanel* panel = nullptr;
    RuleGrid* grid = nullptr;
    Receipt receipt;
    int accepted = 0;
    int cancelled = 0;
    QList<ReceiptPaymentLine> saved;
};

TEST_P(PaymentsPanel, HiddenUntilOpenedThenFilledWithTheDefaultMethod)
{
    EXPECT_EQ(panel->objectName(), "pnlformas_pago");
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(panel->open(receipt));
    EXPECT_TRUE(panel->isVisible());
    ASSERT_EQ(grid->columnCount(), 16);
    QStringList captions;
    for (int c = 0; c < 9; ++c)
        captions << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(captions, QStringList({"Codigo", "Descripcion", "Monto", "Moneda", "Tasa", "No. Tarjeta", "Aprobacion",
                                     "Banco", "Cuenta de banco"}));
    // Columns 9 to 15 are hidden but still hold data of the row, such as the charge of 5 read in
    // the next test.
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(grid->isColumnHidden(c), c >= 9) << c;
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cell(0, RpMethod), "EF");
    EXPECT_EQ(cell(0, RpDescription), "EFECTIVO");
    EXPECT_EQ(cell(0, RpAmount), "100.00");
    EXPECT_EQ(cell(0, RpCurrency), "DOP");
    EXPECT_EQ(cell(0, RpRate), "1.00");
    EXPECT_EQ(cell(1, RpMethod), "");
    EXPECT_EQ(edit("editMontoFactura")->text(), "100.00");
    EXPECT_EQ(edit("editValorPagado")->text(), "100.00");
    // With cash for the whole 100.00 in place, only the received amount is left to type; a saved
    // receipt starts in the grid instead.
    EXPECT_TRUE(edit("editValorPagado")->hasFocus());
    EXPECT_TRUE(edit("editMontoFactura")->isReadOnly());
    EXPECT_TRUE(edit("editDevuelta")->isReadOnly());
    EXPECT_EQ(panel->findChild<QPushButton*>("btnAceptar")->text(), "Aceptar");
    EXPECT_EQ(panel->findChild<QPushButton*>("btn1")->text(), "Cancelar");
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(PaymentsPanel, CellsAreCompletedOrRefusedWhenLeft)
{
    ASSERT_TRUE(panel->open(receipt));
    grid->setFocus();
    // Enter leaves the method cell, and its check turns tc into TC and fills description, charge
    // and amount. Row 0 keeps its own 100.00 meanwhile, as the total is not compared cell by cell.
    typeAt(1, RpMethod, "tc");
    enter();
    EXPECT_EQ(cursor(), std::pair(1, 1));
    EXPECT_EQ(cell(1, RpMethod), "TC");
    EXPECT_EQ(cell(1, RpDescription), "TARJETA");
    EXPECT_EQ(cell(1, RpAmount), "100.00");
    EXPECT_EQ(cell(1, RpCharge), "5");
    // Typing in the description is discarded.
    QTest::keyClicks(grid, "xyz");
    EXPECT_EQ(cell(1, RpDescription), "TARJETA");

    // A card number is shown by its last four digits only.
    typeAt(1, RpCardOrCheque, "4111111111111111");
    grid->gotoCell(1, RpApproval);
    EXPECT_EQ(cell(1, RpCardOrCheque), "************1111");

    // A cheque number with letters keeps the cursor in the cell.
    typeAt(1, RpCardOrCheque, "12A");
    EXPECT_FALSE(grid->gotoCell(1, RpApproval));
    EXPECT_EQ(cursor(), std::pair(1, int(RpCardOrCheque)));
    EXPECT_TRUE(prompt.contains("El número de cheque o de lote solo puede contener dígitos."));

    // A second line of cash is refused.
    prompt.clear();
    // The letters go first, so the number cell has nothing to refuse when the cursor returns to
    // the method. Row 0 already has EF from open.
    typeAt(1, RpCardOrCheque, "");
    typeAt(1, RpMethod, "EF");
    EXPECT_FALSE(grid->gotoCell(1, RpAmount));
    EXPECT_EQ(cursor(), std::pair(1, 0));
    EXPECT_TRUE(prompt.contains("STOP!!! Esta forma de pago ya está en el desglose."));
}

TEST_P(PaymentsPanel, EnterOnTheAccountChecksTheRowThenOpensTheNext)
{
    ASSERT_TRUE(panel->open(receipt));
    grid->setFocus();
    typeAt(1, RpMethod, "DP");
    // Leaving the method cell makes the row a DP line, which needs a bank and an account. With
    // both empty, Enter sends the cursor to the bank, not back to the account.
    grid->gotoCell(1, RpAmount);
    typeAt(1, RpBankAccount, "");
    enter();
    EXPECT_TRUE(prompt.contains("Antes de continuar, debe digitar un banco y una cuenta de banco."));
    EXPECT_EQ(cursor(), std::pair(1, int(RpBank)));
    prompt.clear();
    typeAt(1, RpBank, "B1");
    grid->gotoCell(1, RpBankAccount);
    EXPECT_EQ(edit("editbanco")->text(), "BANCO UNO");
    grid->setCell(1, RpBankAccount, "123");
    // The account is the last visible column, so Enter finishes the row: bank and account now
    // pass, and a blank row 2 opens.
    enter();
    EXPECT_EQ(edit("editcuenta")->text(), "CUENTA CORRIENTE");
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(cursor(), std::pair(2, 0));
    EXPECT_TRUE(prompt.shown.isEmpty());

    // Ctrl+Delete removes the row under the cursor.
    grid->moveCursor(1, RpAmount);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cell(1, RpMethod), "");
    EXPECT_EQ(cursor(), std::pair(1, 0));
}

TEST_P(PaymentsPanel, AClickSetsTheLookupFieldAndShowsTheRowsBank)
{
    ASSERT_TRUE(panel->open(receipt));
    grid->setCell(0, RpBank, "B1");
    grid->setCell(0, RpBankAccount, "123");
    for (const auto& [column, field] : {std::pair{0, "FPA_CODIGO"}, std::pair{3, "MON_CODIGO"},
                                        std::pair{7, "BAN_CODIGO"}, std::pair{8, "CTA_NUMERO"}}) {
        // Emptied on each turn, so the field found was set by this click and not left by the
        // column before.
        s.SearchFieldOfGrid.clear();
        panel->sgDesgloseClick(0, column);
        EXPECT_EQ(s.SearchFieldOfGrid, field);
    }
    EXPECT_EQ(s.SearchBankCode, "B1");
    EXPECT_EQ(edit("editbanco")->text(), "BANCO UNO");
    EXPECT_EQ(edit("editcuenta")->text(), "CUENTA CORRIENTE");
}

TEST_P(PaymentsPanel, LeavingTheGridChecksTheTotalAndFillsReceived)
{
    ASSERT_TRUE(panel->open(receipt));
    // 60.00 + 40.25 = 100.25 is 0.25 over and refused; 60.00 + 40.15 = 100.15 passes, so a small
    // difference is tolerated. The received box then takes the total of the lines, 100.15, not the
    // receipt's 100.00.
    grid->setCell(0, RpAmount, "60.00");
    grid->setCell(1, RpMethod, "TC");
    grid->setCell(1, RpAmount, "40.25");
    grid->moveCursor(1, RpMethod);
    EXPECT_FALSE(panel->sgDesgloseExit());
    EXPECT_EQ(prompt.shown, QStringList{"El monto Desglosado debe ser igual al Monto de la Factura."});
    EXPECT_EQ(cursor(), std::pair(1, int(RpAmount)));
    grid->setCell(1, RpAmount, "40.15");
    EXPECT_TRUE(panel->sgDesgloseExit());
    EXPECT_EQ(edit("editValorPagado")->text(), "100.15");
    EXPECT_TRUE(edit("editValorPagado")->hasFocus());
}

TEST_P(PaymentsPanel, ReceivedBelowTheTotalIsRefusedAndAboveGivesTheChange)
{
    ASSERT_TRUE(panel->open(receipt));
    // The exit is called directly to read its result: 90 is below 100 and leaves the change empty,
    // 150 gives 150 - 100 = 50.00.
    edit("editValorPagado")->setText("90");
    EXPECT_FALSE(panel->editValorPagadoExit());
    EXPECT_EQ(prompt.shown, QStringList{"El monto recibido no puede ser menor que el monto de la factura."});
    EXPECT_EQ(edit("editDevuelta")->text(), "");
    edit("editValorPagado")->setText("150");
    EXPECT_TRUE(panel->editValorPagadoExit());
    EXPECT_EQ(edit("editValorPagado")->text(), "150.00");
    EXPECT_EQ(edit("editDevuelta")->text(), "50.00");
}

TEST_P(PaymentsPanel, AceptarHandsTheLinesToTheWindowOnlyWhenTheyBalance)
{
    ASSERT_TRUE(panel->open(receipt));
    grid->setCell(0, RpAmount, "70.00");
    grid->moveCursor(1, RpMethod);
    // click() moves no focus, so no exit runs: Aceptar itself has to find that 70.00 is not 100.00
    // and hold back the signal.
    panel->findChild<QPushButton*>("btnAceptar")->click();
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(prompt.contains("El monto Desglosado debe ser igual al Monto de la Factura."));

    grid->setCell(0, RpAmount, "100.00");
    edit("editValorPagado")->setText("120");
    panel->findChild<QPushButton*>("btnAceptar")->click();
    EXPECT_EQ(accepted, 1);
    // The blank last row is handed over too, so the receiver must expect it; IsBlankPaymentLine
    // tells it apart.
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].fpa_codigo, "EF");
    EXPECT_EQ(saved[0].amount, M("100"));
    EXPECT_TRUE(IsBlankPaymentLine(saved[1]));
    EXPECT_EQ(panel->change(), M("20"));
}

TEST_P(PaymentsPanel, CancelarAndEscHideThePanel)
{
    ASSERT_TRUE(panel->open(receipt));
    panel->findChild<QPushButton*>("btn1")->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(cancelled, 1);
    // The panel opens again after a cancel, and the button and Esc each send the signal once
    // without handing over lines.
    ASSERT_TRUE(panel->open(receipt));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(accepted, 0);
}

// A saved receipt opens with its stored rows, a card by its last four digits.
TEST_P(PaymentsPanel, ASavedReceiptOpensWithItsStoredRows)
{
    // This row stores four digits of the card. The grid puts twelve asterisks before them and
    // lines() takes them off again, so the window gets 4321 and not the mask.
    db().insert(BaseTable("transacciones_cxc_formas_pago"),
                Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "RI"}, {"cxc_codigo", 4},
                    {"fpa_item", 1}, {"fpa_codigo", "TC"}, {"fpa_monto", 100.0}, {"mon_codigo", "DOP"},
                    {"mon_tasa", 1.0}, {"fpa_numero_tarjeta", "4321"}, {"fpa_estado", "P"}});
    receipt.cxc_codigo = "4";
    ASSERT_TRUE(panel->open(receipt));
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cell(0, RpMethod), "TC");
    EXPECT_EQ(cell(0, RpCardOrCheque), "************4321");
    EXPECT_TRUE(grid->hasFocus());
    const QList<ReceiptPaymentLine> lines = panel->lines();
    EXPECT_TRUE(lines[0].isCard);
    EXPECT_EQ(lines[0].cardOrCheque, "4321");
}

QUORBIT_ON_ALL_ENGINES(PaymentsPanel);

}  // namespace
