/*
 * Checks that the compiled-in pictures exist and reads the background picture straight from its
 * run bytes, decoding nothing ahead of time. daDati walks the runs once, rejects any layout that
 * does not fill each row exactly, and records where each row begins. riga then starts from that
 * offset to find the run covering a column, and dipingi and immagine fill their rows through riga.
 */
#include "assets/assets.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QResource>
#include <algorithm>
#include <cstdint>

namespace assets {

bool picturesPresent() {
    // Stops at the first of these ten paths that the resource system cannot find.
    for (const char* path : {kWindowIcon, kAnswerPointer, kExitPointer, kNextPointer, kBackground,
                             kStopwatchPng, kNextPng, kNextPressedPng, kNextDisabledPng, kExitPng})
        if (!QFile::exists(QString::fromLatin1(path)))
            return false;
    return true;
}

namespace {

constexpr qsizetype kRun = 6; // a 16-bit count, a 32-bit pixel

quint32 pixelAt(const uchar* p) {
    return quint32(p[2]) | quint32(p[3]) << 8 | quint32(p[4]) << 16 | quint32(p[5]) << 24;
}

int countAt(const uchar* p) {
    return int(p[0]) | int(p[1]) << 8;
}

} // namespace

Sfondo Sfondo::delProgramma() {
    const QResource resource(QString::fromLatin1(kBackground));
    // Stored uncompressed, the runs are read where the program's file is mapped.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    return daDati(resource.data(), resource.size());
}

Sfondo Sfondo::daDati(const uchar* dati, qsizetype size) {
    Sfondo s;
    std::vector<qsizetype> righe;
    righe.reserve(kBackgroundHeight);
    qsizetype at = 0;
    for (int y = 0; y < kBackgroundHeight; ++y) {
        righe.push_back(at);
        int filled = 0;
        while (filled < kBackgroundWidth) {
            // A truncated run, a zero count or a run crossing the row's end leaves s with no rows,
            // so valida() is false. riga's loops depend on every count being positive and on each
            // row ending exactly on a run boundary.
            if (size - at < kRun)
                return s;
            const int count = countAt(dati + at);
            if (count == 0 || count > kBackgroundWidth - filled)
                return s;
            filled += count;
            at += kRun;
        }
    }
    if (at != size)
        return s;
    s.dati_ = dati;
    s.righe_ = std::move(righe);
    return s;
}

void Sfondo::riga(int y, int x, int count, quint32* out) const {
    const uchar* run = dati_ + righe_[static_cast<std::size_t>(y)];
    int start = 0; // the picture's column where `run` begins
    // Skips the runs that end at or before x. For example, with runs of 600 and 40 and x = 610,
    // the first run is skipped, start becomes 600, and the fill takes columns 610 to 629 from the
    // second run.
    while (start + countAt(run) <= x) {
        start += countAt(run);
        run += kRun;
    }
    int done = 0;
    while (done < count) {
        const int end = std::min(x + count, start + countAt(run));
        std::fill(out + done, out + (end - x), pixelAt(run));
        done = end - x;
        start += countAt(run);
        run += kRun;
    }
}

void Sfondo::dipingi(QPainter& painter, const QRect& area) const {
    const QRect part = area & QRect(0, 0, kBackgroundWidth, kBackgroundHeight);
    if (!valida() || part.isEmpty())
        return;
    // A band of rows at a time: a small buffer, however large the area.
    constexpr int kBand = 32;
    QImage band(part.width(), std::min(kBand, part.height()), QImage::Format_RGB32);
    // An area 100 rows high is painted as bands of 32, 32, 32 and 4 rows, and the last band draws
    // only its filled rows of the reused image.
    for (int top = part.top(); top <= part.bottom(); top += kBand) {
        const int rows = std::min(kBand, part.bottom() + 1 - top);
        for (int r = 0; r < rows; ++r)
            riga(top + r, part.left(), part.width(), reinterpret_cast<quint32*>(band.scanLine(r)));
        painter.drawImage(QPoint(part.left(), top), band, QRect(0, 0, part.width(), rows));
    }
}

QImage Sfondo::immagine() const {
    if (!valida())
        return {};
    QImage image(kBackgroundWidth, kBackgroundHeight, QImage::Format_RGB32);
    for (int y = 0; y < kBackgroundHeight; ++y)
        riga(y, 0, kBackgroundWidth, reinterpret_cast<quint32*>(image.scanLine(y)));
    return image;
}

} // namespace assets
