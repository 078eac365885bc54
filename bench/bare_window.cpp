// The reference of the start-up benchmark: one QMainWindow holding one QLabel and nothing
// else, built with the game's flags. It reports when its label was first painted and quits
// (with --stay it stays up, for the idle figure).
#include "bench/benchclock.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstring>

namespace {

// Stamps the end of the first paint of the watched label, once the window is on screen.
class FirstPaint : public QObject {
  public:
    explicit FirstPaint(bool stay) : stay_(stay) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Posted ahead of every other event, so that the stamp follows this paint and
            // its flush to the screen and nothing else.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return QObject::eventFilter(watched, event);
    }

    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        benchclock::report("painted", benchclock::nowNs());
        if (!stay_)
            QCoreApplication::quit();
        return true;
    }

  private:
    bool stay_;
    bool seen_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    QApplication app(argc, argv);
    QMainWindow window;
    auto* label = new QLabel("50*(85-(3*5)-(2+(2+1)))", &window);
    window.setCentralWidget(label);
    FirstPaint watch(stay);
    label->installEventFilter(&watch);
    window.move(0, 0);
    window.show();
    return app.exec();
}
