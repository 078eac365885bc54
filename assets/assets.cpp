#include "assets/assets.h"

#include <QFile>

namespace assets {

bool picturesPresent() {
    for (const char* path : {kWindowIcon, kStopwatch, kNext, kNextPressed, kNextDisabled, kExit,
                             kAnswerPointer, kExitPointer, kNextPointer, kBackground})
        if (!QFile::exists(QString::fromLatin1(path)))
            return false;
    return true;
}

} // namespace assets
