// Whole numbers as text, the same under every locale: the game runs under Italian ones, where
// the C library's formatting would group the thousands or write a comma.
#pragma once

#include <charconv>
#include <string>

namespace testo {

// `n` in decimal digits, with a "-" when negative.
inline std::string numero(long long n) {
    char buffer[24]; // every 64-bit integer fits
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    return std::string(buffer, end);
}

} // namespace testo
