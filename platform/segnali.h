// Ctrl+C in a terminal, and the SIGTERM or SIGHUP a session sends at logout: the game ends
// the way it chooses, from its event loop, instead of being cut off by the signal.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace platform {

class SegnaliDiFine final : public QObject {
  public:
    // From now on SIGINT, SIGTERM and SIGHUP call `fine` from the event loop; a second signal
    // while the first is being handled ends the process at once.
    explicit SegnaliDiFine(std::function<void()> fine, QObject* parent = nullptr);
    ~SegnaliDiFine() override;
    SegnaliDiFine(const SegnaliDiFine&) = delete;
    SegnaliDiFine& operator=(const SegnaliDiFine&) = delete;

  private:
    std::function<void()> fine_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace platform
