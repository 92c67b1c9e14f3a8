#include "app/ScreenCatalogue.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/WindowRegistry.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Answers No to every question (the user's most careful answer), recording it as the
// scripted prompt does.
class AnswersNoPrompt : public ScriptedPrompt {
public:
    bool confirm(const QString& text) override
    {
        queueAnswer(false);
        return ScriptedPrompt::confirm(text);
    }
};

// Every registered window under a short corpus of mistyped numbers and dates: each one
// typed into every enabled box and every column of the first row of every grid, and the
// box or cell left with Tab. A refusal is the window's business (a Spanish message, the
// cursor back); an exception that reaches the event loop fails the test (the test
// program's application object reports it), as does a message shown inside a
// transaction. A window that opens a modal dialog on the way has it closed at once.
class TypoCorpusWalk : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "ADMIN"},
                                               {"usr_nombre", "ADMINISTRADOR"},
                                               {"cia_codigo", "01"},
                                               {"usr_estado", "A"},
                                               {"usr_ind_administrador", "S"}});
        s.CurrentUser = "ADMIN";
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.LoginDone = true;
        walkPrompt.watch(db());
        dm.AttachMainDatabase(db());
        RegisterScreens(registry, dm);
    }

    void TearDown() override
    {
        EXPECT_TRUE(walkPrompt.shownInTransaction.isEmpty())
            << "shown while a transaction was open: " << walkPrompt.shownInTransaction.join(" | ").toStdString();
        walkPrompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // Types the text into the box the cursor is in and leaves it with Tab.
    // A key may close the box it was typed into (a grid's cell editor): the rest of the
    // text is not typed then.
    static void typeAndLeave(QWidget* target, const QString& text)
    {
        const QPointer<QWidget> box = target;
        for (const QChar c : text) {
            if (!box)
                return;
            QTest::keyClicks(box, QString(c));
        }
        if (box)
            QTest::keyClick(box, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }

    // A window that a refusal opened beside the walked one (the system message) is
    // closed, as the user closes it, and the walked window is active again.
    static void regain(QWidget* window)
    {
        if (QApplication::activeWindow() == window)
            return;
        for (QWidget* other : QApplication::topLevelWidgets())
            if (other != window && other->isVisible() && !other->isAncestorOf(window))
                other->close();
        window->activateWindow();
        QCoreApplication::processEvents();
    }

    void walkBoxes(QWidget* window, const QString& typo)
    {
        QList<QPointer<QLineEdit>> boxes;
        for (QLineEdit* box : window->findChildren<QLineEdit*>())
            // A grid's cell editor is walked with its grid.
            if (!qobject_cast<QAbstractItemView*>(box->parentWidget() ? box->parentWidget()->parentWidget() : nullptr))
                boxes << box;
        for (const QPointer<QLineEdit>& box : std::as_const(boxes)) {
            if (!box || !window->isVisible() || !box->isVisible() || !box->isEnabled() || box->isReadOnly())
                continue;
            SCOPED_TRACE("box " + box->objectName().toStdString());
            regain(window);
            box->setFocus();
            // A box that a refused box before it keeps the cursor from.
            if (!box->hasFocus())
                continue;
            const QString before = box->text();
            box->selectAll();
            typeAndLeave(box, typo);
            ++typedBoxes;
            // The box is given back what it held, so that a box that keeps the cursor
            // after its refusal lets it go to the next one.
            if (box)
                box->setText(before);
        }
    }

    void walkGrids(QWidget* window, const QString& typo)
    {
        QList<QPointer<QTableWidget>> grids;
        for (QTableWidget* grid : window->findChildren<QTableWidget*>())
            grids << grid;
        for (const QPointer<QTableWidget>& grid : std::as_const(grids)) {
            for (int column = 0; grid && column < grid->columnCount(); ++column) {
                if (!window->isVisible() || !grid->isVisible() || !grid->isEnabled() || grid->rowCount() == 0 ||
                    grid->isColumnHidden(column))
                    continue;
                SCOPED_TRACE("grid " + grid->objectName().toStdString() + " column " + std::to_string(column));
                regain(window);
                grid->setFocus();
                grid->setCurrentCell(0, column);
                if (grid->currentRow() != 0 || grid->currentColumn() != column)
                    continue;
                if (!grid->currentItem())
                    grid->setItem(0, column, new QTableWidgetItem);
                grid->editItem(grid->currentItem());
                auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
                if (!editor)
                    continue;
                const QString before = grid->item(0, column) ? grid->item(0, column)->text() : QString();
                editor->selectAll();
                typeAndLeave(editor, typo);
                ++typedCells;
                if (!grid)
                    break;
                // The cell is given back what it held, as the box is.
                const auto restore = [&] {
                    if (QTableWidgetItem* item = grid->item(0, column))
                        item->setText(before);
                };
                if (auto* rules = qobject_cast<RuleGrid*>(grid.data()))
                    rules->withoutRules(restore);
                else
                    restore();
            }
        }
    }

    Session s;
    AnswersNoPrompt walkPrompt;
    Tfdatamodulo dm{s, walkPrompt};
    WindowRegistry registry;
    int typedBoxes = 0;
    int typedCells = 0;
};

TEST_P(TypoCorpusWalk, NoTypoInAnyWindowReachesTheEventLoop)
{
    const QStringList corpus{"1.500.00", "1-1", "--", "1e400", QString(26, QLatin1Char('9')), "NaN", "31/02/2026"};
    // A modal dialog that a box opens (a look-up, an approval) is closed at once.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    closer.start();
    const QStringList classes = registry.classNames();
    ASSERT_FALSE(classes.isEmpty());
    for (const QString& windowClass : classes) {
        SCOPED_TRACE(windowClass.toStdString());
        QPointer<QWidget> window = registry.create(windowClass, nullptr);
        if (!window)
            continue;
        window->show();
        window->activateWindow();
        QCoreApplication::processEvents();
        for (const QString& typo : corpus) {
            SCOPED_TRACE("typed " + typo.toStdString());
            if (!window || !window->isVisible())
                break;
            walkBoxes(window, typo);
            if (window && window->isVisible())
                walkGrids(window, typo);
        }
        if (window)
            window->close();
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        walkPrompt.clear();
    }
    // The walk reached the windows' boxes and cells.
    EXPECT_GT(typedBoxes, 1000);
    EXPECT_GT(typedCells, 300);
}

QUORBIT_ON_ALL_ENGINES(TypoCorpusWalk);

}  // namespace
