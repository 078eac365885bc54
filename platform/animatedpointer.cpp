#include "platform/animatedpointer.h"

#include "platform/firstframe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <utility>

namespace platform {

AnimatedPointer::AnimatedPointer(QString aniPath, QObject* parent)
    : QObject(parent), path_(std::move(aniPath)) {
    timer_.setSingleShot(true); // each step sets its own length
    connect(&timer_, &QTimer::timeout, this, &AnimatedPointer::step);
}

AnimatedPointer::~AnimatedPointer() = default;

void AnimatedPointer::install(QWidget* window) {
    const int ticket = ++ticket_;
    if (window->isVisible()) {
        installNow(*window);
        return;
    }
    // The frame watcher is the window's child: it never runs after the window is gone.
    afterFirstFrame(window, [this, window, ticket] {
        if (ticket == ticket_)
            installNow(*window);
    });
}

void AnimatedPointer::restore(QWidget*) {
    ++ticket_;
    giveBack();
}

void AnimatedPointer::installNow(QWidget& window) {
    giveBack();
    window_ = &window;
    paused_ = false;
    window.installEventFilter(this);
    cursoreOriginale_ = {window.testAttribute(Qt::WA_SetCursor), window.cursor()};
    step_ = 0;
    cursor_ = loadAnimatedCursor(path_);
    if (!cursor_ || cursor_->stepFrames.isEmpty()) {
        window.unsetCursor();
        return;
    }
    server_ = ServerAnimatedCursor::make(*cursor_);
    if (server_) {
        // Qt keeps the first frame as the window's pointer, and shows it wherever the pointer
        // enters a part that shows the window's; the server's cursor goes over it each time.
        window.removeEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
        window.setCursor(cursor_->frames[cursor_->stepFrames[0]]);
        server_->showOn(window);
        return;
    }
    show();
}

void AnimatedPointer::giveBack() {
    timer_.stop();
    paused_ = false;
    if (server_)
        QCoreApplication::instance()->removeEventFilter(this);
    if (window_) {
        window_->removeEventFilter(this);
        if (cursoreOriginale_.hadOwn)
            window_->setCursor(cursoreOriginale_.cursor);
        else
            window_->unsetCursor();
    }
    // Qt has put its own pointer back on the window: the server's can go.
    server_.reset();
    window_ = nullptr;
}

void AnimatedPointer::showServerCursor(QPointer<QWidget> entered) {
    if (!server_ || !window_ || !entered)
        return;
    // The pointer of the part entered is the window's unless a part on the way up has its own.
    QWidget* owner = entered;
    while (owner != window_ && owner->parentWidget() != nullptr &&
           !owner->testAttribute(Qt::WA_SetCursor))
        owner = owner->parentWidget();
    if (owner == window_)
        server_->showOn(*window_);
}

void AnimatedPointer::step() {
    if (!window_ || !cursor_ || cursor_->stepFrames.isEmpty())
        return;
    step_ = (step_ + 1) % int(cursor_->stepFrames.size());
    show();
}

void AnimatedPointer::show() {
    window_->setCursor(cursor_->frames[cursor_->stepFrames[step_]]);
    if (cursor_->stepFrames.size() > 1 && !paused_)
        timer_.start(cursor_->stepMs[step_]);
}

bool AnimatedPointer::eventFilter(QObject* watched, QEvent* event) {
    if (server_) {
        const bool enter = event->type() == QEvent::Enter;
        if ((enter || event->type() == QEvent::Leave) && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // Qt shows the pointer of the part the pointer is now over once the leave and
            // enter events are delivered: the parts left first, deepest first, then those
            // entered, deepest last. The pointer is over the last part entered, or, when it
            // only left parts, over the parent of the last one left. One look after them all.
            if (window_ && widget->window() == window_) {
                entered_ = enter ? widget : widget->parentWidget();
                if (!showPending_) {
                    showPending_ = true;
                    QTimer::singleShot(0, this, [this] {
                        showPending_ = false;
                        showServerCursor(entered_);
                    });
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
    if (watched == window_ && cursor_ && !cursor_->stepFrames.isEmpty()) {
        if (event->type() == QEvent::Leave && !paused_) {
            paused_ = true;
            timer_.stop();
        } else if (event->type() == QEvent::Enter && paused_) {
            paused_ = false;
            show(); // the step it stopped on, for a whole step's time
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
