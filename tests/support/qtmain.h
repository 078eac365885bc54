// The main of a test program that drives Qt widgets.
#pragma once

#include "window/caratteri.h"

#include <QApplication>
#include <gtest/gtest.h>

// Runs the tests under a QApplication with the program's fonts, offscreen unless a platform
// is set: also when ctest lists the tests, which it does without their environment.
inline int runWindowTests(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    caratteri::registerFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
