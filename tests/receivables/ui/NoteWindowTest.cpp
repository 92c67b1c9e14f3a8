#include "output/ReportPainter.h"
#include "output/ui/TFrameSolicitudReImpresion.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/ui/ReceivablesWindows.h"
#include "receivables/ui/TFrameFacturasporCliente.h"
#include "receivables/ui/Tfproregistronotasdebitocredito.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The note window on the sample: customer 5 owes FF 1 in three instalments of
// 1,000.00; the credit note on account CC is the window's default type, posted at save;
// the debit note ND too; DI refunds a down payment. Every report output is written as
// a PDF; the first is kept where QUORBIT_NOTE_ON_ACCOUNT_PRINT_SAMPLE says.
class NoteWindow : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "CAJERO"},
                                               {"usr_nombre", "CAJERA DE EJEMPLO"},
                                               {"cia_codigo", "01"},
                                               {"usr_estado", "A"},
                                               {"usr_modificar_imprimir", "N"}});
        s.CurrentUser = "CAJERO";
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.SettingsFolder = folder.path() + "/";
        dm.AttachMainDatabase(db());
        prompt.watch(db());
    }

    void TearDown() override
    {
        window.reset();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    Tfproregistronotasdebitocredito* open()
    {
        registry = std::make_unique<WindowRegistry>();
        RegisterReceivablesWindows(*registry, dm);
        window.reset(qobject_cast<Tfproregistronotasdebitocredito*>(registry->create("Tfproregistronotasdebitocredito")));
        EXPECT_NE(window, nullptr);
        window->clock = [] { return QDateTime(QDate(2025, 3, 1), QTime(9, 5)); };
        window->outputReport = [this](const ReportDocument& doc) {
            printed << doc.name;
            const QString kept = qEnvironmentVariable("QUORBIT_NOTE_ON_ACCOUNT_PRINT_SAMPLE");
            WriteReportPdf(doc, kept.isEmpty() || printed.size() > 1 ? folder.filePath("nota.pdf") : kept);
            return toPrinter;
        };
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window.get();
    }

    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    RuleGrid* grid() { return window->findChild<RuleGrid*>("sgDetalle"); }
    QTableWidget* pendingList() { return window->findChild<QTableWidget*>("sgBalance"); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }

    void type(const char* name, const QString& text)
    {
        QLineEdit* field = edit(name);
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // Types into a cell and moves right, as Tab does: the cell's check runs; true when
    // the cursor moved.
    bool typeCell(int row, int column, const QString& text)
    {
        grid()->moveCursor(row, column);
        grid()->setCell(row, column, text);
        return grid()->gotoCell(row, column + 1);
    }

    // Customer 5 with the concept typed, the invoice frame's choice accepted.
    void header(const char* customer = "5")
    {
        type("editclt_codigo", customer);
        if (auto* frame = window->findChild<TFrameFacturasporCliente*>(); frame && frame->isVisible())
            frame->findChild<QPushButton*>("buttonAceptar")->click();
        type("editcdc_codigo", "NCC");
        type("editcxc_concepto", "AJUSTE DE CUENTA");
    }

    Money balanceOf(const QString& instalment)
    {
        return Money::fromVariant(db().scalar(
            "SELECT cxc_balance FROM transacciones_cxc WHERE tdo_codigo = 'FF' AND cxc_codigo = 1 AND pag_codigo = ?",
            {instalment}));
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    // The registry the windows open their neighbours through; it outlives them.
    std::unique_ptr<WindowRegistry> registry;
    std::unique_ptr<Tfproregistronotasdebitocredito> window;
    QTemporaryDir folder;
    QStringList printed;
    bool toPrinter = true;
};

// A credit note on account spread over two instalments, saved and posted at once,
// printed; printing it again needs a reprint request.
TEST_P(NoteWindow, ACreditNoteIsSpreadSavedPostedAndPrinted)
{
    open();
    EXPECT_EQ(window->windowTitle(), "Registro de Notas de Debitos y Creditos");
    EXPECT_EQ(edit("edittdo_codigo")->text(), "CC");
    header();
    EXPECT_EQ(edit("editclt_balance")->text(), "3,000.00");
    prompt.queueAnswer(true);
    type("editNetoAplicar", "1500");
    EXPECT_EQ(prompt.questions.last(), "Desea distribuir este monto de forma automática?");
    EXPECT_EQ(grid()->cell(0, 2), "01");
    EXPECT_EQ(grid()->cell(0, 7), "1,000.00");
    EXPECT_EQ(grid()->cell(1, 7), "500.00");
    EXPECT_EQ(edit("editpendienteaplicar")->text(), "0.00");

    button("btnGrabar")->click();
    EXPECT_EQ(prompt.shown.last(), "Proceso terminado satisfactoriamente.");
    EXPECT_EQ(edit("editcxc_codigo")->text(), "1");
    EXPECT_EQ(balanceOf("01"), Money());
    EXPECT_EQ(balanceOf("02"), M("500"));
    EXPECT_EQ(db().scalar("SELECT cxc_estado FROM transacciones_cxc WHERE tdo_codigo = 'CC'").toString(), "A");
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT clt_balance FROM clientes WHERE clt_codigo = '5'")), M("1500"));
    EXPECT_FALSE(button("btnGrabar")->isEnabled());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc_contable WHERE tdo_codigo = 'CC'").toInt(), 2);

    button("BtnImprimir")->click();
    EXPECT_EQ(printed, QStringList{"Nota CC-1"});
    EXPECT_EQ(db().scalar("SELECT cxc_ind_impresa FROM transacciones_cxc WHERE tdo_codigo = 'CC'").toString(), "S");
    button("BtnImprimir")->click();
    EXPECT_EQ(printed.size(), 1);
    EXPECT_TRUE(window->findChild<TFrameSolicitudReImpresion*>("FrameSolicitudReImpresion1")->isVisible());
}

// A debit note typed line by line raises the instalment; a credit note on a later
// instalment is refused until the earlier one is covered, and the cursor stays.
TEST_P(NoteWindow, LinesAreCheckedCellByCell)
{
    open();
    type("edittdo_codigo", "ND");
    header();
    prompt.queueAnswer(false);
    type("editNetoAplicar", "100");
    EXPECT_EQ(edit("editpendienteaplicar")->text(), "100.00");
    EXPECT_TRUE(typeCell(0, 0, "ff"));
    EXPECT_EQ(grid()->cell(0, 0), "FF");
    EXPECT_TRUE(typeCell(0, 1, "1"));
    EXPECT_TRUE(typeCell(0, 2, "03"));
    EXPECT_EQ(grid()->cell(0, 4), "1,000.00");
    // Enter on "Aplicado" checks it and opens the next row.
    grid()->moveCursor(0, 7);
    grid()->setCell(0, 7, "100");
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(grid()->currentRow(), 1);
    EXPECT_EQ(grid()->currentColumn(), 0);
    EXPECT_EQ(grid()->cell(0, 8), "1,100.00");
    button("btnGrabar")->click();
    EXPECT_EQ(balanceOf("03"), M("1100"));

    button("btnLimpiar")->click();
    EXPECT_EQ(edit("edittdo_codigo")->text(), "CC");
    header();
    prompt.queueAnswer(false);
    type("editNetoAplicar", "100");
    EXPECT_TRUE(typeCell(0, 0, "FF"));
    EXPECT_TRUE(typeCell(0, 1, "1"));
    EXPECT_FALSE(typeCell(0, 2, "02"));
    EXPECT_EQ(prompt.shown.last(), "Antes debe afectar el pagare anterior.");
    EXPECT_EQ(grid()->currentColumn(), 2);

    // Ctrl+Delete removes the line and the totals follow.
    EXPECT_TRUE(typeCell(0, 2, "01"));
    EXPECT_EQ(grid()->cell(0, 7), "100.00");
    grid()->setFocus();
    grid()->moveCursor(0, 0);
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid()->cell(0, 0), "");
    EXPECT_EQ(edit("editaplicado")->text(), "0.00");
    EXPECT_EQ(edit("editpendienteaplicar")->text(), "100.00");
}

// A new note for a customer with an unposted transaction is refused; loading his own
// pending note passes the check, and re-activating the window keeps the work typed.
TEST_P(NoteWindow, APendingNoteStaysAndLoadsBack)
{
    db().execute("UPDATE tipos_documentos SET tdo_autorizar = 'S', tdo_autorizar_imprimir = 'S' "
                 "WHERE tdo_codigo = 'CC'");
    open();
    header();
    prompt.queueAnswer(true);
    type("editNetoAplicar", "300");
    button("btnGrabar")->click();
    EXPECT_EQ(db().scalar("SELECT cxc_estado FROM transacciones_cxc WHERE tdo_codigo = 'CC'").toString(), "P");
    EXPECT_EQ(balanceOf("01"), M("1000"));

    // Its print offers only the update request.
    prompt.queueAnswer(false);
    button("BtnImprimir")->click();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(prompt.questions.last(), "Desea enviar una solicitud de actualización?");

    button("btnLimpiar")->click();
    type("editclt_codigo", "5");
    EXPECT_EQ(prompt.shown.last(), "STOP!!! Este cliente tiene transacciones pendientes en esta localidad.");

    button("btnLimpiar")->click();
    prompt.clear();
    type("editcxc_codigo", "1");
    EXPECT_FALSE(prompt.shown.contains("STOP!!! Este cliente tiene transacciones pendientes en esta localidad."));
    EXPECT_EQ(edit("editclt_codigo")->text(), "5");
    EXPECT_EQ(grid()->cell(0, 4), "1,000.00");  // what instalment 01 has available, this note left out
    EXPECT_EQ(grid()->cell(0, 7), "300.00");
    EXPECT_TRUE(button("btnGrabar")->isEnabled());
}

// A note handed over is loaded once: activating the window again keeps what was typed
// since. A user without a row of his own may not change a printed note.
TEST_P(NoteWindow, HandedOverNoteLoadsOnceAndPrintedNotesNeedTheRight)
{
    open();
    header();
    prompt.queueAnswer(true);
    type("editNetoAplicar", "200");
    button("btnGrabar")->click();
    button("BtnImprimir")->click();
    window->close();

    s.PresetDocumentType = "CC";
    s.PresetDocumentNumber = 1;
    s.CurrentUser = "NADIE";
    prompt.clear();
    open();
    EXPECT_EQ(s.PresetDocumentNumber, 0);
    EXPECT_EQ(edit("editclt_codigo")->text(), "5");
    EXPECT_TRUE(prompt.shown.contains("Usted no tiene acceso a modificar esta transaccion"));
    EXPECT_FALSE(button("btnGrabar")->isEnabled());
    edit("editcxc_referencia")->setText("TECLEADO");
    window->FormActivate();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window.get(), &activate);
    EXPECT_EQ(edit("editcxc_referencia")->text(), "TECLEADO");
}

// A note window opened first on a new note takes each note handed to it while it is
// open, at the activation that brings it forward; the session keeps neither the note
// nor the view-only mode handed with it, and the note window opened next starts on a
// new note.
TEST_P(NoteWindow, AnOpenWindowTakesEachNoteHandedToIt)
{
    for (const char* text : {"PRIMERA NOTA", "SEGUNDA NOTA"}) {
        open();
        header();
        type("editcxc_concepto", text);
        prompt.queueAnswer(true);
        type("editNetoAplicar", "100");
        button("btnGrabar")->click();
    }
    ASSERT_EQ(edit("editcxc_codigo")->text(), "2");

    open();
    QWidget elsewhere;  // the window the hand-overs are made from
    elsewhere.show();
    for (const auto& [number, text] : QList<std::pair<int, QString>>{{1, "PRIMERA NOTA"}, {2, "SEGUNDA NOTA"}}) {
        SCOPED_TRACE(number);
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        s.PresetDocumentType = "CC";
        s.PresetDocumentNumber = number;
        s.DocumentViewOnly = true;
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_EQ(edit("editcxc_codigo")->text(), QString::number(number));
        EXPECT_EQ(edit("editcxc_concepto")->text(), text);
        EXPECT_EQ(s.PresetDocumentType, "");
        EXPECT_EQ(s.PresetDocumentNumber, 0);
        EXPECT_FALSE(s.DocumentViewOnly);
    }

    open();
    EXPECT_EQ(edit("editcxc_codigo")->text(), "");
    EXPECT_EQ(edit("editcxc_concepto")->text(), "");
    EXPECT_TRUE(button("btnGrabar")->isEnabled());
}

// "Notas Activas" is enabled for a customer with active follow-up notes and hands the
// customer to the notes window, opened by class name; "Anexo" needs a number first.
TEST_P(NoteWindow, ActiveNotesAndAttachments)
{
    open();
    type("editclt_codigo", "4");
    EXPECT_FALSE(button("btnNotas")->isEnabled());
    db().insert(BaseTable("nota_cliente"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"ncl_codigo", 1},
                                               {"clt_codigo", "5"}, {"ncl_estado", "A"}});
    type("editclt_codigo", "5");
    EXPECT_TRUE(button("btnNotas")->isEnabled());
    button("btnNotas")->click();
    EXPECT_EQ(s.PresetCustomerCode, "5");
    QWidget* notes = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("quorbit::TFDefNotasClientes"))
            notes = w;
    ASSERT_NE(notes, nullptr) << "the notes window opens";
    notes->close();
    QApplication::processEvents();
    button("SpeedButton1")->click();
    EXPECT_EQ(prompt.shown.last(), "STOP!!! Antes de continuar, debe digitar un número de transacción.");
}

// "Devolución de Inicial": the preset type is fixed, the pending list shows credit-side
// rows only and the invoice frame never shows; closing clears the hand-over.
TEST_P(NoteWindow, TheRefundOfADownPaymentListsCreditSideRows)
{
    db().insert(BaseTable("transacciones_cxc"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "AN"},
                                                    {"cxc_codigo", 7}, {"cxc_item", 1}, {"pag_codigo", "INI"},
                                                    {"clt_codigo", "5"}, {"cxc_fecha", QDate(2025, 1, 2)},
                                                    {"cxc_monto_original", M("200").toVariant()},
                                                    {"cxc_balance", M("200").toVariant()}, {"cxc_estado", "A"},
                                                    {"mon_codigo", "DOP"}, {"mon_tasa", 1.0}});
    s.PresetDocumentType = "DI";
    s.DownPaymentReturnMode = true;
    open();
    EXPECT_EQ(edit("edittdo_codigo")->text(), "DI");
    EXPECT_TRUE(edit("edittdo_codigo")->isReadOnly());
    EXPECT_EQ(window->windowTitle(), "DEVOLUCION DE INICIAL (EJEMPLO)");
    type("editclt_codigo", "5");
    EXPECT_FALSE(window->findChild<TFrameFacturasporCliente*>()->isVisible());
    button("btnBalance")->click();
    ASSERT_EQ(pendingList()->rowCount(), 1);
    EXPECT_EQ(pendingList()->item(0, 0)->text(), "AN");
    // Escape hides the list; Enter takes its row into the grid with all it has.
    QTest::keyClick(pendingList(), Qt::Key_Escape);
    EXPECT_FALSE(pendingList()->isVisible());
    button("btnBalance")->click();
    QTest::keyClick(pendingList(), Qt::Key_Return);
    EXPECT_FALSE(pendingList()->isVisible());
    EXPECT_EQ(grid()->cell(0, 0), "AN");
    EXPECT_EQ(grid()->cell(0, 2), "INI");
    EXPECT_EQ(grid()->cell(0, 7), "200.00");
    EXPECT_EQ(grid()->currentColumn(), 2);
    window->close();
    EXPECT_FALSE(s.DownPaymentReturnMode);
    EXPECT_TRUE(s.PresetDocumentType.isEmpty());
}

QUORBIT_ON_ALL_ENGINES(NoteWindow);

}  // namespace
