/*
 * Builds an animated pointer file in memory as nested RIFF chunks. chunk frames an id, a
 * little-endian size and an evenly padded body, list nests chunks under a type, and writeAni
 * assembles them in one fixed order.
 */
#include "aniwriter.h"

#include <cstdint>

namespace assets {
namespace {

void put32(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

QByteArray chunk(const char* id, const QByteArray& body) {
    QByteArray out(id, 4);
    put32(out, static_cast<std::uint32_t>(body.size()));
    out.append(body);
    // The size field keeps the unpadded length. The title "Numeri" plus its terminator is 7 bytes,
    // so one zero byte follows.
    if (body.size() % 2 != 0)
        out.append('\0'); // chunks start on even offsets
    return out;
}

QByteArray list(const char* type, const QByteArray& chunks) {
    return chunk("LIST", QByteArray(type, 4) + chunks);
}

QByteArray words(const QList<int>& values) {
    QByteArray out;
    for (int v : values)
        put32(out, static_cast<std::uint32_t>(v));
    return out;
}

} // namespace

QByteArray writeAni(const AniContent& content) {
    // The step count comes from the sequence, else from the rates, else one step per frame.
    const qsizetype steps = !content.sequence.isEmpty() ? content.sequence.size()
                            : !content.rates.isEmpty()  ? content.rates.size()
                                                        : content.frames.size();
    constexpr std::uint32_t FramesAreIcons = 1, HasSequence = 2;
    QByteArray header;
    // The header's nine 32-bit fields make 36 bytes, and its first field holds that size.
    put32(header, 36);
    put32(header, static_cast<std::uint32_t>(content.frames.size()));
    put32(header, static_cast<std::uint32_t>(steps));
    put32(header, static_cast<std::uint32_t>(content.width));
    put32(header, static_cast<std::uint32_t>(content.height));
    put32(header, 4); // bits per pixel of the frames
    put32(header, 1); // planes
    put32(header, static_cast<std::uint32_t>(content.displayRate));
    // The sequence flag is set only when a seq chunk is written below.
    put32(header, FramesAreIcons | (content.sequence.isEmpty() ? 0u : HasSequence));

    QByteArray body("ACON", 4);
    if (!content.title.isEmpty())
        body.append(list("INFO", chunk("INAM", content.title + '\0')));
    body.append(chunk("anih", header));
    if (!content.rates.isEmpty())
        body.append(chunk("rate", words(content.rates)));
    if (!content.sequence.isEmpty())
        body.append(chunk("seq ", words(content.sequence)));
    QByteArray frames;
    for (const QByteArray& frame : content.frames)
        frames.append(chunk("icon", frame));
    body.append(list("fram", frames));
    return chunk("RIFF", body);
}

} // namespace assets
