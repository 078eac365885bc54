#include "engine/engine.h"

#include "engine/forma.h"
#include "testo/utf8.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace engine {
namespace {

bool isSignChar(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/';
}

// The sign tokens, in the order the sign check asks for them.
bool isSignToken(std::string_view t) {
    return IsIn(t, {"-", "+", "/", "*"});
}

// One code point starting at text[i], as UTF-8; U+FFFD when the bytes there are not
// valid UTF-8 (overlong forms, surrogates and values past U+10FFFF included).
std::string_view codePointAt(std::string_view text, std::size_t i) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    const testo::CodePoint c = testo::decode(text, i);
    return c.length == 0 ? kReplacement : text.substr(i, c.length);
}

// Reads a decimal text that std::from_chars understands: "5.", ".5", "-.5" and
// "1.5E+15" as they are, but no leading "+". Out of
// range values are settled by the C library in the "C" locale, so that an overflow
// gives an infinity and an underflow gives (signed) zero or a denormal.
double readDecimal(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size())
        return value;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, cLocale);
}

using Tokens = std::vector<std::string>;

// Reduces, left to right, every triple number-op-number whose op `matches`. A result
// can only start a new triple with what follows it, so one pass that keeps the reduced
// tokens as a stack at the front of the list gives the same tokens as rescanning from
// the start after each reduction.
template <typename Matches>
std::optional<std::string_view> reduce(Tokens& tokens, Matches matches, bool multiplicative) {
    std::size_t n = 0; // tokens[0, n) is the stack
    for (std::size_t read = 0; read < tokens.size(); ++read) {
        if (read != n)
            tokens[n] = std::move(tokens[read]);
        ++n;
        if (n < 3 || !isNumber(tokens[n - 1]) || !matches(tokens[n - 2]) ||
            !isNumber(tokens[n - 3]))
            continue;
        const double left = readNumber(tokens[n - 3]);
        const double right = readNumber(tokens[n - 1]);
        if (!std::isfinite(left) || !std::isfinite(right))
            return kNumeroTroppoGrande;
        double value = 0;
        if (multiplicative) {
            if (tokens[n - 2] == "/") {
                if (right == 0)
                    return kDivisionePerZero;
                value = left / right;
            } else {
                value = left * right;
            }
        } else {
            value = tokens[n - 2] == "+" ? left + right : left - right;
        }
        if (!std::isfinite(value))
            return kNumeroTroppoGrande;
        n -= 2;
        tokens[n - 1] = numberText(value);
    }
    tokens.resize(n);
    return std::nullopt;
}

constexpr std::array<bool, 256> makeKeptTable() {
    std::array<bool, 256> kept{};
    for (unsigned char c : std::string_view("0.123456789+-*/()"))
        kept[c] = true;
    return kept;
}
constexpr std::array<bool, 256> kKept = makeKeptTable();

} // namespace

bool IsIn(std::string_view cercato, std::initializer_list<std::string_view> candidati) {
    for (std::string_view candidato : candidati) {
        if (candidato == cercato)
            return true;
    }
    return false;
}

bool isNumber(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-')
        ++i;
    std::size_t intDigits = 0;
    while (i < t.size() && cifra(t[i])) {
        ++i;
        ++intDigits;
    }
    std::size_t fracDigits = 0;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && cifra(t[i])) {
            ++i;
            ++fracDigits;
        }
    }
    if (intDigits == 0 && fracDigits == 0)
        return false;
    if (i < t.size() && t[i] == 'E') {
        ++i;
        if (i >= t.size() || (t[i] != '+' && t[i] != '-'))
            return false;
        ++i;
        std::size_t expDigits = 0;
        while (i < t.size() && cifra(t[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == t.size();
}

double readNumber(std::string_view token) {
    return readDecimal(token);
}

std::string numberText(double value) {
    if (value == 0)
        return "0"; // also for -0
    std::array<char, 64> buf{};
    if (std::abs(value) < 1e15 && value == std::trunc(value)) {
        const auto [end, ec] =
            std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<std::int64_t>(value));
        return std::string(buf.data(), end);
    }
    const auto [end, ec] =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general, 15);
    if (ec != std::errc())
        return {};
    std::string text(buf.data(), end);
    for (char& c : text) {
        if (c == 'e')
            c = 'E';
    }
    return text;
}

double leadingNumber(std::string_view text) {
    std::string number;
    enum class State { Start, Mantissa, Exponent } state = State::Start;
    bool point = false;
    bool mantissaDigits = false;
    std::size_t exponentMark = std::string::npos;
    bool exponentDigits = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n')
            continue;
        if (state == State::Start && (c == '+' || c == '-')) {
            if (c == '-')
                number += c;
            state = State::Mantissa;
        } else if (state != State::Exponent && cifra(c)) {
            number += c;
            mantissaDigits = true;
            state = State::Mantissa;
        } else if (state != State::Exponent && c == '.' && !point) {
            number += c;
            point = true;
            state = State::Mantissa;
        } else if (state != State::Exponent && (c == 'E' || c == 'e') && mantissaDigits) {
            exponentMark = number.size();
            number += 'e';
            state = State::Exponent;
        } else if (state == State::Exponent && (c == '+' || c == '-') &&
                   number.size() == exponentMark + 1) {
            number += c;
        } else if (state == State::Exponent && cifra(c)) {
            number += c;
            exponentDigits = true;
        } else {
            break;
        }
    }
    if (!mantissaDigits)
        return 0;
    if (exponentMark != std::string::npos && !exponentDigits)
        number.resize(exponentMark);
    return readDecimal(number);
}

std::string Eval(std::string_view Testo) {
    // 1. Tokenising: signs stand alone, runs of digits and points form one token.
    // The list is kept per thread so that its storage is reused from call to call.
    thread_local Tokens tokens;
    tokens.clear();
    bool startNew = true;
    for (std::size_t i = 0; i < Testo.size(); ++i) {
        const char c = Testo[i];
        if (isSignChar(c)) {
            tokens.emplace_back(1, c);
            startNew = true;
        } else if (c == '(' || c == ')') {
            return std::string(kParentesiNonFiltrate);
        } else if (cifra(c) || c == '.') {
            if (startNew)
                tokens.emplace_back();
            tokens.back() += c;
            startNew = false;
        } else {
            std::string message(kSegnoSconosciuto);
            message += codePointAt(Testo, i);
            message += ')';
            return message;
        }
    }

    // 2. Empty text.
    if (tokens.empty())
        return {};

    // 3. Minus merging: a "-" that does not follow a number becomes the prefix of
    // whatever token follows it. The leftmost candidate always merges first, and a merge
    // changes nothing to its left, so one left-to-right pass is enough.
    {
        std::size_t n = 0;
        for (std::size_t j = 0; j < tokens.size(); ++j) {
            const bool afterNumber = n > 0 && isNumber(tokens[n - 1]);
            if (tokens[j] == "-" && !afterNumber && j + 1 < tokens.size()) {
                tokens[n] = "-" + tokens[j + 1];
                ++j;
            } else if (j != n) {
                tokens[n] = std::move(tokens[j]);
            }
            ++n;
        }
        tokens.resize(n);
    }

    // 4. Both ends must be numbers.
    if (!isNumber(tokens.front()) || !isNumber(tokens.back()))
        return std::string(kSegnoNonSeguito);

    // 5. No two signs in a row.
    for (std::size_t j = 1; j < tokens.size(); ++j) {
        if (isSignToken(tokens[j]) && isSignToken(tokens[j - 1]))
            return std::string(kDueSegni);
    }

    // 6. and 7. Products and quotients first, then sums and differences, each leftmost first.
    if (auto error = reduce(
            tokens,
            [](std::string_view t) {
                return IsIn(t, {"/", "*"});
            },
            true))
        return std::string(*error);
    if (auto error = reduce(
            tokens,
            [](std::string_view t) {
                return IsIn(t, {"+", "-"});
            },
            false))
        return std::string(*error);

    // 8. Exactly one token must be left.
    if (tokens.size() != 1)
        return std::string(kOperazioneNonValida);
    return std::move(tokens.front());
}

std::string risolvi(std::string_view Expr) {
    // 1. Filter.
    thread_local std::string filtered;
    filtered.clear();
    for (char c : Expr) {
        if (kKept[static_cast<unsigned char>(c)])
            filtered += c;
    }
    if (filtered.size() > kMaxExprLength)
        return std::string(kEspressioneTroppoLunga);

    // 2. Bracket scan: both messages come before anything is evaluated.
    int depth = 0;
    for (char c : filtered) {
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0)
                return std::string(kParentesiChiusa);
        }
    }
    if (depth != 0)
        return std::string(kParentesiNonBilanciate);

    // 3.-5. Each group is replaced by the text of its value, innermost first, spliced in
    // exactly as it comes back. One buffer per open bracket keeps the text of the level
    // being built, so nesting depth costs heap, not stack.
    thread_local std::vector<std::string> levels;
    std::size_t level = 0;
    if (levels.empty())
        levels.emplace_back();
    levels[0].clear();
    for (char c : filtered) {
        if (c == '(') {
            if (++level == levels.size())
                levels.emplace_back();
            levels[level].clear();
        } else if (c == ')') {
            levels[level - 1] += Eval(levels[level]);
            --level;
        } else {
            levels[level] += c;
        }
    }
    return Eval(levels[0]);
}

} // namespace engine
