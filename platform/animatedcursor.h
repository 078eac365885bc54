#pragma once

// The animated pointer as Qt shows it: one QCursor per frame and the steps that show them.

#include <QByteArray>
#include <QCursor>
#include <QList>
#include <QString>
#include <optional>

namespace platform {

struct AnimatedCursor {
    QList<QCursor> frames; // with the hot spots of their files
    QList<int> stepFrames; // index into frames, one per step
    QList<int> stepMs;     // how long each step shows, in milliseconds
};

// Decodes an animated pointer file's bytes; nothing, and the reason in `error`, when unusable.
std::optional<AnimatedCursor> decodeAnimatedCursor(const QByteArray& bytes,
                                                   QString* error = nullptr);

// Reads and decodes the animated pointer file at `path`, as decodeAnimatedCursor does.
std::optional<AnimatedCursor> loadAnimatedCursor(const QString& path, QString* error = nullptr);

} // namespace platform
