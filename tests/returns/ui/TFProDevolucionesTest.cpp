#include "output/RecordingFiscalPrinter.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/WindowRegistry.h"
#include "returns/ReturnSaveFixture.h"
#include "returns/ReturnWindowFixture.h"
#include "returns/ui/ReturnDetailGrid.h"
#include "returns/ui/ReturnInvoicePicker.h"
#include "returns/ui/ReturnTotalsStrip.h"
#include "returns/ui/ReturnsWindows.h"
#include "returns/ui/TFProDevoluciones.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quorbit;
using quorbit::test::RecordingPrinterMaker;

namespace {

// The returns window on the returns fixture, its printer made by a recording maker
// and its settings folder a folder of its own.
class ReturnsWindow : public quorbit::test::ReturnWindowTest {
protected:
    void SetUp() override
    {
        ReturnWindowTest::SetUp();
        session.SettingsFolder = settings.path();
        insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"}, {"01", "01", "ALMACEN PRINCIPAL"});
        insert("formas_pago", {"cia_codigo", "fpa_codigo", "fpa_descripcion"}, {"01", "EF", "EFECTIVO"});
        prompt.watch(db());
    }

    void TearDown() override
    {
        window.reset();
        ReturnWindowTest::TearDown();
    }

    TFProDevoluciones* open()
    {
        auto owned = std::make_unique<RecordingPrinterMaker>();
        maker = owned.get();
        prepareMaker(*maker);
        window = std::make_unique<TFProDevoluciones>(*dm, nullptr, std::move(owned));
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window.get();
    }

    void writeSettingsFile(const QStringList& lines)
    {
        QFile file(settings.filePath("puertopvta.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.join("\r\n").toLatin1());
    }

    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    ReturnInvoicePicker* picker() { return window->findChild<ReturnInvoicePicker*>(); }
    QString text(const char* name) { return edit(name)->text(); }

    // Types into the field and leaves it, as the user does.
    void type(const char* name, const QString& value)
    {
        QLineEdit* field = edit(name);
        field->setFocus();
        field->setText(value);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // The header of a new return against invoice FT-100, dated ten days after it.
    void callUpInvoice(int number = 100)
    {
        type("editTdo_codigo", "DV");
        edit("editdev_fecha")->setText("11/03/2025");
        type("edittdo_codigo_referencia", "FT");
        type("editfac_codigo_referencia", QString::number(number));
    }

    static bool locked(QLineEdit* field) { return field->isReadOnly() && field->focusPolicy() == Qt::NoFocus; }

    QTemporaryDir settings;
    RecordingPrinterMaker* maker = nullptr;
    std::function<void(RecordingPrinterMaker&)> prepareMaker = [](RecordingPrinterMaker&) {};
    std::unique_ptr<TFProDevoluciones> window;
};

TEST_P(ReturnsWindow, OpensFromTheRegistryWithItsCaptionControlsAndSettings)
{
    session.LocationPrintType = "NOFISCAL";  // no printer port is touched
    db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE loc_codigo = ?", {"s", "001"});
    insert("parametros_fac", {"cia_codigo", "par_transparentar_itbis", "par_utiliza_conduces", "par_fpa_codigo"},
           {"01", "S", "S", "EF"});
    WindowRegistry registry;
    RegisterReturnsWindows(registry, *dm);
    window.reset(qobject_cast<TFProDevoluciones*>(registry.create("TFProDevoluciones")));
    ASSERT_NE(window, nullptr);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    EXPECT_EQ(window->windowTitle(), "Devoluciones de Ventas");
    EXPECT_EQ(session.CurrentFormName, "FProDevoluciones");
    EXPECT_EQ(session.SearchDocumentClass, "DV");
    for (const char* name : {"editTdo_codigo", "editdocumento", "editdev_codigo", "editdev_fecha",
                             "edittdo_codigo_referencia", "editdocumentoreferencia", "editfac_codigo_referencia",
                             "editfac_fecha", "editfac_ncf", "editncf_codigo", "editclt_codigo", "editcliente",
                             "editdireccion", "edittelefono", "editrnc", "editven_codigo", "editvendedor",
                             "editcpa_codigo", "editcondicionpago", "editalm_codigo", "editAlmacen", "editdev_concepto",
                             "Editfpa_codigo", "Editformapago", "editcaj_codigo", "editCaja", "editcopias"})
        EXPECT_NE(edit(name), nullptr) << name;
    EXPECT_EQ(text("editcopias"), "0");
    EXPECT_EQ(text("editdev_fecha"), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(edit("editcliente")->isReadOnly());
    EXPECT_EQ(button("btnReenviarencf")->text(), " R eNCF");
    EXPECT_EQ(button("btncambiarencf")->text(), "C eNCF");
    EXPECT_FALSE(button("btnReenviarencf")->isVisible());
    EXPECT_FALSE(button("btncambiarencf")->isVisible());
    EXPECT_NE(window->findChild<QWidget*>("paneldgii"), nullptr);
    EXPECT_NE(window->findChild<QWidget*>("memodgii"), nullptr);
    EXPECT_NE(button("BitBtn7"), nullptr);
    EXPECT_FALSE(picker()->isVisible());
    const ReturnState& state = window->state();
    EXPECT_EQ(state.LocationIssuesEcf, "S");
    EXPECT_EQ(state.UsesDeliveryNotes, "S");
    EXPECT_EQ(state.DrawerPaymentMethod, "EF");
    EXPECT_EQ(state.TypeCountsInDrawer, "N");
    EXPECT_FALSE(window->fiscalPrinterReady());

    // With no return shown there is nothing to print.
    button("btnImprimir")->click();
    EXPECT_EQ(prompt.shown, QStringList{"No se encontraron registros. Verifique!"});

    session.EcfResendMode = true;
    session.SearchText = "ALGO";
    window->close();
    EXPECT_FALSE(session.EcfResendMode);
    EXPECT_TRUE(session.CurrentFormName.isEmpty());
    EXPECT_TRUE(session.SearchText.isEmpty());
}

// Lines 5 to 7 name the printer; a file without them keeps the defaults.
TEST_P(ReturnsWindow, PuertopvtaKeepsTheDefaultsOfTheLinesItLacks)
{
    const QStringList first{"LPT1", "", "", "1"};
    const struct {
        QStringList lines;
        const char* id;
        const char* model;
        const char* port;
        const char* made;
    } cases[] = {
        {{}, "", "EPSON", "COM1", "Epson"},
        {first, "", "EPSON", "COM1", "Epson"},
        {first + QStringList{"IMP-7"}, "IMP-7", "EPSON", "COM1", "Epson"},
        {first + QStringList{"IMP-7", "STAR"}, "IMP-7", "STAR", "COM1", "Vmax"},
        {first + QStringList{"IMP-7", "DASCOM", "COM4"}, "IMP-7", "DASCOM", "COM4", "Dascom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.size());
        QFile::remove(settings.filePath("puertopvta.txt"));
        if (!c.lines.isEmpty())
            writeSettingsFile(c.lines);
        open();
        EXPECT_EQ(window->fiscalPrinterId(), c.id);
        EXPECT_EQ(session.FiscalPrinterModel, c.model);
        EXPECT_EQ(session.FiscalPrinterPort, c.port);
        EXPECT_EQ(maker->made.join(","), c.made);
        window->close();
    }
}

// The window's ready flag is what the printer of the configured kind answered when it
// was opened; a DASCOM port opened with the window is closed with it.
TEST_P(ReturnsWindow, TheReadyFlagIsThePrintersOpeningAnswer)
{
    const QStringList first{"LPT1", "", "", "1", "IMP-1"};
    const struct {
        const char* model;
        std::function<void(RecordingPrinterMaker&)> answer;
        bool ready;
    } cases[] = {
        {"EPSON", [](RecordingPrinterMaker&) {}, true},
        {"EPSON", [](RecordingPrinterMaker& m) { m.epson->openAnswer = false; }, false},
        {"STAR", [](RecordingPrinterMaker&) {}, true},
        {"STAR", [](RecordingPrinterMaker& m) { m.vmax->failures.insert("AbrirPuerto", 3); }, false},
        {"DASCOM", [](RecordingPrinterMaker&) {}, true},
        {"DASCOM", [](RecordingPrinterMaker& m) { m.dascom->openAnswer = false; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.ready ? " ready" : " not ready"));
        writeSettingsFile(first + QStringList{c.model});
        prepareMaker = c.answer;
        prompt.clear();
        open();
        EXPECT_EQ(window->fiscalPrinterReady(), c.ready);
        window->close();
        const bool dascomClosed = maker->dascom->calls.contains("CloseFpctrl");
        EXPECT_EQ(dascomClosed, c.ready && QString(c.model) == "DASCOM");
    }
}

// The e-CF monitor's hand-over: the return is loaded once, the presets are cleared and
// the button of the monitor's mode is shown.
TEST_P(ReturnsWindow, TheHandedOverReturnIsLoadedOnceWithTheButtonOfItsMode)
{
    savedReturn("DV", 15, "P", "E340000000015", "T1");
    session.PresetDocumentType = "DV";
    session.PresetDocumentNumber = 15;
    session.EcfReplaceMode = true;
    open();
    EXPECT_EQ(text("editdev_codigo"), "15");
    EXPECT_EQ(text("editncf_codigo"), "E340000000015");
    EXPECT_EQ(text("editcliente"), "CLIENTE UNO");
    EXPECT_TRUE(session.PresetDocumentType.isEmpty());
    EXPECT_EQ(session.PresetDocumentNumber, 0);
    EXPECT_TRUE(button("btncambiarencf")->isVisible());
    EXPECT_FALSE(button("btnReenviarencf")->isVisible());

    // Coming back to the window does not load the return again over the user's work.
    edit("editdev_concepto")->setText("OTRO CONCEPTO");
    window->FormActivate();
    EXPECT_EQ(text("editdev_concepto"), "OTRO CONCEPTO");

    window->close();
    EXPECT_FALSE(session.EcfReplaceMode);
    session.EcfResendMode = true;
    session.PresetDocumentType = "DV";
    session.PresetDocumentNumber = 15;
    open();
    EXPECT_TRUE(button("btnReenviarencf")->isVisible());
    EXPECT_FALSE(button("btncambiarencf")->isVisible());

    // A sale handed over to the point of sale is left for it: the window opens on no
    // document.
    window->close();
    session.EcfResendMode = false;
    session.PresetDocumentType = "FT";
    session.PresetDocumentNumber = 100;
    open();
    EXPECT_EQ(text("editdev_codigo"), "");
    EXPECT_EQ(text("editTdo_codigo"), "");
    EXPECT_EQ(session.PresetDocumentType, "FT");
    EXPECT_EQ(session.PresetDocumentNumber, 100);
}

TEST_P(ReturnsWindow, CallingUpAnInvoiceFillsTheHeaderAndShowsThePicker)
{
    receivable("FT", 100, 1, "01", "C1", "472.00");
    breakdown("FT", 100, "0", "0");
    open();
    callUpInvoice();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(text("editdocumento"), "DEVOLUCION CREDITO");
    EXPECT_EQ(text("editncf_codigo"), "E34");
    EXPECT_EQ(text("editdocumentoreferencia"), "FACTURA CREDITO");
    EXPECT_EQ(text("editfac_fecha"), "01/03/2025");
    EXPECT_EQ(text("editfac_ncf"), "E310000000001");
    EXPECT_EQ(text("editclt_codigo"), "C1");
    EXPECT_EQ(text("editcliente"), "CLIENTE UNO");
    EXPECT_EQ(text("editrnc"), "131000001");
    EXPECT_EQ(text("editvendedor"), "VENDEDOR UNO");
    EXPECT_EQ(text("editcondicionpago"), "CREDITO 30 DIAS");
    EXPECT_EQ(text("editalm_codigo"), "01");
    EXPECT_EQ(text("editAlmacen"), "ALMACEN PRINCIPAL");
    EXPECT_EQ(text("editdev_concepto"), "VENTA A CREDITO");
    EXPECT_TRUE(picker()->isVisible());
    const ReturnState& state = window->state();
    EXPECT_TRUE(state.bAfectaCXC);
    EXPECT_EQ(state.TypeCountsInDrawer, "S");
    EXPECT_EQ(state.CustomerPaysTax, "S");
    EXPECT_EQ(state.InvoiceNetTotal, M("472"));
    EXPECT_EQ(state.InvoiceBalance, M("472"));

    // Another invoice on a filled window only says what to clear first.
    type("editfac_codigo_referencia", "101");
    EXPECT_EQ(prompt.shown, QStringList{"Antes de llamar una factura debe limpiar la pantalla: Cliente"});
    EXPECT_EQ(text("editfac_fecha"), "01/03/2025");
}

// An invoice in dollars: its currency and rate are shown beside the totals (which are
// in dollars, as the invoice's) and go with the return to its save; "Limpiar" clears them.
TEST_P(ReturnsWindow, AnInvoiceInAnotherCurrencyShowsItsCurrencyBesideTheTotals)
{
    db().execute("UPDATE facturas SET mon_codigo = ?, mon_tasa = ? WHERE tdo_codigo = ? AND fac_codigo = ?",
                 {"USD", 60.5, "FT", 100});
    receivable("FT", 100, 1, "01", "C1", "472.00");
    breakdown("FT", 100, "0", "0");
    open();
    const QLabel* currency = window->findChild<QLabel*>("lblMoneda");
    ASSERT_NE(currency, nullptr);
    EXPECT_EQ(currency->text(), "");
    callUpInvoice();
    EXPECT_EQ(currency->text(), "Moneda: USD  Tasa: 60.50");
    EXPECT_EQ(window->document().mon_codigo, "USD");
    EXPECT_DOUBLE_EQ(window->document().mon_tasa, 60.5);
    button("btnLimpiar")->click();
    EXPECT_EQ(currency->text(), "");
    EXPECT_TRUE(window->document().mon_codigo.isEmpty());
}

// Past 30 days the user is asked first; "No" lets the invoice go and writes nothing.
TEST_P(ReturnsWindow, AnOldInvoiceIsCalledUpOnlyWhenTheUserSaysSo)
{
    open();
    type("editTdo_codigo", "DV");
    edit("editdev_fecha")->setText("01/04/2025");
    type("edittdo_codigo_referencia", "FT");
    prompt.queueAnswer(false);
    type("editfac_codigo_referencia", "100");
    EXPECT_EQ(prompt.questions,
              QStringList{QString::fromUtf8("Esta factura tiene más de 30 días. Desea continuar de todos modos?")});
    EXPECT_EQ(text("editfac_codigo_referencia"), "");
    EXPECT_EQ(text("editclt_codigo"), "");
    EXPECT_FALSE(picker()->isVisible());

    prompt.clear();
    prompt.queueAnswer(true);
    type("editfac_codigo_referencia", "100");
    EXPECT_EQ(text("editclt_codigo"), "C1");
    EXPECT_TRUE(picker()->isVisible());

    // The date exit then refuses the invoice of this new return.
    prompt.clear();
    edit("editdev_fecha")->setReadOnly(false);
    type("editdev_fecha", "02/04/2025");
    EXPECT_EQ(prompt.shown,
              QStringList{QString::fromUtf8("Esta factura no puede ser devuelta porque tiene mas de 30 días.")});
    EXPECT_EQ(text("editfac_codigo_referencia"), "");
}

// "Copias" is a count: a text that is none is refused when the box is left, the cursor
// back in it; a count passes.
TEST_P(ReturnsWindow, TheCopiesAreACountReadWhenTheBoxIsLeft)
{
    open();
    const struct {
        const char* typed;
        QStringList shown;
    } cases[] = {
        {"1,0", {"'1,0' no es un número válido."}},
        {"1.5", {"'1.5' no es un número entero válido."}},
        {"2", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        prompt.clear();
        type("editcopias", QString::fromLatin1(c.typed));
        EXPECT_EQ(prompt.shown, c.shown);
        EXPECT_EQ(QApplication::focusWidget() == edit("editcopias"), !c.shown.isEmpty());
    }
}

TEST_P(ReturnsWindow, ARefusedInvoiceLoadsNothing)
{
    invoice("FT", 101, "N", QDate(2025, 3, 1));
    open();
    callUpInvoice(101);
    EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8("Esta factura está Nula.")});
    EXPECT_EQ(text("editclt_codigo"), "");
    EXPECT_FALSE(picker()->isVisible());
}

// A saved return is shown with its invoice locked, the shift of its drawer movement
// kept for a re-save, and the invoice's net and balance for the save's checks; a
// posted one cannot be saved; "Limpiar" gives a new return.
TEST_P(ReturnsWindow, LoadingLocksTheInvoiceAndLimpiarUnlocksIt)
{
    receivable("FT", 100, 1, "01", "C1", "300.00");
    savedReturn("DV", 15, "P", "E340000000015", "T1");
    savedReturn("DV", 16, "A", "E340000000016");
    open();
    type("editTdo_codigo", "DV");
    type("editdev_codigo", "15");
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_TRUE(locked(edit("edittdo_codigo_referencia")));
    EXPECT_TRUE(locked(edit("editfac_codigo_referencia")));
    EXPECT_EQ(text("edittdo_codigo_referencia"), "FT");
    EXPECT_EQ(text("editfac_codigo_referencia"), "100");
    EXPECT_EQ(text("editfac_fecha"), "01/03/2025");
    EXPECT_EQ(text("editfac_ncf"), "E310000000001");
    EXPECT_EQ(text("editdev_fecha"), "10/03/2025");
    EXPECT_EQ(text("editdev_concepto"), "DEVUELVE DOS");
    EXPECT_EQ(text("Editformapago"), "EFECTIVO");
    EXPECT_EQ(text("editcaj_codigo"), "01");
    EXPECT_EQ(text("editCaja"), "CAJA 01");
    EXPECT_TRUE(button("btnGrabar")->isEnabled());
    EXPECT_EQ(window->state().DrawerShift, "T1");
    EXPECT_EQ(window->state().InvoiceNetTotal, M("472"));
    EXPECT_EQ(window->state().InvoiceBalance, M("300"));
    const ReturnDocument doc = window->document();
    EXPECT_EQ(doc.dev_codigo, 15);
    EXPECT_EQ(doc.totals.net, M("212.40"));

    // The type's exit, run again by "Grabar", leaves the return's e-NCF.
    type("editTdo_codigo", "DV");
    EXPECT_EQ(text("editncf_codigo"), "E340000000015");

    button("btnLimpiar")->click();
    EXPECT_FALSE(edit("edittdo_codigo_referencia")->isReadOnly());
    EXPECT_EQ(edit("editfac_codigo_referencia")->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(text("editdev_codigo"), "");
    EXPECT_EQ(text("editcliente"), "");
    EXPECT_EQ(window->state().InvoiceBalance, Money());
    EXPECT_EQ(window->state().InvoiceNetTotal, Money());
    EXPECT_FALSE(window->state().bAfectaCXC);

    type("editTdo_codigo", "DV");
    type("editdev_codigo", "16");
    EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8("Esta Devolución está actualizada.")});
    EXPECT_FALSE(button("btnGrabar")->isEnabled());
    button("btnLimpiar")->click();
    EXPECT_TRUE(button("btnGrabar")->isEnabled());

    prompt.clear();
    type("editTdo_codigo", "DV");
    type("editdev_codigo", "17");
    EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8("Devolución no encontrada.")});
}

// "Grabar" on the save's fixture, its invoice type made a cash one: invoice FT-100 of
// three units of A1 at 500.00 + 18 %,
// return types DV01 (cash, drawer) and DV03 (outside the drawer), e-NCF E34 from 10.
class ReturnsWindowSave : public quorbit::test::ReturnSaveTest {
protected:
    void SetUp() override
    {
        ReturnSaveTest::SetUp();
        session.SettingsFolder = settings.path();
        session.LocationIssuesNcf = true;
        session.LocationPrintType = "FISCAL";
        insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"}, {"01", "01", "ALMACEN PRINCIPAL"});
        insert("formas_pago", {"cia_codigo", "fpa_codigo", "fpa_descripcion"}, {"01", "EFE", "EFECTIVO"});
        insert("usuarios_localidades", {"cia_codigo", "loc_codigo", "usr_codigo"}, {"01", "001", "ANA"});
        // A cash invoice, as the cash return types ask.
        db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = ? WHERE tdo_codigo = ?", {"N", "FT"});
        // Its line as an invoice stores it, its prices shown without tax.
        db().execute("UPDATE facturas_detalle SET tpi_codigo = ?, dfa_precio_itbis = ?, dfa_impuesto = ?, "
                     "dfa_neto = ?, dfa_costo_unitario = ?",
                     {"01", 590.0, Money::parse("270").toVariant(), Money::parse("1770").toVariant(), 291.0});
        db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ?", {"S"});
        db().execute("UPDATE clientes SET clt_paga_itbis = ?", {"S"});
        prompt.watch(db());
        window = std::make_unique<TFProDevoluciones>(*dm, nullptr, std::make_unique<RecordingPrinterMaker>());
        window->clock = [] { return QDateTime(QDate(2026, 12, 10), QTime(9, 5)); };
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        ReturnSaveTest::TearDown();
    }

    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    QString text(const char* name) { return edit(name)->text(); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }

    void type(const char* name, const QString& value)
    {
        QLineEdit* field = edit(name);
        field->setFocus();
        field->setText(value);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // A new return of `quantity` of the invoice's three units, as the user enters it:
    // type, date, invoice, every picker line accepted, the quantity lowered, concept,
    // payment method and drawer.
    void enterReturn(const QString& returnType, const QString& quantity)
    {
        type("editTdo_codigo", returnType);
        edit("editdev_fecha")->setText("10/12/2026");
        type("edittdo_codigo_referencia", "FT");
        type("editfac_codigo_referencia", "100");
        auto* picker = window->findChild<ReturnInvoicePicker*>();
        ASSERT_TRUE(picker->isVisible());
        picker->btnseleccionClick();
        picker->BitBtn2Click();
        auto* grid = qobject_cast<RuleGrid*>(window->findChild<ReturnDetailGrid*>()->table());
        ASSERT_NE(grid, nullptr);
        grid->withoutRules([&] { grid->setCell(0, ReturnDetailGrid::ColQuantity, quantity); });
        type("editdev_concepto", "MERCANCIA DEFECTUOSA");
        type("Editfpa_codigo", "EFE");
        type("editcaj_codigo", "01");
    }

    QTemporaryDir settings;
    std::unique_ptr<TFProDevoluciones> window;
};

// Two of three units returned and saved: the lowered quantity is what is stored (the
// line is recomputed by the save), the number and e-NCF come on screen and the invoice
// is locked; saving the loaded return again keeps its e-NCF.
TEST_P(ReturnsWindowSave, GrabarSavesTheReturnAndShowsItsNumberAndENcf)
{
    enterReturn("DV01", "2");
    prompt.clear();
    button("btnGrabar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(text("editdev_codigo"), "15");
    EXPECT_EQ(text("editncf_codigo"), "E340000000010");
    EXPECT_TRUE(edit("editfac_codigo_referencia")->isReadOnly());
    const std::optional<Row> saved = header("DV01", 15);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->money("dev_neto"), Money::parse("1180"));
    EXPECT_EQ(saved->text("dev_ncf"), "E340000000010");
    const QList<Row> rows = lines("DV01", 15);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0].number("dde_cantidad"), 2.0);
    EXPECT_EQ(rows[0].money("dde_neto"), Money::parse("1180"));
    EXPECT_EQ(value("SELECT ccd_turno FROM cuadre_caja_detalle WHERE tdo_codigo = 'DV01' AND trs_numero = 15")
                  .toString()
                  .trimmed(),
              "3");

    // Loaded again and saved again: the same e-NCF, no number of the sequence used.
    button("btnLimpiar")->click();
    type("editTdo_codigo", "DV01");
    type("editdev_codigo", "15");
    EXPECT_EQ(text("editncf_codigo"), "E340000000010");
    prompt.clear();
    button("btnGrabar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(text("editncf_codigo"), "E340000000010");
    EXPECT_EQ(header("DV01", 15)->text("dev_ncf"), "E340000000010");
    EXPECT_EQ(ncfSequence(), "0000000010");
    EXPECT_EQ(count("devoluciones_ventas"), 1);
}

// A check's refusal shows its text and sends the cursor back; a failure of the save
// itself is a cancelled process, and the new return keeps no number.
TEST_P(ReturnsWindowSave, ARefusedSaveWritesNothingAndKeepsNoNumber)
{
    enterReturn("DV01", "2");
    type("editdev_concepto", "");
    prompt.clear();
    button("btnGrabar")->click();
    EXPECT_EQ(prompt.shown,
              QStringList{QString::fromUtf8("STOP!!! Antes de continuar, debe digitar el concepto para esta devolución.")});
    EXPECT_EQ(count("devoluciones_ventas"), 0);

    type("editdev_concepto", "MERCANCIA DEFECTUOSA");
    db().execute("DELETE FROM secuencia_documentos_loc WHERE tdo_codigo = ?", {"DV01"});
    prompt.clear();
    button("btnGrabar")->click();
    EXPECT_EQ(prompt.shown, (QStringList{"Proceso Cancelado debido al siguiente error:",
                                         "Secuencia de documento no encontrada."}));
    EXPECT_EQ(text("editdev_codigo"), "");
    EXPECT_EQ(text("editncf_codigo"), "E34");
    EXPECT_EQ(count("devoluciones_ventas"), 0);
    EXPECT_EQ(count("cuadre_caja_detalle"), 0);
    EXPECT_EQ(ncfSequence(), "0000000009");
    EXPECT_TRUE(prompt.shownInTransaction.isEmpty());
}

// After "Grabar" the window shows the return saved: the strip counts its line beside
// its amounts, and the drawer is named as it was typed and as a loaded return shows
// it, not by its shift.
TEST_P(ReturnsWindowSave, TheSavedReturnShowsItsItemCountAndItsDrawerByName)
{
    enterReturn("DV01", "2");
    EXPECT_EQ(text("editCaja"), "CAJA UNO");
    prompt.clear();
    button("btnGrabar")->click();
    ASSERT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    auto* strip = window->findChild<ReturnTotalsStrip*>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->sectionText(0), "1");
    EXPECT_EQ(strip->totals().net, Money::parse("1180"));
    EXPECT_EQ(text("editCaja"), "CAJA UNO");

    button("btnLimpiar")->click();
    type("editTdo_codigo", "DV01");
    type("editdev_codigo", "15");
    EXPECT_EQ(strip->sectionText(0), "1");
    EXPECT_EQ(strip->totals().net, Money::parse("1180"));
    EXPECT_EQ(text("editCaja"), "CAJA UNO");
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReturnsWindow);
QUORBIT_ON_ALL_ENGINES(ReturnsWindowSave);
