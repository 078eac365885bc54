// A program that plays the verdict sounds as the game does and then ends, so that a test can
// watch it from outside: what it writes on stderr, how long each call takes and how it ends.
// Usage: sounds_probe FOLDER [stop PID | kill PID]
// With "stop PID" or "kill PID", the first sound plays for a while and then the process PID
// (the sound server) is stopped or killed under it. Prints on stdout, one per line:
// "suona_max_us N" (the slowest Suona) and "destroy_ms N" (how long the adapter took to go).
#include "platform/canberrasounds.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/types.h>
#include <thread>

namespace {

using Steady = std::chrono::steady_clock;

long long microseconds(Steady::duration d) {
    return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4)
        return 2;
    const std::string action = argc == 4 ? argv[2] : "";
    const pid_t server = argc == 4 ? static_cast<pid_t>(std::atol(argv[3])) : 0;

    long long slowest = 0;
    Steady::time_point destroyStart;
    {
        platform::CanberraSounds sounds({argv[1]});
        const auto suona = [&](const char* name) {
            const auto start = Steady::now();
            sounds.Suona(name);
            slowest = std::max(slowest, microseconds(Steady::now() - start));
        };
        suona("a.wav");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (action == "stop")
            ::kill(server, SIGSTOP);
        else if (action == "kill")
            ::kill(server, SIGKILL);
        for (const char* name : {"\\aok.wav", "c.wav", "/e.wav", "a.wav", "missing.wav"}) {
            suona(name);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        destroyStart = Steady::now();
    }
    std::printf("suona_max_us %lld\ndestroy_ms %lld\n", slowest,
                microseconds(Steady::now() - destroyStart) / 1000);
    return 0;
}
