// The animated pointer as the X server runs it (an animated cursor of the RENDER extension):
// the server shows each frame for its time, and the game is not woken for any of them. Only
// on X11, at one device pixel per point; elsewhere the pointer steps on a timer of its own.
#pragma once

#include "platform/animatedcursor.h"

#include <cstdint>
#include <memory>

class QWidget;

namespace platform {

class ServerAnimatedCursor {
  public:
    // The cursor of `cursor`'s steps made on the X server; nothing where there is no X server,
    // no animated cursors, or a scaled screen. One round trip to the server.
    static std::unique_ptr<ServerAnimatedCursor> make(const AnimatedCursor& cursor);
    ~ServerAnimatedCursor();
    ServerAnimatedCursor(const ServerAnimatedCursor&) = delete;
    ServerAnimatedCursor& operator=(const ServerAnimatedCursor&) = delete;

    // Shows it on the X window of `window` (a top-level widget), whatever Qt set there last.
    void showOn(QWidget& window) const;

  private:
    ServerAnimatedCursor(void* connection, std::uint32_t cursor)
        : connection_(connection), cursor_(cursor) {}

    void* connection_;
    std::uint32_t cursor_;
};

} // namespace platform
