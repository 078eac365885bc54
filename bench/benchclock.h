// The clock the window benchmarks share: CLOCK_MONOTONIC is one clock for every process
// on the machine, so a stamp taken by a child can be set against the launcher's; and the peak
// memory a benchmark reads of itself.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// VmHWM of this process, in kilobytes; 0 when it cannot be read.
inline long peakKb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    return kb;
}

} // namespace benchclock
