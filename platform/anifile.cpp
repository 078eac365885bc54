/*
 * Parses an animated pointer file held in memory. It checks the RIFF header and the "ACON" type,
 * then walks the top-level chunks to collect the "anih" header, the optional "rate" and "seq "
 * chunks, and the "icon" chunks of the "fram" list. The pieces are then checked against each
 * other, each frame's bytes are checked as an ICO or CUR file by readIconHeader, and each step is
 * given a frame index and a bounded time. Every refusal goes through one lambda that empties the
 * file and records the reason, so the caller gets either a complete file or an error text.
 */
#include "platform/anifile.h"

#include "testo/numeri.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Reads four bytes at `at` as a little-endian value, so bytes 10 00 00 00 give 16; the caller has
// already checked that `at + 4` lies within `b`.
std::uint32_t le32(Bytes b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t le16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Compares only the first four characters of `id` and ignores its terminating zero.
bool isId(Bytes b, std::size_t at, const char (&id)[5]) {
    return std::memcmp(b.data() + at, id, 4) == 0;
}

// Quotes a chunk id for an error text, replacing each byte outside printable ASCII with '?', so a
// damaged id cannot put control bytes into the message.
std::string idText(Bytes b, std::size_t at) {
    std::string id;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto c = static_cast<char>(b[at + i]);
        id += c >= ' ' && c <= '~' ? c : '?';
    }
    return "'" + id + "'";
}

// A rate of zero becomes one jiffy, so no step ever lasts zero time.
std::uint32_t boundedJiffies(std::uint32_t jiffies) {
    return std::clamp<std::uint32_t>(jiffies, 1, kMaxJiffies);
}

// `offset` points past the chunk's 8-byte id-and-size header, at its body.
struct Chunk {
    std::size_t offset = 0; // of the body
    std::size_t size = 0;
};

// Walks the chunks of [begin, end); `visit` returns an error text to stop with.
template <typename Visit>
std::string walkChunks(Bytes b, std::size_t begin, std::size_t end, Visit visit) {
    // Each chunk is a 4-byte id, a 4-byte little-endian size, the body, and one pad byte when the
    // size is odd: a chunk at 12 of size 5 is followed by the next one at 12 + 8 + 5 + 1 = 26.
    std::size_t at = begin;
    while (at < end) {
        // Fewer than 8 bytes cannot hold a header, and only a single leftover byte is taken as
        // padding.
        if (end - at < 8) {
            if (end - at == 1)
                break; // the pad byte of an odd-sized last chunk
            return "a chunk header is cut short at byte " + testo::numero(at);
        }
        const std::size_t size = le32(b, at + 4);
        // Compared against what remains, not `at + 8 + size`, so a huge claimed size cannot
        // overflow the sum.
        if (size > end - at - 8)
            return "chunk " + idText(b, at) + " at byte " + testo::numero(at) + " claims " +
                   testo::numero(size) + " bytes, more than the file holds";
        if (std::string error = visit(at, Chunk{at + 8, size}); !error.empty())
            return error;
        at += 8 + size + (size & 1);
    }
    return {};
}

} // namespace

// Reads the 6-byte directory (zero, type, count) and only the first of its 16-byte entries.
std::optional<IconHeader> readIconHeader(Bytes b) {
    if (b.size() < 6 + 16 || le16(b, 0) != 0)
        return std::nullopt;
    const std::uint16_t type = le16(b, 2);
    const std::uint16_t count = le16(b, 4);
    if ((type != 1 && type != 2) || count == 0 || 6 + 16 * std::size_t{count} > b.size())
        return std::nullopt;
    IconHeader h;
    h.isCursor = type == 2;
    h.images = count;
    h.width = b[6] == 0 ? 256 : b[6];
    h.height = b[7] == 0 ? 256 : b[7];
    const std::size_t imageSize = le32(b, 6 + 8);
    const std::size_t imageOffset = le32(b, 6 + 12);
    // The first image's data must lie past the whole directory and end inside the bytes; the
    // offset is checked first, so the subtraction cannot wrap.
    if (imageSize == 0 || imageOffset < 6 + 16 * std::size_t{count} || imageOffset > b.size() ||
        imageSize > b.size() - imageOffset)
        return std::nullopt;
    // A CUR entry holds its hot spot at bytes 4 and 6, and that hot spot must fall inside the
    // image.
    if (h.isCursor) {
        h.hotSpotX = le16(b, 6 + 4);
        h.hotSpotY = le16(b, 6 + 6);
        if (h.hotSpotX >= h.width || h.hotSpotY >= h.height)
            return std::nullopt;
    } else {
        // An icon points from its centre: a 32 by 32 icon gives 16, 16.
        h.hotSpotX = h.width / 2;
        h.hotSpotY = h.height / 2;
    }
    return h;
}

AniParse parseAni(Bytes b) {
    AniParse result;
    auto fail = [&result](std::string why) {
        result.file = {};
        result.errore = std::move(why);
        return result;
    };
    if (b.size() > kMaxAniBytes)
        return fail("the file is larger than " + testo::numero(kMaxAniBytes) + " bytes");
    if (b.size() < 12 || !isId(b, 0, "RIFF"))
        return fail("not a RIFF file");
    const std::size_t riffSize = le32(b, 4);
    // The RIFF size counts from byte 8, so the chunks lie in [12, 8 + riffSize); bytes past that
    // are ignored.
    if (riffSize < 4 || riffSize > b.size() - 8)
        return fail("the RIFF size " + testo::numero(riffSize) + " does not fit a file of " +
                    testo::numero(b.size()) + " bytes");
    if (!isId(b, 8, "ACON"))
        return fail("a RIFF file, but not an animated pointer (no 'ACON')");

    std::optional<Chunk> header, rates, sequence;
    std::vector<Chunk> frames;
    bool hasFrameList = false;
    const std::string walkError =
        walkChunks(b, 12, 8 + riffSize, [&](std::size_t at, Chunk chunk) -> std::string {
            if (isId(b, at, "anih")) {
                if (header)
                    return "two 'anih' headers";
                header = chunk;
            } else if (isId(b, at, "rate")) {
                rates = chunk;
            } else if (isId(b, at, "seq ")) {
                sequence = chunk;
            } else if (isId(b, at, "LIST")) {
                if (chunk.size < 4)
                    return "a 'LIST' chunk too short for its type";
                // A LIST of any other type is skipped as a whole.
                if (!isId(b, chunk.offset, "fram"))
                    return {};
                if (hasFrameList)
                    return "two frame lists";
                hasFrameList = true;
                // The icons are walked inside the list body after its 4-byte type, and an error
                // from that walk ends the outer walk too.
                return walkChunks(b, chunk.offset + 4, chunk.offset + chunk.size,
                                  [&](std::size_t inner, Chunk icon) -> std::string {
                                      if (!isId(b, inner, "icon"))
                                          return {};
                                      if (frames.size() >= kMaxAniFrames)
                                          return "more than " + testo::numero(kMaxAniFrames) +
                                                 " frames";
                                      frames.push_back(icon);
                                      return {};
                                  });
            }
            return {};
        });
    if (!walkError.empty())
        return fail(walkError);
    if (!header)
        return fail("no 'anih' header");
    // Both the chunk and the header's own size field must cover the fields read below, at offsets
    // 4, 8, 28 and 32.
    if (header->size < 36 || le32(b, header->offset) < 36)
        return fail("the 'anih' header is shorter than 36 bytes");
    const std::uint32_t frameCount = le32(b, header->offset + 4);
    const std::uint32_t stepCount = le32(b, header->offset + 8);
    const std::uint32_t displayRate = le32(b, header->offset + 28);
    const std::uint32_t flags = le32(b, header->offset + 32);
    if (frameCount == 0 || frameCount > kMaxAniFrames)
        return fail("the header gives " + testo::numero(frameCount) + " frames");
    if (stepCount == 0 || stepCount > kMaxAniSteps)
        return fail("the header gives " + testo::numero(stepCount) + " steps");
    // Flag bit 1 means the frames are stored as ICO or CUR files, the only kind handed on.
    if ((flags & 1) == 0)
        return fail("frames stored as bare bitmaps are not supported");
    if (frames.size() != frameCount)
        return fail("the header gives " + testo::numero(frameCount) + " frames, the file holds " +
                    testo::numero(frames.size()));
    if ((flags & 2) != 0 && !sequence)
        return fail("the header announces a sequence, but there is no 'seq ' chunk");
    // Each entry is 4 bytes, so 5 steps need at least 20 bytes.
    if (rates && rates->size / 4 < stepCount)
        return fail("the 'rate' chunk holds fewer than " + testo::numero(stepCount) + " steps");
    if (sequence && sequence->size / 4 < stepCount)
        return fail("the 'seq ' chunk holds fewer than " + testo::numero(stepCount) + " steps");
    // Without a sequence, step s shows frame s, so the steps cannot outnumber the frames.
    if (!sequence && stepCount > frameCount)
        return fail("more steps than frames, and no sequence to choose among them");

    AniFile& file = result.file;
    file.displayRate = displayRate;
    file.hasRates = rates.has_value();
    file.hasSequence = sequence.has_value();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto icon = readIconHeader(b.subspan(frames[i].offset, frames[i].size));
        if (!icon)
            return fail("frame " + testo::numero(i) + " is not a well-formed icon or cursor");
        file.frames.push_back({frames[i].offset, frames[i].size, *icon});
    }
    for (std::uint32_t s = 0; s < stepCount; ++s) {
        AniStep step;
        // Frame indices from the sequence come from the file and are checked against the frame
        // count just below.
        step.frame = sequence ? le32(b, sequence->offset + 4 * std::size_t{s}) : s;
        if (step.frame >= frameCount)
            return fail("step " + testo::numero(s) + " shows frame " + testo::numero(step.frame) +
                        ", but there are only " + testo::numero(frameCount));
        // A step's own rate takes the place of the header's displayRate only when a "rate" chunk
        // exists.
        step.jiffies =
            boundedJiffies(rates ? le32(b, rates->offset + 4 * std::size_t{s}) : displayRate);
        file.steps.push_back(step);
    }
    return result;
}

} // namespace platform
