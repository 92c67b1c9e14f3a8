/*
 * Plays the cash desk's list of queued receipts and follows each action through to the tables and
 * to the receipt window it opens. The desk is created by name from a window registry, reads the
 * waiting rows when activated, and passes the selected type and number to the receipt window
 * through the session. Tests therefore check three places together: the list, the session's
 * hand-over values and the queued receipt's state, which is P while waiting, A once collected and
 * R once rejected. Two queued receipts share the number 1 under different types, so that an action
 * going by number alone would touch the wrong one.
 */
#include "receivables/ui/TFProimpresionreciboscola.h"

#include "receivables/ui/TFProTransaccionesFixture.h"

#include <QApplication>
#include <QTableWidget>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The cash desk's queue on the receipt window's fixture: queued receipts RP-1 (140.00
// over FC-100's two instalments) and RQ-1 (30.00 on "01") of C1 wait at location 01.
class ReceiptQueueList : public ReceiptWindowTest {
protected:
    void SetUp() override
    {
        ReceiptWindowTest::SetUp();
        // The receipt window's own type, from the receivable parameters.
        db().execute("UPDATE parametros_cxc SET tdo_ri = ? WHERE cia_codigo = ?", {"RI", "01"});
        // The dates fix which row is which: RP-1 of 1 March is listed at row 0 and RQ-1 of 2 March
        // at row 1, and the tests select by these positions.
        queued({.tdo = "RP", .number = 1, .fecha = QDate(2025, 3, 1)});
        queued({.tdo = "RQ", .number = 1, .fecha = QDate(2025, 3, 2), .monto = "30",
                .lines = {QueuedLine{.capital = "30"}}});
        // Registration must come before openDesk(), which asks the registry for the desk by its
        // class name.
        RegisterReceivablesWindows(registry, dm);
    }

    void TearDown() override
    {
        // The desk goes first, then the receipt windows it opened, and the base fixture last. The
        // fixture's own window is skipped because the fixture owns it; deleting it here would free
        // it twice.
        desk.reset();
        for (TFProTransacciones* w : receiptWindows())
            if (w != window.get())
                delete w;
        ReceiptWindowTest::TearDown();
    }

    TFProimpresionreciboscola* openDesk()
    {
        desk.reset(qobject_cast<TFProimpresionreciboscola*>(registry.create("TFProimpresionreciboscola")));
        EXPECT_NE(desk, nullptr);
        // The unique_ptr owns the desk. If closing also deleted it, the pointer would be left
        // dangling and reset() would delete it again.
        desk->setAttribute(Qt::WA_DeleteOnClose, false);
        desk->show();
        desk->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(desk.get()));
        return desk.get();
    }

    QTableWidget* list() { return desk->findChild<QTableWidget*>("DBGrid1"); }
    void click(const char* name) { QTest::mouseClick(desk->findChild<QPushButton*>(name), Qt::LeftButton); }

    // Gives each row as its cells joined by "|", so that a whole list can be compared at once. It
    // needs an item in every cell.
    QStringList listed()
    {
        QStringList out;
        for (int r = 0; r < list()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list()->columnCount(); ++c)
                cells << list()->item(r, c)->text();
            out << cells.join('|');
        }
        return out;
    }

    // The receipt windows open on their own (not the fixture's).
    static QList<TFProTransacciones*> receiptWindows()
    {
        // Only visible windows count, so a closed receipt window that still exists is left out.
        // The fixture's window is included while it is open.
        QList<TFProTransacciones*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TFProTransacciones*>(w); r && r->isVisible())
                out << r;
        return out;
    }

    int receipts() { return db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = 'RI'").toInt(); }

    WindowRegistry registry;
    std::unique_ptr<TFProimpresionreciboscola> desk;
};

TEST_P(ReceiptQueueList, TheListShowsTheWaitingReceiptsAndRefreshesAtEachActivation)
{
    // Neither a collected nor a rejected receipt may be listed; the two rows expected below are
    // those still in state P.
    queued({.tdo = "RP", .number = 2, .estado = "A"});
    queued({.tdo = "RP", .number = 3, .estado = "R"});
    // Leftover hand-over values are planted before the desk opens, so that the zero and the empty
    // type below prove the refresh cleared them.
    s.QueuedReceiptNumber = 9;
    s.QueuedReceiptType = "RP";
    openDesk();
    EXPECT_EQ(desk->windowTitle(), "Impresion de Recibos en Cola");
    QStringList headers;
    for (int c = 0; c < list()->columnCount(); ++c)
        headers << list()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"Fecha", "Tipo", "Número", "Código", "Nombre(s)", "Apellido(s)", "Monto"}));
    EXPECT_EQ(listed(), (QStringList{"01/03/2025|RP|1|C1|CLIENTE|UNO|140.00", "02/03/2025|RQ|1|C1|CLIENTE|UNO|30.00"}));
    EXPECT_EQ(s.QueuedReceiptNumber, 0) << "a refresh clears the hand-over";
    EXPECT_EQ(s.QueuedReceiptType, "");

    // Queued meanwhile: shown at the next activation, and by "Refrescar".
    queued({.tdo = "RP", .number = 4, .fecha = QDate(2025, 3, 3), .monto = "10", .lines = {QueuedLine{}}});
    // The desk is already active, so another window has to take the activation before the desk can
    // be activated again and read its list.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    desk->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(desk.get()));
    // RP-4 joins the two receipts of SetUp, making three. Once it is marked collected, "Refrescar"
    // brings the list back to two.
    EXPECT_EQ(list()->rowCount(), 3);
    db().execute("UPDATE transaccion_cxc_cola SET cxc_estado = 'A' WHERE tdo_codigo = 'RP' AND cxc_codigo = 4");
    click("btnrefrescar");
    EXPECT_EQ(list()->rowCount(), 2);
}

// "Cobrar" hands the selected row's type and number over: the receipt window saves a
// receipt and closes that queued receipt only.
TEST_P(ReceiptQueueList, CobrarCollectsTheSelectedQueuedReceipt)
{
    openDesk();
    // Row 1 is RQ-1. Taking the second row shows that the selection is followed and not simply the
    // first receipt waiting.
    list()->setCurrentCell(1, 0);
    prompt.clear();
    click("Button1");
    const QList<TFProTransacciones*> opened = receiptWindows();
    ASSERT_EQ(opened.size(), 1);
    opened.first()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(opened.first()));
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(queuedState("RQ", 1), "A");
    EXPECT_EQ(queuedState("RP", 1), "P");
    // The amount tells the two apart: RQ-1 is for 30.00, while RP-1 would have given 140.00.
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT cxc_monto_original FROM transacciones_cxc WHERE tdo_codigo = 'RI'")),
              M("30"));

    desk->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(desk.get()));
    EXPECT_EQ(listed().size(), 1) << "the collected receipt leaves the list";
}

// A receipt window already open would not take the hand-over: "Cobrar" says so and
// leaves nothing set for a later window.
TEST_P(ReceiptQueueList, CobrarWithAReceiptWindowOpenSaysSoAndClearsTheHandOver)
{
    // The receipt window must be open before "Cobrar" is pressed. It is the single window counted
    // below.
    open();
    openDesk();
    prompt.clear();
    click("Button1");
    EXPECT_EQ(prompt.shown,
              QStringList{"La ventana de recibos ya está abierta. Ciérrela antes de cobrar un recibo en cola."});
    EXPECT_EQ(s.QueuedReceiptNumber, 0);
    EXPECT_EQ(s.QueuedReceiptType, "");
    EXPECT_TRUE(receiptWindows().size() == 1) << "no second receipt window";
    EXPECT_EQ(queuedState("RP", 1), "P");
}

// "Rechazar" asks twice (No by default); only two Yes answers reject the row.
TEST_P(ReceiptQueueList, RechazarAsksTwiceBeforeItRejects)
{
    const QString first = "Desea rechazar el documento seleccionado?";
    const QString second =
        "Esta seguro(a) de rechazar el documento seleccionado? (CONFIRME SI EL CLIENTE REALIZARA EL PAGO)";
    // The order matters because the cases share one queued receipt: the two refusals must leave it
    // at P for the last case, which alone changes it to R.
    const struct {
        const char* name;
        QList<bool> answers;
        QStringList shown;
        QString state;
    } cases[] = {
        {"no to the first", {false}, {first}, "P"},
        {"no to the second", {true, false}, {first, second}, "P"},
        {"yes to both", {true, true}, {first, second, "Documento rechazado satisfactoriamente."}, "R"},
    };
    openDesk();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool yes : c.answers)
            prompt.queueAnswer(yes);
        // Clearing empties the recorded prompts but keeps the answers queued just above, which the
        // questions then use up in order.
        prompt.clear();
        list()->setCurrentCell(0, 0);
        click("btnRechazar");
        EXPECT_EQ(prompt.shown, c.shown);
        EXPECT_EQ(queuedState("RP", 1), c.state);
        EXPECT_EQ(queuedState("RQ", 1), "P");
    }
    EXPECT_EQ(listed(), QStringList{"02/03/2025|RQ|1|C1|CLIENTE|UNO|30.00"}) << "refreshed after the rejection";
}

// A row collected at another station meanwhile is not rejected after it.
TEST_P(ReceiptQueueList, ARowCollectedMeanwhileIsNotRejected)
{
    // The desk reads its list before the row changes, so RP-1 can still be selected although it is
    // no longer waiting. The state has to be checked again when the rejection is written.
    openDesk();
    db().execute("UPDATE transaccion_cxc_cola SET cxc_estado = 'A' WHERE tdo_codigo = 'RP'");
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    prompt.clear();
    list()->setCurrentCell(0, 0);
    click("btnRechazar");
    EXPECT_EQ(prompt.shown.last(),
              "Proceso cancelado debido al siguiente error: STOP!!! Este recibo en cola ha cambiado de Status: A");
    EXPECT_EQ(queuedState("RP", 1), "A");
    // A failed rejection does not refresh, so the outdated row is still shown beside RQ-1.
    EXPECT_EQ(list()->rowCount(), 2) << "the list stays as it was";
}

// On an empty list both actions refuse with a message; nothing opens or changes.
TEST_P(ReceiptQueueList, AnEmptyListRefusesCobrarAndRechazar)
{
    // Every queued receipt is rejected before the desk opens, which leaves the list without a row
    // to select.
    db().execute("UPDATE transaccion_cxc_cola SET cxc_estado = 'R'");
    openDesk();
    ASSERT_EQ(list()->rowCount(), 0);
    const struct {
        const char* button;
        const char* message;
    } cases[] = {
        {"Button1", "No hay recibos en cola para cobrar."},
        {"btnRechazar", "No hay recibos en cola para rechazar."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        prompt.clear();
        click(c.button);
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        // The refusal must come before any hand-over: no receipt window is visible and the
        // session's number is still 0.
        EXPECT_TRUE(receiptWindows().isEmpty());
        EXPECT_EQ(s.QueuedReceiptNumber, 0);
    }
    EXPECT_EQ(receipts(), 0);
}

QUORBIT_ON_ALL_ENGINES(ReceiptQueueList);

}  // namespace
