#include "record/filetext.h"

#include <array>
#include <cstdint>
#include <optional>

namespace record {

namespace {

// Code points of the bytes 0x80..0x9F; the undefined ones map to the C1 control of
// the same value, the rest of the range 0xA0..0xFF coincides with Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t cp1252ToCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

std::optional<unsigned char> codePointToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

struct Decoded {
    char32_t cp = 0;
    std::size_t length = 0;  // 0: malformed
    bool incomplete = false; // a valid beginning that the text cuts off
};

// The code point that starts at `pos`, checked as strictly as the UTF-8 standard asks.
Decoded decodeAt(std::string_view s, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t cp = 0;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // overlong below
        if (lead == 0xED)
            high = 0x9F; // surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF above
    } else {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (pos + i >= s.size())
            return {0, 0, true};
        const auto b = static_cast<unsigned char>(s[pos + i]);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi)
            return {};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, length};
}

// The length of the valid UTF-8 prefix, and whether the rest is only a cut-off sequence.
struct Scan {
    std::size_t validLength = 0;
    bool restIncomplete = false;
};

Scan scanUtf8(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        const Decoded d = decodeAt(s, pos);
        if (d.length == 0)
            return {pos, d.incomplete};
        pos += d.length;
    }
    return {pos, false};
}

} // namespace

bool isValidUtf8(std::string_view bytes) {
    return scanUtf8(bytes).validLength == bytes.size();
}

std::string fromFileBytes(std::string_view bytes, bool truncated) {
    const Scan scan = scanUtf8(bytes);
    if (scan.validLength == bytes.size())
        return std::string(bytes);
    if (truncated && scan.restIncomplete)
        return std::string(bytes.substr(0, scan.validLength));
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes)
        appendUtf8(out, cp1252ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string toFileBytes(std::string_view utf8) {
    if (!isValidUtf8(utf8))
        return std::string(utf8);
    std::string single;
    single.reserve(utf8.size());
    bool anyHigh = false;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Decoded d = decodeAt(utf8, pos);
        const auto byte = codePointToCp1252(d.cp);
        if (!byte)
            return std::string(utf8);
        anyHigh = anyHigh || *byte >= 0x80;
        single += static_cast<char>(*byte);
        pos += d.length;
    }
    // Single bytes that happen to form valid UTF-8 (such as "Ã¨") would read back as
    // other characters; their UTF-8 form reads back as themselves.
    if (anyHigh && isValidUtf8(single))
        return std::string(utf8);
    return single;
}

} // namespace record
