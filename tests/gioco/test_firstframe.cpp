// Work put off until a window's first frame: the icon and the pointers must
// come after the first paint, never before it, and never for a window already gone.
#include "gioco/programma.h"
#include "gioco/tavola.h"
#include "platform/animatedpointer.h"
#include "platform/firstframe.h"
#include "support/fakes.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Counts the paint events of the widget it watches.
class PaintCount : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void showAndSettle(QWidget& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(FirstFrame, WorkRunsOnceAfterTheFirstPaintAndNotBefore) {
    QWidget window;
    window.resize(200, 100);
    PaintCount count;
    window.installEventFilter(&count);
    int runs = 0;
    int paintsSeenByWork = -1;
    afterFirstFrame(&window, [&] {
        ++runs;
        paintsSeenByWork = count.paints;
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "nothing runs before the window is painted";

    showAndSettle(window);
    EXPECT_EQ(runs, 1);
    EXPECT_GE(paintsSeenByWork, 1);

    window.update();
    window.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1) << "later frames do not run it again";
}

TEST(FirstFrame, WorkOfAWindowDestroyedBeforeItsFrameNeverRuns) {
    int runs = 0;
    {
        QWidget window;
        afterFirstFrame(&window, [&] { ++runs; });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

// The real pointer port over an animated pointer whose file is missing: it still records
// the window it was installed on, which is all these cases look at.
class PointerTest : public ::testing::Test {
  protected:
    platform::AnimatedPointer pointer_{QStringLiteral("/nonexistent/numeri.ani")};
    platform::AnimatedPointer& animated_ = pointer_;
    QWidget window_;
};

TEST_F(PointerTest, AWindowNotShownGetsThePointerAfterItsFirstFrame) {
    pointer_.install(&window_);
    EXPECT_FALSE(animated_.installed());
    showAndSettle(window_);
    EXPECT_TRUE(animated_.installed());
}

TEST_F(PointerTest, AShownWindowGetsThePointerAtOnce) {
    showAndSettle(window_);
    pointer_.install(&window_);
    EXPECT_TRUE(animated_.installed());
    pointer_.restore(&window_);
    EXPECT_FALSE(animated_.installed());
}

TEST_F(PointerTest, ARestoreBeforeTheFirstFrameCancelsTheWaitingInstall) {
    pointer_.install(&window_);
    pointer_.restore(&window_);
    showAndSettle(window_);
    EXPECT_FALSE(animated_.installed());
}

// The window's icon and its controls' own pointers come with the first frame of the game.
TEST(FirstFrame, TheGameWindowGetsItsIconAndControlPointersWithItsFirstFrame) {
    FakeWorld fake;
    ASSERT_TRUE(fake.home.isValid());
    Programma programma(fake.world);
    programma.start();
    Tavola& tavola = *programma.tavola();
    const char* const controls[] = {"txtAnswer", "cmdNext", "cmdExit1"};
    for (const char* name : controls)
        EXPECT_NE(tavola.findChild<QWidget*>(name)->cursor().shape(), Qt::BitmapCursor) << name;

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tavola));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(tavola.windowIcon().isNull());
    for (const char* name : controls)
        EXPECT_EQ(tavola.findChild<QWidget*>(name)->cursor().shape(), Qt::BitmapCursor) << name;
}

} // namespace
