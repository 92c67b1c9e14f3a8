/*
 * Checks that toolbar, edits and grid stay in step with one DataSet in both directions. Moving or
 * changing the data set refreshes the widgets, while typing, clicking or selecting in a widget
 * edits, moves or posts the data set. Results are read back from the database, because the widgets
 * alone would not prove that a post happened. Errors and questions go through a scripted prompt,
 * so answers must be queued before the click that asks.
 */
#include "platform/DataSet.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataNavigator.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

using namespace quorbit;
using quorbit::test::Contents;
using quorbit::test::TestDatabase;
using Button = DataNavigator::Button;

namespace {

// Gives each test a fresh SQLite table with two rows and a data set over it that is still closed.
// Tests open it themselves, since some check the state before opening.
class DataAware : public testing::Test {
protected:
    void SetUp() override
    {
        table.name = "probe_setup";
        table.columns = {{"code", ColumnType::Text, 10}, {"name", ColumnType::Text, 40},
                         {"active", ColumnType::Text, 1},  {"kind", ColumnType::Text, 1},
                         {"secret", ColumnType::Text, 40}, {"due", ColumnType::Date}};
        table.primaryKey = {"code"};
        CreateMissingTables(db(), {table});
        db().insert(table, Row{{"code", "A"}, {"name", "Uno"}, {"active", "S"}, {"kind", "C"}, {"secret", "clave-a"},
                               {"due", QDate(2026, 3, 1)}});
        // Row B leaves secret and due unset, so the tests also cover null columns.
        db().insert(table, Row{{"code", "B"}, {"name", "Dos"}, {"active", "N"}, {"kind", "D"}});
        ds = std::make_unique<DataSet>(db(), table);
        ds->setQuery("SELECT * FROM probe_setup ORDER BY code");
    }
    Database& db() { return database.db(); }
    QString stored(const QString& column, const QString& code)
    {
        // Reads the table directly, past the data set, so edits not yet posted do not show. A
        // missing row gives empty text.
        return db().scalar(QStringLiteral("SELECT %1 FROM probe_setup WHERE code = ?").arg(column), {code}).toString();
    }
    QStringList enabled(const DataNavigator& nav)
    {
        QStringList names;
        // Walks the buttons by their numeric value, so the expected lists must follow that order.
        // The 10 matches the action count checked in the first test.
        for (int b = 0; b < 10; ++b)
            if (nav.action(Button(b))->isEnabled())
                names << nav.action(Button(b))->toolTip();
        return names;
    }

    // Declared before the data set so that it is destroyed after it; the data set is built on this
    // connection.
    TestDatabase database{Engine::SQLite, Contents::Empty};
    TableDef table;
    std::unique_ptr<DataSet> ds;
    ScriptedPrompt prompt;
};

TEST_F(DataAware, NavigatorEnablesItsButtonsByStateAndPosition)
{
    QToolBar bar;
    DataNavigator nav(&bar, prompt);
    EXPECT_EQ(bar.actions().size(), 10);
    EXPECT_EQ(nav.action(Button::Cancel)->toolTip(), "Cancelar Edición");
    EXPECT_TRUE(enabled(nav).isEmpty());  // nothing bound

    nav.bind(ds.get());
    EXPECT_TRUE(enabled(nav).isEmpty());  // bound but closed
    ds->open();
    // On the first row the two backward moves are off, and Post and Cancel wait for an edit.
    EXPECT_EQ(enabled(nav), QStringList({"Siguiente Registro", "Ultimo Registro", "Insertar Registro",
                                         "Borrar Registro", "Modificar Registro", "Refrescar Datos"}));
    nav.click(Button::Last);
    EXPECT_EQ(enabled(nav), QStringList({"Primer Registro", "Registro Anterior", "Insertar Registro",
                                         "Borrar Registro", "Modificar Registro", "Refrescar Datos"}));
    nav.click(Button::Edit);
    // Editing swaps Modify and Refresh for Post and Cancel; the moves still follow the position,
    // which is the last row.
    EXPECT_EQ(enabled(nav), QStringList({"Primer Registro", "Registro Anterior", "Insertar Registro",
                                         "Borrar Registro", "Grabar Registro", "Cancelar Edición"}));
    nav.click(Button::Cancel);
    nav.click(Button::Insert);
    // A row being inserted has no place among the others yet, so moves both ways are on, while
    // Delete and Modify are off.
    EXPECT_EQ(enabled(nav), QStringList({"Primer Registro", "Registro Anterior", "Siguiente Registro",
                                         "Ultimo Registro", "Insertar Registro", "Grabar Registro",
                                         "Cancelar Edición"}));
    nav.click(Button::Cancel);

    // A destroyed data set detaches itself.
    ds.reset();
    // The navigator must drop its pointer when the data set goes, or its next use would touch
    // freed memory.
    EXPECT_EQ(nav.dataSet(), nullptr);
    EXPECT_TRUE(enabled(nav).isEmpty());
}

TEST_F(DataAware, NavigatorShowsARefusedPostAndKeepsTheRow)
{
    QToolBar bar;
    DataNavigator nav(&bar, prompt);
    ds->open();
    nav.bind(ds.get());
    nav.click(Button::Insert);
    // A is already a primary key in the table, so the post is bound to fail.
    ds->setField("code", "A");
    nav.click(Button::Post);
    // Only the heading and the count are compared, because the second text is the database's own
    // wording.
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown.at(0), "Proceso Cancelado debido al siguiente error:");
    // The failed post leaves the row in Insert, so the user can correct the key and post again.
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    EXPECT_TRUE(nav.action(Button::Post)->isEnabled());
}

TEST_F(DataAware, NavigatorAsksBeforeDeleting)
{
    QToolBar bar;
    DataNavigator nav(&bar, prompt);
    ds->open();
    nav.bind(ds.get());
    prompt.queueAnswer(false);
    nav.click(Button::Delete);
    // A refused question must leave the row in the table.
    EXPECT_EQ(stored("name", "A"), "Uno");
    prompt.queueAnswer(true);
    nav.click(Button::Delete);
    EXPECT_TRUE(stored("name", "A").isEmpty());
    EXPECT_EQ(ds->count(), 1);
}

TEST_F(DataAware, ControlsShowTheRowAndWriteWhatIsEntered)
{
    QLineEdit code, name, due, secret;
    QCheckBox active;
    QComboBox kind;
    DataControls controls(*ds, prompt);
    // The column is named in capitals here and in lower case in the table, so names match
    // regardless of case. The last argument makes the edit turn typed letters into capitals, as
    // the az case below shows.
    controls.bind(&code, "CODE", true);
    controls.bind(&name, "name");
    controls.bind(&due, "due");
    controls.bindSecret(&secret, "secret");
    controls.bind(&active, "active");
    // Each pair is the stored code and the text shown for it: C is stored, Clases is displayed.
    controls.bind(&kind, "kind", {{"C", "Clases"}, {"D", "Documentos"}});
    ds->open();

    // The controls were bound while the data set was closed, so opening it is what fills them.
    EXPECT_EQ(code.text(), "A");
    EXPECT_EQ(name.text(), "Uno");
    EXPECT_EQ(due.text(), "01/03/2026");
    EXPECT_TRUE(secret.text().isEmpty());  // never shown back
    EXPECT_EQ(secret.echoMode(), QLineEdit::Password);
    EXPECT_TRUE(active.isChecked());
    EXPECT_EQ(kind.currentText(), "Clases");

    ds->next();
    EXPECT_EQ(name.text(), "Dos");
    EXPECT_FALSE(active.isChecked());
    EXPECT_EQ(kind.currentText(), "Documentos");
    EXPECT_TRUE(due.text().isEmpty());

    name.setFocus();
    // Selecting the old text makes the typed characters replace Dos instead of adding to it.
    name.selectAll();
    QTest::keyClicks(&name, "Doce");
    // Typing alone starts the edit; the test never calls edit itself.
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    active.click();
    kind.setCurrentIndex(0);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it by hand to stand for the pick.
    emit kind.activated(0);
    QTest::keyClicks(&due, "15/04/2026");
    QTest::keyClicks(&secret, "nueva");
    EXPECT_EQ(secret.text(), "nueva");
    ds->post();
    EXPECT_EQ(stored("name", "B"), "Doce");
    EXPECT_EQ(stored("active", "B"), "S");
    EXPECT_EQ(stored("kind", "B"), "C");
    EXPECT_EQ(stored("secret", "B"), "nueva");
    // Day comes first in the typed text, so 15/04/2026 is stored as 15 April.
    EXPECT_TRUE(db().row("SELECT due FROM probe_setup WHERE code = ?", {"B"})->date("due") == QDate(2026, 4, 15));
    EXPECT_TRUE(secret.text().isEmpty());  // after the post the secret edit is empty again

    // Upper case as typed; a secret left empty keeps its stored value.
    ds->first();
    // Typing a character and deleting it touches the secret but leaves it empty, which must not
    // overwrite the stored one.
    QTest::keyClicks(&secret, "x");
    QTest::keyClick(&secret, Qt::Key_Backspace);
    code.selectAll();
    QTest::keyClicks(&code, "az");
    EXPECT_EQ(code.text(), "AZ");
    ds->post();
    // The key itself was edited from A to AZ, so the row is now found under the new code, with its
    // secret unchanged.
    EXPECT_EQ(stored("secret", "AZ"), "clave-a");
}

TEST_F(DataAware, GridListsTheRowsAndMovesTheDataSet)
{
    QTableWidget grid;
    DataControls controls(*ds, prompt);
    controls.bindGrid(&grid, {{"code", "Código"}, {"name", "Descripción"}});
    ds->open();
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "Descripción");
    EXPECT_EQ(grid.item(1, 1)->text(), "Dos");

    grid.setCurrentCell(1, 0);
    // Selecting a cell moves the data set to the same row index.
    EXPECT_EQ(ds->position(), 1);

    // Editing a cell sets the column of the current row.
    grid.item(1, 1)->setText("Dos cambiado");
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    EXPECT_EQ(ds->field("name").toString(), "Dos cambiado");
    grid.setCurrentCell(0, 0);  // moving posts
    // The edit was still pending until the selection changed; the move first posts row B and then
    // goes to row 0.
    EXPECT_EQ(stored("name", "B"), "Dos cambiado");
    EXPECT_EQ(ds->position(), 0);

    // A new row shows as an extra line until it is posted.
    ds->insert();
    EXPECT_EQ(grid.rowCount(), 3);
    // The new line goes at the end and is selected, although the data set stood on the first row.
    EXPECT_EQ(grid.currentRow(), 2);
    grid.item(2, 0)->setText("C");
    grid.item(2, 1)->setText("Tres");
    ds->post();
    // Still three lines: the extra one has become the row for C instead of being added again.
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(stored("name", "C"), "Tres");

    // A move that cannot post shows the error and stays.
    ds->insert();
    // Repeats the key of an existing row so that the post triggered by the next move fails.
    grid.item(3, 0)->setText("A");
    grid.setCurrentCell(0, 0);
    EXPECT_TRUE(prompt.contains("Proceso Cancelado debido al siguiente error:"));
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    // The selection is put back on the unposted line, so grid and data set still point at the same
    // row.
    EXPECT_EQ(grid.currentRow(), 3);
}

}  // namespace

namespace {

TEST(DataAwareFormats, NumbersShowInTheirFormatAndReadBackGrouped)
{
    // Uses a table of its own because the fixture's has no numeric columns.
    TestDatabase database{Engine::SQLite, Contents::Empty};
    TableDef amounts;
    amounts.name = "probe_amounts";
    amounts.columns = {{"code", ColumnType::Text, 10}, {"amount", ColumnType::Money}, {"times", ColumnType::Integer}};
    amounts.primaryKey = {"code"};
    CreateMissingTables(database.db(), {amounts});
    database.db().insert(amounts, Row{{"code", "A"}, {"amount", 1234567.5}, {"times", 1200}});
    DataSet ds(database.db(), amounts);
    ds.setQuery("SELECT * FROM probe_amounts");
    ds.open();
    // Here the data set is already open when the controls are bound, the reverse of the fixture
    // tests.
    DataControls controls(ds);
    QLineEdit amount;
    QLineEdit times;
    QLineEdit plain;
    controls.bind(&amount, "amount");
    controls.bind(&times, "times");
    controls.bind(&plain, "code");
    struct Case {
        const char* format;
        const char* shown;
    } cases[] = {{"###,###,##0.00", "1,234,567.50"}, {"#,0.00", "1,234,567.50"}, {"0.00", "1234567.50"}, {"#,0", "1,234,568"}};
    for (const Case& c : cases) {
        controls.setDisplayFormat("amount", c.format);
        // The text changes as soon as the format is set, with no move or reopening.
        EXPECT_EQ(amount.text(), c.shown) << c.format;
    }
    controls.setDisplayFormat("times", "#,0");
    EXPECT_EQ(times.text(), "1,200");
    EXPECT_EQ(plain.text(), "A");

    // What is typed over the grouped text is stored as the number it shows.
    amount.selectAll();
    QTest::keyClicks(&amount, "2,500.25");
    times.selectAll();
    QTest::keyClicks(&times, "1,300");
    ds.post();
    // Exact comparison works because 2500.25 has an exact binary form. The typed commas must be
    // gone by now: 1,300 is stored as 1300.
    EXPECT_EQ(database.db().scalar("SELECT amount FROM probe_amounts").toDouble(), 2500.25);
    EXPECT_EQ(database.db().scalar("SELECT times FROM probe_amounts").toInt(), 1300);
}

}  // namespace
