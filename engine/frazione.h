// Exact fractions of 64-bit integers, shared by the parts of the engine that must compare
// values exactly (the mistake diagnosis, the check of a line of working). Internal to the
// engine: no public header includes it.
//
// An overflow or a division by zero gives no value, so that a caller never compares a
// rounded or wrapped number.
#pragma once

#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>

namespace engine {

// Wide enough for the product of any two 64-bit integers: fractions compare exactly.
__extension__ typedef __int128 Largo;

inline constexpr std::int64_t kMinimo = std::numeric_limits<std::int64_t>::min();

// A fraction in lowest terms with a positive denominator. Its numerator is never the least
// 64-bit integer, so negating it cannot overflow.
struct Frazione {
    std::int64_t num = 0;
    std::int64_t den = 1;

    bool operator==(const Frazione&) const = default;
    // True for a whole number.
    bool intera() const { return den == 1; }
};

// num/den in lowest terms; none for a zero denominator or a least 64-bit integer.
inline std::optional<Frazione> frazione(std::int64_t num, std::int64_t den) {
    if (den == 0 || num == kMinimo || den == kMinimo)
        return std::nullopt;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const std::int64_t g = std::gcd(num, den); // at least 1: den is not 0
    return Frazione{num / g, den / g};
}

// a < b, exactly.
inline bool minore(Frazione a, Frazione b) {
    return Largo{a.num} * b.den < Largo{b.num} * a.den;
}

// a + b; none when it does not fit.
inline std::optional<Frazione> somma(Frazione a, Frazione b) {
    std::int64_t n = 0;
    if (a.intera() && b.intera()) {
        if (__builtin_add_overflow(a.num, b.num, &n))
            return std::nullopt;
        return frazione(n, 1);
    }
    const std::int64_t g = std::gcd(a.den, b.den);
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t d = 0;
    if (__builtin_mul_overflow(a.num, b.den / g, &x) ||
        __builtin_mul_overflow(b.num, a.den / g, &y) || __builtin_add_overflow(x, y, &n) ||
        __builtin_mul_overflow(a.den / g, b.den, &d))
        return std::nullopt;
    return frazione(n, d);
}

// a x b; none when it does not fit.
inline std::optional<Frazione> prodotto(Frazione a, Frazione b) {
    // Cross-reduced first, so that only a product that does not fit overflows.
    const std::int64_t g1 = std::gcd(a.num, b.den);
    const std::int64_t g2 = std::gcd(b.num, a.den);
    std::int64_t n = 0;
    std::int64_t d = 0;
    if (__builtin_mul_overflow(a.num / g1, b.num / g2, &n) ||
        __builtin_mul_overflow(a.den / g2, b.den / g1, &d))
        return std::nullopt;
    return frazione(n, d);
}

// a `segno` b for a shown or computed sign; none for a division by zero or an overflow.
inline std::optional<Frazione> applica(char segno, Frazione a, Frazione b) {
    switch (segno) {
    case '+':
        return somma(a, b);
    case '-':
        return somma(a, {-b.num, b.den});
    case 'x':
    case '*':
        return prodotto(a, b);
    default: // ':' or '/'
        if (b.num == 0)
            return std::nullopt;
        return prodotto(a, b.num < 0 ? Frazione{-b.den, -b.num} : Frazione{b.den, b.num});
    }
}

} // namespace engine
