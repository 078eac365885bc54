// The clock the window benchmarks share: CLOCK_MONOTONIC is one clock for every process
// on the machine, so a stamp taken by a child can be set against the launcher's.
#pragma once

#include <cstdio>
#include <ctime>

namespace benchclock {

// Nanoseconds of CLOCK_MONOTONIC now.
inline long long nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// Writes "key value" on its own line of standard output and flushes it, for the launcher.
inline void report(const char* key, long long value) {
    std::printf("%s %lld\n", key, value);
    std::fflush(stdout);
}

} // namespace benchclock
