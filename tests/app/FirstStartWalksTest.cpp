#include "app/FirstStartMainWindowTest.h"
#include "cash/PartialClose.h"
#include "cash/ShiftBalancingReport.h"
#include "cash/ui/TFProAbrircaja.h"
#include "platform/ui/DataNavigator.h"
#include "pos/ui/TFProPuntoVenta.h"
#include "preinvoices/ui/TFGetPassword.h"
#include "preinvoices/ui/TfproPrefacturas.h"
#include "receivables/ui/TFProTransacciones.h"
#include "receivables/ui/TfCambioDatosClientes.h"
#include "receivables/ui/TFdefClientes.h"
#include "receivables/ui/Tfproregistronotasdebitocredito.h"
#include "returns/ui/TFProDevoluciones.h"
#include "session/ui/LoginFixture.h"

#include <QApplication>
#include <QFrame>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The walks a new user follows on the program's first database, each through the main
// window's menus and the keys and clicks it names, down to what is saved.
class FirstStartWalks : public FirstStartMainWindowTest {
protected:
    void SetUp() override
    {
        FirstStartMainWindowTest::SetUp();
        prompt.watch(db());
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        FirstStartMainWindowTest::TearDown();
    }

    // Types into the box, key by key as the user does, and presses the key that
    // leaves it (Enter, or Tab).
    static void typeAndEnter(QLineEdit* box, const QString& text, Qt::Key leaving = Qt::Key_Return)
    {
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, leaving);
    }

    // Types into the grid's current cell and presses Enter: the first key opens the
    // cell's editor, which takes the rest.
    static void typeInGrid(RuleGrid* grid, const QString& text)
    {
        QTest::keyClicks(grid, text.left(1));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // "Control de Digitación", when it shows, answered with the administrator's code
    // and password and "OK".
    static void identifyWhenAsked()
    {
        WhenModal<TFGetPassword>([](TFGetPassword* d) {
            child<QLineEdit>(d, "editusuario")->setText("ADMIN");
            child<QLineEdit>(d, "editbuscar")->setText(kPassword);
            child<QPushButton>(d, "btnOK")->click();
        });
    }

    // The README's counter sale: "Abrir caja" opens a shift on the closed drawer 02 for
    // the administrator, "Punto Venta" rings up one 0001 as a PV sale, and its payment
    // panel takes 300.00 and gives 50.00 back; the point of sale is closed after it.
    void sellAtTheCounter()
    {
        ASSERT_NE(openFromMenu<TFProAbrircaja>("Abrir caja"), nullptr);
        type("editcaj_codigo", "02");
        type("editusr_codigo", "ADMIN");
        type("editcaj_turno", "1");
        prompt.clear();
        prompt.queueAnswer(true);
        prompt.queueAnswer(true);
        button("btnAbrir")->click();
        ASSERT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Proceso terminado satisfactoriamente.")
            << shownSoFar().toStdString();
        EXPECT_EQ(db().scalar("SELECT caj_estado FROM caja WHERE cia_codigo = ? AND caj_codigo = ?", {"01", "02"})
                      .toString()
                      .trimmed(),
                  "A");

        prompt.clear();
        for (const MenuOption& option : ListMenuOptions(mainWindow->menuBar()))
            if (option.action->text() == "Punto Venta")
                option.action->trigger();
        auto* pos = mainWindow->findChild<TFProPuntoVenta*>();
        ASSERT_NE(pos, nullptr) << shownSoFar().toStdString();
        pos->setTicketOutput([](const QByteArray&) {});
        pos->setLayoutRunner([](const QString&, const InvoicePrintSettings&) { return LayoutRun{true}; });
        pos->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pos));
        const auto box = [pos](const char* name) { return pos->findChild<QLineEdit*>(QString::fromLatin1(name)); };
        EXPECT_EQ(box("editTdo_codigo")->text(), "FC");
        EXPECT_EQ(box("editcaj_codigo")->text(), "02");

        typeAndEnter(box("editTdo_codigo"), "PV");
        EXPECT_EQ(box("editdocumento")->text(), "VENTA DE MOSTRADOR (EJEMPLO)");
        typeAndEnter(box("editart_codigo"), "0001");
        ASSERT_EQ(pos->sale().lines.size(), 1) << shownSoFar().toStdString();
        EXPECT_EQ(pos->sale().totals.total, M("250.00"));
        EXPECT_EQ(pos->sale().totals.itbis, M("38.14"));

        auto* payments = pos->findChild<QFrame*>("panelfpa");
        QTest::keyClick(pos, Qt::Key_F3);
        ASSERT_TRUE(payments->isVisible()) << shownSoFar().toStdString();
        EXPECT_EQ(box("EditMontoFactura")->text(), "250.00");
        typeAndEnter(box("editValorPagado"), "300");
        EXPECT_EQ(box("EditDevuelta")->text(), "50.00");
        payments->findChild<QPushButton*>("btnAceptar")->click();
        EXPECT_FALSE(payments->isVisible()) << shownSoFar().toStdString();
        pos->close();
    }

    QString shownSoFar() const { return prompt.shown.join(" | "); }
};

// A counter sale with cash received and change: "Abrir caja" opens a shift on the
// closed drawer 02 for the administrator, "Punto Venta" rings up one 0001 as a PV
// sale, and its payment panel takes 300.00 and gives 50.00 back.
TEST_P(FirstStartWalks, CounterSaleWithCashReceivedAndChange)
{
    openMainWindow();
    ASSERT_NO_FATAL_FAILURE(sellAtTheCounter());

    const std::optional<Row> sale =
        db().row("SELECT fac_codigo, fac_neto, fac_monto_recibido, fac_monto_devuelto, caj_codigo, usr_codigo, "
                 "fac_estado, fac_ncf "
                 "FROM facturas WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"01", "PV"});
    ASSERT_TRUE(sale.has_value()) << shownSoFar().toStdString();
    EXPECT_EQ(sale->integer("fac_codigo"), 1);
    EXPECT_EQ(sale->money("fac_neto"), M("250.00"));
    EXPECT_EQ(sale->money("fac_monto_recibido"), M("300.00"));
    EXPECT_EQ(sale->money("fac_monto_devuelto"), M("50.00"));
    EXPECT_EQ(sale->text("caj_codigo").trimmed(), "02");
    EXPECT_EQ(sale->text("usr_codigo").trimmed(), "ADMIN");
    EXPECT_EQ(sale->text("fac_estado").trimmed(), "A");
    EXPECT_EQ(sale->text("fac_ncf").trimmed(), "E320000000001");
}

// A return of two of the three units of FT 1: "Procesos" / "Devoluciones", the type
// DV, the invoice FT 1 called up, its line marked in the picker with a double click
// and "Aceptar", 2 typed over its quantity, cash, a concept and drawer 01; "Grabar"
// saves it pending as DV 1 with its E34 e-NCF, and "Imprimir" posts it and prints it.
TEST_P(FirstStartWalks, ReturnIsSavedThenPostedByItsPrint)
{
    openMainWindow();
    auto* window = openFromMenu<TFProDevoluciones>("Devoluciones");
    ASSERT_NE(window, nullptr) << shownSoFar().toStdString();
    QList<ReportDocument> printed;
    window->outputReport = [&printed](const ReportDocument& doc) { printed << doc; };
    type("editTdo_codigo", "DV");
    type("edittdo_codigo_referencia", "FT");
    type("editfac_codigo_referencia", "1");
    EXPECT_EQ(edit("editclt_codigo")->text(), "4");

    auto* picker = window->findChild<QTableWidget*>("sgFactura");
    ASSERT_NE(picker, nullptr);
    QTest::qWait(20);
    const QPoint line = picker->visualRect(picker->model()->index(0, 2)).center();
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseDClick(picker->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
    ASSERT_EQ(grid()->cell(0, 1), "0004") << shownSoFar().toStdString();
    ASSERT_TRUE(grid()->gotoCell(0, 4));
    grid()->setFocus();
    QTest::keyClicks(grid(), "2");
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(grid()->cell(0, 8), "932.20");
    type("Editfpa_codigo", "EF");
    type("editdev_concepto", "DEVUELVE DOS UNIDADES");
    type("editcaj_codigo", "01");

    prompt.clear();
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(edit("editdev_codigo")->text(), "1");
    EXPECT_EQ(edit("editncf_codigo")->text(), "E340000000001");
    const QString state = "SELECT dev_estado FROM devoluciones_ventas WHERE cia_codigo = '01' AND tdo_codigo = 'DV' "
                          "AND dev_codigo = 1";
    EXPECT_EQ(db().scalar(state).toString(), "P");

    prompt.clear();
    QTest::mouseClick(button("btnImprimir"), Qt::LeftButton);
    EXPECT_EQ(printed.size(), 1) << shownSoFar().toStdString();
    EXPECT_EQ(db().scalar(state).toString(), "A") << shownSoFar().toStdString();
    // The units came back to the warehouse: 100 less the 3 sold plus the 2 returned.
    EXPECT_EQ(db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE cia_codigo = '01' AND alm_codigo = '01' AND "
                          "art_codigo = '0004'")
                  .toDouble(),
              99.0);
}

// The README's counter sale returned whole: "Procesos" / "Devoluciones" with the cash
// return type DM (DV touches receivables, PV does not), PV 1 called up, its line marked and brought into the grid, cash, a concept and drawer 02, where
// the sale was taken; "Grabar" and "Imprimir" save and post it. Drawer 02's balancing
// shows the sale and its refund once each, in the one cash group of the company's
// cash form, and its partial close shows the 250.00 that came in and went out again,
// and closes both.
TEST_P(FirstStartWalks, CounterSaleIsReturnedInCashAtItsDrawer)
{
    Session session = s;
    session.CurrentCompany = "01";
    session.CurrentLocation = "01";
    const SessionContext context{db(), session, prompt};

    openMainWindow();
    ASSERT_NO_FATAL_FAILURE(sellAtTheCounter());
    // The main window takes the keyboard back from the closed point of sale.
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));

    auto* window = openFromMenu<TFProDevoluciones>("Devoluciones");
    ASSERT_NE(window, nullptr) << shownSoFar().toStdString();
    QList<ReportDocument> printed;
    window->outputReport = [&printed](const ReportDocument& doc) { printed << doc; };
    type("editTdo_codigo", "DM");
    EXPECT_EQ(edit("editdocumento")->text(), "DEVOLUCION DE CONTADO (EJEMPLO)");
    EXPECT_EQ(edit("editncf_codigo")->text(), "E34");
    prompt.clear();
    type("edittdo_codigo_referencia", "PV");
    type("editfac_codigo_referencia", "1");
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(edit("editclt_codigo")->text(), "1");

    auto* picker = window->findChild<QTableWidget*>("sgFactura");
    ASSERT_NE(picker, nullptr);
    QTest::qWait(20);
    const QPoint line = picker->visualRect(picker->model()->index(0, 2)).center();
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseDClick(picker->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
    ASSERT_EQ(grid()->cell(0, 1), "0001") << shownSoFar().toStdString();
    EXPECT_EQ(grid()->cell(0, 8), "250.00");
    type("Editfpa_codigo", "EF");
    type("editdev_concepto", "DEVUELVE LA VENTA DE MOSTRADOR");
    type("editcaj_codigo", "02");

    prompt.clear();
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(edit("editdev_codigo")->text(), "1");
    const QString state = "SELECT dev_estado FROM devoluciones_ventas WHERE cia_codigo = '01' AND tdo_codigo = 'DM' "
                          "AND dev_codigo = 1";
    EXPECT_EQ(db().scalar(state).toString(), "P");
    prompt.clear();
    QTest::mouseClick(button("btnImprimir"), Qt::LeftButton);
    EXPECT_EQ(printed.size(), 1) << shownSoFar().toStdString();
    EXPECT_EQ(db().scalar(state).toString(), "A") << shownSoFar().toStdString();
    // No refund receipt: the sale took no advance.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE cia_codigo = '01' AND tdo_codigo = 'RD'")
                  .toInt(),
              0);

    ShiftBalancingCriteria c;
    c.from = c.to = db().serverDate();
    c.drawer = "02";
    c.division = "01";
    const ShiftBalancingReport report = LoadShiftBalancing(context, c, false);
    QStringList listed;
    for (const QVariantMap& m : report.rows) {
        const Row r(m);
        listed << r.text("tdo_codigo") + "-" + QString::number(r.integer("trs_numero")) + " "
                      + r.text("fpa_codigo") + " " + r.money("trs_monto").toPlainText();
    }
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"DM-1 EF 250.00", "PV-1 EF 250.00"}));
    const ShiftBalancingDrawer* drawer = report.drawer("DOP", "02");
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->net, Money()) << "as much came in as went out";
    EXPECT_EQ(report.paymentFormNet("DOP", "02", "EF"), Money());

    const PartialCloseShift shift = ShowLatestShift(context, "02", "01");
    EXPECT_EQ(shift.usr_codigo, "ADMIN");
    EXPECT_EQ(shift.summary.ingresos, M("250.00"));
    EXPECT_EQ(shift.summary.egresos, M("250.00"));
    EXPECT_EQ(shift.summary.total, std::optional<Money>(Money()));
    PartialCloseRequest close;
    close.caj_codigo = "02";
    close.usr_codigo = shift.usr_codigo;
    close.div_codigo = "01";
    close.startDate = shift.startDate;
    prompt.clear();
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    ASSERT_TRUE(ClosePartially(context, close, QDateTime::currentDateTime())) << shownSoFar().toStdString();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM cuadre_caja_detalle WHERE cia_codigo = '01' AND caj_codigo = '02' AND "
                          "ccd_estado = 'C' AND tdo_codigo IN ('PV', 'DM')")
                  .toInt(),
              2);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM cuadre_caja_detalle WHERE cia_codigo = '01' AND caj_codigo = '02'")
                  .toInt(),
              2);
}

// A down payment taken and refunded: "Procesos" / "Recibo de Inicial" takes 500.00 from
// customer 5 on the down-payment type AN at drawer 01, "Grabar" and "Imprimir" post it;
// then "Procesos" / "Devolución de Inicial" lists it as the customer's credit, and
// 500.00 distributed over it, with the concept NCC and drawer 01, is saved and posted.
// The drawer's balancing shows the 500.00 that came in and the 500.00 that left, both
// in the one cash group of the company's cash form (EF); its partial close shows them
// in the administrator's shift 1, which the sample opened.
TEST_P(FirstStartWalks, DownPaymentIsTakenThenRefunded)
{
    Session session = s;
    session.CurrentCompany = "01";
    session.CurrentLocation = "01";
    const SessionContext context{db(), session, prompt};
    const auto drawerBalancing = [this, context] {
        ShiftBalancingCriteria c;
        c.from = c.to = db().serverDate();
        c.drawer = "01";
        c.division = "01";
        return LoadShiftBalancing(context, c, false);
    };
    const auto listed = [](const ShiftBalancingReport& r, const QString& type) {
        Money sum;
        for (const QVariantMap& m : r.rows)
            if (Row(m).text("tdo_codigo") == type)
                sum += Row(m).money("trs_monto");
        return sum;
    };
    const ShiftBalancingReport before = drawerBalancing();
    const ShiftBalancingDrawer* drawerBefore = before.drawer("DOP", "01");
    const Money netBefore = drawerBefore ? drawerBefore->net : Money();

    openMainWindow();
    auto* receipt = openFromMenu<TFProTransacciones>("Recibo de Inicial");
    ASSERT_NE(receipt, nullptr) << shownSoFar().toStdString();
    EXPECT_EQ(edit("edittdo_codigo")->text(), "AN");
    QList<ReportDocument> printed;
    receipt->outputReport = [&printed](const ReportDocument& doc, bool) {
        printed << doc;
        return true;
    };
    receipt->setPrinterCheck([] { return true; });
    prompt.clear();
    type("editcaj_codigo", "01");
    type("editclt_codigo", "5");
    type("editmonto", "500");
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    const QString downPayment = "SELECT cxc_estado, cxc_balance FROM transacciones_cxc WHERE cia_codigo = '01' AND "
                                "tdo_codigo = 'AN' AND clt_codigo = '5'";
    prompt.clear();
    QTest::mouseClick(button("BtnImprimir"), Qt::LeftButton);
    EXPECT_EQ(printed.size(), 1) << shownSoFar().toStdString();
    std::optional<Row> taken = db().row(downPayment);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->text("cxc_estado"), "A") << shownSoFar().toStdString();
    EXPECT_EQ(taken->money("cxc_balance"), M("500.00"));

    auto* refund = openFromMenu<Tfproregistronotasdebitocredito>("Devolución de Inicial");
    ASSERT_NE(refund, nullptr) << shownSoFar().toStdString();
    EXPECT_EQ(edit("edittdo_codigo")->text(), "DI");
    prompt.clear();
    type("editclt_codigo", "5");
    type("editcdc_codigo", "NCC");
    type("editcxc_concepto", "DEVOLUCION DEL INICIAL");
    type("editcaj_codigo", "01");
    prompt.queueAnswer(true);
    type("editNetoAplicar", "500");
    EXPECT_EQ(grid()->cell(0, 0), "AN") << shownSoFar().toStdString();
    prompt.clear();
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    const std::optional<Row> note = db().row("SELECT cxc_estado, cxc_monto_original FROM transacciones_cxc WHERE "
                                             "cia_codigo = '01' AND tdo_codigo = 'DI' AND clt_codigo = '5'");
    ASSERT_TRUE(note.has_value()) << shownSoFar().toStdString();
    EXPECT_EQ(note->text("cxc_estado"), "A");
    EXPECT_EQ(note->money("cxc_monto_original"), M("500.00"));
    taken = db().row(downPayment);
    EXPECT_EQ(taken->money("cxc_balance"), M("0.00"));

    const ShiftBalancingReport after = drawerBalancing();
    EXPECT_EQ(listed(after, "AN") - listed(before, "AN"), M("500.00")) << "the cash taken entered the drawer";
    EXPECT_EQ(listed(after, "DI") - listed(before, "DI"), M("500.00")) << "the refund left it";
    const ShiftBalancingDrawer* drawerAfter = after.drawer("DOP", "01");
    ASSERT_NE(drawerAfter, nullptr);
    EXPECT_EQ(drawerAfter->net, netBefore) << "as much came in as went out";
    for (const QVariantMap& m : after.rows)
        EXPECT_EQ(Row(m).text("fpa_codigo"), "EF") << Row(m).text("tdo_codigo").toStdString();
    EXPECT_EQ(after.paymentFormNet("DOP", "01", "EF"), netBefore) << "one cash group, of 0.00";

    const PartialCloseShift shift = ShowLatestShift(context, "01", "01");
    EXPECT_EQ(shift.usr_codigo, "ADMIN");
    EXPECT_EQ(shift.summary.ingresos, M("500.00"));
    EXPECT_EQ(shift.summary.egresos, M("500.00"));
    EXPECT_EQ(shift.summary.total, std::optional<Money>(Money()));
}

// A new customer: "Clientes" / "Clientes", the tool bar's "Insertar Registro", the
// name, surnames and cédula, the customer type, seller and collector on "Generales"
// and the status on "Otras Informaciones", then "Grabar Registro": the customer takes
// the next code, 6.
TEST_P(FirstStartWalks, NewCustomerIsSavedWithTheNextCode)
{
    openMainWindow();
    ASSERT_NE(openFromMenu<TFdefClientes>("Clientes"), nullptr) << shownSoFar().toStdString();
    DataNavigator* navigator = mainWindow->navigator();
    QAction* insert = navigator->action(DataNavigator::Button::Insert);
    ASSERT_TRUE(insert->isEnabled());
    insert->trigger();
    for (const auto& [name, text] : {std::pair{"editClt_nombres", "Rosa"}, {"editclt_apellidos", "Almonte"},
                                      {"editclt_cedula", "001-7777777-1"}, {"DBEdit16", "01"}, {"DBEdit17", "01"},
                                      {"DBEdit18", "01"}, {"DBEdit35", "01"}})
        typeAndEnter(edit(name), text, Qt::Key_Tab);
    EXPECT_EQ(edit("edittipocliente")->text(), "CLIENTES EN GENERAL (EJEMPLO)");
    EXPECT_EQ(edit("editstatus")->text(), "ACTIVO");
    prompt.clear();
    QAction* post = navigator->action(DataNavigator::Button::Post);
    ASSERT_TRUE(post->isEnabled());
    post->trigger();
    EXPECT_FALSE(post->isEnabled()) << shownSoFar().toStdString();

    const std::optional<Row> stored =
        db().row("SELECT * FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?", {"01", "6"});
    ASSERT_TRUE(stored.has_value()) << shownSoFar().toStdString();
    for (const auto& [column, value] : QList<QPair<QString, QString>>{{"clt_nombres", "ROSA"},
                                                                      {"clt_apellidos", "ALMONTE"},
                                                                      {"clt_cedula", "00177777771"},
                                                                      {"tcl_codigo", "01"},
                                                                      {"ven_codigo", "01"},
                                                                      {"cob_codigo", "01"},
                                                                      {"stc_codigo", "01"},
                                                                      {"clt_estado", "A"}})
        EXPECT_EQ(stored->text(column).trimmed(), value) << column.toStdString();
}

// A change of a customer's data approved by another user than the one who asked for
// it: "Clientes" / "Aprobación Solicitud de Cambio", "Buscar" lists the sample's pending
// request 1 (customer 5's new address, filed by the cashier), Enter opens it, and
// "Aprobar" with "Sí" to its two questions writes the new address into customer 5.
TEST_P(FirstStartWalks, TheCashiersChangeRequestIsApprovedByTheAdministrator)
{
    openMainWindow();
    auto* approval = openFromMenu<TfCambioDatosClientes>("Aprobación Solicitud de Cambio");
    ASSERT_NE(approval, nullptr) << shownSoFar().toStdString();
    prompt.clear();
    button("btnBuscar")->click();
    auto* list = approval->findChild<QTableWidget*>("DBGrid1");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 1) << shownSoFar().toStdString();
    list->setFocus();
    list->setCurrentCell(0, 0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(edit("editdireccion")->text(), "AV. INDEPENDENCIA NO. 55");
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    button("btnAprobar")->click();
    EXPECT_EQ(prompt.questions, QStringList({"Desea [APROBAR] esta Solicitud de Cambio ?",
                                             "Está seguro(a) de [APROBAR] esta Solicitud de Cambio ?"}));
    const std::optional<Row> customer =
        db().row("SELECT clt_direccion, clt_telefono, clt_nombres FROM clientes WHERE cia_codigo = ? AND "
                 "clt_codigo = ?",
                 {"01", "5"});
    ASSERT_TRUE(customer.has_value());
    EXPECT_EQ(customer->text("clt_direccion"), "AV. INDEPENDENCIA NO. 55") << shownSoFar().toStdString();
    EXPECT_EQ(customer->text("clt_telefono"), "809-555-0155");
    EXPECT_EQ(db().scalar("SELECT clt_estado FROM solicitud_cambio_datos_cliente WHERE cia_codigo = ? AND "
                          "clt_codigo = ?",
                          {"01", "1"})
                  .toString(),
              "A");
}

// A pre-invoice: "Procesos" / "PreFacturas" asks who is typing ("Control de
// Digitación": the administrator's code and password), then customer 2 and two of
// 0001 are typed and "Grabar" saves it as PF 1 and asks for the next typist.
TEST_P(FirstStartWalks, PreInvoiceIsTypedAndSaved)
{
    openMainWindow();
    identifyWhenAsked();
    auto* window = openFromMenu<TfproPrefacturas>("PreFacturas");
    ASSERT_NE(window, nullptr) << shownSoFar().toStdString();
    // The window's first activation clears it and asks who is typing.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(window->isVisible()) << shownSoFar().toStdString();
    // The main window takes the keyboard back from the closed dialog.
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
    EXPECT_EQ(s.CurrentUser, "ADMIN");
    EXPECT_EQ(edit("editTdo_codigo")->text(), "PF");
    EXPECT_EQ(edit("editClt_Codigo")->text(), "1");
    prompt.clear();

    typeAndEnter(edit("editClt_Codigo"), "2");
    EXPECT_TRUE(edit("editCliente")->text().startsWith("CLIENTE DE EJEMPLO"))
        << edit("editCliente")->text().toStdString() << " / " << edit("editClt_Codigo")->text().toStdString() << " / "
        << shownSoFar().toStdString();
    // The administrator is no seller: the sample's seller is typed.
    typeAndEnter(edit("editVen_Codigo"), "01");
    EXPECT_FALSE(edit("editVendedor")->text().isEmpty()) << shownSoFar().toStdString();
    RuleGrid* lines = window->grid();
    lines->setFocus();
    lines->moveCursor(0, 0);
    typeInGrid(lines, "0001");
    typeInGrid(lines, "2");
    // Enter through the price and the discount.
    QTest::keyClick(lines, Qt::Key_Return);
    QTest::keyClick(lines, Qt::Key_Return);
    EXPECT_EQ(lines->cell(0, 0), "0001");
    EXPECT_EQ(prompt.shown, QStringList());

    identifyWhenAsked();
    button("btnGrabar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    const std::optional<Row> saved =
        db().row("SELECT * FROM prefacturas WHERE cia_codigo = ? AND tdo_codigo = ?", {"01", "PF"});
    ASSERT_TRUE(saved.has_value()) << shownSoFar().toStdString();
    EXPECT_EQ(saved->integer("prf_codigo"), 1);
    EXPECT_EQ(saved->text("clt_codigo").trimmed(), "2");
    EXPECT_EQ(saved->text("prf_estado").trimmed(), "P");
    EXPECT_EQ(saved->text("ven_codigo").trimmed(), "01");
    EXPECT_EQ(saved->money("prf_neto"), M("590.00"));
    const QList<Row> savedLines = db().rows("SELECT * FROM prefacturas_detalle WHERE tdo_codigo = ?", {"PF"});
    ASSERT_EQ(savedLines.size(), 1);
    EXPECT_EQ(savedLines[0].text("art_codigo"), "0001");
    EXPECT_EQ(savedLines[0].number("dpf_cantidad"), 2);
    // Cleared for the next document.
    EXPECT_EQ(edit("editPrf_Codigo")->text(), "");
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(FirstStartWalks);
