#include "app/SampleMainWindowTest.h"
#include "invoicing/ui/TFProFacturas.h"
#include "output/ReportDocument.h"
#include "receivables/ui/TFConCuentasporCobrarAvanzada.h"
#include "receivables/ui/TFProTransacciones.h"

#include <QCheckBox>
#include <QTabWidget>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The receivables inquiry on the sample, as a collector uses it: customer 5 owes FF 1
// in three instalments of 1,000.00 falling due on the 15th of last month, this month
// and next month; the receivable parameters charge 5 % once an instalment is more
// than 5 days late. Which instalments are late depends on today's date.
class ReceivablesInquiryLife : public SampleMainWindowTest {
protected:
    void SetUp() override
    {
        SampleMainWindowTest::SetUp();
        // The administrator works at the sample's location and may invoice there.
        db().insert(BaseTable("usuarios_localidades"), Row{{"usr_codigo", "ADMIN"},
                                                           {"cia_codigo", "01"},
                                                           {"loc_codigo", "01"},
                                                           {"usr_factura_contado", "S"},
                                                           {"usr_factura_credito", "S"}});
        // The sample's receivable parameters: 5 % once more than 5 days late.
        db().execute("UPDATE parametros_cxc SET par_cargos_auto = ?, par_cargos = ?, par_cargos_gracia = ? "
                     "WHERE cia_codigo = ?",
                     {"S", 5, 5, "01"});
        today = db().serverDate();
        const QDate month = today.addMonths(-2);
        const QDate invoiceDate(month.year(), month.month(), 15);
        for (int k = 1; k <= 3; ++k)
            due << invoiceDate.addMonths(k);
    }

    template <class W>
    W* active()
    {
        QMdiSubWindow* frame = mainWindow->mdiArea()->activeSubWindow();
        W* w = frame ? qobject_cast<W*>(frame->widget()) : nullptr;
        if (w)
            shown = w;
        return w;
    }

    QTableWidget* table(const char* name) { return shown->findChild<QTableWidget*>(name); }
    QString cell(const char* grid, int row, int column)
    {
        QTableWidgetItem* item = table(grid)->item(row, column);
        return item ? item->text() : QString();
    }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    void page(const QString& caption)
    {
        auto* pages = shown->findChild<QTabWidget*>("PageControl1");
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == caption)
                pages->setCurrentIndex(i);
    }
    QString currentPage()
    {
        auto* pages = shown->findChild<QTabWidget*>("PageControl1");
        return pages->tabText(pages->currentIndex());
    }

    // A receipt of 1,500.00 of customer 5 saved and printed (which posts it).
    void receiptSavedAndPrinted()
    {
        auto* receipts = openFromMenu<TFProTransacciones>("Recibos de Ingresos");
        ASSERT_NE(receipts, nullptr);
        receipts->setPrinterCheck([] { return true; });
        receipts->outputReport = [](const ReportDocument&, bool) { return true; };
        type("edittdo_codigo", "RI");
        type("editclt_codigo", "5");
        type("editmonto", "1500");
        click("btnGrabar");
        ASSERT_EQ(edit("editcxc_codigo")->text(), "1");
        click("BtnImprimir");
        ASSERT_EQ(db().scalar("SELECT cxc_estado FROM transacciones_cxc WHERE tdo_codigo = 'RI' AND cxc_codigo = 1")
                      .toString(),
                  "A");
        mainWindow->mdiArea()->activeSubWindow()->close();
    }

    QDate today;
    QList<QDate> due;
};

TEST_P(ReceivablesInquiryLife, ByCollectorSummaryDrillDownAndDocumentsOpenedReadOnly)
{
    openMainWindow();
    ASSERT_TRUE(mainWindow->ClickQuickAccess("Consulta CXC"));
    ASSERT_NE(active<TFConCuentasporCobrarAvanzada>(), nullptr);
    EXPECT_EQ(shown->windowTitle(), "Cuentas por Cobrar");

    // By collector 01: customer 5 with his balance and days overdue.
    type("editcob_codigo", "01");
    prompt.clear();
    click("btn1");
    EXPECT_EQ(prompt.shown, QStringList());
    ASSERT_EQ(table("dbgClientes")->rowCount(), 1);
    EXPECT_EQ(cell("dbgClientes", 0, 1), "5");
    EXPECT_EQ(cell("dbgClientes", 0, 3), "3,000.00");
    EXPECT_EQ(cell("dbgClientes", 0, 5), QString::number(due[0].daysTo(today)));
    EXPECT_EQ(table("dbgClientes")->toolTip(), "Cantidad de cliente(s): 1");
    EXPECT_EQ(s.PresetCustomerCode, "5");

    // The summary: overdue instalments and their fees, 50.00 each once past grace.
    Money overdue, notDue, fee;
    int overdueCount = 0;
    for (const QDate& d : due) {
        if (d < today) {
            overdue += M("1000");
            ++overdueCount;
        } else {
            notDue += M("1000");
        }
        if (today > d.addDays(5))
            fee += M("50");
    }
    EXPECT_EQ(edit("editmontovencido")->text(), overdue.toText());
    EXPECT_EQ(edit("editmontonovencido")->text(), notDue.toText());
    EXPECT_EQ(edit("editmora")->text(), fee.toText());
    EXPECT_EQ(edit("editbalancetotal")->text(), (M("3000") + fee).toText());
    EXPECT_EQ(edit("editcuotasvencidas")->text(), QString::number(overdueCount));
    EXPECT_EQ(edit("editcantidadcuotas")->text(), "3.00");
    EXPECT_GT(fee, Money()) << "the first instalment is always late";

    // A receipt on FF 1, saved and printed; the inquiry, searched again with zero
    // balances, drills down to the invoice's history.
    QWidget* inquiry = shown;
    receiptSavedAndPrinted();
    mainWindow->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(inquiry->parentWidget()));
    ASSERT_NE(active<TFConCuentasporCobrarAvanzada>(), nullptr);
    click("btnBuscar");
    shown->findChild<QCheckBox*>("chkBalanceCero")->setChecked(true);
    click("btn1");
    ASSERT_EQ(table("dbgClientes")->rowCount(), 1);
    EXPECT_EQ(cell("dbgClientes", 0, 3),
              Money::fromVariant(db().scalar("SELECT SUM(cxc_balance) FROM transacciones_cxc WHERE cia_codigo = '01' "
                                             "AND tdo_codigo = 'FF'"))
                  .toText());

    page("Localidad(es)");  // no company row chosen yet: back where it was
    EXPECT_EQ(currentPage(), "Cliente(s)");
    page("Compañía(s)");
    ASSERT_EQ(table("dbgCompanias")->rowCount(), 1);
    page("Localidad(es)");
    ASSERT_EQ(table("dbgLocalidades")->rowCount(), 1);
    page("Balance por Factura");
    ASSERT_EQ(table("dbgFacturas")->rowCount(), 1);
    EXPECT_EQ(cell("dbgFacturas", 0, 1), "1");
    page("Detalle por cliente");
    EXPECT_EQ(currentPage(), "Detalle por cliente");
    QTableWidget* history = table("sgDetalle");
    ASSERT_EQ(history->rowCount(), 5);
    EXPECT_EQ(cell("sgDetalle", 0, 1) + cell("sgDetalle", 0, 2) + cell("sgDetalle", 0, 3), "FF101");
    EXPECT_EQ(cell("sgDetalle", 0, 6), "1,000.00");
    EXPECT_EQ(cell("sgDetalle", 1, 1) + cell("sgDetalle", 1, 4), "RI1");
    EXPECT_EQ(cell("sgDetalle", 1, 7), "1,000.00");
    EXPECT_EQ(cell("sgDetalle", 1, 9), "50.00");
    EXPECT_EQ(cell("sgDetalle", 1, 10), "Aplicado(a)");

    // The receipt line opens the receipt, read-only.
    auto* inquiryWindow = static_cast<TFConCuentasporCobrarAvanzada*>(shown);
    inquiryWindow->sgDetalleDblClick(1);
    auto* receipt = active<TFProTransacciones>();
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(edit("editcxc_codigo")->text(), "1");
    EXPECT_FALSE(button("btnGrabar")->isEnabled());
    EXPECT_FALSE(s.DocumentViewOnly);
    mainWindow->mdiArea()->activeSubWindow()->close();

    // The instalment line opens the invoice, read-only.
    prompt.clear();
    inquiryWindow->sgDetalleDblClick(0);
    EXPECT_EQ(prompt.shown, QStringList());
    auto* invoice = active<TFProFacturas>();
    ASSERT_NE(invoice, nullptr);
    EXPECT_EQ(edit("editfac_codigo")->text(), "1");
    EXPECT_FALSE(button("btnGrabar")->isVisible());
    EXPECT_FALSE(s.DocumentViewOnly);
    mainWindow->mdiArea()->activeSubWindow()->close();

    // "Facturas" opened from the menu meanwhile has every button.
    ASSERT_TRUE(mainWindow->ClickQuickAccess("Facturas"));
    ASSERT_NE(active<TFProFacturas>(), nullptr);
    for (const char* name : {"btnGrabar", "btnImprimir", "btnDesglose"})
        EXPECT_TRUE(button(name)->isVisible()) << name;
}

// A receipt window left open takes the receipt the inquiry drills down to, read-only,
// and leaves nothing in the session; "Recibo de Inicial" chosen from the menu while
// that window is the active one starts a new down-payment receipt in it, which can be
// typed and saved; "Facturas" opened next has every button.
TEST_P(ReceivablesInquiryLife, AnOpenReceiptWindowTakesTheReceiptDrilledDownTo)
{
    openMainWindow();
    receiptSavedAndPrinted();
    auto* receipts = openFromMenu<TFProTransacciones>("Recibos de Ingresos");
    ASSERT_NE(receipts, nullptr);
    EXPECT_EQ(edit("editcxc_codigo")->text(), "");

    ASSERT_TRUE(mainWindow->ClickQuickAccess("Consulta CXC"));
    auto* inquiry = active<TFConCuentasporCobrarAvanzada>();
    ASSERT_NE(inquiry, nullptr);
    type("editcob_codigo", "01");
    click("btn1");
    ASSERT_EQ(table("dbgClientes")->rowCount(), 1);
    page("Compañía(s)");
    page("Localidad(es)");
    page("Balance por Factura");
    page("Detalle por cliente");
    ASSERT_EQ(cell("sgDetalle", 1, 1) + cell("sgDetalle", 1, 4), "RI1");
    inquiry->sgDetalleDblClick(1);
    ASSERT_EQ(active<TFProTransacciones>(), receipts) << "the open window comes forward";
    EXPECT_EQ(edit("edittdo_codigo")->text(), "RI");
    EXPECT_EQ(edit("editcxc_codigo")->text(), "1");
    EXPECT_EQ(edit("editclt_codigo")->text(), "5");
    EXPECT_FALSE(button("btnGrabar")->isEnabled());
    EXPECT_FALSE(edit("editclt_codigo")->isEnabled());
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);
    EXPECT_FALSE(s.DocumentViewOnly);

    ASSERT_EQ(openFromMenu<TFProTransacciones>("Recibo de Inicial"), receipts);
    EXPECT_EQ(edit("edittdo_codigo")->text(), "AN");
    EXPECT_EQ(edit("editcxc_codigo")->text(), "");
    EXPECT_EQ(edit("editclt_codigo")->text(), "");
    EXPECT_TRUE(edit("editclt_codigo")->isEnabled());
    EXPECT_TRUE(button("btnGrabar")->isEnabled());
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_FALSE(s.DocumentViewOnly);

    ASSERT_TRUE(mainWindow->ClickQuickAccess("Facturas"));
    ASSERT_NE(active<TFProFacturas>(), nullptr);
    for (const char* name : {"btnGrabar", "btnImprimir", "btnDesglose"})
        EXPECT_TRUE(button(name)->isVisible()) << name;
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReceivablesInquiryLife);
