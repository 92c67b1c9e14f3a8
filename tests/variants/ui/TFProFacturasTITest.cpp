#include "variants/ui/InterestTransparentScreenFixture.h"
#include "variants/ui/InterestTransparentScreenPolicy.h"
#include "variants/ui/VariantWindows.h"

#include "invoicing/ui/TFProFacturas.h"
#include "platform/ui/WindowRegistry.h"
#include "posting/InvoicePosting.h"
#include "sales/InvoiceAmounts.h"
#include "schema/BaseSchema.h"
#include "sales/ui/TFDatosCliente.h"
#include "sales/ui/TFDesgloseFormasPagos.h"
#include "sales/ui/TFProFacturasDesglose.h"
#include "session/DataModule.h"
#include "session/Settings.h"
#include "session/TextHelpers.h"
#include "session/ui/Login.h"
#include "session/ui/LoginFixture.h"
#include "session/ui/MainWindow.h"
#include "session/ui/MenuPermissions.h"
#include "support/TestDatabase.h"
#include "support/WindowFit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The screen's fixture with what these tests add: lines typed or put on the
// document, a financed sale and its plan, a cashier and a supervisor.
class InterestTransparentScreen : public InterestTransparentScreenTest {
protected:
    // A line priced without interest, as the screen's item grid leaves it.
    void pricedLine(TFProFacturas* w)
    {
        SaleDocument doc = w->document();
        SaleLine line;
        line.alm_codigo = "01";
        line.art_codigo = "0001";
        line.quantity = 1;
        line.priceWithoutInterest = 1000;
        line.price = 1000;
        doc.lines = {line, SaleLine()};
        w->setDocument(doc);
    }
    // Types a line into the grid's row `row` (the entry row): warehouse, article and
    // quantity, then the price without interest when one is given (else the proposed
    // one stays), the price with interest and the discount, which opens the next row.
    void typeLine(int row, const char* article, const char* quantity = "1", const char* price = nullptr)
    {
        grid->setFocus();
        grid->setCurrentCell(row, 0);
        for (const char* text : {"01", article, quantity, price}) {
            if (text) {
                QTableWidgetItem* item = grid->currentItem();
                if (!item)
                    grid->setItem(grid->currentRow(), grid->currentColumn(), item = new QTableWidgetItem);
                item->setText(QString::fromLatin1(text));
            }
            QTest::keyClick(grid, Qt::Key_Return);
        }
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_Return);
    }
    // Average, standard and last costs of 300 for article 0001 and 100 for 0002.
    void financedCosts()
    {
        for (const auto& [article, cost] : {std::pair{"0001", 300}, std::pair{"0002", 100}})
            db().execute("UPDATE articulos_almacen SET ara_costo_promedio = ?, ara_costo_estandar = ?, "
                         "ara_ultimo_costo = ? WHERE art_codigo = ?",
                         {cost, cost, cost, article});
    }
    // A credit sale of 400 down and 10 instalments at 5 %.
    void financedHeader(TFProFacturas* w)
    {
        creditHeader(w);
        typeAndLeave(w, "editInteres", "5");
        typeAndLeave(w, "editMontoInicial", "400");
        typeAndLeave(w, "editcuotas", "10");
        ASSERT_EQ(edit(w, "editInteres")->text(), "5") << shown();
        prompt.clear();
    }
    // The financed sale of two lines typed into the grid (2 x 0001 at 1,000.00 and
    // 1 x 0002 at 500.00 without interest, 1,425.00 and 700.00 with it: 4,189.00 with
    // ITBIS), a supervisor approving the typed prices.
    std::unique_ptr<TFProFacturas> typedFinancedSale()
    {
        financedCosts();
        supervisor = Row{{"usr_modifica_precio", "S"}};
        auto w = open();
        financedHeader(w.get());
        typeLine(0, "0001", "2", "1000");
        typeLine(1, "0002", "1", "500");
        return w;
    }
    // Its plan as "Desglose" hands it over: 400 down in cash, the rest over the
    // instalments and the grace ones, the first a month after the invoice.
    static void setPlan(TFProFacturas* w, const char* remainder, int instalments, int grace, const char* instalment)
    {
        SaleDocument doc = w->document();
        FinancingBreakdown& plan = doc.financing;
        plan.initialPayment = Money::fromWhole(400);
        plan.paymentMethod = "EF";
        plan.remainder = Money::parse(remainder);
        plan.instalments = instalments;
        plan.graceInstalments = grace;
        plan.instalmentAmount = Money::parse(instalment);
        plan.paymentDay = 14;
        plan.firstInstalmentDue = doc.fac_fecha.addMonths(1);
        w->setDocument(doc);
    }
    // The cashier CAJERO, who may invoice at the location but neither delete a line
    // nor change a price, and the supervisor JEFA (password CLAVE), who may do both.
    void cashierAndSupervisor()
    {
        db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_password, usr_estado, "
                     "usr_borra_item, usr_modifica_precio) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"JEFA", "01", "SUPERVISORA", ScrambleText("CLAVE", ProgramSettings().scrambleKey), "A", "S",
                      "S"});
        db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_password, usr_estado, "
                     "usr_borra_item, usr_modifica_precio) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"CAJERO", "01", "CAJERO", ScrambleText("OTRA", ProgramSettings().scrambleKey), "A", "N", "N"});
        db().execute("INSERT INTO usuarios_localidades (usr_codigo, cia_codigo, loc_codigo, usr_factura_contado, "
                     "usr_factura_credito) VALUES (?, ?, ?, ?, ?)",
                     {"CAJERO", "01", "01", "S", "S"});
        s.CurrentUser = "CAJERO";
        s.UserLocationCodes = {"01"};
    }

    // The main window at 1280x800 after the login of the administrator ADMIN in
    // company 01; null when its start is refused.
    TFMenuPrincipal* startMainWindow()
    {
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "ADMIN"}, {"usr_nombre", "ADMINISTRADOR"},
                                               {"cia_codigo", "01"}, {"usr_estado", "A"},
                                               {"usr_ind_administrador", "S"}});
        RegisterVariantWindows(menuWindows, dm);
        MainWindowHooks hooks;
        hooks.login = [](Tfdatamodulo& module, QWidget*) {
            Session& session = module.session();
            session.CurrentUser = "ADMIN";
            session.CurrentCompany = "01";
            session.CurrentLocation = "01";
            session.CurrentInventoryType = "01";
            session.CompanyCurrency = "DOP";
            return true;
        };
        mainWindow = std::make_unique<TFMenuPrincipal>(dm, menuWindows, hooks);
        if (mainWindow->startupRefused())
            return nullptr;
        mainWindow->resize(1280, 800);
        return mainWindow.get();
    }

    // "Facturas" chosen from the main window's menu: the frame of the screen opened.
    QMdiSubWindow* openInvoicesFromTheMenu()
    {
        for (const MenuOption& option : ListMenuOptions(mainWindow->menuBar()))
            if (option.action->text() == "Facturas")
                option.action->trigger();
        QMdiSubWindow* frame = mainWindow->mdiArea()->activeSubWindow();
        if (!frame && !mainWindow->mdiArea()->subWindowList().isEmpty())
            frame = mainWindow->mdiArea()->subWindowList().first();
        return frame;
    }

    // The main window started and "Facturas" chosen from its menu.
    QMdiSubWindow* openFromTheMenu() { return startMainWindow() ? openInvoicesFromTheMenu() : nullptr; }

    void TearDown() override
    {
        mainWindow.reset();
        InterestTransparentScreenTest::TearDown();
    }

    WindowRegistry menuWindows;
    std::unique_ptr<TFMenuPrincipal> mainWindow;
};

// The initial is typed before the lines, which lock it: an initial above the sale
// they come to is refused once they meet. The line is taken (priced below its list
// price by the initial's share); "Desglose" and "Grabar" refuse naming both amounts
// before anything is asked or priced, the cursor on the initial, and nothing is
// saved; the initial typed again while the line stands is refused the same way.
TEST_P(InterestTransparentScreen, AnInitialAboveTheSaleIsRefusedWhenTheyMeet)
{
    financedCosts();
    supervisor = Row{{"usr_modifica_precio", "S"}};
    auto w = open();
    creditHeader(w.get());
    typeAndLeave(w.get(), "editInteres", "5");
    typeAndLeave(w.get(), "editMontoInicial", "1200");
    typeAndLeave(w.get(), "editcuotas", "10");
    ASSERT_EQ(prompt.shown, QStringList());
    typeLine(0, "0001", "1", "1000");
    ASSERT_EQ(grid->rowCount(), 2) << shown();
    EXPECT_EQ(grid->item(0, 7)->text(), "900.00") << "the interest rule takes the initial's share off the price";
    const QString refusal = QString::fromUtf8(
        "STOP!!! El inicial (1,200.00) es mayor que el total de la venta (1,000.00): reduzca el inicial o agregue "
        "artículos.");

    prompt.clear();
    button(w.get(), "btnDesglose")->click();
    EXPECT_EQ(prompt.shown, QStringList{refusal});
    EXPECT_EQ(prompt.questions, QStringList());
    EXPECT_EQ(focused(), "editMontoInicial");
    EXPECT_EQ(w->financingDialog(), nullptr);

    prompt.clear();
    grid->setFocus();
    button(w.get(), "btnGrabar")->click();
    EXPECT_EQ(prompt.shown, QStringList{refusal});
    EXPECT_EQ(focused(), "editMontoInicial");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas WHERE tdo_codigo = ? AND fac_codigo > ?", {"FF", 1}).toInt(),
              0);
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "");

    // A second line brings the sale above the initial: "Desglose" goes on to its questions.
    prompt.clear();
    typeLine(1, "0002", "1", "500");
    ASSERT_EQ(grid->rowCount(), 3) << shown();
    ASSERT_EQ(prompt.shown, QStringList());

    // Where the box takes a new initial with lines on the invoice (its first line
    // without a price), the initial typed is measured against them.
    SaleDocument doc = w->document();
    doc.lines[0].priceWithoutInterest = 0;
    w->setDocument(doc);
    typeAndLeave(w.get(), "editMontoInicial", "800");
    EXPECT_EQ(prompt.shown,
              QStringList{QString::fromUtf8("STOP!!! El inicial (800.00) es mayor que el total de la venta (500.00): "
                                            "reduzca el inicial o agregue artículos.")});
    EXPECT_EQ(edit(w.get(), "editMontoInicial")->text(), "1,200.00");
    EXPECT_EQ(focused(), "editMontoInicial");
    doc.lines[0].priceWithoutInterest = 1000;
    w->setDocument(doc);
    prompt.clear();
    prompt.queueAnswer(false);
    button(w.get(), "btnDesglose")->click();
    EXPECT_EQ(prompt.shown,
              QStringList{"El total aplicado en anticipo(s) es diferente del inicial, desea continuar de todos modos?"});
}

// The main window opens it by class name; it is the invoice screen with its own
// names, its three financing boxes and no interest panel of the standard screen.
TEST_P(InterestTransparentScreen, ItIsRegisteredAndBuiltWithItsOwnBoxes)
{
    WindowRegistry registry;
    RegisterVariantWindows(registry, dm);
    ASSERT_TRUE(registry.contains("TFProFacturasTI"));
    std::unique_ptr<QWidget> created(registry.create("TFProFacturasTI"));
    auto* w = qobject_cast<TFProFacturas*>(created.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "FProFacturasTI");
    EXPECT_EQ(w->windowTitle(), "Registro de Facturas - TI");
    for (const char* name : {"editInteres", "editMontoInicial", "editcuotas"})
        EXPECT_EQ(edit(w, name)->text(), "0") << name;
    EXPECT_NE(w->findChild<QLabel*>("lblinteres"), nullptr);
    EXPECT_EQ(w->findChildren<QLineEdit*>("editcuotas").size(), 1);
    for (const char* name : {"edittotalfactura", "editmontoinicial"})
        EXPECT_EQ(w->findChild<QLineEdit*>(name), nullptr) << name;
    EXPECT_FALSE(button(w, "btnOrden")->isVisibleTo(w)) << "no order numbers";

    // Activated on the default cash type FC: no financing on a cash document.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(s.CurrentFormName, "FProFacturasTI");
    EXPECT_EQ(edit(w, "editTdo_codigo")->text(), "FC");
    for (const char* name : {"editInteres", "editMontoInicial", "editcuotas"}) {
        EXPECT_EQ(edit(w, name)->text(), "") << name;
        EXPECT_FALSE(edit(w, name)->isEnabled()) << name;
    }
    EXPECT_FALSE(button(w, "btnDesglose")->isEnabled());
    EXPECT_TRUE(button(w, "btnmas")->isHidden());
    EXPECT_EQ(prompt.shown, QStringList());
}

// The division's own stock-control switch wins over the billing parameter's, either
// way; without one the parameter stands.
TEST_P(InterestTransparentScreen, TheDivisionDecidesTheStockControl)
{
    s.CurrentDivision = "01";
    for (const auto& [parameter, division, enabled] : QList<std::tuple<QString, QVariant, bool>>{
             {"N", "S", true}, {"S", "N", false}, {"S", QVariant(), true}, {"N", "X", false}}) {
        SCOPED_TRACE((parameter + "/" + division.toString()).toStdString());
        db().execute("UPDATE parametros_fac SET par_controlar_existencia_pos = ? WHERE cia_codigo = ?",
                     {parameter, "01"});
        db().execute("UPDATE divisiones SET controlar_existencia_pos = ? WHERE cia_codigo = ? AND div_codigo = ?",
                     {division, "01", "01"});
        auto w = open();
        EXPECT_EQ(s.StockControlEnabled, enabled);
        EXPECT_EQ(w->document().settings.stockControlEnabled, enabled);
    }
}

// A company whose billing parameters show the interest apart gets this screen from
// the menu's "Facturas".
TEST_P(InterestTransparentScreen, TheMenuOpensItWhenTheCompanyShowsTheInterestApart)
{
    db().execute("UPDATE parametros_fac SET transparentar_interes_factura = ? WHERE cia_codigo = ?", {"S", "01"});
    TFMenuPrincipal* main = startMainWindow();
    ASSERT_NE(main, nullptr) << shown();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // The main window reads the billing parameters when it is activated.
    for (int i = 0; i < 100 && !s.InterestTransparentInvoicing; ++i)
        QTest::qWait(10);
    ASSERT_TRUE(s.InterestTransparentInvoicing) << shown();
    QMdiSubWindow* frame = openInvoicesFromTheMenu();
    ASSERT_NE(frame, nullptr) << shown();
    EXPECT_EQ(frame->widget()->objectName(), "FProFacturasTI");
    EXPECT_EQ(frame->widget()->windowTitle(), "Registro de Facturas - TI");
}

// The first "Facturas" after the login opens the screen the company's setting
// chooses, before the main window was ever activated.
TEST_P(InterestTransparentScreen, TheFirstMenuOpeningAfterTheLoginFollowsTheCompany)
{
    db().execute("UPDATE parametros_fac SET transparentar_interes_factura = ? WHERE cia_codigo = ?", {"S", "01"});
    QMdiSubWindow* frame = openFromTheMenu();
    ASSERT_NE(frame, nullptr) << shown();
    EXPECT_EQ(frame->widget()->objectName(), "FProFacturasTI");
}

// At the main window's 1280x800 the screen "Facturas" opens fits the window's MDI
// area, its close button in reach and every caption whole ("No. Solicitud",
// "Concepto", "Por mayor").
TEST_P(InterestTransparentScreen, ItFitsTheMainWindowWithEveryCaptionWhole)
{
    db().execute("UPDATE parametros_fac SET transparentar_interes_factura = ? WHERE cia_codigo = ?", {"S", "01"});
    QMdiSubWindow* frame = openFromTheMenu();
    ASSERT_NE(frame, nullptr) << shown();
    mainWindow->showNormal();
    mainWindow->resize(1280, 800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get()));
    auto* w = qobject_cast<TFProFacturas*>(frame->widget());
    ASSERT_NE(w, nullptr);
    const QSize room = mainWindow->mdiArea()->viewport()->size();
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowFitFaults(*w, room), QStringList());
}

// Enter (Tab, as the main window makes it) after a term whose document type opens the
// financing boxes goes into them: the interest when the company sets no percent, else
// the initial.
TEST_P(InterestTransparentScreen, TabAfterATermThatOpensTheFinancingBoxesVisitsThem)
{
    for (const auto& [percent, first] : {std::pair{0, "editInteres"}, std::pair{2, "editMontoInicial"}}) {
        SCOPED_TRACE(first);
        db().execute("UPDATE parametros_fac SET par_porciento_interes = ? WHERE cia_codigo = ?", {percent, "01"});
        auto w = open();
        edit(w.get(), "editclt_codigo")->setText("2");
        ASSERT_TRUE(w->editclt_codigoExit()) << shown();
        ASSERT_FALSE(edit(w.get(), "editMontoInicial")->isEnabled());
        QLineEdit* term = edit(w.get(), "editcpa_codigo");
        term->setFocus();
        term->setText("CF");
        QTest::keyClick(term, Qt::Key_Tab);
        EXPECT_EQ(edit(w.get(), "editTdo_codigo")->text(), "FF") << shown();
        EXPECT_EQ(focused(), first) << shown();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (percent == 0)
            EXPECT_EQ(focused(), "editMontoInicial");
        else
            EXPECT_EQ(focused(), "editcuotas");
    }
}

// The document type opens the financing boxes of a sale on promissory notes; the
// company's interest percent fills and locks the interest when the term applies
// interest, and a term without interest makes it 0.
TEST_P(InterestTransparentScreen, TheDocumentTypeAndTheTermSetTheInterest)
{
    db().execute("UPDATE condiciones_pago SET cpa_aplica_interes = ? WHERE cia_codigo = ? AND cpa_codigo = ?",
                 {"s", "01", "CF"});
    db().execute("UPDATE condiciones_pago SET cpa_aplica_interes = ? WHERE cia_codigo = ? AND cpa_codigo = ?",
                 {"n", "01", "30"});
    struct Case {
        const char* name;
        int companyPercent;
        const char* interestAfterType;
        bool interestEnabled;
    };
    for (const Case& c : {Case{"company percent 2", 2, "2", false}, Case{"no company percent", 0, "", true}}) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE parametros_fac SET par_porciento_interes = ? WHERE cia_codigo = ?",
                     {c.companyPercent, "01"});
        auto w = open();
        edit(w.get(), "editInteres")->clear();
        creditHeader(w.get());
        EXPECT_EQ(edit(w.get(), "editInteres")->text(), c.interestAfterType);
        EXPECT_EQ(edit(w.get(), "editInteres")->isEnabled(), c.interestEnabled);
        EXPECT_TRUE(edit(w.get(), "editMontoInicial")->isEnabled());
        EXPECT_TRUE(edit(w.get(), "editcuotas")->isEnabled());
        EXPECT_TRUE(button(w.get(), "btnDesglose")->isEnabled());
        EXPECT_TRUE(button(w.get(), "btnRecibo")->isEnabled());

        edit(w.get(), "editcpa_codigo")->setText("30");
        ASSERT_TRUE(w->editcpa_codigoExit()) << shown();
        EXPECT_EQ(edit(w.get(), "editInteres")->text(), "0.00");

        // Back to a cash type: the boxes are emptied and closed.
        edit(w.get(), "editcpa_codigo")->setText("00");
        edit(w.get(), "editTdo_codigo")->setText("FC");
        ASSERT_TRUE(w->editTdo_codigoExit()) << shown();
        EXPECT_EQ(edit(w.get(), "editMontoInicial")->text(), "");
        EXPECT_FALSE(edit(w.get(), "editcuotas")->isEnabled());
        EXPECT_FALSE(button(w.get(), "btnDesglose")->isEnabled());
    }
}

// A cash-only customer is refused on a credit document, whichever comes first; the
// cursor goes to the customer.
TEST_P(InterestTransparentScreen, ACashOnlyCustomerIsRefusedOnACreditDocument)
{
    const QString refusal = "STOP!!! No puede usar este cliente en una factura a crédito!!!";
    auto w = open();
    edit(w.get(), "editclt_codigo")->setText("3");
    ASSERT_TRUE(w->editclt_codigoExit()) << shown();
    edit(w.get(), "editcpa_codigo")->setText("30");
    edit(w.get(), "editTdo_codigo")->setText("FF");
    EXPECT_FALSE(w->editTdo_codigoExit());
    EXPECT_EQ(prompt.shown, QStringList{refusal});
    EXPECT_EQ(focused(), "editclt_codigo");

    prompt.clear();
    EXPECT_FALSE(w->editclt_codigoExit());
    EXPECT_EQ(prompt.shown, QStringList{refusal});
    EXPECT_EQ(focused(), "editclt_codigo");

    prompt.clear();
    edit(w.get(), "editclt_codigo")->setText("2");
    EXPECT_TRUE(w->editclt_codigoExit()) << shown();
}

// A customer whose earlier invoice is still pending at the location may buy again
// here (the standard screen refuses him).
TEST_P(InterestTransparentScreen, ACustomerWithAPendingInvoiceMayBuy)
{
    db().execute("INSERT INTO facturas (cia_codigo, loc_codigo, tdo_codigo, fac_codigo, clt_codigo, fac_estado) "
                 "VALUES (?, ?, ?, ?, ?, ?)",
                 {"01", "01", "FT", 90, "2", "P"});
    auto w = open();
    creditHeader(w.get());
    EXPECT_EQ(edit(w.get(), "editcliente")->text().trimmed(), "CLIENTE DE EJEMPLO UNO");
}

// The price list the lines start from: "Detalle" unless "Por mayor" is chosen, and
// "Detalle" again on a new invoice.
TEST_P(InterestTransparentScreen, ThePriceListIsChosenOnTheScreen)
{
    // A price that may be changed stays as the list proposed it.
    db().execute("UPDATE articulos SET art_modificar_precio = ? WHERE art_codigo = ?", {"S", "0001"});
    auto w = open();
    auto* wholesale = w->findChild<QRadioButton*>("rbPorMayor");
    auto* retail = w->findChild<QRadioButton*>("rbDetalle");
    ASSERT_NE(wholesale, nullptr);
    ASSERT_NE(retail, nullptr);
    EXPECT_NE(w->findChild<QWidget*>("rgTipoPrecio"), nullptr);
    EXPECT_TRUE(retail->isChecked());
    wholesale->setChecked(true);
    typeLine(0, "0001");
    EXPECT_EQ(grid->item(0, 7)->text(), "237.50") << shown();
    EXPECT_EQ(w->document().priceType, PriceType::Wholesale);

    QTest::keyClick(w.get(), Qt::Key_F9);
    EXPECT_TRUE(retail->isChecked());
    typeLine(0, "0001");
    EXPECT_EQ(grid->item(0, 7)->text(), "250.00");
}

// The sale agreement and the attached documents are the standard screen's: each
// refuses without what it needs, the cursor where the refusal says.
TEST_P(InterestTransparentScreen, TheAgreementAndTheDocumentsNeedTheirData)
{
    auto w = open();
    edit(w.get(), "editclt_codigo")->clear();
    w->BitBtn6Click();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Antes debe elegir el cliente."});
    EXPECT_EQ(focused(), "editclt_codigo");
    prompt.clear();
    w->SpeedButton1Click();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Antes de continuar, debe digitar un número de transacción."});
    EXPECT_EQ(focused(), "editTdo_codigo");
}

// Once a line is priced, the initial and the instalments keep the values it was
// priced with: leaving them unchanged passes, a change is refused with the accepted
// value back and the cursor in the box; the interest may change.
TEST_P(InterestTransparentScreen, InitialAndInstalmentsStayWhileLinesArePriced)
{
    auto w = open();
    creditHeader(w.get());
    typeAndLeave(w.get(), "editMontoInicial", "400");
    typeAndLeave(w.get(), "editcuotas", "10");
    EXPECT_EQ(edit(w.get(), "editMontoInicial")->text(), "400.00");
    ASSERT_EQ(prompt.shown, QStringList());
    pricedLine(w.get());

    struct Case {
        const char* box;
        const char* typed;
        const char* refusal;  // none: accepted
        const char* after;
    };
    const Case cases[] = {
        {"editMontoInicial", "400.00", nullptr, "400.00"},
        {"editMontoInicial", "500", "STOP!!! No puede cambiar el inicial si hay productos digitados para esta factura.",
         "400.00"},
        {"editcuotas", "10", nullptr, "10"},
        {"editcuotas", "12",
         "STOP!!! No puede cambiar la cantidad de cuotas si hay productos digitados para esta factura.", "10"},
        {"editInteres", "3", nullptr, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        prompt.clear();
        typeAndLeave(w.get(), c.box, c.typed);
        EXPECT_EQ(prompt.shown, c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList());
        EXPECT_EQ(edit(w.get(), c.box)->text(), c.after);
        EXPECT_EQ(focused(), c.refusal ? QString::fromLatin1(c.box) : QStringLiteral("editfac_concepto"));
    }
}

// Without a user in the session nobody holds the rights: deleting a line and typing
// a price ask a supervisor, and a cancelled prompt keeps the line and the price.
TEST_P(InterestTransparentScreen, WithoutAUserALineOrAPriceNeedsASupervisor)
{
    ASSERT_TRUE(s.CurrentUser.isEmpty());
    db().execute("UPDATE articulos SET art_modificar_precio = ? WHERE art_codigo = ?", {"S", "0001"});
    auto w = open();
    typeLine(0, "0001");
    ASSERT_EQ(grid->rowCount(), 2) << shown();
    prompt.clear();

    grid->setCurrentCell(0, 1);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(authorisations, 1);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 1)->text(), "0001");

    // The price is typed without interest ("Precio S.I.").
    const QString price = grid->item(0, 6)->text();
    grid->setCurrentCell(0, 6);
    prompt.clear();
    QTest::keyClick(grid, Qt::Key_5);
    EXPECT_EQ(authorisations, 2);
    EXPECT_EQ(prompt.shown, QStringList{"Usted no puede modificar este precio."});
    EXPECT_EQ(grid->item(0, 6)->text(), price);
}

// The screen's supervisor prompt answers for the approver and leaves the working
// user's session as it was.
TEST_P(InterestTransparentScreen, TheSupervisorPromptLeavesTheSessionAlone)
{
    cashierAndSupervisor();
    auto w = open(false);
    typeLine(0, "0001");
    typeLine(1, "0002");
    ASSERT_EQ(grid->rowCount(), 3) << shown();
    const auto session = [&] {
        return QStringList{s.CurrentUser, s.CurrentCompany, s.CurrentLocation, s.UserLocationCodes.join(',')};
    };
    const QStringList before = session();
    for (const auto& [press, rowsAfter] : QList<std::pair<QStringList, int>>{{{}, 3}, {{"JEFA", "CLAVE"}, 2}}) {
        SCOPED_TRACE(press.join("/").toStdString());
        grid->setCurrentCell(0, 1);
        prompt.clear();
        const QStringList typed = press;
        WhenModal<TFPassWord>([typed](TFPassWord* d) {
            if (!typed.isEmpty()) {
                child<QLineEdit>(d, "UserName")->setText(typed[0]);
                d->UserNameExit();
                child<QLineEdit>(d, "Password")->setText(typed[1]);
                child<QPushButton>(d, "btnOK")->click();
            }
            if (d->isVisible())
                child<QPushButton>(d, "btnCancelBtn")->click();
        });
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(grid->rowCount(), rowsAfter);
        EXPECT_EQ(session(), before);
        EXPECT_EQ(prompt.shown, QStringList());
    }
}

// "Desglose" asks about what the header lacks before the payment plan opens: a No
// puts the cursor on the box; Yes to no instalments makes them 1; the down payment
// goes to the plan.
TEST_P(InterestTransparentScreen, DesgloseAsksBeforeThePlanOpens)
{
    auto w = open();
    creditHeader(w.get());
    // Without instalments the grid takes no article: the line comes in as priced.
    pricedLine(w.get());
    w->Recalcular(false);
    ASSERT_EQ(prompt.shown, QStringList());
    const QString noInterest = "No ha digitado el porciento de interés. Desea continuar de todos modos?";

    prompt.queueAnswer(false);
    button(w.get(), "btnDesglose")->click();
    EXPECT_EQ(prompt.questions, QStringList{noInterest});
    EXPECT_EQ(focused(), "editInteres");
    EXPECT_EQ(w->financingDialog(), nullptr);

    prompt.clear();
    for (int i = 0; i < 3; ++i)
        prompt.queueAnswer(true);
    button(w.get(), "btnDesglose")->click();
    EXPECT_EQ(prompt.questions,
              (QStringList{noInterest, "No ha digitado el monto del inicial. Desea continuar de todos modos?",
                           "No ha digitado la cantidad de cuotas. Desea continuar de todos modos?"}));
    EXPECT_EQ(edit(w.get(), "editcuotas")->text(), "1");
    ASSERT_NE(w->financingDialog(), nullptr) << shown();
    w->financingDialog()->close();

    // An initial without the same advances applied asks once more.
    typeAndLeave(w.get(), "editInteres", "5");
    w->document();
    prompt.clear();
    prompt.queueAnswer(false);
    SaleDocument doc = w->document();
    doc.lines.first().priceWithoutInterest = 0;
    w->setDocument(doc);
    typeAndLeave(w.get(), "editMontoInicial", "400");
    button(w.get(), "btnDesglose")->click();
    EXPECT_EQ(prompt.questions,
              QStringList{
                  "El total aplicado en anticipo(s) es diferente del inicial, desea continuar de todos modos?"});
    EXPECT_EQ(s.DownPaymentAmount, Money());

    prompt.clear();
    prompt.queueAnswer(true);
    button(w.get(), "btnDesglose")->click();
    EXPECT_EQ(s.DownPaymentAmount, Money::fromWhole(400));
    EXPECT_NE(w->financingDialog(), nullptr);
    w->financingDialog()->close();
    w->close();
    EXPECT_EQ(s.DownPaymentAmount, Money()) << "nothing handed on once the screen is closed";
}

// Two lines typed on a credit sale of 400 down and 10 instalments at 5 %: the
// interest rule spreads the initial over the lines by their costs (300 and 100) and
// builds the interest into each price; deleting a line prices the one left again
// with the same terms, the whole initial now on it.
TEST_P(InterestTransparentScreen, TypedLinesTakeTheInterestRulesPrices)
{
    financedCosts();
    supervisor = Row{{"usr_modifica_precio", "S"}, {"usr_borra_item", "S"}};
    auto w = open();
    financedHeader(w.get());
    typeLine(0, "0001", "2", "1000");
    typeLine(1, "0002", "1", "500");
    ASSERT_EQ(grid->rowCount(), 3) << shown();
    EXPECT_EQ(grid->item(0, 6)->text(), "1,000.00");
    EXPECT_EQ(grid->item(0, 7)->text(), "1,425.00");
    EXPECT_EQ(grid->item(1, 6)->text(), "500.00");
    EXPECT_EQ(grid->item(1, 7)->text(), "700.00");
    EXPECT_EQ(w->document().lines[0].initialShare, 150);
    EXPECT_EQ(w->document().lines[1].initialShare, 100);
    EXPECT_EQ(prompt.shown, QStringList());

    grid->setCurrentCell(1, 1);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(grid->rowCount(), 2) << shown();
    EXPECT_EQ(grid->item(0, 7)->text(), "1,400.00");
    EXPECT_EQ(w->document().lines[0].initialShare, 200);
    // The lines priced lock the initial and the instalments.
    typeAndLeave(w.get(), "editcuotas", "12");
    EXPECT_EQ(edit(w.get(), "editcuotas")->text(), "10");
}

// A price typed by a cashier without the right opens the supervisor's login: the
// supervisor's approval lets the price in and the cashier stays the session's user.
TEST_P(InterestTransparentScreen, ATypedPriceAsksASupervisorAndTheCashierStays)
{
    cashierAndSupervisor();
    db().execute("UPDATE articulos SET art_modificar_precio = ? WHERE art_codigo = ?", {"S", "0001"});
    auto w = open(false);
    typeLine(0, "0001");
    ASSERT_EQ(grid->rowCount(), 2) << shown();
    prompt.clear();
    int logins = 0;
    WhenModal<TFPassWord>([&logins](TFPassWord* d) {
        ++logins;
        child<QLineEdit>(d, "UserName")->setText("JEFA");
        d->UserNameExit();
        child<QLineEdit>(d, "Password")->setText("CLAVE");
        child<QPushButton>(d, "btnOK")->click();
    });
    grid->setCurrentCell(0, 6);
    QTest::keyClick(grid, Qt::Key_3);
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    ASSERT_NE(editor, nullptr) << "the approved key opened the cell";
    QTest::keyClicks(editor, "00");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(logins, 1) << "asked once for the entry";
    EXPECT_EQ(grid->item(0, 6)->text(), "300.00") << shown();
    EXPECT_EQ(grid->item(0, 7)->text(), "300.00") << "a cash sale carries no interest";
    EXPECT_EQ(s.CurrentUser, "CAJERO");
    EXPECT_EQ(prompt.shown, QStringList());
}

// "Desglose" opens the payment plan of this screen with the header's values. With
// the external codes the lines carry no interest and the plan adds it to what
// follows the initial: 400 + (1 + 10 × 5 %) × (2,950.00 with ITBIS − 400).
TEST_P(InterestTransparentScreen, DesgloseOpensThePlanWithTheHeadersValues)
{
    s.ExternalCodesFlag = true;
    financedCosts();
    supervisor = Row{{"usr_modifica_precio", "S"}};
    auto w = open();
    financedHeader(w.get());
    typeLine(0, "0001", "2", "1000");
    typeLine(1, "0002", "1", "500");
    ASSERT_EQ(grid->item(0, 7)->text(), "1,000.00") << shown();
    prompt.clear();
    prompt.queueAnswer(true);  // the initial is not covered by advances
    button(w.get(), "btnDesglose")->click();
    TFProFacturasDesglose* plan = w->financingDialog();
    ASSERT_NE(plan, nullptr) << shown();
    EXPECT_EQ(plan->objectName(), "FProFacturasDesgloseTI");
    const auto planBox = [plan](const char* name) { return plan->findChild<QLineEdit*>(name)->text(); };
    EXPECT_EQ(planBox("editfac_cuotas"), "10");
    EXPECT_EQ(planBox("editfac_neto"), "4,225.00");
    plan->close();
}

// The payment methods the save asks for open in this screen's own form of the
// dialog; cancelled, nothing comes back.
TEST_P(InterestTransparentScreen, ThePaymentMethodsOpenInTheScreensOwnDialog)
{
    const InvoiceScreenPolicy policy = InterestTransparentScreenPolicy(dm);
    SaleDocument doc;
    doc.cpa_codigo = "CF";
    InvoiceTotals totals;
    totals.net = Money::fromWhole(1000);
    QString opened;
    WhenModal<TFDesgloseFormasPagos>([&opened](TFDesgloseFormasPagos* d) {
        opened = d->objectName();
        d->reject();
    });
    EXPECT_FALSE(policy.paymentDialog(dm, doc, totals, nullptr));
    EXPECT_EQ(opened, "FDesgloseFormasPagosTI");
}

// "Grabar(F3)" on a financed credit sale (FF, 400 down, 10 instalments and 2 of
// grace at 5 %, an advance of 9 applied): the payment methods first (cash 300 and
// card 100), then the save with its number and e-NCF on the screen; the lines keep
// their prices without interest and shares, the plan its grace, capital
// ((2,500 - 409) / 12 = 174.25) and interest (315 - 174.25); the initial's receipt,
// the payments and their drawer rows, the applied advance, the pending e-CF state
// and the accounting lines are stored, and posting spreads it over 12 instalments.
TEST_P(InterestTransparentScreen, GrabarSavesAFinancedInvoiceWithItsPlanAdvanceAndPayments)
{
    db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"S", "01"});
    db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ?, tdo_ind_cuadre_caja = ? WHERE "
                 "cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "S", "01", "FF"});
    auto w = typedFinancedSale();
    ASSERT_EQ(grid->item(0, 7)->text(), "1,425.00") << shown();
    ASSERT_EQ(RecalculatedTotals(w->document()).net, Money::fromWhole(4189));
    setPlan(w.get(), "3780", 10, 2, "315");
    // AN 7 of customer 2 holds what the invoice takes of it.
    db().execute("UPDATE transacciones_cxc SET clt_codigo = ?, cxc_balance = ? WHERE cia_codigo = ? AND loc_codigo = ? "
                 "AND tdo_codigo = ? AND cxc_codigo = ?",
                 {"2", 9, "01", "01", "AN", 7});
    SaleDocument doc = w->document();
    doc.advances = {{"01", "AN", 7, Money::fromWhole(9), Money::fromWhole(9)}};
    w->setDocument(doc);

    bool paymentsInTransaction = true;
    w->setPaymentDialog([&](const SaleDocument&, const InvoiceTotals& totals) {
        paymentsInTransaction = db().inTransaction();
        EXPECT_EQ(totals.net, Money::fromWhole(4189));
        PaymentItem cash, card;
        cash.fpa_codigo = "EF";
        cash.amount = Money::fromWhole(300);
        card.fpa_codigo = "TC";
        card.amount = Money::fromWhole(100);
        return std::optional<PaymentBreakdown>(PaymentBreakdown{{cash, card}, Money::fromWhole(400), Money()});
    });
    prompt.clear();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F3);
    EXPECT_FALSE(paymentsInTransaction);
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});

    const QString number = edit(w.get(), "editfac_codigo")->text();
    ASSERT_EQ(number, "2") << "the sample's FF 1 stands already";
    const QVariantList key{"01", "01", "FF", 2};
    const QString where = "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?";
    const QString fiscal = db().scalar("SELECT fac_ncf FROM facturas WHERE " + where, key).toString();
    EXPECT_TRUE(fiscal.startsWith("E32")) << fiscal.toStdString();
    EXPECT_EQ(edit(w.get(), "editncf_secuencia")->text(), fiscal.mid(3));

    QStringList lines;
    for (const Row& r : db().rows("SELECT art_codigo, dfa_precio, dfa_precio_sin_interes, dfa_proporcion_inicial "
                                  "FROM facturas_detalle WHERE " + where + " ORDER BY dfa_item", key))
        lines << r.text("art_codigo") + " " + QString::number(r.number("dfa_precio")) + " " +
                     QString::number(r.number("dfa_precio_sin_interes")) + " " +
                     QString::number(r.number("dfa_proporcion_inicial"));
    EXPECT_EQ(lines, (QStringList{"0001 1425 1000 150", "0002 700 500 100"}));

    const auto stored = db().row("SELECT * FROM facturas_desglose WHERE " + where, key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->integer("fac_gracia"), 2);
    EXPECT_EQ(stored->money("fac_monto_capital").toText(2), "174.25");
    EXPECT_EQ(stored->money("fac_monto_interes").toText(2), "140.75");
    EXPECT_DOUBLE_EQ(stored->number("fac_porciento_financiamiento"), 5);
    const qint64 receipt = stored->integer("cxc_codigo");
    EXPECT_GT(receipt, 0);
    const auto drawerRows = [&](const QString& type, const QVariant& number) {
        return db().scalar("SELECT COUNT(*) FROM cuadre_caja_detalle WHERE tdo_codigo = ? AND trs_numero = ?",
                           {type, number}).toInt();
    };
    EXPECT_EQ(drawerRows("AN", receipt), 1);
    EXPECT_EQ(drawerRows("FF", 2), 2);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas_formas_pago WHERE " + where, key).toInt(), 2);
    EXPECT_EQ(db().scalar("SELECT SUM(ana_monto) FROM anticipo_aplicado WHERE tdo_codigo_referencia = ? AND "
                          "cxc_codigo_referencia = ?",
                          {"FF", 2}).toDouble(),
              9);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ecf_estados").toInt(), 1);
    EXPECT_GT(db().scalar("SELECT COUNT(*) FROM facturas_detalle_contable WHERE " + where, key).toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado").toInt(), 0) << "no audit row";

    {
        Transaction posting(db());
        PostInvoice(dm, "FF", 2);
        posting.commit();
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE " +
                              QString(where).replace("fac_codigo", "cxc_codigo") +
                              " AND pag_codigo NOT IN ('INI', 'CIN', 'INP')",
                          key).toInt(),
              12);
}

// The save prices again lines priced with another percent than the header's, so
// that the plan is checked against the total as it stands; a plan that no longer
// covers it is refused with the cursor on "Desglose", nothing written.
TEST_P(InterestTransparentScreen, GrabarPricesTheLinesAgainAfterAPercentChange)
{
    auto w = typedFinancedSale();
    setPlan(w.get(), "3789", 10, 0, "378.90");
    typeAndLeave(w.get(), "editInteres", "6");
    ASSERT_EQ(grid->item(0, 7)->text(), "1,425.00") << "priced at 5 % until the next price or the save";
    prompt.clear();
    button(w.get(), "btnGrabar")->click();
    EXPECT_EQ(prompt.shown, (QStringList{"STOP!!! Hay diferencia entre el desglose y el total de la factura."}));
    EXPECT_EQ(focused(), "btnDesglose");
    EXPECT_EQ(grid->item(0, 7)->text(), "1,510.00");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas WHERE tdo_codigo = ? AND fac_codigo > ?", {"FF", 1}).toInt(),
              0);
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "");
}

// A plan whose grace cancels its instalments is refused before anything is written,
// with the cursor on "Desglose".
TEST_P(InterestTransparentScreen, GrabarRefusesAPlanWithoutInstalmentsToDivideBy)
{
    auto w = typedFinancedSale();
    setPlan(w.get(), "3789", 2, -2, "0");
    prompt.clear();
    button(w.get(), "btnGrabar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! La cantidad de meses de gracia no es válida."});
    EXPECT_EQ(focused(), "btnDesglose");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas WHERE tdo_codigo = ? AND fac_codigo > ?", {"FF", 1}).toInt(),
              0);
}

// "Limpiar(F9)" starts a new invoice: the financing boxes and what they accepted are
// emptied (a new initial is taken at once), the walk-in province and sector too, and
// the defaults come back.
TEST_P(InterestTransparentScreen, ClearingStartsANewInvoice)
{
    db().execute("UPDATE parametros_fac SET par_tdo_codigo = ?, par_clt_codigo = ?, par_cpa_codigo = ? "
                 "WHERE cia_codigo = ?",
                 {"FF", "", "30", "01"});
    auto w = open();
    ASSERT_EQ(edit(w.get(), "editTdo_codigo")->text(), "FF");
    EXPECT_EQ(w->document().provinceCode, "010000");
    typeAndLeave(w.get(), "editMontoInicial", "400");
    typeAndLeave(w.get(), "editcuotas", "10");
    pricedLine(w.get());
    prompt.clear();

    QTest::keyClick(w.get(), Qt::Key_F9);
    EXPECT_EQ(edit(w.get(), "editTdo_codigo")->text(), "FF");
    EXPECT_EQ(edit(w.get(), "editMontoInicial")->text(), "");
    EXPECT_EQ(edit(w.get(), "editcuotas")->text(), "");
    EXPECT_TRUE(edit(w.get(), "editMontoInicial")->isEnabled());
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(w->document().provinceCode, "");
    EXPECT_EQ(w->document().sectorCode, "");
    typeAndLeave(w.get(), "editMontoInicial", "250");
    EXPECT_EQ(edit(w.get(), "editMontoInicial")->text(), "250.00");
    EXPECT_EQ(prompt.shown, QStringList());
}

// The walk-in customer, in the screen's own dialog: the RNC or cédula has 9 or 11
// characters once the dashes are removed; accepted, it becomes the invoice's RNC and
// the name the customer's name.
TEST_P(InterestTransparentScreen, TheWalkInCustomerRncHasNineOrElevenDigits)
{
    s.TaxpayerRegistryAvailable = false;
    auto w = open();
    struct Case {
        const char* typed;
        bool accepted;
    };
    for (const Case& c : {Case{"1-01-12345-6", true}, Case{"12-345-678-90", false}, Case{"001-1234567-8", true}}) {
        SCOPED_TRACE(c.typed);
        prompt.clear();
        edit(w.get(), "editclt_rnc")->clear();
        const QString typed = QString::fromLatin1(c.typed);
        QString dialogName;
        WhenModal<TFDatosCliente>([typed, &dialogName](TFDatosCliente* d) {
            dialogName = d->objectName();
            child<QLineEdit>(d, "editclt_nombres")->setText("COMPRADOR");
            child<QLineEdit>(d, "editclt_cedula")->setText(typed);
            const bool accepted = d->editclt_cedulaExit();
            if (accepted)
                d->btnOKClick();
            else
                d->reject();
        });
        button(w.get(), "btnDatosCliente")->click();
        EXPECT_EQ(dialogName, "FDatosClienteTI") << "the screen's own walk-in dialog";
        EXPECT_EQ(prompt.shown, c.accepted ? QStringList() : QStringList{"STOP!!! Este RNC no es válido"});
        EXPECT_EQ(edit(w.get(), "editclt_rnc")->text(), c.accepted ? typed : QString());
        if (c.accepted) {
            EXPECT_EQ(edit(w.get(), "editcliente")->text(), "COMPRADOR");
        }
    }
}

QUORBIT_ON_ALL_ENGINES(InterestTransparentScreen);

}  // namespace
