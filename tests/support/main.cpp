#include <QCoreApplication>
#include <gtest/gtest.h>

// Engine tests run under a QCoreApplication: the database drivers find their
// plugins, and nothing of Qt Widgets is linked.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
