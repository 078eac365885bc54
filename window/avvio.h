// The start of the program, shared by main() and the benchmark build of the game: the
// application's names, style and fonts, and the game wired to the real clock, sounds and
// animated pointer.
#pragma once

#include "window/ports.h"

#include <functional>

class QApplication;
class Programma;

namespace avvio {

// Names the application, sets its style and registers the fonts; call once, right after
// the QApplication is made.
void prepareApplication();

// Loads and shows the game with `dialogs` and `ending`, then runs the event loop until the
// window is closed. `started`, if given, sees the shown game before the loop starts.
int run(QApplication& app, Dialogs& dialogs, Ending& ending,
        const std::function<void(Programma&)>& started = {});

} // namespace avvio
