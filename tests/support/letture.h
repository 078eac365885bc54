// The readings of a shown exercise, the right one and the wrong ones a child makes, worked
// out plainly in doubles by recursion: a check made apart from the engine's line-by-line
// working. Shared by the diagnosis tests and its benchmark.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

enum class Lettura {
    Giusta,
    SinistraADestra,
    PiuPrimaDelPer,
    PerPrimaDelDiviso,
    PiuPrimaDelMeno,
    SenzaParentesi
};

namespace lettura_dettaglio {

// The sign levels of a reading, loosest first. A run of a group is split at its loosest
// signs, each part is worked at the next level, and the parts are combined left to right; a
// single level is plain left to right.
inline std::vector<std::string_view> livelli(Lettura lettura) {
    switch (lettura) {
    case Lettura::SinistraADestra:
        return {"+-x:"};
    case Lettura::PiuPrimaDelPer:
        return {"x:", "+-"};
    case Lettura::PerPrimaDelDiviso:
        return {"+-", ":", "x"};
    case Lettura::PiuPrimaDelMeno:
        return {"-", "+", "x:"};
    default:
        return {"+-", "x:"};
    }
}

inline std::optional<double> applica(char segno, double a, double b) {
    switch (segno) {
    case '+':
        return a + b;
    case '-':
        return a - b;
    case 'x':
        return a * b;
    default:
        if (b == 0)
            return std::nullopt;
        return a / b;
    }
}

// The numbers [da, a) of a run and the signs between them (segni[i] follows numeri[i]),
// worked from level `livello` on.
inline std::optional<double> valuta(const std::vector<double>& numeri,
                                    const std::vector<char>& segni, std::size_t da, std::size_t a,
                                    const std::vector<std::string_view>& livelli,
                                    std::size_t livello) {
    if (livello == livelli.size())
        return da + 1 == a ? std::optional<double>(numeri[da]) : std::nullopt;
    std::optional<double> totale;
    char segno = 0;
    std::size_t inizio = da;
    for (std::size_t i = da; i < a; ++i) {
        const bool fine = i + 1 == a;
        if (!fine && livelli[livello].find(segni[i]) == std::string_view::npos)
            continue;
        const std::optional<double> parte =
            valuta(numeri, segni, inizio, i + 1, livelli, livello + 1);
        if (!parte)
            return std::nullopt;
        totale = totale ? applica(segno, *totale, *parte) : parte;
        if (!totale)
            return std::nullopt;
        if (!fine)
            segno = segni[i];
        inizio = i + 1;
    }
    return totale;
}

// Reads operands and signs up to a closing bracket or the end; an operand is a number, a
// number after "-", or a group.
struct Lettore {
    std::string_view testo;
    std::vector<std::string_view> livelli;
    std::size_t i = 0;

    std::optional<double> gruppo() {
        std::vector<double> numeri;
        std::vector<char> segni;
        for (;;) {
            if (i == testo.size())
                return std::nullopt;
            const char c = testo[i];
            if (c == '(' || c == '[' || c == '{') {
                ++i;
                const std::optional<double> dentro = gruppo();
                if (!dentro || i == testo.size() ||
                    std::string_view(")]}").find(testo[i]) == std::string_view::npos)
                    return std::nullopt;
                ++i;
                numeri.push_back(*dentro);
            } else {
                std::size_t fine = i + (c == '-' ? 1 : 0);
                while (fine < testo.size() &&
                       std::string_view("0123456789.").find(testo[fine]) != std::string_view::npos)
                    ++fine;
                double valore = 0;
                const auto [dove, ec] =
                    std::from_chars(testo.data() + i, testo.data() + fine, valore);
                if (ec != std::errc() || dove != testo.data() + fine)
                    return std::nullopt;
                numeri.push_back(valore);
                i = fine;
            }
            if (i == testo.size() ||
                std::string_view(")]}").find(testo[i]) != std::string_view::npos)
                break;
            if (std::string_view("+-x:").find(testo[i]) == std::string_view::npos)
                return std::nullopt;
            segni.push_back(testo[i++]);
        }
        return valuta(numeri, segni, 0, numeri.size(), livelli, 0);
    }
};

} // namespace lettura_dettaglio

// The value of a shown exercise (signs + - x :, any brackets, no blanks) read as `lettura`
// reads it; none for a text it cannot read or a division by zero.
inline std::optional<double> valoreLetto(std::string_view esercizio, Lettura lettura) {
    std::string testo(esercizio);
    if (lettura == Lettura::SenzaParentesi) {
        std::erase_if(testo, [](char c) {
            return std::string_view("()[]{}").find(c) != std::string_view::npos;
        });
        lettura = Lettura::Giusta;
    }
    lettura_dettaglio::Lettore lettore{testo, lettura_dettaglio::livelli(lettura)};
    const std::optional<double> valore = lettore.gruppo();
    if (lettore.i != testo.size())
        return std::nullopt;
    return valore;
}

// The whole number a value is, allowing for the rounding of doubles; none for another value.
inline std::optional<long long> intero(std::optional<double> valore) {
    if (!valore || !std::isfinite(*valore) || std::abs(*valore) > 1e15)
        return std::nullopt;
    const double vicino = std::round(*valore);
    if (std::abs(*valore - vicino) > 1e-9)
        return std::nullopt;
    return static_cast<long long>(vicino);
}

} // namespace support
