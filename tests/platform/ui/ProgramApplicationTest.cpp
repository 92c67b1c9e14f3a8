#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/ProgramApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// A window whose handler of a user event throws what it is given, as a handler that
// lets a typo's exception out would.
class ThrowingWindow : public QWidget {
public:
    std::function<void()> onEvent;
    int handled = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) {
            ++handled;
            onEvent();
            return true;
        }
        return QWidget::event(e);
    }
};

// The application object as the test programs run it, its prompt and its report of a
// caught exception swapped for the test's own while the test runs.
class ProgramApplicationTest : public testing::Test {
protected:
    void SetUp() override
    {
        app = dynamic_cast<ProgramApplication*>(QCoreApplication::instance());
        ASSERT_NE(app, nullptr);
        savedReport = app->exceptionCaught;
        app->exceptionCaught = [this](const QString& text) { caught << text; };
        app->setPrompt(&prompt);
    }
    void TearDown() override
    {
        if (!app)
            return;
        app->setPrompt(nullptr);
        app->exceptionCaught = savedReport;
    }

    ProgramApplication* app = nullptr;
    std::function<void(const QString&)> savedReport;
    ScriptedPrompt prompt;
    QStringList caught;
};

// An exception that leaves an event handler is caught where the event is delivered,
// shown as a screen action's failure is shown, and the program goes on delivering
// events to the same window.
TEST_F(ProgramApplicationTest, AnExceptionLeavingAHandlerIsShownAndTheProgramGoesOn)
{
    const QString cancelled = QStringLiteral("Proceso Cancelado debido al siguiente error:");
    const struct {
        const char* name;
        std::function<void()> handler;
        QStringList shown;
    } cases[] = {
        {"user error", [] { throw UserError("'1.500.00' no es un número válido."); },
         {cancelled, "'1.500.00' no es un número válido."}},
        {"refusal", [] { throw Refusal("Monto fuera de rango."); }, {"Monto fuera de rango."}},
        {"other exception", [] { throw std::out_of_range("vector"); }, {cancelled, "vector"}},
        {"silent abort: its message was shown before", [] { throw SilentAbort(); }, {}},
    };
    ThrowingWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        caught.clear();
        window.onEvent = c.handler;
        const int before = window.handled;
        QCoreApplication::postEvent(&window, new QEvent(QEvent::User));
        EXPECT_NO_THROW(QCoreApplication::processEvents());
        EXPECT_EQ(window.handled, before + 1);
        EXPECT_EQ(prompt.shown, c.shown);
        EXPECT_EQ(caught.size(), 1);
    }
    // Still running: the next event is handled as usual.
    prompt.clear();
    caught.clear();
    window.onEvent = [] {};
    QCoreApplication::postEvent(&window, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.handled, int(std::size(cases)) + 1);
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(caught, QStringList());
}

// Without a prompt (before the program has one) the exception is only logged.
TEST_F(ProgramApplicationTest, WithoutAPromptTheExceptionIsOnlyReported)
{
    app->setPrompt(nullptr);
    ThrowingWindow window;
    window.onEvent = [] { throw UserError("'11--' no es un número válido."); };
    QCoreApplication::postEvent(&window, new QEvent(QEvent::User));
    EXPECT_NO_THROW(QCoreApplication::processEvents());
    EXPECT_EQ(caught, QStringList{"'11--' no es un número válido."});
    EXPECT_EQ(prompt.shown, QStringList());
}

}  // namespace
