// A long game through the real window offscreen: 20,000 exercises answered right and
// wrong, with the countdown ticking alongside until its 901st tick ends the game. The
// counters and captions must be right all along, and the peak memory after all the
// exercises must stay near the peak after the first thousand.
//
// QUORVANI_SOAK_EXERCISES sets a shorter run; valgrind runs this program with 300.
#include "game/partita.h"
#include "gioco/programma.h"
#include "gioco/tavola.h"
#include "support/fakes.h"
#include "support/files.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QUORVANI_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANI_UNDER_ASAN 1
#endif
#endif

namespace {

constexpr int kDefaultExercises = 20000;
constexpr int kWarmUp = 1000;
// The peak after all exercises may exceed the peak after the warm-up by a quarter at
// most: a game that kept a few hundred bytes per exercise would pass that before 20,000.
constexpr double kPeakRatioBound = 1.25;
constexpr int kTicks = 900; // from 00:15:00 to 00:00:00; one more tick ends the game

int exercisesToRun() {
    const char* text = std::getenv("QUORVANI_SOAK_EXERCISES");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : kDefaultExercises;
}

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

#ifdef QUORVANI_UNDER_ASAN
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif

// True when the program runs under valgrind.
bool underValgrind() {
#if __has_include(<valgrind/valgrind.h>)
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

// The memory the process holds now, in kB.
long rssKb() {
    malloc_trim(0); // what the allocator keeps for reuse is no leak
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string clockAfter(int ticks) {
    const int left = kTicks - ticks;
    return QString::asprintf("00:%02d:%02d", left / 60, left % 60).toStdString();
}

TEST(Soak, TwentyThousandExercisesAndAFullCountdownKeepCountersAndMemory) {
    FakeWorld fake;
    ASSERT_TRUE(fake.home.isValid());
    Programma programma(fake.world);
    programma.start();
    Tavola& t = *programma.tavola();
    // The test gives the ticks itself, spread over the exercises, so that the countdown
    // does not depend on how fast this machine (or valgrind) plays.
    t.Timer1()->stop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    t.activateWindow();
    QCoreApplication::processEvents();

    auto* answer = t.findChild<QLineEdit*>("txtAnswer");
    auto* next = t.findChild<QToolButton*>("cmdNext");
    auto* message = t.findChild<QLabel*>("lblMessage");
    auto* conto = t.findChild<QLabel*>("lblconto");
    const auto caption = [&](const char* name) {
        return t.findChild<QLabel*>(name)->text().toStdString();
    };
    ASSERT_TRUE(answer && next && message && conto);

    const int exercises = exercisesToRun();
    int esatte = 0;
    int errate = 0;
    int ticks = 0;
    long peakAfterWarmUp = 0;
    fake.sounds.played.clear();
    for (int i = 0; i < exercises; ++i) {
        const int risultato = t.partita().risultato();
        ASSERT_FALSE(next->isEnabled()) << "exercise " << i;
        ASSERT_EQ(message->text().toStdString(), "") << "exercise " << i;
        ASSERT_EQ(answer->text().toStdString(), "") << "exercise " << i;
        // An undo history kept from exercise to exercise would grow all game long.
        ASSERT_FALSE(answer->isUndoAvailable()) << "exercise " << i;

        // Two in three right; the box takes four digits, so a value it cannot hold is
        // always answered wrong.
        const bool typable = risultato >= 0 && risultato <= 9999;
        const bool right = typable && i % 3 != 2;
        const int typed = right ? risultato : (typable ? (risultato + 1) % 10000 : 0);
        QTest::keyClicks(answer, QString::number(typed));
        QTest::keyClick(answer, Qt::Key_Return);
        (right ? esatte : errate) += 1;

        ASSERT_EQ(t.partita().esatte(), esatte) << "exercise " << i;
        ASSERT_EQ(t.partita().errate(), errate) << "exercise " << i;
        ASSERT_EQ(message->text().toStdString(),
                  right ? std::string(game::kCorrect) : "Sbagliato!! " + std::to_string(risultato))
            << "exercise " << i;
        ASSERT_EQ(fake.sounds.played.size(), 1u) << "exercise " << i;
        fake.sounds.played.clear(); // the fake's log would otherwise grow with the game
        if (i % 100 == 0) {
            EXPECT_EQ(caption("lblScore"), std::to_string(esatte));
            EXPECT_EQ(caption("lblScore1"), std::to_string(errate));
            EXPECT_EQ(caption("lblScore2"), std::to_string(esatte + errate));
        }

        for (const int due = static_cast<int>(static_cast<long long>(i + 1) * kTicks / exercises);
             ticks < due;) {
            t.tick();
            ++ticks;
            ASSERT_EQ(conto->text().toStdString(), clockAfter(ticks)) << "tick " << ticks;
        }

        // The next exercise: Enter on the focused button, now and then a click.
        if (i % 7 == 0)
            QTest::mouseClick(next, Qt::LeftButton);
        else
            QTest::keyClick(next, Qt::Key_Return);
        QCoreApplication::processEvents(); // paints, as the player would see it
        if (i + 1 == kWarmUp)
            peakAfterWarmUp = peakRssKb();
    }
    const long peakAtEnd = peakRssKb();

    EXPECT_EQ(caption("lblScore"), std::to_string(esatte));
    EXPECT_EQ(caption("lblScore1"), std::to_string(errate));
    EXPECT_EQ(caption("lblScore2"), std::to_string(esatte + errate));
    EXPECT_EQ(esatte + errate, exercises);
    EXPECT_GT(esatte, exercises / 2);

    // The countdown ran with the game; the 901st tick leaves it and saves the record.
    EXPECT_EQ(ticks, kTicks);
    EXPECT_EQ(conto->text().toStdString(), "00:00:00");
    EXPECT_EQ(t.partita().secondiRestanti(), 0);
    EXPECT_EQ(fake.ending.calls, 0);
    fake.dialogs.log.clear();
    t.tick();
    EXPECT_EQ(fake.ending.calls, 1);
    const std::string title(game::kTitle);
    EXPECT_EQ(fake.dialogs.log.join('\n').toStdString(),
              "box:" + title + ":Ciao a presto...Data 15/03/2002\nbox:" + title + ":" +
                  std::string(game::kRecordSaved));
    const std::string dir = fake.home.path().toStdString() + "/quorvani/";
    EXPECT_EQ(support::readFile(dir + "qorv.txt"), std::to_string(esatte) + "\r\n");
    EXPECT_EQ(support::readFile(dir + "nomqorv.txt"), "Sole\r\n");

    std::printf("soak: %d exercises (%d right, %d wrong), %d ticks\n", exercises, esatte, errate,
                ticks + 1);
    if (exercises < 2 * kWarmUp) {
        std::printf("soak: peak RSS %ld kB; too short a run to compare\n", peakAtEnd);
        return;
    }
    std::printf(
        "soak: peak RSS after %d exercises %ld kB, after %d exercises %ld kB (ratio %.3f)\n",
        kWarmUp, peakAfterWarmUp, exercises, peakAtEnd,
        static_cast<double>(peakAtEnd) / static_cast<double>(peakAfterWarmUp));
#ifdef QUORVANI_UNDER_ASAN
    std::printf("soak: memory bound not applied: AddressSanitizer holds freed memory back\n");
#else
    EXPECT_LE(static_cast<double>(peakAtEnd),
              kPeakRatioBound * static_cast<double>(peakAfterWarmUp))
        << "peak memory grew from " << peakAfterWarmUp << " kB to " << peakAtEnd << " kB";
#endif
}

// "Nuovo gioco" two hundred times, a few answers each: every old window is unloaded and
// deleted, so after the first games the memory held must stay where it was.
TEST(Soak, TwoHundredNewGamesLeaveNothingBehind) {
    constexpr int kGames = 200;
    constexpr int kSettled = 20;
    FakeWorld fake;
    ASSERT_TRUE(fake.home.isValid());
    Programma programma(fake.world);
    programma.start();
    long settled = 0;
    for (int game = 1; game <= kGames; ++game) {
        Tavola* t = programma.tavola();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(t));
        QTest::qWait(5);
        auto* box = t->findChild<QLineEdit*>("txtAnswer");
        for (int i = 0; i < 3; ++i) {
            QTest::keyClicks(box, QString::number(t->partita().risultato() + i % 2));
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(t->findChild<QToolButton*>("cmdNext"), Qt::Key_Return);
        }
        fake.dialogs.names = {"Sole"};
        t->findChild<QAction*>("new")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (game == kSettled)
            settled = rssKb();
    }
    const long end = rssKb();
    std::printf("soak: RSS after %d new games %ld kB, after %d %ld kB (%+ld kB)\n", kSettled,
                settled, kGames, end, end - settled);
    // A window left behind costs far more than this: its pixmaps, fonts and controls. Under
    // valgrind the process's memory is valgrind's, and AddressSanitizer holds freed memory
    // back; both check for leaks themselves.
    if (!underValgrind() && !kUnderAsan) {
        EXPECT_LT(end - settled, 1024) << "each new game leaves memory behind";
    }
}

} // namespace
