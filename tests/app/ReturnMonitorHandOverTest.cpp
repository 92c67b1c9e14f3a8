/*
 * Drives the path from the e-CF monitor to the returns window once for each mode, with real
 * windows in an MDI area over a test database. The fixture stores the invoice and its return, then
 * registers the screens; the test adds a state record, filters the monitor down to it, presses a
 * mode button and looks for the returns window among the subwindows. The session is what both
 * sides share: the data module is built on it, and the test reads the preset document and the mode
 * flags back from it. A case must close its window before the next one starts.
 */
#include "app/ScreenCatalogue.h"
#include "ecf/EcfMonitor.h"
#include "ecf/ui/TFConsultaEstadosECF_Estados.h"
#include "platform/ui/WindowRegistry.h"
#include "returns/ReturnsFixture.h"
#include "returns/ui/TFProDevoluciones.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The e-CF monitor hands a saved return over to the returns window by its class name,
// in the mode of the button pressed: the window opens on that return and shows the
// button of that mode only. The sample's invoice FT 1 has the return DV 1 (e-NCF
// E340000000001) whose e-CF waits in the queue or was rejected.
class ReturnMonitorHandOver : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        UseSampleReturnSession(s);
        s.LocationIssuesNcf = true;
        s.LocationPrintType = "NOFISCAL";
        dm.AttachMainDatabase(db());
        UseTestEcfSettings(db(), dir.path());
        CreateSampleInvoiceToReturn(db());
        const QDate today = db().serverDate();
        {
            // The sample row is held in a local because usr_codigo_add is taken out of it before
            // the insert.
            Row header = SampleReturnRow("DV", 1, today, "E340000000001");
            header.remove("usr_codigo_add");
            db().insert(BaseTable("devoluciones_ventas"), header);
        }
        db().insert(BaseTable("devoluciones_ventas_detalle"), SampleReturnLineRow("DV", 1, today));
        RegisterScreens(registry, dm);
        // Made without a parent: setCentralWidget hands it to the main window, which deletes it.
        area = new QMdiArea;
        main.setCentralWidget(area);
        // Qt reports a child as visible only when its ancestors are shown, so the isVisible()
        // checks need this.
        main.show();
    }

    void TearDown() override
    {
        // subWindowList() returns its own list, so closing windows does not disturb the loop. They
        // close before the base TearDown runs.
        for (QMdiSubWindow* sub : area->subWindowList())
            sub->close();
        QTest::qWait(5);
        DatabaseTest::TearDown();
    }

    // The state record of the return's e-CF as the issue left it.
    void record(const QString& state, const QString& sent, const QString& fac_estado)
    {
        // The values are bound in column order, so sent comes before state, the reverse of the
        // parameters. fac_codigo holds the return's number here.
        db().execute("INSERT INTO ecf_estados (cia_codigo, loc_codigo, tdo_codigo, fac_codigo, comprobante, ncf_codigo, "
                     "enviar_sn, estatus_proceso, fac_estado, clt_nombres, monto_total, fac_fecha, veces_enviada) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {"01", "01", "DV", 1, "E340000000001", "E34", sent, state, fac_estado,
                      "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", 466.10, db().serverDate(), 0});
    }

    // Opened at the first call and then reused, so both cases work on the same monitor window and
    // it must stay open between them.
    TFConsultaEstadosECF_Estados& monitor()
    {
        if (!m_monitor)
            m_monitor = qobject_cast<TFConsultaEstadosECF_Estados*>(
                ShowChildForm(dm, registry, area, "TFConsultaEstadosECF_Estados"));
        return *m_monitor;
    }

    // A hidden subwindow does not count, so a window that is closed but not yet deleted reads as
    // gone. Null when none is showing.
    TFProDevoluciones* returnsWindow()
    {
        for (QMdiSubWindow* sub : area->subWindowList())
            if (auto* w = qobject_cast<TFProDevoluciones*>(sub->widget()); w && sub->isVisible())
                return w;
        return nullptr;
    }

    // Declaration order matters: dm takes s, and destruction runs backwards, so the main window
    // and its children go before the registry, dm and s.
    Session s;
    Tfdatamodulo dm{s, prompt};
    QTemporaryDir dir;
    WindowRegistry registry;
    QMainWindow main;
    QMdiArea* area = nullptr;
    TFConsultaEstadosECF_Estados* m_monitor = nullptr;
};

TEST_P(ReturnMonitorHandOver, TheWindowOpensOnTheReturnWithTheButtonOfTheMode)
{
    struct Case {
        const char* name;
        const char* state;    // estatus_proceso
        const char* sent;     // enviar_sn
        const char* ecfState; // fac_estado of the record
        EcfStateFilter listed;
        const char* monitorButton;
        const char* shown;    // the window's e-CF button shown
        const char* shownText;
        const char* hidden;
    };
    // The second row swaps the shown and hidden buttons of the first, so each button is checked
    // both ways.
    const Case cases[] = {
        {"resend of a queued e-CF", "Pendiente", "N", "P", EcfStateFilter::Pending, "SpeedButton8",
         "btnReenviarencf", " R eNCF", "btncambiarencf"},
        {"new number for a rejected e-CF", "Rechazado", "S", "2", EcfStateFilter::Rejected, "SpeedButton2",
         "btncambiarencf", "C eNCF", "btnReenviarencf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves one record per case, so the list has one row and row 0 is the return.
        db().execute("DELETE FROM ecf_estados");
        record(c.state, c.sent, c.ecfState);
        // The filter value serves as the combo index, so the entries must stand in the order of
        // EcfStateFilter.
        monitor().findChild<QComboBox*>("cbOpciones")->setCurrentIndex(int(c.listed));
        monitor().findChild<QPushButton*>("SpeedButton1")->click();
        ASSERT_EQ(monitor().listedRows().size(), 1);
        monitor().selectRow(0);
        prompt.clear();
        monitor().findChild<QPushButton*>(c.monitorButton)->click();
        QTest::qWait(5);

        TFProDevoluciones* window = returnsWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(prompt.shown, QStringList());
        const auto edit = [window](const char* name) { return window->findChild<QLineEdit*>(name)->text(); };
        EXPECT_EQ(edit("editTdo_codigo"), "DV");
        EXPECT_EQ(edit("editdev_codigo"), "1");
        EXPECT_EQ(edit("editncf_codigo"), "E340000000001");
        EXPECT_EQ(edit("edittdo_codigo_referencia"), "FT");
        EXPECT_EQ(edit("editfac_codigo_referencia"), "1");
        EXPECT_EQ(edit("editclt_codigo"), "4");
        QPushButton* shown = window->findChild<QPushButton*>(c.shown);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->text(), c.shownText);
        EXPECT_FALSE(window->findChild<QPushButton*>(c.hidden)->isVisible());
        // The hand-over is taken once: activating the window again reloads nothing.
        EXPECT_TRUE(s.PresetDocumentType.isEmpty());
        EXPECT_EQ(s.PresetDocumentNumber, 0);

        // Closing the window ends the mode.
        CloseChildWindow(window);
        QTest::qWait(5);
        EXPECT_EQ(returnsWindow(), nullptr);
        // Both cases share the session, so a resend flag left set by the first would carry into
        // the second.
        EXPECT_FALSE(s.EcfResendMode);
        EXPECT_FALSE(s.EcfReplaceMode);
        EXPECT_EQ(s.CurrentLocation, "01");
    }
}

}  // namespace

// A TEST_P suite runs only when instantiated with parameters.
QUORBIT_ON_ALL_ENGINES(ReturnMonitorHandOver);
