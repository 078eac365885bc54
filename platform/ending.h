// The end of the program as the leaving asks for it.
#pragma once

#include "platform/ports.h"

namespace platform {

class ProcessEnding final : public Ending {
  public:
    // Ends the process at once, with status 0: no further event, tick or unload, and nothing
    // that waits for the sound server.
    [[noreturn]] void endNow() override;
};

} // namespace platform
