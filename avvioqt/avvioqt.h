// The start-up both programs share, the game and quorvani-progressi: one application name,
// one desktop id, one style, the Italian buttons of Qt's own boxes and the faces the game
// brings along, so that the desktop sees one application with two windows.
#pragma once

#include <thread>

namespace avvioqt {

// The id the desktop knows the game by: its menu entry, its icon and its Wayland app id.
inline constexpr const char* kDesktopId = QUORVANI_APP_ID;

// Work of the start-up that needs no application object, done on another thread while the
// main thread opens the display: reading the system's font configuration. Make it first in
// main(), before the QApplication; it waits for its thread when destroyed.
class WarmUp {
  public:
    WarmUp();
    ~WarmUp();
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

  private:
    std::thread thread_;
};

// Names the application, gives the desktop its id, sets the style, the language of Qt's boxes
// and registers the faces; call once, right after the QApplication is made.
void prepara();

} // namespace avvioqt
