#include "variants/ui/TransportVehicleScreenPolicy.h"
#include "variants/ui/VariantWindows.h"

#include "invoicing/ui/TFProFacturas.h"
#include "output/FiscalPrinterLine.h"
#include "platform/ui/WindowRegistry.h"
#include "sales/ui/PreInvoicePickerFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample (FC a cash invoice, the default type, FF a credit invoice of promissory
// notes; customer 1 the default customer, 2 and 4 buy on credit, 3 for cash only)
// with vehicle 01 of 5 m3 owned by customer 4 and vehicle 02 without owner, on a
// company that sells by the truck load. The session has no user. Each test types
// into the named boxes and moves the cursor on, as the user does.
class TransportVehicleScreen : public PreInvoicePickerTest {
protected:
    void SetUp() override
    {
        PreInvoicePickerTest::SetUp();
        s.CompanyBusinessType = "GRANCERA";
        prompt.watch(db());
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
        db().insert(BaseTable("medios_transporte"),
                    Row{{"cia_codigo", "01"}, {"mtr_codigo", "02"}, {"mtr_descripcion", "VOLTEO"},
                        {"mtr_capacidad", 12}, {"mtr_modelo", "MACK"}, {"mtr_color", "ROJO"}});
    }
    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        PreInvoicePickerTest::TearDown();
    }

    std::unique_ptr<TFProFacturas> open()
    {
        auto w = std::make_unique<TFProFacturas>(dm, TransportVehicleScreenPolicy(dm));
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        prompt.clear();
        return w;
    }

    static QLineEdit* edit(QWidget* w, const char* name)
    {
        auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    static QPushButton* button(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    static QString text(QWidget* w, const char* name) { return edit(w, name)->text(); }
    static QString cell(QWidget* w, int row, int column)
    {
        const QTableWidgetItem* item = w->findChild<QTableWidget*>("sgDetalle")->item(row, column);
        return item ? item->text() : QString();
    }
    // Types into the box and moves the cursor on.
    static void type(QWidget* w, const char* box, const QString& value)
    {
        QLineEdit* e = edit(w, box);
        e->setFocus();
        e->setText(value);
        edit(w, "editfac_concepto")->setFocus();
    }

    // A saved invoice of customer `customer` in state `state`.
    void savedInvoice(const char* type, qint64 number, const char* customer, const char* state, const Row& more = {})
    {
        Row h{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"fac_codigo", number},
              {"fac_fecha", QDate::currentDate()}, {"clt_codigo", customer}, {"ven_codigo", "01"},
              {"cpa_codigo", "00"}, {"fac_estado", state}, {"mon_codigo", "DOP"}, {"mon_tasa", 1}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            h.insert(it.key(), it.value());
        db().insert(BaseTable("facturas"), h);
    }
    int storedInvoices() { return db().row("SELECT COUNT(*) AS n FROM facturas")->value("n").toInt(); }
};

// "Facturas" of a company that sells by the truck load opens this screen, registered
// under the class name the menu gives; it is captioned as the invoice screen.
TEST_P(TransportVehicleScreen, IsRegisteredUnderItsClassName)
{
    WindowRegistry registry;
    RegisterVariantWindows(registry, dm);
    ASSERT_TRUE(registry.contains("TFProFacturasMTR"));
    std::unique_ptr<QWidget> w(registry.create("TFProFacturasMTR"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "FProFacturasMTR");
    EXPECT_EQ(w->windowTitle(), "Registro de Facturas");
    EXPECT_NE(w->findChild<QLineEdit*>("editmtr_codigo"), nullptr);
    EXPECT_NE(w->findChild<QLineEdit*>("editmedio"), nullptr);
}

// The vehicle box shows the vehicle's line; its owner becomes the customer whoever
// was typed, a vehicle without owner keeps the customer, and a code not found shows
// nothing, without a message.
TEST_P(TransportVehicleScreen, TheVehicleNamesItsLineAndItsOwner)
{
    struct Case {
        const char* name;
        const char* vehicle;
        const char* line;
        const char* customer;
    };
    const Case cases[] = {
        {"owned vehicle", "01", "CAMION DE REPARTO (EJEMPLO) BLANCO DAIHATSU DELTA 5M3", "4"},
        {"vehicle without owner", "02", "VOLTEO ROJO MACK 12M3", "2"},
        {"not found", "99", "", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        type(w.get(), "editclt_codigo", "2");
        ASSERT_EQ(prompt.shown, QStringList());
        type(w.get(), "editmtr_codigo", c.vehicle);
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_EQ(text(w.get(), "editmedio"), c.line);
        EXPECT_EQ(text(w.get(), "editclt_codigo"), c.customer);
        EXPECT_EQ(w->document().clt_codigo, c.customer);
    }
}

// "Limpiar" forgets the vehicle.
TEST_P(TransportVehicleScreen, ClearingForgetsTheVehicle)
{
    auto w = open();
    type(w.get(), "editmtr_codigo", "01");
    ASSERT_FALSE(text(w.get(), "editmedio").isEmpty());
    w->btnLimpiarClick();
    EXPECT_EQ(text(w.get(), "editmtr_codigo"), "");
    EXPECT_EQ(text(w.get(), "editmedio"), "");
}

// A customer with an invoice still pending at the location is refused on a new
// invoice, the default customer too; the same customer on that loaded invoice is
// accepted.
TEST_P(TransportVehicleScreen, ACustomerWithAPendingInvoice)
{
    savedInvoice("FC", 70, "2", "P");
    savedInvoice("FC", 71, "1", "P");
    for (const char* customer : {"2", "1"}) {
        SCOPED_TRACE(customer);
        auto w = open();
        type(w.get(), "editclt_codigo", customer);
        EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Este cliente tiene facturas pendientes en esta localidad."});
    }
    auto w = open();
    type(w.get(), "editfac_codigo", "70");
    ASSERT_EQ(text(w.get(), "editclt_codigo"), "2");
    prompt.clear();
    type(w.get(), "editclt_codigo", "2");
    EXPECT_EQ(prompt.shown, QStringList());
}

// The default customer of the billing parameters may buy on credit except at a
// location whose loc_indicador is 'S'.
TEST_P(TransportVehicleScreen, TheDefaultCustomerOnACreditInvoice)
{
    for (const bool indicator : {true, false}) {
        SCOPED_TRACE(indicator ? "indicator" : "no indicator");
        s.LocationIndicator = indicator;
        auto w = open();
        type(w.get(), "editcpa_codigo", "CF");
        type(w.get(), "editTdo_codigo", "FF");
        prompt.clear();
        type(w.get(), "editclt_codigo", "1");
        if (indicator)
            EXPECT_EQ(prompt.shown, QStringList{"STOP!!! No puede usar este cliente en una factura a crédito!!!"});
        else
            EXPECT_FALSE(prompt.contains("No puede usar este cliente"));
    }
}

// An invoice not found names its type and number in the system message; the screen
// keeps what it showed.
TEST_P(TransportVehicleScreen, AnInvoiceNotFound)
{
    auto w = open();
    // A credit type: the default cash customer out of the box, then the type and a
    // credit term.
    edit(w.get(), "editclt_codigo")->clear();
    type(w.get(), "editTdo_codigo", "FT");
    type(w.get(), "editcpa_codigo", "30");
    ASSERT_EQ(text(w.get(), "editTdo_codigo"), "FT");
    prompt.clear();
    type(w.get(), "editfac_codigo", "12");
    EXPECT_EQ(prompt.shown, QStringList()) << "the message goes to the system message window";
    EXPECT_EQ(s.SystemMessageText,
              QString::fromUtf8("La factura 'FT-12' no se encuentra. Asegúrese de que ha digitado correctamente el tipo "
                                "de documento y número e inténtelo nuevamente."));
    EXPECT_EQ(w->document().loadedKey, InvoiceKey());
}

// A loaded invoice brings its vehicle back after its customer: a vehicle now owned by
// another customer shows that owner.
TEST_P(TransportVehicleScreen, ALoadedInvoiceShowsItsVehiclesOwner)
{
    savedInvoice("FC", 70, "2", "A", {{"mtr_codigo", "01"}});
    auto w = open();
    type(w.get(), "editfac_codigo", "70");
    EXPECT_EQ(text(w.get(), "editmtr_codigo"), "01");
    EXPECT_EQ(text(w.get(), "editmedio"), "CAMION DE REPARTO (EJEMPLO) BLANCO DAIHATSU DELTA 5M3");
    EXPECT_EQ(text(w.get(), "editclt_codigo"), "4");
}

// After a load the NCF sequence shows the digits after the receipt type, for the
// 11-character NCF as for the 13-character e-NCF.
TEST_P(TransportVehicleScreen, TheNcfSequenceOfALoadedInvoice)
{
    struct Case {
        qint64 number;
        const char* ncf;
        const char* sequence;
    };
    const Case cases[] = {{70, "B0100000042", "00000042"}, {71, "E320000000012", "0000000012"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ncf);
        savedInvoice("FC", c.number, "2", "A", {{"fac_ncf", c.ncf}, {"ncf_codigo", QString(c.ncf).left(3)}});
        auto w = open();
        type(w.get(), "editfac_codigo", QString::number(c.number));
        EXPECT_EQ(text(w.get(), "editncf_secuencia"), c.sequence);
    }
}

// A pre-invoice or a quotation already invoiced or rejected is refused with its own
// message and leaves the reference number empty.
TEST_P(TransportVehicleScreen, ReferencesInvoicedOrRejectedAreRefused)
{
    preInvoice(6, "3", "0001", {{"prf_estado", "A"}});
    preInvoice(7, "3", "0001", {{"prf_estado", "R"}});
    for (const auto& [number, state] : {std::pair{4, "A"}, std::pair{5, "R"}}) {
        db().insert(BaseTable("cotizaciones"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CT"}, {"cot_codigo", number},
                        {"clt_codigo", "3"}, {"ven_codigo", "01"}, {"cpa_codigo", "00"}, {"cot_estado", state}});
        db().insert(BaseTable("cotizaciones_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CT"}, {"cot_codigo", number},
                        {"dco_item", 1}, {"alm_codigo", "01"}, {"art_codigo", "0001"}, {"unm_codigo", "UND"},
                        {"dco_cantidad", 1}, {"dco_precio", 100}, {"dco_precio_itbis", 118}, {"dco_impuesto", 18},
                        {"dco_neto", 118}, {"tpi_codigo", "01"}});
    }
    struct Case {
        const char* type;
        const char* number;
        const char* message;
    };
    const Case cases[] = {
        {"PF", "6", "Esta Prefactura ya fue convertida en factura anteriormente."},
        {"PF", "7", "Esta prefactura está Rechazada."},
        {"CT", "4", "Esta cotizacion fue convertida anteriormente a factura."},
        {"CT", "5", "Esta cotización está Rechazada."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "-" + c.number);
        auto w = open();
        type(w.get(), "edittdo_codigo_referencia", c.type);
        prompt.clear();
        type(w.get(), "editfac_codigo_referencia", c.number);
        EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(text(w.get(), "editfac_codigo_referencia"), "");
        EXPECT_EQ(cell(w.get(), 0, 1), "");
    }
}

// Two pre-invoices of one customer are merged into one line per article, quantities
// summed at their price.
TEST_P(TransportVehicleScreen, TwoPreInvoicesAreMerged)
{
    preInvoice(1, "3", "0001");
    preInvoice(2, "3", "0001");
    auto w = open();
    type(w.get(), "edittdo_codigo_referencia", "PF");
    ASSERT_TRUE(w->getPrefacturas({}, {}, {}, {}, "3", {{"PF", 1}, {"PF", 2}})) << prompt.shown.join("\n").toStdString();
    EXPECT_EQ(text(w.get(), "editclt_codigo"), "3");
    EXPECT_EQ(cell(w.get(), 0, 1), "0001");
    EXPECT_EQ(cell(w.get(), 0, 6), "4.00") << "the grid shows quantities with two decimals";
    EXPECT_EQ(cell(w.get(), 0, 7), "100.00");
    EXPECT_EQ(cell(w.get(), 1, 1), "");
    EXPECT_EQ(w->document().preInvoicePick.keys, (QList<PreInvoiceKey>{{"PF", 1}, {"PF", 2}}));
}

// Each refused credit application shows why and leaves the box empty, so the save
// cannot mark it invoiced; a pending one passes while approval is not required.
TEST_P(TransportVehicleScreen, RefusedCreditApplicationsLeaveTheBoxEmpty)
{
    const auto application = [this](int number, const char* customer, const char* state, const char* invoiced) {
        db().insert(BaseTable("solicitud_credito"),
                    Row{{"cia_codigo", "01"}, {"clt_codigo", QString::number(number)}, {"codigo_cliente", customer},
                        {"clt_estado", state}, {"clt_ind_facturada", invoiced}});
        db().insert(BaseTable("solicitud_credito_articulo"),
                    Row{{"cia_codigo", "01"}, {"clt_codigo", number}, {"alm_codigo", "01"}, {"tpi_codigo", "01"},
                        {"art_codigo", "0001"}, {"art_cantidad", 3}, {"art_precio", 200}});
    };
    application(77, "3", "A", "N");
    application(78, "2", "A", "N");
    application(79, "3", "N", "N");
    application(80, "3", "P", "N");
    application(81, "3", "A", "S");
    struct Case {
        const char* name;
        bool approvalRequired;
        const char* customer;
        const char* number;
        const char* message;  // none: taken over
    };
    const Case cases[] = {
        {"no customer", false, "", "77", "Debe especificar un cliente."},
        {"not there", false, "3", "99", "Esta solicitud de credito no existe!!!"},
        {"another customer's", false, "3", "78", "Esta solicitud de credito no corresponde al cliente seleccionado!!!"},
        {"annulled", false, "3", "79", "Esta solicitud de credito fue ANULADA!!!"},
        {"pending approval", true, "3", "80", "Esta solicitud de crédito esta PENDIENTE DE APROBACION!!!"},
        {"invoiced", false, "3", "81", "Esta solicitud de credito ya fue FACTURADA!!!"},
        {"pending, no approval required", false, "3", "80", nullptr},
        {"approved", true, "3", "77", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE parametros_cxc SET requiere_aprobar_scr = ? WHERE cia_codigo = ?",
                     {c.approvalRequired ? "S" : "N", "01"});
        auto w = open();
        edit(w.get(), "editclt_codigo")->clear();
        if (*c.customer)
            type(w.get(), "editclt_codigo", c.customer);
        prompt.clear();
        type(w.get(), "editnumero_solicitud_credito", c.number);
        if (c.message) {
            EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(text(w.get(), "editnumero_solicitud_credito"), "");
            EXPECT_EQ(w->document().creditApplicationNumber, "");
            EXPECT_EQ(cell(w.get(), 0, 1), "");
        } else {
            EXPECT_EQ(prompt.shown, QStringList());
            EXPECT_EQ(text(w.get(), "editnumero_solicitud_credito"), c.number);
            EXPECT_EQ(cell(w.get(), 0, 1), "0001");
        }
    }
}

// A credit application's goods come at the application's price, or at the article's
// list price with the external posting codes; a billing margin does not price them by
// their cost.
TEST_P(TransportVehicleScreen, ACreditApplicationsPrices)
{
    db().insert(BaseTable("solicitud_credito"), Row{{"cia_codigo", "01"}, {"clt_codigo", "77"}, {"codigo_cliente", "3"},
                                                    {"clt_estado", "A"}, {"clt_ind_facturada", "N"}});
    db().insert(BaseTable("solicitud_credito_articulo"),
                Row{{"cia_codigo", "01"}, {"clt_codigo", 77}, {"alm_codigo", "01"}, {"tpi_codigo", "01"},
                    {"art_codigo", "0001"}, {"art_cantidad", 3}, {"art_precio", 200}});
    db().execute("UPDATE articulos_almacen SET ara_costo_promedio = ?, ara_ultimo_costo = ? WHERE art_codigo = ?",
                 {300, 300, "0001"});
    const double listPrice =
        db().row("SELECT art_precio FROM articulos WHERE cia_codigo = ? AND art_codigo = ?", {"01", "0001"})
            ->number("art_precio");
    ASSERT_NE(listPrice, 200);
    struct Case {
        const char* name;
        double margin;
        bool externalCodes;
        double price;
    };
    const Case cases[] = {
        {"margin", 10, false, 200},
        {"margin, external codes", 10, true, listPrice},
        {"no margin", 0, false, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE parametros_fac SET par_margen_facturacion = ? WHERE cia_codigo = ?", {c.margin, "01"});
        s.ExternalCodesFlag = c.externalCodes;
        auto w = open();
        type(w.get(), "editclt_codigo", "3");
        prompt.clear();
        type(w.get(), "editnumero_solicitud_credito", "77");
        ASSERT_EQ(w->document().lines.size(), 2);
        EXPECT_DOUBLE_EQ(w->document().lines.at(0).price, c.price);
    }
}

// "Prepago" opens for a customer with an advance to apply; the advance is applied up
// to the invoice's total, and an ordinary invoice type (FT, debit side) is no advance.
TEST_P(TransportVehicleScreen, PrepagoAppliesAdvancesUpToTheTotal)
{
    db().insert(BaseTable("transacciones_cxc"),
                Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "AN"}, {"cxc_codigo", 10},
                    {"cxc_item", 1}, {"clt_codigo", "2"}, {"cxc_estado", "A"}, {"cxc_balance", 5000}});
    auto w = open();
    type(w.get(), "editclt_codigo", "3");
    EXPECT_FALSE(button(w.get(), "btnAnticipo")->isEnabled());
    type(w.get(), "editclt_codigo", "2");
    ASSERT_TRUE(button(w.get(), "btnAnticipo")->isEnabled());
    InvoiceTotals totals;
    totals.net = Money::fromWhole(3000);
    w->showTotals(totals);
    prompt.clear();
    QTest::mouseClick(button(w.get(), "btnAnticipo"), Qt::LeftButton);
    auto* grid = w->findChild<QTableWidget*>("sgAnticipo");
    ASSERT_TRUE(grid->isVisible());
    const auto typeCell = [grid](int column, const char* value) {
        grid->setCurrentCell(0, column);
        QTableWidgetItem* item = grid->currentItem();
        if (!item)
            grid->setItem(0, column, item = new QTableWidgetItem);
        item->setText(QString::fromLatin1(value));
        QTest::keyClick(grid, Qt::Key_Return);
    };
    typeCell(2, "10");
    EXPECT_EQ(grid->item(0, 3)->text(), "3,000.00") << "capped at the invoice's total";
    EXPECT_EQ(prompt.shown, QStringList());
    typeCell(1, "FT");
    EXPECT_EQ(prompt.shown, QStringList{"Este tipo de documento no es de tipo anticipo."});
    EXPECT_EQ(grid->currentColumn(), 1);
}

// "Can IF" shows exactly when the fiscal printer answered as the screen was created:
// not at a location that prints no fiscal receipts, nor when the printer does not
// answer; at a fiscal location whose printer answers, it does.
TEST_P(TransportVehicleScreen, TheFiscalCancelShowsWhenThePrinterAnswered)
{
    QTemporaryDir dir;
    const QString port = dir.filePath("vmax");
    struct Case {
        const char* name;
        const char* printType;
        const char* answer;  // the printer's answer to opening its port; none: no answer
        bool shown;
    };
    const Case cases[] = {
        {"not a fiscal location", "NOFISCAL", "0", false},
        {"no answer", "FISCAL", nullptr, false},
        {"answered", "FISCAL", "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.LocationPrintType = c.printType;
        s.FiscalPrinterModel = "STAR";
        s.FiscalPrinterPort = port;
        QFile replies(FiscalPrinterReplyPath(port));
        ASSERT_TRUE(replies.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (c.answer)
            replies.write(QByteArray(c.answer) + "\n0\n");
        replies.close();
        auto w = open();
        EXPECT_EQ(w->fiscalPrinterReady(), c.shown);
        EXPECT_EQ(button(w.get(), "btnCancelarIF")->isVisible(), c.shown);
    }
}

// Without a session user the screen grants neither price changes nor deletions.
TEST_P(TransportVehicleScreen, NoUserMayChangePricesOrDeleteLines)
{
    ASSERT_TRUE(s.CurrentUser.isEmpty());
    auto w = open();
    EXPECT_FALSE(w->document().settings.userMayChangePrices);
    EXPECT_FALSE(w->document().settings.userMayDeleteItems);
}

// The captions of the standard actions; "Desglose" shows for a document of promissory
// notes, "Prepago" is the advances, and the credit paperwork is not on the screen.
TEST_P(TransportVehicleScreen, ItsCaptionsPaperworkAndDesglose)
{
    auto w = open();
    EXPECT_EQ(button(w.get(), "btnAnticipo")->text(), "Prepago");
    EXPECT_EQ(button(w.get(), "btnGrabar")->text(), "Grabar");
    EXPECT_EQ(button(w.get(), "btnImprimir")->text(), "Imprimir");
    type(w.get(), "editclt_codigo", "2");
    type(w.get(), "editcpa_codigo", "CF");
    type(w.get(), "editTdo_codigo", "FF");
    EXPECT_TRUE(button(w.get(), "btnDesglose")->isVisible());
    EXPECT_TRUE(button(w.get(), "btnDesglose")->isEnabled());
    for (const char* name : {"btnPagare", "btnRecibo", "BitBtn1"}) {
        const auto* paperwork = w->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_TRUE(paperwork == nullptr || !paperwork->isVisible()) << name;
    }

    type(w.get(), "editTdo_codigo", "FC");
    EXPECT_FALSE(button(w.get(), "btnDesglose")->isEnabled());
}

// "Grabar" opens the screen's own payment dialog before the save, and the invoice is
// stored with its vehicle and the dialog's row; cancelling the dialog writes nothing.
TEST_P(TransportVehicleScreen, GrabarOpensItsPaymentDialogAndStoresTheVehicle)
{
    db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE tdo_codigo = ?", {"S", "FC"});
    preInvoice(1, "3", "0001");
    auto w = open();
    type(w.get(), "edittdo_codigo_referencia", "PF");
    ASSERT_TRUE(w->getPrefacturas({}, {}, {}, {}, "3", {{"PF", 1}})) << prompt.shown.join("\n").toStdString();
    type(w.get(), "editmtr_codigo", "02");

    struct Case {
        const char* button;  // of the dialog
        int stored;
    };
    for (const Case& c : {Case{"BitBtn1", 0}, Case{"Aceptar", 1}}) {
        SCOPED_TRACE(c.button);
        QString opened;
        QTimer::singleShot(50, w.get(), [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            opened = dialog->objectName();
            for (auto* b : dialog->findChildren<QPushButton*>())
                if (b->objectName() == c.button || b->text() == c.button) {
                    b->click();
                    return;
                }
        });
        prompt.clear();
        w->findChild<QPushButton*>("btnGrabar")->click();
        EXPECT_EQ(opened, "FDesgloseFormasPagosMTR");
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas WHERE tdo_codigo = ?", {"FC"}).toInt(), c.stored)
            << prompt.shown.join("\n").toStdString();
    }
    const auto stored = db().row("SELECT mtr_codigo, fac_codigo FROM facturas WHERE tdo_codigo = ?", {"FC"});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text("mtr_codigo").trimmed(), "02");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas_formas_pago WHERE tdo_codigo = ? AND fac_codigo = ?",
                          {"FC", stored->value("fac_codigo")})
                  .toInt(),
              1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado").toInt(), 0);
}

QUORBIT_ON_ALL_ENGINES(TransportVehicleScreen);

}  // namespace
