#include "generator/generator.h"

#include "testo/numeri.h"

#include <utility>

namespace generator {

namespace {

std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint32_t rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

void fillState(std::array<std::uint32_t, 4>& s, std::uint64_t seed) {
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const std::uint64_t z = splitmix64(seed);
        s[i] = static_cast<std::uint32_t>(z);
        s[i + 1] = static_cast<std::uint32_t>(z >> 32);
    }
    // xoshiro never leaves the all-zero state; splitmix64 all but never gives it.
    if ((s[0] | s[1] | s[2] | s[3]) == 0) {
        s[0] = 1;
    }
}

} // namespace

UniformRandom::UniformRandom(std::uint64_t seed) {
    fillState(s_, seed);
}

float UniformRandom::next() {
    const std::uint32_t result = s_[0] + s_[3];
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    // 24 bits fill a float's mantissa exactly, so the largest value is 1 - 2^-24.
    return static_cast<float>(result >> 8) * 0x1.0p-24f;
}

void UniformRandom::reseed(int secondsSinceMidnight) {
    // The old state goes into the new one: reseeding twice within the same second
    // must not replay the exercise just shown.
    const std::uint64_t high = (std::uint64_t{s_[0]} << 32) | s_[1];
    const std::uint64_t low = (std::uint64_t{s_[2]} << 32) | s_[3];
    std::uint64_t key = high ^ (low * 0xD1342543DE82EF95ULL);
    key ^= std::uint64_t{static_cast<std::uint32_t>(secondsSinceMidnight)} * 0x9E3779B97F4A7C15ULL;
    fillState(s_, splitmix64(key));
}

int drawFrom1To(RandomSource& random, int n) {
    // In double the product of a 24-bit fraction and a small n is exact, so it
    // stays below n; in float r * n could round up to n for r close to 1.
    return static_cast<int>(static_cast<double>(random.next()) * n) + 1;
}

namespace {

constexpr std::array<int, 10> kTutteLeVarianti{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr std::array<int, 6> kVariantiPrimo{1, 3, 4, 5, 6, 10};
constexpr std::array<int, 5> kTuttiIModelli{1, 2, 3, 4, 5};
constexpr std::array<int, 1> kModelliPrimo{1};
constexpr std::array<int, 4> kModelliSecondo{1, 3, 4, 5};

} // namespace

Filtro filtro(Livello livello) {
    switch (livello) {
    case Livello::Primo:
        return {kVariantiPrimo, kModelliPrimo};
    case Livello::Secondo:
        return {kTutteLeVarianti, kModelliSecondo};
    case Livello::Terzo:
        break;
    }
    return {kTutteLeVarianti, kTuttiIModelli};
}

int drawAmong(RandomSource& random, std::span<const int> choices) {
    // One draw over the fitting choices rather than redrawing until one fits:
    // the same odds as a redraw (each fitting choice equally likely), a fixed
    // number of draws per exercise, and no endless loop on a stuck source.
    const int n = static_cast<int>(choices.size());
    return choices[static_cast<std::size_t>(drawFrom1To(random, n) - 1)];
}

Draws drawExercise(RandomSource& random, Livello livello) {
    const Filtro scelte = filtro(livello);
    Draws d;
    d.N1 = drawFrom1To(random, kNumeroMassimo);
    d.N2 = drawFrom1To(random, kNumeroMassimo);
    d.N3 = drawFrom1To(random, 3);
    d.N4 = drawFrom1To(random, 5);
    d.N5 = drawFrom1To(random, kNumeroMassimo);
    d.N6 = drawFrom1To(random, kNumeroMassimo);
    d.N8 = drawFrom1To(random, 5);
    // Drawn after N8 and never below it, so (N7-N8) is never negative.
    d.N7 = d.N8 + drawFrom1To(random, 5) - 1;

    d.variante = drawAmong(random, scelte.varianti);
    auto& op = d.op;
    switch (d.variante) {
    case 1:
        op[5] = '+';
        break;
    case 2:
        op[0] = '*';
        break;
    case 3:
        d.N1 = d.N3 * d.N2;
        break;
    case 4:
        d.N1 = d.N2 + d.N4;
        break;
    case 5:
        // N5 a multiple of N6: the division comes out whole.
        op[4] = '/';
        d.k = drawFrom1To(random, kQuozienteMassimo);
        d.N5 = d.k * d.N6;
        break;
    case 6:
        // N5-N6 gives back the N2 drawn above (at least 1); N2/N3 gives k.
        op[4] = '-';
        op[1] = '/';
        d.N5 = d.N2 + d.N6;
        d.k = drawFrom1To(random, kQuozienteMassimo);
        d.N2 = d.N3 * d.k;
        break;
    case 7:
        op[4] = '*';
        break;
    case 8:
        op[1] = '*';
        d.k = drawFrom1To(random, 7);
        if (d.k >= 3) {
            op[2] = '+';
        }
        break;
    case 9:
        // N2-N3 gives k, at least 1.
        op[3] = '*';
        op[1] = '-';
        op[2] = '+';
        d.k = drawFrom1To(random, 5);
        d.N2 = d.N3 + d.k;
        break;
    default:
        op[2] = '+';
        break;
    }

    d.modello = drawAmong(random, scelte.modelli);
    d.N9 = d.N1 + 1;
    return d;
}

std::string evaluatedText(const Draws& d) {
    // N2 op2 N3 op3 N4 op4 (N5 op5 N6)+(N7 op6 N8): the part all templates share.
    std::string chain;
    chain += testo::numero(d.N2);
    chain += d.op[1];
    chain += testo::numero(d.N3);
    chain += d.op[2];
    chain += testo::numero(d.N4);
    chain += d.op[3];
    chain += '(';
    chain += testo::numero(d.N5);
    chain += d.op[4];
    chain += testo::numero(d.N6);
    chain += ")+(";
    chain += testo::numero(d.N7);
    chain += d.op[5];
    chain += testo::numero(d.N8);
    chain += ')';

    std::string text;
    text.reserve(chain.size() + 12);
    text += testo::numero(d.N1);
    text += d.op[0];
    if (d.modello == 1) {
        text += chain;
    } else if (d.modello == 2) {
        text += "((";
        text += chain;
        text += ")+";
        text += testo::numero(d.N9);
        text += ')';
    } else {
        text += '(';
        text += chain;
        text += ')';
    }
    return text;
}

std::string multiplicationSigns(std::string_view TxtExpr) {
    std::string out(TxtExpr);
    for (char& c : out) {
        if (c == '*') {
            c = 'x';
        }
    }
    return out;
}

std::string divisionSigns(std::string_view txtfinal) {
    std::string out(txtfinal);
    for (char& c : out) {
        if (c == '/') {
            c = ':';
        }
    }
    return out;
}

std::string replaceBrackets(std::string_view text, char open, char close, int T) {
    std::string firstPass;
    firstPass.reserve(text.size());
    int counter = 0;
    for (const char c : text) {
        if (c == '(') {
            ++counter;
            firstPass += counter == 1 ? open : c;
        } else {
            firstPass += c;
        }
    }
    // The counter goes on from the opening brackets: T counts both kinds.
    std::string secondPass;
    secondPass.reserve(firstPass.size());
    for (const char c : firstPass) {
        if (c == ')') {
            ++counter;
            secondPass += counter == T ? close : c;
        } else {
            secondPass += c;
        }
    }
    return secondPass;
}

std::string curlyStep(std::string_view Txtfinale, int modello) {
    if (modello == 2) {
        return replaceBrackets(Txtfinale, '{', '}', 8);
    }
    return std::string(Txtfinale);
}

std::string squareStep(std::string_view txtfinale2, std::string_view Txtfinale, int modello) {
    if (modello >= 2) {
        return replaceBrackets(txtfinale2, '[', ']', 6);
    }
    return std::string(Txtfinale);
}

Exercise displayStages(std::string TxtExpr, int modello) {
    Exercise e;
    e.modello = modello;
    e.TxtExpr = std::move(TxtExpr);
    e.txtfinal = multiplicationSigns(e.TxtExpr);
    e.Txtfinale = divisionSigns(e.txtfinal);
    e.txtfinale2 = curlyStep(e.Txtfinale, modello);
    e.txtfinale2 = squareStep(e.txtfinale2, e.Txtfinale, modello);
    // Both branches of the square step leave `Label2` equal to `txtfinale2`.
    e.Label2 = e.txtfinale2;
    return e;
}

Exercise exerciseOf(const Draws& draws) {
    return displayStages(evaluatedText(draws), draws.modello);
}

Exercise makeExercise(RandomSource& random, int secondsSinceMidnight, Livello livello) {
    random.reseed(secondsSinceMidnight);
    return exerciseOf(drawExercise(random, livello));
}

} // namespace generator
