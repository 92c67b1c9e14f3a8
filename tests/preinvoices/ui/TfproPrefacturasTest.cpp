#include "preinvoices/ui/TfproPrefacturas.h"

#include "platform/ui/RuleGrid.h"
#include "platform/ui/WindowRegistry.h"
#include "preinvoices/PreInvoiceSave.h"
#include "preinvoices/QuotationStore.h"
#include "preinvoices/ui/PreInvoicePrinting.h"
#include "preinvoices/ui/PreInvoiceWindows.h"
#include "preinvoices/ui/TFGetPassword.h"
#include "schema/BaseSchema.h"
#include "sales/ui/ItemGridPanel.h"
#include "session/DataModule.h"
#include "session/MainMenu.h"
#include "session/ui/LoginFixture.h"
#include "session/ui/UpdateNotice.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// "Registro de Prefacturas." on the sample: company 01, location 01 (issues NCF, 18 %
// ITBIS), typed prices include ITBIS; pre-invoice type PF, quotation type CT, cash
// customer 1, customer 2 on credit, terms 00 (cash) and 30, warehouse 01 and a
// warehouse 03 of another location; article 0010 at 60.00 (cost 35) whose price may
// be typed. OPER (password CLAVE) works at the location and may change prices; AJENO
// exists but has no row at the location.
class PreInvoiceWindow : public DatabaseTest {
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
        dm.AttachMainDatabase(db());
        s.TaxpayerRegistryAvailable = false;
        addUser("OPER", "CLAVE", true);
        addUser("AJENO", "OTRA", false);
        db().execute("UPDATE usuarios SET usr_modifica_precio = ?, ven_codigo = ? WHERE usr_codigo = ?",
                     {"S", "01", "OPER"});
        db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ? WHERE cia_codigo = ?", {"S", "01"});
        db().execute("UPDATE articulos SET art_modificar_precio = ? WHERE cia_codigo = ? AND art_codigo = ?",
                     {"S", "01", "0010"});
        db().insert(BaseTable("almacenes"), {{"cia_codigo", "01"}, {"alm_codigo", "03"},
                                             {"alm_descripcion", "OTRA LOCALIDAD"}, {"alm_ind_facturable", "S"},
                                             {"loc_codigo", "99"}});
        prompt.watch(db());
    }

    void TearDown() override
    {
        w.reset();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    void addUser(const QString& code, const QString& password, bool atLocation)
    {
        db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_password, usr_estado) "
                     "VALUES (?, ?, ?, ?, ?)",
                     {code, "01", code, dm.EncodePassword(password), "A"});
        db().execute("INSERT INTO usuario_compania (cia_codigo, usr_codigo) VALUES (?, ?)", {"01", code});
        if (atLocation)
            db().execute("INSERT INTO usuarios_localidades (cia_codigo, loc_codigo, usr_codigo) VALUES (?, ?, ?)",
                         {"01", "01", code});
    }

    // Shows the window; its first activation clears it and identifies the operator
    // (the identification here is told by `operatorCode`, empty: cancelled).
    void open(bool realIdentification = false)
    {
        w = std::make_unique<TfproPrefacturas>(dm);
        adopt();
        if (!realIdentification)
            w->identifyOperator = [this] {
                ++identifications;
                if (operatorCode.isEmpty())
                    return false;
                s.CurrentUser = operatorCode;
                return true;
            };
        show();
    }
    void adopt()
    {
        w->setSupervisorAuthorisation([this] {
            ++approvals;
            return approver;
        });
        // Printed documents are recorded, never shown or sent to a printer.
        PreInvoiceOutput& output = w->printer().output;
        output.printerAvailable = [] { return true; };
        output.preview = [this](const ReportDocument& d, bool) { printed << d.name; };
        output.print = [this](const ReportDocument& d) { printed << d.name; };
    }
    void show()
    {
        w->show();
        w->activateWindow();
        // The activation, then the clearing it leaves for once the window is shown.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // A cancelled identification has closed it by now.
        if (w->isVisible()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        }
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
    void enter() { QTest::keyClick(grid, Qt::Key_Return); }
    void type(const QString& value) { grid->setCell(grid->currentRow(), grid->currentColumn(), value); }
    // Article, Enter to the quantity, quantity, Enter to the price, (price), Enter to
    // the discount, Enter to the next row.
    void typeLine(const QString& article, const QString& quantity, const QString& price = {})
    {
        grid->setFocus();
        grid->moveCursor(grid->rowCount() - 1, 0);
        type(article);
        enter();
        type(quantity);
        enter();
        if (!price.isEmpty())
            type(price);
        enter();
        enter();
    }
    QString footer(int section)
    {
        auto* header = w->findChild<QHeaderView*>("HeaderControl3");
        return header->model()->headerData(section, Qt::Horizontal).toString();
    }
    qint64 count(const QString& sql) { return db().scalar(sql).toLongLong(); }
    qint64 sequence() { return count("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = 'PF'"); }

    // A quotation CT of customer 2 with two of article 0001, saved through the store.
    qint64 saveQuotation()
    {
        Quotation q;
        q.tdo_codigo = "CT";
        q.cot_fecha = QDate::currentDate();
        q.clt_codigo = "2";
        q.clt_nombres = "CLIENTE COTIZADO";
        q.clt_direccion = "CALLE 9";
        q.clt_telefono = "809-555-0009";
        q.ven_codigo = "01";
        q.cpa_codigo = "30";
        q.alm_codigo = "01";
        q.cot_concepto = "COTIZADO";
        q.mon_codigo = "DOP";
        q.exchangeRate = 1;
        QuotationLine line;
        line.art_codigo = "0001";
        line.art_descripcion = "ARTICULO COTIZADO";
        line.quantity = 2;
        line.price = 118;
        line.priceWithoutItbis = 100;
        line.gross = 200;
        line.itbis = 36;
        q.lines << line;
        return SaveQuotation(dm.context(), q).number;
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<TfproPrefacturas> w;
    RuleGrid* grid = nullptr;
    QString operatorCode = "OPER";
    int identifications = 0;
    std::optional<Row> approver;
    int approvals = 0;
    QStringList printed;  // the names of the documents printed
};

// The operator identifies in "Control de Digitación"; a line with ITBIS included is
// typed and saved; the screen clears and asks for the next operator; the saved
// number comes back; a quotation is taken over.
TEST_P(PreInvoiceWindow, ScreenWalkSavesReopensAndTakesAQuotationOver)
{
    // The menu's "PreFacturas" opens the window by its class.
    WindowRegistry registry;
    RegisterPreInvoiceWindows(registry, dm);
    const QString windowClass = PreInvoiceWindowClass(dm.context(), true);
    ASSERT_EQ(windowClass, "TfproPrefacturas");
    const auto identify = [] {
        WhenModal<TFGetPassword>([](TFGetPassword* d) {
            child<QLineEdit>(d, "editusuario")->setText("OPER");
            child<QLineEdit>(d, "editbuscar")->setText("CLAVE");
            child<QPushButton>(d, "btnOK")->click();
        });
    };
    identify();
    w.reset(qobject_cast<TfproPrefacturas*>(registry.create(windowClass)));
    ASSERT_TRUE(w);
    adopt();
    show();
    EXPECT_EQ(w->windowTitle(), "Registro de Prefacturas.");
    EXPECT_EQ(s.CurrentUser, "OPER");
    EXPECT_TRUE(w->parametersLoaded());
    EXPECT_EQ(s.CurrentFormName, "fproprefacturas");
    EXPECT_EQ(text("editTdo_codigo"), "PF");
    EXPECT_EQ(text("editClt_Codigo"), "1");
    EXPECT_EQ(text("editCpa_Codigo"), "00");
    EXPECT_EQ(text("editAlm_Codigo"), "01");
    EXPECT_EQ(text("editmon_codigo"), "DOP");
    EXPECT_EQ(text("editcaj_codigo"), "01");
    EXPECT_EQ(text("editPrf_Fecha"), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(button("btnGrabar")->isEnabled());
    prompt.clear();

    // 118.00 with ITBIS included: 100.00 + 18.00.
    typeLine("0010", "1", "118");
    EXPECT_EQ(grid->cell(0, 7), "18.00");
    EXPECT_EQ(grid->cell(0, 8), "118.00");
    EXPECT_EQ(footer(1), "100.00");
    EXPECT_EQ(footer(4), "18.00");
    EXPECT_EQ(footer(5), "118.00");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();

    identify();
    button("btnGrabar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    const qint64 number = count("SELECT MAX(prf_codigo) FROM prefacturas WHERE tdo_codigo = 'PF'");
    ASSERT_GT(number, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas_detalle"), 1);
    EXPECT_EQ(db().scalar("SELECT prf_neto FROM prefacturas").toDouble(), 118.0);
    // Cleared for the next document, after the next identification.
    EXPECT_EQ(text("editPrf_Codigo"), "");
    EXPECT_EQ(grid->cell(0, 0), "");
    EXPECT_EQ(footer(5), "0.00");

    // Reopened by its number.
    prompt.clear();
    typeBox("editPrf_Codigo", QString::number(number), &TfproPrefacturas::editPrf_CodigoExit);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(grid->cell(0, 0), "0010");
    EXPECT_EQ(footer(5), "118.00");
    EXPECT_EQ(w->stateWord(), "P");
    EXPECT_TRUE(box("editPrf_Codigo_Referencia")->isReadOnly());
    EXPECT_TRUE(button("btnGrabar")->isEnabled());

    // A quotation taken over into a new pre-invoice.
    const qint64 quotation = saveQuotation();
    identify();
    w->btnLimpiarClick();
    prompt.clear();
    box("editTdo_Codigo_Referencia")->setText("CT");
    w->editTdo_Codigo_ReferenciaExit();
    typeBox("editPrf_Codigo_Referencia", QString::number(quotation), &TfproPrefacturas::editPrf_Codigo_ReferenciaExit);
    EXPECT_EQ(text("editClt_Codigo"), "2");
    EXPECT_EQ(text("editCliente"), "CLIENTE COTIZADO");
    EXPECT_EQ(text("editCpa_Codigo"), "30");
    EXPECT_EQ(grid->cell(0, 0), "0001");
    EXPECT_EQ(grid->cell(0, 4), "2");
    EXPECT_EQ(w->readScreen().sale.walkIn.address, "CALLE 9");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

// Another window hands a pre-invoice over: it is shown without identification and
// without the defaults, and the next activation clears it and asks for the operator.
TEST_P(PreInvoiceWindow, HandedOverDocumentLoadsWithoutIdentification)
{
    PreInvoice pi;
    pi.sale.tdo_codigo = "PF";
    pi.sale.fac_fecha = QDate::currentDate();
    pi.sale.clt_codigo = "2";
    pi.sale.customerName = "CLIENTE ENTREGADO";
    pi.sale.ven_codigo = "01";
    pi.sale.cpa_codigo = "30";
    pi.sale.caj_codigo = "01";
    pi.sale.mon_codigo = "DOP";
    pi.sale.exchangeRate = 1;
    SaleLine line;
    line.alm_codigo = "01";
    line.art_codigo = "0001";
    line.art_descripcion = "ARTICULO";
    line.unm_codigo = "UND";
    line.quantity = 1;
    line.price = line.netPrice = 100;
    line.total = Money::fromWhole(100);
    pi.sale.lines << line;
    pi.header.alm_codigo = "01";
    pi.header.stateWord = "P";
    pi.totals.gross = pi.totals.subtotal = pi.totals.net = Money::fromWhole(100);
    s.CurrentUser = "OPER";
    const qint64 number = SavePreInvoice(dm.context(), pi, AcceptingInterest()).number;
    ASSERT_GT(number, 0);

    s.PresetDocumentType = "PF";
    s.PresetDocumentNumber = int(number);
    open();
    EXPECT_EQ(identifications, 0);
    EXPECT_FALSE(w->parametersLoaded());
    EXPECT_EQ(text("editPrf_Codigo"), QString::number(number));
    EXPECT_EQ(text("editCliente"), "CLIENTE ENTREGADO");
    EXPECT_EQ(grid->cell(0, 0), "0001");
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);

    w->FormActivate();
    QCoreApplication::processEvents();
    EXPECT_EQ(identifications, 1);
    EXPECT_TRUE(w->parametersLoaded());
    EXPECT_EQ(text("editPrf_Codigo"), "");
}

// The invoice screen's document (its last save or load) is no pre-invoice: the window
// leaves it to that screen, asks for the operator and starts a new pre-invoice, at its
// first activation and at every later one.
TEST_P(PreInvoiceWindow, AnInvoiceHandedOverIsLeftToItsWindow)
{
    s.PresetDocumentType = "FC";
    s.PresetDocumentNumber = 1;
    open();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(identifications, 1);
    EXPECT_TRUE(w->parametersLoaded());
    EXPECT_EQ(text("editPrf_Codigo"), "");
    EXPECT_EQ(s.PresetDocumentType, "FC");
    EXPECT_EQ(s.PresetDocumentNumber, 1);

    w->FormActivate();
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(text("editPrf_Codigo"), "");
}

// Each header box's exit with what it refuses or accepts.
TEST_P(PreInvoiceWindow, HeaderExits)
{
    struct Case {
        const char* name;
        QList<std::pair<const char*, const char*>> boxes;  // typed in order, each left
        QStringList shown;
    };
    const Case cases[] = {
        {"type of another class", {{"editTdo_codigo", "CT"}}, {"Este documento debe ser tipo Prefactura."}},
        {"bad date", {{"editPrf_Fecha", "31/02/2026"}}, {"Fecha no válida."}},
        {"warehouse of another location",
         {{"editAlm_Codigo", "03"}},
         {"Este almacén no es válido para la localidad actual."}},
        {"unknown cash box", {{"editcaj_codigo", "99"}}, {"Caja no encontrada."}},
        {"RNC of 9 without dashes", {{"editclt_rnc", "1-01-12345-6"}}, {}},
        {"RNC of 11 without dashes", {{"editclt_rnc", "001-0000000-1"}}, {}},
        {"RNC of 10 without dashes", {{"editclt_rnc", "00-1000000-1"}}, {"STOP!!! Este RNC no es válido"}},
        {"cash customer on credit",
         {{"editClt_Codigo", "1"}, {"editCpa_Codigo", "30"}},
         {"STOP!!! No puede usar este cliente en una PreFactura a crédito!!!"}},
        {"cash customer on a cash term", {{"editClt_Codigo", "1"}, {"editCpa_Codigo", "00"}}, {}},
        {"unknown currency", {{"editmon_codigo", "XYZ"}}, {"Esta moneda no existe."}},
        {"mistyped number", {{"editTdo_codigo", "PF"}, {"editPrf_Codigo", "12A"}}, {"Número de Prefactura no Encontrado. Verifíque.!"}},
    };
    const QHash<QString, void (TfproPrefacturas::*)()> exits{
        {"editTdo_codigo", &TfproPrefacturas::editTdo_codigoExit},
        {"editPrf_Fecha", &TfproPrefacturas::editPrf_FechaExit},
        {"editAlm_Codigo", &TfproPrefacturas::editAlm_CodigoExit},
        {"editcaj_codigo", &TfproPrefacturas::editcaj_codigoExit},
        {"editclt_rnc", &TfproPrefacturas::editclt_rncExit},
        {"editClt_Codigo", &TfproPrefacturas::editClt_CodigoExit},
        {"editCpa_Codigo", &TfproPrefacturas::editCpa_CodigoExit},
        {"editmon_codigo", &TfproPrefacturas::editmon_codigoExit},
        {"editPrf_Codigo", &TfproPrefacturas::editPrf_CodigoExit},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        for (const auto& [name, value] : c.boxes)
            typeBox(name, QString::fromUtf8(value), exits.value(QString::fromLatin1(name)));
        EXPECT_EQ(prompt.shown, c.shown);
    }
}

// "Desglose" needs a credit term; on credit with nothing sold it computes nothing;
// with a net total it splits it, and "Cancelar" empties the down payment.
TEST_P(PreInvoiceWindow, PaymentPlanPanel)
{
    open();
    auto* panel = w->findChild<QFrame*>("pnldesglose");
    prompt.clear();
    w->btndesgloseClick();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! No puede hacer un desglose con una condición de contado."});
    EXPECT_FALSE(panel->isVisible());

    typeBox("editClt_Codigo", "2", &TfproPrefacturas::editClt_CodigoExit);
    typeBox("editCpa_Codigo", "30", &TfproPrefacturas::editCpa_CodigoExit);
    prompt.clear();
    w->btndesgloseClick();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(text("editrestante"), "");
    EXPECT_EQ(text("editmontocuota"), "");

    typeLine("0010", "1", "118");
    typeBox("editinicial", "18", &TfproPrefacturas::GetTotalDesglose);
    EXPECT_EQ(text("editinicial"), "18.00");
    EXPECT_EQ(text("editrestante"), "100.00");
    EXPECT_EQ(text("editmontocuota"), "100.00");
    typeBox("editcuotas", "4", &TfproPrefacturas::GetTotalDesglose);
    EXPECT_EQ(text("editmontocuota"), "25.00");
    w->BitBtn4Click();
    EXPECT_EQ(text("editinicial"), "0.00");
    EXPECT_EQ(text("editcuotas"), "1");
    EXPECT_EQ(text("editrestante"), "118.00");
    EXPECT_TRUE(panel->isVisible());
    w->BitBtn3Click();
    EXPECT_FALSE(panel->isVisible());
}

// A text that is no number in the rate, the plan's boxes or at "Grabar" and the plan's
// "Aceptar" is refused with its message inside the action, the cursor back in its box:
// the plan is not accepted and nothing is saved.
TEST_P(PreInvoiceWindow, ANumberBoxRefusesATypoAndKeepsTheCursor)
{
    struct Case {
        const char* name;
        const char* box;
        const char* typed;
        enum { Left, Accepted, Saved } how;
    };
    const Case cases[] = {
        {"rate left", "editmon_tasa", "1,0", Case::Left},
        {"down payment left", "editinicial", "10%", Case::Left},
        {"instalments left", "editcuotas", "1,2", Case::Left},
        {"plan accepted", "editinicial", "1.000,50", Case::Accepted},
        {"saved", "editmon_tasa", "1e5", Case::Saved},
    };
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    typeBox("editClt_Codigo", "2", &TfproPrefacturas::editClt_CodigoExit);
    typeBox("editCpa_Codigo", "30", &TfproPrefacturas::editCpa_CodigoExit);
    typeLine("0010", "1", "118");
    auto* panel = w->findChild<QFrame*>("pnldesglose");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->btndesgloseClick();
        ASSERT_TRUE(panel->isVisible());
        QLineEdit* typedIn = box(c.box);
        const QString kept = typedIn->text();
        typedIn->setFocus();
        typedIn->setText(QString::fromUtf8(c.typed));
        prompt.clear();
        if (c.how == Case::Left)
            box("editPrf_Concepto")->setFocus();
        else if (c.how == Case::Accepted)
            w->BitBtn3Click();
        else
            w->btnGrabarClick();
        EXPECT_EQ(prompt.shown, QStringList{QStringLiteral("'%1' no es un número válido.").arg(c.typed)});
        EXPECT_EQ(QApplication::focusWidget(), typedIn);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas"), 0);
        typedIn->setText(kept);
    }
}

// "Grabar" while a quantity cell still holds what the clerk typed, unread: refused as
// leaving the cell refuses it, the cursor back in the cell, nothing saved.
TEST_P(PreInvoiceWindow, GrabarRefusesAGridCellThatHoldsNoNumber)
{
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    typeBox("editClt_Codigo", "2", &TfproPrefacturas::editClt_CodigoExit);
    typeBox("editCpa_Codigo", "30", &TfproPrefacturas::editCpa_CodigoExit);
    typeLine("0010", "1", "118");
    int quantity = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == "Cantidad")
            quantity = c;
    ASSERT_GE(quantity, 0);
    grid->moveCursor(0, quantity);
    grid->setCell(0, quantity, "1,00");
    prompt.clear();
    w->btnGrabarClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.shown, QStringList{"'1,00' no es un número válido."});
    EXPECT_EQ(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(0, quantity));
    EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas"), 0);
}

// A number cell's leave computes its line with the figure typed: a quantity, price or
// discount the line cannot hold (thirteen nines on a line of 100 at 118.00, or
// eighteen nines, beyond an amount alone) is refused at that cell, again on each
// leave, and the corrected figure is taken.
TEST_P(PreInvoiceWindow, ANumberCellRefusesAFigureItsLineCannotHold)
{
    const struct {
        const char* heading;
        const char* corrected;
    } cases[] = {{"Cantidad", "2"}, {"Precio", "118"}, {"%D.", "0"}};
    for (const auto& c : cases) {
        for (const char* typed : {"9999999999999", "999999999999999999"}) {
            SCOPED_TRACE(std::string(c.heading) + " " + typed);
            open();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
            typeBox("editClt_Codigo", "2", &TfproPrefacturas::editClt_CodigoExit);
            typeBox("editCpa_Codigo", "30", &TfproPrefacturas::editCpa_CodigoExit);
            typeLine("0010", "100", "118");
            int at = -1;
            for (int col = 0; col < grid->columnCount(); ++col)
                if (grid->horizontalHeaderItem(col) && grid->horizontalHeaderItem(col)->text() == c.heading)
                    at = col;
            ASSERT_GE(at, 0);
            grid->setFocus();
            grid->moveCursor(0, at);
            grid->setCell(0, at, typed);
            for (int leave = 0; leave < 2; ++leave) {
                prompt.clear();
                QTest::keyClick(grid, Qt::Key_Tab);
                EXPECT_EQ(prompt.shown, QStringList{"Monto fuera de rango."});
                EXPECT_EQ(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(0, at));
            }
            grid->setCell(0, at, c.corrected);
            prompt.clear();
            QTest::keyClick(grid, Qt::Key_Tab);
            EXPECT_EQ(prompt.shown, QStringList()) << prompt.shown.join(" | ").toStdString();
            EXPECT_NE(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(0, at));
            w.reset();
        }
    }
}

// A quantity of 0 or less and a discount below 0 are refused when their cell is left;
// a line left with an article that does not exist or a price below 0 (the cell not
// left) at "Grabar", the cursor in its cell. Nothing is written before; the corrected
// figure is taken and the pre-invoice saved with it.
TEST_P(PreInvoiceWindow, OnlyWholeLinesAreTaken)
{
    enum Where { Left, Saved };
    const struct {
        const char* name;
        Where where;
        const char* heading;
        const char* typed;
        const char* refusal;
        const char* corrected;
    } cases[] = {
        {"quantity below 0", Left, "Cantidad", "-5", "Debe especificar una cantidad.", "1"},
        {"quantity 0", Left, "Cantidad", "0", "Debe especificar una cantidad.", "1"},
        {"discount below 0", Left, "%D.", "-5", "Descuento no valido para esta localidad", "0"},
        {"an article that does not exist", Saved, "Artículo", "ZZZ", "Articulo no encontrado.", "0010"},
        {"a price below 0", Saved, "Precio", "-3", "Debe especificar un precio.", "118"},
        {"a discount below 0", Saved, "%D.", "-5", "Descuento no valido para esta localidad", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        typeBox("editClt_Codigo", "2", &TfproPrefacturas::editClt_CodigoExit);
        typeBox("editCpa_Codigo", "30", &TfproPrefacturas::editCpa_CodigoExit);
        typeLine("0010", "1", "118");
        int at = -1;
        for (int col = 0; col < grid->columnCount(); ++col)
            if (grid->horizontalHeaderItem(col) && grid->horizontalHeaderItem(col)->text() == QString::fromUtf8(c.heading))
                at = col;
        ASSERT_GE(at, 0);
        grid->setFocus();
        grid->moveCursor(0, at);
        grid->setCell(0, at, c.typed);
        prompt.clear();
        if (c.where == Left)
            QTest::keyClick(grid, Qt::Key_Tab);
        else
            w->btnGrabarClick();
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(0, at));
        EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas"), 0);
        grid->setCell(0, at, c.corrected);
        if (c.where == Left) {
            prompt.clear();
            QTest::keyClick(grid, Qt::Key_Tab);
            EXPECT_EQ(prompt.shown, QStringList()) << prompt.shown.join(" | ").toStdString();
            EXPECT_NE(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(0, at));
        }
        prompt.clear();
        w->btnGrabarClick();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->saveSucceeded()) << prompt.shown.join(" | ").toStdString();
        EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas_detalle WHERE dpf_cantidad > 0 AND dpf_precio > 0"), 1);
        w.reset();
        db().execute("DELETE FROM prefacturas_detalle");
        db().execute("DELETE FROM prefacturas");
    }
}

// The orders panel asks before emptying typed orders; "DELIVERY" with "Si" sends
// every line out by delivery note, "No" unticks it.
TEST_P(PreInvoiceWindow, OrdersAndDelivery)
{
    open();
    w->btnOrdenClick();
    auto* memo = w->findChild<QPlainTextEdit*>("mmoOrden");
    memo->setPlainText("OC-1");
    for (const bool yes : {false, true}) {
        prompt.clear();
        prompt.queueAnswer(yes);
        w->findChild<QPushButton*>("btn3")->click();
        EXPECT_EQ(prompt.questions, QStringList{"Desea borrar la(s) órden(es) digitada(s)?"});
        EXPECT_EQ(memo->toPlainText(), yes ? "" : "OC-1");
    }

    typeLine("0010", "1");
    ASSERT_EQ(grid->cell(0, 9), "N");
    auto* delivery = w->findChild<QCheckBox*>("chkdelivery");
    auto* panel = w->findChild<QFrame*>("pnldelivery");
    delivery->setChecked(true);
    w->chkdeliveryClick();
    EXPECT_TRUE(panel->isVisibleTo(w.get()));
    w->BitBtn1Click();
    EXPECT_EQ(grid->cell(0, 9), "S");
    EXPECT_FALSE(panel->isVisibleTo(w.get()));
    EXPECT_TRUE(delivery->isChecked());

    w->chkdeliveryClick();
    w->BitBtn2Click();
    EXPECT_FALSE(delivery->isChecked());
    EXPECT_FALSE(panel->isVisibleTo(w.get()));
}

// Cancelling the identification closes the window; an operator without a row at the
// location cannot save.
TEST_P(PreInvoiceWindow, OperatorIdentification)
{
    operatorCode.clear();
    open();
    EXPECT_EQ(identifications, 1);
    EXPECT_FALSE(w->isVisible());
    w.reset();

    operatorCode = "AJENO";
    open();
    EXPECT_EQ(s.CurrentUser, "AJENO");
    EXPECT_TRUE(w->parametersLoaded());
    EXPECT_FALSE(button("btnGrabar")->isEnabled());
    EXPECT_FALSE(button("btngrabarlimpiar")->isEnabled());
}

// A credit pre-invoice below its expected interest: answering No writes nothing and
// takes no number; answering Yes saves it.
TEST_P(PreInvoiceWindow, SaveRefusedAtTheInterestQuestionWritesNothing)
{
    db().execute("UPDATE articulos SET art_markup_credito = ? WHERE cia_codigo = ? AND art_codigo = ?",
                 {50, "01", "0010"});
    open();
    typeBox("editClt_Codigo", "2", &TfproPrefacturas::editClt_CodigoExit);
    typeBox("editCpa_Codigo", "30", &TfproPrefacturas::editCpa_CodigoExit);
    typeLine("0010", "1");
    const qint64 before = sequence();
    prompt.clear();
    prompt.queueAnswer(false);
    w->btnGrabarClick();
    EXPECT_EQ(prompt.questions, QStringList{kPreInvoiceInterestQuestion});
    EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM proceso_ejecutado WHERE tdo_codigo = 'PF'"), 0);
    EXPECT_EQ(sequence(), before);
    EXPECT_EQ(text("editPrf_Codigo"), "");
    EXPECT_EQ(grid->cell(0, 0), "0010") << "the document stays on screen";

    prompt.clear();
    prompt.queueAnswer(true);
    w->btnGrabarClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas"), 1);
}

// A type that authorises at save with an article short of stock: the pre-invoice is
// saved, the shortage alone is shown and the document stays on screen under its
// number; "Grabar e Imprimir" of a document that authorises saves, prints and
// clears the window.
TEST_P(PreInvoiceWindow, ShortageAtTheAuthorisationKeepsTheSavedDocument)
{
    db().execute("UPDATE tipos_documentos SET tdo_autorizar = ?, tdo_afecta_existencia = ?, tdo_entrada_salida = ? "
                 "WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "S", "S", "01", "PF"});
    open();
    typeBox("editClt_Codigo", "2", &TfproPrefacturas::editClt_CodigoExit);
    typeLine("0002", "500");
    prompt.clear();
    w->btnGrabarClick();
    ASSERT_EQ(prompt.shown.size(), 1) << prompt.shown.join(" | ").toStdString();
    EXPECT_TRUE(prompt.shown.first().startsWith("Existencia insuficiente")) << prompt.shown.first().toStdString();
    const qint64 number = count("SELECT MAX(prf_codigo) FROM prefacturas");
    EXPECT_EQ(text("editPrf_Codigo"), QString::number(number));
    EXPECT_EQ(db().scalar("SELECT prf_indicador_autorizada FROM prefacturas").toString(), "N");
    EXPECT_EQ(identifications, 1) << "not cleared";
    EXPECT_EQ(grid->cell(0, 0), "0002");

    // Saved again under its number once the quantity fits, and authorised.
    grid->setCell(0, 4, "1");
    prompt.clear();
    w->btngrabarlimpiarClick();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas"), 1);
    EXPECT_EQ(db().scalar("SELECT prf_indicador_autorizada FROM prefacturas").toString(), "S");
    EXPECT_EQ(printed, QStringList{"Prefactura PF-" + QString::number(number)});
    EXPECT_EQ(identifications, 2) << "cleared after the print";
}

// The interest question is the related parties' exception: a customer of a related
// group saves below the expected interest without it. With the automatic ticket the
// save prints the ticket.
TEST_P(PreInvoiceWindow, RelatedPartySavesWithoutTheInterestQuestion)
{
    db().execute("UPDATE articulos SET art_markup_credito = ? WHERE cia_codigo = ? AND art_codigo = ?",
                 {50, "01", "0010"});
    db().insert(BaseTable("clientes_grupos"), {{"cia_codigo", "01"},
                                               {"cgr_codigo", "REL"},
                                               {"cgr_descripcion", "RELACIONADOS"},
                                               {"cgr_indicador_relacionado", "S"}});
    db().execute("UPDATE clientes SET cgr_codigo = ? WHERE cia_codigo = ? AND clt_codigo = ?", {"REL", "01", "2"});
    db().execute("UPDATE parametros_fac SET ticket_automatico_prefactura = ? WHERE cia_codigo = ?", {"S", "01"});
    open();
    typeBox("editClt_Codigo", "2", &TfproPrefacturas::editClt_CodigoExit);
    typeBox("editCpa_Codigo", "30", &TfproPrefacturas::editCpa_CodigoExit);
    typeLine("0010", "1");
    prompt.clear();
    w->btnGrabarClick();
    EXPECT_EQ(prompt.questions, QStringList());
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas"), 1);
    EXPECT_EQ(printed, QStringList{"Prefactura PF-" + QString::number(count("SELECT MAX(prf_codigo) FROM prefacturas"))});
}

// Saves refused before anything is written: the message (before the interest
// question of a credit pre-invoice below its expected interest), no row, no number
// taken, and the number box of the new document left empty.
TEST_P(PreInvoiceWindow, RefusedSaveWritesNothing)
{
    db().execute("UPDATE articulos SET art_markup_credito = ? WHERE cia_codigo = ? AND art_codigo = ?",
                 {50, "01", "0010"});
    struct Case {
        const char* name;
        const char* box;
        const char* value;
        const char* shown;
    };
    const Case cases[] = {
        {"no customer name", "editCliente", "", "Debe especificar un cliente."},
        {"no seller", "editVen_Codigo", "", "Debe especificar un Vendedor."},
        {"no warehouse", "editAlm_Codigo", "", "Debe especificar un almacen.!"},
    };
    open();
    typeBox("editClt_Codigo", "2", &TfproPrefacturas::editClt_CodigoExit);
    typeBox("editCpa_Codigo", "30", &TfproPrefacturas::editCpa_CodigoExit);
    typeLine("0010", "1");
    const qint64 before = sequence();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString kept = text(c.box);
        box(c.box)->setEnabled(true);
        box(c.box)->setText(QString::fromUtf8(c.value));
        prompt.clear();
        w->btnGrabarClick();
        EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.shown)});
        EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas"), 0);
        EXPECT_EQ(sequence(), before);
        EXPECT_EQ(text("editPrf_Codigo"), "");
        EXPECT_FALSE(w->saveSucceeded());
        box(c.box)->setText(kept);
    }
}

// The seller's exit that the load runs does not put the seller's own pre-invoice
// type over the loaded document's: saved again, the same document is rewritten.
TEST_P(PreInvoiceWindow, LoadedDocumentKeepsItsTypeWhateverTheSeller)
{
    open();
    typeLine("0010", "1");
    w->btnGrabarClick();
    const qint64 number = count("SELECT MAX(prf_codigo) FROM prefacturas");
    ASSERT_GT(number, 0);
    // The seller's own pre-invoice type from now on.
    db().insert(BaseTable("tipos_documentos"), {{"cia_codigo", "01"}, {"tdo_codigo", "P2"}, {"tdo_tipo", "PF"},
                                                {"tdo_descripcion", "PREFACTURA DEL VENDEDOR"}});
    db().insert(BaseTable("secuencia_documentos_loc"),
                {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "P2"}, {"tdo_secuencia", 0}});
    db().execute("UPDATE vendedores SET tdo_codigo_prf = ? WHERE cia_codigo = ? AND ven_codigo = ?",
                 {"P2", "01", "01"});

    typeBox("editPrf_Codigo", QString::number(number), &TfproPrefacturas::editPrf_CodigoExit);
    EXPECT_EQ(text("editTdo_codigo"), "PF");
    EXPECT_EQ(text("editVen_Codigo"), "01");
    prompt.clear();
    w->btnGrabarClick();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas WHERE tdo_codigo = 'PF'"), 1);
    // A new document takes the seller's type.
    EXPECT_EQ(text("editTdo_codigo"), "P2");
}

// An operator without the price right: a character typed into the price asks a
// supervisor; a refusal drops it, an approval lets it in, and the operator stays
// the session's user either way.
TEST_P(PreInvoiceWindow, PriceTypedWithoutTheRightAsksASupervisor)
{
    db().execute("UPDATE usuarios SET usr_modifica_precio = ? WHERE usr_codigo = ?", {"N", "OPER"});
    open();
    grid->setFocus();
    grid->moveCursor(0, 0);
    type("0010");
    enter();
    type("1");
    enter();
    ASSERT_EQ(grid->currentColumn(), 5);
    prompt.clear();
    QTest::keyClick(grid, Qt::Key_9);
    EXPECT_EQ(approvals, 1);
    EXPECT_EQ(prompt.shown, QStringList{"Usted no puede modificar este precio."});
    EXPECT_EQ(grid->cell(0, 5), "60.00");

    Row supervisor;
    supervisor.insert("usr_codigo", "SUP");
    supervisor.insert("usr_modifica_precio", "S");
    approver = supervisor;
    QTest::keyClick(grid, Qt::Key_9);
    grid->commitEditor();
    EXPECT_EQ(grid->cell(0, 5), "9");
    EXPECT_EQ(s.CurrentUser, "OPER");
}

// F4 in the grid prints (a document not saved yet has no number), F9 clears and asks
// for the operator;
// "..." shows the picker with its search run.
TEST_P(PreInvoiceWindow, GridKeysAndPicker)
{
    open();
    typeLine("0010", "1");
    grid->setFocus();
    grid->moveCursor(0, 0);
    prompt.clear();
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8("Debe especificar un número de Pre-Factura.")});
    QTest::keyClick(grid, Qt::Key_F9);
    EXPECT_EQ(identifications, 2);
    EXPECT_EQ(grid->cell(0, 0), "");

    w->btnverClick();
    auto* picker = w->findChild<QFrame*>("fraprefacturas");
    EXPECT_TRUE(picker->isVisibleTo(w.get()));
}

// A currency other than the company's takes its rate and shows the net beside it;
// the company's own hides it again.
TEST_P(PreInvoiceWindow, ForeignCurrencyShowsItsRateAndConversion)
{
    db().insert(BaseTable("monedas"), {{"mon_codigo", "USD"}, {"mon_descripcion", "DOLAR"}});
    db().insert(BaseTable("monedas_conversion"), {{"fecha", QDate(2000, 1, 1)},
                                                  {"mon_codigo", "USD"},
                                                  {"mon_codigo_base", "DOP"},
                                                  {"mon_tasa", 60.0}});
    open();
    auto* conversion = w->findChild<QLabel*>("lblConversion");
    prompt.clear();
    typeBox("editmon_codigo", "USD", &TfproPrefacturas::editmon_codigoExit);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(text("editmon_tasa"), "60.00");
    EXPECT_TRUE(conversion->isVisibleTo(w.get()));
    EXPECT_TRUE(conversion->text().startsWith("USD: ")) << conversion->text().toStdString();

    typeBox("editmon_codigo", "DOP", &TfproPrefacturas::editmon_codigoExit);
    EXPECT_EQ(text("editmon_tasa"), "1.00");
    EXPECT_FALSE(conversion->isVisibleTo(w.get()));
}

// The currency the prices were first entered in is the session's: a pre-invoice
// window opened later converts from it too.
TEST_P(PreInvoiceWindow, ThePriceCurrencyIsTheSessions)
{
    db().insert(BaseTable("monedas"), {{"mon_codigo", "USD"}, {"mon_descripcion", "DOLAR"}});
    WindowRegistry registry;
    RegisterPreInvoiceWindow(registry, dm);
    std::unique_ptr<QWidget> first(registry.create("TfproPrefacturas"));
    w.reset(static_cast<TfproPrefacturas*>(first.release()));
    adopt();
    typeBox("editmon_codigo", "USD", &TfproPrefacturas::editmon_codigoExit);
    typeBox("editmon_codigo", "DOP", &TfproPrefacturas::editmon_codigoExit);
    EXPECT_EQ(w->priceCurrency().code(), "USD");
    std::unique_ptr<QWidget> second(registry.create("TfproPrefacturas"));
    EXPECT_EQ(static_cast<TfproPrefacturas*>(second.get())->priceCurrency().code(), "USD");
}

// While the window is active the main window's update notice stops blinking; closing
// the window lets it blink again and empties what the window handed the session.
TEST_P(PreInvoiceWindow, UpdateNoticeRestsWhileTheWindowIsActive)
{
    QWidget host;
    auto* release = new QToolButton(&host);
    auto* download = new QToolButton(&host);
    auto* notice = new UpdateNotice(dm, release, download, nullptr, &host);
    download->show();
    ASSERT_EQ(FindUpdateNotice(), notice);
    notice->Timer1()->start();
    open();
    EXPECT_FALSE(notice->Timer1()->isActive());
    EXPECT_EQ(s.CurrentFormName, "fproprefacturas");
    s.PresetDocumentType = "PF";
    s.PresetDocumentNumber = 7;
    w->close();
    EXPECT_TRUE(notice->Timer1()->isActive());
    EXPECT_EQ(s.CurrentFormName, "");
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);
}

// A saved pre-invoice reopened and printed: a type that counts in the drawer needs the
// cash box; the ticket prints and leaves the document on screen; the print authorises
// it (one drawer movement), and clears the window for the next operator.
TEST_P(PreInvoiceWindow, PrintsAndTicketsASavedPreInvoice)
{
    db().execute("UPDATE tipos_documentos SET tdo_autorizar_imprimir = ?, tdo_ind_cuadre_caja = ?, "
                 "tdo_vista_previa = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "S", "S", "01", "PF"});
    open();
    typeBox("editClt_Codigo", "2", &TfproPrefacturas::editClt_CodigoExit);
    typeLine("0010", "1");
    w->btnGrabarClick();
    const qint64 number = count("SELECT MAX(prf_codigo) FROM prefacturas");
    ASSERT_GT(number, 0);
    typeBox("editTdo_codigo", "PF", &TfproPrefacturas::editTdo_codigoExit);
    typeBox("editPrf_Codigo", QString::number(number), &TfproPrefacturas::editPrf_CodigoExit);
    box("editcaj_codigo")->setText("");
    const int identified = identifications;

    prompt.clear();
    button("btnImprimir")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar una caja."});
    EXPECT_TRUE(printed.isEmpty());

    box("editcaj_codigo")->setText("01");
    button("btnTicket")->click();
    const QString name = "Prefactura PF-" + QString::number(number);
    EXPECT_EQ(printed, QStringList{name});
    EXPECT_EQ(text("editPrf_Codigo"), QString::number(number));
    EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_detalle"), 0);

    button("btnImprimir")->click();
    EXPECT_EQ(printed, (QStringList{name, name}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_detalle"), 1);
    EXPECT_EQ(db().scalar("SELECT prf_indicador_autorizada FROM prefacturas WHERE prf_codigo = ?", {number})
                  .toString(),
              "S");
    EXPECT_EQ(identifications, identified + 1);
    EXPECT_EQ(text("editPrf_Codigo"), "");
}

QUORBIT_ON_ALL_ENGINES(PreInvoiceWindow);

}  // namespace

