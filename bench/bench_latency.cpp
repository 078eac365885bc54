// The game's answers to a player, offscreen, with the real sounds and pointer: from Enter
// in txtAnswer to the verdict in lblMessage, and from a click of cmdNext to the next
// exercise in Label2. Each is timed to the text set and to the end of the paint that shows
// it; prints "<figure> <median ns> <90th percentile ns> <max ns>" lines for the launcher.
#include "bench/benchclock.h"
#include "bench/benchworld.h"
#include "game/partita.h"
#include "generator/generator.h"
#include "window/effects/animatedpointer.h"
#include "window/effects/soundplayer.h"
#include "window/look.h"
#include "window/programma.h"
#include "window/qtports.h"
#include "window/tavola.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Remembers that the watched widget was painted since the last reset.
class PaintSeen : public QObject {
  public:
    bool seen = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            seen = true;
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until `paint` has seen a paint; false after two seconds without.
bool waitForPaint(const PaintSeen& paint) {
    QElapsedTimer waited;
    waited.start();
    while (!paint.seen) {
        if (waited.elapsed() > 2000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

void drain() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void print(const char* figure, std::vector<long long> ns) {
    std::sort(ns.begin(), ns.end());
    const long long median = ns[ns.size() / 2];
    const long long p90 = ns[(ns.size() * 9) / 10];
    std::printf("%s %lld %lld %lld\n", figure, median, p90, ns.back());
}

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "bench_latency: %s\n", why);
    std::exit(EXIT_FAILURE);
}

} // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QApplication app(argc, argv);
    QApplication::setApplicationName("quorvani");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setQuitOnLastWindowClosed(false);
    look::registerFonts();

    AnsweringDialogs dialogs;
    SystemClock clock;
    QuittingEnding ending;
    const QString gameDir = QStringLiteral(QUORVANI_GAME_DIR);
    effects::QtSoundPlayer player({gameDir});
    EffectSounds sounds(player);
    effects::AnimatedPointer animated(gameDir + QStringLiteral("/numeri.ani"));
    EffectPointer pointer(animated);
    generator::UniformRandom random(20261213);
    World world{dialogs, clock, sounds, pointer, ending, random, record::processEnvironment()};

    Programma programma(world);
    programma.start();
    Tavola& tavola = *programma.tavola();
    if (!QTest::qWaitForWindowExposed(&tavola))
        fail("the window was never exposed");
    auto* Label2 = tavola.findChild<QLabel*>("Label2");
    auto* lblMessage = tavola.findChild<QLabel*>("lblMessage");
    auto* txtAnswer = tavola.findChild<QLineEdit*>("txtAnswer");
    auto* cmdNext = tavola.findChild<QToolButton*>("cmdNext");
    PaintSeen exercisePaint;
    PaintSeen verdictPaint;
    Label2->installEventFilter(&exercisePaint);
    lblMessage->installEventFilter(&verdictPaint);
    QElapsedTimer waited;
    waited.start();
    while (tavola.partita().Label2().empty() && waited.elapsed() < 2000)
        QCoreApplication::processEvents();
    if (tavola.partita().Label2().empty())
        fail("no first exercise");
    drain();

    std::vector<long long> enterText, enterPaint, nextText, nextPaint;
    for (int i = 0; i < runs; ++i) {
        // Right and wrong answers in turn; a right one below zero cannot be typed.
        const int right = tavola.partita().risultato();
        const int answer = (i % 2 == 0 && right >= 0) ? right : (std::abs(right) + 1) % 10000;
        QTest::keyClicks(txtAnswer, QString::number(answer));
        drain();

        verdictPaint.seen = false;
        long long start = benchclock::nowNs();
        QTest::keyClick(txtAnswer, Qt::Key_Return);
        long long shown = benchclock::nowNs();
        if (lblMessage->text().isEmpty())
            fail("Enter gave no verdict");
        if (!waitForPaint(verdictPaint))
            fail("the verdict was never painted");
        long long painted = benchclock::nowNs();
        enterText.push_back(shown - start);
        enterPaint.push_back(painted - start);
        drain();

        exercisePaint.seen = false;
        start = benchclock::nowNs();
        QTest::mouseClick(cmdNext, Qt::LeftButton);
        shown = benchclock::nowNs();
        if (!lblMessage->text().isEmpty() ||
            Label2->text() != QString::fromStdString(tavola.partita().Label2()))
            fail("the click gave no new exercise");
        if (!waitForPaint(exercisePaint))
            fail("the new exercise was never painted");
        painted = benchclock::nowNs();
        nextText.push_back(shown - start);
        nextPaint.push_back(painted - start);
        drain();
    }
    print("enter_text", enterText);
    print("enter_paint", enterPaint);
    print("next_text", nextText);
    print("next_paint", nextPaint);
    std::fflush(stdout);
    std::_Exit(EXIT_SUCCESS);
}
