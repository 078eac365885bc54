// The program quorvani-progressi: the window "I miei progressi" in a process of its own, which
// the game's "Scuola" menu starts, so that the game itself never loads Qt Charts and what it
// pulls in (OpenGL among them). Shared by its main() and its benchmark build.
#pragma once

#include <functional>

class QApplication;
class Progressi;

namespace progressi {

// Names the application as the game does, then shows the window over the history in the data
// folder named by the first argument (the game's own data folder when none is named) and runs
// the event loop until it is closed. While another start of the same account has its window
// open, that window comes to the front instead and this one returns 0 at once. `mostrata`, if
// given, sees the window before the loop starts. Returns the exit status: 1 when there is no
// data folder.
int esegui(QApplication& app, const std::function<void(Progressi&)>& mostrata = {});

} // namespace progressi
