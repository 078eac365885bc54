#include "platform/ending.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void ProcessEnding::endNow() {
    // The record files were flushed when they were written; nothing else is kept.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

} // namespace platform
