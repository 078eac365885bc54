// The fuzzer's seed corpus and the inputs it once failed on, replayed through the same
// checks in the ordinary suite; and the checks themselves, held against known answers
// and against engines with a planted fault.
#include "engine/engine.h"
#include "fuzz/engine_checks.h"
#include "support/files.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

// How gtest shows an expectation, found by argument-dependent lookup.
namespace enginecheck {
// Text expectations print their string in quotes; any other kind prints "scientific" followed by
// its value through std::to_string, so a failed comparison shows which kind differed.
void PrintTo(const Expectation& e, std::ostream* os) {
    *os << (e.kind == Expectation::Kind::Text ? "text \"" + e.text + "\""
                                              : "scientific " + std::to_string(e.value));
}
} // namespace enginecheck

namespace {

namespace fs = std::filesystem;
using enginecheck::Expectation;

// Returns the file's bytes unchanged, so a corpus input reaches the checks exactly as the fuzzer
// stored it.
std::string bytesOf(const fs::path& file) {
    return support::readFile(file);
}

// Only regular files are kept, and the list is sorted so the inputs run and appear in traces in
// the same order every time, whatever order the directory walk gives.
std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// An empty string from a check means it passed; any other text is its report of what went wrong.
TEST(EngineCorpus, EveryKeptInputPassesEveryCheck) {
    const enginecheck::Engine engine = enginecheck::realEngine();
    for (const char* folder : {"corpus", "regressions"}) {
        const std::vector<fs::path> files = filesIn(fs::path(QUORVANI_FUZZ_DIR) / folder);
        // Without this, a wrong folder path would leave the loop with nothing to check and the
        // test would pass.
        ASSERT_FALSE(files.empty()) << "no inputs in fuzz/" << folder;
        for (const fs::path& file : files) {
            SCOPED_TRACE(std::string(folder) + "/" + file.filename().string());
            const std::string input = bytesOf(file);
            EXPECT_EQ(enginecheck::checkRisolvi(input, engine), "");
            EXPECT_EQ(enginecheck::checkEval(input, engine), "");
        }
    }
}

// An empty `expected` means the exact evaluation declines the input rather than giving an answer.
struct ExactRow {
    const char* name;
    std::string input;
    std::optional<Expectation> expected;
};

// Builds a Text expectation; the numeric value is unused for this kind and is set to 0.
Expectation text(std::string_view t) {
    return {Expectation::Kind::Text, std::string(t), 0};
}

// The unknown-sign message followed by "E)": the answer expected both for a scientific result and
// for a message that arises inside a group.
const std::string kLetterE = std::string(engine::kSegnoSconosciuto) + "E)";

// The exact evaluation must itself follow the documented behaviour, or it would
// approve an engine that errs the same way.
TEST(EngineCorpus, ExactEvaluationGivesTheDocumentedAnswers) {
    // Groups join their neighbours as text rather than multiplying: "2(3+4)" gives 7 beside 2, so
    // "27", and "(2-7)5" gives "-55".
    const ExactRow rows[] = {
        {"window's first text", "50*(85-(3*5)-(2+(2+1)))", text("3250")},
        {"nested sums", "7+((3+2+4+(5+9)+(6-2))+8)", text("42")},
        {"minus before a sign", "5*--3", text(engine::kOperazioneNonValida)},
        {"scientific group", "(99999999*99999999)+1", text(kLetterE)},
        {"scientific result", "99999999*99999999",
         Expectation{Expectation::Kind::Scientific, {}, 9999999800000001}},
        {"group after a digit joins", "2(3+4)", text("27")},
        {"two groups join", "(3+4)(1+1)", text("72")},
        {"negative group before a digit", "(2-7)5", text("-55")},
        {"negative group after minus", "5-(2-7)", text("10")},
        {"negative group after a prefix minus", "-(2-7)", text(engine::kSegnoNonSeguito)},
        {"negative group after times minus", "5*-(2-7)", text(engine::kOperazioneNonValida)},
        {"empty group", "()", text("")},
        {"empty group after plus", "5+()", text(engine::kSegnoNonSeguito)},
        {"group as written", "(007)", text("007")},
        {"zero group joined with digits", "(0)07", text("007")},
        {"filtered letters", "5x3", text("53")},
        {"message inside a group", "(5+)", text(kLetterE)},
        {"closing first", ")(", text(engine::kParentesiChiusa)},
        {"left open", "(5", text(engine::kParentesiNonBilanciate)},
        {"no negative zero", "(-0*5)", text("0")},
        {"negative zero as written", "(-0)", text("-0")},
        {"fourteen digits", "99999999999999*10", text("999999999999990")},
        {"a point is outside the grammar", "1.5*2", std::nullopt},
        {"a division is outside the grammar", "8/4", std::nullopt},
        {"an operand of 10^15 is not exact", "1000000000000000-1", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(enginecheck::exactRisolvi(row.input), row.expected);
    }
    // exactEval covers expressions without groups, so "(1)" is declined with nullopt.
    EXPECT_EQ(enginecheck::exactEval("2+3*4"), text("14"));
    EXPECT_EQ(enginecheck::exactEval("-5-5"), text("-10"));
    EXPECT_EQ(enginecheck::exactEval("5+*3"), text(engine::kDueSegni));
    EXPECT_EQ(enginecheck::exactEval(""), text(""));
    EXPECT_EQ(enginecheck::exactEval("(1)"), std::nullopt);
}

// ---- Engines with one planted fault each -----------------------------------------

std::string realEval(std::string_view t) {
    // Thin wrappers, so the real engine can sit in an Engine pair beside a faulty one.
    return engine::Eval(t);
}
std::string realRisolvi(std::string_view e) {
    return engine::risolvi(e);
}

// A single number comes back in the engine's form instead of as written.
std::string canonicalSingle(std::string_view e) {
    // "(007)" comes back as "007" from the real engine, but here it passes through readNumber and
    // numberText and loses the form it was written in.
    const std::string r = engine::risolvi(e);
    return engine::isNumber(r) ? engine::numberText(engine::readNumber(r)) : r;
}

// A message from inside a group is taken for a leftover operation.
std::string lostGroupMessage(std::string_view e) {
    // rfind at position 0 tests for a prefix, so any result that begins with the unknown-sign
    // message is replaced; "2*(3+)" triggers it.
    const std::string r = engine::risolvi(e);
    return r.rfind(engine::kSegnoSconosciuto, 0) == 0 ? std::string(engine::kOperazioneNonValida)
                                                      : r;
}

// Negative zero written with its sign.
std::string signedZero(std::string_view t) {
    // Every "0" result from an input containing a minus becomes "-0", as "-0*5" shows.
    const std::string r = engine::Eval(t);
    return r == "0" && t.find('-') != std::string_view::npos ? "-0" : r;
}

// Results kept in 32 bits.
std::string to32Bits(std::string r, std::string_view input) {
    // Non-numbers and results equal to the input pass through, so only computed values are
    // narrowed: 99999*99999 = 9999800001 wraps to 1409865409.
    if (!engine::isNumber(r) || r == input)
        return r;
    const auto wide = static_cast<std::int64_t>(engine::readNumber(r));
    return engine::numberText(static_cast<double>(static_cast<std::int32_t>(wide)));
}
std::string thirtyTwoBits(std::string_view t) {
    return to32Bits(engine::Eval(t), t);
}
std::string risolviThirtyTwoBits(std::string_view e) {
    return to32Bits(engine::risolvi(e), e);
}

// A byte that is not UTF-8 reported as "?".
std::string questionMark(std::string_view t) {
    // Only the first U+FFFD replacement character, the bytes EF BF BD, is turned into "?".
    std::string r = engine::Eval(t);
    if (const auto at = r.find("\xEF\xBF\xBD"); at != std::string::npos)
        r.replace(at, 3, "?");
    return r;
}

// The length limit one character too early.
std::string shortLimit(std::string_view e) {
    // Input of exactly the maximum length is rejected as too long, one character sooner than the
    // real engine.
    return e.size() == engine::kMaxExprLength ? std::string(engine::kEspressioneTroppoLunga)
                                              : engine::risolvi(e);
}

struct FaultRow {
    const char* name;
    enginecheck::Engine broken;
    std::string input;
};

TEST(EngineCorpus, TheChecksCatchAPlantedFault) {
    // "1+" pairs are added while two more still fit, and then a final "1" goes on; with a limit of
    // 5 that gives "1+1+1". With an even limit the string would stop one short, which the
    // assertion below catches.
    std::string longest;
    while (longest.size() + 2 < engine::kMaxExprLength)
        longest += "1+";
    longest += "1";
    ASSERT_EQ(longest.size(), engine::kMaxExprLength);
    const FaultRow rows[] = {
        {"single number not as written", {&canonicalSingle, &realEval}, "(007)"},
        {"message in a group lost", {&lostGroupMessage, &realEval}, "2*(3+)"},
        {"negative zero", {&realRisolvi, &signedZero}, "-0*5"},
        {"32-bit results", {&realRisolvi, &thirtyTwoBits}, "99999*99999"},
        {"32-bit results in groups", {&risolviThirtyTwoBits, &realEval}, "(99999*99999)"},
        {"invalid UTF-8 shown as ?", {&realRisolvi, &questionMark}, "5\xC3"},
        {"length limit too early", {&shortLimit, &realEval}, longest},
    };
    // The real engine must pass both checks on each input, so a failure from the faulty engine
    // comes from its planted fault and not from the input.
    const enginecheck::Engine real = enginecheck::realEngine();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(enginecheck::checkRisolvi(row.input, real) +
                      enginecheck::checkEval(row.input, real),
                  "");
        // The two reports are joined, so it is enough for either check to catch the fault.
        EXPECT_NE(enginecheck::checkRisolvi(row.input, row.broken) +
                      enginecheck::checkEval(row.input, row.broken),
                  "");
    }
}

} // namespace
