#include "receivables/ui/TFProTransaccionesFixture.h"

#include "output/ui/TFrameSolicitudReImpresion.h"
#include "receivables/ui/TFrameFacturasporCliente.h"

#include <QApplication>
#include <QPalette>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// An income receipt of customer C1 typed up to its customer: the pending list shows
// FC-100's two instalments and "Monto a Pagar" their overdue 200.00.
class ReceiptWindowGrid : public ReceiptWindowTest {
protected:
    void startIncomeReceipt(const QString& customer = "C1")
    {
        open();
        type("edittdo_codigo", "RI");
        type("editclt_codigo", customer);
    }

    // Types the text into the cell and leaves it for the next column, as the user does.
    bool typeCell(int r, int c, const QString& text)
    {
        grid()->moveCursor(r, c);
        grid()->setFocus();
        grid()->setCell(r, c, text);
        return grid()->gotoCell(r, c + 1);
    }

    void doubleClickPending(int listRow)
    {
        QTableWidget* list = pendingList();
        const QPoint at = list->visualRect(list->model()->index(listRow, 0)).center();
        // The press that a double-click starts with, then the double-click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    QStringList pendingRow(int r)
    {
        QStringList out;
        for (int c = 0; c < 11; ++c)
            out << (pendingList()->item(r, c) ? pendingList()->item(r, c)->text() : QString());
        return out;
    }
};

TEST_P(ReceiptWindowGrid, TheCustomerExitListsThePendingInstalmentsAndTheOverdueAmountInRed)
{
    startIncomeReceipt();
    EXPECT_TRUE(pendingList()->isVisible());
    ASSERT_EQ(pendingList()->rowCount(), 3);
    EXPECT_EQ(pendingRow(0), (QStringList{"FC", "100", "01", "10/01/2025", "100.00", "0.00", "", "", "", "0.00",
                                          "100.00"}));
    EXPECT_EQ(pendingRow(2), (QStringList{"", "", "", "", "200.00", "0.00", "", "", "", "0.00", "200.00"}));
    EXPECT_EQ(edit("editmonto")->text(), "200.00");
    EXPECT_EQ(edit("editmonto")->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_FALSE(window->findChild<TFrameFacturasporCliente*>()->isVisible()) << "one invoice is listed alone";
}

TEST_P(ReceiptWindowGrid, TheOverdueAmountCountsALineDueOnTheReceiptDate)
{
    const QDate today = db().serverDate();
    receivable({.number = 100, .item = 3, .pag = "03", .balance = "50", .due = today});
    receivable({.number = 100, .item = 4, .pag = "04", .balance = "30", .due = today.addDays(1)});
    startIncomeReceipt();
    EXPECT_EQ(pendingList()->rowCount(), 5);
    EXPECT_EQ(edit("editmonto")->text(), "250.00");
}

TEST_P(ReceiptWindowGrid, ACustomerWhoOwesNothingShowsNothingOverdueInGreen)
{
    open();
    type("edittdo_codigo", "RI");
    prompt.clear();
    type("editclt_codigo", "C2");
    EXPECT_EQ(prompt.shown, QStringList{"No existen documentos pendientes."});
    EXPECT_EQ(edit("editmonto")->text(), "0.00");
    EXPECT_NE(edit("editmonto")->palette().color(QPalette::Text), QColor(Qt::red));
}

// With more than one open invoice "Por factura" asks which one; its "Aceptar" lists
// that invoice's instalments only.
TEST_P(ReceiptWindowGrid, PorFacturaWithTwoInvoicesAsksForOne)
{
    receivable({.number = 101, .pag = "01", .balance = "40"});
    startIncomeReceipt();
    auto* frame = window->findChild<TFrameFacturasporCliente*>();
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(pendingList()->rowCount(), 0);
    auto* invoices = frame->findChild<QTableWidget*>("DBGrid1");
    invoices->setCurrentCell(1, 0);
    frame->findChild<QPushButton*>("buttonAceptar")->click();
    ASSERT_EQ(pendingList()->rowCount(), 2);
    EXPECT_EQ(pendingRow(0).mid(0, 5), (QStringList{"FC", "101", "01", "10/01/2025", "40.00"}));
}

// "Por factura" with two and three open invoices, each picked in turn: the frame's
// "Aceptar" takes the row picked even when it takes the cursor out of "Cliente", the
// cursor goes on to the next field and the frame stays away while the customer stays
// the same; another customer is listed again, and the receipt saves on the invoice
// picked.
TEST_P(ReceiptWindowGrid, PorFacturaTakesTheInvoicePickedAndMovesOn)
{
    struct Case {
        int invoices;
        int picked;         // the row picked in the frame
        qint64 number;      // its invoice
        int instalments;    // its open instalments
    };
    const Case cases[] = {
        {2, 0, 100, 2}, {2, 1, 101, 1}, {3, 0, 100, 2}, {3, 1, 101, 1}, {3, 2, 102, 1},
    };
    receivable({.number = 101, .pag = "01", .balance = "40"});
    receivable({.number = 200, .pag = "01", .balance = "30", .customer = "C2"});
    receivable({.number = 201, .pag = "01", .balance = "20", .customer = "C2"});
    bool third = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 invoices, row %2").arg(c.invoices).arg(c.picked).toStdString());
        if (c.invoices == 3 && !third) {
            receivable({.number = 102, .pag = "01", .balance = "60"});
            third = true;
        }
        // The frame's list shown for the customer: its invoice numbers.
        const auto listed = [this] {
            auto* invoices = window->findChild<TFrameFacturasporCliente*>()->findChild<QTableWidget*>("DBGrid1");
            QStringList numbers;
            for (int r = 0; r < invoices->rowCount(); ++r)
                numbers << invoices->item(r, 3)->text();
            return numbers;
        };
        // A click on the row, then the cursor back in "Cliente" and a click on "Aceptar",
        // which takes the cursor out of "Cliente".
        const auto pick = [this](int row) {
            auto* frame = window->findChild<TFrameFacturasporCliente*>();
            auto* invoices = frame->findChild<QTableWidget*>("DBGrid1");
            QTest::mouseClick(invoices->viewport(), Qt::LeftButton, {},
                              invoices->visualRect(invoices->model()->index(row, 0)).center());
            edit("editclt_codigo")->setFocus();
            QTest::mouseClick(frame->findChild<QPushButton*>("buttonAceptar"), Qt::LeftButton);
        };
        // The pending list holds the instalments of that invoice alone, and their total.
        const auto onlyPicked = [&] {
            ASSERT_EQ(pendingList()->rowCount(), c.instalments + 1);
            for (int r = 0; r < c.instalments; ++r)
                EXPECT_EQ(pendingRow(r).mid(0, 2), (QStringList{"FC", QString::number(c.number)}));
        };
        const auto frame = [this] { return window->findChild<TFrameFacturasporCliente*>(); };

        startIncomeReceipt();
        ASSERT_TRUE(frame()->isVisible());
        EXPECT_EQ(listed().size(), c.invoices);
        pick(c.picked);
        EXPECT_FALSE(frame()->isVisible());
        onlyPicked();
        EXPECT_EQ(QApplication::focusWidget(), edit("editcob_codigo"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(frame()->isVisible());
        // Through "Cliente" again with the same customer: the invoice stays chosen.
        type("editclt_codigo", "C1");
        EXPECT_FALSE(frame()->isVisible());
        onlyPicked();

        type("editclt_codigo", "C2");
        ASSERT_TRUE(frame()->isVisible());
        EXPECT_EQ(listed(), (QStringList{"200", "201"}));
        type("editclt_codigo", "C1");
        ASSERT_TRUE(frame()->isVisible());
        EXPECT_EQ(listed().size(), c.invoices);
        pick(c.picked);
        onlyPicked();

        prompt.clear();
        type("editmonto", "10");
        QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
        EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
        const qint64 receipt = edit("editcxc_codigo")->text().toLongLong();
        const QList<Row> lines = db().rows("SELECT cxc_codigo_referencia FROM transacciones_cxc_detalle "
                                           "WHERE tdo_codigo = ? AND cxc_codigo = ?",
                                           {"RI", receipt});
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].integer("cxc_codigo_referencia"), c.number);
        // The receipt is set aside so that the customer may be paid again.
        db().execute("DELETE FROM transacciones_cxc_detalle WHERE tdo_codigo = ?", {"RI"});
        db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo = ?", {"RI"});
    }
}

TEST_P(ReceiptWindowGrid, ChangingTheCustomerIsRefusedOnceLinesExistAndAcceptedAfterLimpiar)
{
    startIncomeReceipt();
    doubleClickPending(0);
    ASSERT_EQ(grid()->cell(0, 0), "FC");
    prompt.clear();
    type("editclt_codigo", "C2");
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Antes de cambiar el cliente, debe limpiar esta pantalla."});
    EXPECT_EQ(grid()->cell(0, 0), "FC");

    QTest::mouseClick(button("btnLimpiar"), Qt::LeftButton);
    EXPECT_EQ(grid()->cell(0, 0), "");
    EXPECT_EQ(edit("editcaj_codigo")->text(), "01");
    type("edittdo_codigo", "RI");
    prompt.clear();
    type("editclt_codigo", "C2");
    EXPECT_EQ(edit("editclt_nombre")->text(), "CLIENTE DOS");
    EXPECT_FALSE(prompt.contains("debe limpiar"));
}

struct AmountCase {
    const char* name;
    const char* typed;
    bool lineTyped;  // a line is in the grid before
    QStringList messages;
    int rows;
    const char* applied;
    const char* pending;
};

// "Monto a Pagar": 0 distributes nothing, an excess stays in "Pendiente Aplicar" and
// lines already typed are not overwritten.
TEST_P(ReceiptWindowGrid, TheAmountToPayIsDistributedOnlyOverAnEmptyGrid)
{
    const AmountCase cases[] = {
        {"nothing", "0", false, {}, 1, "", ""},
        {"excess", "500", false, {}, 3, "200.00", "300.00"},
        {"lines typed", "150", true,
         {"No se puede distribuir el monto debido a que el detalle no está en blanco."}, 2, "", ""},
    };
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(c.name);
        startIncomeReceipt();
        if (c.lineTyped)
            putLine(0, {"FC", "100", "02"});
        prompt.clear();
        type("editmonto", c.typed);
        EXPECT_EQ(prompt.shown, c.messages);
        EXPECT_EQ(grid()->rowCount(), c.rows);
        EXPECT_EQ(grid()->cell(0, 2), c.lineTyped ? "02" : c.rows > 1 ? "01" : "");
        EXPECT_EQ(edit("editaplicado")->text(), c.applied);
        EXPECT_EQ(edit("editpendienteaplicar")->text(), c.pending);
    }
}

// A double-click takes an instalment whole; the second instalment of a document is
// not taken before the first.
TEST_P(ReceiptWindowGrid, DoubleClickTakesAPendingLineInInstalmentOrder)
{
    startIncomeReceipt();
    prompt.clear();
    doubleClickPending(1);
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Antes debe seleccionar el pago anterior."});
    EXPECT_EQ(grid()->cell(0, 0), "");

    doubleClickPending(0);
    EXPECT_EQ(row(0), (QStringList{"FC", "100", "01", "10/01/2025", "100.00", "0.00", "0.00", "0.00", "0.00",
                                   "100.00", ""}));
    EXPECT_TRUE(pendingList()->isHidden());
    EXPECT_EQ(grid()->currentColumn(), 1);

    // Listed again, the applied instalment is gone; the totals line is no instalment.
    QTest::mouseClick(button("btnbalance"), Qt::LeftButton);
    ASSERT_EQ(pendingList()->rowCount(), 2) << "instalment 01 is applied in full";
    EXPECT_EQ(pendingRow(0)[2], "02");
    prompt.clear();
    doubleClickPending(1);
    EXPECT_EQ(prompt.shown, QStringList{});
    EXPECT_EQ(grid()->cell(0, 2), "01");
    EXPECT_TRUE(pendingList()->isVisible());
}

// A typed amount that is no number refuses the line the double-click takes, inside the
// click's action: its message, the cursor in its box, the grid as it was.
TEST_P(ReceiptWindowGrid, DoubleClickWithATypoInABoxTakesNothing)
{
    startIncomeReceipt();
    for (const char* typed : {"1.500.00", "1,0"}) {
        SCOPED_TRACE(typed);
        // The text is in the box and the cursor on the list (leaving the box or the grid
        // reads it on the way: their own exits refuse it there).
        edit("editmonto")->setText(QString::fromLatin1(typed));
        pendingList()->setCurrentCell(0, 0);
        prompt.clear();
        window->sgBalanceDblClick();
        EXPECT_EQ(prompt.shown, QStringList{QStringLiteral("'%1' no es un número válido.").arg(typed)});
        EXPECT_EQ(grid()->cell(0, 0), "");
        EXPECT_EQ(QApplication::focusWidget(), edit("editmonto"));
    }
}

TEST_P(ReceiptWindowGrid, EscapeHidesThePendingList)
{
    startIncomeReceipt();
    pendingList()->setFocus();
    QTest::keyClick(pendingList(), Qt::Key_Escape);
    EXPECT_TRUE(pendingList()->isHidden());
}

struct RefusedCell {
    const char* name;
    int column;
    const char* typed;
    const char* message;
};

// A refused cell shows its text as an error and keeps the cursor; a code with a quote
// is just a code.
TEST_P(ReceiptWindowGrid, ARefusedCellKeepsTheCursor)
{
    const RefusedCell cases[] = {
        {"unknown type", 0, "ZZ", "Documento no encontrado. Por favor verifique."},
        {"type with a quote", 0, "F'C", "Documento no encontrado. Por favor verifique."},
        {"number of another customer", 1, "999", "Transacción no definida para este cliente. Por favor verifique."},
        {"number with a quote", 1, "100' OR '1'='1",
         "Transacción no definida para este cliente. Por favor verifique."},
        {"unknown instalment", 2, "09", "Cuota o pagaré no definida para este documento. Por favor verifique."},
    };
    startIncomeReceipt();
    for (const RefusedCell& c : cases) {
        SCOPED_TRACE(c.name);
        putLine(0, {"FC", "100"});
        grid()->withoutRules([&] { grid()->setCell(0, c.column, QString()); });
        prompt.clear();
        EXPECT_FALSE(typeCell(0, c.column, c.typed));
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_EQ(grid()->currentRow(), 0);
        EXPECT_EQ(grid()->currentColumn(), c.column);
        EXPECT_EQ(grid()->cell(0, c.column), c.typed) << "the line stays as it was";
    }
}

TEST_P(ReceiptWindowGrid, TypedCellsAreCheckedAndFilledColumnByColumn)
{
    startIncomeReceipt();
    EXPECT_TRUE(typeCell(0, 0, "fc"));
    EXPECT_EQ(grid()->cell(0, 0), "FC");
    EXPECT_TRUE(typeCell(0, 1, "100"));
    EXPECT_EQ(grid()->cell(0, 12), "DOP");
    EXPECT_TRUE(typeCell(0, 2, "01"));
    EXPECT_EQ(grid()->cell(0, 3), "10/01/2025");
    EXPECT_EQ(grid()->cell(0, 4), "100.00");
    grid()->withoutRules([&] { grid()->setCell(0, 9, QString()); });
    EXPECT_TRUE(typeCell(0, 9, "60"));
    EXPECT_EQ(grid()->cell(0, 9), "60.00");
    EXPECT_EQ(edit("editaplicado")->text(), "60.00");
    EXPECT_EQ(edit("editpendienteaplicar")->text(), "140.00") << "200.00 to pay less 60.00";
}

// The type column checks the customer's open instalments once: as the pending list
// read them when it lists them all, else at the first type typed; a type typed on the
// next line reads only the type itself.
TEST_P(ReceiptWindowGrid, TypingATypeReadsTheOpenInstalmentsOncePerCustomer)
{
    for (const bool oneInvoice : {false, true}) {
        SCOPED_TRACE(oneInvoice ? "the pending list of the one invoice chosen" : "every open instalment listed");
        open();
        window->findChild<QCheckBox*>("cbfactura")->setChecked(oneInvoice);
        type("edittdo_codigo", "RI");
        type("editclt_codigo", "C1");
        grid()->setFocus();  // the header's field is left before anything is counted
        QCoreApplication::processEvents();
        const auto statementsToType = [&](int r) {
            const quint64 before = db().statementsRun();
            EXPECT_TRUE(typeCell(r, 0, "fc"));
            EXPECT_EQ(grid()->cell(r, 0), "FC");
            return db().statementsRun() - before;
        };
        EXPECT_EQ(statementsToType(0), oneInvoice ? 2u : 1u) << "the type, and the open instalments not yet read";
        putLine(0, {"FC", "100", "01"});
        EXPECT_EQ(statementsToType(1), 1u) << "the type alone";
        EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    }
}

// Typing is discarded in the computed columns; a click on a late fee goes on to its
// discount.
TEST_P(ReceiptWindowGrid, ComputedColumnsTakeNoTypingAndAClickMovesToTheDiscount)
{
    startIncomeReceipt();
    doubleClickPending(0);
    for (int column : {4, 5, 7}) {
        SCOPED_TRACE(column);
        grid()->moveCursor(0, column);
        const QString before = grid()->cell(0, column);
        QTest::keyClicks(grid(), "7");
        grid()->commitEditor();
        EXPECT_EQ(grid()->cell(0, column), before);
    }
    for (const auto& [clicked, landed] : {std::pair{5, 6}, std::pair{7, 8}}) {
        grid()->moveCursor(0, 0);
        const QModelIndex cell = grid()->model()->index(0, clicked);
        grid()->scrollTo(cell);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(cell).center());
        EXPECT_EQ(grid()->currentColumn(), landed);
    }
}

TEST_P(ReceiptWindowGrid, EnterMovesRightAndAddsARowAfterTheCapital)
{
    startIncomeReceipt();
    doubleClickPending(0);
    grid()->setFocus();
    grid()->moveCursor(0, 3);
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(grid()->currentColumn(), 4);
    grid()->moveCursor(0, 9);
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(grid()->currentRow(), 1);
    EXPECT_EQ(grid()->currentColumn(), 0);
    EXPECT_EQ(edit("editaplicado")->text(), "100.00");
}

TEST_P(ReceiptWindowGrid, CtrlDeleteRemovesTheRowAndRecomputesTheTotals)
{
    startIncomeReceipt();
    type("editmonto", "150");
    ASSERT_EQ(grid()->cell(1, 2), "02");
    ASSERT_EQ(edit("editaplicado")->text(), "150.00");
    grid()->setFocus();
    grid()->moveCursor(0, 2);
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid()->cell(0, 2), "02");
    EXPECT_EQ(edit("editaplicado")->text(), "50.00");
    EXPECT_EQ(edit("editpendienteaplicar")->text(), "100.00");
    grid()->moveCursor(0, 2);
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    grid()->moveCursor(0, 2);
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(row(0), QStringList(11, QString()));
    EXPECT_EQ(edit("editaplicado")->text(), "0.00");
}

// "Monto a Pagar" spreads over the instalments in order; "Grabar" stores the receipt
// pending with its lines, and typing its number back shows it again.
TEST_P(ReceiptWindowGrid, GrabarStoresTheDistributedReceiptAndItsNumberLoadsItBack)
{
    startIncomeReceipt();
    type("editmonto", "150");
    EXPECT_EQ(edit("editmonto")->text(), "150.00");
    EXPECT_EQ(row(0), (QStringList{"FC", "100", "01", "10/01/2025", "100.00", "0.00", "0.00", "0.00", "0.00",
                                   "100.00", "0.00"}));
    EXPECT_EQ(row(1).mid(0, 3), (QStringList{"FC", "100", "02"}));
    EXPECT_EQ(grid()->cell(1, 9), "50.00");
    EXPECT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(edit("editaplicado")->text(), "150.00");
    EXPECT_EQ(edit("editpendienteaplicar")->text(), "0.00");
    EXPECT_TRUE(pendingList()->isHidden());

    prompt.clear();
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(edit("editcxc_codigo")->text(), "1");
    EXPECT_FALSE(edit("editclt_codigo")->isEnabled());
    const std::optional<Row> h = db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = 'RI' AND cxc_codigo = 1");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->text("cxc_estado"), "P");
    EXPECT_EQ(h->money("cxc_monto_original"), M("150"));
    EXPECT_EQ(h->text("clt_codigo"), "C1");
    const QList<Row> lines = db().rows("SELECT pag_codigo_referencia, dcc_monto FROM transacciones_cxc_detalle "
                                       "WHERE tdo_codigo = 'RI' AND cxc_codigo = 1 ORDER BY dcc_item");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].text("pag_codigo_referencia"), "02");
    EXPECT_EQ(lines[1].money("dcc_monto"), M("50"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM cuadre_caja_detalle WHERE tdo_codigo = 'RI'").toInt(), 1);

    QTest::mouseClick(button("btnLimpiar"), Qt::LeftButton);
    EXPECT_TRUE(edit("editclt_codigo")->isEnabled());
    type("edittdo_codigo", "RI");
    prompt.clear();
    type("editcxc_codigo", "1");
    EXPECT_EQ(edit("editclt_codigo")->text(), "C1");
    EXPECT_EQ(row(1).mid(0, 3), (QStringList{"FC", "100", "02"}));
    EXPECT_EQ(grid()->cell(1, 9), "50.00");
    EXPECT_EQ(edit("editaplicado")->text(), "150.00");
}

// A credit application hands its down payment over: the concept tells the amounts and
// the receipt type of down payments takes the amount.
TEST_P(ReceiptWindowGrid, TheDownPaymentPresetsFillConceptTypeAndAmount)
{
    s.PresetCustomerCode = "C1";
    s.DownPaymentAmount = M("1500");
    s.CreditApplicationPendingAmount = M("8500");
    open();
    EXPECT_EQ(conceptText(), "Monto Solicitado: 10,000.00\nMonto Inicial: 1,500.00\nMonto Restante: 8,500.00");
    EXPECT_EQ(edit("edittdo_codigo")->text(), "RI");
    EXPECT_EQ(edit("editclt_nombre")->text(), "CLIENTE UNO");
    EXPECT_EQ(edit("editmonto")->text(), "1,500.00");
    EXPECT_EQ(edit("editaplicado")->text(), "200.00");
    EXPECT_EQ(edit("editpendienteaplicar")->text(), "1,300.00");
    EXPECT_EQ(s.DownPaymentAmount, Money());
    EXPECT_EQ(s.CreditApplicationPendingAmount, Money());
    EXPECT_EQ(s.PresetCustomerCode, "C1") << "the customer exit keeps the code typed";
}

// Leaving the grid with a line whose document type does not exist turns "Grabar" off
// and puts the cursor on that line.
TEST_P(ReceiptWindowGrid, LeavingTheGridWithAnUnknownTypeTurnsGrabarOff)
{
    startIncomeReceipt();
    putLine(0, {"FC", "100", "01"});
    putLine(1, {"QQ", "100", "02"});
    grid()->setFocus();
    grid()->moveCursor(0, 9);
    prompt.clear();
    edit("editcxc_referencia")->setFocus();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Tipo de documento no válido!!!"});
    EXPECT_FALSE(button("btnGrabar")->isEnabled());
    EXPECT_EQ(grid()->currentRow(), 1);

    putLine(1, {"FC", "100", "02"});
    edit("editcxc_referencia")->setFocus();
    prompt.clear();
    grid()->setFocus();
    edit("editcxc_referencia")->setFocus();
    EXPECT_EQ(prompt.shown, QStringList{});
    EXPECT_TRUE(button("btnGrabar")->isEnabled());
}

// A capital discount beyond the user's percent asks for an authorisation request: No
// clears it and keeps the cursor in the cell, Yes marks the line.
TEST_P(ReceiptWindowGrid, ADiscountBeyondTheUsersPercentAsksForAnAuthorisation)
{
    startIncomeReceipt();
    doubleClickPending(0);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        prompt.queueAnswer(yes);
        prompt.clear();
        EXPECT_EQ(typeCell(0, 8, "10"), yes);
        EXPECT_EQ(prompt.questions, QStringList{"Descuento no autorizado. Desea enviar una solicitud de autorización?"});
        EXPECT_EQ(grid()->cell(0, 8), yes ? "10.00" : "0.00");
        EXPECT_EQ(grid()->cell(0, 15), yes ? "S" : "N");
        EXPECT_EQ(grid()->currentColumn(), yes ? 9 : 8);
    }
    EXPECT_EQ(grid()->cell(0, 10), "90.00") << "the balance after the discount";
}

// A cell rule that refuses after changing the line leaves the change in the row and
// the totals, then shows its text with the cursor in the refused cell: a capital
// discount on a document of fewer instalments than the company asks for is cleared;
// a capital beyond "Monto a Pagar" keeps the balance after and the totals it summed.
TEST_P(ReceiptWindowGrid, ARefusedCellRuleKeepsWhatItChangedInTheLine)
{
    struct Case {
        const char* name;
        int column;
        const char* typed;
        const char* message;
        QList<std::pair<int, const char*>> cells;           // column and what it shows
        QList<std::pair<const char*, const char*>> totals;  // field and what it shows
    };
    const QList<Case> cases = {
        {"a discount on too few instalments", 8, "5",
         "STOP!!! Este descuento no está permitido para la cantidad de cuotas de esta factura.",
         {{8, "0.00"}, {9, "100.00"}},
         {}},
        {"a capital beyond the amount to pay", 9, "60", "STOP!!! La total aplicado es mayor que el monto a pagar!!!",
         {{9, "60"}, {10, "40.00"}},
         {{"editaplicado", "60.00"}, {"editpendienteaplicar", "-10.00"}}},
    };
    // FC-100 has two instalments; a capital discount needs three.
    db().execute("UPDATE parametros_cxc SET cuotas_minimas_descuento = ? WHERE cia_codigo = ?", {3, "01"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startIncomeReceipt();
        doubleClickPending(0);
        edit("editmonto")->setText("50.00");
        prompt.clear();
        EXPECT_FALSE(typeCell(0, c.column, c.typed));
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_EQ(grid()->currentRow(), 0);
        EXPECT_EQ(grid()->currentColumn(), c.column);
        for (const auto& [column, shown] : c.cells)
            EXPECT_EQ(grid()->cell(0, column), QString::fromUtf8(shown)) << "column " << column;
        for (const auto& [field, shown] : c.totals)
            EXPECT_EQ(edit(field)->text(), QString::fromUtf8(shown)) << field;
    }
}

// "Enviar" of the reprint request records it, then the window is cleared.
TEST_P(ReceiptWindowGrid, SendingAReprintRequestClearsTheWindow)
{
    startIncomeReceipt();
    auto* frame = window->findChild<QWidget*>("FrameSolicitudReImpresion1");
    ASSERT_NE(frame, nullptr);
    auto* reprint = qobject_cast<TFrameSolicitudReImpresion*>(frame);
    ASSERT_NE(reprint, nullptr);
    reprint->setRequest({"RI", "TIPO RI", 1, "01/03/2025", "(C1) CLIENTE UNO", M("150"), QString()});
    frame->show();
    frame->findChild<QLineEdit*>("editCausa")->setText("SE DAÑO EL PAPEL");
    prompt.clear();
    frame->findChild<QPushButton*>("btnEnviar")->click();
    EXPECT_TRUE(prompt.contains("Solicitud de ReImpresion enviada correctamente!!!"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM autorizacion_reimpresion").toInt(), 1);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(edit("editclt_codigo")->text(), "");
    EXPECT_EQ(pendingList()->rowCount(), 0);
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReceiptWindowGrid);
