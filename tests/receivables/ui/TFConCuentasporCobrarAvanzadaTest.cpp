/*
 * Drives the receivables inquiry window by filling fields, clicking the search button and changing
 * tab pages, then checks the grids, fields and messages that follow. SetUp stores the rows and
 * attaches the database; open() later creates the window through the registry and waits until it
 * is active. Widgets are reached by object name and pages by caption, so renaming either breaks
 * the tests. The session s carries values between windows: tests set them beforehand or read what
 * the window left there.
 */
#include "receivables/ui/TFConCuentasporCobrarAvanzada.h"

#include "platform/ui/WindowRegistry.h"
#include "receivables/ReceivablesFixture.h"
#include "receivables/ui/ReceivablesWindows.h"
#include "session/AuditLog.h"
#include "session/DataModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The inquiry on the receivables fixture: customer C1 (collector COB1) owes invoice
// FC 100 at location 01 in two instalments, one 10 days overdue; company 01 exists
// with both locations, and the user works at location 01.
class InquiryWindow : public ReceivablesTest {
protected:
    // The base SetUp comes first because the rest uses db() and ctx(). No window is created here,
    // so a test can still add rows or set session values before open().
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        // Due dates are counted from the server's date, not the local clock. The format must match
        // the text of ServerDate: a failed parse gives an invalid date, and addDays() on it stays
        // invalid.
        today = QDate::fromString(ServerDate(ctx()), "dd/MM/yyyy");
        db().insert(BaseTable("companias"), Row{{"cia_codigo", "01"}, {"cia_descripcion", "COMPANIA"}});
        for (const char* loc : {"01", "02"})
            db().insert(BaseTable("localidades"),
                        Row{{"cia_codigo", "01"}, {"loc_codigo", loc}, {"loc_descripcion", QString("LOC ") + loc}});
        db().insert(BaseTable("usuarios_localidades"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"usr_codigo", "CAJERO"}});
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"},
                                               {"clt_codigo", "C1"},
                                               {"clt_nombres", "CLIENTE"},
                                               {"clt_apellidos", "UNO"},
                                               {"clt_cedula", "001"},
                                               {"cob_codigo", "COB1"}});
        receivable({.number = 100, .pag = "01", .balance = "500", .due = today.addDays(-10)});
        receivable({.number = 100, .item = 2, .pag = "02", .balance = "500", .due = today.addDays(20)});
        dm.AttachMainDatabase(db());
        prompt.watch(db());
    }
    // The window is destroyed while the database, the data module and the watched prompt are still
    // in place, so nothing it does on the way out meets a missing one.
    void TearDown() override
    {
        window.reset();
        prompt.unwatch(db());
        ReceivablesTest::TearDown();
    }

    // Called once the test's data is ready, because activation already acts on session values such
    // as NotesDueToday. The fixture's unique_ptr keeps ownership of the window.
    TFConCuentasporCobrarAvanzada* open()
    {
        RegisterReceivablesWindows(registry, dm);
        window.reset(qobject_cast<TFConCuentasporCobrarAvanzada*>(registry.create("TFConCuentasporCobrarAvanzada")));
        EXPECT_NE(window, nullptr);
        window->show();
        window->activateWindow();
        // The focus checks depend on this wait: hasFocus() is false in a window that is not
        // active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window.get();
    }
    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    QCheckBox* box(const char* name) { return window->findChild<QCheckBox*>(name); }
    QTableWidget* table(const char* name) { return window->findChild<QTableWidget*>(name); }
    QTabWidget* pages() { return window->findChild<QTabWidget*>("PageControl1"); }
    // Tab moves the focus on, so the code that runs when a field is left gets its turn. A plain
    // setText() changes the text without leaving the field.
    void type(const char* name, const QString& text)
    {
        edit(name)->setFocus();
        edit(name)->setText(text);
        QTest::keyClick(edit(name), Qt::Key_Tab);
    }
    void search() { QTest::mouseClick(window->findChild<QPushButton*>("btn1"), Qt::LeftButton); }
    QString currentPage() { return pages()->tabText(pages()->currentIndex()); }
    // The window may switch to another page while the index changes, so callers compare
    // currentPage() afterwards. A caption that matches no tab leaves the page as it was.
    void goTo(const QString& caption)
    {
        for (int i = 0; i < pages()->count(); ++i)
            if (pages()->tabText(i) == caption)
                pages()->setCurrentIndex(i);
    }

    Tfdatamodulo dm{s, prompt};
    WindowRegistry registry;
    std::unique_ptr<TFConCuentasporCobrarAvanzada> window;
    QDate today;
};

TEST_P(InquiryWindow, BadInputIsRefusedWithAMessageNamingTheField)
{
    open();
    struct Case {
        const char* field;
        const char* typed;
        const char* message;
    } cases[] = {
        {"editcxc_codigo", "12A", "\"Número\" debe ser un número entero: '12A'."},
        {"editFechaInicio", "31/02/2025", "\"Fecha Inicio\" no tiene una fecha válida (dd/mm/aaaa): '31/02/2025'."},
        {"editDesdeDia", "x", "\"Desde\" debe ser un número entero: 'x'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // All three fields are emptied in each round, so a bad value from the round before cannot
        // be reported in place of the one under test.
        for (const char* name : {"editcxc_codigo", "editFechaInicio", "editDesdeDia"})
            edit(name)->clear();
        edit(c.field)->setText(c.typed);
        prompt.clear();
        search();
        EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(table("dbgClientes")->rowCount(), 0);
        EXPECT_TRUE(edit(c.field)->hasFocus());
    }
    EXPECT_TRUE(prompt.shownInTransaction.isEmpty());
}

TEST_P(InquiryWindow, SearchListsTheCustomerWithHisSummaryAndWritesTheDaysBackAsDates)
{
    open();
    type("editcob_codigo", "COB1");
    // The larger number of days is the earlier date: 1 to 30 becomes today minus 30 as the start
    // and today minus 1 as the end, which takes in the instalment due 10 days ago.
    edit("editDesdeDia")->setText("1");
    edit("edithastaDia")->setText("30");
    // Set only after open(), so it is the search and not the first activation that has to clear
    // it.
    s.NotesDueToday = true;
    prompt.clear();
    search();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_FALSE(s.NotesDueToday);
    ASSERT_EQ(table("dbgClientes")->rowCount(), 1);
    EXPECT_EQ(table("dbgClientes")->item(0, 1)->text(), "C1");
    EXPECT_EQ(table("dbgClientes")->item(0, 3)->text(), "500.00");  // the row due in 20 days is outside the dates
    EXPECT_EQ(table("dbgClientes")->item(0, 5)->text(), "10");
    EXPECT_EQ(edit("editFechaInicio")->text(), today.addDays(-30).toString("dd/MM/yyyy"));
    EXPECT_EQ(edit("editFechaFin")->text(), today.addDays(-1).toString("dd/MM/yyyy"));
    EXPECT_FALSE(window->findChild<QWidget*>("panelFiltro")->isVisible());
    // No row was clicked: the search itself chooses the first customer, hands the code to the
    // session and fills the summary.
    EXPECT_EQ(s.PresetCustomerCode, "C1");
    EXPECT_EQ(edit("editmontovencido")->text(), "500.00");
    EXPECT_EQ(edit("editcuotasvencidas")->text(), "1");
}

// A page entered without the row it needs goes back to the page before.
// A search of the whole company lists its customers a page at a time: the first
// hundred at once, the next when the list is scrolled to its end; the count is taken
// when the list's tip is asked for.
TEST_P(InquiryWindow, TheCompanysCustomersAreListedAPageAtATime)
{
    {
        Transaction t(db());
        // These 149 customers and C1 make 150, one full page of 100 and a rest of 50. Invoice
        // numbers start at 102 and stay clear of invoice 100.
        for (int n = 2; n <= 150; ++n) {
            const QString code = QString("C%1").arg(n, 3, 10, QChar('0'));
            db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", code},
                                                   {"clt_nombres", "CLIENTE"}, {"clt_apellidos", code}});
            receivable({.number = 100 + n, .balance = "50", .due = today.addDays(-5), .customer = code});
        }
        t.commit();
    }
    open();
    prompt.clear();
    search();
    EXPECT_EQ(prompt.shown, QStringList());
    QTableWidget* list = table("dbgClientes");
    ASSERT_EQ(list->rowCount(), 100);
    // Codes sort as text. C002 to C099 are 98 codes and fill rows 0 to 97; C1 comes before C100,
    // so they take rows 98 and 99. From there on row i holds code i + 1, as with C121 in row 120.
    EXPECT_EQ(list->item(0, 1)->text(), "C002");
    EXPECT_EQ(list->item(98, 1)->text(), "C1");  // in code order
    EXPECT_EQ(list->item(99, 1)->text(), "C100");
    EXPECT_EQ(list->toolTip(), "");
    // Qt sends the tool tip event of an item view to its viewport. sendEvent() returns after the
    // event is handled, so the text can be checked straight away.
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list->viewport(), &tip);
    EXPECT_EQ(list->toolTip(), "Cantidad de cliente(s): 150");

    list->scrollToBottom();
    ASSERT_EQ(list->rowCount(), 150);
    EXPECT_EQ(list->item(100, 1)->text(), "C101");
    EXPECT_EQ(list->item(149, 1)->text(), "C150");
    list->scrollToBottom();
    EXPECT_EQ(list->rowCount(), 150);
    // A row read with a later page is chosen as any other.
    list->selectRow(120);
    // selectRow() does not emit cellClicked, so the signal is emitted by hand to reach the
    // window's click handling.
    emit list->cellClicked(120, 1);
    EXPECT_EQ(s.PresetCustomerCode, "C121");
}

TEST_P(InquiryWindow, PagesWithoutTheirRowReturnToThePageBefore)
{
    open();
    struct Case {
        const char* page;
        const char* back;
    } cases[] = {{"Compañía(s)", "Cliente(s)"}, {"Detalle por cliente", "Cliente(s)"},
                 {"Consulta de Artículos", "Cliente(s)"}};
    for (const Case& c : cases) {
        goTo(QString::fromUtf8(c.page));
        EXPECT_EQ(currentPage(), QString::fromUtf8(c.back)) << c.page;
    }
    search();
    ASSERT_EQ(table("dbgClientes")->rowCount(), 1);
    goTo("Compañía(s)");
    ASSERT_EQ(currentPage(), "Compañía(s)");
    // The return goes to the page just left, Compañía(s), and not to the list of customers.
    goTo("Detalle por cliente");  // no invoice row chosen yet
    EXPECT_EQ(currentPage(), "Compañía(s)");
    // Passing through the pages in order chooses a row on each, down to the invoice that the
    // detail page needs.
    goTo("Localidad(es)");
    goTo("Balance por Factura");
    ASSERT_EQ(table("dbgFacturas")->rowCount(), 1);
    goTo("Detalle por cliente");
    EXPECT_EQ(currentPage(), "Detalle por cliente");
    EXPECT_EQ(table("sgDetalle")->rowCount(), 2);  // its two instalments
}

// Each page lists the rows under the row chosen on the page before, in its columns and
// formats; the invoices' page names the company and location chosen in the header.
TEST_P(InquiryWindow, EachPageListsTheRowsUnderTheRowChosenBefore)
{
    open();
    search();
    // The order of the cases matters, since each page builds on the one before. The sums rest on
    // the two instalments: 1,000.00 together, 500.00 each on the page that lists them singly.
    const struct {
        const char* page;
        const char* grid;
        QStringList firstRow;
        int rows;
    } cases[] = {
        {"Compañía(s)", "dbgCompanias", {"CLIENTE UNO", "COMPANIA", "1,000.00"}, 1},
        {"Localidad(es)", "dbgLocalidades", {"CLIENTE UNO", "COMPANIA", "LOC 01", "1,000.00"}, 1},
        {"Balance por Factura", "dbgFacturas", {"", "100", "10/12/2024", "1,000.00", "1,000.00", ""}, 1},
        {"Balance por Pagaré",
         "dbgPagares",
         {"FC", "100", "01", today.addDays(-10).toString("dd/MM/yyyy"), "500.00", "500.00", "", "0", "10", "0.00",
          "0.00"},
         2},
        {"Consulta de Artículos", "dbgArticulos", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        goTo(QString::fromUtf8(c.page));
        ASSERT_EQ(currentPage(), QString::fromUtf8(c.page));
        QTableWidget* grid = table(c.grid);
        ASSERT_EQ(grid->rowCount(), c.rows);
        QStringList shown;
        // Every column is read and a cell without an item counts as empty text, so an added or
        // dropped column fails the comparison too. With no rows expected the list stays empty,
        // like firstRow.
        for (int column = 0; c.rows > 0 && column < grid->columnCount(); ++column)
            shown << (grid->item(0, column) ? grid->item(0, column)->text() : QString());
        EXPECT_EQ(shown, c.firstRow);
    }
    EXPECT_EQ(edit("editNombreCompania")->text(), "COMPANIA");
    EXPECT_EQ(edit("editNombreLocalidad")->text(), "LOC 01");
}

TEST_P(InquiryWindow, CedulaSearchesEveryCompanyAndClosingClearsTheHandOverValues)
{
    open();
    EXPECT_EQ(edit("editcia_codigo")->text(), "01");
    type("editclt_cedula", "001");
    EXPECT_TRUE(box("chkBalanceCero")->isChecked());
    EXPECT_EQ(edit("editcia_codigo")->text(), "");
    EXPECT_EQ(s.CustomerSearchCompany, "ALL");
    search();
    ASSERT_EQ(table("dbgClientes")->rowCount(), 1);
    // The values are first set to something other than their defaults; otherwise the checks after
    // close() would pass without any clearing.
    s.DocumentViewOnly = true;
    s.PresetDocumentType = "RI";
    s.PresetDocumentNumber = 3;
    window->close();
    EXPECT_FALSE(s.DocumentViewOnly);
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);
    EXPECT_EQ(s.PresetCustomerCode, "");
    EXPECT_EQ(s.CustomerSearchCompany, "");
    EXPECT_EQ(s.CurrentFormName, "");
}

// Notes due today, set by the main window: the activation searches the notes of today.
TEST_P(InquiryWindow, NotesDueTodayRunTheSearchOfTodaysNotes)
{
    // The note is stored before open() because the search runs during activation. Only ncl_fecha
    // is today; ncl_fecha_relacion lies two days ahead, which keeps the two dates distinguishable.
    db().insert(BaseTable("nota_cliente"), Row{{"cia_codigo", "01"},
                                               {"loc_codigo", "01"},
                                               {"ncl_codigo", 1},
                                               {"clt_codigo", "C1"},
                                               {"ncl_fecha", today},
                                               {"ncl_fecha_relacion", today.addDays(2)},
                                               {"ncl_comentario", "Promete pagar"}});
    s.NotesDueToday = true;
    open();
    EXPECT_TRUE(box("cbNotas")->isChecked());
    EXPECT_FALSE(box("cbSeguimiento")->isChecked());
    EXPECT_EQ(edit("editFechaInicio")->text(), today.toString("dd/MM/yyyy"));
    EXPECT_FALSE(s.NotesDueToday);
    ASSERT_EQ(table("dbgClientes")->rowCount(), 1);
    ASSERT_EQ(table("dbg1")->rowCount(), 1);
    EXPECT_EQ(table("dbg1")->item(0, 2)->text(), "Promete pagar");
}

// A failed classification update is shown once its transaction is over, and the
// summary still follows.
TEST_P(InquiryWindow, AFailedClassificationIsShownAfterItsRollback)
{
    open();
    // Dropped after the window is open, so the failure comes from the search and not from opening.
    db().execute("DROP TABLE clasificacion_cliente");
    prompt.clear();
    search();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown.first().startsWith("Ha ocurrido un error actualizando lo dias promedio"));
    EXPECT_TRUE(prompt.shownInTransaction.isEmpty());
    EXPECT_EQ(edit("editbalancesinmora")->text(), "1,000.00");
}

// A double-click on the history hands the document over view-only to the window of
// its kind (stand-ins here, recording what they were handed); coming back, the
// inquiry shows the customer of its drill-down again, whatever the window did with
// the session's flag.
TEST_P(InquiryWindow, DrillDownHandsTheDocumentOverAndActivationShowsItsCustomerAgain)
{
    application({.number = 7, .refPag = "01", .monto = "100"});
    db().execute("UPDATE transacciones_cxc SET cob_codigo = 'COB1' WHERE tdo_codigo = 'RI'");
    QStringList opened;
    std::vector<std::unique_ptr<QWidget>> windows;
    open();
    // Added after open() has registered the receivables windows, so these creators answer for the
    // two names. The name is captured by value because the loop variable is gone when a creator
    // runs.
    for (const char* name : {"TFProTransacciones", "TFProFacturas"})
        registry.add(name, [&, name](QWidget*) -> QWidget* {
            opened << QString("%1 %2 %3 %4").arg(name, s.PresetDocumentType).arg(s.PresetDocumentNumber).arg(s.DocumentViewOnly);
            s.DocumentViewOnly = false;  // as the windows do when they take the document
            windows.push_back(std::make_unique<QWidget>());
            return windows.back().get();
        });
    search();
    goTo("Compañía(s)");
    goTo("Localidad(es)");
    goTo("Balance por Factura");
    goTo("Detalle por cliente");
    ASSERT_EQ(table("sgDetalle")->rowCount(), 3);  // instalment 01, the receipt on it, instalment 02
    window->sgDetalleDblClick(1);
    window->sgDetalleDblClick(0);
    EXPECT_EQ(opened, (QStringList{"TFProTransacciones RI 7 1", "TFProFacturas FC 100 1"}));

    // Neither the field nor the session says C1 any more, so the code shown after activation can
    // only come from what the window kept itself.
    edit("editclt_codigo")->clear();
    s.PresetCustomerCode = "C2";  // another window's hand-over meanwhile
    window->FormActivate();
    EXPECT_EQ(edit("editclt_codigo")->text(), "C1");
    EXPECT_EQ(edit("editCliente")->text(), "CLIENTE UNO");
}

QUORBIT_ON_ALL_ENGINES(InquiryWindow);

}  // namespace
