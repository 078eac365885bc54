// Checks that hold for every text the expression engine is given, shared by the
// fuzzer and by the test that replays its corpus and regressions.
//
// Three kinds of check: the result has one of the shapes the engine can give (a
// number text in the engine's own form, a message, or nothing); the bracket
// resolver agrees with itself (filtering, splicing group results, repeating a
// call); and a text of whole numbers, "+", "-", "*" and brackets gives the value
// of an exact integer evaluation that follows the engine's splicing rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace enginecheck {

// The two engine entry points under test; a test may pass a broken pair to see the checks fail.
struct Engine {
    std::string (*risolvi)(std::string_view);
    std::string (*Eval)(std::string_view);
};

// engine::risolvi and engine::Eval.
Engine realEngine();

// What the exact evaluation says about a text.
struct Expectation {
    enum class Kind {
        Text,       // the result is exactly `text`
        Scientific, // a number in scientific notation, `value` rounded to 15 digits
    };
    Kind kind = Kind::Text;
    std::string text;
    std::int64_t value = 0;

    bool operator==(const Expectation&) const = default;
};

// The exact result of risolvi for a text whose kept characters are digits, "+", "-",
// "*" and brackets; nothing when the text lies outside that grammar or a value reaches
// 10^15 where the double arithmetic of the engine would round it.
std::optional<Expectation> exactRisolvi(std::string_view expr);

// The same for Eval on a text made only of digits, "+", "-" and "*".
std::optional<Expectation> exactEval(std::string_view text);

// How many texts the checks saw and how many of them the exact evaluation decided.
struct Stats {
    std::uint64_t texts = 0;
    std::uint64_t exact = 0;  // an exact expectation was compared
    std::uint64_t values = 0; // the result was a number
};

// Every check on risolvi(expr); "" when all hold, else what failed.
std::string checkRisolvi(std::string_view expr, const Engine& engine, Stats* stats = nullptr);

// Every check on Eval(text); "" when all hold, else what failed.
std::string checkEval(std::string_view text, const Engine& engine, Stats* stats = nullptr);

} // namespace enginecheck
