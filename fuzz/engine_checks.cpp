#include "fuzz/engine_checks.h"

#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace enginecheck {
namespace {

// From 10^15 on the engine writes numbers in scientific notation, rounded to 15 digits.
constexpr std::int64_t kFixedLimit = 1'000'000'000'000'000;
// Beyond these the exact evaluation (which rescans from the start after every step,
// as the engine's rules are written) would cost too much; such texts get no expectation.
constexpr std::size_t kMaxExactFlatLength = 1024;
constexpr int kMaxExactDepth = 500;

bool digitChar(char c) {
    return c >= '0' && c <= '9';
}

bool isKept(char c) {
    return digitChar(c) || c == '.' || c == '+' || c == '-' || c == '*' || c == '/' || c == '(' ||
           c == ')';
}

bool oneOf(std::string_view text, std::initializer_list<std::string_view> candidates) {
    for (std::string_view c : candidates) {
        if (text == c)
            return true;
    }
    return false;
}

// A text for a failure report: bytes outside printable ASCII escaped, long texts cut.
std::string shown(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    const std::size_t limit = 300;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    out += '"';
    if (text.size() > limit)
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// The UTF-8 sequence of the code point that starts at text[i], or U+FFFD when the bytes
// there are not one (cut, overlong, a surrogate, beyond U+10FFFF).
std::string shownCharacter(std::string_view text, std::size_t i) {
    static const std::string kReplacement = "\xEF\xBF\xBD";
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return std::string(1, text[i]);
    std::size_t length = 0;
    char32_t smallest = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        smallest = 0x80;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        smallest = 0x800;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        smallest = 0x10000;
        cp = lead & 0x07;
    } else {
        return kReplacement;
    }
    if (text.size() - i < length)
        return kReplacement;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < smallest || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return kReplacement;
    return std::string(text.substr(i, length));
}

// True for the texts Eval gives a value for: a number, then any count of pairs of a
// sign and a number; a number is an optional "-" and then digits with at most one
// point among or after them, or a point and digits.
bool isValueText(std::string_view text) {
    std::size_t i = 0;
    const auto number = [&] {
        if (i < text.size() && text[i] == '-')
            ++i;
        std::size_t digits = 0;
        while (i < text.size() && digitChar(text[i])) {
            ++i;
            ++digits;
        }
        if (i < text.size() && text[i] == '.') {
            ++i;
            while (i < text.size() && digitChar(text[i])) {
                ++i;
                ++digits;
            }
        }
        return digits > 0;
    };
    if (!number())
        return false;
    while (i < text.size()) {
        if (!oneOf(text.substr(i, 1), {"+", "-", "*", "/"}))
            return false;
        ++i;
        if (!number())
            return false;
    }
    return true;
}

// ---- Exact evaluation ---------------------------------------------------------

// What one level of brackets comes to.
struct Outcome {
    enum class Kind {
        Unknown, // beyond what the exact evaluation can state
        Plain,   // `text` exactly: a number or the empty text
        Message, // `text` exactly, a message
        Big,     // a computed `value` of 10^15 or more: scientific notation
    };
    Kind kind = Kind::Unknown;
    std::string text;
    std::int64_t value = 0;
};

Outcome plain(std::string text) {
    return {Outcome::Kind::Plain, std::move(text), 0};
}
Outcome messageOutcome(std::string_view text) {
    return {Outcome::Kind::Message, std::string(text), 0};
}
Outcome unknown() {
    return {};
}

// A token of a flat text: as written, or the result of an operation.
struct Token {
    std::string text;
    bool computed = false;
    std::int64_t value = 0;
};

bool isWrittenWhole(std::string_view text) {
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!digitChar(text[i]))
            return false;
    }
    return true;
}

bool isWhole(const Token& t) {
    return t.computed || isWrittenWhole(t.text);
}

bool isSign(const Token& t) {
    return !t.computed && oneOf(t.text, {"+", "-", "*"});
}

// The value of an operand, when it is exact below 10^15.
std::optional<std::int64_t> operandValue(const Token& t) {
    if (t.computed) {
        if (t.value <= -kFixedLimit || t.value >= kFixedLimit)
            return std::nullopt;
        return t.value;
    }
    std::string_view digits = t.text;
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative)
        digits.remove_prefix(1);
    while (digits.size() > 1 && digits[0] == '0')
        digits.remove_prefix(1);
    if (digits.size() > 15)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return negative ? -value : value;
}

std::string decimal(std::int64_t value) {
    if (value == 0)
        return "0";
    const bool negative = value < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits;
    for (; magnitude > 0; magnitude /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    return negative ? "-" + digits : digits;
}

// A bracket-free text of digits, "+", "-" and "*", evaluated step by step as the
// engine's rules describe them: tokens, minus merging (rescanning from the start after
// each merge), the two checks, products and then sums, each rescanning from the start
// after every operation.
Outcome evalFlat(std::string_view flat) {
    if (flat.size() > kMaxExactFlatLength)
        return unknown();
    std::vector<Token> tokens(1); // position 0: the empty text, never a number
    bool startNew = true;
    for (char c : flat) {
        if (c == '+' || c == '-' || c == '*') {
            tokens.push_back({std::string(1, c)});
            startNew = true;
        } else {
            if (startNew)
                tokens.emplace_back();
            tokens.back().text += c;
            startNew = false;
        }
    }
    if (tokens.size() == 1)
        return plain("");

    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t j = 1; j + 1 < tokens.size(); ++j) {
            if (tokens[j].text == "-" && !isWhole(tokens[j - 1])) {
                tokens[j].text += tokens[j + 1].text;
                tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(j) + 1);
                merged = true;
                break;
            }
        }
    }

    if (!isWhole(tokens[1]) || !isWhole(tokens.back()))
        return messageOutcome(engine::kSegnoNonSeguito);
    for (std::size_t j = 2; j < tokens.size(); ++j) {
        if (isSign(tokens[j]) && isSign(tokens[j - 1]))
            return messageOutcome(engine::kDueSegni);
    }

    bool exact = true;
    const auto reduceSigns = [&](std::initializer_list<std::string_view> ops) {
        for (bool again = true; again && exact;) {
            again = false;
            for (std::size_t k = 3; k < tokens.size(); ++k) {
                const Token& op = tokens[k - 1];
                if (!isWhole(tokens[k - 2]) || op.computed || !oneOf(op.text, ops) ||
                    !isWhole(tokens[k]))
                    continue;
                const auto left = operandValue(tokens[k - 2]);
                const auto right = operandValue(tokens[k]);
                std::int64_t value = 0;
                bool overflow = true;
                if (left && right) {
                    if (op.text == "*")
                        overflow = __builtin_mul_overflow(*left, *right, &value);
                    else if (op.text == "+")
                        overflow = __builtin_add_overflow(*left, *right, &value);
                    else
                        overflow = __builtin_sub_overflow(*left, *right, &value);
                }
                if (overflow) {
                    exact = false;
                    return;
                }
                tokens[k - 2] = Token{{}, true, value};
                tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k) - 1,
                             tokens.begin() + static_cast<std::ptrdiff_t>(k) + 1);
                again = true;
                break;
            }
        }
    };
    reduceSigns({"*"});
    reduceSigns({"+", "-"});
    if (!exact)
        return unknown();
    if (tokens.size() != 2)
        return messageOutcome(engine::kOperazioneNonValida);

    const Token& result = tokens[1];
    if (!result.computed)
        return plain(result.text); // a single number comes back as written
    if (result.value > -kFixedLimit && result.value < kFixedLimit)
        return plain(decimal(result.value));
    // One operation on exact operands: the double result is the exact value rounded once.
    return {Outcome::Kind::Big, {}, result.value};
}

// A balanced text of digits, "+", "-", "*" and brackets: each outermost group is
// evaluated and its text spliced in as it is, then the flat text is evaluated.
Outcome evalLevel(std::string_view text, int depth) {
    if (depth > kMaxExactDepth)
        return unknown();
    std::string flat;
    bool letter = false;
    bool lost = false;
    int open = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') {
            if (open++ == 0)
                start = i;
        } else if (c == ')') {
            if (--open == 0 && !letter) {
                const Outcome inner = evalLevel(text.substr(start + 1, i - start - 1), depth + 1);
                if (inner.kind == Outcome::Kind::Plain)
                    flat += inner.text;
                else if (inner.kind == Outcome::Kind::Unknown)
                    lost = true;
                else
                    letter = true;
            }
        } else if (open == 0) {
            flat += c;
        }
    }
    // A message, or a number in scientific notation, spliced into the text puts an "E"
    // there: the first character Eval does not accept. Every text a lost group could
    // have given has its "E", if any, there too, so the "E" decides.
    if (letter)
        return messageOutcome(std::string(engine::kSegnoSconosciuto) + "E)");
    if (lost)
        return unknown();
    return evalFlat(flat);
}

std::optional<Expectation> expectationOf(const Outcome& outcome) {
    switch (outcome.kind) {
    case Outcome::Kind::Plain:
    case Outcome::Kind::Message:
        return Expectation{Expectation::Kind::Text, outcome.text, 0};
    case Outcome::Kind::Big:
        return Expectation{Expectation::Kind::Scientific, {}, outcome.value};
    case Outcome::Kind::Unknown:
        break;
    }
    return std::nullopt;
}

// "" when `result` is what `expected` says, else why not.
std::string compare(const Expectation& expected, const std::string& result) {
    if (expected.kind == Expectation::Kind::Text) {
        if (result == expected.text)
            return {};
        return "exact evaluation gives " + shown(expected.text) + ", the engine " + shown(result);
    }
    const double value = static_cast<double>(expected.value);
    if (engine::isNumber(result) && result.find('E') != std::string::npos &&
        std::abs(engine::readNumber(result) - value) <= 1e-14 * std::abs(value))
        return {};
    return "exact evaluation gives " + decimal(expected.value) +
           " (scientific notation), the engine " + shown(result);
}

// "" when `result` is a number text in the engine's form, or `asWritten` itself.
std::string numberForm(const std::string& result, std::string_view asWritten) {
    if (result == asWritten)
        return {};
    const std::string canonical = engine::numberText(engine::readNumber(result));
    if (canonical == result)
        return {};
    return "the number " + shown(result) + " is not in the engine's form " + shown(canonical);
}

void note(std::string& problems, std::string_view what, std::string_view input) {
    if (what.empty())
        return;
    problems += what;
    problems += " (input ";
    problems += shown(input);
    problems += ")\n";
}

} // namespace

Engine realEngine() {
    return {&engine::risolvi, &engine::Eval};
}

std::optional<Expectation> exactEval(std::string_view text) {
    for (char c : text) {
        if (!digitChar(c) && c != '+' && c != '-' && c != '*')
            return std::nullopt;
    }
    return expectationOf(evalFlat(text));
}

std::optional<Expectation> exactRisolvi(std::string_view expr) {
    std::string filtered;
    for (char c : expr) {
        if (isKept(c))
            filtered += c;
    }
    if (filtered.find_first_of("./") != std::string::npos)
        return std::nullopt;
    if (filtered.size() > engine::kMaxExprLength)
        return Expectation{Expectation::Kind::Text, std::string(engine::kEspressioneTroppoLunga),
                           0};
    int depth = 0;
    for (char c : filtered) {
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth < 0)
            return Expectation{Expectation::Kind::Text, std::string(engine::kParentesiChiusa), 0};
    }
    if (depth != 0)
        return Expectation{Expectation::Kind::Text, std::string(engine::kParentesiNonBilanciate),
                           0};
    return expectationOf(evalLevel(filtered, 0));
}

std::string checkEval(std::string_view text, const Engine& engine, Stats* stats) {
    std::string problems;
    const std::string result = engine.Eval(text);
    if (stats) {
        ++stats->texts;
        stats->values += engine::isNumber(result) ? 1 : 0;
    }

    const std::size_t bad = text.find_first_not_of("0123456789.+-*/");
    if (bad != std::string_view::npos) {
        const std::string expected =
            text[bad] == '(' || text[bad] == ')'
                ? std::string(engine::kParentesiNonFiltrate)
                : std::string(engine::kSegnoSconosciuto) + shownCharacter(text, bad) + ")";
        if (result != expected)
            note(problems,
                 "Eval: the first character it does not accept gives " + shown(expected) +
                     ", the engine " + shown(result),
                 text);
        return problems;
    }
    if (text.empty()) {
        if (!result.empty())
            note(problems, "Eval of the empty text is " + shown(result), text);
        return problems;
    }

    const bool valueText = isValueText(text);
    if (engine::isNumber(text) && result != text)
        note(problems, "Eval: a single number comes back as " + shown(result), text);
    if (engine::isNumber(result)) {
        if (!valueText)
            note(problems, "Eval: a value " + shown(result) + " for a malformed text", text);
        note(problems, numberForm(result, text), text);
    } else if (result == engine::kDivisionePerZero) {
        if (text.find('/') == std::string_view::npos)
            note(problems, "Eval: a division by zero without a division", text);
    } else if (result == engine::kNumeroTroppoGrande) {
        // Beyond the range of a double (about 1.8E+308) only with 309 digits or more.
        if (std::count_if(text.begin(), text.end(), digitChar) < 309)
            note(problems, "Eval: too big a number from a short text", text);
    } else if (valueText) {
        note(problems, "Eval: no value for a well-formed text but " + shown(result), text);
    } else if (!oneOf(result, {engine::kSegnoNonSeguito, engine::kDueSegni,
                               engine::kOperazioneNonValida})) {
        note(problems, "Eval: a malformed text gives " + shown(result), text);
    }
    if (const auto expected = exactEval(text)) {
        if (stats)
            ++stats->exact;
        note(problems, compare(*expected, result), text);
    }
    return problems;
}

std::string checkRisolvi(std::string_view expr, const Engine& engine, Stats* stats) {
    std::string problems;
    const std::string result = engine.risolvi(expr);
    if (stats) {
        ++stats->texts;
        stats->values += engine::isNumber(result) ? 1 : 0;
    }

    std::string filtered;
    for (char c : expr) {
        if (isKept(c))
            filtered += c;
    }
    // The bracket messages come before anything is evaluated.
    std::string early;
    if (filtered.size() > engine::kMaxExprLength) {
        early = engine::kEspressioneTroppoLunga;
    } else {
        int depth = 0;
        for (char c : filtered) {
            if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth < 0) {
                early = engine::kParentesiChiusa;
                break;
            }
        }
        if (early.empty() && depth != 0)
            early = engine::kParentesiNonBilanciate;
    }
    if (!early.empty()) {
        if (result != early)
            note(problems, "risolvi: expected " + shown(early) + ", the engine " + shown(result),
                 expr);
        return problems;
    }

    // The value is Eval of the text with each outermost group replaced by its own value.
    std::string flat;
    int open = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < filtered.size(); ++i) {
        const char c = filtered[i];
        if (c == '(') {
            if (open++ == 0)
                start = i;
        } else if (c == ')') {
            if (--open == 0)
                flat += engine.risolvi(std::string_view(filtered).substr(start + 1, i - start - 1));
        } else if (open == 0) {
            flat += c;
        }
    }
    const std::string fromFlat = engine.Eval(flat);
    if (result != fromFlat)
        note(problems,
             "risolvi gives " + shown(result) + " but Eval of the spliced text " + shown(flat) +
                 " gives " + shown(fromFlat),
             expr);
    if (const std::string inner = checkEval(flat, engine); !inner.empty())
        note(problems, "in the spliced text: " + inner, expr);
    if (filtered.size() != expr.size() && engine.risolvi(filtered) != result)
        note(problems, "risolvi of the kept characters " + shown(filtered) + " differs", expr);

    if (flat.empty() != result.empty())
        note(problems, "risolvi gives " + shown(result) + " for the spliced text " + shown(flat),
             expr);
    if (engine::isNumber(result)) {
        note(problems, numberForm(result, flat), expr);
    } else if (result.rfind(engine::kSegnoSconosciuto, 0) == 0) {
        // Only a group's message or scientific value can put a letter into the text.
        if (result != std::string(engine::kSegnoSconosciuto) + "E)")
            note(problems, "risolvi: unexpected " + shown(result), expr);
    } else if (!result.empty() &&
               !oneOf(result,
                      {engine::kSegnoNonSeguito, engine::kDueSegni, engine::kOperazioneNonValida,
                       engine::kDivisionePerZero, engine::kNumeroTroppoGrande})) {
        note(problems, "risolvi: unexpected " + shown(result), expr);
    }

    if (const auto expected = exactRisolvi(expr)) {
        if (stats)
            ++stats->exact;
        note(problems, compare(*expected, result), expr);
    }
    if (engine.risolvi(expr) != result)
        note(problems, "risolvi gives another result when called again", expr);
    return problems;
}

} // namespace enginecheck
