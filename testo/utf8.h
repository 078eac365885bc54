// UTF-8 as every layer of the game reads it: one decoder, checked as strictly as the
// standard asks (no overlong forms, no surrogates, nothing above U+10FFFF), so that the
// engine, the record files and the history agree on what a character is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace testo {

// One code point read from a text.
struct CodePoint {
    char32_t value = 0;     // the character; 0 when length is 0
    std::size_t length = 0; // bytes of its sequence; 0 when the bytes there are no UTF-8
    bool cutShort = false;  // length is 0 because the text ends inside a sequence that was
                            // valid so far (the first part of a longer text)
};

// The code point whose sequence starts at byte `pos` of `text` (pos < text.size()).
CodePoint decode(std::string_view text, std::size_t pos);

// The position after the character at `pos`: pos + its length, or pos + 1 past a byte
// that starts no valid sequence.
std::size_t next(std::string_view text, std::size_t pos);

// The length of the longest valid UTF-8 beginning of `text`; `restCutShort`, when given,
// tells whether what follows it is only a sequence that the text ends inside.
std::size_t validPrefix(std::string_view text, bool* restCutShort = nullptr);

// True when the whole text is well-formed UTF-8.
bool isValid(std::string_view text);

// Appends the UTF-8 sequence of `cp` (at most U+10FFFF, not a surrogate) to `out`.
void append(std::string& out, char32_t cp);

} // namespace testo
