// The animated pointer of the main window, read from numeri.ani: installed at the start-up,
// given back at the unload.
#pragma once

#include "platform/animatedcursor.h"
#include "platform/ports.h"
#include "platform/servercursor.h"

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

namespace platform {

// A widget's pointer before the animated one: its own cursor, or none (it showed its parent's).
struct SavedCursor {
    bool hadOwn = false;
    QCursor cursor;
};

class AnimatedPointer final : public QObject, public Pointer {
    Q_OBJECT

  public:
    // The pointer comes from the animated pointer file at `aniPath`, read at every install.
    explicit AnimatedPointer(QString aniPath, QObject* parent = nullptr);
    ~AnimatedPointer() override;

    // Shows the first step on `window`; a window not shown yet gets it after its first frame,
    // which decoding the file would otherwise delay. A file that cannot be loaded leaves the
    // ordinary pointer.
    void install(QWidget* window) override;
    // Gives the window back the pointer it had before install(); an install still waiting for
    // its frame is dropped.
    void restore(QWidget* window) override;

    // Shows the next step now and times the one after; the timer calls it when a step is over.
    void step();

    // The pointer the window had before install() (the class pointer it replaced).
    const SavedCursor& cursoreOriginale() const { return cursoreOriginale_; }
    // The decoded file of the last install; empty if it could not be loaded.
    const std::optional<AnimatedCursor>& cursor() const { return cursor_; }
    bool installed() const { return window_ != nullptr; }
    int currentStep() const { return step_; }
    // True while the pointer is outside the window: no step is timed until it comes back.
    bool paused() const { return paused_; }
    // True while a step waits for its time to end; never for a file of one step.
    bool animating() const { return timer_.isActive(); }
    // The length of the step being timed, in milliseconds.
    int currentInterval() const { return timer_.interval(); }

  protected:
    // Pauses the steps when the pointer leaves the window, and goes on when it comes back:
    // nobody sees a pointer that is not over the window, and a still game stays asleep. With
    // the server's cursor, puts it back wherever the pointer enters a part of the window that
    // shows the window's pointer (entering it, or leaving a part with a pointer of its own), as
    // Qt has just shown the first frame there.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void installNow(QWidget& window);
    void giveBack();
    void show();
    void showServerCursor(QPointer<QWidget> entered);

    QString path_;
    std::optional<AnimatedCursor> cursor_;
    std::unique_ptr<ServerAnimatedCursor> server_;
    QPointer<QWidget> entered_; // the part of the window the pointer is over, as last told
    bool showPending_ = false;
    QPointer<QWidget> window_;
    SavedCursor cursoreOriginale_;
    QTimer timer_;
    int step_ = 0;
    bool paused_ = false;
    int ticket_ = 0; // the install still waiting for a frame; a restore makes it stale
};

} // namespace platform
