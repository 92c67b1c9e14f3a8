/*
 * Checks what a function key does when it is bound to a button through BindCaptionKey. Pressing
 * the key first looks at the button's state, then asks the box whether it accepts, and only then
 * clicks the button or runs the step kept for when it is hidden. Three counters per case show
 * which of these happened.
 */
#include "platform/ui/CaptionKeys.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace quorbit;

namespace {

// A window with a box and one button whose caption names F3, the key bound to it.
TEST(CaptionKeys, TheKeyClicksTheButtonFromAnyControlOnceTheBoxAccepted)
{
    struct Case {
        const char* name;
        bool hidden;
        bool enabled;
        bool boxAccepts;
        bool hiddenStep;  // a step of its own while the button is hidden
        int clicks;
        int hiddenRuns;
        int boxChecks;
    };
    // The check is skipped when nothing could follow it: a disabled button, or a hidden one
    // without a step of its own, leaves boxChecks at 0.
    const Case cases[] = {
        {"shown and enabled", false, true, true, false, 1, 0, 1},
        {"the box refused", false, true, false, false, 0, 0, 1},
        {"disabled: the box is not even asked", false, false, true, false, 0, 0, 0},
        {"hidden, no step of its own", true, true, true, false, 0, 0, 0},
        {"hidden, with its own step", true, true, true, true, 0, 1, 1},
        {"hidden, the box refused", true, true, false, true, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit(&window);
        auto* button = new QPushButton(QStringLiteral("Grabar(F3)"), &window);
        layout->addWidget(box);
        layout->addWidget(button);
        int clicks = 0, hiddenRuns = 0, boxChecks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        CaptionKey key{Qt::Key_F3, button, [&] {
                           ++boxChecks;
                           return c.boxAccepts;
                       },
                       {}};
        // Left unset, whenHidden stays empty, and that is how a binding says it has no hidden
        // step.
        if (c.hiddenStep)
            key.whenHidden = [&] { ++hiddenRuns; };
        BindCaptionKey(&window, key);
        window.show();
        window.activateWindow();
        // Focus and key handling depend on the window being active, so the case stops here if it
        // never is.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setVisible(!c.hidden);
        button->setEnabled(c.enabled);
        box->setFocus();
        // The key goes to the line edit, not the button, to show that the binding works wherever
        // the focus is in the window.
        QTest::keyClick(box, Qt::Key_F3);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(hiddenRuns, c.hiddenRuns);
        EXPECT_EQ(boxChecks, c.boxChecks);
    }
}

}  // namespace
