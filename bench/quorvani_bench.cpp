// The game as window/main.cpp starts it (the same start-up code, with the real clock, sounds,
// animated pointer and countdown), with the name prompt answered at once. It reports the end
// of the first paint of the first exercise and the window's place, then quits; with --stay it
// stays on that exercise, for the idle figure. It is built beside the game, where the sounds
// and numeri.ani lie.
#include "bench/benchworld.h"
#include "bench/paintstamp.h"
#include "window/avvio.h"
#include "window/programma.h"
#include "window/tavola.h"

#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char* argv[]) {
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    avvio::WarmUp warmUp;
    QApplication app(argc, argv);
    avvio::prepareApplication();
    AnsweringDialogs dialogs;
    QuittingEnding ending;
    std::unique_ptr<PaintStamp> watch;
    return avvio::run(app, dialogs, ending, {}, [&](Programma& programma) {
        Tavola& tavola = *programma.tavola();
        // The first paint of Label2 that shows the exercise, not the caption it is made with.
        const auto showsExercise = [&tavola](QObject* painted) {
            const std::string& exercise = tavola.partita().Label2();
            return !exercise.empty() &&
                   static_cast<QLabel*>(painted)->text() == QString::fromStdString(exercise);
        };
        const auto printWindow = [&tavola] {
            const QRect frame = tavola.frameGeometry();
            std::printf("window %d %d %d %d\n", frame.x(), frame.y(), frame.width(),
                        frame.height());
            std::fflush(stdout);
        };
        watch = std::make_unique<PaintStamp>(stay, showsExercise, printWindow);
        tavola.findChild<QLabel*>("Label2")->installEventFilter(watch.get());
    });
}
