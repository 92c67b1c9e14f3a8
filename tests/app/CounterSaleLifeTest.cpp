/*
 * Plays a whole counter sale through the real windows, checking what the screen shows and what the
 * database keeps. The fixture signs in a cashier and adds its rows; the test then opens the shift,
 * opens the counter window, enters one article and pays in cash. That order matters: the sale is
 * expected to carry the drawer of the shift opened before it. Prompts are scripted through
 * `prompt`, whose record of shown texts also explains failures.
 */
#include "cash/ui/CashWindows.h"
#include "pos/ui/PosWindowFixture.h"
#include "pos/ui/TFProPuntoVenta.h"

#include "platform/ui/WindowRegistry.h"
#include "schema/BaseSchema.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample database as a newcomer finds it: the cashier CAJERO opens a shift on the
// closed drawer 02 with "Abrir caja", then sells at the counter with the sample's
// counter type PV, which is paid through the payment panel.
class SampleCounterSale : public PosWindowTest {
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        // Watched from here on, so that TearDown can tell whether a message was shown while a
        // transaction was open.
        prompt.watch(db());
        s.CurrentUser = "CAJERO";
        s.CurrentDivision = "01";
        s.LocationPrintType = "NOFISCAL";
        // The e-CF issue has tests of its own; here the location saves without it.
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "CAJERO"}, {"usr_nombre", "CAJERO"},
                                               {"cia_codigo", "01"}, {"usr_estado", "A"},
                                               {"usr_ind_cajero", "S"}});
        db().insert(BaseTable("usuarios_localidades"),
                    Row{{"usr_codigo", "CAJERO"}, {"cia_codigo", "01"}, {"loc_codigo", "01"}});
    }

    void TearDown() override
    {
        // The window goes before the check and the base's teardown, so it is destroyed while the
        // database is still there and anything it shows on closing is counted.
        pos.reset();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        PosWindowTest::TearDown();
    }

    // "Abrir caja": drawer 02, the cashier, shift 1, "Abrir" and its two questions.
    void openShift()
    {
        WindowRegistry registry;
        RegisterCashWindows(registry, dm);
        std::unique_ptr<QWidget> window(registry.create("TFProAbrircaja"));
        ASSERT_NE(window, nullptr);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        for (const auto& [name, text] : {std::pair{"editcaj_codigo", "02"}, {"editusr_codigo", "CAJERO"},
                                          {"editcaj_turno", "1"}}) {
            auto* box = window->findChild<QLineEdit*>(name);
            box->setFocus();
            box->setText(text);
            QTest::keyClick(box, Qt::Key_Tab);
        }
        // Both answers are queued before the click, because the questions come up while click() is
        // still running.
        prompt.queueAnswer(true);
        prompt.queueAnswer(true);
        window->findChild<QPushButton*>("btnAbrir")->click();
        // QList::value gives an empty string for index -1, so a run that showed nothing fails here
        // with a message instead of crashing.
        ASSERT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Proceso terminado satisfactoriamente.")
            << prompt.shown.join(" | ").toStdString();
        prompt.clear();
    }

    void openPointOfSale()
    {
        // Nothing is printed for real: the ticket bytes are dropped and the layout runner only
        // returns a result.
        pos = std::make_unique<TFProPuntoVenta>(dm, nullptr, std::make_shared<NoPrinters>());
        pos->setTicketOutput([](const QByteArray&) {});
        pos->setLayoutRunner([](const QString&, const InvoicePrintSettings&) { return LayoutRun{true}; });
        pos->show();
        pos->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pos.get()));
    }

    QLineEdit* edit(const char* name) { return pos->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QFrame* paymentPanel() { return pos->findChild<QFrame*>("panelfpa"); }

    std::unique_ptr<TFProPuntoVenta> pos;
};

// The sample's counter type shows the payment panel; 300.00 received for one 0001
// gives the change, and the sale keeps both.
TEST_P(SampleCounterSale, TheCounterTypeTakesTheCashReceivedAndGivesTheChange)
{
    EXPECT_EQ(db().scalar("SELECT tdo_presentar_desglose FROM tipos_documentos WHERE cia_codigo = ? AND "
                          "tdo_codigo = ?",
                          {"01", "PV"})
                  .toString(),
              "S");
    openShift();
    openPointOfSale();
    TypeAndLeave(edit("editTdo_codigo"), "PV");
    EXPECT_EQ(edit("editdocumento")->text(), "VENTA DE MOSTRADOR (EJEMPLO)");
    TypeAndLeave(edit("editart_codigo"), "0001");
    // Leaving the article may or may not put the focus on the quantity; it is typed only where it
    // does, and either way one line must result.
    if (QApplication::focusWidget() == edit("editcantidad"))
        TypeAndLeave(edit("editcantidad"), "1");
    ASSERT_EQ(pos->sale().lines.size(), 1) << prompt.shown.join(" | ").toStdString();
    const Money total = pos->sale().totals.total;
    // The total comes from the sample's price, so it is bounded rather than fixed: it must lie
    // below 300.00 for change to be due. A total of 295.00, say, would give 5.00 back.
    ASSERT_TRUE(total > Money() && total < M("300.00")) << total.toText(2).toStdString();

    pos->findChild<QPushButton*>("btnGrabar")->click();
    ASSERT_TRUE(paymentPanel()->isVisible()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(edit("EditMontoFactura")->text(), total.toText(2));
    TypeAndLeave(edit("editValorPagado"), "300");
    EXPECT_EQ(edit("EditDevuelta")->text(), (M("300.00") - total).toText(2));
    paymentPanel()->findChild<QPushButton*>("btnAceptar")->click();
    EXPECT_FALSE(paymentPanel()->isVisible()) << prompt.shown.join(" | ").toStdString();

    const std::optional<Row> sale =
        db().row("SELECT fac_monto_recibido, fac_monto_devuelto, fac_neto, caj_codigo FROM facturas WHERE "
                 "cia_codigo = ? AND tdo_codigo = ?",
                 {"01", "PV"});
    ASSERT_TRUE(sale.has_value()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(sale->money("fac_neto"), total);
    EXPECT_EQ(sale->money("fac_monto_recibido"), M("300.00"));
    EXPECT_EQ(sale->money("fac_monto_devuelto"), M("300.00") - total);
    // The test types no drawer at the counter, so 02 has to come from the opened shift.
    EXPECT_EQ(sale->text("caj_codigo"), "02");
}

QUORBIT_ON_ALL_ENGINES(SampleCounterSale);

}  // namespace
