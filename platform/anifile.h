#pragma once

// Reading of animated pointer files (RIFF "ACON", the ".ani" format) over plain bytes.
// Nothing here decodes pictures: each frame is handed back as the byte range of a complete
// ICO or CUR file together with the hot spot read from its header.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Limits that keep a damaged or hostile file from costing much memory or time.
inline constexpr std::size_t kMaxAniBytes = 8u << 20;
inline constexpr std::uint32_t kMaxAniFrames = 1024;
inline constexpr std::uint32_t kMaxAniSteps = 4096;
inline constexpr std::uint32_t kMaxJiffies = 60 * 60 * 60; // one hour: longer steps are cut

// The header of an ICO or CUR file and its first image.
struct IconHeader {
    bool isCursor = false; // CUR (type 2) rather than ICO (type 1)
    int images = 0;
    int width = 0; // of the first image; 256 where the file says 0
    int height = 0;
    int hotSpotX = 0; // a cursor's own hot spot; an icon's is its centre
    int hotSpotY = 0;
};

// One frame: where its ICO/CUR file lies in the animated file, and its first image's header.
struct AniFrame {
    std::size_t offset = 0;
    std::size_t size = 0;
    IconHeader header;
};

// One step of the animation: which frame shows, and for how long.
struct AniStep {
    std::uint32_t frame = 0;
    std::uint32_t jiffies = 0; // 1/60 s, from 1 to kMaxJiffies
};

struct AniFile {
    std::vector<AniFrame> frames;
    std::vector<AniStep> steps;
    std::uint32_t displayRate = 0; // the header's default jiffies per step
    bool hasRates = false;         // a "rate" chunk gave each step its own time
    bool hasSequence = false;      // a "seq " chunk ordered the frames
};

// Either the file or, when `error` is not empty, why it was refused.
struct AniParse {
    AniFile file;
    std::string errore;
    bool ok() const { return errore.empty(); }
};

// Parses an animated pointer file; a damaged file yields an error, never a crash.
AniParse parseAni(std::span<const std::uint8_t> bytes);

// Reads the header of an ICO or CUR file; nothing when it is not a well-formed one.
std::optional<IconHeader> readIconHeader(std::span<const std::uint8_t> bytes);

// The time a step of `jiffies` lasts, in milliseconds.
constexpr int jiffiesToMs(std::uint32_t jiffies) {
    return static_cast<int>((static_cast<std::uint64_t>(jiffies) * 1000 + 30) / 60);
}

} // namespace platform
