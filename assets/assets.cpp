#include "assets/assets.h"

#include <QFile>
#include <QImage>
#include <QResource>
#include <cstdint>

namespace assets {

bool picturesPresent() {
    for (const char* path : {kWindowIcon, kAnswerPointer, kExitPointer, kNextPointer, kBackground,
                             kStopwatchPng, kNextPng, kNextPressedPng, kNextDisabledPng, kExitPng})
        if (!QFile::exists(QString::fromLatin1(path)))
            return false;
    return true;
}

QImage background() {
    const QResource resource(QString::fromLatin1(kBackground));
    constexpr qsizetype kBytes = qsizetype{kBackgroundWidth} * kBackgroundHeight * 4;
    // Stored uncompressed, the pixels are read where the program's file is mapped: no copy of
    // them is made unless they lie off the 4-byte boundary a QImage's rows need.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() != kBytes)
        return {};
    const QImage image(resource.data(), kBackgroundWidth, kBackgroundHeight, kBackgroundWidth * 4,
                       QImage::Format_RGB32);
    if (reinterpret_cast<std::uintptr_t>(resource.data()) % 4 != 0)
        return image.copy();
    return image;
}

} // namespace assets
