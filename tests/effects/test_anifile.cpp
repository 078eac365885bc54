/*
 * Checks parseAni against the generated numeri.ani pointer: read whole, cut short at every length,
 * altered field by field, randomly damaged, and grown past the size limit. The helpers find chunks
 * by their four-byte id and write little-endian 32-bit values, so each damage row changes one
 * field in a fresh copy of the file. A refusal is matched by a fragment of its error text, which
 * ties each row to the check that must catch it. An accepted file must keep frame ranges inside
 * the bytes, step indices within the frames and every step at least one jiffy long.
 */
#include "platform/anifile.h"
#include "testfiles.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::parseAni;

Bytes numeri() {
    return testfiles::readBytes(testfiles::generated("data/numeri.ani"));
}

// Offset of the first chunk called `id`: every chunk the tests touch comes before the
// picture data, so the first match is the chunk itself.
std::size_t chunk(const Bytes& b, const char* id) {
    // Compares exactly four bytes, so ids with a trailing space are given with it, as "seq ".
    const auto at = std::search(b.begin(), b.end(), id, id + 4);
    return static_cast<std::size_t>(at - b.begin());
}

// Lowest byte first, as RIFF stores its numbers: 36 becomes 24 00 00 00 in hex.
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Only the id changes; the chunk's size and body stay, so the parser can still walk past it but no
// longer recognizes it.
void rename(Bytes& b, const char* id, const char* to) {
    std::memcpy(&b[chunk(b, id)], to, 4);
}

// Fields of the 'anih' header, by their offset in its body.
enum Field : std::size_t { CbSize = 0, Frames = 4, Steps = 8, DisplayRate = 28, Flags = 32 };

// The 8 skips the chunk's id and size: Flags lands at the 'anih' offset plus 8 plus 32.
void header(Bytes& b, Field field, std::uint32_t v) {
    set32(b, chunk(b, "anih") + 8 + field, v);
}

// The body of the first frame, a CUR file.
std::size_t firstIcon(const Bytes& b) {
    // The 8 again skips the 'icon' chunk's id and size field.
    return chunk(b, "icon") + 8;
}

TEST(AniFile, ReadsTheGeneratedNumeriPointer) {
    const Bytes bytes = numeri();
    ASSERT_FALSE(bytes.empty()) << "numeri.ani was not generated";
    const auto parsed = parseAni(bytes);
    ASSERT_TRUE(parsed.ok()) << parsed.errore;
    const platform::AniFile& file = parsed.file;

    ASSERT_EQ(file.frames.size(), 10u);
    for (const platform::AniFrame& frame : file.frames) {
        EXPECT_TRUE(frame.header.isCursor);
        EXPECT_EQ(frame.header.width, 32);
        EXPECT_EQ(frame.header.height, 32);
        EXPECT_EQ(frame.header.hotSpotX, 0);
        EXPECT_EQ(frame.header.hotSpotY, 0);
        ASSERT_LE(frame.offset + frame.size, bytes.size());
        // In a CUR header the two bytes at offset 2 hold the type, and 2 means cursor.
        EXPECT_EQ(bytes[frame.offset + 2], 2) << "a frame's range must start at its CUR header";
    }
    EXPECT_TRUE(file.hasRates);
    EXPECT_TRUE(file.hasSequence);
    EXPECT_EQ(file.displayRate, 24u);
    ASSERT_EQ(file.steps.size(), 10u);
    for (std::uint32_t s = 0; s < 10; ++s) {
        EXPECT_EQ(file.steps[s].frame, s);
        EXPECT_EQ(file.steps[s].jiffies, 24u);
    }
    // A jiffy is a sixtieth of a second: 24 × 1000 / 60 = 400 ms.
    EXPECT_EQ(platform::jiffiesToMs(24), 400);
}

TEST(AniFile, RefusesTheFileCutAtAnyLength) {
    const Bytes whole = numeri();
    ASSERT_FALSE(whole.empty());
    // Every strict prefix, including the empty one, must be refused with frames and steps left
    // empty, so a failed parse returns no partial result.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const auto parsed = parseAni(cut);
        EXPECT_FALSE(parsed.ok()) << "accepted when cut to " << length << " bytes";
        EXPECT_TRUE(parsed.file.frames.empty() && parsed.file.steps.empty());
    }
}

struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    const char* expected; // part of the error text: which check must catch it
};

TEST(AniFile, RefusesDamagedFilesWithAReason) {
    const Damage rows[] = {
        {"RIFF size past the end", [](Bytes& b) { set32(b, 4, std::uint32_t(b.size())); },
         "RIFF size"},
        {"RIFF size below its form type", [](Bytes& b) { set32(b, 4, 2); }, "RIFF size"},
        {"another RIFF form", [](Bytes& b) { std::memcpy(&b[8], "AVI ", 4); }, "ACON"},
        {"not RIFF at all", [](Bytes& b) { std::memcpy(&b[0], "RIFX", 4); }, "not a RIFF"},
        {"header chunk past the end", [](Bytes& b) { set32(b, chunk(b, "anih") + 4, 0x7FFFFFF0); },
         "claims"},
        {"frame list past the end", [](Bytes& b) { set32(b, chunk(b, "fram") - 4, 0xFFFFFFFF); },
         "claims"},
        {"frame chunk past the end", [](Bytes& b) { set32(b, chunk(b, "icon") + 4, 0x10000000); },
         "claims"},
        {"header says it is short", [](Bytes& b) { header(b, CbSize, 8); }, "shorter than 36"},
        {"no header", [](Bytes& b) { rename(b, "anih", "xxxx"); }, "no 'anih'"},
        {"no frames announced", [](Bytes& b) { header(b, Frames, 0); }, "gives 0 frames"},
        {"a huge frame count", [](Bytes& b) { header(b, Frames, 0xFFFFFFFF); },
         "4294967295 frames"},
        {"more frames announced than held", [](Bytes& b) { header(b, Frames, 11); }, "holds 10"},
        {"no frame list", [](Bytes& b) { rename(b, "fram", "junk"); }, "holds 0"},
        {"no steps", [](Bytes& b) { header(b, Steps, 0); }, "gives 0 steps"},
        {"a huge step count", [](Bytes& b) { header(b, Steps, 0x7FFFFFFF); }, "steps"},
        {"more steps than rates", [](Bytes& b) { header(b, Steps, 11); },
         "'rate' chunk holds fewer"},
        {"more steps than the sequence",
         [](Bytes& b) {
             // With the rate chunk out of the way, the sequence check is the first one to meet the
             // eleventh step.
             rename(b, "rate", "junk");
             header(b, Steps, 11);
         },
         "'seq ' chunk holds fewer"},
        {"more steps than frames, no sequence",
         [](Bytes& b) {
             rename(b, "rate", "junk");
             rename(b, "seq ", "junk");
             // Flags 1 keeps the icon bit and clears the sequence bit, so the missing 'seq ' is
             // allowed and the step-against-frame check is reached.
             header(b, Flags, 1);
             header(b, Steps, 11);
         },
         "more steps than frames"},
        {"sequence announced but missing", [](Bytes& b) { rename(b, "seq ", "junk"); },
         "announces a sequence"},
        {"sequence index past the frames",
         [](Bytes& b) { set32(b, chunk(b, "seq ") + 8 + 12, 10); }, "shows frame 10"},
        {"sequence index huge", [](Bytes& b) { set32(b, chunk(b, "seq ") + 8, 0xFFFFFFFF); },
         "shows frame 4294967295"},
        {"bare bitmap frames", [](Bytes& b) { header(b, Flags, 2); }, "bare bitmaps"},
        {"frame of another type", [](Bytes& b) { b[firstIcon(b) + 2] = 3; }, "frame 0 is not"},
        {"frame holding no image", [](Bytes& b) { b[firstIcon(b) + 4] = 0; }, "frame 0 is not"},
        {"frame image past its chunk",
         [](Bytes& b) { set32(b, firstIcon(b) + 6 + 12, 0xFFFFFF00); }, "frame 0 is not"},
        {"frame image size past its chunk",
         [](Bytes& b) { set32(b, firstIcon(b) + 6 + 8, 0x7FFFFFFF); }, "frame 0 is not"},
        {"hot spot outside the frame", [](Bytes& b) { b[firstIcon(b) + 6 + 4] = 40; },
         "frame 0 is not"},
    };
    const Bytes whole = numeri();
    ASSERT_FALSE(whole.empty());
    for (const Damage& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh copy for each row, so the damages never add up.
        Bytes b = whole;
        row.apply(b);
        const auto parsed = parseAni(b);
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.errore.find(row.expected), std::string::npos) << parsed.errore;
    }
}

TEST(AniFile, FillsInWhatOptionalChunksLeaveOut) {
    const Bytes whole = numeri();
    ASSERT_FALSE(whole.empty());
    {
        SCOPED_TRACE("no rate chunk: every step lasts the header's rate");
        Bytes b = whole;
        rename(b, "rate", "junk");
        // With no 'rate' chunk every step takes the header's display rate, here 30.
        header(b, DisplayRate, 30);
        const auto parsed = parseAni(b);
        ASSERT_TRUE(parsed.ok()) << parsed.errore;
        EXPECT_FALSE(parsed.file.hasRates);
        for (const auto& step : parsed.file.steps)
            EXPECT_EQ(step.jiffies, 30u);
    }
    {
        SCOPED_TRACE("no sequence: the frames in order, as many steps as the header says");
        Bytes b = whole;
        rename(b, "seq ", "junk");
        header(b, Flags, 1);
        // Without a sequence the steps are frames 0 to 3 in order.
        header(b, Steps, 4);
        const auto parsed = parseAni(b);
        ASSERT_TRUE(parsed.ok()) << parsed.errore;
        ASSERT_EQ(parsed.file.steps.size(), 4u);
        EXPECT_EQ(parsed.file.steps[3].frame, 3u);
    }
    {
        SCOPED_TRACE("a sequence that repeats frames");
        Bytes b = whole;
        // The second sequence entry now shows frame 7, which is also shown at step 7.
        set32(b, chunk(b, "seq ") + 8 + 4, 7);
        const auto parsed = parseAni(b);
        ASSERT_TRUE(parsed.ok()) << parsed.errore;
        EXPECT_EQ(parsed.file.steps[1].frame, 7u);
    }
    {
        SCOPED_TRACE("rates of zero and of days are kept within bounds");
        Bytes b = whole;
        // A rate of 0 is raised to 1 jiffy and 0xFFFFFFFF lowered to kMaxJiffies, whose conversion
        // must stay positive.
        set32(b, chunk(b, "rate") + 8, 0);
        set32(b, chunk(b, "rate") + 12, 0xFFFFFFFF);
        const auto parsed = parseAni(b);
        ASSERT_TRUE(parsed.ok()) << parsed.errore;
        EXPECT_EQ(parsed.file.steps[0].jiffies, 1u);
        EXPECT_EQ(parsed.file.steps[1].jiffies, platform::kMaxJiffies);
        EXPECT_GT(platform::jiffiesToMs(platform::kMaxJiffies), 0);
    }
    {
        SCOPED_TRACE("bytes after the RIFF data are ignored");
        Bytes b = whole;
        // Bytes past the length given by the RIFF size are left unread.
        b.insert(b.end(), {1, 2, 3});
        EXPECT_TRUE(parseAni(b).ok());
    }
}

// Random damage anywhere: the parser must answer, and whatever it accepts must be usable.
TEST(AniFile, SurvivesRandomDamage) {
    const Bytes whole = numeri();
    ASSERT_FALSE(whole.empty());
    // A fixed seed makes every run apply the same damage, so a failure can be repeated.
    std::mt19937 random(20240611);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        Bytes b = whole;
        // Between 1 and 6 bytes are overwritten each round.
        const int flips = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < flips; ++i) {
            // Half of the damage goes to the headers, where it matters most.
            const std::size_t span =
                random() % 2 == 0 ? std::min<std::size_t>(b.size(), 160) : b.size();
            b[random() % span] = static_cast<std::uint8_t>(random());
        }
        // One round in four also cuts the file to a random length below its size.
        if (round % 4 == 0)
            b.resize(random() % b.size());
        const auto parsed = parseAni(b);
        if (!parsed.ok()) {
            EXPECT_FALSE(parsed.errore.empty());
            continue;
        }
        ++accepted;
        // An accepted file must be usable: frames and steps present, ranges inside the bytes,
        // indices within the frames, no step of zero length.
        ASSERT_FALSE(parsed.file.frames.empty());
        ASSERT_FALSE(parsed.file.steps.empty());
        for (const auto& frame : parsed.file.frames)
            ASSERT_LE(frame.offset + frame.size, b.size());
        for (const auto& step : parsed.file.steps) {
            ASSERT_LT(step.frame, parsed.file.frames.size());
            ASSERT_GE(step.jiffies, 1u);
        }
    }
    // Some flips land in picture data and harm nothing: the accepting path was exercised too.
    EXPECT_GT(accepted, 0);
}

TEST(AniFile, RefusesFilesAboveTheSizeLimit) {
    Bytes b = numeri();
    ASSERT_FALSE(b.empty());
    // One zero byte above the limit, with the RIFF size updated to the new length minus its 8-byte
    // header so that only the size limit can refuse it.
    b.resize(platform::kMaxAniBytes + 1, 0);
    set32(b, 4, std::uint32_t(b.size() - 8));
    const auto parsed = parseAni(b);
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.errore.find("larger"), std::string::npos) << parsed.errore;
}

} // namespace
