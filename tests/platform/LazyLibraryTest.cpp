#include "platform/Errors.h"
#include "platform/LazyLibrary.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

#if defined(Q_OS_LINUX)

struct LazyCase {
    const char* name;
    QList<LazyLibrary::Candidate> candidates;
    const char* symbol;
    const char* failure;  // in the message; null: resolves
};

// A library is opened at the first call, the first candidate that opens; one that
// cannot be opened, or lacks the function, is a user's message, every time.
TEST(LazyLibrary, OpensAtFirstUseOrSaysWhyNot)
{
    const LazyCase cases[] = {
        {"the system's library", {{"z", 1}}, "zlibVersion", nullptr},
        {"the second candidate", {{"quorbit-no-such-library", 1}, {"z", 1}}, "zlibVersion", nullptr},
        {"no candidate opens", {{"quorbit-no-such-library", 1}}, "zlibVersion", "No se pudo cargar la prueba:"},
        {"a missing function", {{"z", 1}}, "quorbit_no_such_function", "falta la función quorbit_no_such_function"},
    };
    for (const LazyCase& c : cases) {
        SCOPED_TRACE(c.name);
        LazyLibrary library(QStringLiteral("la prueba"), c.candidates);
        EXPECT_FALSE(library.isLoaded());
        for (int call = 0; call < 2; ++call) {
            if (!c.failure) {
                EXPECT_NE(library.resolve(c.symbol), nullptr);
                continue;
            }
            try {
                library.resolve(c.symbol);
                ADD_FAILURE() << "resolved";
            } catch (const UserError& e) {
                EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.failure))) << e.text().toStdString();
            }
        }
    }
}

#endif

}  // namespace
}  // namespace quorbit::test
