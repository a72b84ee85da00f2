// One main for every test program: a Qt application on the offscreen platform, then GoogleTest.

#include "platform/document/FontMap.h"

#include <gtest/gtest.h>

#ifdef VRM_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    vrm::installFontSubstitutions();
    return RUN_ALL_TESTS();
}
