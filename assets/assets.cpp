#include "assets/assets.h"

#include <QFile>

namespace assets {

bool picturesPresent() {
    for (const char* path : {kWindowIcon, kAnswerPointer, kExitPointer, kNextPointer, kBackground,
                             kStopwatchPng, kNextPng, kNextPressedPng, kNextDisabledPng, kExitPng})
        if (!QFile::exists(QString::fromLatin1(path)))
            return false;
    return true;
}

} // namespace assets
