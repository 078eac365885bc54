// The game as window/main.cpp starts it (the same start-up code, with the real clock, sounds,
// animated pointer and countdown), with the name prompt answered at once. It reports the end
// of the first paint of the first exercise and the window's place, then quits; with --stay it
// stays on that exercise, for the idle figure. It is built beside the game, where the sounds
// and numeri.ani lie.
#include "bench/benchclock.h"
#include "bench/benchworld.h"
#include "window/avvio.h"
#include "window/programma.h"
#include "window/tavola.h"

#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Stamps the end of the first paint of Label2 that shows the exercise (not the caption
// it is made with).
class ExercisePaint : public QObject {
  public:
    ExercisePaint(Tavola& tavola, bool stay) : tavola_(tavola), stay_(stay) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            const std::string& exercise = tavola_.partita().Label2();
            auto* label = static_cast<QLabel*>(watched);
            if (!exercise.empty() && label->text() == QString::fromStdString(exercise)) {
                seen_ = true;
                // Posted ahead of every other event (the work put off until the first
                // frame too), so that the stamp follows this paint and its flush and nothing
                // else.
                QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
            }
        }
        return QObject::eventFilter(watched, event);
    }

    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        done();
        return true;
    }

  private:
    void done() {
        benchclock::report("painted", benchclock::nowNs());
        const QRect frame = tavola_.frameGeometry();
        std::printf("window %d %d %d %d\n", frame.x(), frame.y(), frame.width(), frame.height());
        std::fflush(stdout);
        if (!stay_)
            QCoreApplication::quit();
    }

    Tavola& tavola_;
    bool stay_;
    bool seen_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    avvio::WarmUp warmUp;
    QApplication app(argc, argv);
    avvio::prepareApplication();
    AnsweringDialogs dialogs;
    QuittingEnding ending;
    std::unique_ptr<ExercisePaint> watch;
    return avvio::run(app, dialogs, ending, [&](Programma& programma) {
        watch = std::make_unique<ExercisePaint>(*programma.tavola(), stay);
        programma.tavola()->findChild<QLabel*>("Label2")->installEventFilter(watch.get());
    });
}
