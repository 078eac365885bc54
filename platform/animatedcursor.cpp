/*
 * Turns an animated pointer file into Qt cursors. parseAni checks the structure and gives each
 * frame's byte range, Qt's ICO reader decodes each range into a QCursor with its hot spot, and the
 * steps are copied over as frame indices and milliseconds. Any failure yields nothing, with the
 * reason written to `error` when one is given.
 */
#include "platform/animatedcursor.h"

#include "platform/anifile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <algorithm>
#include <span>

namespace platform {
namespace {

// Writes the reason only when the caller passed somewhere to put it.
std::optional<AnimatedCursor> refuse(QString* error, const QString& why) {
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

std::optional<AnimatedCursor> decodeAnimatedCursor(const QByteArray& bytes, QString* error) {
    // The span only views the QByteArray's bytes, so `bytes` must outlive the parse; the frame
    // offsets below point into the same bytes.
    const std::span<const std::uint8_t> view(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()),
        static_cast<std::size_t>(bytes.size()));
    const AniParse parsed = parseAni(view);
    if (!parsed.ok())
        return refuse(error, QString::fromUtf8(parsed.errore));

    AnimatedCursor cursor;
    for (qsizetype i = 0; i < qsizetype(parsed.file.frames.size()); ++i) {
        const AniFrame& frame = parsed.file.frames[static_cast<std::size_t>(i)];
        // fromRawData wraps the frame's range without copying; parseAni has already checked that
        // the range lies inside `bytes`.
        QByteArray data = QByteArray::fromRawData(bytes.constData() + frame.offset,
                                                  static_cast<qsizetype>(frame.size));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "ico"); // Qt's icon reader takes CUR files too
        const QImage image = reader.read();
        if (image.isNull())
            return refuse(
                error,
                QStringLiteral("frame %1 cannot be decoded: %2").arg(i).arg(reader.errorString()));
        // Clamped to the image Qt actually decoded, so the hot spot stays inside it whatever its
        // size.
        const int x = std::clamp(frame.header.hotSpotX, 0, image.width() - 1);
        const int y = std::clamp(frame.header.hotSpotY, 0, image.height() - 1);
        cursor.frames.append(QCursor(QPixmap::fromImage(image), x, y));
    }
    for (const AniStep& step : parsed.file.steps) {
        cursor.stepFrames.append(static_cast<int>(step.frame));
        // For example, 6 jiffies become (6000 + 30) / 60 = 100 ms.
        cursor.stepMs.append(jiffiesToMs(step.jiffies));
    }
    return cursor;
}

std::optional<AnimatedCursor> loadAnimatedCursor(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(error, file.errorString());
    // The size is checked before readAll, so a large file is refused without being read into
    // memory.
    if (file.size() > qint64(kMaxAniBytes))
        return refuse(error, QStringLiteral("the file is too large"));
    return decodeAnimatedCursor(file.readAll(), error);
}

} // namespace platform
