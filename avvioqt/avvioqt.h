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
// main(), before the QApplication and any other thread (it also has every thread allocate
// from one heap); it waits for its thread when destroyed.
class WarmUp {
  public:
    WarmUp();
    ~WarmUp();
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

  private:
    std::thread thread_;
};

// Call first in main(), before the QApplication: when no display can be opened (no graphical
// session, as over ssh or on a text console), the program says so in Italian on stderr, with
// how to start the game instead, and ends with status 1, in place of Qt's English text and an
// abort. `comeAvviare` is that advice. prepara() puts Qt's own messages back.
void seNonCeSchermo(const char* programma, const char* comeAvviare);

// Names the application, gives the desktop its id, sets the style, the language of Qt's boxes
// and registers the faces; call once, right after the QApplication is made.
void prepara();

} // namespace avvioqt
