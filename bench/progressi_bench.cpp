// The program quorvani-progressi as the game's menu starts it (the same code), reporting the end
// of the first paint of its window ("painted <ns>"), then quitting.
#include "bench/paintstamp.h"
#include "progressi/avvioprogressi.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    std::unique_ptr<PaintStamp> watch;
    return progressi::esegui(app, [&](Progressi&) {
        // Any widget's paint: the window's first frame is painted and flushed in one go.
        watch = std::make_unique<PaintStamp>(false, [](QObject* o) { return o->isWidgetType(); });
        app.installEventFilter(watch.get());
    });
}
