#include "app/SampleMainWindowTest.h"
#include "support/WindowFit.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The windows a clerk opens from the menu or the quick-access panel, as the first
// administrator sees them: the main window at 1280x800 with the panel at its left,
// which leaves the MDI area its narrowest.
class WindowsFitTheMainWindow : public SampleMainWindowTest {
protected:
    void SetUp() override
    {
        SampleMainWindowTest::SetUp();
        db().execute("UPDATE usuarios SET usr_accesos_operaciones = ? WHERE usr_codigo = ?", {"S", "ADMIN"});
        // The administrator works at the sample's location and may invoice there.
        db().insert(BaseTable("usuarios_localidades"), Row{{"usr_codigo", "ADMIN"},
                                                           {"cia_codigo", "01"},
                                                           {"loc_codigo", "01"},
                                                           {"usr_factura_contado", "S"},
                                                           {"usr_factura_credito", "S"}});
    }
};

struct OpenedWindow {
    const char* caption;  // of the menu item, or of the panel's button
    bool fromPanel;
    const char* windowClass;
};

// Each window opens inside the MDI area, its close button in reach and every caption
// whole: labels, buttons, its pages' tabs and its grids' column titles.
TEST_P(WindowsFitTheMainWindow, EachWindowFitsWithEveryCaptionWhole)
{
    const OpenedWindow windows[] = {
        {"Clientes", false, "TFdefClientes"},
        {"Solicitud de cambio de datos", false, "TfCambioDatosClientes"},
        {"Aprobación Solicitud de Cambio", false, "Tfaprobacionsolicitudcambiodatoscliente"},
        {"Solicitud de crédito", false, "TFdefsolicitudcredito"},
        {"Aprobación de solicitud de crédito", false, "TFAprobacionsolicitudcredito"},
        {"Devoluciones", false, "TFProDevoluciones"},
        {"Notas de créditos", false, "Tfnotasdecreditos"},
        {"Generación de Facturas", false, "TFproGeneracionFacturas"},
        {"Cotizaciones", true, "TFFacProCotizaciones"},
        {"Imprimir conduce", true, "TFproImprimirConduces"},
        {"Consulta CXC", true, "TFConCuentasporCobrarAvanzada"},
    };
    openMainWindow();
    mainWindow->showNormal();
    mainWindow->resize(1280, 800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get()));
    for (const OpenedWindow& w : windows) {
        const QString caption = QString::fromUtf8(w.caption);
        SCOPED_TRACE(w.caption);
        if (w.fromPanel) {
            ASSERT_TRUE(mainWindow->ClickQuickAccess(caption));
        } else {
            for (const MenuOption& option : ListMenuOptions(mainWindow->menuBar()))
                if (option.action->text() == caption)
                    option.action->trigger();
        }
        QMdiSubWindow* frame = mainWindow->mdiArea()->activeSubWindow();
        ASSERT_NE(frame, nullptr) << prompt.shown.join(" | ").toStdString();
        QWidget* window = frame->widget();
        ASSERT_EQ(window->property("quorbitWindowClass").toString(), w.windowClass)
            << prompt.shown.join(" | ").toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(WindowFitFaults(*window, mainWindow->mdiArea()->viewport()->size()), QStringList());
        frame->close();
        QCoreApplication::processEvents();
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(WindowsFitTheMainWindow);
