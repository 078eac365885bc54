// The game as window/main.cpp starts it (real clock, sounds, animated pointer and
// countdown), with the name prompt answered at once. It reports the end of the first paint
// of the first exercise and the window's place, then quits; with --stay it stays on that
// exercise, for the idle figure. Keep the set-up in step with window/main.cpp.
#include "bench/benchclock.h"
#include "bench/benchworld.h"
#include "game/partita.h"
#include "generator/generator.h"
#include "window/effects/animatedpointer.h"
#include "window/effects/soundplayer.h"
#include "window/look.h"
#include "window/programma.h"
#include "window/qtports.h"

#include <QApplication>
#include <QLabel>
#include <QStyleFactory>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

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
                // Queued, so that the stamp follows the paint and its flush to the screen.
                QTimer::singleShot(0, this, [this] { done(); });
            }
        }
        return QObject::eventFilter(watched, event);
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
    QApplication app(argc, argv);
    QApplication::setApplicationName("quorvani");
    QApplication::setApplicationDisplayName(QString::fromUtf8(game::kTitle.data()));
    QApplication::setDesktopFileName("quorvani");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setQuitOnLastWindowClosed(false);
    look::registerFonts();

    AnsweringDialogs dialogs;
    SystemClock clock;
    QuittingEnding ending;
    // The sounds and numeri.ani lie beside the real program, not beside this one.
    const QString gameDir = QStringLiteral(QUORVANI_GAME_DIR);
    effects::QtSoundPlayer player({gameDir});
    EffectSounds sounds(player);
    effects::AnimatedPointer animated(gameDir + QStringLiteral("/numeri.ani"));
    EffectPointer pointer(animated);
    generator::UniformRandom random(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    World world{dialogs, clock, sounds, pointer, ending, random, record::processEnvironment()};

    Programma programma(world);
    QObject::connect(&programma, &Programma::finito, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    programma.start();
    ExercisePaint watch(*programma.tavola(), stay);
    programma.tavola()->findChild<QLabel*>("Label2")->installEventFilter(&watch);
    return app.exec();
}
