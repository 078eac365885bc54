#pragma once

// The verdict sounds: asynchronous, a new one cutting the one still playing, silence on failure.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QSoundEffect;

namespace effects {

// What the game asks of its sounds; tests pass a fake.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // Starts the sound file `name` ("a.wav", "aok.wav", "c.wav" or "e.wav"; a leading "\" or
    // "/" is ignored) and returns at once; any sound still playing stops.
    virtual void play(const QString& name) = 0;
};

class QtSoundPlayer final : public QObject, public SoundPlayer {
    Q_OBJECT

  public:
    // The four sound files of the game.
    static QStringList soundNames();
    // Where an installed program keeps them: its own folder, then ../share/quorvani beside it.
    static QStringList defaultFolders();

    // Loads each of the four sounds from the first of `folders` that holds it; a sound found
    // nowhere stays silent.
    explicit QtSoundPlayer(const QStringList& folders, QObject* parent = nullptr);
    ~QtSoundPlayer() override;

    void play(const QString& name) override;

    // Plays the WAV file at the full `path` the same way; a missing or unplayable file is silent.
    void Suona(const QString& path);

    // The file the sound `name` was loaded from; empty if it was found nowhere.
    QString pathOf(const QString& name) const;

  private:
    QSoundEffect* effectFor(const QString& path);

    QHash<QString, QString> paths_;         // sound name -> file
    QHash<QString, QSoundEffect*> effects_; // file -> its loaded sound
    QSoundEffect* current_ = nullptr;
};

} // namespace effects
