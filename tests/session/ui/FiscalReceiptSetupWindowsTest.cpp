/*
 * Takes the windows for document classes and fiscal receipt types through a user's steps: insert,
 * type, look up a code, post, and change page. One DataNavigator serves the windows, and the tests
 * check that it points at the data set of the page in view and at nothing once the windows are
 * closed. What was posted is then read back from the database, and in one test a fiscal number is
 * taken from the new sequence. The fixture sets the session's company, location and user by hand,
 * because no login is run.
 */
#include "platform/DataSet.h"
#include "platform/ui/DataNavigator.h"
#include "platform/ui/WindowRegistry.h"
#include "session/FiscalNumbering.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/FieldLookupWindow.h"
#include "session/ui/LoginFixture.h"
#include "session/ui/SearchByFieldCode.h"
#include "session/ui/TFdefClasesDocumentos.h"
#include "session/ui/TFdefComprobantesFiscales.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>

using namespace quorbit;
using namespace quorbit::test;

namespace {

using Button = DataNavigator::Button;

// Company 01 (of the login fixture) with the electronic receipt types E31 and E32 and
// the old type B01; company 02 with E33. The windows are opened as the main menu
// opens them, the navigator on a tool bar as in the main window.
class FiscalReceiptWindows : public LoginFixture {
protected:
    void SetUp() override
    {
        // Must come first: it creates the companies and attaches the database that the inserts and
        // windows below depend on.
        LoginFixture::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "001";
        s.CurrentUser = "ANA";
        const QString type = "INSERT INTO comprobantes_fiscales (cia_codigo, ncf_codigo, ncf_descripcion) "
                             "VALUES (?, ?, ?)";
        db().execute(type, {"01", "E31", "A CREDITO FISCAL"});
        db().execute(type, {"01", "E32", "B CONSUMO"});
        db().execute(type, {"01", "B01", "C ANTERIOR"});
        // This row and B01 are the ones that must stay out of the lists: one belongs to another
        // company, the other is not an electronic type.
        db().execute(type, {"02", "E33", "D OTRA COMPANIA"});
        main.addToolBar(bar);
        main.setCentralWidget(area);
        main.show();
        registry.setNavigator(navigator);
        RegisterSessionWindows(registry, dm);
    }

    void TearDown() override
    {
        // The windows close while the database is still up, and the registry lets go of the
        // navigator before the base class tears the database down.
        area->closeAllSubWindows();
        registry.setNavigator(nullptr);
        LoginFixture::TearDown();
    }

    template <typename Window>
    Window* open(const char* windowClass)
    {
        // A wrong class gives null and a recorded failure, but the test goes on, so callers must
        // assert the result before using it.
        auto* w = qobject_cast<Window*>(ShowChildForm(dm, registry, area, windowClass));
        EXPECT_NE(w, nullptr);
        return w;
    }

    // Writes into a cell as the cell editor does when the user has typed.
    static void type(QTableWidget* grid, int column, const QString& text)
    {
        // The grid needs a current row with an item in that column. Moving the current cell first
        // makes the window see the change of column before the change of text.
        const int row = grid->currentRow();
        grid->setCurrentCell(row, column);
        grid->item(row, column)->setText(text);
    }

    // F5 in the current cell of the grid, the lookup answered with that code; the codes
    // that the lookup listed go to *listed.
    void searchInGrid(QTableWidget* grid, int column, const QString& code, QStringList* listed = nullptr)
    {
        grid->setFocus();
        grid->setCurrentCell(grid->currentRow(), column);
        // The search takes its field from the session, which moving to the column must have set; a
        // wrong value would open another lookup.
        ASSERT_EQ(s.SearchFieldOfGrid, "NCF_CODIGO");
        // Queued before the search because the lookup is modal: the action has to run from a timer
        // while SearchByFieldCode is still waiting. It accepts the window even if the code was not
        // listed, so a missing code shows up in the caller's checks instead of hanging the test.
        WhenModal<TFConsultaEstandar>([code, listed](TFConsultaEstandar* window) {
            auto* results = window->findChild<QTableWidget*>("grdConsulta");
            for (int r = 0; r < results->rowCount(); ++r) {
                if (listed)
                    *listed << results->item(r, 0)->text();
                if (results->item(r, 0)->text() == code)
                    results->setCurrentCell(r, 0);
            }
            window->accept();
        });
        SearchByFieldCode(dm, grid, s.SearchFieldOfGrid, grid);
    }

    QString cell(QTableWidget* grid, int row, int column) { return grid->item(row, column)->text(); }

    WindowRegistry registry;
    QMainWindow main;
    QToolBar* bar = new QToolBar;
    QMdiArea* area = new QMdiArea;
    // Must stay below bar and main, since its initialiser uses both.
    DataNavigator* navigator = new DataNavigator(bar, prompt, &main);
};

TEST_P(FiscalReceiptWindows, AClassWithASequencePerLocationIsSetUpAndNumbersFromIt)
{
    // A class left over from an earlier search; opening the window must clear it.
    s.SearchDocumentClass = "OTRA";
    auto* w = open<TFdefClasesDocumentos>("TFdefClasesDocumentos");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(s.SearchDocumentClass, "");
    // Compares addresses: the navigator has to work on this very window's data set, not on an
    // equal one.
    EXPECT_EQ(navigator->dataSet(), &w->classes());
    auto* classes = child<QTableWidget>(w, "grdClases");

    navigator->click(Button::Insert);
    ASSERT_EQ(classes->currentRow(), 0);
    // A new row already carries an eight-digit zero sequence that nobody typed.
    EXPECT_EQ(cell(classes, 0, 3), "00000000");
    type(classes, 0, "FT");
    type(classes, 1, "FACTURA ELECTRONICA");
    QStringList listed;
    searchInGrid(classes, 2, "E31", &listed);
    // Of the four types in the fixture, B01 and the E33 of company 02 are filtered out.
    EXPECT_EQ(listed, (QStringList{"E31", "E32"})) << "the company's electronic types only";
    EXPECT_EQ(cell(classes, 0, 2), "E31");
    navigator->click(Button::Post);
    // A refused post would have shown a message; the messages are joined into the failure text so
    // that the cause can be read.
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('|').toStdString();
    const auto stored = db().row("SELECT * FROM clases_documentos WHERE cia_codigo = ? AND cld_codigo = ?", {"01", "FT"});
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->text("ncf_codigo"), "E31");
    // The state was never typed, so it comes from the defaults of a new row.
    EXPECT_EQ(stored->text("cld_estado"), "A");

    // Changing the page moves the same navigator from the classes to their locations, so the
    // Insert and Post below act on the second table.
    child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
    EXPECT_EQ(navigator->dataSet(), &w->locations());
    EXPECT_EQ(child<QLineEdit>(w, "edtcld_codigo")->text(), "FT");
    auto* locations = child<QTableWidget>(w, "grdLocalidades");
    navigator->click(Button::Insert);
    ASSERT_EQ(locations->currentRow(), 0);
    EXPECT_EQ(cell(locations, 0, 3), "0");
    type(locations, 0, "001");
    searchInGrid(locations, 1, "E31");
    type(locations, 2, "00000000");
    // Replaces the default of 0 checked above; with 100 here the first number taken is not
    // reported as near the end.
    type(locations, 3, "100");
    navigator->click(Button::Post);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('|').toStdString();

    const TakenFiscalNumber taken = TakeNextClassNumber(dm, true, "001", "FT", "E31");
    // The stored sequence is 00000000, so the next is 1, written with ten digits after the type:
    // E31 and 0000000001 give E310000000001. The row then holds the ten-digit form, although eight
    // digits were typed.
    EXPECT_EQ(taken.ncf, "E310000000001");
    EXPECT_FALSE(taken.nearEnd);
    EXPECT_EQ(db().scalar("SELECT ncf_secuencia FROM clases_documentos_localidad WHERE cia_codigo = ? AND "
                          "loc_codigo = ? AND cld_codigo = ?",
                          {"01", "001", "FT"})
                  .toString(),
              "0000000001");
}

TEST_P(FiscalReceiptWindows, TheLocationPageFollowsTheClassInView)
{
    const QString cls = "INSERT INTO clases_documentos (cia_codigo, cld_codigo, cld_descripcion, ncf_codigo) "
                        "VALUES (?, ?, ?, ?)";
    db().execute(cls, {"01", "FT", "FACTURAS", "E31"});
    db().execute(cls, {"01", "NC", "NOTAS", "E34"});
    const QString loc = "INSERT INTO clases_documentos_localidad (cia_codigo, loc_codigo, cld_codigo, ncf_codigo) "
                        "VALUES (?, ?, ?, ?)";
    // Each class gets one location, and a different one, so a single row in the grid tells which
    // class it was filtered by.
    db().execute(loc, {"01", "001", "FT", "E31"});
    db().execute(loc, {"01", "002", "NC", "E34"});
    auto* w = open<TFdefClasesDocumentos>("TFdefClasesDocumentos");
    ASSERT_NE(w, nullptr);
    auto* pages = child<QTabWidget>(w, "PageControl1");
    auto* locations = child<QTableWidget>(w, "grdLocalidades");

    pages->setCurrentIndex(1);
    ASSERT_EQ(locations->rowCount(), 1);
    EXPECT_EQ(cell(locations, 0, 0), "001");

    pages->setCurrentIndex(0);
    EXPECT_EQ(navigator->dataSet(), &w->classes());
    // Row 1 is NC, chosen while the location page is hidden; that page must catch up when it is
    // shown again.
    child<QTableWidget>(w, "grdClases")->setCurrentCell(1, 0);
    pages->setCurrentIndex(1);
    EXPECT_EQ(child<QLineEdit>(w, "edtcld_descripcion")->text(), "NOTAS");
    ASSERT_EQ(locations->rowCount(), 1);
    EXPECT_EQ(cell(locations, 0, 0), "002");

    // A new location row belongs to the class in view.
    navigator->click(Button::Insert);
    // Nobody typed the class code: the new row takes it from the class in view, NC.
    EXPECT_EQ(w->locations().field("cld_codigo").toString(), "NC");
    // Drops the half-filled row, so that no edit is pending when the windows are closed.
    navigator->click(Button::Cancel);

    area->closeAllSubWindows();
    // The data set belongs to the closed window, so the navigator must not go on pointing to it.
    EXPECT_EQ(navigator->dataSet(), nullptr);
}

TEST_P(FiscalReceiptWindows, TheTypesWindowListsTheElectronicTypesAndEditsThroughTheNavigator)
{
    auto* w = open<TFdefComprobantesFiscales>("TFdefComprobantesFiscales");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Comprantes Fiscales");
    EXPECT_EQ(navigator->dataSet(), &w->types());
    auto* grid = child<QTableWidget>(w, "grdComprobantes");
    // Two of the fixture's four types, by the same rule as in the lookup: electronic, and of the
    // current company.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cell(grid, 0, 0), "E31");
    EXPECT_EQ(cell(grid, 1, 0), "E32");
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers) << "typing does not start an edit";

    navigator->click(Button::Insert);
    // Insert opens the grid for typing and a successful Post closes it again, as checked further
    // down.
    EXPECT_NE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // E31 and E32 hold rows 0 and 1, so the new row is added after them at index 2.
    ASSERT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(cell(grid, 2, 2), "N");
    type(grid, 0, "E41");
    type(grid, 1, "COMPRAS");
    navigator->click(Button::Post);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('|').toStdString();
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    const auto stored = db().row("SELECT * FROM comprobantes_fiscales WHERE cia_codigo = ? AND ncf_codigo = ?",
                                 {"01", "E41"});
    ASSERT_TRUE(stored.has_value());
    // State, credit indicator and sequence were not typed; the values stored are the defaults of a
    // new row.
    EXPECT_EQ(stored->text("ncf_estado"), "A");
    EXPECT_EQ(stored->text("ncf_ind_credito_fiscal"), "N");
    EXPECT_EQ(stored->text("ncf_secuencia"), "00000000");

    area->closeAllSubWindows();
    EXPECT_EQ(navigator->dataSet(), nullptr);
}

QUORBIT_ON_ALL_ENGINES(FiscalReceiptWindows);

}  // namespace
