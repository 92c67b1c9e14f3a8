#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/FieldExits.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// A field's exit runs as a screen action: what it refuses is shown through the prompt
// and never reaches the event loop; the cursor goes back to the control the refusal
// names, or to the field left when it names none.
TEST(FieldExits, AnExitRunsAsAnActionAndPutsTheCursorBack)
{
    struct Case {
        const char* name;
        std::function<void()> exit;
        QStringList shown;
        const char* focus;  // where the cursor is afterwards
    };
    const Case cases[] = {
        {"passes", [] {}, {}, "editB"},
        {"refused, naming nothing", [] { throw Refusal("'1,0' no es un número válido."); },
         {"'1,0' no es un número válido."}, "editA"},
        {"refused, naming another box", [] { throw Refusal("Fecha no válida.").withFocus("editC"); },
         {"Fecha no válida."}, "editC"},
        {"refused, naming no control of the window", [] { throw Refusal("No.").withFocus("editZ"); }, {"No."},
         "editA"},
        {"silent abort", [] { throw SilentAbort(); }, {}, "editA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt prompt;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        for (const char* name : {"editA", "editB", "editC"}) {
            auto* box = new QLineEdit(&window);
            box->setObjectName(name);
            layout->addWidget(box);
        }
        const auto box = [&window](const char* name) { return window.findChild<QLineEdit*>(name); };
        FieldExits exits(prompt);
        int ran = 0;
        exits.add(box("editA"), [&] {
            ++ran;
            c.exit();
        });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box("editA")->setFocus();
        box("editB")->setFocus();
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(prompt.shown, c.shown);
        EXPECT_EQ(QApplication::focusWidget(), box(c.focus));
        EXPECT_FALSE(exits.running());
    }
}

}  // namespace
