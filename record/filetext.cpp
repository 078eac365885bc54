#include "record/filetext.h"

#include "testo/utf8.h"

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

} // namespace

bool isValidUtf8(std::string_view bytes) {
    return testo::isValid(bytes);
}

std::string fromFileBytes(std::string_view bytes, bool truncated) {
    bool restCutShort = false;
    const std::size_t validLength = testo::validPrefix(bytes, &restCutShort);
    if (validLength == bytes.size())
        return std::string(bytes);
    if (truncated && restCutShort)
        return std::string(bytes.substr(0, validLength));
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes)
        testo::append(out, cp1252ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string toFileBytes(std::string_view utf8) {
    if (!isValidUtf8(utf8))
        return std::string(utf8);
    std::string single;
    single.reserve(utf8.size());
    bool anyHigh = false;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const testo::CodePoint c = testo::decode(utf8, pos);
        const auto byte = codePointToCp1252(c.value);
        if (!byte)
            return std::string(utf8);
        anyHigh = anyHigh || *byte >= 0x80;
        single += static_cast<char>(*byte);
        pos += c.length;
    }
    // Single bytes that happen to form valid UTF-8 (such as "Ã¨") would read back as
    // other characters; their UTF-8 form reads back as themselves.
    if (anyHigh && isValidUtf8(single))
        return std::string(utf8);
    return single;
}

} // namespace record
