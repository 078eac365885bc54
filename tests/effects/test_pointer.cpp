/*
 * Checks that an animated cursor file decodes into one QCursor per frame with its step order and
 * timings, and how AnimatedPointer shows those frames. PointerTest builds a window with two child
 * controls, one of which keeps its own I-beam cursor. Each test makes an AnimatedPointer from a
 * file path, calls install on a widget, drives it with step() or with Leave and Enter events, and
 * ends with restore, then checks which cursors the widgets show. The call order is install, then
 * steps or events, then restore. After a restore the same pointer may be installed again.
 */
#include "aniwriter.h"
#include "iconwriter.h"
#include "pictures.h"
#include "platform/animatedcursor.h"
#include "platform/animatedpointer.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

using platform::AnimatedPointer;

// The animated cursor written at build time into the generated data folder.
QString numeriPath() {
    return QString::fromUtf8(testfiles::generated("data/numeri.ani"));
}

// Cursors are compared through their pixmaps turned into QImage, so that two cursors built
// separately can match by content.
QImage imageOf(const QCursor& cursor) {
    return cursor.pixmap().toImage();
}

// Two cursors count as the same when shape, hot spot and every pixel agree.
bool sameCursor(const QCursor& a, const QCursor& b) {
    return a.shape() == b.shape() && a.hotSpot() == b.hotSpot() && imageOf(a) == imageOf(b);
}

// numeri.ani is expected to hold ten 32×32 frames, all with the hot spot at the top-left corner,
// shown in file order at 400 ms each.
TEST(AnimatedCursor, DecodesEveryFrameWithItsHotSpotAndTime) {
    QString error;
    const auto cursor = platform::loadAnimatedCursor(numeriPath(), &error);
    ASSERT_TRUE(cursor) << error.toStdString();
    ASSERT_EQ(cursor->frames.size(), 10);
    for (const QCursor& frame : cursor->frames) {
        EXPECT_EQ(frame.shape(), Qt::BitmapCursor);
        EXPECT_EQ(frame.pixmap().size(), QSize(32, 32));
        EXPECT_EQ(frame.hotSpot(), QPoint(0, 0));
    }
    EXPECT_NE(imageOf(cursor->frames[0]), imageOf(cursor->frames[1])) << "the digit must change";
    EXPECT_EQ(cursor->stepFrames, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // QList<int>(10, 400) is a list of ten entries, each 400.
    EXPECT_EQ(cursor->stepMs, QList<int>(10, 400));
}

TEST(AnimatedCursor, RefusesWhatCannotBeShown) {
    QFile file(numeriPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    QString error;
    // The first half of the file is refused as truncated, and the error text must say why.
    EXPECT_FALSE(platform::decodeAnimatedCursor(whole.left(whole.size() / 2), &error));
    EXPECT_FALSE(error.isEmpty());

    // A frame whose header is sound but whose picture is not: Qt's reader refuses it.
    QByteArray broken = whole;
    // After the four-character "icon" id comes a 4-byte chunk size (8 bytes in all), then the
    // 6-byte ICO header and one 16-byte directory entry. That puts the offset at the start of
    // frame 0's bitmap header, where byte 14 is the bit count.
    const qsizetype bitmap = broken.indexOf("icon") + 8 + 6 + 16;
    broken[bitmap + 14] = 7; // bits per pixel
    error.clear();
    EXPECT_FALSE(platform::decodeAnimatedCursor(broken, &error));
    // The error names the frame that failed, counting from 0.
    EXPECT_TRUE(error.contains(QLatin1String("frame 0"))) << error.toStdString();

    error.clear();
    EXPECT_FALSE(platform::loadAnimatedCursor(QStringLiteral("/nonexistent/numeri.ani"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// A main window with one control that shows the window's pointer and one with its own.
class PointerTest : public ::testing::Test {
  protected:
    // The window is owned by the unique_ptr. The two controls are owned by the window as their Qt
    // parent, so resetting the window deletes them too.
    void SetUp() override {
        window = std::make_unique<QWidget>();
        plain = new QWidget(window.get());
        own = new QWidget(window.get());
        own->setCursor(Qt::IBeamCursor);
        window->show(); // a window on screen takes its pointer at once
    }

    // Maps a step index through stepFrames to the frame shown at that step. cursor() must be
    // non-null.
    const QCursor& frameOfStep(const AnimatedPointer& pointer, int step) {
        return pointer.cursor()->frames[pointer.cursor()->stepFrames[step]];
    }

    std::unique_ptr<QWidget> window;
    QWidget* plain = nullptr;
    QWidget* own = nullptr;
};

TEST_F(PointerTest, InstallsOnTheWindowAndTheControlsWithoutAPointerOfTheirOwn) {
    AnimatedPointer pointer(numeriPath());
    pointer.install(window.get());
    ASSERT_TRUE(pointer.cursor());
    EXPECT_TRUE(pointer.installed());
    // The window and the control without a cursor of its own both show step 0's frame, while the
    // control with its own cursor keeps it.
    EXPECT_TRUE(sameCursor(window->cursor(), frameOfStep(pointer, 0)));
    EXPECT_TRUE(sameCursor(plain->cursor(), frameOfStep(pointer, 0)));
    EXPECT_EQ(own->cursor().shape(), Qt::IBeamCursor);
    EXPECT_TRUE(pointer.animating());
    // The first timer interval is step 0's time from the file.
    EXPECT_EQ(pointer.currentInterval(), 400);
}

TEST_F(PointerTest, EachStepShowsItsFrameAndTheLastLeadsBackToTheFirst) {
    AnimatedPointer pointer(numeriPath());
    pointer.install(window.get());
    ASSERT_TRUE(pointer.cursor());
    // Ten steps starting from step 0 wrap around: the tenth step gives 10 % 10 = 0, back to the
    // first frame.
    for (int expected = 1; expected <= 10; ++expected) {
        pointer.step();
        const int step = expected % 10;
        SCOPED_TRACE(step);
        EXPECT_EQ(pointer.currentStep(), step);
        EXPECT_TRUE(sameCursor(window->cursor(), frameOfStep(pointer, step)));
        EXPECT_TRUE(pointer.animating());
    }
}

TEST_F(PointerTest, PausesWhileThePointerIsOutsideTheWindow) {
    AnimatedPointer pointer(numeriPath());
    pointer.install(window.get());
    ASSERT_TRUE(pointer.cursor());
    pointer.step();
    // The Leave event is sent straight to the window, so no real mouse movement is needed.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.get(), &leave);
    EXPECT_TRUE(pointer.paused());
    EXPECT_FALSE(pointer.animating()) << "no timer wakes the game while nobody sees the pointer";
    pointer.step(); // a step already due still shows, but times no next one
    EXPECT_FALSE(pointer.animating());
    const int stoppedAt = pointer.currentStep();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_FALSE(pointer.paused());
    EXPECT_TRUE(pointer.animating());
    // After Enter the animation resumes at the step where it stopped instead of starting over, and
    // shows that step's frame.
    EXPECT_EQ(pointer.currentStep(), stoppedAt);
    EXPECT_TRUE(sameCursor(window->cursor(), frameOfStep(pointer, stoppedAt)));
    // Given back, the window's events no longer reach the pointer.
    pointer.restore(window.get());
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_FALSE(pointer.animating());
}

TEST_F(PointerTest, GivesBackThePointerTheWindowHadBefore) {
    struct Row {
        const char* name;
        bool hadOwn;
    };
    for (const Row row : {Row{"window without a pointer of its own", false},
                          Row{"window with its own pointer", true}}) {
        SCOPED_TRACE(row.name);
        // SetUp runs again for each row, so each row gets a fresh window and controls. Reassigning
        // the unique_ptr deletes the previous window.
        SetUp();
        if (row.hadOwn)
            window->setCursor(Qt::CrossCursor);
        AnimatedPointer pointer(numeriPath());
        pointer.install(window.get());
        EXPECT_EQ(pointer.cursoreOriginale().hadOwn, row.hadOwn);
        pointer.step();
        pointer.restore(window.get());
        EXPECT_FALSE(pointer.installed());
        EXPECT_FALSE(pointer.animating());
        // A window with no cursor of its own reports the arrow shape.
        const Qt::CursorShape before = row.hadOwn ? Qt::CrossCursor : Qt::ArrowCursor;
        EXPECT_EQ(window->cursor().shape(), before);
        EXPECT_EQ(plain->cursor().shape(), before);
        EXPECT_EQ(own->cursor().shape(), Qt::IBeamCursor);
    }
}

// On a control, having no pointer of its own means showing its parent's: that must come back.
TEST_F(PointerTest, AControlWithoutItsOwnPointerShowsItsParentsAgain) {
    window->setCursor(Qt::CrossCursor);
    AnimatedPointer pointer(numeriPath());
    pointer.install(plain);
    EXPECT_FALSE(pointer.cursoreOriginale().hadOwn);
    EXPECT_EQ(plain->cursor().shape(), Qt::BitmapCursor);
    pointer.restore(window.get());
    // WA_SetCursor being false means the control again has no cursor of its own, so it follows the
    // window's later changes, as the WaitCursor check shows.
    EXPECT_FALSE(plain->testAttribute(Qt::WA_SetCursor));
    window->setCursor(Qt::WaitCursor);
    EXPECT_EQ(plain->cursor().shape(), Qt::WaitCursor);
}

TEST_F(PointerTest, ANewGameInstallsAgainAndStillGivesBackTheFirstPointer) {
    window->setCursor(Qt::CrossCursor);
    AnimatedPointer pointer(numeriPath());
    pointer.install(window.get());
    pointer.restore(window.get());
    pointer.install(window.get());
    // The CrossCursor saved on the first install must survive both later installs, so the final
    // restore still gives it back.
    pointer.install(window.get()); // twice without an unload between: the original is not lost
    EXPECT_EQ(pointer.cursoreOriginale().cursor.shape(), Qt::CrossCursor);
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);
    pointer.restore(window.get());
    EXPECT_EQ(window->cursor().shape(), Qt::CrossCursor);
}

TEST_F(PointerTest, AFileThatCannotBeLoadedLeavesTheOrdinaryPointer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString damaged = dir.filePath(QStringLiteral("numeri.ani"));
    {
        QFile source(numeriPath()), target(damaged);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly));
        // Only the first 300 bytes are copied, which gives a file too short to decode.
        target.write(source.readAll().left(300));
    }
    for (const QString& path : {damaged, dir.filePath(QStringLiteral("missing.ani"))}) {
        SCOPED_TRACE(path.toStdString());
        window->setCursor(Qt::CrossCursor);
        AnimatedPointer pointer(path);
        pointer.install(window.get());
        EXPECT_FALSE(pointer.cursor());
        // With nothing loaded, install still replaces the window's CrossCursor with the ordinary
        // arrow. Only restore brings the CrossCursor back.
        EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(plain->cursor().shape(), Qt::ArrowCursor);
        EXPECT_FALSE(pointer.animating());
        pointer.step();
        EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
        pointer.restore(window.get());
        EXPECT_EQ(window->cursor().shape(), Qt::CrossCursor);
    }
}

TEST_F(PointerTest, ASingleFramePointerNeedsNoTimer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    assets::AniContent one;
    // A one-frame file with its hot spot at (3, 4), built with the same writers used at build
    // time.
    one.frames = {assets::writeCursor16(assets::drawDigitPointer(5), {3, 4})};
    one.displayRate = 6;
    const QString path = dir.filePath(QStringLiteral("one.ani"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(assets::writeAni(one));
    }
    AnimatedPointer pointer(path);
    pointer.install(window.get());
    ASSERT_TRUE(pointer.cursor());
    EXPECT_EQ(window->cursor().hotSpot(), QPoint(3, 4));
    EXPECT_FALSE(pointer.animating());
    pointer.step();
    // With a single frame, a step leaves the pointer on step 0 and starts no timer.
    EXPECT_EQ(pointer.currentStep(), 0);
    EXPECT_FALSE(pointer.animating());
}

TEST_F(PointerTest, AWindowClosedBeforeTheUnloadIsLeftAlone) {
    AnimatedPointer pointer(numeriPath());
    pointer.install(window.get());
    // The window, and with it both controls, is destroyed while the pointer is still installed.
    // The pointer must notice this, and the later step and restore(nullptr) must leave it alone.
    window.reset();
    EXPECT_FALSE(pointer.installed());
    pointer.step();
    pointer.restore(nullptr);
    EXPECT_FALSE(pointer.animating());
}

} // namespace
