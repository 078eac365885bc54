// What the outside world gives the window: boxes, the clock, the sounds, the
// pointer, the record directory and the way the program ends. The program passes
// the real ones (one adapter per port, in this folder); the tests pass fakes, so
// that no box ever waits.
#pragma once

#include "generator/generator.h"
#include "record/record.h"

#include <QString>
#include <string_view>

class QWidget;

// The modal boxes of the game. Both carry the program's title.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Asks for a text with `prompt` and no default; "" when cancelled.
    virtual QString inputBox(QWidget* parent, const QString& prompt, const QString& title) = 0;
    // Shows `text` with an OK button only and no icon; returns when it is closed.
    virtual void messageBox(QWidget* parent, const QString& text, const QString& title) = 0;
};

// The time of day and the date.
class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since midnight, local time.
    virtual int secondsSinceMidnight() = 0;
    // Today's date in the system's short form (13/12/2026 under an Italian locale).
    virtual QString shortDate() = 0;
};

// The sounds of the verdicts.
class Sounds {
  public:
    virtual ~Sounds() = default;
    // Plays the named sound ("a.wav"...) without waiting; a new sound stops the old one.
    // A sound that cannot be played is silence.
    virtual void Suona(std::string_view nome) = 0;
};

// The animated pointer of the main window.
class Pointer {
  public:
    virtual ~Pointer() = default;
    // Makes the animated pointer the pointer of `window` and of every control without
    // one of its own, keeping the one it replaces; a window not shown yet gets it once
    // its first frame is on screen.
    virtual void install(QWidget* window) = 0;
    // Gives `window` back the pointer it had before install.
    virtual void restore(QWidget* window) = 0;
};

// The end of the program.
class Ending {
  public:
    virtual ~Ending() = default;
    // Ends the process at once: no further event, tick or unload. A fake returns.
    virtual void endNow() = 0;
};

// Everything Tavola is given; none of it is owned by Tavola.
struct World {
    Dialogs& dialogs;
    Clock& clock;
    Sounds& sounds;
    Pointer& pointer;
    Ending& ending;
    generator::RandomSource& random;
    record::Environment environment; // where the record directory is
};
