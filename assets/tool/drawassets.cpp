// Draws the game's pictures and makes its sounds and animated pointer at build time.
//
// quorvani-draw-assets <output folder>
//   writes pictures/ (window icon, pointers, background, full-colour PNGs), icons/ (the program
//   icon at desktop sizes) and data/ (the sounds and numeri.ani).

#include "aniwriter.h"
#include "assets/assets.h"
#include "game/partita.h"
#include "iconwriter.h"
#include "pictures.h"
#include "sounds.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>
#include <iterator>

namespace {

bool save(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "quorvani-draw-assets: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The picture as the program keeps it (see assets::kBackground): each row as runs of equal
// pixels, a 16-bit count and the 32-bit pixel, little-endian.
QByteArray runs(const QImage& image) {
    QByteArray out;
    const auto put = [&out](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            int n = 1;
            while (x + n < image.width() && row[x + n] == row[x] && n < 0xFFFF)
                ++n;
            put(static_cast<quint32>(n), 2);
            put(row[x], 4);
            x += n;
        }
    }
    return out;
}

// Qt's JPEG plugin ships in libqt6gui6, which the program needs anyway to show the picture; an
// empty result means it is missing.
QByteArray jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    if (!writer.write(image)) {
        std::fprintf(stderr,
                     "quorvani-draw-assets: cannot write a JPEG (%s); Qt's image plugin "
                     "libqjpeg.so from libqt6gui6 is needed\n",
                     qPrintable(writer.errorString()));
        return {};
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    // Drawing needs no screen: never try to reach a display, even if one is set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quorvani-draw-assets <output folder>\n");
        return 2;
    }
    const QDir out(args.front());
    for (const char* sub : {"pictures", "icons", "data"})
        if (!out.mkpath(QString::fromLatin1(sub))) {
            std::fprintf(stderr, "quorvani-draw-assets: cannot make %s\n", sub);
            return 1;
        }
    auto at = [&out](const QString& name) { return out.filePath(name); };
    using assets::Face;
    bool ok = true;

    ok &= save(at("pictures/quorvani.ico"), assets::writeIcon16(assets::drawAppIcon(32)));
    ok &= save(at("pictures/pointer-answer.cur"),
               assets::writeCursor16(assets::drawKeypadPointer(), assets::kKeypadHotSpot));
    ok &= save(at("pictures/pointer-exit.cur"),
               assets::writeCursor16(assets::drawExitPointer(), assets::kExitHotSpot));
    ok &= save(at("pictures/pointer-next.cur"),
               assets::writeCursor16(assets::drawSquarePointer(), assets::kSquareHotSpot));
    // The program's copy holds the pixels as it paints them, in runs; the JPEG is what a program
    // that decodes its picture would carry (the start-up benchmark's reference loads it).
    const QImage picture = assets::drawBackground().convertToFormat(QImage::Format_RGB32);
    ok &= picture.width() == assets::kBackgroundWidth &&
          picture.height() == assets::kBackgroundHeight &&
          save(at("pictures/background.runs"), runs(picture));
    const QByteArray background = jpeg(picture);
    ok &= !background.isEmpty() && save(at("pictures/background.jpg"), background);

    // Full-colour versions for screens at one and two device pixels per point.
    struct Scalable {
        const char* name;
        QImage (*draw)(int);
    };
    const Scalable scalable[] = {
        {"stopwatch", assets::drawStopwatch},
        {"next", [](int s) { return assets::drawFace(s, Face::Smiling); }},
        {"next-pressed", [](int s) { return assets::drawFace(s, Face::Neutral); }},
        {"next-disabled", [](int s) { return assets::drawFace(s, Face::Disabled); }},
        {"exit", assets::drawNoEntry},
    };
    for (const Scalable& s : scalable) {
        const QString base = QStringLiteral("pictures/%1").arg(QLatin1String(s.name));
        ok &= save(at(base + ".png"), png(s.draw(32)));
        QImage twice = s.draw(64);
        twice.setDevicePixelRatio(2);
        ok &= save(at(base + "@2x.png"), png(twice));
    }
    for (int size : assets::kAppIconSizes)
        ok &= save(at(QStringLiteral("icons/quorvani-%1.png").arg(size)),
                   png(assets::drawAppIcon(size)));

    // In the order of game::kSuoni: the two right-answer sounds, then the two wrong-answer ones.
    const assets::Sound sounds[] = {assets::Sound::Correct1, assets::Sound::Correct2,
                                    assets::Sound::Wrong1, assets::Sound::Wrong2};
    static_assert(std::size(sounds) == game::kSuoni.size());
    for (std::size_t i = 0; i < game::kSuoni.size(); ++i) {
        const QString name = QString::fromUtf8(game::kSuoni[i].data(),
                                               static_cast<qsizetype>(game::kSuoni[i].size()));
        ok &= save(at("data/" + name),
                   assets::wavFile(assets::makeSound(sounds[i]), assets::kSampleRate));
    }

    assets::AniContent numeri;
    for (int digit = 0; digit < 10; ++digit) {
        numeri.frames.append(
            assets::writeCursor16(assets::drawDigitPointer(digit), assets::kDigitHotSpot));
        numeri.rates.append(24); // 0.4 s
        numeri.sequence.append(digit);
    }
    numeri.displayRate = 24;
    numeri.title = "Numeri";
    ok &= save(at("data/numeri.ani"), assets::writeAni(numeri));
    return ok ? 0 : 1;
}
