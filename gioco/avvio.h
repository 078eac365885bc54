// The start of the game, shared by main() and the benchmark build of the game: the shared
// start-up, and the game wired to the real clock, sounds and animated pointer.
#pragma once

#include "platform/ports.h"
#include "scuola/riga.h"

#include <functional>

class QApplication;
class Programma;

namespace avvio {

// What the game asks of Qt through the environment, before the QApplication is made: its
// frames go to the X server through the socket, not through shared memory (see avvio.cpp).
// Call right before making the QApplication; prepareApplication() takes it back, so that the
// programs the game starts do as they would.
void prepareEnvironment();

// The shared start-up (avvioqt::prepara), then what only the game wants: it ends when its
// window closes, never with the last box, and keeps its menu bar in the window. Call once,
// right after the QApplication is made.
void prepareApplication();

// Loads and shows the game with `dialogs` and `ending` and the command line's `ritocchi`, then
// runs the event loop until the window is closed. `started`, if given, sees the shown game
// before the loop starts.
int run(QApplication& app, Dialogs& dialogs, Ending& ending, const scuola::Ritocchi& ritocchi = {},
        const std::function<void(Programma&)>& started = {});

} // namespace avvio
