// The time of day and the date from the system.
#pragma once

#include "platform/ports.h"

namespace platform {

class SystemClock final : public Clock {
  public:
    int secondsSinceMidnight() override;
    // strftime's %x in the process locale: 13/12/2026 under it_IT.UTF-8.
    QString shortDate() override;
};

} // namespace platform
