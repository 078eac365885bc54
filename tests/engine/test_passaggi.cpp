// The working of an exercise: hand-worked rows, and a property over the exercises the
// generator makes.
#include "engine/engine.h"
#include "generator/generator.h"
#include "support/scriptedrandom.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// One hand-worked case: the exercise in its shown form and every line expected from passaggi. A
// line list starts with the exercise and ends with the value; a text with no value instead gives
// one line holding the message.
struct Row {
    const char* name;
    std::string esercizio;
    Lines expected;
};

// Found by gtest through argument-dependent lookup, so failure output shows the row name instead
// of a dump of the struct and its line vector.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class Worked : public ::testing::TestWithParam<Row> {};

// The whole list is compared, so a missing, extra or reordered line fails.
TEST_P(Worked, GivesTheLinesAsATeacherWritesThem) {
    EXPECT_EQ(engine::passaggi(GetParam().esercizio), GetParam().expected);
}

// Each line works only inside the innermost groups, or at top level once none are left. It does
// all products and divisions there first, and sums only when no product is left. The group whose
// work leaves one number loses its brackets in that line, as [4+6+11+4] going straight to 25
// shows. Groups at different stages share a line, as in (2x3+1)+(4+5) becoming (6+1)+9. Each line
// of ((5))+1 sheds one pair of brackets. A scientific value goes straight from the exercise to the
// answer.
INSTANTIATE_TEST_SUITE_P(
    Exercises, Worked,
    ::testing::Values(
        Row{"threeLevels",
            "7x{[4+3x2+(6+5)+(8-4)]+8}",
            {"7x{[4+3x2+(6+5)+(8-4)]+8}", "7x{[4+3x2+11+4]+8}", "7x{[4+6+11+4]+8}", "7x{25+8}",
             "7x33", "231"}},
        Row{"twoLevelsDivisionFirst",
            "7+[6:3x2+(9-5)+(8-4)]",
            {"7+[6:3x2+(9-5)+(8-4)]", "7+[6:3x2+4+4]", "7+[4+4+4]", "7+12", "19"}},
        Row{"flatOnlySums", "7+3+2+4+(5+9)+(6-2)", {"7+3+2+4+(5+9)+(6-2)", "7+3+2+4+14+4", "34"}},
        Row{"flatProductsThenSums",
            "9x2+3x4+(6:3)+(5-5)",
            {"9x2+3x4+(6:3)+(5-5)", "9x2+3x4+2+0", "18+12+2+0", "32"}},
        Row{"leastExercise",
            "1+[1:1x1+(2-1)+(1-1)]",
            {"1+[1:1x1+(2-1)+(1-1)]", "1+[1:1x1+1+0]", "1+[1+1+0]", "1+2", "3"}},
        Row{"greatestExercise",
            "10x{[10+3x5+(10+10)+(9-5)]+11}",
            {"10x{[10+3x5+(10+10)+(9-5)]+11}", "10x{[10+3x5+20+4]+11}", "10x{[10+15+20+4]+11}",
             "10x{49+11}", "10x60", "600"}},
        Row{"threeFactorsInARow",
            "5+[3x2x4+(2+3)+(4-4)]",
            {"5+[3x2x4+(2+3)+(4-4)]", "5+[3x2x4+5+0]", "5+[24+5+0]", "5+29", "34"}},
        Row{"productInsideTheInnerGroup",
            "2+[3+1+(2x3)+(4-1)]",
            {"2+[3+1+(2x3)+(4-1)]", "2+[3+1+6+3]", "2+13", "15"}},
        Row{"groupsAtDifferentStagesShareALine",
            "(2x3+1)+(4+5)",
            {"(2x3+1)+(4+5)", "(6+1)+9", "7+9", "16"}},
        Row{"innerGroupsBeforeTheOuterOnes",
            "50x(85-(3x5)-(2+(2+1)))",
            {"50x(85-(3x5)-(2+(2+1)))", "50x(85-15-(2+3))", "50x(85-15-5)", "50x65", "3250"}},
        Row{"leftToRightWithinALevel", "8:4:2+8-4-2", {"8:4:2+8-4-2", "1+8-4-2", "3"}},
        Row{"aBracketedNumberLosesItsBrackets", "((5))+1", {"((5))+1", "(5)+1", "5+1", "6"}},
        Row{"fractionWrittenAsTheEngineWrites", "7:2+1", {"7:2+1", "3.5+1", "4.5"}},
        Row{"numberKeptAsWrittenUntilUsed", "(007)", {"(007)", "007"}},
        Row{"singleNumber", "12", {"12"}},
        Row{"blanksDroppedAfterTheFirstLine", " 2 x 3 ", {" 2 x 3 ", "6"}},
        Row{"negativeGroupSplicedAsTheResolverDoes", "5-(2-7)", {"5-(2-7)", "5--5", "10"}},
        Row{"groupAgainstANumberJoinsDigits", "2(3+4)", {"2(3+4)", "27"}},
        Row{"scientificValueGoesStraightToTheValue",
            "99999999x99999999-1",
            {"99999999x99999999-1", "9.9999998E+15"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A text without a value gives a one-line working holding risolvi's message alone, not the
// exercise. An empty text gives one empty line.
INSTANTIATE_TEST_SUITE_P(
    TextsWithoutAValue, Worked,
    ::testing::Values(
        Row{"unbalanced", "(5+3", {"Parentesi non bilanciate"}},
        Row{"closedTooEarly", "5+3)x(2", {"Parentesi chiusa non motivata"}},
        Row{"twoSigns", "5x+3", {"Errore: due segni insieme"}},
        Row{"faultInsideAGroup", "2x(3+)", {"Errore - Segno sconosciuto non filtrato (E)"}},
        Row{"divisionByZero", "6:(3-3)", {"Errore: divisione per zero"}}, Row{"empty", "", {""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each Tratto marks a piece of testo, by start offset and length, that replaced work done on the
// line before. It also carries the bracket kind the work sat in, or '\0' at top level. The first
// line marks nothing. In line two, 11 sits at offset 10 because "7x{[4+3x2+" is ten characters
// long.
TEST(PassaggiDettaglio, MarksWhatChangedWithTheBracketItCameFrom) {
    const std::vector<engine::Passaggio> lines =
        engine::passaggiDettaglio("7x{[4+3x2+(6+5)+(8-4)]+8}");
    ASSERT_EQ(lines.size(), 6U);
    using T = std::vector<std::pair<std::string, char>>;
    const std::array<T, 6> expected{T{},
                                    T{{"11", '('}, {"4", '('}},
                                    T{{"6", '['}},
                                    T{{"25", '['}},
                                    T{{"33", '{'}},
                                    T{{"231", '\0'}}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].testo);
        T got;
        for (const engine::Tratto& t : lines[i].tratti)
            got.emplace_back(lines[i].testo.substr(t.inizio, t.lunghezza), t.parentesi);
        EXPECT_EQ(got, expected[i]);
    }
    EXPECT_EQ(lines[1].tratti.front().inizio, 10U) << "the 11 that replaced (6+5)";
}

TEST(PassaggiDettaglio, AMessageIsALineWithNothingMarked) {
    const std::vector<engine::Passaggio> lines = engine::passaggiDettaglio("(5+3");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].testo, "Parentesi non bilanciate");
    EXPECT_TRUE(lines[0].tratti.empty());
}

// Here x becomes *, : becomes /, and square and curly brackets become round, while digits and the
// other signs stay in place. This is what lets a shown line be re-evaluated by risolvi.
TEST(FormaCalcolabile, TurnsTheSchoolSignsAndBracketsIntoTheComputedOnes) {
    EXPECT_EQ(engine::formaCalcolabile("7x{[4+3x2+(6:5)+(8-4)]+8}"), "7*((4+3*2+(6/5)+(8-4))+8)");
}

// ---------------------------------------------------------------- the property

// True when some group of the line holds nothing but one number: such a group loses its
// brackets in the line that makes it one number.
bool holdsABracketedNumber(const std::string& line) {
    // Only the most recent opening bracket is tracked, so a closing bracket is judged only when it
    // closes an innermost group. After that, open is npos and later closes are ignored until the
    // next opening. An empty group also counts, since find_first_not_of on an empty string returns
    // npos.
    std::size_t open = std::string::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '(' || c == '[' || c == '{') {
            open = i;
        } else if ((c == ')' || c == ']' || c == '}') && open != std::string::npos) {
            const std::string inside = line.substr(open + 1, i - open - 1);
            if (inside.find_first_not_of("0123456789") == std::string::npos)
                return true;
            open = std::string::npos;
        }
    }
    return false;
}

// Counts characters of line found anywhere in chars. It is used to require that each line has
// fewer operation signs, and no more brackets, than the line before.
std::size_t countOf(const std::string& line, std::string_view chars) {
    std::size_t n = 0;
    for (char c : line)
        n += chars.find(c) != std::string_view::npos ? 1 : 0;
    return n;
}

// Checks the working of one generated exercise; returns false after the first fault, so
// that a broken rule reports once, not for every exercise.
bool checkWorking(const generator::Exercise& e) {
    // Label2 is the shown form with x, : and school brackets, and TxtExpr is the text risolvi
    // computes. The value comes from TxtExpr, and every line of Label2's working is compared with
    // it through formaCalcolabile.
    SCOPED_TRACE("exercise " + e.Label2 + " (" + e.TxtExpr + ")");
    const std::string value = engine::risolvi(e.TxtExpr);
    const std::vector<engine::Passaggio> detail = engine::passaggiDettaglio(e.Label2);
    const Lines lines = engine::passaggi(e.Label2);
    bool ok = true;
    // Records a failure without stopping, so several broken rules on one line all show. Clearing
    // ok ends the line loop, and the false return lets callers stop too.
    const auto expect = [&ok](bool condition, const std::string& what) {
        if (!condition) {
            ADD_FAILURE() << what;
            ok = false;
        }
    };
    expect(lines.size() >= 2, "a working of at least two lines");
    // The loop below reads lines[i - 1], front and back, so a working shorter than two lines stops
    // here.
    if (lines.size() < 2)
        return false;
    expect(lines.size() == detail.size(), "passaggi and passaggiDettaglio agree");
    expect(lines.front() == e.Label2, "first line is the exercise");
    expect(lines.back() == value, "last line is the value, " + value);
    // The bounds 3 and 600 are the values of the least and greatest exercises, which the corner
    // test checks are both reached.
    const double v = engine::readNumber(value);
    expect(v >= 3 && v <= 600 && v == std::floor(v), "a whole value from 3 to 600");
    std::set<std::string> seen;
    for (std::size_t i = 0; i < lines.size() && ok; ++i) {
        const std::string& line = lines[i];
        expect(seen.insert(line).second, "line repeated: " + line);
        expect(engine::risolvi(engine::formaCalcolabile(line)) == value,
               "line with another value: " + line);
        expect(line.find_first_not_of("0123456789+-x:()[]{}") == std::string::npos,
               "line outside the shown form: " + line);
        if (i == 0)
            continue;
        expect(!holdsABracketedNumber(line), "a group left around one number: " + line);
        const std::string& before = lines[i - 1];
        // Strictly fewer signs means every line works out at least one operation, so a line
        // repeated or only reshaped fails.
        expect(countOf(line, "+-x:") < countOf(before, "+-x:"),
               "a line that works out no operation: " + line);
        expect(countOf(line, "()[]{}") <= countOf(before, "()[]{}"), "brackets added: " + line);
        // end is where the previous mark finished, so marks must be non-empty, ascending,
        // non-overlapping and inside the line.
        std::size_t end = 0;
        for (const engine::Tratto& t : detail[i].tratti) {
            expect(t.lunghezza > 0 && t.inizio >= end && t.inizio + t.lunghezza <= line.size(),
                   "marks out of order or out of the line: " + line);
            expect(t.parentesi == '(' || t.parentesi == '[' || t.parentesi == '{' ||
                       t.parentesi == '\0',
                   "mark of no bracket kind: " + line);
            end = t.inizio + t.lunghezza;
        }
        expect(!detail[i].tratti.empty(), "a line with nothing marked: " + line);
    }
    return ok;
}

using support::kFactorRange;
using support::kGreatest;
using support::kLeast;
using support::pick;
using support::ScriptedRandom;

// Every variant, every factor, every template (1 to 5), with each of the eight operand
// draws at its least or greatest: every shape the generator writes, at its corners.
TEST(PassaggiProperty, HoldsForEveryShapeWithOperandsAtTheirEnds) {
    // Runs through 10 variants × their factor choices × 5 templates × 256 operand corners. The
    // script lists draws in the order makeExercise takes them: eight operands, then the variant,
    // the factor (only when kFactorRange gives the variant a range) and the template. allUsed
    // confirms that every scripted draw was taken.
    std::set<std::string> exercises;
    std::set<int> values;
    for (int variante = 1; variante <= 10; ++variante) {
        // A variant whose factor range is 0 still needs one pass of the k loop, hence the max with
        // 1.
        const int factors = std::max(kFactorRange[variante], 1);
        for (int k = 1; k <= factors; ++k) {
            for (int modello = 1; modello <= 5; ++modello) {
                // Bit n of corners chooses least or greatest for operand n, so the 256 values
                // cover every mix of the eight operands.
                for (unsigned corners = 0; corners < 256; ++corners) {
                    std::vector<float> script;
                    for (int operand = 0; operand < 8; ++operand)
                        script.push_back((corners >> operand) & 1U ? kGreatest : kLeast);
                    script.push_back(pick(variante, 10));
                    if (kFactorRange[variante] != 0)
                        script.push_back(pick(k, kFactorRange[variante]));
                    script.push_back(pick(modello, 5));
                    ScriptedRandom random(script);
                    const generator::Exercise e = generator::makeExercise(random, 0);
                    ASSERT_TRUE(random.allUsed()) << "the script no longer fits the draws";
                    ASSERT_EQ(e.modello, modello);
                    // Stops at the first faulty exercise, so a broken rule is reported once.
                    if (!checkWorking(e))
                        return;
                    exercises.insert(e.Label2);
                    values.insert(std::stoi(engine::risolvi(e.TxtExpr)));
                }
            }
        }
    }
    // Both extreme exercises and both extreme values must appear, which shows the corners really
    // reach each end of the ranges.
    EXPECT_TRUE(exercises.count("1+[1:1x1+(2-1)+(1-1)]")) << "the least exercise";
    EXPECT_TRUE(exercises.count("10x{[10+3x5+(10+10)+(9-5)]+11}")) << "the greatest exercise";
    EXPECT_EQ(*values.begin(), 3);
    EXPECT_EQ(*values.rbegin(), 600);
}

// Operands anywhere in their ranges, as the game draws them.
TEST(PassaggiProperty, HoldsForManyDrawnExercises) {
    generator::UniformRandom random(20240611);
    // Indexed directly by modello 1 to 5, with slot 0 unused. An even spread over 200000 draws
    // gives about 40000 per template, so requiring more than 30000 catches a template the drawing
    // neglects.
    std::array<int, 6> byModello{};
    for (int i = 0; i < 200000; ++i) {
        const generator::Exercise e = generator::makeExercise(random, i % 86400);
        if (!checkWorking(e))
            return;
        ++byModello[static_cast<std::size_t>(e.modello)];
    }
    for (int modello = 1; modello <= 5; ++modello)
        EXPECT_GT(byModello[static_cast<std::size_t>(modello)], 30000) << "modello " << modello;
}

// ---------------------------------------------------------------- beyond the game

// A random text in the shown form: numbers (with leading zeros, points and minus signs
// now and then), the four signs and the three bracket shapes, nested a few levels.
std::string randomExpression(std::mt19937& rng, int depth) {
    // roll(n) gives 0 to n-1 by modulo and takes one draw from rng, so the order of the rolls
    // fixes which texts a seed produces.
    const auto roll = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::string text;
    const int terms = 1 + roll(4);
    for (int t = 0; t < terms; ++t) {
        if (t > 0)
            text += "+-x:"[roll(4)];
        if (roll(8) == 0)
            text += '-';
        if (depth > 0 && roll(3) == 0) {
            // One roll picks the shape for both ends, so each opening bracket is closed by its own
            // kind.
            const int shape = roll(3);
            text += "([{"[shape];
            text += randomExpression(rng, depth - 1);
            text += ")]}"[shape];
        } else {
            std::string number = std::to_string(roll(13));
            if (roll(20) == 0)
                number = "0" + number;
            if (roll(10) == 0)
                number += ".5";
            text += number;
        }
    }
    return text;
}

// Texts no exercise looks like, malformed ones included: the working ends in risolvi's
// answer, and every line of a working with a plain value has that value.
TEST(PassaggiProperty, HoldsForArbitraryTexts) {
    // One text in four is up to fifteen random characters, mostly malformed. The rest are random
    // expressions up to three levels deep. Either way, the last line must equal risolvi on
    // formaCalcolabile of the text.
    std::mt19937 rng(97);
    const std::string alphabet = "0123456789+-x:()[]{} .";
    int withValue = 0;
    int worked = 0;
    for (int i = 0; i < 100000; ++i) {
        std::string text;
        if (i % 4 == 0) {
            for (unsigned n = rng() % 16; n > 0; --n)
                text += alphabet[rng() % alphabet.size()];
        } else {
            text = randomExpression(rng, 3);
        }
        SCOPED_TRACE(text);
        const std::string value = engine::risolvi(engine::formaCalcolabile(text));
        const Lines lines = engine::passaggi(text);
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(lines.back(), value);
        // A non-number answer is a message or empty text, and it must stand alone as the only
        // line.
        if (!engine::isNumber(value)) {
            ASSERT_EQ(lines.size(), 1U) << "a text without a value gives the answer alone";
            continue;
        }
        ASSERT_EQ(lines.front(), text);
        ++withValue;
        worked += lines.size() > 2 ? 1 : 0;
        std::set<std::string> seen;
        for (const std::string& line : lines) {
            ASSERT_TRUE(seen.insert(line).second) << "repeated: " << line;
            // When the value has an E, the lines are not re-evaluated one by one; only the last
            // line's match from the ASSERT above holds.
            if (value.find('E') == std::string::npos) {
                ASSERT_EQ(engine::risolvi(engine::formaCalcolabile(line)), value) << line;
            }
        }
    }
    // More than a fifth of the texts must give more than two lines, so that the line checks are
    // reached and not bypassed by messages and one-step answers.
    EXPECT_GT(worked, 20000) << "the texts must reach the working, not stop at a message";
}

} // namespace
