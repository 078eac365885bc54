// The main of a test program that drives Qt widgets.
#pragma once

#include "avvioqt/caratteri.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Runs the tests under a QApplication with the program's fonts, offscreen unless a platform
// is set: also when ctest lists the tests, which it does without their environment. Each test
// program has a settings folder of its own, so that the settings one test saves never reach
// another running beside it.
inline int runWindowTests(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir config;
    if (config.isValid())
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    caratteri::registerFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
