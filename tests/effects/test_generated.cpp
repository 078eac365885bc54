// The pictures, sounds and pointers drawn at build time, checked as the program will read them.

#include "assets/assets.h"
#include "game/partita.h"
#include "iconwriter.h"
#include "palette16.h"
#include "pictures.h"
#include "platform/anifile.h"
#include "testfiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Header values and samples as readWav takes them from a canonical 44-byte-header WAVE file.
// Samples are signed 16-bit values in file order.
struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

// Builds an unsigned little-endian value from `bytes` bytes at `at`, shifting in from the
// highest-addressed byte down. For example, bytes 0x44, 0xAC give 0xAC44 = 44100. The caller keeps
// at + bytes within b.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

// Reads a canonical PCM WAVE file; fails the test on anything else.
Wav readWav(const std::string& path) {
    // A canonical header is 44 bytes. Returning early on shorter input keeps the fixed-offset
    // reads below inside the buffer.
    const auto b = testfiles::readBytes(path);
    Wav wav;
    EXPECT_GE(b.size(), 44u) << path;
    if (b.size() < 44)
        return wav;
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    // The RIFF size field counts every byte after its own first 8.
    EXPECT_EQ(le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    wav.format = static_cast<int>(le(b, 20, 2));
    wav.channels = static_cast<int>(le(b, 22, 2));
    wav.rate = static_cast<int>(le(b, 24, 4));
    // The byte rate must equal rate × channels × 2, which means 2 bytes per sample. For example,
    // 22050 Hz mono gives 44100 bytes per second.
    EXPECT_EQ(le(b, 28, 4), static_cast<std::uint32_t>(wav.rate * wav.channels * 2));
    wav.bits = static_cast<int>(le(b, 34, 2));
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    // The data size must cover exactly the rest of the file, so no other chunk can follow it.
    const std::size_t bytes = le(b, 40, 4);
    EXPECT_EQ(bytes, b.size() - 44);
    // Reads bytes in pairs. A trailing odd byte is skipped because at + 1 must stay below the
    // size.
    for (std::size_t at = 44; at + 1 < b.size(); at += 2)
        wav.samples.push_back(static_cast<std::int16_t>(le(b, at, 2)));
    return wav;
}

// Figures measure derives from the samples of one sound.
struct Loudness {
    double soundSeconds = 0; // from the start to the last audible sample
    double silentTail = 0;   // seconds of near-silence at the end
    int peak = 0;
    double crossingsPerSecond = 0; // a rough measure of pitch over the audible part
};

// Finds the peak and the last audible sample in one pass, then counts sign changes up to that
// sample. If no sample is audible, `last` stays 0 and the sound counts as one sample long. A 1 kHz
// sine changes sign twice per cycle, so it gives about 2000 crossings per second.
Loudness measure(const Wav& wav) {
    // 64 out of a full scale of 32767.
    constexpr int audible = 64; // about -54 dB
    Loudness l;
    std::size_t last = 0;
    for (std::size_t i = 0; i < wav.samples.size(); ++i) {
        l.peak = std::max(l.peak, std::abs(int(wav.samples[i])));
        if (std::abs(int(wav.samples[i])) > audible)
            last = i;
    }
    l.soundSeconds = double(last + 1) / wav.rate;
    // Every sample after the last audible one belongs to the silent tail.
    l.silentTail = double(wav.samples.size() - last - 1) / wav.rate;
    int crossings = 0;
    // Only the audible part is counted, so the silent tail does not dilute the pitch measure.
    for (std::size_t i = 1; i <= last; ++i)
        crossings += (wav.samples[i - 1] < 0) != (wav.samples[i] < 0);
    l.crossingsPerSecond = crossings / l.soundSeconds;
    return l;
}

// Sound files live under the generated "data" folder.
std::string soundFile(std::string_view name) {
    return testfiles::generated("data/" + std::string(name));
}

TEST(GeneratedSounds, AreShortSoftMonoPcmEndingInSilence) {
    for (std::string_view name : game::kSuoni) {
        SCOPED_TRACE(name);
        const Wav wav = readWav(soundFile(name));
        EXPECT_EQ(wav.format, 1);
        EXPECT_EQ(wav.channels, 1);
        // Only the two common rates are accepted. This also keeps the 2 ms window below a whole
        // number of samples.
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
        // The int16 difference is promoted to int, so a jump from -32768 to 32767 still measures
        // correctly as 65535.
        for (std::size_t i = 1; i < wav.samples.size(); ++i)
            biggestJump = std::max(biggestJump, std::abs(wav.samples[i] - wav.samples[i - 1]));
        EXPECT_LT(biggestJump, 12000);
    }
}

// game::kSuoni: two sounds for a right answer, then two for a wrong one.
TEST(GeneratedSounds, CorrectAnswersSoundBrighterThanWrongOnes) {
    // The structured binding needs kSuoni to have exactly four elements, in the order right,
    // right, wrong, wrong.
    const auto& [right1, right2, wrong1, wrong2] = game::kSuoni;
    auto pitch = [](std::string_view name) {
        return measure(readWav(soundFile(name))).crossingsPerSecond;
    };
    const double brightest = std::max(pitch(wrong1), pitch(wrong2));
    for (std::string_view happy : {right1, right2})
        EXPECT_GT(pitch(happy), 2 * brightest) << happy;
    // The two sounds of each kind must differ in their bytes, not just be one file copied.
    EXPECT_NE(testfiles::readBytes(soundFile(right1)), testfiles::readBytes(soundFile(right2)));
    EXPECT_NE(testfiles::readBytes(soundFile(wrong1)), testfiles::readBytes(soundFile(wrong2)));
}

// One resource to check, its expected ICO type and its expected hot spot. An icon's hot spot field
// holds whatever the icon header carries there.
struct IconRow {
    const char* resource;
    int type; // 1 icon, 2 cursor
    QPoint hotSpot;
};

TEST(GeneratedPictures, IconAndPointersAreOne32PixelPictureIn16Colours) {
    const IconRow rows[] = {
        {assets::kWindowIcon, 1, {16, 16}},
        {assets::kAnswerPointer, 2, {16, 16}},
        {assets::kExitPointer, 2, {0, 0}},
        {assets::kNextPointer, 2, {16, 16}},
    };
    for (const IconRow& row : rows) {
        SCOPED_TRACE(row.resource);
        // The path names a Qt resource, so failing to open it means it was never built into the
        // program.
        QFile file(QString::fromLatin1(row.resource));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "not compiled into the program";
        const QByteArray bytes = file.readAll();

        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // Qt's "ico" image format decodes the bytes from memory. Exactly one picture must be
        // stored.
        QImageReader reader(&buffer, "ico");
        ASSERT_EQ(reader.imageCount(), 1);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(32, 32));
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "corners are transparent";
        // Counts the distinct colours of pixels that are not fully transparent.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    colours.insert(image.pixel(x, y));
        EXPECT_LE(colours.size(), 16);
        EXPECT_GE(colours.size(), 3) << "a picture, not a blot";
        // The directory entry and the bitmap both say 4 bits per pixel.
        const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        // An ICO file starts with a 6-byte header, then 16-byte directory entries. In the first
        // entry, byte 2 is the colour count and bytes 12 to 15 give the little-endian offset of
        // the bitmap.
        EXPECT_EQ(b[6 + 2], 16) << "colour count";
        // Only the low three bytes of the offset are read. The bitmap header that follows holds
        // the bit count at byte 14.
        const std::size_t bitmap = b[6 + 12] | b[6 + 13] << 8 | b[6 + 14] << 16;
        EXPECT_EQ(b[bitmap + 14], 4) << "bits per pixel";

        const std::span<const std::uint8_t> view(b, static_cast<std::size_t>(bytes.size()));
        // platform::readIconHeader parses the same bytes the program will read. The test compares
        // its cursor flag and hot spot with the table above.
        const auto header = platform::readIconHeader(view);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->isCursor, row.type == 2);
        EXPECT_EQ(QPoint(header->hotSpotX, header->hotSpotY), row.hotSpot);
    }
}

// Averages qGray over the area. QRect's right and bottom are inclusive, so the loops visit exactly
// width × height pixels.
double meanLuminance(const QImage& image, QRect area) {
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (area.width() * area.height());
}

TEST(GeneratedPictures, TheBackgroundIsALightPageOverADarkStripForTheWhiteTexts) {
    const QImage background = assets::Sfondo::delProgramma().immagine();
    ASSERT_EQ(background.size(), QSize(640, 480));
    // Painted in the backing store's format, with nothing to convert.
    EXPECT_EQ(background.format(), QImage::Format_RGB32);
    // Dark and coloured texts stand on the page; the white record texts at 400 px and below
    // stand on the strip.
    EXPECT_GT(meanLuminance(background, QRect(0, 0, 640, 380)), 215);
    // Rows 395 to 479. The 15 rows between the page and the strip are left out of both averages.
    EXPECT_LT(meanLuminance(background, QRect(0, 395, 640, 85)), 90);
}

// Any part of the background is painted as the same part of the whole picture: each row found
// from its runs, whatever run the part begins and ends in.
TEST(GeneratedPictures, APartOfTheBackgroundIsPaintedAsThatPartOfTheWhole) {
    const assets::Sfondo sfondo = assets::Sfondo::delProgramma();
    ASSERT_TRUE(sfondo.valida());
    const QImage whole = sfondo.immagine();
    // The parts are the whole picture, a single pixel, a narrow column, a middle block, and one
    // block that runs past the right and bottom edges.
    for (const QRect& part : {QRect(0, 0, 640, 480), QRect(45, 7, 1, 1), QRect(44, 30, 7, 40),
                              QRect(160, 60, 250, 70), QRect(600, 380, 100, 200)}) {
        SCOPED_TRACE(part.x());
        QImage painted(640, 480, QImage::Format_RGB32);
        // Magenta marks every pixel that dipingi leaves untouched.
        painted.fill(Qt::magenta);
        {
            QPainter painter(&painted);
            sfondo.dipingi(painter, part);
        }
        // Clips the part to the picture. For (600, 380, 100, 200) this leaves x 600 to 639 and y
        // 380 to 479.
        const QRect inside = part & whole.rect();
        EXPECT_EQ(painted.copy(inside), whole.copy(inside));
        // Nothing left of the part.
        if (inside.left() > 0) {
            // The pixel just left of the part's top row must still be magenta.
            EXPECT_EQ(painted.pixel(inside.left() - 1, inside.top()), QColor(Qt::magenta).rgb());
        }
    }
}

// Runs that do not add up to the picture's rows, or bytes left over, are no picture: the window
// paints white rather than reading past its data.
TEST(GeneratedPictures, DamagedBackgroundRunsAreNoPicture) {
    // Encodes one run as 6 bytes: a 2-byte little-endian count, then a 4-byte little-endian pixel
    // value.
    const auto run = [](int count, quint32 pixel) {
        QByteArray b;
        for (const quint32 v : {quint32(count) & 0xFF, (quint32(count) >> 8) & 0xFF})
            b.append(static_cast<char>(v));
        for (int i = 0; i < 4; ++i)
            b.append(static_cast<char>((pixel >> (8 * i)) & 0xFF));
        return b;
    };
    QByteArray good;
    // Each row is 600 white pixels and then 40 black ones, 640 in all. That gives 960 runs and
    // 5760 bytes.
    for (int y = 0; y < 480; ++y)
        good += run(600, 0xFFFFFFFF) + run(40, 0xFF000000);
    const auto valid = [](const QByteArray& b) {
        return assets::Sfondo::daDati(reinterpret_cast<const uchar*>(b.constData()), b.size())
            .valida();
    };
    EXPECT_TRUE(valid(good));
    // (620, 479) falls in the black run of the last row.
    EXPECT_EQ(assets::Sfondo::daDati(reinterpret_cast<const uchar*>(good.constData()), good.size())
                  .immagine()
                  .pixel(620, 479),
              0xFF000000u);
    // Dropping one byte leaves the last run incomplete.
    EXPECT_FALSE(valid(good.left(good.size() - 1))); // cut short
    EXPECT_FALSE(valid(good + run(1, 0)));           // left over
    // Replaces the first row's two runs (12 bytes) with a single run of 641 pixels, one more than
    // a row holds.
    EXPECT_FALSE(valid(run(641, 0) + good.mid(12))); // a run past the row
    // A zero-count run in front of otherwise correct data is enough to reject the whole.
    EXPECT_FALSE(valid(run(0, 0) + good));           // an empty run
    EXPECT_FALSE(valid(QByteArray()));
}

TEST(GeneratedPictures, FullColourTwinsAndProgramIconsHaveTheirSizes) {
    for (const char* png : {assets::kStopwatchPng, assets::kNextPng, assets::kNextPressedPng,
                            assets::kNextDisabledPng, assets::kExitPng}) {
        SCOPED_TRACE(png);
        const QString one = QString::fromLatin1(png);
        QString two = one;
        // The @2x name is Qt's convention for the double-resolution variant of a picture.
        two.replace(QLatin1String(".png"), QLatin1String("@2x.png"));
        EXPECT_EQ(QImage(one).size(), QSize(32, 32));
        EXPECT_EQ(QImage(two).size(), QSize(64, 64));
    }
    for (int size : assets::kAppIconSizes) {
        SCOPED_TRACE(size);
        // Each size is put into the pattern through QString::arg.
        const QImage icon(QString::fromLatin1(assets::kAppIconPattern).arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size));
    }
    EXPECT_TRUE(assets::picturesPresent());
}

// The window icon and the pointers as any ICO reader sees them, against the full-colour drawing.
TEST(AssetWriters, SixteenColourReductionKeepsShapeAndTransparency) {
    const struct {
        const char* name;
        QImage drawn;
    } rows[] = {
        {"window icon", assets::drawAppIcon(32)},
        {"exit pointer", assets::drawExitPointer()},
        {"keypad pointer", assets::drawKeypadPointer()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both images are converted to ARGB32 so that their pixel() values are directly
        // comparable.
        const QImage drawn = row.drawn.convertToFormat(QImage::Format_ARGB32);
        // Round trip: reduce the drawing to a 16-colour icon, then decode it again with Qt's ico
        // reader.
        const QImage back = QImage::fromData(assets::writeIcon16(drawn), "ico")
                                .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(back.size(), drawn.size());
        int wrongMask = 0;
        double diff = 0;
        int opaque = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = back.pixel(x, y);
                // A drawn pixel with alpha of at least 128 must come back fully opaque, and any
                // other pixel must not. Each pixel where these disagree is counted as an error.
                wrongMask += (qAlpha(a) >= 128) != (qAlpha(b) == 255);
                if (qAlpha(a) == 255) {
                    ++opaque;
                    diff += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                            std::abs(qBlue(a) - qBlue(b));
                }
            }
        EXPECT_EQ(wrongMask, 0);
        // The mean difference per colour channel, over fully opaque pixels only, must stay under 6
        // out of 255.
        EXPECT_LT(diff / (3.0 * opaque), 6.0);
        // Palette entry 0 must be black.
        EXPECT_EQ(assets::quantize16(drawn).palette[0], qRgb(0, 0, 0))
            << "transparent pixels need black underneath";
    }
}

} // namespace
