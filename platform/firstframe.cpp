#include "platform/firstframe.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace {

// Watches the window's paint events; a child of the window, so it dies with it.
class FirstFrame : public QObject {
  public:
    FirstFrame(QWidget* window, std::function<void()> work)
        : QObject(window), work_(std::move(work)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            watched->removeEventFilter(this);
            // The window's children are painted and the frame flushed before the event loop
            // comes back to a zero timer.
            QTimer::singleShot(0, this, [this] {
                work_();
                deleteLater();
            });
        }
        return false;
    }

  private:
    std::function<void()> work_;
    bool done_ = false;
};

} // namespace

void afterFirstFrame(QWidget* window, std::function<void()> work) {
    new FirstFrame(window, std::move(work));
}
