// The start of the program, shared by main() and the benchmark build of the game: the
// application's names, style and fonts, and the game wired to the real clock, sounds and
// animated pointer.
#pragma once

#include "window/platform/ports.h"
#include "window/riga.h"

#include <functional>
#include <thread>

class QApplication;
class Programma;

namespace avvio {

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

// Names the application, sets its style and registers the fonts; call once, right after
// the QApplication is made.
void prepareApplication();

// Loads and shows the game with `dialogs` and `ending` and the command line's `ritocchi`, then
// runs the event loop until the window is closed. `started`, if given, sees the shown game
// before the loop starts.
int run(QApplication& app, Dialogs& dialogs, Ending& ending, const scuola::Ritocchi& ritocchi = {},
        const std::function<void(Programma&)>& started = {});

} // namespace avvio
