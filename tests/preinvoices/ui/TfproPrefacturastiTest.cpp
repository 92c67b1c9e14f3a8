#include "preinvoices/PreInvoicePrint.h"
#include "preinvoices/ui/PreInvoicePrinting.h"
#include "preinvoices/ui/TfproPrefacturas.h"

#include "platform/ui/RuleGrid.h"
#include "platform/ui/WindowRegistry.h"
#include "preinvoices/ui/PreInvoiceWindows.h"
#include "sales/ui/ItemGridPanel.h"
#include "sales/ui/Tfframeprefacturas.h"
#include "session/DataModule.h"
#include "session/MainMenu.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// "Registro de Prefacturas TI" on the sample (company 01, location 01 issuing NCF,
// 18 % ITBIS included in typed prices, pre-invoice type PF, cash customer 1, customer
// 2, terms 00 and 30, warehouse 01), the company showing the interest inside its
// prices; article 0010 (cost 35) may be priced by the operator OPER.
class PreInvoiceTiWindow : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        s.CostMethod = "P";
        s.DefaultWarehouse = "01";
        s.LocationIssuesNcf = true;
        s.TaxpayerRegistryAvailable = false;
        s.InterestTransparentInvoicing = true;
        dm.AttachMainDatabase(db());
        db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_password, usr_estado, "
                     "usr_modifica_precio, ven_codigo) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"OPER", "01", "OPER", dm.EncodePassword("CLAVE"), "A", "S", "01"});
        db().execute("INSERT INTO usuario_compania (cia_codigo, usr_codigo) VALUES (?, ?)", {"01", "OPER"});
        db().execute("INSERT INTO usuarios_localidades (cia_codigo, loc_codigo, usr_codigo) VALUES (?, ?, ?)",
                     {"01", "01", "OPER"});
        db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ?, par_porciento_interes = ? "
                     "WHERE cia_codigo = ?",
                     {"S", 0, "01"});
        db().execute("UPDATE articulos SET art_modificar_precio = ?, art_margen_minimo_venta = ?, "
                     "art_markup_costo = ? WHERE cia_codigo = ? AND art_codigo = ?",
                     {"S", 0, 0, "01", "0010"});
        prompt.watch(db());
    }

    void TearDown() override
    {
        w.reset();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    void companyPercent(double percent)
    {
        db().execute("UPDATE parametros_fac SET par_porciento_interes = ? WHERE cia_codigo = ?", {percent, "01"});
    }

    // The window as the menu opens it, cleared for a new document by OPER.
    void open()
    {
        WindowRegistry registry;
        RegisterPreInvoiceWindows(registry, dm);
        w.reset(qobject_cast<TfproPrefacturas*>(registry.create(PreInvoiceWindowClass(dm.context(), true))));
        ASSERT_TRUE(w);
        w->identifyOperator = [this] {
            s.CurrentUser = "OPER";
            return true;
        };
        // Printed documents are recorded, never shown or sent to a printer.
        PreInvoiceOutput& output = w->printer().output;
        output.printerAvailable = [] { return true; };
        output.preview = [this](const ReportDocument& d, bool) { printed << d.name; };
        output.print = [this](const ReportDocument& d) { printed << d.name; };
        w->show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        grid = w->grid();
    }

    QLineEdit* box(const char* name) { return w->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) { return w->findChild<QPushButton*>(name); }
    QString text(const char* name) { return box(name)->text(); }
    void typeBox(const char* name, const QString& value, void (TfproPrefacturas::*exit)())
    {
        box(name)->setText(value);
        (w.get()->*exit)();
    }
    QString footer(int section)
    {
        auto* header = w->findChild<QHeaderView*>("HeaderControl3");
        return header->model()->headerData(section, Qt::Horizontal).toString();
    }

    // Customer 2 on the credit term 30, with the interest block's initial, rate and
    // instalments.
    void creditHeader(const QString& initial, const QString& rate, const QString& instalments)
    {
        typeBox("editClt_Codigo", "2", &TfproPrefacturas::editClt_CodigoExit);
        typeBox("editCpa_Codigo", "30", &TfproPrefacturas::editCpa_CodigoExit);
        box("editMontoInicial")->setText(initial);
        if (box("editInteres")->isEnabled())
            box("editInteres")->setText(rate);
        box("editcuotas1")->setText(instalments);
    }

    // Article, quantity and price typed into the last row, each cell left with Enter.
    void typeLine(const QString& article, const QString& quantity, const QString& price)
    {
        grid->setFocus();
        grid->moveCursor(grid->rowCount() - 1, 0);
        for (const QString& value : {article, quantity, price}) {
            grid->setCell(grid->currentRow(), grid->currentColumn(), value);
            QTest::keyClick(grid, Qt::Key_Return);
        }
        QTest::keyClick(grid, Qt::Key_Return);
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<TfproPrefacturas> w;
    RuleGrid* grid = nullptr;
    QStringList printed;
};

TEST_P(PreInvoiceTiWindow, TheMenuOpensTheWindowWithItsOwnPartsAndColumns)
{
    open();
    EXPECT_EQ(w->objectName(), "TfproPrefacturasti");
    EXPECT_EQ(w->windowTitle(), "Registro de Prefacturas TI");
    EXPECT_EQ(button("btngrabarlimpiar")->text(), "Grabar y Limpiar");
    EXPECT_EQ(button("btnImprimir")->text(), "Prefactura (F4)");
    EXPECT_FALSE(button("btnTicket")->isVisible());
    EXPECT_FALSE(box("editncf_codigo")->isVisible());
    EXPECT_TRUE(box("editInteres")->isVisible());
    EXPECT_EQ(grid->columnCount(), 21);
    for (int column = 0; column < grid->columnCount(); ++column)
        EXPECT_EQ(grid->isColumnHidden(column), column > 8) << column;
}

// The payment term sets the interest block: on credit the company's percent, when
// above 0, is the rate and cannot be changed; otherwise the rate typed stays; a cash
// term empties the block.
TEST_P(PreInvoiceTiWindow, ThePaymentTermSetsTheInterestBlock)
{
    struct Case {
        const char* name;
        double companyPercent;
        const char* term;
        const char* rate;
        bool rateEditable;
        const char* initial;
    };
    const Case cases[] = {
        {"company percent on credit", 2.5, "30", "2.5", false, "100"},
        {"no company percent on credit", 0, "30", "7", true, "100"},
        {"cash term", 2.5, "00", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        companyPercent(c.companyPercent);
        open();
        typeBox("editClt_Codigo", "2", &TfproPrefacturas::editClt_CodigoExit);
        box("editInteres")->setText("7");
        box("editMontoInicial")->setText("100");
        box("editcuotas1")->setText("12");
        typeBox("editCpa_Codigo", c.term, &TfproPrefacturas::editCpa_CodigoExit);
        EXPECT_EQ(text("editInteres"), c.rate);
        EXPECT_EQ(box("editInteres")->isEnabled(), c.rateEditable);
        EXPECT_EQ(text("editMontoInicial"), c.initial);
    }
}

// One line of 1,000.00 with the whole initial of 100 on it: (1,000 - 100) x 2 % x 12
// is 216.00 of interest. The price column keeps 1,000.00, the total and the footer
// carry the interest; "Grabar" stores both prices and the rate and leaves the
// pre-invoice on screen; "Grabar y Limpiar" clears it.
TEST_P(PreInvoiceTiWindow, TypedLineCarriesTheInterestAndIsSaved)
{
    open();
    creditHeader("100", "2", "12");
    typeLine("0010", "1", "1000");
    EXPECT_EQ(grid->cell(0, 4), "1,000.00");
    EXPECT_EQ(grid->cell(0, 7), "1,216.00");
    EXPECT_EQ(footer(5), "1,216.00");
    prompt.clear();

    button("btnGrabar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    const auto stored = db().row("SELECT prf.prf_interes, dpf.dpf_precio_sin_interes, dpf.dpf_precio_itbis, "
                                 "dpf.dpf_proporcion_inicial FROM prefacturas prf JOIN prefacturas_detalle dpf "
                                 "ON dpf.prf_codigo = prf.prf_codigo AND dpf.tdo_codigo = prf.tdo_codigo");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->number("prf_interes"), 2);
    EXPECT_EQ(stored->number("dpf_precio_sin_interes"), 1000);
    EXPECT_EQ(stored->number("dpf_precio_itbis"), 1216);
    EXPECT_EQ(stored->number("dpf_proporcion_inicial"), 100);
    EXPECT_FALSE(text("editPrf_Codigo").isEmpty());
    EXPECT_EQ(grid->cell(0, 0), "0010");

    // "Prefactura (F4)" prints the saved pre-invoice and keeps it on screen.
    button("btnImprimir")->click();
    EXPECT_EQ(printed, QStringList{"Prefactura PF-" + text("editPrf_Codigo")});
    EXPECT_EQ(grid->cell(0, 0), "0010");

    prompt.clear();
    button("btngrabarlimpiar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(text("editPrf_Codigo"), "");
    EXPECT_EQ(grid->cell(0, 0), "");
}

// A deleted line prices the rest again at once, with the terms they were priced with
// and not the rate typed since: 0001 alone takes the whole initial of 100,
// (250 - 100) x 2 % x 12 = 36.00.
TEST_P(PreInvoiceTiWindow, ADeletedLineRepricesTheRestAtOnce)
{
    open();
    creditHeader("100", "2", "12");
    typeLine("0010", "1", "1000");
    typeLine("0001", "1", "250");
    box("editInteres")->setText("5");
    prompt.clear();
    grid->setFocus();
    grid->moveCursor(0, 0);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->cell(0, 0), "0001");
    EXPECT_EQ(grid->cell(0, 7), "286.00");
    EXPECT_EQ(footer(5), "286.00");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

// Saved at 3 %, loaded while the company's percent is 2.5: the rate shows 2.5 and a
// save stores it with the line priced again (900 x 2.5 % x 12 = 270); with a company
// percent of 0 the stored 3 stays.
TEST_P(PreInvoiceTiWindow, ALoadTakesTheCompanysPercentAndTheSavePricesAgain)
{
    open();
    creditHeader("100", "3", "12");
    typeLine("0010", "1", "1000");
    ASSERT_EQ(grid->cell(0, 7), "1,324.00");
    button("btnGrabar")->click();
    const QString number = text("editPrf_Codigo");
    ASSERT_FALSE(number.isEmpty());

    struct Case {
        double companyPercent;
        const char* rate;
        double storedRate;
        double priceWithInterest;
    };
    for (const Case& c : {Case{0, "3", 3, 1324}, Case{2.5, "2.5", 2.5, 1270}}) {
        SCOPED_TRACE(c.rate);
        companyPercent(c.companyPercent);
        open();
        typeBox("editPrf_Codigo", number, &TfproPrefacturas::editPrf_CodigoExit);
        EXPECT_EQ(text("editInteres"), c.rate);
        EXPECT_EQ(grid->cell(0, 4), "1,000.00");
        prompt.clear();
        button("btnGrabar")->click();
        EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
        EXPECT_EQ(db().scalar("SELECT prf_interes FROM prefacturas").toDouble(), c.storedRate);
        EXPECT_EQ(db().scalar("SELECT dpf_precio_itbis FROM prefacturas_detalle").toDouble(), c.priceWithInterest);
    }
}

// "Desglose" starts from the block's initial and instalments; "Aceptar" needs the
// initial's parts to add up to the block's initial, to the cent.
TEST_P(PreInvoiceTiWindow, ThePlansPartsMustAddUpToTheInitial)
{
    struct Case {
        const char* initial;
        bool accepted;
    };
    for (const Case& c : {Case{"100", true}, Case{"90", false}}) {
        SCOPED_TRACE(c.initial);
        open();
        creditHeader(c.initial, "2", "12");
        typeLine("0010", "1", "1000");
        w->btndesgloseClick();
        auto* plan = w->findChild<QFrame*>("pnldesglose");
        EXPECT_TRUE(plan->isVisible());
        EXPECT_EQ(text("editinicial"), QString(c.initial) + ".00");
        EXPECT_EQ(text("editcuotas"), "12");
        box("editinicial")->setText("50");
        box("editcompletivoinicial")->setText("30");
        box("editinicialnopagado")->setText("20");
        prompt.clear();
        w->BitBtn3Click();
        EXPECT_EQ(plan->isVisible(), !c.accepted);
        EXPECT_EQ(prompt.shown, c.accepted ? QStringList()
                                           : QStringList{"STOP!!! Hay una diferencia entre el total del inicial y "
                                                         "su desglose."});
    }
}

// With external codes the line keeps its price and the plan's balance takes the
// interest: (1,000.00 - 100.00) x (1 + 2 / 100 x 12) = 1,116.00 in 12 of 93.00.
TEST_P(PreInvoiceTiWindow, WithExternalCodesThePlansBalanceCarriesTheInterest)
{
    s.ExternalCodesFlag = true;
    open();
    creditHeader("100", "2", "12");
    typeLine("0010", "1", "1000");
    EXPECT_EQ(grid->cell(0, 7), "1,000.00");
    w->btndesgloseClick();
    EXPECT_EQ(text("editrestante"), "1,116.00");
    EXPECT_EQ(text("editmontocuota"), "93.00");
}

// The picker's "Aceptar" loads the pre-invoice its list stands on.
TEST_P(PreInvoiceTiWindow, ThePickersAcceptLoadsTheChosenPreInvoice)
{
    open();
    creditHeader("0", "2", "12");
    typeLine("0010", "1", "1000");
    button("btnGrabar")->click();
    const QString number = text("editPrf_Codigo");
    ASSERT_FALSE(number.isEmpty());
    w->btnLimpiarClick();
    ASSERT_EQ(grid->cell(0, 0), "");

    w->btnverClick();
    auto* picker = w->findChild<Tfframeprefacturas*>("fraprefacturas");
    auto* list = picker->findChild<QTableWidget*>("DBGrids1");
    ASSERT_EQ(list->rowCount(), 1);
    list->setCurrentCell(0, 0);
    prompt.clear();
    picker->acceptButton()->click();
    EXPECT_EQ(text("editPrf_Codigo"), number);
    EXPECT_EQ(grid->cell(0, 0), "0010");
    EXPECT_EQ(grid->cell(0, 4), "1,000.00");
    EXPECT_EQ(text("editInteres"), "2");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

QUORBIT_ON_ALL_ENGINES(PreInvoiceTiWindow);

}  // namespace
