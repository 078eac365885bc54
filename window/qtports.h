// The real outside world of the game: Qt's boxes, the system clock and the end
// of the process.
#pragma once

#include "window/ports.h"

#include <QStringList>
#include <functional>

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

class QObject;
class QThread;

namespace effects {
class AnimatedPointer;
class SoundPlayer;
} // namespace effects

// The verdict sounds through Qt Multimedia, from the first of `folders` that holds each.
// The player lives in the module quorvani-suoni (beside the program or in its library
// folder), loaded by load() or by the first sound, so that the start-up loads neither Qt
// Multimedia nor the sound device; and it runs on a thread of its own, as starting and
// stopping a sound waits for the sound server. Without the module every sound is silence.
// Makes the sound player for the four sounds in `folders`; nothing when there is none.
using SoundPlayerMaker = std::function<effects::SoundPlayer*(const QStringList& folders)>;

// The program's maker: the player of the module quorvani-suoni, found beside the program or
// in the installed library folder.
SoundPlayerMaker moduleSoundPlayer();

// The verdict sounds, played on a thread of their own: starting and stopping a sound waits
// for the sound server, and a server that dies can keep that thread waiting for good, never
// the game.
class EffectSounds final : public Sounds {
  public:
    explicit EffectSounds(QStringList folders, SoundPlayerMaker make = moduleSoundPlayer());
    ~EffectSounds() override;
    // Makes the player on its thread, where it starts decoding the sounds; once.
    void load();
    // Hands the sound to the player's thread and returns at once.
    void Suona(std::string_view nome) override;

  private:
    QStringList folders_;
    SoundPlayerMaker make_;
    bool loaded_ = false;
    QThread* thread_ = nullptr;
    QObject* onThread_ = nullptr;            // runs the calls on thread_
    effects::SoundPlayer* player_ = nullptr; // made, used and kept on thread_ only
};

// The animated pointer read from numeri.ani. A window not shown yet gets it after its first
// frame, which the pointer file's decoding would otherwise delay.
class EffectPointer final : public Pointer {
  public:
    explicit EffectPointer(effects::AnimatedPointer& pointer) : pointer_(pointer) {}
    void install(QWidget* window) override;
    void restore(QWidget* window) override;

  private:
    effects::AnimatedPointer& pointer_;
    int ticket_ = 0; // the install still waiting for a frame; a restore makes it stale
};

// The program's data folders: its own folder, then ../share/quorvani beside it.
QStringList dataFolders();

// The file `name` from the first of the program's data folders that holds it; the first
// folder's path when none does.
QString dataFile(const QString& name);
