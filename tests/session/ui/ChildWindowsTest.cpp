/*
 * Opens child windows by class name in a QMdiArea and checks what that does to the area, the
 * session's current form name and the rows of the ayuda table. The fixture attaches a schema-only
 * database to the data module, then registers the session's windows and two plain test windows
 * whose factories note which form was current when they ran. The tests call ShowChildForm,
 * CloseActiveWindow and RegisterHelpEntry directly and compare the results. Closed windows are
 * deleted through posted events, so a test flushes those events before it counts the sub-windows
 * again.
 */
#include "platform/ui/WindowRegistry.h"
#include "session/ui/ChildWindows.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace quorbit;
using quorbit::test::Contents;

namespace {

class ChildWindows : public quorbit::test::DatabaseTest {
protected:
    // The tests compare exact row counts of ayuda, so they rely on that table being empty at the
    // start.
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        dm.AttachMainDatabase(db());
        // The main window takes ownership of the area here, which is why no code deletes it.
        main.setCentralWidget(area);
        main.resize(900, 700);
        main.show();
        RegisterSessionWindows(registry, dm);
        addWindow("TFPrueba", "FPrueba", "Ventana de prueba");
        addWindow("TFOtra", "FOtra", "Otra ventana");
    }

    void TearDown() override
    {
        // Windows that a test left open still exist at this point; they go later, with main, when
        // the fixture's members are destroyed.
        DatabaseTest::TearDown();
    }

    void addWindow(const QString& cls, const QString& name, const QString& caption, QColor colour = QColor())
    {
        // The factory runs only when the window is opened, and it captures this, so the registry
        // must not call it after the fixture is gone.
        registry.add(cls, [this, name, caption, colour](QWidget* parent) -> QWidget* {
            // Noted before the widget exists, so the list shows the session's form name as it was
            // during creation and gains one entry for each real creation.
            formNameAtCreation << s.CurrentFormName;
            auto* w = new QWidget(parent);
            w->setObjectName(name);
            w->setWindowTitle(caption);
            // A default QColor is invalid, so windows added without a colour keep the palette they
            // start with.
            if (colour.isValid()) {
                QPalette p = w->palette();
                p.setColor(QPalette::Window, colour);
                w->setPalette(p);
            }
            return w;
        });
    }

    QList<Row> helpRows() { return db().rows("SELECT * FROM ayuda ORDER BY ayuda_nombre"); }
    // Objects released with deleteLater normally go when control returns to the event loop. The
    // tests run no loop of their own here, so they send the delete events by hand.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    Session s;
    WindowRegistry registry;
    Tfdatamodulo dm{s, prompt};
    // Declared after s, registry and dm, so it is destroyed before them and the windows in it go
    // while the objects they were opened with still exist.
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    QStringList formNameAtCreation;
};

TEST_P(ChildWindows, OpeningTwiceGivesOneInstanceBroughtForwardAndOneHelpRow)
{
    QWidget* first = ShowChildForm(dm, registry, area, "TFPrueba");
    ASSERT_NE(first, nullptr);
    // The session still named the main menu while the factory ran; the next check shows that the
    // name changes to the new widget's object name afterwards.
    EXPECT_EQ(formNameAtCreation, QStringList{"FMENUPRINCIPAL"});
    EXPECT_EQ(s.CurrentFormName, "FPrueba");
    QMdiSubWindow* sub = area->subWindowList().first();
    EXPECT_EQ(sub->pos(), QPoint(0, 0));

    ASSERT_NE(ShowChildForm(dm, registry, area, "TFOtra"), nullptr);
    EXPECT_EQ(formNameAtCreation, (QStringList{"FMENUPRINCIPAL", "FPrueba"}));
    // Minimised and behind TFOtra, the first window must be both restored and brought forward by
    // the second request.
    sub->showMinimized();
    ASSERT_TRUE(sub->isMinimized());

    EXPECT_EQ(ShowChildForm(dm, registry, area, "TFPrueba"), first);
    EXPECT_EQ(area->subWindowList().size(), 2);
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_EQ(area->currentSubWindow(), sub);
    EXPECT_EQ(s.CurrentFormName, "FPrueba");

    const auto rows = helpRows();
    ASSERT_EQ(rows.size(), 2);
    // FOTRA sorts before FPRUEBA although it was opened later. Three requests give two rows, keyed
    // by the object name in upper case.
    EXPECT_EQ(rows[0].value("ayuda_nombre").toString(), "FOTRA");
    EXPECT_EQ(rows[1].value("ayuda_nombre").toString(), "FPRUEBA");
    EXPECT_EQ(rows[1].value("ayuda_descripcion").toString(), "Ventana de prueba");
}

TEST_P(ChildWindows, ExistingHelpRowIsLeftAsItWas)
{
    // The stored description differs from the caption, so an overwrite would show.
    db().execute("INSERT INTO ayuda (ayuda_nombre, ayuda_descripcion) VALUES (?, ?)", {"FPRUEBA", "Antes"});
    ShowChildForm(dm, registry, area, "TFPrueba");
    const auto rows = helpRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("ayuda_descripcion").toString(), "Antes");
}

TEST_P(ChildWindows, UnknownClassOpensNothing)
{
    EXPECT_EQ(ShowChildForm(dm, registry, area, "TFNoExiste"), nullptr);
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_TRUE(helpRows().isEmpty());
    // If opening turned painting off and failed before turning it on again, the main window would
    // stop repainting.
    EXPECT_TRUE(main.updatesEnabled());
}

TEST_P(ChildWindows, WhiteStaysWhiteAnyOtherColourBecomesSilver)
{
    struct Case {
        const char* cls;
        QColor colour;
        QColor expected;
    } cases[] = {
        {"TFBlanca", QColor(Qt::white), QColor(Qt::white)},
        {"TFPrueba", QColor(), QColor(0xC0, 0xC0, 0xC0)},
    };
    addWindow("TFBlanca", "FBlanca", "Blanca", Qt::white);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        QWidget* w = ShowChildForm(dm, registry, area, c.cls);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->palette().color(QPalette::Window), c.expected);
    }
}

TEST_P(ChildWindows, HelpRowInsideACallersTransactionIsTheCallers)
{
    // Joined, it neither commits nor rolls back: the caller's rollback takes it away.
    db().begin();
    // The caller's own row goes in first: a commit inside RegisterHelpEntry would leave it behind
    // after the rollback.
    db().execute("INSERT INTO ayuda (ayuda_nombre, ayuda_descripcion) VALUES (?, ?)", {"DEL_LLAMADOR", "x"});
    RegisterHelpEntry(db(), "FPrueba", "Ventana de prueba");
    ASSERT_TRUE(db().inTransaction());
    db().rollback();
    EXPECT_TRUE(helpRows().isEmpty());

    // A failure inside it leaves the caller's transaction usable.
    db().begin();
    db().execute("INSERT INTO ayuda (ayuda_nombre, ayuda_descripcion) VALUES (?, ?)", {"DEL_LLAMADOR", "x"});
    // Makes the insert inside RegisterHelpEntry fail while the caller's transaction is open.
    db().execute("DROP TABLE ayuda");
    EXPECT_NO_THROW(RegisterHelpEntry(db(), "FPrueba", "Ventana de prueba"));
    // These statements and the commit work only if the failure did not spoil the transaction.
    // DEL_LLAMADOR went with the dropped table, so DESPUES is the one row left.
    db().execute("CREATE TABLE ayuda (ayuda_nombre VARCHAR(200), ayuda_descripcion VARCHAR(200))");
    db().execute("INSERT INTO ayuda (ayuda_nombre, ayuda_descripcion) VALUES (?, ?)", {"DESPUES", "y"});
    db().commit();
    const auto rows = helpRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("ayuda_nombre").toString(), "DESPUES");
}

TEST_P(ChildWindows, HelpRowFailureOnItsOwnIsIgnored)
{
    db().execute("DROP TABLE ayuda");
    QWidget* w = ShowChildForm(dm, registry, area, "TFPrueba");
    EXPECT_NE(w, nullptr);
    // There is no caller's transaction here, so whatever the help entry began must have been ended
    // despite the failure.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(ChildWindows, MessageWindowShowsTheNewestTextAndClearsItOnClose)
{
    s.SystemMessageText = "Primer mensaje";
    auto* message = qobject_cast<Tfmensage*>(ShowChildForm(dm, registry, area, "Tfmensage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->shownText(), "Primer mensaje");
    EXPECT_EQ(message->windowTitle(), "Mensage del Sistema");
    EXPECT_EQ(s.CurrentFormName, "fmensage");

    s.SystemMessageText = "Segundo mensaje";
    // The window is already in front, so no change of active window can trigger the refresh; the
    // second request itself has to bring the new text.
    EXPECT_EQ(ShowChildForm(dm, registry, area, "Tfmensage"), message);
    EXPECT_EQ(message->shownText(), "Segundo mensaje");

    // Activated again after another window had the front.
    ShowChildForm(dm, registry, area, "TFPrueba");
    s.SystemMessageText = "Tercer mensaje";
    EXPECT_EQ(ShowChildForm(dm, registry, area, "Tfmensage"), message);
    EXPECT_EQ(message->shownText(), "Tercer mensaje");
    EXPECT_EQ(area->subWindowList().size(), 2);

    message->findChild<QPushButton*>("btnAceptar")->click();
    // Without this the closed sub-window would still be counted below; the one that remains is
    // TFPrueba.
    flushDeletes();
    EXPECT_EQ(s.SystemMessageText, "");
    EXPECT_EQ(area->subWindowList().size(), 1);
}

TEST_P(ChildWindows, CloseActiveWindowClosesTheFrontWindowOrSaysThereIsNone)
{
    EXPECT_FALSE(CloseActiveWindow(area));
    ShowChildForm(dm, registry, area, "TFPrueba");
    ShowChildForm(dm, registry, area, "TFOtra");
    EXPECT_TRUE(CloseActiveWindow(area));
    flushDeletes();
    ASSERT_EQ(area->subWindowList().size(), 1);
    // TFOtra was opened last and so was in front; FPrueba is what remains after the first close.
    EXPECT_EQ(area->subWindowList().first()->widget()->objectName(), "FPrueba");
    EXPECT_TRUE(CloseActiveWindow(area));
    flushDeletes();
    EXPECT_FALSE(CloseActiveWindow(area));
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ChildWindows);
