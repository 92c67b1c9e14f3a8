/*
 * Runs the cash desk for queued receipts end to end through the real main window, checking each
 * step against the database. The fixture writes queued receipts directly into the queue tables,
 * with header, lines and payments. Each test then opens the desk from the menu, refreshes its
 * list, picks a row and clicks a button. What the click did is read back from the windows, the
 * recorded prompts, the session values in s and the stored rows. A queued receipt starts in state
 * P and ends as A when collected or R when rejected.
 */
#include "app/SampleMainWindowTest.h"
#include "receivables/ui/TFProTransacciones.h"
#include "receivables/ui/TFProimpresionreciboscola.h"
#include "receivables/ui/TFdefsolicitudcredito.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableWidget>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Amounts are built from text, so expected values never pass through floating point. The unnamed
// namespace keeps this short name private to the file.
Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The cash desk on the sample: receipts of type RP queued ahead of it for customer 5's
// FF 1 (RP 1 on the first two instalments, paid in cash and by card; RP 2 on the
// third), stored as the queued-receipt window stores them.
class ReceiptQueueLife : public SampleMainWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because everything below writes through db().
        SampleMainWindowTest::SetUp();
        const QDate today = db().serverDate();
        queue(1, {1, 2}, today);
        queue(2, {3}, today);
        // The two payments add up to the header of RP 1: 1500 + 500 = 2000. RP 2 is queued without
        // payment rows, and the tests only ever collect RP 1.
        for (const auto& [item, method, amount] : {std::tuple{1, "EFE", "1500"}, std::tuple{2, "TC", "500"}})
            db().insert(BaseTable("transaccion_cxc_cola_formas_pago"), Row{{"cia_codigo", "01"},
                                                                          {"loc_codigo", "01"},
                                                                          {"tdo_codigo", "RP"},
                                                                          {"cxc_codigo", 1},
                                                                          {"fpa_item", item},
                                                                          {"fpa_codigo", method},
                                                                          {"fpa_monto", M(amount).toVariant()},
                                                                          {"mon_codigo", "DOP"},
                                                                          {"mon_tasa", 1.0},
                                                                          {"cxc_fecha", today},
                                                                          {"fpa_estado", "P"}});
    }

    // Stores one queued receipt as a header plus one line per instalment of FF 1. The instalments
    // passed in must exist in the sample, since the due date of each is read from there and used
    // directly.
    void queue(qint64 number, const QList<int>& instalments, const QDate& today)
    {
        // Each instalment counts for 1000, so {1, 2} gives a header of 2000 and {3} one of 1000.
        // The header has to match the sum of the 1000 lines written below.
        const Money amount = Money::fromWhole(1000 * int(instalments.size()));
        db().insert(BaseTable("transaccion_cxc_cola"), Row{{"cia_codigo", "01"},
                                                           {"loc_codigo", "01"},
                                                           {"tdo_codigo", "RP"},
                                                           {"cxc_codigo", number},
                                                           {"cxc_item", 1},
                                                           {"clt_codigo", "5"},
                                                           {"cob_codigo", "01"},
                                                           {"ven_codigo", "01"},
                                                           {"caj_codigo", "01"},
                                                           {"cxc_fecha", today},
                                                           {"cxc_concepto", "PAGO EN COLA"},
                                                           {"cxc_monto_original", amount.toVariant()},
                                                           {"cxc_monto_pagado", amount.toVariant()},
                                                           {"cxc_balance", Money().toVariant()},
                                                           {"cxc_estado", "P"},
                                                           {"cxc_ind_impresa", "N"},
                                                           {"cxc_entrada_generada", "N"},
                                                           {"mon_codigo", "DOP"},
                                                           {"mon_tasa", 1.0},
                                                           {"usr_codigo_add", "CAJERO2"}});
        int item = 0;
        for (int k : instalments) {
            const std::optional<Row> due = db().row(
                "SELECT cxc_fecha_vence FROM transacciones_cxc WHERE tdo_codigo = 'FF' AND cxc_codigo = 1 AND "
                "cxc_item = ?",
                {k});
            // Line numbers start at 1 for each receipt, whatever instalment is referenced: for {3}
            // the only line has dcc_item 1 and refers to "03". The "0%1" pattern gives two digits
            // only for instalments 1 to 9.
            db().insert(BaseTable("transaccion_cxc_cola_detalle"),
                        Row{{"cia_codigo", "01"},
                            {"loc_codigo", "01"},
                            {"tdo_codigo", "RP"},
                            {"cxc_codigo", number},
                            {"dcc_item", ++item},
                            {"tdo_codigo_referencia", "FF"},
                            {"cxc_codigo_referencia", 1},
                            {"pag_codigo_referencia", QStringLiteral("0%1").arg(k)},
                            {"dcc_fecha", today},
                            {"dcc_fecha_vence", due->date("cxc_fecha_vence")},
                            {"dcc_monto_pendiente", M("1000").toVariant()},
                            {"dcc_cargo", Money().toVariant()},
                            {"dcc_descuento", Money().toVariant()},
                            {"dcc_monto", M("1000").toVariant()},
                            {"dcc_balance_actual", Money().toVariant()},
                            {"dcc_estado", "P"}});
        }
    }

    // Reads the state from the table rather than from the desk's list, so it still answers for a
    // receipt that has left the list.
    QString state(qint64 number)
    {
        return db().scalar("SELECT cxc_estado FROM transaccion_cxc_cola WHERE tdo_codigo = 'RP' AND cxc_codigo = ?",
                           {number})
            .toString();
    }

    QTableWidget* list() { return desk->findChild<QTableWidget*>("DBGrid1"); }
    // Looks for the button inside the desk, not in whichever window is active, because collecting
    // brings a receipt window to the front. As with list(), desk must be set first.
    void click(const char* name) { QTest::mouseClick(desk->findChild<QPushButton*>(name), Qt::LeftButton); }

    // Not owned here; each test sets it from the window that openFromMenu returns.
    TFProimpresionreciboscola* desk = nullptr;
};

// The walk of the cash desk: the list, "Cobrar" into a saved receipt, the rejection of
// the other queued receipt.
TEST_P(ReceiptQueueLife, TheDeskCollectsOneQueuedReceiptAndRejectsTheOther)
{
    openMainWindow();
    desk = openFromMenu<TFProimpresionreciboscola>("Impresión de recibos en cola");
    ASSERT_NE(desk, nullptr);
    // Kept now because after "Button1" the active subwindow is the receipt, and the test has to
    // return to the desk later.
    QMdiSubWindow* deskFrame = mainWindow->mdiArea()->activeSubWindow();
    click("btnrefrescar");
    ASSERT_EQ(list()->rowCount(), 2);
    // Row 0 must be RP 1, as the steps below rely on it; its 2,000.00 tells it apart from RP 2,
    // which is 1,000.00.
    EXPECT_EQ(list()->item(0, 1)->text(), "RP");
    EXPECT_EQ(list()->item(0, 3)->text(), "5");
    EXPECT_EQ(list()->item(0, 4)->text(), "CLIENTE A CREDITO DE EJEMPLO");
    EXPECT_EQ(list()->item(0, 6)->text(), "2,000.00");

    list()->setCurrentCell(0, 0);
    // Cleared just before the click so that the comparison with the whole list sees only the
    // messages of this step.
    prompt.clear();
    click("Button1");
    auto* receipt = qobject_cast<TFProTransacciones*>(mainWindow->mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(prompt.shownInTransaction, QStringList());
    const std::optional<Row> h = db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = 'RI' AND cxc_codigo = 1");
    ASSERT_TRUE(h) << "a receipt of the window's own type";
    EXPECT_EQ(h->money("cxc_monto_original"), M("2000"));
    EXPECT_EQ(h->text("clt_codigo"), "5");
    // CAJERO2 is the user that queue() stored, so the saved receipt carries over the user of the
    // queued one.
    EXPECT_EQ(h->text("usr_codigo_add"), "CAJERO2");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc_detalle WHERE tdo_codigo = 'RI'").toInt(), 2);
    EXPECT_EQ(state(1), "A");
    // Collecting one receipt must leave the other waiting.
    EXPECT_EQ(state(2), "P");

    // Back at the desk the list is read again; the other one is rejected.
    mainWindow->mdiArea()->setActiveSubWindow(deskFrame);
    // No click on "btnrefrescar" here: activating the desk's window is enough to drop the
    // collected RP 1.
    ASSERT_EQ(list()->rowCount(), 1);
    list()->setCurrentCell(0, 0);
    // The answers have to be waiting before the click, because the click handler runs to its end
    // before click() returns.
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    prompt.clear();
    click("btnRechazar");
    // Compares only the last message, so questions asked earlier in the rejection do not matter.
    EXPECT_EQ(prompt.shown.last(), "Documento rechazado satisfactoriamente.");
    EXPECT_EQ(state(2), "R");
    EXPECT_EQ(list()->rowCount(), 0);
}

// A credit application shown hands its down payment to the next receipt window while
// it stays open, and no longer once it is closed; the desk's collection of a queued
// receipt meanwhile is no down payment: it is saved under the window's own type with
// the queued lines, and the down payment stays for the next receipt window.
TEST_P(ReceiptQueueLife, TheDeskCollectsAQueuedReceiptAsQueuedWhateverApplicationWasShown)
{
    // The figures agree with each other: 1000 down plus 4000 pending make the limit of 5000. The
    // 1000 is the amount followed through the session below.
    db().insert(BaseTable("solicitud_credito"),
                Row{{"cia_codigo", "01"}, {"clt_codigo", "1"}, {"loc_codigo", "01"}, {"codigo_cliente", "5"},
                    {"clt_nombres", "CLIENTE A CREDITO"}, {"clt_apellidos", "DE EJEMPLO"}, {"clt_estado", "P"},
                    {"clt_ind_facturada", "N"}, {"clt_fecha_ingreso", QDate::currentDate()},
                    {"clt_limite_credito", 5000}, {"monto_inicial", 1000}, {"monto_pendiente", 4000}, {"cuotas", 4}});
    openMainWindow();
    QMdiArea* area = mainWindow->mdiArea();
    // Opens the application and types its code, which puts the down payment into the session. A
    // failed ASSERT leaves only this lambda, not the test that calls it.
    const auto showApplication = [&] {
        ASSERT_NE(openFromMenu<TFdefsolicitudcredito>("Solicitud de crédito"), nullptr);
        QTest::mouseClick(button("btnBuscar"), Qt::LeftButton);
        type("editclt_codigo", "1");
        ASSERT_EQ(s.DownPaymentAmount, M("1000")) << prompt.shown.join(" | ").toStdString();
    };
    // Gives null when no window is active or the active one is not a receipt, so callers can
    // assert on the result.
    const auto receiptWindow = [&] {
        return qobject_cast<TFProTransacciones*>(area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr);
    };

    // Shown, then closed: "Recibos de Ingresos" opens on its own type with nothing proposed.
    showApplication();
    area->activeSubWindow()->close();
    // Closing the application must reset both session amounts, or the next receipt window would
    // pick them up.
    EXPECT_EQ(s.DownPaymentAmount, Money());
    EXPECT_EQ(s.CreditApplicationPendingAmount, Money());
    ASSERT_NE(openFromMenu<TFProTransacciones>("Recibos de Ingresos"), nullptr);
    EXPECT_EQ(edit("edittdo_codigo")->text(), "RI");
    EXPECT_NE(edit("editmonto")->text(), "1,000.00");
    EXPECT_EQ(shown->findChild<QPlainTextEdit*>("mmoconcepto")->toPlainText(), "");
    area->activeSubWindow()->close();

    // Shown and left open while the desk collects RP 1.
    showApplication();
    desk = openFromMenu<TFProimpresionreciboscola>("Impresión de recibos en cola");
    ASSERT_NE(desk, nullptr);
    click("btnrefrescar");
    list()->setCurrentCell(0, 0);
    prompt.clear();
    click("Button1");
    ASSERT_NE(receiptWindow(), nullptr);
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    // AN is the type a receipt window takes on for a down payment, as the last step shows; none
    // may be saved by the desk.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = 'AN'").toInt(), 0);
    const std::optional<Row> h = db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = 'RI' AND cxc_codigo = 1");
    ASSERT_TRUE(h) << "a receipt of the window's own type";
    EXPECT_EQ(h->money("cxc_monto_original"), M("2000"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc_detalle WHERE tdo_codigo = 'RI'").toInt(), 2);
    EXPECT_EQ(state(1), "A");
    EXPECT_EQ(s.DownPaymentAmount, M("1000")) << "left for the next receipt window";

    // The next receipt window, with the application still shown, is its down payment.
    area->activeSubWindow()->close();
    // The receipt left by the desk is closed first, so this is a new window that reads the session
    // as it opens.
    shown = openFromMenu<TFProTransacciones>("Recibos de Ingresos");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(edit("edittdo_codigo")->text(), "AN");
    EXPECT_EQ(edit("editmonto")->text(), "1,000.00");
    // Opening the window uses up the amount, so a further receipt window would not propose it
    // again.
    EXPECT_EQ(s.DownPaymentAmount, Money()) << "taken once";
}

}  // namespace

// TEST_P bodies run only for the parameters a suite is instantiated with, so without this line
// neither test would run.
QUORBIT_ON_ALL_ENGINES(ReceiptQueueLife);
