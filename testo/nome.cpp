/*
 * Trims a typed name and shows it, or a fixed placeholder when nothing is left. It also builds a
 * key by decoding the UTF-8 with decode(), lowering each code point through a table of ranges, and
 * encoding it back with append().
 */
#include "testo/nome.h"

#include "testo/utf8.h"

namespace testo {

namespace {

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

std::string_view senzaSpaziAiLati(std::string_view s) {
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::string nomeMostrato(std::string_view nome) {
    const std::string_view t = senzaSpaziAiLati(nome);
    return t.empty() ? std::string(kSenzaNome) : std::string(t);
}

// Capital and small letter sit at fixed distances. The distance is 0x20 in ASCII, Latin-1
// (skipping U+00D7), basic Greek and the main Cyrillic block, 0x50 for U+0400..U+040F, and 1 where
// pairs alternate with the capital on the even or the odd code point. For example, U+0100 is even
// in its range, so it becomes U+0101.
char32_t minuscola(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c >= 0x100 && c <= 0x137 && c % 2 == 0)
        return c + 1;
    if (c >= 0x139 && c <= 0x148 && c % 2 == 1)
        return c + 1;
    if (c >= 0x14A && c <= 0x177 && c % 2 == 0)
        return c + 1;
    if (c == 0x178)
        return 0xFF;
    if (c == 0x179 || c == 0x17B || c == 0x17D)
        return c + 1;
    // Latin Extended-B in pairs, Romanian's Ș and Ț with a comma below (U+0218, U+021A)
    // among them.
    if (((c >= 0x200 && c <= 0x21F) || (c >= 0x222 && c <= 0x233)) && c % 2 == 0)
        return c + 1;
    // Greek, with the accented capitals.
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return c + 0x25;
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return c + 0x3F;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    // Cyrillic in pairs: Ukrainian's Ґ among them.
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && c % 2 == 0)
        return c + 1;
    return c;
}

std::string chiave(std::string_view nome) {
    const std::string_view t = senzaSpaziAiLati(nome);
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        const CodePoint c = decode(t, i);
        // A byte that starts no valid sequence is copied alone and the scan moves on by one byte,
        // so any input, valid or not, has a key.
        if (c.length == 0) {
            out += t[i++];
            continue;
        }
        append(out, minuscola(c.value));
        i += c.length;
    }
    return out;
}

} // namespace testo
