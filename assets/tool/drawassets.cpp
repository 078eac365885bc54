// Draws the game's pictures and makes its sounds and animated pointer at build time.
//
// quorvani-draw-assets [--own-writers] <output folder>
//   writes pictures/ (icons, pointers, background, full-colour PNGs), icons/ (the program icon
//   at desktop sizes) and data/ (the sounds and numeri.ani). --own-writers makes even the JPEG
//   with the program's own writer instead of Qt's plugin.

#include "aniwriter.h"
#include "iconwriter.h"
#include "jpegwriter.h"
#include "pictures.h"
#include "sounds.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>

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

QByteArray jpeg(const QImage& image, bool ownWriter) {
    if (!ownWriter && QImageWriter::supportedImageFormats().contains("jpeg")) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(92);
        if (writer.write(image))
            return bytes;
    }
    return assets::writeJpeg(image, 92);
}

} // namespace

int main(int argc, char** argv) {
    // Drawing needs no screen: never try to reach a display, even if one is set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool ownWriters = args.removeAll(QStringLiteral("--own-writers")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quorvani-draw-assets [--own-writers] <output folder>\n");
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

    ok &= save(at("pictures/quorvani.ico"), assets::writeIcon16({assets::drawAppIcon(32)}));
    ok &= save(at("pictures/stopwatch.ico"),
               assets::writeIcon16({assets::drawStopwatch(32), assets::drawStopwatch(16)}));
    ok &= save(at("pictures/next.ico"), assets::writeIcon16({assets::drawFace(32, Face::Smiling),
                                                             assets::drawFace(16, Face::Smiling)}));
    ok &= save(at("pictures/next-pressed.ico"),
               assets::writeIcon16(
                   {assets::drawFace(32, Face::Neutral), assets::drawFace(16, Face::Neutral)}));
    ok &= save(at("pictures/next-disabled.ico"),
               assets::writeIcon16({assets::drawFace(32, Face::Disabled)}));
    ok &= save(at("pictures/exit.ico"),
               assets::writeIcon16({assets::drawNoEntry(32), assets::drawNoEntry(16)}));
    ok &= save(at("pictures/pointer-answer.cur"),
               assets::writeCursor16(assets::drawKeypadPointer(), assets::kKeypadHotSpot));
    ok &= save(at("pictures/pointer-exit.cur"),
               assets::writeCursor16(assets::drawExitPointer(), assets::kExitHotSpot));
    ok &= save(at("pictures/pointer-next.cur"),
               assets::writeCursor16(assets::drawSquarePointer(), assets::kSquareHotSpot));
    ok &= save(at("pictures/background.jpg"), jpeg(assets::drawBackground(), ownWriters));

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
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        ok &= save(at(QStringLiteral("icons/quorvani-%1.png").arg(size)),
                   png(assets::drawAppIcon(size)));

    const struct {
        const char* name;
        assets::Sound sound;
    } sounds[] = {{"a.wav", assets::Sound::Correct1},
                  {"aok.wav", assets::Sound::Correct2},
                  {"c.wav", assets::Sound::Wrong1},
                  {"e.wav", assets::Sound::Wrong2}};
    for (const auto& s : sounds)
        ok &= save(at(QStringLiteral("data/%1").arg(QLatin1String(s.name))),
                   assets::wavFile(assets::makeSound(s.sound), assets::kSampleRate));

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
