#pragma once

#include "app/ScreenCatalogue.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/WindowRegistry.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/ui/MainWindow.h"
#include "session/ui/MenuPermissions.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

namespace quorbit::test {

// The main window on the sample database, logged in as the sample's administrator at
// its company and location, with every screen library registered: for tests that take
// a document through the menu as a new store does.
class SampleMainWindowTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        dm.AttachMainDatabase(db());
        prepareDatabase();
        RegisterScreens(registry, dm);
    }

    // What the database holds besides the sample when the main window starts: here
    // its administrator.
    virtual void prepareDatabase()
    {
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "ADMIN"},
                                               {"usr_nombre", "ADMINISTRADOR"},
                                               {"cia_codigo", "01"},
                                               {"usr_estado", "A"},
                                               {"usr_ind_administrador", "S"}});
    }

    // How the main window's start-up logs in and chooses where to work.
    virtual MainWindowHooks startHooks()
    {
        MainWindowHooks hooks;
        hooks.login = [](Tfdatamodulo& module, QWidget*) {
            Session& session = module.session();
            session.CurrentUser = "ADMIN";
            // His company is 01 alone: the sample's other companies are not offered.
            session.UserDefaultCompany = "01";
            session.CurrentCompany = "01";
            session.CurrentLocation = "01";
            session.CurrentInventoryType = "01";
            session.CompanyCurrency = "DOP";
            return true;
        };
        return hooks;
    }

    void TearDown() override
    {
        mainWindow.reset();
        DatabaseTest::TearDown();
    }

    // The main window after the login, with the sample's company and location.
    TFMenuPrincipal& openMainWindow()
    {
        mainWindow = std::make_unique<TFMenuPrincipal>(dm, registry, startHooks());
        EXPECT_FALSE(mainWindow->startupRefused());
        mainWindow->show();
        mainWindow->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
        return *mainWindow;
    }

    // The menu item of that caption clicked; the window it opened, when it is a W.
    template <class W>
    W* openFromMenu(const QString& caption)
    {
        for (const MenuOption& option : ListMenuOptions(mainWindow->menuBar()))
            if (option.action->text() == caption)
                option.action->trigger();
        QMdiSubWindow* frame = mainWindow->mdiArea()->activeSubWindow();
        W* opened = frame ? qobject_cast<W*>(frame->widget()) : nullptr;
        shown = opened;
        return opened;
    }

    QLineEdit* edit(const char* name) { return shown->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) { return shown->findChild<QPushButton*>(name); }
    RuleGrid* grid() { return shown->findChild<RuleGrid*>("sgDetalle"); }

    // Types into the field and leaves it, as the user does.
    void type(const char* name, const QString& text)
    {
        QLineEdit* field = edit(name);
        ASSERT_NE(field, nullptr) << name;
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    WindowRegistry registry;
    std::unique_ptr<TFMenuPrincipal> mainWindow;
    QWidget* shown = nullptr;  // the window the menu opened last
};

}  // namespace quorbit::test
