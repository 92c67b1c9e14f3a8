#include "app/SampleMainWindowTest.h"

#include <QApplication>
#include <QPointer>

using namespace quorbit;
using namespace quorbit::test;

namespace {

class PointOfSaleOwner : public SampleMainWindowTest {
protected:
    static QPointer<QWidget> topLevel(const char* name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name))
                return w;
        return nullptr;
    }
};

// The point of sale and its backdrop, opened from the menu, are windows of their own
// owned by the main window: they go when it goes, and never outlive the data module
// they work on (a later main window of the same program is not reached by them).
TEST_P(PointOfSaleOwner, ThePointOfSaleWindowsGoWithTheMainWindow)
{
    openMainWindow();
    prompt.clear();
    bool found = false;
    for (const MenuOption& option : ListMenuOptions(mainWindow->menuBar()))
        if (option.action->text() == "Punto Venta") {
            found = true;
            option.action->trigger();
        }
    ASSERT_TRUE(found) << "the menu has the option";
    QCoreApplication::processEvents();
    const QPointer<QWidget> pos = topLevel("FProPuntoVenta");
    const QPointer<QWidget> backdrop = topLevel("ffondopuntoventa");
    ASSERT_FALSE(pos.isNull()) << prompt.shown.join("|").toStdString();
    ASSERT_FALSE(backdrop.isNull());
    EXPECT_TRUE(pos->isWindow());
    EXPECT_TRUE(backdrop->isWindow());
    EXPECT_EQ(pos->parentWidget(), mainWindow.get());

    mainWindow.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pos.isNull());
    EXPECT_TRUE(backdrop.isNull());

    // A second main window in the same program starts with none of them.
    openMainWindow();
    EXPECT_TRUE(topLevel("FProPuntoVenta").isNull());
}

QUORBIT_ON_ALL_ENGINES(PointOfSaleOwner);

}  // namespace
