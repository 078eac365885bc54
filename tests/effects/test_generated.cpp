// The pictures, sounds and pointers drawn at build time, checked as the program will read them.

#include "assets/assets.h"
#include "jpegwriter.h"
#include "palette16.h"
#include "pictures.h"
#include "testfiles.h"
#include "window/effects/anifile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

// Reads a canonical PCM WAVE file; fails the test on anything else.
Wav readWav(const std::string& path) {
    const auto b = testfiles::readBytes(path);
    Wav wav;
    EXPECT_GE(b.size(), 44u) << path;
    if (b.size() < 44)
        return wav;
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    EXPECT_EQ(le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    wav.format = static_cast<int>(le(b, 20, 2));
    wav.channels = static_cast<int>(le(b, 22, 2));
    wav.rate = static_cast<int>(le(b, 24, 4));
    EXPECT_EQ(le(b, 28, 4), static_cast<std::uint32_t>(wav.rate * wav.channels * 2));
    wav.bits = static_cast<int>(le(b, 34, 2));
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    const std::size_t bytes = le(b, 40, 4);
    EXPECT_EQ(bytes, b.size() - 44);
    for (std::size_t at = 44; at + 1 < b.size(); at += 2)
        wav.samples.push_back(static_cast<std::int16_t>(le(b, at, 2)));
    return wav;
}

struct Loudness {
    double soundSeconds = 0; // from the start to the last audible sample
    double silentTail = 0;   // seconds of near-silence at the end
    int peak = 0;
    double crossingsPerSecond = 0; // a rough measure of pitch over the audible part
};

Loudness measure(const Wav& wav) {
    constexpr int audible = 64; // about -54 dB
    Loudness l;
    std::size_t last = 0;
    for (std::size_t i = 0; i < wav.samples.size(); ++i) {
        l.peak = std::max(l.peak, std::abs(int(wav.samples[i])));
        if (std::abs(int(wav.samples[i])) > audible)
            last = i;
    }
    l.soundSeconds = double(last + 1) / wav.rate;
    l.silentTail = double(wav.samples.size() - last - 1) / wav.rate;
    int crossings = 0;
    for (std::size_t i = 1; i <= last; ++i)
        crossings += (wav.samples[i - 1] < 0) != (wav.samples[i] < 0);
    l.crossingsPerSecond = crossings / l.soundSeconds;
    return l;
}

TEST(GeneratedSounds, AreShortSoftMonoPcmEndingInSilence) {
    for (const char* name : {"a.wav", "aok.wav", "c.wav", "e.wav"}) {
        SCOPED_TRACE(name);
        const Wav wav = readWav(testfiles::generated(std::string("data/") + name));
        EXPECT_EQ(wav.format, 1);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_TRUE(wav.rate == 44100 || wav.rate == 22050) << wav.rate;
        EXPECT_EQ(wav.bits, 16);
        ASSERT_FALSE(wav.samples.empty());
        const Loudness l = measure(wav);
        EXPECT_GE(l.soundSeconds, 0.3);
        EXPECT_LE(l.soundSeconds, 0.8);
        EXPECT_GE(l.silentTail, 0.3) << "Qt cuts the end of a sound: the silence must absorb it";
        EXPECT_GT(l.peak, 8000) << "loud enough to hear";
        EXPECT_LT(l.peak, 32000) << "never clipped";
        // No click: the sound starts from silence and no sample jumps far from the last.
        const std::size_t twoMs = static_cast<std::size_t>(wav.rate / 500);
        for (std::size_t i = 0; i < twoMs; ++i)
            EXPECT_LT(std::abs(int(wav.samples[i])), 3000) << "sample " << i;
        int biggestJump = 0;
        for (std::size_t i = 1; i < wav.samples.size(); ++i)
            biggestJump = std::max(biggestJump, std::abs(wav.samples[i] - wav.samples[i - 1]));
        EXPECT_LT(biggestJump, 12000);
    }
}

TEST(GeneratedSounds, CorrectAnswersSoundBrighterThanWrongOnes) {
    auto pitch = [](const char* name) {
        return measure(readWav(testfiles::generated(std::string("data/") + name)))
            .crossingsPerSecond;
    };
    const double brightest = std::max(pitch("c.wav"), pitch("e.wav"));
    for (const char* happy : {"a.wav", "aok.wav"})
        EXPECT_GT(pitch(happy), 2 * brightest) << happy;
    const auto a = testfiles::readBytes(testfiles::generated("data/a.wav"));
    const auto aok = testfiles::readBytes(testfiles::generated("data/aok.wav"));
    const auto c = testfiles::readBytes(testfiles::generated("data/c.wav"));
    const auto e = testfiles::readBytes(testfiles::generated("data/e.wav"));
    EXPECT_NE(a, aok);
    EXPECT_NE(c, e);
}

struct IconRow {
    const char* resource;
    QList<QSize> sizes;
    int type; // 1 icon, 2 cursor
    QPoint hotSpot;
};

TEST(GeneratedPictures, IconsAndPointersHaveTheirSizesIn16Colours) {
    const IconRow rows[] = {
        {assets::kWindowIcon, {{32, 32}}, 1, {16, 16}},
        {assets::kStopwatch, {{32, 32}, {16, 16}}, 1, {16, 16}},
        {assets::kNext, {{32, 32}, {16, 16}}, 1, {16, 16}},
        {assets::kNextPressed, {{32, 32}, {16, 16}}, 1, {16, 16}},
        {assets::kNextDisabled, {{32, 32}}, 1, {16, 16}},
        {assets::kExit, {{32, 32}, {16, 16}}, 1, {16, 16}},
        {assets::kAnswerPointer, {{32, 32}}, 2, {16, 16}},
        {assets::kExitPointer, {{32, 32}}, 2, {0, 0}},
        {assets::kNextPointer, {{32, 32}}, 2, {16, 16}},
    };
    for (const IconRow& row : rows) {
        SCOPED_TRACE(row.resource);
        QFile file(QString::fromLatin1(row.resource));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "not compiled into the program";
        const QByteArray bytes = file.readAll();

        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "ico");
        ASSERT_EQ(reader.imageCount(), row.sizes.size());
        for (int i = 0; i < row.sizes.size(); ++i) {
            ASSERT_TRUE(reader.jumpToImage(i));
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
            EXPECT_EQ(image.size(), row.sizes[i]);
            EXPECT_TRUE(image.hasAlphaChannel());
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "corners are transparent";
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) != 0)
                        colours.insert(image.pixel(x, y));
            EXPECT_LE(colours.size(), 16);
            EXPECT_GE(colours.size(), 3) << "a picture, not a blot";
            // The directory entry and the bitmap both say 4 bits per pixel.
            const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.constData());
            const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
            EXPECT_EQ(b[entry + 2], 16) << "colour count";
            const std::size_t bitmap = b[entry + 12] | b[entry + 13] << 8 | b[entry + 14] << 16;
            EXPECT_EQ(b[bitmap + 14], 4) << "bits per pixel";
        }
        const std::span<const std::uint8_t> view(
            reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size()));
        const auto header = effects::readIconHeader(view);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->isCursor, row.type == 2);
        EXPECT_EQ(QPoint(header->hotSpotX, header->hotSpotY), row.hotSpot);
    }
}

double meanLuminance(const QImage& image, QRect area) {
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (area.width() * area.height());
}

TEST(GeneratedPictures, TheBackgroundIsALightPageOverADarkStripForTheWhiteTexts) {
    QImageReader reader(QString::fromLatin1(assets::kBackground));
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage background = reader.read();
    ASSERT_EQ(background.size(), QSize(640, 480));
    // Dark and coloured texts stand on the page; the white record texts at 400 px and below
    // stand on the strip.
    EXPECT_GT(meanLuminance(background, QRect(0, 0, 640, 380)), 215);
    EXPECT_LT(meanLuminance(background, QRect(0, 395, 640, 85)), 90);
}

TEST(GeneratedPictures, FullColourTwinsAndProgramIconsHaveTheirSizes) {
    for (const char* png : {assets::kStopwatchPng, assets::kNextPng, assets::kNextPressedPng,
                            assets::kNextDisabledPng, assets::kExitPng}) {
        SCOPED_TRACE(png);
        const QString one = QString::fromLatin1(png);
        QString two = one;
        two.replace(QLatin1String(".png"), QLatin1String("@2x.png"));
        EXPECT_EQ(QImage(one).size(), QSize(32, 32));
        EXPECT_EQ(QImage(two).size(), QSize(64, 64));
    }
    for (int size : assets::kAppIconSizes) {
        SCOPED_TRACE(size);
        const QImage icon(QString::fromLatin1(assets::kAppIconPattern).arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size));
    }
    EXPECT_TRUE(assets::picturesPresent());
}

// Where Qt has no JPEG plugin, the background is written by our own encoder: any reader
// must take it and see the same picture.
TEST(AssetWriters, OwnJpegEncoderMakesAFaithfulBaselineFile) {
    QImage odd(37, 21, QImage::Format_RGB32); // partial blocks at both edges
    for (int y = 0; y < odd.height(); ++y)
        for (int x = 0; x < odd.width(); ++x)
            odd.setPixel(x, y, qRgb(x * 7, y * 12, (x + y) % 2 ? 255 : 0));
    struct Row {
        const char* name;
        QImage image;
        double tolerance; // mean difference per channel
    } rows[] = {{"background", assets::drawBackground(), 2.5}, {"odd size, sharp edges", odd, 12}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray bytes = assets::writeJpeg(row.image, 92);
        const QImage back = QImage::fromData(bytes, "jpeg");
        ASSERT_EQ(back.size(), row.image.size());
        double diff = 0;
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x) {
                const QRgb a = row.image.pixel(x, y), b = back.pixel(x, y);
                diff += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                        std::abs(qBlue(a) - qBlue(b));
            }
        EXPECT_LT(diff / (3.0 * back.width() * back.height()), row.tolerance);
    }
}

TEST(AssetWriters, SixteenColourReductionKeepsShapeAndTransparency) {
    const QImage face = assets::drawFace(32, assets::Face::Smiling);
    const assets::Indexed16 reduced = assets::quantize16(face);
    const QImage back = assets::toImage(reduced);
    int wrongMask = 0;
    double diff = 0;
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb a = face.pixel(x, y), b = back.pixel(x, y);
            wrongMask += (qAlpha(a) >= 128) != (qAlpha(b) == 255);
            if (qAlpha(a) == 255) {
                ++opaque;
                diff += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                        std::abs(qBlue(a) - qBlue(b));
            }
        }
    EXPECT_EQ(wrongMask, 0);
    EXPECT_LT(diff / (3.0 * opaque), 6.0);
    EXPECT_EQ(reduced.palette[0], qRgb(0, 0, 0)) << "transparent pixels need black underneath";
}

} // namespace
