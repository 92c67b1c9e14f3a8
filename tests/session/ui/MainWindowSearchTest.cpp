#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"
#include "session/ui/FieldLookupWindow.h"
#include "session/ui/Login.h"
#include "session/ui/MainWindow.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using namespace quorbit;

namespace {

class MainWindowSearch : public test::DatabaseTest {
protected:
    void TearDown() override
    {
        window.reset();
        dm.reset();
        DatabaseTest::TearDown();
    }

    // The main window of a session of user ANA.
    void startMainWindow()
    {
        dm = std::make_unique<Tfdatamodulo>(s, prompt);
        dm->AttachMainDatabase(db());
        MainWindowHooks hooks;
        hooks.login = [](Tfdatamodulo& module, QWidget*) {
            module.session().CurrentUser = "ANA";
            return true;
        };
        window = std::make_unique<TFMenuPrincipal>(*dm, registry, hooks);
    }

    Session s;
    WindowRegistry registry;
    std::unique_ptr<Tfdatamodulo> dm;
    std::unique_ptr<TFMenuPrincipal> window;
};

// F5 in a code edit of a business window opens the lookup of its field code, and the
// code chosen there goes back into the edit.
TEST_P(MainWindowSearch, F5InACodeEditWritesTheChosenCodeBack)
{
    startMainWindow();
    ASSERT_FALSE(window->startupRefused());
    db().execute("INSERT INTO condiciones_pago (cia_codigo, cpa_codigo, cpa_descripcion) VALUES (?, ?, ?)",
                 {s.CurrentCompany, "90", "90 DIAS O'NEIL"});

    auto* screen = new QWidget;
    auto* edit = new QLineEdit(screen);
    edit->setObjectName("editcpa_codigo");
    edit->setProperty("tag", 99);
    edit->setText("neil");
    new QVBoxLayout(screen);
    screen->layout()->addWidget(edit);
    window->mdiArea()->addSubWindow(screen)->show();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        auto* lookup = qobject_cast<TFConsultaEstandar*>(QApplication::activeModalWidget());
        if (!lookup) {
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        opened = true;
        EXPECT_EQ(lookup->findChild<QTableWidget*>("grdConsulta")->rowCount(), 1);
        lookup->findChild<QPushButton*>("btnOK")->click();
    });
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_TRUE(opened);
    EXPECT_EQ(edit->text(), "90");
    EXPECT_FALSE(prompt.contains("Opción no disponible."));
}

// Enter moves on from a plain edit to the next control; in a grid's cell the grid
// keeps it (the cell's edit box is a line edit too).
TEST_P(MainWindowSearch, EnterMovesOnInEditsButAGridCellKeepsEnterAndTakesF5)
{
    startMainWindow();
    ASSERT_FALSE(window->startupRefused());
    auto* screen = new QWidget;
    auto* first = new QLineEdit(screen);
    auto* second = new QLineEdit(screen);
    auto* grid = new QTableWidget(2, 2, screen);
    auto* layout = new QVBoxLayout(screen);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(grid);
    window->mdiArea()->addSubWindow(screen)->show();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), second);

    grid->setFocus();
    grid->setCurrentCell(0, 0);
    QTest::keyClicks(grid, "7");
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the grid takes the cell's text when the loop turns
    ASSERT_NE(grid->item(0, 0), nullptr);
    EXPECT_EQ(grid->item(0, 0)->text(), "7");
    EXPECT_EQ(grid->currentColumn(), 0) << "no Tab: the cursor did not move to the next cell";

    // F5 while typing into a cell: the lookup of the grid's field starts from what was
    // typed and the code chosen goes into the cell.
    db().execute("INSERT INTO condiciones_pago (cia_codigo, cpa_codigo, cpa_descripcion) VALUES (?, ?, ?)",
                 {s.CurrentCompany, "90", "90 DIAS O'NEIL"});
    s.SearchFieldOfGrid = "cpa_codigo";
    grid->setCurrentCell(1, 1);
    QTest::keyClicks(grid, "n");
    editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    QTest::keyClicks(editor, "eil");
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        auto* lookup = qobject_cast<TFConsultaEstandar*>(QApplication::activeModalWidget());
        if (!lookup) {
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        opened = true;
        EXPECT_EQ(lookup->findChild<QTableWidget*>("grdConsulta")->rowCount(), 1) << "filtered by what was typed";
        lookup->findChild<QPushButton*>("btnOK")->click();
    });
    QTest::keyClick(editor, Qt::Key_F5);
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened);
    ASSERT_NE(grid->item(1, 1), nullptr);
    EXPECT_EQ(grid->item(1, 1)->text(), "90");
}

// The main window's Enter-to-Tab leaves the login's own Enter alone: a supervisor
// approving a step from within a screen types his code, Enter, his password, Enter,
// and the approval is given (Enter in the password no longer just moves on).
TEST_P(MainWindowSearch, EnterInTheSupervisorApprovalAcceptsFromThePassword)
{
    startMainWindow();
    ASSERT_FALSE(window->startupRefused());
    db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_password, usr_estado, "
                 "usr_modifica_precio) VALUES (?, ?, ?, ?, ?, ?)",
                 {"SUPER", s.CurrentCompany, "SUPER", dm->EncodePassword("JEFE"), "A", "S"});
    db().execute("INSERT INTO usuario_compania (cia_codigo, usr_codigo) VALUES (?, ?)", {s.CurrentCompany, "SUPER"});
    db().execute("INSERT INTO usuarios_localidades (cia_codigo, loc_codigo, usr_codigo) VALUES (?, ?, ?)",
                 {s.CurrentCompany, s.CurrentLocation, "SUPER"});
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    bool typed = false;
    QTimer::singleShot(0, [&typed] {
        auto* approval = qobject_cast<TFPassWord*>(QApplication::activeModalWidget());
        if (!approval)
            return;
        // A tool window is not activated on its own by the offscreen platform.
        QApplication::setActiveWindow(approval);
        EXPECT_TRUE(QTest::qWaitForWindowActive(approval));
        auto* user = approval->findChild<QLineEdit*>("UserName");
        auto* password = approval->findChild<QLineEdit*>("Password");
        user->setFocus();
        QTest::keyClicks(user, "SUPER");
        QTest::keyClick(user, Qt::Key_Return);
        EXPECT_TRUE(password->hasFocus());
        QTest::keyClicks(password, "JEFE");
        QTest::keyClick(password, Qt::Key_Return);
        typed = true;
        if (approval->isVisible())
            approval->reject();
    });
    EXPECT_TRUE(AuthoriseRight(*dm, "usr_modifica_precio", window.get()));
    EXPECT_TRUE(typed);
}

QUORBIT_ON_ALL_ENGINES(MainWindowSearch);

}  // namespace
