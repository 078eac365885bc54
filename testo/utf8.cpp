/*
 * Decodes one UTF-8 code point at a time, with narrowed second-byte ranges after the leads E0, ED,
 * F0 and F4. On decode() it builds a byte-stepping next(), the length of the longest valid prefix,
 * a whole-text check, and the reverse encoder append().
 */
#include "testo/utf8.h"

namespace testo {

CodePoint decode(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return {lead, 1, false};
    std::size_t length = 0;
    char32_t cp = 0;
    // The range of the second byte is narrower after four leads: that is where the
    // overlong forms, the surrogates and the values past U+10FFFF would start.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        // Leads 0x80..0xC1 and 0xF5..0xFF start no sequence; the default CodePoint has length 0
        // and cutShort false.
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Running out of bytes before the sequence ends is marked with cutShort. A wrong byte, by
        // contrast, gives a plain length 0.
        if (pos + i >= text.size())
            return {0, 0, true};
        const auto b = static_cast<unsigned char>(text[pos + i]);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi)
            return {};
        // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, length, false};
}

std::size_t next(std::string_view text, std::size_t pos) {
    const std::size_t length = decode(text, pos).length;
    return pos + (length == 0 ? 1 : length);
}

std::size_t validPrefix(std::string_view text, bool* restCutShort) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const CodePoint c = decode(text, pos);
        // cutShort is reported only for the first invalid position; when restCutShort is null,
        // nothing is written.
        if (c.length == 0) {
            if (restCutShort)
                *restCutShort = c.cutShort;
            return pos;
        }
        pos += c.length;
    }
    if (restCutShort)
        *restCutShort = false;
    return pos;
}

bool isValid(std::string_view text) {
    return validPrefix(text) == text.size();
}

void append(std::string& out, char32_t cp) {
    // The branch is picked by how many bits cp needs: up to 7, 11, 16 or 21. For example, 0xE9
    // gives C3 A9.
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

} // namespace testo
