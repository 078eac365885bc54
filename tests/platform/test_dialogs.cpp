// The game's real boxes, driven from a timer while they wait: a box of a hidden window stands
// alone, the name box holds one line, and a key held from before a box opened does not press
// it.
#include "platform/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `work` on the modal box once it is open.
void whenOpen(std::function<void(QWidget* box)> work) {
    QTimer::singleShot(50, [work] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        work(box);
    });
}

TEST(Dialogs, ABoxOfAWindowNotYetShownStandsAlone) {
    platform::QtDialogs dialogs;
    QWidget hidden;
    QWidget* parentSeen = &hidden;
    whenOpen([&](QWidget* box) {
        parentSeen = box->parentWidget();
        QTest::keyClick(box->findChild<QLineEdit*>(), Qt::Key_Return);
    });
    dialogs.inputBox(&hidden, "Come ti chiami?", "Gioca con le quorvani");
    EXPECT_EQ(parentSeen, nullptr);
    EXPECT_FALSE(hidden.testAttribute(Qt::WA_WState_Created)) << "nothing of it reached the screen";

    hidden.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hidden));
    whenOpen([&](QWidget* box) {
        parentSeen = box->parentWidget();
        QTest::keyClick(box->findChild<QPushButton*>(), Qt::Key_Return);
    });
    dialogs.messageBox(&hidden, "Ciao", "Gioca con le quorvani");
    EXPECT_EQ(parentSeen, &hidden) << "over the window once it is on screen";
}

TEST(Dialogs, TheNameBoxHoldsOneLine) {
    platform::QtDialogs dialogs;
    whenOpen([](QWidget* box) {
        auto* line = box->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        line->insert("Anna");
        for (const char* pasted : {"\nBruno", "\x1b[31m", "\t", "\xc2\x85"})
            line->insert(QString::fromUtf8(pasted));
        line->insert(" Bea");
        QTest::keyClick(line, Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.inputBox(nullptr, "Come ti chiami?", "Gioca con le quorvani"), "Anna Bea");
}

// X11 repeats a held key as presses flagged as repeats: those reach a box opened under the
// held key; a fresh press does not repeat.
TEST(Dialogs, AKeyHeldFromBeforeTheBoxDoesNotPressIt) {
    platform::QtDialogs dialogs;
    bool stillOpenAfterRepeats = false;
    whenOpen([&](QWidget* box) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
        for (int i = 0; i < 5; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
            QApplication::sendEvent(target, &repeat);
        }
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(target, &release);
        QCoreApplication::processEvents();
        stillOpenAfterRepeats = box->isVisible();
        QTest::keyClick(target, Qt::Key_Return);
    });
    dialogs.messageBox(nullptr, "Ciao a presto", "Gioca con le quorvani");
    EXPECT_TRUE(stillOpenAfterRepeats);
}

} // namespace
