#include "receivables/ui/TFProreciboscola.h"

#include "output/ReportPainter.h"
#include "receivables/ReceiptPayments.h"
#include "receivables/ui/ReceiptPaymentsPanel.h"
#include "receivables/ui/TFProTransaccionesFixture.h"

#include <QTableWidget>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The queued-receipt window on the receipt window's fixture (customer C1 owes FC-100
// in two instalments of 100.00), with the receipt type "RP" of class RI that presents
// the payment breakdown and the cash method "EF".
class QueueWindowTest : public ReceiptWindowTest {
protected:
    void SetUp() override
    {
        ReceiptWindowTest::SetUp();
        type("RP", "RI", "C");
        db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = 'S', tdo_descripcion = 'RECIBO RP', "
                     "tdo_secuencia_auto = 'S', tdo_presentar_desglose = 'S' WHERE tdo_codigo = 'RP'");
        db().insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"},
                                                               {"tdo_codigo", "RP"}, {"tdo_secuencia", 0},
                                                               {"sdl_estado", "A"}});
        db().insert(BaseTable("formas_pago"), Row{{"cia_codigo", "01"}, {"fpa_codigo", "EF"},
                                                  {"fpa_descripcion", "EFECTIVO"}, {"cat_codigo", "1101"}});
        db().insert(BaseTable("monedas"), Row{{"mon_codigo", "DOP"}, {"mon_descripcion", "PESOS"}});
        db().insert(BaseTable("parametros_fac"), Row{{"cia_codigo", "01"}, {"par_fpa_codigo", "EF"}});
    }

    void TearDown() override
    {
        queue.reset();
        ReceiptWindowTest::TearDown();
    }

    TFProreciboscola* openQueue()
    {
        if (queue)
            queue->close();
        WindowRegistry registry;
        RegisterReceivablesWindows(registry, dm);
        queue.reset(qobject_cast<TFProreciboscola*>(registry.create("TFProreciboscola")));
        EXPECT_NE(queue, nullptr);
        queue->clock = [] { return QDateTime(QDate(2025, 3, 1), QTime(9, 5)); };
        queue->show();
        queue->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(queue.get()));
        return queue.get();
    }

    QLineEdit* field(const char* name) { return queue->findChild<QLineEdit*>(name); }
    RuleGrid* lines() { return queue->findChild<RuleGrid*>("sgDetalle"); }
    QTableWidget* balance() { return queue->findChild<QTableWidget*>("sgBalance"); }
    QPushButton* press(const char* name) { return queue->findChild<QPushButton*>(name); }

    void enter(const char* name, const QString& text)
    {
        QLineEdit* f = field(name);
        f->setFocus();
        f->setText(text);
        QTest::keyClick(f, Qt::Key_Tab);
    }

    // Type, date and customer typed; the first pending instalment taken from
    // "Balance" and its applied amount left, so the totals follow.
    void queueFirstInstalment(const QString& type)
    {
        enter("edittdo_codigo", type);
        enter("editcxc_fecha", "01/03/2025");
        enter("editclt_codigo", "C1");
        enter("editcaj_codigo", "01");
        press("btnBalance")->click();
        balance()->setCurrentCell(0, 0);
        queue->sgBalanceDblClick();
        lines()->moveCursor(0, 7);
        lines()->gotoCell(0, 0);
    }

    int count(const char* table) { return db().scalar(QString("SELECT COUNT(*) FROM ") + table).toInt(); }

    std::unique_ptr<TFProreciboscola> queue;
};

TEST_P(QueueWindowTest, BalanceListPickAndSaveQueued)
{
    openQueue();
    enter("edittdo_codigo", "RI");
    enter("editcxc_fecha", "01/03/2025");
    enter("editclt_codigo", "C1");
    enter("editcaj_codigo", "01");
    EXPECT_EQ(field("editclt_nombre")->text(), "CLIENTE UNO");
    press("btnBalance")->click();
    ASSERT_TRUE(balance()->isVisible());
    ASSERT_EQ(balance()->rowCount(), 3);  // two instalments and the totals row
    EXPECT_EQ(balance()->item(2, 4)->text(), "200.00");
    balance()->setCurrentCell(0, 0);
    queue->sgBalanceDblClick();
    EXPECT_FALSE(balance()->isVisible());
    EXPECT_EQ(lines()->cell(0, 7), "100.00");
    lines()->moveCursor(0, 7);
    lines()->gotoCell(0, 0);
    EXPECT_EQ(field("editaplicado")->text(), "100.00");

    press("btnGrabar")->click();
    EXPECT_TRUE(prompt.contains("Proceso terminado satisfactoriamente.")) << prompt.shown.join("|").toStdString();
    EXPECT_EQ(field("editcxc_codigo")->text(), "1");
    EXPECT_EQ(db().scalar("SELECT cxc_estado FROM transaccion_cxc_cola WHERE tdo_codigo = 'RI'").toString(), "P");
    EXPECT_EQ(count("transaccion_cxc_cola_detalle"), 1);
    EXPECT_EQ(count("transacciones_cxc"), 2);  // nothing posted
    EXPECT_EQ(lines()->cell(0, 12), "100.00");  // the document's balance after the line, hidden
}

// A line taken from "Balance" counts at once and each pick adds its own line: two picks
// with Enter, no line walked, give two lines and their totals, and the queued receipt
// is saved with both. The list shown again holds only what is still open, its totals
// row nothing of an earlier listing.
TEST_P(QueueWindowTest, EachPickAddsALineThatCountsAtOnce)
{
    openQueue();
    enter("edittdo_codigo", "RI");
    enter("editcxc_fecha", "01/03/2025");
    enter("editclt_codigo", "C1");
    enter("editcaj_codigo", "01");
    for (int pick = 0; pick < 2; ++pick) {
        SCOPED_TRACE(pick);
        press("btnBalance")->click();
        ASSERT_TRUE(balance()->isVisible());
        EXPECT_EQ(balance()->rowCount(), 3 - pick);  // the open instalments and the totals row
        EXPECT_EQ(balance()->item(balance()->rowCount() - 1, 2), nullptr);
        balance()->setCurrentCell(0, 0);
        QTest::keyClick(balance(), Qt::Key_Return);
    }
    EXPECT_EQ(lines()->cell(0, 2), "01");
    EXPECT_EQ(lines()->cell(1, 2), "02");
    EXPECT_EQ(field("editaplicado")->text(), "200.00");
    EXPECT_EQ(field("editNetoAplicar")->text(), "200.00");

    press("btnGrabar")->click();
    EXPECT_TRUE(prompt.contains("Proceso terminado satisfactoriamente.")) << prompt.shown.join("|").toStdString();
    EXPECT_EQ(count("transaccion_cxc_cola_detalle"), 2);
    EXPECT_EQ(db().scalar("SELECT cxc_monto_original FROM transaccion_cxc_cola").toDouble(), 200.0);
}

// A receipt handed over is loaded once and the hand-over cleared; loading empties the
// grid first, so earlier rows never join the loaded receipt.
TEST_P(QueueWindowTest, HandOverLoadsOnceIntoAnEmptiedGrid)
{
    openQueue();
    queueFirstInstalment("RI");
    press("btnGrabar")->click();
    ASSERT_EQ(count("transaccion_cxc_cola"), 1);

    s.PresetDocumentType = "RI";
    s.PresetDocumentNumber = 1;
    openQueue();
    EXPECT_EQ(field("editcxc_codigo")->text(), "1");
    EXPECT_EQ(lines()->rowCount(), 1);
    EXPECT_EQ(lines()->cell(0, 7), "100.00");
    EXPECT_TRUE(s.PresetDocumentType.isEmpty());
    EXPECT_EQ(s.PresetDocumentNumber, 0);

    lines()->withoutRules([&] {
        lines()->setRowCount(3);
        lines()->setCell(2, 0, "FC");
        lines()->setCell(2, 7, "50.00");
    });
    enter("editcxc_codigo", "1");
    EXPECT_EQ(lines()->rowCount(), 1);

    db().execute("UPDATE transaccion_cxc_cola SET cxc_estado = 'A'");
    prompt.clear();
    enter("editcxc_codigo", "1");
    EXPECT_TRUE(prompt.contains("Transacción actualizada."));
    EXPECT_FALSE(press("btnGrabar")->isEnabled());
}

// Each receipt window, opened first on a new receipt, takes every receipt handed to it
// while it is open, at the activation that brings it forward: it shows the one handed
// last, read-only only when that one was handed to be looked at, and the session keeps
// neither the receipt nor the view-only mode, so the window opened next starts on a
// new receipt that can be saved. The queued receipts have no view-only mode: they take
// the flag with the receipt and show it as they show any.
TEST_P(QueueWindowTest, AnOpenWindowTakesEachReceiptHandedToIt)
{
    QList<int> queued;
    for (int k = 0; k < 2; ++k) {
        openQueue();
        queueFirstInstalment("RI");
        press("btnGrabar")->click();
        queued << field("editcxc_codigo")->text().toInt();
    }
    ASSERT_EQ(count("transaccion_cxc_cola"), 2);
    queue->close();
    savedReceipt(1, "P", "N", "N", {"01"});
    savedReceipt(2, "P", "N", "N", {"02"});

    struct Handed {
        int number;
        bool viewOnly;
    };
    struct Case {
        const char* name;
        bool queueWindow;  // the queued receipts; otherwise "Recibos de Ingresos"
        QList<Handed> handed;
    };
    const QList<Case> cases{
        {"a receipt to look at, then one to change", false, {{1, true}, {2, false}}},
        {"a receipt to change, then one to look at", false, {{2, false}, {1, true}}},
        {"queued receipts, the first to look at", true, {{queued[0], true}, {queued[1], false}}},
    };
    QWidget elsewhere;  // the window the hand-overs are made from
    elsewhere.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* taker = c.queueWindow ? static_cast<QWidget*>(openQueue()) : static_cast<QWidget*>(open());
        for (const Handed& h : c.handed) {
            SCOPED_TRACE(h.number);
            elsewhere.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
            s.PresetDocumentType = "RI";
            s.PresetDocumentNumber = h.number;
            s.DocumentViewOnly = h.viewOnly;
            taker->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(taker));
            auto* number = taker->findChild<QLineEdit*>("editcxc_codigo");
            EXPECT_EQ(number->text(), QString::number(h.number));
            const bool readOnly = h.viewOnly && !c.queueWindow;
            EXPECT_EQ(taker->findChild<QPushButton*>("btnGrabar")->isEnabled(), !readOnly);
            EXPECT_EQ(taker->findChild<QLineEdit*>("editclt_codigo")->isEnabled(), !readOnly);
            EXPECT_EQ(s.PresetDocumentType, "");
            EXPECT_EQ(s.PresetDocumentNumber, 0);
            EXPECT_FALSE(s.DocumentViewOnly);
        }
        QWidget* next = c.queueWindow ? static_cast<QWidget*>(open()) : static_cast<QWidget*>(openQueue());
        EXPECT_EQ(next->findChild<QLineEdit*>("editcxc_codigo")->text(), "");
        EXPECT_TRUE(next->findChild<QPushButton*>("btnGrabar")->isEnabled());
        EXPECT_TRUE(next->findChild<QLineEdit*>("editclt_codigo")->isEnabled());
        window->close();
        queue->close();
    }
}

// A type with a breakdown: the first press shows the panel and writes nothing;
// "Aceptar" saves header, line and payment line and hides the panel.
TEST_P(QueueWindowTest, BreakdownTypeFirstPressShowsThePanel)
{
    openQueue();
    queueFirstInstalment("RP");
    press("btnGrabar")->click();
    auto* panel = queue->findChild<ReceiptPaymentsPanel*>("pnlformas_pago");
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(count("transaccion_cxc_cola"), 0);
    RuleGrid* breakdown = panel->findChild<RuleGrid*>("sgDesglose");
    EXPECT_TRUE(breakdown->isColumnHidden(RpBank));
    breakdown->withoutRules([&] {
        breakdown->setCell(0, RpMethod, "EF");
        breakdown->setCell(0, RpAmount, "100.00");
        breakdown->setCell(0, RpCurrency, "DOP");
        breakdown->setCell(0, RpRate, "1.00");
    });
    press("btnGrabar")->click();
    EXPECT_EQ(count("transaccion_cxc_cola"), 1);
    EXPECT_EQ(count("transaccion_cxc_cola_formas_pago"), 1);
    EXPECT_FALSE(panel->isVisible());
}

TEST_P(QueueWindowTest, TypeRefusalsGoToTheSystemMessage)
{
    openQueue();
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {{"ZZ", "El tipo de documento 'ZZ' no existe."},
                 {"ND", "El tipo de documento 'ND' no es válido en esta pantalla. Revise como está configurado e "
                        "intente nuevamente."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        s.SystemMessageText.clear();
        enter("edittdo_codigo", c.code);
        EXPECT_EQ(s.SystemMessageText, c.message);
        EXPECT_FALSE(press("btnBalance")->isEnabled());
    }
}

// "Imprimir" sends the detail layout to the printer or the preview as the type says;
// only the printer marks the queued receipt printed.
TEST_P(QueueWindowTest, PrintMarksOnlyWhatReachedThePrinter)
{
    openQueue();
    queueFirstInstalment("RI");
    press("btnGrabar")->click();
    ASSERT_EQ(count("transaccion_cxc_cola"), 1);
    struct Case {
        const char* preview;
        bool toPrinter;
        const char* printed;
    } cases[] = {{"S", false, "N"}, {"N", true, "S"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preview);
        db().execute("UPDATE tipos_documentos SET tdo_vista_previa = ? WHERE tdo_codigo = 'RI'", {c.preview});
        std::optional<bool> sentToPrinter;
        queue->outputReport = [&](const ReportDocument& doc, bool toPrinter) {
            sentToPrinter = toPrinter;
            // The detail layout's page for the pictures of docs/.
            if (const QString path = qEnvironmentVariable("QUORBIT_QUEUED_RECEIPT_PRINT_SAMPLE"); !path.isEmpty())
                WriteReportPdf(doc, path);
            return true;
        };
        press("BtnImprimir")->click();
        ASSERT_TRUE(sentToPrinter);
        EXPECT_EQ(*sentToPrinter, c.toPrinter);
        EXPECT_EQ(db().scalar("SELECT cxc_ind_impresa FROM transaccion_cxc_cola").toString(), c.printed);
    }
}

TEST_P(QueueWindowTest, CashRegisterChecksAndLimpiar)
{
    openQueue();
    struct Case {
        const char* drawer;
        const char* message;  // nullptr: accepted
    } cases[] = {{"09", "Caja no encontrada."}, {"02", "Esta caja no esta abierta."}, {"01", nullptr},
                 {"03", "Esta caja no esta abierta."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawer);
        prompt.clear();
        enter("editcaj_codigo", c.drawer);
        EXPECT_EQ(prompt.shown, c.message ? QStringList{c.message} : QStringList{});
    }

    // "Limpiar" empties the currency too: the save then asks for one.
    queueFirstInstalment("RI");
    press("btnLimpiar")->click();
    EXPECT_TRUE(field("editmon_codigo")->text().isEmpty());
    EXPECT_EQ(lines()->rowCount(), 1);
    EXPECT_TRUE(lines()->cell(0, 0).isEmpty());
    prompt.clear();
    queueFirstInstalment("RI");
    EXPECT_TRUE(prompt.contains("Debe especificar una moneda.")) << prompt.shown.join("|").toStdString();
    press("btnGrabar")->click();
    EXPECT_EQ(count("transaccion_cxc_cola"), 0);
}

QUORBIT_ON_ALL_ENGINES(QueueWindowTest);

}  // namespace
