// Shared main of every test program: one QApplication (offscreen in CI) for the whole run,
// so tests can use event loops, sockets and widgets alike.
#include "support/ScopedConfigHome.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing a test does reaches the user's own configuration (the password key among it).
    QTemporaryDir config;
    const ScopedConfigHome home(config.path());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
