// The real outside world of the game: Qt's boxes, the system clock and the end
// of the process.
#pragma once

#include "window/ports.h"

class QtDialogs final : public Dialogs {
  public:
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title) override;
    void messageBox(QWidget* parent, const QString& text, const QString& title) override;
};

class SystemClock final : public Clock {
  public:
    int secondsSinceMidnight() override;
    // strftime's %x in the process locale: 13/12/2026 under it_IT.UTF-8.
    QString shortDate() override;
};

class ProcessEnding final : public Ending {
  public:
    [[noreturn]] void endNow() override;
};

namespace effects {
class AnimatedPointer;
class SoundPlayer;
} // namespace effects

// The verdict sounds through Qt Multimedia.
class EffectSounds final : public Sounds {
  public:
    explicit EffectSounds(effects::SoundPlayer& player) : player_(player) {}
    void Suona(std::string_view nome) override;

  private:
    effects::SoundPlayer& player_;
};

// The animated pointer read from numeri.ani.
class EffectPointer final : public Pointer {
  public:
    explicit EffectPointer(effects::AnimatedPointer& pointer) : pointer_(pointer) {}
    void install(QWidget* window) override;
    void restore(QWidget* window) override;

  private:
    effects::AnimatedPointer& pointer_;
};

// The file `name` from the first of the program's data folders that holds it (the
// program's own folder, then ../share/quorvani); the first folder's path when none does.
QString dataFile(const QString& name);
