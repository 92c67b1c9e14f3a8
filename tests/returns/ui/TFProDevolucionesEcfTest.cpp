/*
 * Runs the returns window against a test database and a double of the tax authority, to check how
 * a return's e-NCF is sent again, replaced by a new number, or sent after the return was saved in
 * the window. One fixture inserts a return with a pending state record and opens the window on it
 * as the e-CF monitor would; the other enters and saves the return through the window itself. In
 * both, the session carries the mode that the window takes up when it is activated, so the mode
 * has to be set before that. The tests queue answers for the prompt, click a button, and compare
 * the messages, the stored rows and the requests the double counted.
 */
#include "ecf/EcfMonitor.h"
#include "ecf/EcfStateRecord.h"
#include "ecf/ReturnEcfIssue.h"
#include "output/RecordingFiscalPrinter.h"
#include "platform/ui/RuleGrid.h"
#include "returns/ReturnNcf.h"
#include "returns/ReturnSaveFixture.h"
#include "returns/ReturnsFixture.h"
#include "returns/ui/ReturnDetailGrid.h"
#include "returns/ui/ReturnInvoicePicker.h"
#include "returns/ui/TFProDevoluciones.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "support/EcfTestSupport.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quorbit;
using namespace quorbit::test;
namespace model = quorbit::ecf_model::test;

namespace {

// Notes the length of each pause asked for and returns at once, so the tests do not wait and can
// compare the pauses with an expected list.
class RecordingSleeper : public EcfSleeper {
public:
    void pause(int milliseconds) override { pauses << milliseconds; }
    QList<int> pauses;
};

// The sample company at its e-CF location (test environment, a throwaway
// certificate) with the tax authority's double, the sample's invoice FT 1 and its
// return DV 1 (e-NCF E340000000007, the E34 sequence at 7) waiting in the e-CF
// monitor's list; the returns window is opened as the monitor hands the return over.
class ReturnsWindowEcf : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The session has to be filled before the window is built, since the window works from it
        // through the data module. The base SetUp comes earlier still because the steps below need
        // its database.
        UseSampleReturnSession(s);
        s.LocationIssuesNcf = true;
        s.LocationPrintType = "NOFISCAL";
        s.SettingsFolder = settings.path();
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        UseTestEcfSettings(db(), dir.path());
        CreateSampleInvoiceToReturn(db());
        const QDate today = db().serverDate();
        {
            Row header = SampleReturnRow("DV", 1, today, "E340000000007");
            header.remove("usr_codigo_add");
            db().insert(BaseTable("devoluciones_ventas"), header);
        }
        db().insert(BaseTable("devoluciones_ventas_detalle"), SampleReturnLineRow("DV", 1, today));
        // The company's sequence holds the number as padded text and the location's as a plain
        // number. Both are set to 7, the number the return already has, so the next one to be
        // given is 8.
        db().execute("UPDATE clases_documentos SET ncf_secuencia = ? WHERE cia_codigo = ? AND cld_codigo = ? AND "
                     "ncf_codigo = ?",
                     {"0000000007", "01", "NC", "E34"});
        db().execute("UPDATE clases_documentos_localidad SET ncf_secuencia = ? WHERE cia_codigo = ? AND "
                     "cld_codigo = ? AND ncf_codigo = ?",
                     {7, "01", "NC", "E34"});
        // The state record the save left: pending, not sent.
        db().insert(BaseTable("ecf_estados"), Row{{"cia_codigo", "01"},
                                                  {"loc_codigo", "01"},
                                                  {"tdo_codigo", "DV"},
                                                  {"fac_codigo", 1},
                                                  {"comprobante", "E340000000007"},
                                                  {"ncf_codigo", "E34"},
                                                  {"enviar_sn", "N"},
                                                  {"estatus_proceso", "Pendiente"},
                                                  {"fac_estado", "P"},
                                                  {"veces_enviada", 0}});
        ASSERT_TRUE(StartAcceptingTaxAuthority(double_, authority));
    }

    void TearDown() override
    {
        // The window goes first, while the sleeper, the data module and the double it was given
        // still exist. The prompt has to stop watching the database before the base TearDown runs.
        window.reset();
        authority.reset();
        double_.reset();
        // Checked after each test of this fixture: no message may have been shown while a
        // transaction was open, since a waiting user would keep its locks held.
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // The monitor's hand-over of the listed row in the action's mode, then the window
    // opened on it.
    void handOver(EcfHandOverAction action)
    {
        // The row is read as the monitor's list gives it, and the hand-over turns it into the
        // window class, document type and number. Checking the class confirms that a DV row leads
        // to the returns window and not to another one.
        const std::optional<Row> row = OpenEcfEstado(dm, "DV", 1);
        ASSERT_TRUE(row);
        const EcfHandOver h = PrepareEcfHandOver(dm, *row, action, false);
        ASSERT_EQ(h.windowClass, "TFProDevoluciones");
        // Both flags are assigned on each call, so a second hand-over in the same test does not
        // inherit the mode of the first. They and the preset document must be in the session
        // before the window is activated below.
        s.EcfResendMode = action == EcfHandOverAction::Resend;
        s.EcfReplaceMode = action == EcfHandOverAction::Renumber;
        s.PresetDocumentType = h.documentType;
        s.PresetDocumentNumber = int(h.number);
        // Assigning here also destroys the window of an earlier hand-over, once the new one has
        // been built.
        window = std::make_unique<TFProDevoluciones>(dm, nullptr, std::make_unique<RecordingPrinterMaker>());
        window->ecfSleeper = &sleeper;
        window->show();
        window->activateWindow();
        // The button for the mode and the preset return are expected only once the window is
        // active. The number checked next shows that the return was really loaded.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_EQ(text("editdev_codigo"), "1");
    }

    QString text(const char* name) { return window->findChild<QLineEdit*>(name)->text(); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    // Reads the return afresh from the database, so the checks see what was stored and not what
    // the window displays.
    std::optional<Row> header()
    {
        return db().row("SELECT * FROM devoluciones_ventas WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                        "AND dev_codigo = ?",
                        {"01", "01", "DV", 1});
    }
    // Trimmed because a fixed-width column can come back padded with blanks, and a caller compares
    // the last character.
    QString sequence()
    {
        return db().scalar("SELECT ncf_secuencia FROM clases_documentos WHERE cia_codigo = ? AND cld_codigo = ? AND "
                           "ncf_codigo = ?",
                           {"01", "NC", "E34"})
            .toString()
            .trimmed();
    }

    // The data module is built from s, so s must be declared before it. The window is declared
    // last and would be destroyed first even without TearDown.
    Session s;
    Tfdatamodulo dm{s, prompt};
    QTemporaryDir dir;
    QTemporaryDir settings;
    std::unique_ptr<TaxAuthorityDouble> double_;
    std::unique_ptr<TaxAuthorityScope> authority;
    RecordingSleeper sleeper;
    std::unique_ptr<TFProDevoluciones> window;
};

// Handed over for a re-send, the window shows " R eNCF" only; its question answered
// No sends nothing, Yes sends the return once (no second issue follows it) and the
// button is disabled.
TEST_P(ReturnsWindowEcf, ResendAsksThenSendsTheReturnOnce)
{
    handOver(EcfHandOverAction::Resend);
    EXPECT_TRUE(button("btnReenviarencf")->isVisible());
    EXPECT_FALSE(button("btncambiarencf")->isVisible());
    const QString question = QString::fromUtf8("Desea REENVIAR el eNCF a esta devolución?");

    // With No queued, the click must leave no trace at the tax authority, and the button stays
    // enabled so the user can try again.
    prompt.queueAnswer(false);
    button("btnReenviarencf")->click();
    EXPECT_EQ(prompt.shown, QStringList{question});
    EXPECT_EQ(double_->requests().size(), 0);
    EXPECT_TRUE(button("btnReenviarencf")->isEnabled());

    // Emptied so that the list compared below holds only what the second click shows.
    prompt.clear();
    prompt.queueAnswer(true);
    button("btnReenviarencf")->click();
    EXPECT_EQ(prompt.shown, QStringList{question});
    // One seed request and one reception mean one round with the authority and one document. A
    // second issue after the re-send would raise the reception count.
    EXPECT_EQ(double_->count(DgiiService::Seed), 1);
    EXPECT_EQ(double_->count(DgiiService::Reception), 1);
    EXPECT_FALSE(button("btnReenviarencf")->isEnabled());
    EXPECT_FALSE(window->findChild<QLabel*>("Panel_Mensaes")->isVisible());
    // The two waits of one second were asked of the sleeper and not spent, which is why the test
    // can run at full speed.
    EXPECT_EQ(sleeper.pauses, (QList<int>{1000, 1000}));
    const std::optional<Row> r = OpenEcfEstado(dm, "DV", 1);
    // The state record started at "P" with 0 sends. One accepted send takes it to "1" and 1, while
    // the e-NCF stays the same in this record and in the return.
    EXPECT_EQ(r->text("fac_estado"), "1");
    EXPECT_EQ(r->text("comprobante"), "E340000000007");
    EXPECT_EQ(r->integer("veces_enviada"), 1);
    EXPECT_EQ(header()->text("dev_ncf"), "E340000000007");
}

// Handed over for a new number, "C eNCF" takes the next free e-NCF of the sequence
// (a number used at another location of the same RNC is skipped and stays consumed),
// writes it into the return with the concept naming the one it replaces and the
// return counted as printed, and sends the new e-NCF.
TEST_P(ReturnsWindowEcf, ReplaceTakesTheNextFreeNumberAndSendsIt)
{
    // Both cases start with the sequence at 7. With 8 free the return gets 8; with 8 already used
    // by location 02 it gets 9.
    const struct Case {
        const char* name;
        bool usedElsewhere;
        const char* ncf;
    } cases[] = {
        {"next number free", false, "E340000000008"},
        {"next number used at another location of the RNC", true, "E340000000009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.usedElsewhere) {
            // The first case left the return with a new number, a new concept and the printed
            // mark, so the second case puts back the starting state. This update has no WHERE and
            // would also change the return of location 02, so it must run before that one is
            // inserted below.
            db().execute("UPDATE devoluciones_ventas SET dev_ncf = ?, ncf_codigo = ?, dev_concepto = ?, "
                         "dev_impresa = ?",
                         {"E340000000007", "E34", "DEVUELVE UNA UNIDAD", "N"});
            db().execute("UPDATE clases_documentos SET ncf_secuencia = ? WHERE cld_codigo = ? AND ncf_codigo = ?",
                         {"0000000007", "NC", "E34"});
            db().execute("UPDATE clases_documentos_localidad SET ncf_secuencia = ? WHERE cld_codigo = ? AND "
                         "ncf_codigo = ?",
                         {7, "NC", "E34"});
            db().execute("UPDATE ecf_estados SET comprobante = ?, fac_estado = ?, estatus_proceso = ?, enviar_sn = ?",
                         {"E340000000007", "P", "Pendiente", "N"});
            // Location 02 is given the same RNC as location 01. That is what makes its number 8
            // count as used for the return at location 01.
            const QString rnc = db().scalar("SELECT loc_rnc FROM localidades WHERE loc_codigo = ?", {"01"}).toString();
            db().insert(BaseTable("localidades"), Row{{"cia_codigo", "01"},
                                                      {"loc_codigo", "02"},
                                                      {"loc_descripcion", "SUCURSAL"},
                                                      {"loc_rnc", rnc},
                                                      {"loc_tipo_impresion", "FISCAL"}});
            db().insert(BaseTable("devoluciones_ventas"), Row{{"cia_codigo", "01"},
                                                              {"loc_codigo", "02"},
                                                              {"tdo_codigo", "DV"},
                                                              {"dev_codigo", 1},
                                                              {"dev_ncf", "E340000000008"}});
            // Drops the requests of the first case, so the count of one reception further down
            // belongs to this case alone.
            double_->clear();
        }
        handOver(EcfHandOverAction::Renumber);
        EXPECT_TRUE(button("btncambiarencf")->isVisible());
        EXPECT_FALSE(button("btnReenviarencf")->isVisible());

        // Anything shown while the window was opening is dropped, so only the messages of the
        // click are compared.
        prompt.clear();
        prompt.queueAnswer(true);
        button("btncambiarencf")->click();
        EXPECT_EQ(prompt.questions, QStringList{"Desea cambiar el eNCF a esta factura?"});
        // The new number and concept are checked twice, here in the window's fields and then in
        // the stored return, because one could be updated without the other.
        EXPECT_EQ(text("editncf_codigo"), c.ncf);
        EXPECT_EQ(text("editdev_concepto"), "Este eNCF sustituye el E340000000007");
        const std::optional<Row> h = header();
        EXPECT_EQ(h->text("dev_ncf"), c.ncf);
        EXPECT_EQ(h->text("ncf_codigo"), "E34");
        EXPECT_EQ(h->text("dev_concepto"), "Este eNCF sustituye el E340000000007");
        EXPECT_EQ(h->text("dev_impresa"), "S");
        // Compares the last digit only, so the padding of the stored number does not matter. In
        // the second case the sequence must stand at 9: the skipped 8 is not handed back.
        EXPECT_EQ(sequence().right(1), QString(c.ncf).right(1));
        EXPECT_EQ(double_->count(DgiiService::Reception), 1);
        const std::optional<Row> r = OpenEcfEstado(dm, "DV", 1);
        EXPECT_EQ(r->text("comprobante"), c.ncf);
        EXPECT_EQ(r->text("fac_estado"), "1");
        window->close();
    }
}

// Without a number from the sequence "C eNCF" says why and leaves the return as it
// was, sending nothing.
TEST_P(ReturnsWindowEcf, ReplaceWithoutANumberLeavesTheReturnUnchanged)
{
    // With the NC class gone from both tables, no sequence is left to take a number from.
    db().execute("DELETE FROM clases_documentos_localidad WHERE cld_codigo = ?", {"NC"});
    db().execute("DELETE FROM clases_documentos WHERE cld_codigo = ?", {"NC"});
    handOver(EcfHandOverAction::Renumber);
    prompt.clear();
    prompt.queueAnswer(true);
    button("btncambiarencf")->click();
    // The question comes first and the refusal second. The size is asserted because the next line
    // reads index 1.
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_TRUE(prompt.shown[1].startsWith("Proceso cancelado debito al siguiente mensaje: ")) << prompt.shown[1].toStdString();
    EXPECT_EQ(text("editncf_codigo"), "E340000000007");
    // Number, concept and printed mark must all keep their old values: a failed replacement may
    // not leave the return half changed.
    const std::optional<Row> h = header();
    EXPECT_EQ(h->text("dev_ncf"), "E340000000007");
    EXPECT_EQ(h->text("dev_concepto"), "DEVUELVE UNA UNIDAD");
    EXPECT_EQ(h->text("dev_impresa"), "N");
    EXPECT_EQ(double_->requests().size(), 0);

    // Nor is a number taken for a window without a return's number.
    window->findChild<QLineEdit*>("editdev_codigo")->setText("");
    prompt.clear();
    prompt.queueAnswer(true);
    button("btncambiarencf")->click();
    // value(1) gives an empty string when there is no second message, so the check fails without
    // reading past the list. The sequences are still missing at this point, so this text also
    // shows that the return's number is tested before a sequence is looked for.
    EXPECT_EQ(prompt.shown.value(1),
              QString::fromUtf8("Proceso cancelado debito al siguiente mensaje: Debe especificar un numero de Factura. "
                                "Por favor Verifíque.!"));
    EXPECT_EQ(text("editncf_codigo"), "E340000000007");
}

// "Grabar" on the save's fixture, then the return sent from the window: a return
// entered and saved in the window is issued through the same entry.
class ReturnsWindowSavedEcf : public ReturnSaveTest {
protected:
    void SetUp() override
    {
        ReturnSaveTest::SetUp();
        session.SettingsFolder = settings.path();
        session.LocationIssuesNcf = true;
        session.LocationPrintType = "FISCAL";
        // The base fixture covers the save. The window's entry fields and the print need more
        // master rows, which are added from here on.
        insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"}, {"01", "01", "ALMACEN PRINCIPAL"});
        insert("formas_pago", {"cia_codigo", "fpa_codigo", "fpa_descripcion"}, {"01", "EFE", "EFECTIVO"});
        // The seller and term the return names: its print reads them.
        insert("vendedores", {"cia_codigo", "ven_codigo", "ven_nombre"}, {"01", "V1", "VENDEDOR UNO"});
        insert("condiciones_pago", {"cia_codigo", "cpa_codigo", "cpa_descripcion"}, {"01", "CO", "CONTADO"});
        db().execute("UPDATE facturas SET ven_codigo = ?, cpa_codigo = ?", {"V1", "CO"});
        insert("usuarios_localidades", {"cia_codigo", "loc_codigo", "usr_codigo"}, {"01", "001", "ANA"});
        db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = ? WHERE tdo_codigo = ?", {"N", "FT"});
        // The invoice line is worth 1770 with 270 of tax, which is three units at 590 including
        // tax: 500 plus 18% gives 590. Returning two units therefore comes to 1180, the total
        // expected in the state record.
        db().execute("UPDATE facturas_detalle SET tpi_codigo = ?, dfa_precio_itbis = ?, dfa_impuesto = ?, "
                     "dfa_neto = ?, dfa_costo_unitario = ?",
                     {"01", 590.0, Money::parse("270").toVariant(), Money::parse("1770").toVariant(), 291.0});
        db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ?", {"S"});
        db().execute("UPDATE clientes SET clt_paga_itbis = ?", {"S"});
        db().execute("UPDATE localidades SET loc_direccion = ?", {"CALLE PRIMERA 1"});
        UseTestEcfSettings(db(), dir.path(), "01", "001");
        prompt.watch(db());
        ASSERT_TRUE(StartAcceptingTaxAuthority(double_, authority));
        window = std::make_unique<TFProDevoluciones>(*dm, nullptr, std::make_unique<RecordingPrinterMaker>());
        // The clock is pinned to the day the test types into editdev_fecha, so the result does not
        // depend on when the test is run.
        window->clock = [] { return QDateTime(QDate(2026, 12, 10), QTime(9, 5)); };
        window->ecfSleeper = &sleeper;
        // The print after the send goes to the report: this test is about the e-CF,
        // not the fiscal receipt of the recording printer.
        window->fiscalOutput = [](FiscalPrinterKind) -> ReturnFiscalOutput* { return nullptr; };
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        // The window uses the data module of the base fixture, so it has to be gone before the
        // base TearDown runs, and before the double it sends to.
        window.reset();
        authority.reset();
        double_.reset();
        ReturnSaveTest::TearDown();
    }

    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }

    // Setting the text alone does not count as the user finishing the field. The Tab key moves the
    // focus away, and whatever the window does on leaving a field, such as opening the picker
    // after the invoice number, happens then.
    void type(const char* name, const QString& value)
    {
        QLineEdit* field = edit(name);
        field->setFocus();
        field->setText(value);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    QTemporaryDir settings;
    QTemporaryDir dir;
    std::unique_ptr<TaxAuthorityDouble> double_;
    std::unique_ptr<TaxAuthorityScope> authority;
    RecordingSleeper sleeper;
    std::unique_ptr<TFProDevoluciones> window;
};

TEST_P(ReturnsWindowSavedEcf, AReturnSavedInTheWindowIsSentWithAValidSignedDocument)
{
    type("editTdo_codigo", "DV01");
    edit("editdev_fecha")->setText("10/12/2026");
    // The type of the referenced document goes in before its number: leaving the number field is
    // what brings up the picker, and by then both are needed to find the invoice.
    type("edittdo_codigo_referencia", "FT");
    type("editfac_codigo_referencia", "100");
    auto* picker = window->findChild<ReturnInvoicePicker*>();
    ASSERT_TRUE(picker->isVisible());
    // The slots are called directly: the first marks the invoice's lines, the second hands them to
    // the detail grid, whose row 0 is changed next.
    picker->btnseleccionClick();
    picker->BitBtn2Click();
    auto* grid = qobject_cast<RuleGrid*>(window->findChild<ReturnDetailGrid*>()->table());
    ASSERT_NE(grid, nullptr);
    // Lowers the quantity of the picked line to 2 without the grid's own edit rules running on the
    // change.
    grid->withoutRules([&] { grid->setCell(0, ReturnDetailGrid::ColQuantity, "2"); });
    type("editdev_concepto", "MERCANCIA DEFECTUOSA");
    type("Editfpa_codigo", "EFE");
    type("editcaj_codigo", "01");
    prompt.clear();
    button("btnGrabar")->click();
    // Asserted because the rest of the test needs a stored return with its e-NCF.
    ASSERT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    ASSERT_EQ(edit("editncf_codigo")->text(), "E340000000010");

    // The window is already open and active, so setting the mode has no effect by itself.
    // FormActivate is called by hand to make the window read it and show the button.
    session.EcfResendMode = true;
    window->FormActivate();
    ASSERT_TRUE(button("btnReenviarencf")->isVisible());
    prompt.clear();
    prompt.queueAnswer(true);
    button("btnReenviarencf")->click();
    EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8("Desea REENVIAR el eNCF a esta devolución?")});
    EXPECT_EQ(double_->count(DgiiService::Reception), 1);
    const std::optional<Row> r = OpenEcfEstado(*dm, "DV01", 15);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text("fac_estado"), "1");
    EXPECT_EQ(r->text("rnc_emisor"), "101000001");
    // Two units at 590 including tax, 2 x 590 = 1180.
    EXPECT_EQ(r->money("monto_total"), Money::parse("1180"));
    // The state record names only the file. It is looked for in the ecf folder under the directory
    // given to the e-CF settings in SetUp.
    const QString file = QDir(dir.path()).filePath("ecf/") + r->text("archivo_xml");
    QFile signedFile(file);
    ASSERT_TRUE(signedFile.open(QIODevice::ReadOnly));
    // The file written to disk is checked against the schema for type 34. An empty list means it
    // has no errors.
    EXPECT_EQ(model::schemaErrors(signedFile.readAll(), model::DgiiSchema::ECF34, false), QStringList());
}

}  // namespace

// A TEST_P suite does not run until it is instantiated, so a new parameterised fixture in these
// tests needs a line of its own here.
QUORBIT_ON_ALL_ENGINES(ReturnsWindowEcf);
QUORBIT_ON_ALL_ENGINES(ReturnsWindowSavedEcf);
