/*
 * Drives the field lookup, article and customer search windows with simulated keys and clicks
 * against a database seeded with a few rows per table. Tests either build a window themselves and
 * inspect it after show(), or go through SearchByFieldCode, which blocks in a modal loop, so their
 * steps must be queued beforehand. The starting text travels in through session.SearchText, and
 * the chosen code comes back in the edit or grid cell passed to the call. Messages the windows
 * raise are read from the fixture's prompt object, so an empty prompt.shown means nothing was
 * reported.
 */
#include "platform/Errors.h"
#include "session/FieldLookup.h"
#include "session/SearchPageModel.h"
#include "session/SessionRoutinesFixture.h"
#include "session/ui/ArticleSearchWindow.h"
#include "session/ui/CustomerSearchWindow.h"
#include "session/ui/FieldLookupWindow.h"
#include "session/ui/SearchByFieldCode.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace quorbit;

namespace {

// Reads through the model, so it serves both the QTableWidget and the QTableView grids. For a grid
// that loads by pages it sees only the rows fetched so far, in the order they are shown.
QStringList columnTexts(const QTableView& grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        texts << grid.model()->index(r, column).data().toString();
    return texts;
}

// Counts the rows the model holds now, which for a paged grid is fewer than the query matches
// until the scrolling reaches the end.
int rowCount(const QTableView& grid)
{
    return grid.model()->rowCount();
}

// The column of the grid that shows the query's column of that name.
int columnOf(const QTableView& grid, const QString& name)
{
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        if (grid.model()->headerData(c, Qt::Horizontal).toString() == name)
            return c;
    // With -1 the caller's index is invalid and its text empty, so a missing column shows up as a
    // failed comparison.
    return -1;
}

// Scrolls the grid to its last row, as the user dragging the scroll bar down does.
void scrollToEnd(QTableView& grid)
{
    // Without this the scroll bar may still have the maximum of the earlier row count. Setting it
    // to a value it already has emits no change, so nothing more would be read.
    QCoreApplication::processEvents();  // the grid lays out the rows it has
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
}

// Finds a control by object name and type together: a control with the right name but another type
// counts as absent. Throwing lets callers use the reference without a null check, and the message
// names the control that was looked for.
template <typename T>
T& child(QWidget& window, const char* name)
{
    T* widget = window.findChild<T*>(QLatin1String(name));
    if (!widget)
        throw std::runtime_error(std::string("no control ") + name);
    return *widget;
}

void doubleClickRow(QTableView& grid, int row)
{
    // visualRect gives viewport coordinates, hence the events go to the viewport and not to the
    // grid itself. The row has to be laid out and visible for its centre to be a point that can be
    // clicked.
    const QPoint at = grid.visualRect(grid.model()->index(row, 0)).center();
    // The plain click makes the row the current one before the double-click arrives, as happens
    // with a real mouse.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
}

// Seeds the rows whose codes, order and counts the tests below spell out. A row added here can
// change those expected lists, above all for payment terms and articles, where the whole list is
// compared.
class SearchWindows : public test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        // Each row has a purpose: O'NEIL carries a quote, 50% a wildcard character, and code 31
        // belongs to company 02. That last one contains "30 DIAS" too, so a lookup that ignored
        // the company would list it beside 30.
        const char* terms[][3] = {{"01", "30", "30 DIAS"}, {"01", "45", "45 DIAS"}, {"01", "ON", "CUENTA O'NEIL"},
                                  {"01", "50", "50% INICIAL"}, {"02", "31", "30 DIAS OTRA EMPRESA"}};
        for (const auto& t : terms)
            insert("condiciones_pago", {"cia_codigo", "cpa_codigo", "cpa_descripcion"}, {t[0], t[1], t[2]});
        // Two descriptions contain CEMENTO, one at the start and one at the end, so a search for
        // "cem" finds both only if it matches inside the text.
        const char* articles[][4] = {{"A1", "CEMENTO GRIS", "7460001", "100"},
                                     {"A2", "BLOQUE DE CEMENTO", "7460002", "1250.5"},
                                     {"A3", "VARILLA", "7460003", "10"}};
        for (const auto& a : articles)
            insert("articulos",
                   {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_codigo_barra", "art_precio"},
                   {"01", "T1", a[0], a[1], a[2], a[3]});
        insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"}, {"01", "AL1", "PRINCIPAL"});
        insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"}, {"01", "AL2", "PATIO"});
        // A1 has stock in two warehouses, which gives the stock panel two lines to show.
        insert("articulos_almacen", {"cia_codigo", "tpi_codigo", "alm_codigo", "art_codigo", "ara_existencia"},
               {"01", "T1", "AL1", "A1", 1000});
        insert("articulos_almacen", {"cia_codigo", "tpi_codigo", "alm_codigo", "art_codigo", "ara_existencia"},
               {"01", "T1", "AL2", "A1", 5});
        session.CurrentInventoryType = "T1";
        // A percentage: the price 1250.5 of A2 becomes 1250.5 x 1.18 = 1475.59, the figure the
        // article test expects.
        session.CompanyTaxRate = 18;

        insert("divisiones", {"cia_codigo", "div_codigo", "descripcion"}, {"01", "D1", "SUR"});
        insert("divisiones", {"cia_codigo", "div_codigo", "descripcion"}, {"01", "D2", "NORTE"});
        insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion", "div_codigo"}, {"01", "002", "NORTE", "D2"});
        // Both customers share the surname, so only the branch can tell them apart. C2 is in
        // locality 002, which belongs to D2, while the current division is D1.
        const char* customers[][5] = {{"C1", "PATRICK", "O'NEIL", "001", "001-0000001-1"},
                                      {"C2", "MARIA", "O'NEIL", "002", "001-0000002-2"}};
        for (const auto& c : customers)
            insert("clientes", {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos", "loc_codigo", "clt_cedula"},
                   {"01", c[0], c[1], c[2], c[3], c[4]});
        session.CurrentDivision = "D1";
    }

    // Runs the steps on the modal window T once it is open (SearchByFieldCode waits
    // in its exec()).
    template <typename T>
    void whenOpen(std::function<void(T&)> steps)
    {
        // A zero timer fires only when an event loop runs, here the one inside the modal window's
        // exec(). So whenOpen has to come before the call that opens the window, and the steps
        // must end by closing it or that call does not return. The steps are captured by value
        // because whenOpen has returned by then.
        QTimer::singleShot(0, [steps] {
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            // The cast also gives null when a modal window of another type is open. That one is
            // closed so that the blocked call can return and the test can go on to report the
            // failure.
            if (!window) {
                ADD_FAILURE() << "the search window did not open";
                if (QWidget* other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            steps(*window);
        });
    }
};

TEST_P(SearchWindows, GenericWindowFiltersLiveByDescriptionOrCode)
{
    // The window is built directly here, so the lookup has to be prepared first. The tests that go
    // through SearchByFieldCode make no such call.
    PrepareFieldLookup(ctx(), "CPA_CODIGO");
    session.SearchText = "30";
    TFConsultaEstandar window(ctx());
    window.show();
    EXPECT_EQ(window.windowTitle(), "Consulta");
    EXPECT_TRUE(session.SearchText.isEmpty()) << "the starting text is taken once";
    auto& filter = child<QLineEdit>(window, "edtBuscar");
    auto& grid = child<QTableWidget>(window, "grdConsulta");
    EXPECT_EQ(filter.text(), "30");
    EXPECT_TRUE(child<QRadioButton>(window, "rbDescripcion").isChecked());
    EXPECT_EQ(columnTexts(grid, 0), QStringList({"30"}));
    EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), "Código");

    // The list follows the text once the typing pauses.
    window.setTypingPause(10);
    // Waits for the expected list instead of sleeping for a fixed time, as the query starts only
    // after the pause. With a 10 ms pause, lists for half-typed texts may come and go before the
    // final one.
    auto typed = [&](const char* text, int column, const QStringList& expected) {
        filter.clear();
        QTest::keyClicks(&filter, text);
        EXPECT_TRUE(QTest::qWaitFor([&] { return columnTexts(grid, column) == expected; }, 5000))
            << text << ": " << columnTexts(grid, column).join(", ").toStdString();
    };
    typed("dias", 1, {"30 DIAS", "45 DIAS"});
    typed("o'neil", 0, {"ON"});
    // The percent sign is matched as an ordinary character: as a wildcard it would list all four
    // terms of the company, not just "50% INICIAL".
    typed("%", 0, {"50"});

    child<QRadioButton>(window, "rbCodigo").click();
    // The match is inside the code, not only at its start: "5" finds 45 as well as 50, but not 30
    // or ON.
    typed("5", 0, {"45", "50"});  // by code, ordered by code
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("\n").toStdString();
}

TEST_P(SearchWindows, TheChosenCodeGoesBackIntoTheEdit)
{
    QLineEdit edit;
    edit.setObjectName("editcpa_codigo");
    edit.setText("45");
    session.SearchText = edit.text();
    // Enter in the grid moves to OK, Enter there accepts.
    whenOpen<TFConsultaEstandar>([](TFConsultaEstandar& window) {
        auto& grid = child<QTableWidget>(window, "grdConsulta");
        auto& ok = child<QPushButton>(window, "btnOK");
        QTest::keyClick(&grid, Qt::Key_Return);
        EXPECT_EQ(window.focusWidget(), &ok);
        QTest::keyClick(&ok, Qt::Key_Return);
    });
    // mid(4) drops the "edit" prefix, so "editcpa_codigo" asks for "cpa_codigo". Other calls pass
    // the same field in capitals.
    SearchByFieldCode(ctx(), &edit, edit.objectName().mid(4));
    EXPECT_EQ(edit.text(), "45");

    // A double-click on a row chooses it.
    session.SearchText = "dias";
    whenOpen<TFConsultaEstandar>([](TFConsultaEstandar& window) {
        auto& grid = child<QTableWidget>(window, "grdConsulta");
        ASSERT_EQ(grid.rowCount(), 2);
        // "dias" lists 30 and 45, so row 1 is 45, the text the edit already holds. The next run
        // picks row 0, where the edit has to change to 30.
        doubleClickRow(grid, 1);
        if (window.isVisible())
            window.reject();
    });
    SearchByFieldCode(ctx(), &edit, "cpa_codigo");
    EXPECT_EQ(edit.text(), "45");
    session.SearchText = "dias";
    whenOpen<TFConsultaEstandar>([](TFConsultaEstandar& window) {
        doubleClickRow(child<QTableWidget>(window, "grdConsulta"), 0);
    });
    SearchByFieldCode(ctx(), &edit, "cpa_codigo");
    EXPECT_EQ(edit.text(), "30");

    // Cancelled: the field keeps its text.
    whenOpen<TFConsultaEstandar>([](TFConsultaEstandar& window) { child<QPushButton>(window, "btnCancelar").click(); });
    SearchByFieldCode(ctx(), &edit, "cpa_codigo");
    EXPECT_EQ(edit.text(), "30");
    EXPECT_TRUE(session.SearchText.isEmpty());
}

TEST_P(SearchWindows, TheChosenCodeGoesIntoTheGridCell)
{
    QTableWidget cells(2, 3);
    cells.setCurrentCell(1, 2);
    // Only "CUENTA O'NEIL" contains this text, so accepting without touching the grid has a single
    // row to return.
    session.SearchText = "o'n";
    whenOpen<TFConsultaEstandar>([](TFConsultaEstandar& window) {
        QTest::keyClick(&child<QLineEdit>(window, "edtBuscar"), Qt::Key_Return);  // OK is the default button
    });
    SearchByFieldCode(ctx(), &cells, "CPA_CODIGO");
    // A new QTableWidget has no items in its cells, so the item must have been created by the
    // lookup. The assertion stops the test before the next line would dereference null.
    ASSERT_NE(cells.item(1, 2), nullptr);
    EXPECT_EQ(cells.item(1, 2)->text(), "ON");
}

TEST_P(SearchWindows, AQueryFailureIsShownAndAnUnknownFieldListsNothing)
{
    QLineEdit edit;
    edit.setText("X");
    whenOpen<TFConsultaEstandar>([](TFConsultaEstandar& window) {
        EXPECT_EQ(child<QTableWidget>(window, "grdConsulta").rowCount(), 0);
        QTest::keyClicks(&child<QLineEdit>(window, "edtBuscar"), "30");
        // Accepting with no row in the list must leave the edit as it was and raise no message.
        window.accept();
    });
    SearchByFieldCode(ctx(), &edit, "XYZ_CODIGO");
    EXPECT_EQ(edit.text(), "X");
    EXPECT_TRUE(prompt.shown.isEmpty());

    // With the table gone the query itself fails. Unlike the unknown field above, this has to be
    // reported, and the window still opens for the queued step to reject it.
    db().execute("DROP TABLE condiciones_pago");
    whenOpen<TFConsultaEstandar>([](TFConsultaEstandar& window) { window.reject(); });
    SearchByFieldCode(ctx(), &edit, "CPA_CODIGO");
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_TRUE(prompt.contains("Proceso Cancelado")) << prompt.shown.join("\n").toStdString();
}

// Follows one window through its states: search by description, switch to bar code, open and close
// the stock panel, then try to delete. Each part works on the list left by the one before, so the
// steps cannot be reordered freely.
TEST_P(SearchWindows, ArticleSearchByDescriptionBarCodeAndStock)
{
    session.SearchText = "cem";
    TFConsultarArticulos window(ctx());
    window.show();
    EXPECT_EQ(window.windowTitle(), "Consulta de Productos");
    auto& search = child<QLineEdit>(window, "edtBuscar");
    auto& grid = child<QTableView>(window, "grdArticulos");
    EXPECT_EQ(search.text(), "CEM");
    EXPECT_EQ(child<QLabel>(window, "lblDigite").text(), "Digite la Descripción");
    ASSERT_EQ(rowCount(grid), 2);
    EXPECT_EQ(window.articleCode(), "A2");  // by description: BLOQUE before CEMENTO
    const int priceWithTax = columnOf(grid, "art_precio_itbis");
    EXPECT_EQ(grid.model()->index(0, priceWithTax).data().toString(), "1,475.59");

    child<QRadioButton>(window, "rbCodigoBarra").click();
    EXPECT_EQ(child<QLabel>(window, "lblDigite").text(), "Digite la Código Barra");
    search.clear();
    QTest::keyClicks(&search, "7460001");
    QTest::keyClick(&search, Qt::Key_Return);
    // Here Enter in the search box runs the query and keeps the window open, whereas in the
    // generic lookup window it accepts.
    EXPECT_TRUE(window.isVisible()) << "Enter in the search box searches";
    ASSERT_EQ(rowCount(grid), 1);
    EXPECT_EQ(window.articleCode(), "A1");

    auto& stockPanel = child<QGroupBox>(window, "pnlExistencia");
    EXPECT_FALSE(stockPanel.isVisible());
    doubleClickRow(grid, 0);
    EXPECT_TRUE(stockPanel.isVisible());
    // The expected order is AL1 then AL2. Sorted by name, PATIO would come first.
    EXPECT_EQ(columnTexts(child<QTableWidget>(window, "grdExistencia"), 5), QStringList({"PRINCIPAL", "PATIO"}));
    child<QPushButton>(window, "btnCerrar").click();
    EXPECT_FALSE(stockPanel.isVisible());

    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(prompt.shown, QStringList({SearchWindowCannotDelete()}));
    EXPECT_EQ(rowCount(grid), 1);
}

TEST_P(SearchWindows, ArticleCodeGoesBackIntoTheField)
{
    QLineEdit edit;
    edit.setText("varil");
    session.SearchText = edit.text();
    whenOpen<TFConsultarArticulos>([](TFConsultarArticulos& window) {
        auto& grid = child<QTableView>(window, "grdArticulos");
        QTest::keyClick(&grid, Qt::Key_Return);
        QTest::keyClick(&child<QPushButton>(window, "btnOK"), Qt::Key_Return);
    });
    SearchByFieldCode(ctx(), &edit, "ART_CODIGO");
    EXPECT_EQ(edit.text(), "A3");
}

TEST_P(SearchWindows, CustomerSearchByBranchAndCedula)
{
    TFConsultarClientes window(ctx());
    window.show();
    auto& search = child<QLineEdit>(window, "edtBuscar");
    auto& grid = child<QTableView>(window, "grdClientes");
    EXPECT_EQ(window.windowTitle(), "Consulta de Clientes");
    // Unlike the lookup and article windows, which list rows at once, this one waits for a
    // criterion. Choosing a search field with the box empty brings up the message checked below.
    EXPECT_EQ(rowCount(grid), 0) << "nothing runs without a text";

    child<QRadioButton>(window, "rbApellido").click();
    EXPECT_EQ(prompt.shown, QStringList({CustomerSearchNeedsCriterion()}));
    EXPECT_EQ(child<QLabel>(window, "lblDigite").text(), "Digite el Apellido");

    QTest::keyClicks(&search, "o'neil");
    QTest::keyClick(&search, Qt::Key_Return);
    EXPECT_EQ(columnTexts(grid, 0), QStringList({"C1"})) << "branch SUR only";
    child<QCheckBox>(window, "chkSucursal").setChecked(false);
    // The test searches again after clearing the branch box, and C2 from the other division then
    // joins the list.
    QTest::keyClick(&search, Qt::Key_Return);
    EXPECT_EQ(columnTexts(grid, 0), QStringList({"C1", "C2"}));

    // Changing the choice with an empty box keeps the list.
    search.clear();
    child<QRadioButton>(window, "rbCedula").click();
    EXPECT_EQ(rowCount(grid), 2);
    EXPECT_EQ(child<QLabel>(window, "lblDigite").text(), "Digite la Cédula");
}

// The same window and the same customer give different values: the field name passed to
// SearchByFieldCode decides whether the cedula or the customer code is returned.
TEST_P(SearchWindows, CedulaFieldReceivesTheCedula)
{
    QLineEdit edit;
    edit.setObjectName("editclt_cedula");
    session.SearchText = "PATRICK";
    whenOpen<TFConsultarClientes>([](TFConsultarClientes& window) {
        EXPECT_EQ(rowCount(child<QTableView>(window, "grdClientes")), 1);
        child<QPushButton>(window, "btnOK").click();
    });
    SearchByFieldCode(ctx(), &edit, edit.objectName().mid(4));
    EXPECT_EQ(edit.text(), "001-0000001-1");

    session.SearchText = "PATRICK";
    whenOpen<TFConsultarClientes>([](TFConsultarClientes& window) { child<QPushButton>(window, "btnOK").click(); });
    SearchByFieldCode(ctx(), &edit, "CLT_CODIGO");
    EXPECT_EQ(edit.text(), "C1");
}

TEST_P(SearchWindows, LookupAsksOnceTheTypingPausesAndEnterTakesTheTextAsItStands)
{
    PrepareFieldLookup(ctx(), "CPA_CODIGO");
    TFConsultaEstandar window(ctx());
    // A pause far longer than the gaps the test leaves between keys, so that a loaded
    // machine cannot make a gap look like a pause.
    window.setTypingPause(3000);
    window.show();
    auto& filter = child<QLineEdit>(window, "edtBuscar");
    auto& grid = child<QTableWidget>(window, "grdConsulta");
    ASSERT_EQ(columnTexts(grid, 0), QStringList({"30", "45", "50", "ON"})) << "the whole list at once";

    // Keys typed in a row: nothing is asked until the typing pauses, then one query
    // for the text they make (none for "d", "di", "dia").
    const quint64 before = db().statementsRun();
    QTest::keyClicks(&filter, "dias");
    EXPECT_EQ(columnTexts(grid, 0), QStringList({"30", "45", "50", "ON"}));
    EXPECT_EQ(db().statementsRun(), before);
    // The limit of 15 seconds leaves ample room beyond the 3 second pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowCount(grid) == 2; }, 15000));
    EXPECT_EQ(columnTexts(grid, 1), QStringList({"30 DIAS", "45 DIAS"}));
    EXPECT_EQ(db().statementsRun(), before + 1);

    // A key before the pause drops the query of the text before it.
    filter.clear();
    QTest::keyClicks(&filter, "3");
    QTest::qWait(50);
    QTest::keyClicks(&filter, "0 d");
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowCount(grid) == 1; }, 15000));
    EXPECT_EQ(columnTexts(grid, 1), QStringList({"30 DIAS"}));
    // The row count alone would prove little, since "3" also matches just "30 DIAS". One more
    // statement in total shows that neither the emptied box nor the lone "3" was queried.
    EXPECT_EQ(db().statementsRun(), before + 2);

    // Enter before the pause accepts the first row of the text as it stands.
    filter.clear();
    QTest::keyClicks(&filter, "45");
    QTest::keyClick(&filter, Qt::Key_Return);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The grid still showed 30 when Enter was pressed, so getting 45 means that accepting first
    // brought the list up to date with the text.
    EXPECT_EQ(window.code(), "45");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("\n").toStdString();
}

TEST_P(SearchWindows, ArticleWindowShowsTheFirstPageAndReadsMoreAsItScrolls)
{
    QList<Row> rows;
    // Codes and descriptions are padded to three digits (7 gives T007 and "TUBO 007"), so that
    // sorting them as text keeps the numeric order.
    for (int i = 1; i <= 250; ++i)
        rows << Row{{"cia_codigo", "01"},
                    {"tpi_codigo", "T1"},
                    {"art_codigo", QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0'))},
                    {"art_descripcion", QStringLiteral("TUBO %1").arg(i, 3, 10, QLatin1Char('0'))}};
    db().insertBatch(BaseTable("articulos"), rows);
    TFConsultarArticulos window(ctx());
    window.show();
    auto& grid = child<QTableView>(window, "grdArticulos");
    const int page = SearchPageModel::kDefaultPageSize;
    ASSERT_EQ(rowCount(grid), page) << "the first page only";
    EXPECT_EQ(window.articleCode(), "A2");
    EXPECT_EQ(columnTexts(grid, 1).mid(0, 4), QStringList({"BLOQUE DE CEMENTO", "CEMENTO GRIS", "TUBO 001", "TUBO 002"}));

    scrollToEnd(grid);
    // One scroll adds exactly one page. The fixed row counts suit a page size from 64 to 126: two
    // pages must fit in the 253 rows, and four must cover them.
    EXPECT_EQ(rowCount(grid), 2 * page);
    scrollToEnd(grid);
    scrollToEnd(grid);
    // 250 tubes plus the three articles from SetUp.
    EXPECT_EQ(rowCount(grid), 253) << "every article once the end is reached";
    EXPECT_EQ(columnTexts(grid, 1).last(), "VARILLA");
    // removeDuplicates returns how many entries it removed, so 0 means no row was read twice where
    // one page meets the next.
    EXPECT_EQ(columnTexts(grid, 1).removeDuplicates(), 0);

    // The row chosen further down is the one returned.
    grid.setCurrentIndex(grid.model()->index(201, 0));
    EXPECT_EQ(window.articleCode(), "T200");

    // A typed term narrows the list, again from its first page.
    auto& search = child<QLineEdit>(window, "edtBuscar");
    search.clear();
    QTest::keyClicks(&search, "tubo 01");
    QTest::keyClick(&search, Qt::Key_Return);
    // The matches are TUBO 010 to TUBO 019. "TUBO 001" does not contain "TUBO 01".
    EXPECT_EQ(rowCount(grid), 10);
    EXPECT_EQ(window.articleCode(), "T010");
    search.clear();
    QTest::keyClicks(&search, "tubo");
    QTest::keyClick(&search, Qt::Key_Return);
    EXPECT_EQ(rowCount(grid), page);
    EXPECT_EQ(window.articleCode(), "T001");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("\n").toStdString();
}

// All 130 customers have the same name, so only the code can put them in a fixed order. The first
// and last codes checked here depend on that order holding from page to page.
TEST_P(SearchWindows, CustomerWindowReadsMoreAsItScrolls)
{
    QList<Row> rows;
    for (int i = 1; i <= 130; ++i)
        rows << Row{{"cia_codigo", "01"},
                    {"clt_codigo", QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0'))},
                    {"clt_nombres", "ANA"},
                    {"clt_apellidos", "GARCIA"},
                    {"loc_codigo", "001"}};
    db().insertBatch(BaseTable("clientes"), rows);
    TFConsultarClientes window(ctx());
    window.show();
    auto& grid = child<QTableView>(window, "grdClientes");
    child<QCheckBox>(window, "chkSucursal").setChecked(false);
    auto& search = child<QLineEdit>(window, "edtBuscar");
    QTest::keyClicks(&search, "ana");
    QTest::keyClick(&search, Qt::Key_Return);
    ASSERT_EQ(rowCount(grid), SearchPageModel::kDefaultPageSize);
    EXPECT_EQ(window.customerCode(), "G001");
    scrollToEnd(grid);
    scrollToEnd(grid);
    // Neither customer from SetUp contains "ana", so the total is the batch alone.
    EXPECT_EQ(rowCount(grid), 130);
    EXPECT_EQ(columnTexts(grid, 0).last(), "G130");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("\n").toStdString();
}

// TEST_P bodies run only where their suite is instantiated, and this is the one place that does so
// for SearchWindows. A test added to the fixture needs no line of its own here.
QUORBIT_ON_ALL_ENGINES(SearchWindows);

}  // namespace
