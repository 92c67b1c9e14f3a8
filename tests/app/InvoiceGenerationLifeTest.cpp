#include "app/SampleMainWindowTest.h"
#include "invoicing/ui/TFProFacturas.h"
#include "preinvoices/ui/TFproGeneracionFacturas.h"
#include "support/WindowFit.h"

#include <QMdiSubWindow>
#include <QTableWidget>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// "Generación de Facturas" on the sample database through the main window: today's
// pending pre-invoice PF 12 of customer 3 (two of article 0001) is listed and handed
// to the invoice screen, which imports it as its reference when it comes up.
class InvoiceGenerationLife : public SampleMainWindowTest {
protected:
    void SetUp() override
    {
        SampleMainWindowTest::SetUp();
        const QDate today = QDate::currentDate();
        db().insert(BaseTable("prefacturas"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"}, {"prf_codigo", 12},
                        {"clt_codigo", "3"}, {"nombre_cliente", "CLIENTE 3"}, {"ven_codigo", "01"},
                        {"cpa_codigo", "00"}, {"prf_estado", "P"}, {"prf_fecha", today}, {"prf_neto", 236}});
        db().insert(BaseTable("prefacturas_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"}, {"prf_codigo", 12},
                        {"dpf_item", 1}, {"alm_codigo", "01"}, {"art_codigo", "0001"}, {"unm_codigo", "UND"},
                        {"tpi_codigo", "01"}, {"dpf_cantidad", 2}, {"dpf_precio", 100}, {"dpf_precio_itbis", 100},
                        {"dpf_impuesto", 36}, {"dpf_neto", 236}, {"dpf_costo_unitario", 80}});
    }

    // "Generación de Facturas" from the menu lists the pre-invoice, and "Actualizar"
    // on its row opens the invoice screen: that screen, or null.
    TFProFacturas* invoiceFromTheListedPreInvoice(QTableWidget** listed = nullptr)
    {
        auto* generation = openFromMenu<TFproGeneracionFacturas>(QString::fromUtf8("Generación de Facturas"));
        if (!generation)
            return nullptr;
        button("btnBuscar")->click();
        auto* list = generation->findChild<QTableWidget*>("sgTransacciones");
        if (listed)
            *listed = list;
        EXPECT_EQ(list->rowCount(), 1) << prompt.shown.join(" | ").toStdString();
        if (list->rowCount() != 1)
            return nullptr;
        list->setCurrentCell(0, TFproGeneracionFacturas::kColNumber);
        button("btnActualizar")->click();
        QMdiSubWindow* frame = mainWindow->mdiArea()->activeSubWindow();
        return frame ? qobject_cast<TFProFacturas*>(frame->widget()) : nullptr;
    }
};

TEST_P(InvoiceGenerationLife, TheListedPreInvoiceBecomesTheInvoiceScreensReference)
{
    openMainWindow();
    QTableWidget* list = nullptr;
    TFProFacturas* invoice = invoiceFromTheListedPreInvoice(&list);
    ASSERT_NE(invoice, nullptr) << "the invoice screen is the front window";
    EXPECT_EQ(invoice->findChild<QLineEdit*>("edittdo_codigo_referencia")->text(), "PF");
    EXPECT_EQ(invoice->findChild<QLineEdit*>("editfac_codigo_referencia")->text(), "12");
    EXPECT_EQ(invoice->findChild<QLineEdit*>("editclt_codigo")->text(), "3");
    EXPECT_EQ(s.PresetReferenceType, "") << "the invoice screen took the hand-over";
    EXPECT_EQ(s.PresetReferenceNumber, 0);
    EXPECT_EQ(list->rowCount(), 0) << "the row left the list";
}

// The invoice screen the listed pre-invoice opens, the standard one or the one that
// shows the interest apart, fits the main window's MDI area at 1280x800, its close
// button in reach and every caption whole.
TEST_P(InvoiceGenerationLife, TheInvoiceScreenItOpensFitsTheMainWindow)
{
    for (const char* interestApart : {"N", "S"}) {
        SCOPED_TRACE(interestApart);
        db().execute("UPDATE parametros_fac SET transparentar_interes_factura = ? WHERE cia_codigo = ?",
                     {interestApart, "01"});
        db().execute("UPDATE prefacturas SET prf_estado = ? WHERE prf_codigo = ?", {"P", 12});
        openMainWindow();
        mainWindow->resize(1280, 800);
        TFProFacturas* invoice = invoiceFromTheListedPreInvoice();
        ASSERT_NE(invoice, nullptr);
        QCoreApplication::processEvents();
        EXPECT_EQ(WindowFitFaults(*invoice, mainWindow->mdiArea()->viewport()->size()), QStringList());
        mainWindow.reset();
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(InvoiceGenerationLife);
