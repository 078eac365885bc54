// The module that plays the game's sounds. The program loads it after its window's first
// frame, so that Qt Multimedia and the sound libraries it brings are not loaded before the
// window is on screen.
#include "window/effects/soundplayer.h"

#include <QStringList>
#include <QtGlobal>

// A new player of the four sounds, each from the first of `folders` that holds it; the caller
// owns it.
extern "C" Q_DECL_EXPORT effects::SoundPlayer* quorvani_suoni_player(const QStringList& folders) {
    return new effects::QtSoundPlayer(folders);
}
