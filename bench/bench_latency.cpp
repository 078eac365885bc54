// The game's answers to a player, offscreen, with the real sounds and pointer: from Enter
// in txtAnswer to the verdict in lblMessage, and from a click of cmdNext to the next
// exercise in Label2, each timed to the text set and to the end of the paint that shows it;
// then the countdown's tick, timed to the paint of lblconto, with every widget it painted.
// Prints "history on" when the game keeps its answers for the history (a data folder is there),
// then "<figure> <median ns> <90th percentile ns> <max ns>" lines for the launcher, and
// "tick_widgets <name>:<pixels>...".
#include "avvioqt/caratteri.h"
#include "bench/benchclock.h"
#include "bench/benchworld.h"
#include "game/partita.h"
#include "generator/generator.h"
#include "gioco/programma.h"
#include "gioco/tavola.h"
#include "platform/animatedpointer.h"
#include "platform/canberrasounds.h"
#include "platform/clock.h"
#include "platform/datafolders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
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

// Every widget painted since the last reset, with the area it painted, in pixels.
class PaintLog : public QObject {
  public:
    std::map<QString, long long> painted;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            long long area = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                area += static_cast<long long>(r.width()) * r.height();
            painted[watched->objectName()] += area;
        }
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
    caratteri::registerFonts();

    AnsweringDialogs dialogs;
    platform::SystemClock clock;
    QuittingEnding ending;
    std::vector<std::string> folders;
    for (const QString& folder : platform::dataFolders())
        folders.push_back(folder.toStdString());
    platform::CanberraSounds sounds(std::move(folders));
    sounds.prepare();
    platform::AnimatedPointer pointer(platform::dataFile(QStringLiteral("numeri.ani")));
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
    // The answers are kept for the history only when there is a data folder to keep it in.
    std::printf("history %s\n", tavola.dirsistema().empty() ? "off" : "on");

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
            Label2->text() != QString::fromUtf8(tavola.partita().Label2()))
            fail("the click gave no new exercise");
        if (!waitForPaint(exercisePaint))
            fail("the new exercise was never painted");
        painted = benchclock::nowNs();
        nextText.push_back(shown - start);
        nextPaint.push_back(painted - start);
        drain();
    }
    // The countdown's tick: what it paints, and how soon. Timer1 is held so that only the
    // ticks made here run.
    tavola.Timer1()->stop();
    auto* lblconto = tavola.findChild<QLabel*>("lblconto");
    PaintSeen clockPaint;
    lblconto->installEventFilter(&clockPaint);
    PaintLog tickLog;
    std::vector<long long> tickPaint;
    std::map<QString, long long> tickPainted;
    for (int i = 0; i < std::min(runs, 100); ++i) {
        clockPaint.seen = false;
        tickLog.painted.clear();
        app.installEventFilter(&tickLog);
        const long long start = benchclock::nowNs();
        tavola.tick();
        if (!waitForPaint(clockPaint))
            fail("the tick was never painted");
        tickPaint.push_back(benchclock::nowNs() - start);
        drain();
        app.removeEventFilter(&tickLog);
        for (const auto& [name, area] : tickLog.painted)
            tickPainted[name] = std::max(tickPainted[name], area);
    }

    print("enter_text", enterText);
    print("enter_paint", enterPaint);
    print("next_text", nextText);
    print("next_paint", nextPaint);
    print("tick_paint", tickPaint);
    // The widgets a tick painted, each with the most pixels it painted on one tick.
    std::printf("tick_widgets");
    for (const auto& [name, area] : tickPainted)
        std::printf(" %s:%lld", name.isEmpty() ? "(unnamed)" : name.toUtf8().constData(), area);
    std::printf("\n");
    std::fflush(stdout);
    std::_Exit(EXIT_SUCCESS);
}
