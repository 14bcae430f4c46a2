#include "tests/support/IsolatedDataHome.h"

#include <QApplication>

#include <gtest/gtest.h>

// The windows need an application object; the tests run it offscreen.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    IsolateDataHome();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
