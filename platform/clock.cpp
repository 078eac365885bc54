/*
 * Reads the local time of day through Qt and today's date through the C library's strftime.
 */
#include "platform/clock.h"

#include <QTime>
#include <array>
#include <ctime>

namespace platform {

int SystemClock::secondsSinceMidnight() {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000;
}

QString SystemClock::shortDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 64> text{};
    // A date longer than 63 bytes makes strftime return 0, and the date comes back empty.
    const std::size_t n = std::strftime(text.data(), text.size(), "%x", &local);
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(n));
}

} // namespace platform
