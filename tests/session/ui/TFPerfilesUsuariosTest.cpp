/*
 * Tests the profile editor through the data navigator: which data set the navigator works on as
 * the page or the focus changes, and what its buttons then save. A posted group writes its row,
 * its visible options and its first member, each to a table of its own, and the tests read those
 * tables back. The editor takes company, module and user from the session, so SetUp fills these in
 * before making it. The last part guards the rule that somebody must remain who can open the
 * editor.
 */
#include "platform/DataSet.h"
#include "platform/ui/DataNavigator.h"
#include "session/DataModule.h"
#include "session/OptionGroups.h"
#include "session/ui/TFPerfilesUsuarios.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

using namespace quorbit;
using Button = DataNavigator::Button;

namespace {

class ProfileEditorNavigator : public quorbit::test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Code and usuarioid; the code serves as the name as well. The members table refers to
        // users by the number, so ANA is 1 and BETO is 2 below.
        const char* users[][2] = {{"ANA", "1"}, {"BETO", "2"}};
        for (const auto& u : users) {
            db().execute("INSERT INTO usuarios (usr_codigo, usr_nombre, usr_estado, usuarioid) VALUES (?, ?, 'A', ?)",
                         {u[0], u[0], QString(u[1]).toInt()});
            db().execute("INSERT INTO usuario_compania (usr_codigo, cia_codigo) VALUES (?, '01')", {u[0]});
        }
        dm.AttachMainDatabase(db());
        s.CurrentCompany = "01";
        s.ModuleCode = "PVTA";
        s.CurrentUser = "ANA";
        // Made last: with no group in the table, the editor starts at once on a new one for the
        // session's company and module.
        editor = std::make_unique<TFPerfilesUsuarios>(dm, &navigator);
    }
    void TearDown() override
    {
        // The editor goes before the database its data sets read from.
        editor.reset();
        DatabaseTest::TearDown();
    }
    // Reads the table and not the editor's data set, so it shows what was really saved. The order
    // by code makes the result predictable, as in "ANA,BETO".
    QString memberNames()
    {
        QStringList names;
        for (const Row& r : db().rows("SELECT u.usr_codigo FROM grupo_opciones_usuario g INNER JOIN usuarios u "
                                      "ON u.usuarioid = g.usuarioid ORDER BY u.usr_codigo"))
            names << r.text("usr_codigo");
        return names.join(',');
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QToolBar bar;
    DataNavigator navigator{&bar, prompt};
    std::unique_ptr<TFPerfilesUsuarios> editor;
};

TEST_P(ProfileEditorNavigator, NavigatorFollowsThePageAndTheMembersGrid)
{
    auto* tabs = editor->findChild<QTabWidget*>();
    auto* grid = editor->findChild<QTableWidget*>("grdUsuarios");
    EXPECT_EQ(navigator.dataSet(), &editor->groups());
    tabs->setCurrentIndex(1);
    EXPECT_EQ(navigator.dataSet(), &editor->members());
    tabs->setCurrentIndex(0);
    EXPECT_EQ(navigator.dataSet(), &editor->groups());
    // The editor is not shown in this test and could not take the real focus, so the events are
    // sent straight to the grid. sendEvent returns after they are handled, and the binding can be
    // checked at once.
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(grid, &in);
    EXPECT_EQ(navigator.dataSet(), &editor->members());
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(grid, &out);
    // Losing the focus falls back to the data set of the page in view, which is the first one.
    EXPECT_EQ(navigator.dataSet(), &editor->groups());
    editor->close();
    EXPECT_EQ(navigator.dataSet(), nullptr);
}

TEST_P(ProfileEditorNavigator, GroupsAndMembersAreSavedThroughTheNavigator)
{
    // No group yet: the editor starts on a new one of the company and module.
    EXPECT_EQ(editor->groups().state(), DataSetState::Insert);
    EXPECT_EQ(editor->findChild<QLineEdit*>("moduloEdit")->text(), "PVTA");
    QTest::keyClicks(editor->findChild<QLineEdit*>("grupoEdit"), "ventas");
    EXPECT_EQ(editor->findChild<QLineEdit*>("grupoEdit")->text(), "VENTAS");
    QTest::keyClicks(editor->findChild<QLineEdit*>("descripcionEdit"), "Vendedores");
    // Marks all the options; the count of visible details below must equal the size of the menu's
    // option list.
    editor->findChild<QPushButton*>("btnTodo")->click();
    navigator.click(Button::Post);
    EXPECT_EQ(editor->groups().state(), DataSetState::Browse);

    const auto group = db().row("SELECT * FROM grupo_opciones WHERE codigo = ?", {"VENTAS"});
    ASSERT_TRUE(group);
    // The session's company "01" is stored here as the number 1.
    EXPECT_EQ(group->integer("companiaid"), 1);
    EXPECT_EQ(group->text("modulo"), "PVTA");
    const int id = int(group->integer("id_grupo_opciones"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM grupo_opciones_detalle WHERE id_grupo_opciones = ? AND opcion_visible = 'S'",
                          {id}).toInt(),
              ProfileOptionsOfMenu().size());
    // The first group that opens the editor takes its maker as member.
    EXPECT_EQ(memberNames(), "ANA");
    EXPECT_EQ(editor->members().count(), 1);

    // A member added through the navigator is the user chosen in the list.
    auto* users = editor->findChild<QComboBox*>("cbUsuarios");
    users->setCurrentIndex(users->findText("BETO"));
    // Bound by hand in place of turning the page or focusing the grid.
    navigator.bind(&editor->members());
    navigator.click(Button::Insert);
    navigator.click(Button::Post);
    EXPECT_EQ(memberNames(), "ANA,BETO");
    EXPECT_EQ(editor->findChild<QTableWidget*>("grdUsuarios")->rowCount(), 2);

    // A member leaves through the navigator; the last one who may open the editor may not.
    ASSERT_TRUE(editor->members().locate(Row{{"usuarioid", 1}}));
    // The delete asks first, so the answer has to be queued before the click.
    prompt.queueAnswer(true);
    navigator.click(Button::Delete);
    EXPECT_EQ(memberNames(), "BETO");
    // Drops the earlier texts, so that the message looked for below can only come from the second
    // delete.
    prompt.clear();
    prompt.queueAnswer(true);
    navigator.click(Button::Delete);
    // The user said yes and BETO still stays: without him no active user could open the editor.
    EXPECT_EQ(memberNames(), "BETO");
    EXPECT_TRUE(prompt.contains("ningún usuario activo podría entrar"));
    EXPECT_EQ(editor->members().count(), 1);
}

QUORBIT_ON_ALL_ENGINES(ProfileEditorNavigator);

}  // namespace
