#include "platform/segnali.h"

#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The socket pair that carries a signal from its handler to the event loop: a handler may
// only write to a file.
int pair[2] = {-1, -1};
std::atomic<int> received{0};

extern "C" void onSignal(int number) {
    if (received.fetch_add(1) > 0)
        _exit(128 + number); // asked twice: the first is not being heard
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = write(pair[0], &byte, 1);
}

} // namespace

SegnaliDiFine::SegnaliDiFine(std::function<void()> fine, QObject* parent)
    : QObject(parent), fine_(std::move(fine)) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    fcntl(pair[0], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(pair[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = read(pair[1], &byte, 1);
        notifier_->setEnabled(false);
        fine_();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        sigaction(number, &action, nullptr);
}

SegnaliDiFine::~SegnaliDiFine() {
    for (const int number : kSignals)
        std::signal(number, SIG_DFL);
    if (pair[0] >= 0) {
        close(pair[0]);
        close(pair[1]);
        pair[0] = pair[1] = -1;
    }
}

} // namespace platform
