// The game as gioco/main.cpp starts it (the same start-up code, with the real clock, sounds,
// animated pointer and countdown), with the name prompt answered at once. It reports the end
// of the first paint of the first exercise and the window's place, then quits. With --stay it
// stays up for the idle figure: first it answers exercises, right and wrong in turn, through
// the answer box's keys, until each of the four verdict sounds has been played, and reports
// "sounds <played> <answers>"; then it stays on that exercise. It is built beside the game,
// where the sounds and numeri.ani lie. It also reports "pointer <steps a second>" of the
// animated pointer, after the window's place.
#include "avvioqt/avvioqt.h"
#include "bench/benchworld.h"
#include "bench/paintstamp.h"
#include "game/partita.h"
#include "gioco/avvio.h"
#include "gioco/programma.h"
#include "gioco/tavola.h"
#include "platform/animatedcursor.h"
#include "platform/datafolders.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Plays the game until the sound worker has opened each of the four sound files (seen through
// inotify, so that the game is driven only as a player drives it), one step every 300 ms so
// that the worker takes every sound asked for.
class Answerer : public QObject {
  public:
    explicit Answerer(Tavola& tavola)
        : tavola_(tavola), box_(tavola.findChild<QLineEdit*>("txtAnswer")),
          watch_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (std::string_view name : game::kSuoni) {
            const QString path = platform::dataFile(QString::fromUtf8(name.data(), name.size()));
            const int wd = inotify_add_watch(watch_, path.toLocal8Bit().constData(), IN_OPEN);
            if (wd >= 0)
                names_[wd] = std::string(name);
        }
        connect(&step_, &QTimer::timeout, this, &Answerer::step);
        step_.start(300);
    }
    ~Answerer() override { ::close(watch_); }

  private:
    void key(int code, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(box_, &press);
        QCoreApplication::sendEvent(box_, &release);
    }

    void step() {
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(watch_, events, sizeof events)) > 0;)
            for (char* at = events; at < events + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(at);
                if (const auto it = names_.find(e->wd); it != names_.end())
                    played_.insert(it->second);
                at += sizeof(inotify_event) + e->len;
            }
        const bool judged = !tavola_.partita().lblMessage().empty();
        if (judged && (played_.size() == game::kSuoni.size() || answers_ >= 80)) {
            step_.stop();
            std::printf("sounds %zu %d\n", played_.size(), answers_);
            std::fflush(stdout);
            return;
        }
        if (judged) {
            key(Qt::Key_Return, QStringLiteral("\r")); // the next exercise
            return;
        }
        // Right and wrong answers in turn; a right one below zero cannot be typed.
        const int right = tavola_.partita().risultato();
        const int answer =
            (answers_ % 2 == 0 && right >= 0) ? right : (std::abs(right) + 1) % 10000;
        for (const QChar digit : QString::number(answer))
            key(Qt::Key_0 + digit.digitValue(), QString(digit));
        key(Qt::Key_Return, QStringLiteral("\r"));
        ++answers_;
    }

    Tavola& tavola_;
    QLineEdit* box_;
    int watch_;
    std::map<int, std::string> names_;
    std::set<std::string> played_;
    int answers_ = 0;
    QTimer step_;
};

} // namespace

int main(int argc, char* argv[]) {
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    avvioqt::WarmUp warmUp;
    avvio::prepareEnvironment();
    QApplication app(argc, argv);
    avvio::prepareApplication();
    AnsweringDialogs dialogs;
    QuittingEnding ending;
    std::unique_ptr<PaintStamp> watch;
    std::unique_ptr<Answerer> answerer;
    return avvio::run(app, dialogs, ending, {}, [&](Programma& programma) {
        Tavola& tavola = *programma.tavola();
        // The first paint of Label2 that shows the exercise, not the caption it is made with.
        const auto showsExercise = [&tavola](QObject* painted) {
            const std::string& exercise = tavola.partita().Label2();
            return !exercise.empty() &&
                   static_cast<QLabel*>(painted)->text() == QString::fromUtf8(exercise);
        };
        const auto then = [&tavola, &answerer, stay] {
            const QRect frame = tavola.frameGeometry();
            std::printf("window %d %d %d %d\n", frame.x(), frame.y(), frame.width(),
                        frame.height());
            // The steps a second of the animated pointer, which the idle figure allows for.
            double steps = 0;
            if (const auto pointer = platform::loadAnimatedCursor(platform::dataFile("numeri.ani"));
                pointer && pointer->stepMs.size() > 1) {
                double ms = 0;
                for (const int step : pointer->stepMs)
                    ms += step;
                steps = 1000.0 * static_cast<double>(pointer->stepMs.size()) / ms;
            }
            std::printf("pointer %.3f\n", steps);
            std::fflush(stdout);
            if (stay)
                answerer = std::make_unique<Answerer>(tavola);
        };
        watch = std::make_unique<PaintStamp>(stay, showsExercise, then);
        tavola.findChild<QLabel*>("Label2")->installEventFilter(watch.get());
    });
}
