#include "platform/ui/ProgramApplication.h"

#include <gtest/gtest.h>

// Screen tests run with the program's application object under
// QT_QPA_PLATFORM=offscreen. An exception that a handler lets out to the event loop
// fails the test that was running: the program would have shown it as a failure.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    quorbit::ProgramApplication app(argc, argv);
    app.exceptionCaught = [](const QString& text) {
        ADD_FAILURE() << "An exception reached the event loop: " << text.toStdString();
    };
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
