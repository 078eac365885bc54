/*
 * Tests the exercise generator from its draws to the texts it shows. Scripted sources, built from
 * a Script through scriptFor, fix each draw, so one row per variant and template can be checked
 * against the exact evaluated text and displayed Label2. The display pipeline is checked stage by
 * stage: multiplication signs, division signs, curly and square brackets. Property tests run every
 * extreme of the draws and many seeded exercises through checkExercise, which parses TxtExpr by
 * hand to check numbers, value, subtractions and divisions. The level tests do the same through
 * filtro, which decides which variants and templates each Livello keeps.
 */
#include "engine/engine.h"
#include "generator/generator.h"
#include "support/scriptedrandom.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using generator::Exercise;

using support::kFactorRange;
using support::kGreatest;
using support::kLeast;
using support::pick;
using support::ScriptedRandom;

// The draws of one generation as they come: operands as drawn in step 3.
struct Script {
    // Operands in the order they appear in the exercise, not in the order scriptFor draws them.
    std::array<int, 8> drawn; // N1 to N8
    // 1 to 10; variants with a nonzero kFactorRange entry take one more draw, for k.
    int variante;
    int k;
    int modello;
};

// Builds the draws in the order the generator takes them: N1 to N6, then N8, then N7 as an offset
// from N8 (N7 − N8 + 1 from 1 to 5, so the difference is 0 to 4), then the variant, k only when
// the variant has a factor range, and last modello from 1 to 5.
std::vector<float> scriptFor(const Script& s) {
    const auto& n = s.drawn;
    std::vector<float> r{pick(n[0], 10), pick(n[1], 10),           pick(n[2], 3),
                         pick(n[3], 5),  pick(n[4], 10),           pick(n[5], 10),
                         pick(n[7], 5),  pick(n[6] - n[7] + 1, 5), pick(s.variante, 10)};
    if (kFactorRange[s.variante] != 0) {
        r.push_back(pick(s.k, kFactorRange[s.variante]));
    }
    r.push_back(pick(s.modello, 5));
    return r;
}

// ---------------------------------------------------------------- draws

TEST(DrawFrom1To, MapsEveryFractionIntoRangeEvenJustBelowOne) {
    // pick(v, n) gives a draw that drawFrom1To maps to v; the inner loop checks this for every v,
    // since the scripts below rely on it.
    for (const int n : {1, 2, 3, 5, 7, 10}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        ScriptedRandom least({kLeast});
        EXPECT_EQ(generator::drawFrom1To(least, n), 1);
        ScriptedRandom greatest({kGreatest});
        EXPECT_EQ(generator::drawFrom1To(greatest, n), n);
        for (int v = 1; v <= n; ++v) {
            ScriptedRandom middle({pick(v, n)});
            EXPECT_EQ(generator::drawFrom1To(middle, n), v);
        }
    }
}

TEST(DrawFrom1To, VerdictDrawSplitsAtOneHalf) {
    // The draw just below one half gives 1 and one half itself gives 2; the game's verdict sound
    // splits at this same point.
    ScriptedRandom below({std::nextafter(0.5f, 0.0f)});
    EXPECT_EQ(generator::drawFrom1To(below, 2), 1);
    ScriptedRandom half({0.5f});
    EXPECT_EQ(generator::drawFrom1To(half, 2), 2);
}

TEST(UniformRandom, FractionsStayInUnitIntervalAndSpreadEvenly) {
    // The seed is fixed, so the counts are the same on every run.
    generator::UniformRandom random(20240521);
    std::array<int, 10> deciles{};
    const int draws = 200000;
    for (int i = 0; i < draws; ++i) {
        const float r = random.next();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        // r lies in [0, 1), so r × 10 is a decile index from 0 to 9.
        ++deciles[static_cast<std::size_t>(r * 10.0f)];
    }
    for (const int count : deciles) {
        // Each decile should hold 20000 of the 200000 draws, within 2000.
        EXPECT_NEAR(count, draws / 10, draws / 100);
    }
}

// Reseeding must mix the time into the state: reseeding with the same second
// again must not replay what followed the previous reseed.
TEST(UniformRandom, ReseedMixesTimeIntoStateInsteadOfRestarting) {
    auto firstDraws = [](generator::UniformRandom& random) {
        std::vector<float> out;
        for (int i = 0; i < 8; ++i) {
            out.push_back(random.next());
        }
        return out;
    };

    generator::UniformRandom random(7);
    random.reseed(43200);
    const auto afterFirst = firstDraws(random);
    random.reseed(43200);
    EXPECT_NE(firstDraws(random), afterFirst) << "same second replayed the sequence";

    // Two reseeds with the same second must differ from one, so a reseed has to change the state
    // even when no draw comes between them.
    generator::UniformRandom once(7), twice(7);
    once.reseed(43200);
    twice.reseed(43200);
    twice.reseed(43200);
    EXPECT_NE(firstDraws(once), firstDraws(twice)) << "a reseed without draws left no trace";

    generator::UniformRandom a(1), b(2);
    a.reseed(43200);
    b.reseed(43200);
    EXPECT_NE(firstDraws(a), firstDraws(b)) << "reseed forgot the state before it";

    generator::UniformRandom early(5), late(5);
    early.reseed(100);
    late.reseed(101);
    EXPECT_NE(firstDraws(early), firstDraws(late)) << "reseed ignored the time";
}

// All 20 exercises are made in one second; at least 18 different text and template pairs show that
// the repeated reseed with 36000 does not bring back the same exercise.
TEST(MakeExercise, ExercisesWithinTheSameSecondDiffer) {
    generator::UniformRandom random(99);
    std::set<std::pair<std::string, int>> seen;
    const int tries = 20;
    for (int i = 0; i < tries; ++i) {
        const Exercise e = generator::makeExercise(random, 36000);
        seen.insert({e.TxtExpr, e.modello});
    }
    EXPECT_GE(seen.size(), static_cast<std::size_t>(tries - 2));
}

// ---------------------------------------------------------------- variants and templates

struct Row {
    const char* name;
    Script script;
    const char* TxtExpr;
    const char* Label2;
};

// N1 to N8 here are 7, 3, 2, 4, 5, 9, 6, 2 in most rows. Template 1 is flat; template 2 puts
// everything after N1 in square brackets, adds + N9 and closes with curly brackets; templates 3 to
// 5 give the square brackets alone. The variant decides the signs: 10 only adds, 1 turns one sum
// into 2*4, and variant 5 with k = 3 writes 27/9, a quotient of 3, whole as every division must
// be.
const Row kRows[] = {
    {"variant10_template1",
     {{7, 3, 2, 4, 5, 9, 6, 2}, 10, 0, 1},
     "7+3+2+4+(5+9)+(6-2)",
     "7+3+2+4+(5+9)+(6-2)"},
    {"variant10_template2",
     {{7, 3, 2, 4, 5, 9, 6, 2}, 10, 0, 2},
     "7+((3+2+4+(5+9)+(6-2))+8)",
     "7+{[3+2+4+(5+9)+(6-2)]+8}"},
    {"variant10_template3",
     {{7, 3, 2, 4, 5, 9, 6, 2}, 10, 0, 3},
     "7+(3+2+4+(5+9)+(6-2))",
     "7+[3+2+4+(5+9)+(6-2)]"},
    {"variant10_template4",
     {{7, 3, 2, 4, 5, 9, 6, 2}, 10, 0, 4},
     "7+(3+2+4+(5+9)+(6-2))",
     "7+[3+2+4+(5+9)+(6-2)]"},
    {"variant10_template5",
     {{7, 3, 2, 4, 5, 9, 6, 2}, 10, 0, 5},
     "7+(3+2+4+(5+9)+(6-2))",
     "7+[3+2+4+(5+9)+(6-2)]"},
    {"variant1", {{7, 3, 2, 4, 5, 9, 6, 2}, 1, 0, 1}, "7+3+2*4+(5+9)+(6+2)", "7+3+2x4+(5+9)+(6+2)"},
    {"variant2",
     {{7, 3, 2, 4, 5, 9, 6, 2}, 2, 0, 2},
     "7*((3+2*4+(5+9)+(6-2))+8)",
     "7x{[3+2x4+(5+9)+(6-2)]+8}"},
    // N9 follows N1 as the variant left it: 2*3 + 1.
    {"variant3",
     {{7, 3, 2, 4, 5, 9, 6, 2}, 3, 0, 2},
     "6+((3+2*4+(5+9)+(6-2))+7)",
     "6+{[3+2x4+(5+9)+(6-2)]+7}"},
    {"variant4",
     {{1, 3, 2, 4, 5, 9, 6, 2}, 4, 0, 2},
     "7+((3+2*4+(5+9)+(6-2))+8)",
     "7+{[3+2x4+(5+9)+(6-2)]+8}"},
    {"variant5",
     {{7, 3, 2, 4, 5, 9, 6, 2}, 5, 3, 5},
     "7+(3+2*4+(27/9)+(6-2))",
     "7+[3+2x4+(27:9)+(6-2)]"},
    {"variant6",
     {{7, 4, 3, 2, 6, 5, 8, 4}, 6, 2, 3},
     "7+(6/3*2+(9-5)+(8-4))",
     "7+[6:3x2+(9-5)+(8-4)]"},
    {"variant6_template1",
     {{7, 4, 3, 2, 6, 5, 8, 4}, 6, 3, 1},
     "7+9/3*2+(9-5)+(8-4)",
     "7+9:3x2+(9-5)+(8-4)"},
    {"variant7", {{7, 3, 2, 4, 5, 9, 6, 2}, 7, 0, 1}, "7+3+2*4+(5*9)+(6-2)", "7+3+2x4+(5x9)+(6-2)"},
    {"variant8_k2",
     {{7, 3, 2, 4, 5, 9, 6, 2}, 8, 2, 3},
     "7+(3*2*4+(5+9)+(6-2))",
     "7+[3x2x4+(5+9)+(6-2)]"},
    {"variant8_k3",
     {{7, 3, 2, 4, 5, 9, 6, 2}, 8, 3, 2},
     "7+((3*2+4+(5+9)+(6-2))+8)",
     "7+{[3x2+4+(5+9)+(6-2)]+8}"},
    {"variant9",
     {{7, 3, 2, 4, 5, 9, 6, 2}, 9, 5, 3},
     "7+(7-2+4*(5+9)+(6-2))",
     "7+[7-2+4x(5+9)+(6-2)]"},
    {"variant2_shown",
     {{7, 4, 3, 2, 6, 5, 8, 4}, 2, 0, 2},
     "7*((4+3*2+(6+5)+(8-4))+8)",
     "7x{[4+3x2+(6+5)+(8-4)]+8}"},
    {"equal_pair",
     {{1, 1, 1, 1, 1, 1, 3, 3}, 10, 0, 1},
     "1+1+1+1+(1+1)+(3-3)",
     "1+1+1+1+(1+1)+(3-3)"},
    {"least",
     {{1, 1, 1, 1, 1, 1, 1, 1}, 6, 1, 3},
     "1+(1/1*1+(2-1)+(1-1))",
     "1+[1:1x1+(2-1)+(1-1)]"},
    {"greatest",
     {{10, 10, 3, 5, 10, 10, 9, 5}, 2, 0, 2},
     "10*((10+3*5+(10+10)+(9-5))+11)",
     "10x{[10+3x5+(10+10)+(9-5)]+11}"},
};

// Shows a failing row by its name.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class ScriptedExercise : public testing::TestWithParam<Row> {};

// Checks, besides the texts, that every scripted draw is taken and that the one reseed, with 4321,
// comes before the first draw.
TEST_P(ScriptedExercise, BuildsTheTemplateWithTheVariantsSigns) {
    const Row& row = GetParam();
    ScriptedRandom random(scriptFor(row.script));
    const Exercise e = generator::makeExercise(random, 4321);

    EXPECT_EQ(e.TxtExpr, row.TxtExpr);
    EXPECT_EQ(e.modello, row.script.modello);
    EXPECT_EQ(e.Label2, row.Label2);
    // For these templates txtfinale2, the last display stage, is what Label2 shows.
    EXPECT_EQ(e.txtfinale2, row.Label2);
    EXPECT_TRUE(random.allUsed()) << "fewer draws taken than scripted";
    ASSERT_EQ(random.reseeds().size(), 1u);
    EXPECT_EQ(random.reseeds()[0].seconds, 4321);
    EXPECT_EQ(random.reseeds()[0].drawsBefore, 0u) << "reseeded after drawing";
}

INSTANTIATE_TEST_SUITE_P(Generator, ScriptedExercise, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- display stages

TEST(DisplayStages, SignsAreReplacedEverywhereAndNothingElse) {
    // Each row passes TxtExpr to multiplicationSigns and its result on to divisionSigns, as the
    // pipeline does.
    struct SignRow {
        const char* TxtExpr;
        const char* txtfinal;
        const char* Txtfinale;
    };
    const SignRow rows[] = {
        {"7+(6/3*2+(9-5)+(8-4))", "7+(6/3x2+(9-5)+(8-4))", "7+(6:3x2+(9-5)+(8-4))"},
        {"7+(3*2*4+(5+9)+(6-2))", "7+(3x2x4+(5+9)+(6-2))", "7+(3x2x4+(5+9)+(6-2))"},
        {"7+3+2+4+(5+9)+(6-2)", "7+3+2+4+(5+9)+(6-2)", "7+3+2+4+(5+9)+(6-2)"},
        {"8/2/2*3*1", "8/2/2x3x1", "8:2:2x3x1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.TxtExpr);
        EXPECT_EQ(generator::multiplicationSigns(row.TxtExpr), row.txtfinal);
        EXPECT_EQ(generator::divisionSigns(row.txtfinal), row.Txtfinale);
    }
}

// The counter is not reset between the passes and the nesting is not parsed:
// T counts the opening brackets plus the closing ones seen so far.
TEST(DisplayStages, BracketCounterRunsOnFromTheOpeningPass) {
    struct BracketRow {
        const char* text;
        int T;
        const char* replaced;
    };
    // In each row the first '(' becomes '[' and the ')' whose running count equals T becomes ']'.
    // In "(1)+(2)" the two openings count 1 and 2, so the closings count 3 and 4: T = 3 takes the
    // first, T = 4 the second, and T = 2 none.
    const BracketRow rows[] = {
        {"(1)+(2)", 3, "[1]+(2)"}, {"(1)+(2)", 4, "[1)+(2]"},
        {"(1)+(2)", 2, "[1)+(2)"}, {"7x((4+3x2+(6+5)+(8-4))+8)", 8, "7x[(4+3x2+(6+5)+(8-4))+8]"},
        {"1+2", 1, "1+2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " T=" + std::to_string(row.T));
        EXPECT_EQ(generator::replaceBrackets(row.text, '[', ']', row.T), row.replaced);
    }
}

TEST(DisplayStages, EveryStageOfTheShownExamples) {
    // Template 2: the curly step turns the outer brackets into braces, the square step then turns
    // the next ones into square brackets.
    const Exercise three = generator::displayStages("7*((4+3*2+(6+5)+(8-4))+8)", 2);
    EXPECT_EQ(three.TxtExpr, "7*((4+3*2+(6+5)+(8-4))+8)");
    EXPECT_EQ(three.txtfinal, "7x((4+3x2+(6+5)+(8-4))+8)");
    EXPECT_EQ(three.Txtfinale, "7x((4+3x2+(6+5)+(8-4))+8)");
    EXPECT_EQ(generator::curlyStep(three.Txtfinale, 2), "7x{(4+3x2+(6+5)+(8-4))+8}");
    EXPECT_EQ(three.txtfinale2, "7x{[4+3x2+(6+5)+(8-4)]+8}");
    EXPECT_EQ(three.Label2, "7x{[4+3x2+(6+5)+(8-4)]+8}");

    const Exercise two = generator::displayStages("7+(6/3*2+(9-5)+(8-4))", 3);
    EXPECT_EQ(two.txtfinal, "7+(6/3x2+(9-5)+(8-4))");
    EXPECT_EQ(two.Txtfinale, "7+(6:3x2+(9-5)+(8-4))");
    EXPECT_EQ(two.Label2, "7+[6:3x2+(9-5)+(8-4)]");

    // The flat template keeps round brackets: only the signs change.
    const Exercise flat = generator::displayStages("7+6/3*2+(9-5)+(8-4)", 1);
    EXPECT_EQ(flat.Label2, "7+6:3x2+(9-5)+(8-4)");
}

TEST(DisplayStages, StepsCopyWhereTheTemplateAsksNothing) {
    EXPECT_EQ(generator::curlyStep("7+(3+2+4+(5+9)+(6-2))", 3), "7+(3+2+4+(5+9)+(6-2))");
    EXPECT_EQ(generator::curlyStep("7+3+(5+9)+(6-2)", 1), "7+3+(5+9)+(6-2)");
    // The flat template takes `Txtfinale` again, whatever `txtfinale2` holds.
    EXPECT_EQ(generator::squareStep("stale", "7+3+(5+9)+(6-2)", 1), "7+3+(5+9)+(6-2)");
    EXPECT_EQ(generator::squareStep("7+(3+(5+9)+(6-2))", "ignored", 4), "7+[3+(5+9)+(6-2)]");
}

// ---------------------------------------------------------------- properties

double valueOf(std::string_view text) {
    // Solves the text with the engine; a text that does not solve to a number fails the test and
    // gives NaN, so every comparison with it fails too.
    const std::string value = engine::risolvi(text);
    EXPECT_TRUE(engine::isNumber(value)) << text << " gave " << value;
    return engine::isNumber(value) ? engine::readNumber(value) : std::nan("");
}

// Walks back from the ')' at close, itself included, counting ')' up and '(' down; the index where
// depth returns to zero holds the matching '('. The i-- > 0 form visits close down to 0 without an
// unsigned wrap. An unmatched bracket gives 0.
std::size_t matchingOpen(std::string_view t, std::size_t close) {
    int depth = 0;
    for (std::size_t i = close + 1; i-- > 0;) {
        depth += t[i] == ')' ? 1 : t[i] == '(' ? -1 : 0;
        if (depth == 0) {
            return i;
        }
    }
    return 0;
}

// The forward mirror of matchingOpen, starting at the '(' itself; with no match it gives the last
// index.
std::size_t matchingClose(std::string_view t, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        depth += t[i] == '(' ? 1 : t[i] == ')' ? -1 : 0;
        if (depth == 0) {
            return i;
        }
    }
    return t.size() - 1;
}

bool isDigit(char c) {
    // The cast to unsigned char keeps std::isdigit defined for every char value.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A factor is a number or a bracketed group.
std::size_t factorStartBefore(std::string_view t, std::size_t end) {
    // end must be above 0: the character before end is either the end of a group or of a run of
    // digits.
    if (t[end - 1] == ')') {
        return matchingOpen(t, end - 1);
    }
    std::size_t i = end;
    while (i > 0 && isDigit(t[i - 1])) {
        --i;
    }
    return i;
}

std::size_t factorEndAfter(std::string_view t, std::size_t begin) {
    // begin must point at a digit or '('; the result is one past the factor.
    if (t[begin] == '(') {
        return matchingClose(t, begin) + 1;
    }
    std::size_t i = begin;
    while (i < t.size() && isDigit(t[i])) {
        ++i;
    }
    return i;
}

bool isProductSign(std::string_view t, std::size_t i) {
    return t[i] == '*' || t[i] == '/';
}

// The products and quotients that a "-" or "/" at `op` takes as its operands.
std::size_t termStartBefore(std::string_view t, std::size_t op) {
    // Example: in "3+6/3*2-1" with op at '-', the factor before is "2"; the '*' before it extends
    // to "3", the '/' to "6", and the '+' stops the walk, so the left operand is "6/3*2".
    std::size_t s = factorStartBefore(t, op);
    while (s > 0 && isProductSign(t, s - 1)) {
        s = factorStartBefore(t, s - 1);
    }
    return s;
}

std::size_t termEndAfter(std::string_view t, std::size_t begin) {
    // For a '-' the right operand runs over the following products and quotients too; for a '/'
    // the caller takes only the single next factor, since division binds just that one.
    std::size_t e = factorEndAfter(t, begin);
    while (e < t.size() && isProductSign(t, e)) {
        e = factorEndAfter(t, e + 1);
    }
    return e;
}

// The shape of the brackets, everything else left out.
std::string bracketsOf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (std::string_view("()[]{}").find(c) != std::string_view::npos) {
            out += c;
        }
    }
    return out;
}

struct Extremes {
    // Starts beyond any value an exercise can have, so the first exercise sets both ends.
    double least = 1e9;
    double greatest = -1e9;
    int largestNumber = 0;
    std::set<std::string> texts;
};

void checkExercise(const Exercise& e, Extremes& seen) {
    SCOPED_TRACE(e.TxtExpr + " modello " + std::to_string(e.modello));
    const std::string_view t = e.TxtExpr;

    // Only digits, the four signs and round brackets: TxtExpr has no display signs.
    ASSERT_EQ(t.find_first_not_of("0123456789+-*/()"), std::string_view::npos);
    seen.texts.insert(e.TxtExpr);

    for (std::size_t i = 0; i < t.size();) {
        if (!isDigit(t[i])) {
            ++i;
            continue;
        }
        const std::size_t end = factorEndAfter(t, i);
        const int number = std::stoi(std::string(t.substr(i, end - i)));
        // A first digit of '0' means the number is zero or has a leading zero.
        EXPECT_NE(t[i], '0') << "zero or leading zero at " << i;
        EXPECT_GE(number, 1);
        EXPECT_LE(number, 31);
        seen.largestNumber = std::max(seen.largestNumber, number);
        i = end;
    }

    // The whole exercise must be a whole number from 3 to 600.
    const double value = valueOf(t);
    EXPECT_EQ(value, std::floor(value)) << "value not whole";
    EXPECT_GE(value, 3);
    EXPECT_LE(value, 600);
    seen.least = std::min(seen.least, value);
    seen.greatest = std::max(seen.greatest, value);

    // Every subtraction must keep its left term at least as large as its right, so no intermediate
    // result is negative, and every division must be by a positive number and leave no remainder.
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '-') {
            const std::size_t s = termStartBefore(t, i);
            const std::string_view left = t.substr(s, i - s);
            const std::string_view right = t.substr(i + 1, termEndAfter(t, i + 1) - i - 1);
            EXPECT_GE(valueOf(left), valueOf(right)) << left << " - " << right;
        } else if (t[i] == '/') {
            const std::size_t s = termStartBefore(t, i);
            const double left = valueOf(t.substr(s, i - s));
            const double right = valueOf(t.substr(i + 1, factorEndAfter(t, i + 1) - i - 1));
            EXPECT_GT(right, 0);
            EXPECT_EQ(std::fmod(left, right), 0) << left << " / " << right;
        }
    }

    EXPECT_EQ(e.Label2, e.txtfinale2);
    // Label2 and Txtfinale carry only x and ':', while txtfinal has already lost '*' but may still
    // hold '/'.
    EXPECT_EQ(e.Label2.find_first_of("*/"), std::string::npos);
    EXPECT_EQ(e.Txtfinale.find_first_of("*/"), std::string::npos);
    EXPECT_EQ(e.txtfinal.find('*'), std::string::npos);
    const std::string shape = bracketsOf(e.Label2);
    // The template fixes the bracket shape: flat gives two round groups, 2 wraps them in square
    // and curly brackets, 3 to 5 in square ones.
    if (e.modello == 1) {
        EXPECT_EQ(shape, "()()");
    } else if (e.modello == 2) {
        EXPECT_EQ(shape, "{[()()]}");
    } else {
        EXPECT_EQ(shape, "[()()]");
    }
    // Apart from signs and bracket shapes, the shown text is the computed one.
    std::string back = e.Label2;
    // Undoes the display signs and bracket shapes; the result must be TxtExpr character for
    // character.
    for (char& c : back) {
        c = c == 'x'               ? '*'
            : c == ':'             ? '/'
            : c == '[' || c == '{' ? '('
            : c == ']' || c == '}' ? ')'
                                   : c;
    }
    EXPECT_EQ(back, e.TxtExpr);
}

// Every variant and template, with every operand and factor at its least or greatest.
TEST(GeneratorProperties, HoldAtEveryExtremeOfTheDraws) {
    Extremes seen;
    for (int variante = 1; variante <= 10; ++variante) {
        // A variant with a factor gets both its ends tried; one without takes no factor draw at
        // all.
        const int factorEnds = kFactorRange[variante] != 0 ? 2 : 1;
        for (int modello = 1; modello <= 5; ++modello) {
            // Bit i of mask sets the i-th operand draw, in the order scriptFor takes them, to its
            // least or greatest, so all 256 combinations of ends are tried.
            for (unsigned mask = 0; mask < (1u << 8); ++mask) {
                for (int kEnd = 0; kEnd < factorEnds; ++kEnd) {
                    std::vector<float> r;
                    for (int i = 0; i < 8; ++i) {
                        r.push_back((mask >> i) & 1u ? kGreatest : kLeast);
                    }
                    r.push_back(pick(variante, 10));
                    if (kFactorRange[variante] != 0) {
                        r.push_back(kEnd != 0 ? kGreatest : kLeast);
                    }
                    r.push_back(pick(modello, 5));
                    ScriptedRandom random(r);
                    const Exercise e = generator::makeExercise(random, 0);
                    ASSERT_TRUE(random.allUsed());
                    ASSERT_EQ(e.modello, modello);
                    checkExercise(e, seen);
                    // Stops at the first failing exercise instead of repeating the same failure
                    // thousands of times.
                    if (testing::Test::HasFailure()) {
                        return;
                    }
                }
            }
        }
    }
    // The least and greatest value, and the largest written number, must each be reached by some
    // extreme.
    EXPECT_EQ(seen.least, 3);
    EXPECT_EQ(seen.greatest, 600);
    EXPECT_EQ(seen.largestNumber, 31);
    EXPECT_TRUE(seen.texts.count("1+(1/1*1+(2-1)+(1-1))"));
    EXPECT_TRUE(seen.texts.count("10*((10+3*5+(10+10)+(9-5))+11)"));
}

TEST(GeneratorProperties, HoldOverManySeededExercises) {
    generator::UniformRandom random(314159);
    Extremes seen;
    for (int i = 0; i < 20000; ++i) {
        // Seconds step by 37 around the day of 86400, so reseeds use many different times.
        checkExercise(generator::makeExercise(random, (i * 37) % 86400), seen);
        if (testing::Test::HasFailure()) {
            return;
        }
    }
    EXPECT_GT(seen.texts.size(), 15000u);
}

// makeExercise is exactly reseed, draw, write and display.
TEST(GeneratorProperties, MakeExerciseChainsTheStages) {
    generator::UniformRandom chained(42), staged(42);
    for (int i = 0; i < 200; ++i) {
        // i / 3 keeps each second for three exercises in a row, so repeated reseeds with the same
        // time are chained the same way.
        const int seconds = 1000 + i / 3;
        const Exercise e = generator::makeExercise(chained, seconds);
        staged.reseed(seconds);
        const generator::Draws d = generator::drawExercise(staged);
        // evaluatedText writes the drawn exercise as TxtExpr, and displayStages derives the shown
        // texts from it.
        const Exercise expected = generator::displayStages(generator::evaluatedText(d), d.modello);
        ASSERT_EQ(e.TxtExpr, expected.TxtExpr);
        ASSERT_EQ(e.modello, expected.modello);
        ASSERT_EQ(e.Label2, expected.Label2);
    }
}

// Fixed seed, so the counts are the same on every run; the margins lie far
// outside what chance gives at this size.
TEST(GeneratorProperties, VariantsAndTemplatesComeWithTheirChances) {
    generator::UniformRandom random(271828);
    const int runs = 100000;
    std::map<int, int> variants, templates, differences;
    std::map<std::pair<int, int>, int> factors;
    for (int i = 0; i < runs; ++i) {
        random.reseed(i % 86400);
        const generator::Draws d = generator::drawExercise(random);
        ++variants[d.variante];
        ++templates[d.modello];
        ++differences[d.N7 - d.N8];
        if (kFactorRange[d.variante] != 0) {
            ++factors[{d.variante, d.k}];
        }
    }
    ASSERT_EQ(variants.size(), 10u);
    ASSERT_EQ(variants.begin()->first, 1);
    for (const auto& [variante, count] : variants) {
        SCOPED_TRACE("variant " + std::to_string(variante));
        // Each variant should come 10000 times in 100000, within 1000.
        EXPECT_NEAR(count, runs / 10, runs / 100);
    }
    ASSERT_EQ(templates.size(), 5u);
    EXPECT_NEAR(templates[1], runs / 5, runs / 50);
    EXPECT_NEAR(templates[2], runs / 5, runs / 50);
    // Templates 1 and 2 come a fifth of the time each; 3, 4 and 5 together take the other three
    // fifths.
    EXPECT_NEAR(templates[3] + templates[4] + templates[5], runs * 3 / 5, runs / 50);
    // N7 − N8 takes the five values 0 to 4, and 0 occurs.
    ASSERT_EQ(differences.size(), 5u);
    EXPECT_EQ(differences.begin()->first, 0);
    for (int variante = 1; variante <= 10; ++variante) {
        for (int k = 1; k <= kFactorRange[variante]; ++k) {
            EXPECT_GT((factors[{variante, k}]), 0) << "variant " << variante << " k " << k;
        }
    }
    // 18 pairs: every k from 1 to its range, for each variant with a nonzero range, occurs at
    // least once, and no other pair.
    EXPECT_EQ(factors.size(), 3u + 3u + 7u + 5u);
}

// ---------------------------------------------------------------- levels

using generator::Livello;

constexpr std::array<Livello, 3> kLivelli{Livello::Primo, Livello::Secondo, Livello::Terzo};

std::string nameOf(Livello livello) {
    // Terzo leaves the switch and takes the return below it.
    switch (livello) {
    case Livello::Primo:
        return "Primo";
    case Livello::Secondo:
        return "Secondo";
    case Livello::Terzo:
        break;
    }
    return "Terzo";
}

bool keeps(std::span<const int> choices, int value) {
    // A linear search; the kept lists are short.
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}

// What a level allows, checked on one exercise beside the properties every exercise has.
void checkLevel(Livello livello, const Exercise& e, Extremes& seen) {
    // The level check adds to the common properties: Primo stays flat with value at most 79,
    // Secondo may add square brackets, Terzo is not restricted further.
    checkExercise(e, seen);
    SCOPED_TRACE(nameOf(livello) + ": " + e.Label2);
    const std::string shape = bracketsOf(e.Label2);
    switch (livello) {
    case Livello::Primo:
        EXPECT_EQ(shape, "()()");
        EXPECT_LE(valueOf(e.TxtExpr), 79);
        break;
    case Livello::Secondo:
        EXPECT_TRUE(shape == "()()" || shape == "[()()]") << shape;
        break;
    case Livello::Terzo:
        break;
    }
}

// The picture of an exercise as its signs and brackets: "+-x:" and "()[]{}".
std::string signsOf(std::string_view Label2) {
    // Drops digits and keeps signs and brackets; used to see whether a division appears.
    std::string out;
    for (const char c : Label2) {
        if (!isDigit(c)) {
            out += c;
        }
    }
    return out;
}

// Every kept variant and template with every operand and factor at either end: the
// least and greatest values and numbers each level can give.
TEST(Levels, HoldAtEveryExtremeOfTheDraws) {
    struct Expected {
        Livello livello;
        double least;
        double greatest;
        int largestNumber;
    };
    // The greatest value and largest number each level reaches; Primo and Secondo reach 30, Terzo
    // 31.
    const Expected rows[] = {
        {Livello::Primo, 3, 79, 30},
        {Livello::Secondo, 3, 490, 30},
        {Livello::Terzo, 3, 600, 31},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(nameOf(row.livello));
        const generator::Filtro kept = generator::filtro(row.livello);
        const int variants = static_cast<int>(kept.varianti.size());
        const int templates = static_cast<int>(kept.modelli.size());
        Extremes seen;
        for (int v = 1; v <= variants; ++v) {
            const int variante = kept.varianti[static_cast<std::size_t>(v - 1)];
            const int factorEnds = kFactorRange[variante] != 0 ? 2 : 1;
            for (int m = 1; m <= templates; ++m) {
                for (unsigned mask = 0; mask < (1u << 8); ++mask) {
                    for (int kEnd = 0; kEnd < factorEnds; ++kEnd) {
                        std::vector<float> r;
                        for (int i = 0; i < 8; ++i) {
                            r.push_back((mask >> i) & 1u ? kGreatest : kLeast);
                        }
                        // Variant and template draws index the kept lists: pick(v, variants)
                        // chooses the v-th kept variant, not variant v.
                        r.push_back(pick(v, variants));
                        if (kFactorRange[variante] != 0) {
                            r.push_back(kEnd != 0 ? kGreatest : kLeast);
                        }
                        r.push_back(pick(m, templates));
                        ScriptedRandom random(r);
                        const Exercise e = generator::makeExercise(random, 0, row.livello);
                        ASSERT_TRUE(random.allUsed());
                        // The template drawn as the m-th kept one must be the one the exercise
                        // reports.
                        ASSERT_EQ(e.modello, kept.modelli[static_cast<std::size_t>(m - 1)]);
                        checkLevel(row.livello, e, seen);
                        if (testing::Test::HasFailure()) {
                            return;
                        }
                    }
                }
            }
        }
        EXPECT_EQ(seen.least, row.least);
        EXPECT_EQ(seen.greatest, row.greatest);
        EXPECT_EQ(seen.largestNumber, row.largestNumber);
    }
}

// The draw that picks the variant and the one that picks `modello` map onto the kept
// choices in their order; the other draws are read exactly as in Terzo.
TEST(Levels, PickAmongTheKeptChoicesWithTheSameDraws) {
    struct Row {
        Livello livello;
        float variantDraw;
        float modelloDraw;
        int variante;
        int modello;
    };
    // The rows show how the kept lists look from the draws: Primo keeps six variants, 3 second and
    // 6 fifth, and both ends of its template draw give template 1; Secondo keeps all ten variants
    // and four templates, 3 second and 5 last.
    const Row rows[] = {
        {Livello::Primo, kLeast, kLeast, 1, 1},
        {Livello::Primo, pick(2, 6), kGreatest, 3, 1},
        {Livello::Primo, pick(5, 6), 0.5f, 6, 1},
        {Livello::Primo, kGreatest, kGreatest, 10, 1},
        {Livello::Secondo, pick(2, 10), pick(2, 4), 2, 3},
        {Livello::Secondo, kGreatest, kLeast, 10, 1},
        {Livello::Secondo, pick(7, 10), kGreatest, 7, 5},
        {Livello::Terzo, pick(2, 10), pick(2, 5), 2, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(nameOf(row.livello) + " variant " + std::to_string(row.variante));
        // The operand draws are the same in every row: N1 7, N2 3, N3 2, N4 4, N5 5, N6 9, N8 2,
        // and an offset of 5 that makes N7 = 2 + 5 − 1 = 6.
        std::vector<float> r{pick(7, 10), pick(3, 10), pick(2, 3), pick(4, 5),     pick(5, 10),
                             pick(9, 10), pick(2, 5),  pick(5, 5), row.variantDraw};
        if (kFactorRange[row.variante] != 0) {
            r.push_back(kLeast);
        }
        r.push_back(row.modelloDraw);
        ScriptedRandom random(r);
        const generator::Draws d = generator::drawExercise(random, row.livello);
        EXPECT_TRUE(random.allUsed());
        EXPECT_EQ(d.variante, row.variante);
        EXPECT_EQ(d.modello, row.modello);
        // 3 + 9 + 6 + 2 = 20; with variant 6 the expected N2 is 2 instead, giving 19.
        EXPECT_EQ(d.N2 + d.N6 + d.N7 + d.N8, (row.variante == 6 ? 2 : 3) + 9 + 6 + 2);
    }
}

// A source stuck at one end still gives an exercise at once: a level never redraws.
TEST(Levels, StuckSourceNeverHangs) {
    for (const Livello livello : kLivelli) {
        for (const float stuck : {kLeast, kGreatest}) {
            SCOPED_TRACE(nameOf(livello) + (stuck == kLeast ? " least" : " greatest"));
            // Twelve equal draws are more than one exercise takes, so the draw count cannot stop
            // it.
            ScriptedRandom random(std::vector<float>(12, stuck));
            const generator::Draws d = generator::drawExercise(random, livello);
            const generator::Filtro kept = generator::filtro(livello);
            EXPECT_EQ(d.variante, stuck == kLeast ? kept.varianti.front() : kept.varianti.back());
            EXPECT_EQ(d.modello, stuck == kLeast ? kept.modelli.front() : kept.modelli.back());
        }
    }
}

// Terzo is the game as it always was: the same exercises from the same draws, and the
// same number of draws. The digest was taken from the generator before there were levels.
TEST(Levels, TerzoMakesTheSameExercisesAsEver) {
    generator::UniformRandom random(20260101);
    // Each text is folded in byte by byte, xor then multiply, and a 0xFF byte after it marks where
    // it ends, so the same bytes split differently between texts give a different digest.
    std::uint64_t digest = 1469598103934665603ULL;
    const auto mix = [&digest](const std::string& text) {
        for (const unsigned char c : text) {
            digest = (digest ^ c) * 1099511628211ULL;
        }
        digest = (digest ^ 0xFFu) * 1099511628211ULL;
    };
    for (int i = 0; i < 20000; ++i) {
        const Exercise e = generator::makeExercise(random, (i * 37) % 86400, Livello::Terzo);
        // One exercise spelled out, so a mismatch shows texts and not just a different digest.
        if (i == 3) {
            EXPECT_EQ(e.TxtExpr, "7+((5+3+1+(3+10)+(5-5))+8)");
            EXPECT_EQ(e.Label2, "7+{[5+3+1+(3+10)+(5-5)]+8}");
        }
        mix(e.TxtExpr);
        mix(std::to_string(e.modello));
        mix(e.Label2);
    }
    EXPECT_EQ(digest, 0x708ea9adcb233caeULL);
    // The draw after 20000 exercises is checked too: any change in the number of draws per
    // exercise moves it.
    EXPECT_EQ(random.next(), 0x1.0c64cp-6f) << "a different number of draws was taken";
}

// Over many seeded exercises each level keeps to its filter and gives each kept variant
// and template its equal share. The table it prints is the level's distribution.
TEST(Levels, DistributionOverManyExercises) {
    const int runs = 30000;
    for (const Livello livello : kLivelli) {
        SCOPED_TRACE(nameOf(livello));
        const generator::Filtro kept = generator::filtro(livello);
        generator::UniformRandom random(161803);
        std::map<int, int> variants, templates, values;
        std::map<std::string, int> shapes;
        int withDivision = 0;
        double sum = 0;
        Extremes seen;
        for (int i = 0; i < runs; ++i) {
            // Reseeding each run with a changing second keeps the runs apart as makeExercise
            // would.
            random.reseed(i % 86400);
            const generator::Draws d = generator::drawExercise(random, livello);
            ++variants[d.variante];
            ++templates[d.modello];
            const Exercise e = generator::displayStages(generator::evaluatedText(d), d.modello);
            checkLevel(livello, e, seen);
            if (testing::Test::HasFailure()) {
                return;
            }
            const double value = valueOf(e.TxtExpr);
            sum += value;
            // Values go into four buckets, keyed by the top of each: up to 20, 50, 100, and 600
            // for all above 100.
            ++values[value <= 20 ? 20 : value <= 50 ? 50 : value <= 100 ? 100 : 600];
            ++shapes[bracketsOf(e.Label2)];
            withDivision += signsOf(e.Label2).find(':') != std::string::npos ? 1 : 0;
        }

        ASSERT_EQ(variants.size(), kept.varianti.size());
        for (const auto& [variante, count] : variants) {
            SCOPED_TRACE("variant " + std::to_string(variante));
            EXPECT_TRUE(keeps(kept.varianti, variante));
            // Each kept variant should have an equal share of the 30000 runs, within 500.
            EXPECT_NEAR(count, runs / static_cast<int>(kept.varianti.size()), runs / 60);
        }
        ASSERT_EQ(templates.size(), kept.modelli.size());
        for (const auto& [modello, count] : templates) {
            SCOPED_TRACE("modello " + std::to_string(modello));
            EXPECT_TRUE(keeps(kept.modelli, modello));
            EXPECT_NEAR(count, runs / static_cast<int>(kept.modelli.size()), runs / 60);
        }

        auto share = [runs](int count) { return 100.0 * count / runs; };
        // printf writes to the test output, so the distribution of each level can be read from a
        // normal run.
        std::printf("level %s, %d exercises\n  variants:", nameOf(livello).c_str(), runs);
        for (const auto& [variante, count] : variants) {
            std::printf(" %d:%.1f%%", variante, share(count));
        }
        std::printf("\n  modello:");
        for (const auto& [modello, count] : templates) {
            std::printf(" %d:%.1f%%", modello, share(count));
        }
        std::printf("\n  brackets:");
        for (const auto& [shape, count] : shapes) {
            std::printf(" %s:%.1f%%", shape.c_str(), share(count));
        }
        std::printf("\n  values: least %.0f, greatest %.0f, mean %.1f; up to 20: %.1f%%, "
                    "21-50: %.1f%%, 51-100: %.1f%%, above 100: %.1f%%\n",
                    seen.least, seen.greatest, sum / runs, share(values[20]), share(values[50]),
                    share(values[100]), share(values[600]));
        std::printf("  with a division: %.1f%%; largest number written %d\n", share(withDivision),
                    seen.largestNumber);
    }
}

} // namespace
