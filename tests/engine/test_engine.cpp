/*
 * Pins the exact text that the engine's calculator functions return: Eval on flat expressions,
 * risolvi on bracketed ones, and the helpers numberText, isNumber, IsIn and leadingNumber. Most
 * cases are table rows of input and expected text fed to parameterised suites, so adding a case
 * means adding one Row. Eval rows cover values, single numbers kept as written, and which error
 * message wins. Risolvi rows cover brackets, dropped characters and messages that come out of
 * groups. A random generator with its own exact recursive-descent evaluator cross-checks risolvi
 * on whole-number expressions, and single tests cover deep nesting, the length limit and the
 * process locale.
 */
#include "engine/engine.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// One table case. The name becomes the test-name suffix through the generator lambdas, so it must
// be unique within its suite and made only of characters gtest allows in test names.
struct Row {
    const char* name;
    std::string input;
    std::string expected;
};

// Found by gtest through argument-dependent lookup, so failure output shows the row name instead
// of a byte dump of the struct and its long strings.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

// kUnknown ends with an open parenthesis because each row appends the offending character and a
// closing one, so a blank is expected as kUnknown + " )".
const std::string kUnknown = "Errore - Segno sconosciuto non filtrato (";
const std::string kBrackets = "Errore - parentesi non filtrate";
const std::string kNotFollowed = "Errore:Segno operazionale non seguito da numero";
const std::string kTwoSigns = "Errore: due segni insieme";
const std::string kInvalid = "Errore:operazione  non valida";
const std::string kZero = "Errore: divisione per zero";
const std::string kTooBig = "Errore: numero troppo grande";

// --- Eval -----------------------------------------------------------------------

class EvalRows : public ::testing::TestWithParam<Row> {};

// EXPECT_EQ compares whole strings, so wording, spacing and number format all count. The streamed
// input shows which row failed.
TEST_P(EvalRows, GivesExactText) {
    EXPECT_EQ(engine::Eval(GetParam().input), GetParam().expected) << "input: " << GetParam().input;
}

// 10/3*3 shows that each intermediate is rounded to fifteen significant digits before the next
// operation: 10/3 becomes 3.33333333333333, and times 3 that gives 9.99999999999999, not 10. Fixed
// notation holds from 0.0001 up to just under 1E+15. Outside that range the result is written as
// mantissa, E, sign and an exponent of at least two digits, as in 5E-05 and 1E+300.
INSTANTIATE_TEST_SUITE_P(
    Values, EvalRows,
    ::testing::Values(Row{"precedence", "2+3*4", "14"}, Row{"divisionLeftAssoc", "8/4/2", "1"},
                      Row{"subtractionLeftAssoc", "8-4-2", "2"}, Row{"leadingMinus", "-5-5", "-10"},
                      Row{"bareFractions", ".5+.5", "1"}, Row{"fractionTimes", "1.5*2", "3"},
                      Row{"negTimesNeg", "-2*-3", "6"}, Row{"minusMinus", "5--3", "8"},
                      Row{"plusMinus", "3+-2", "1"}, Row{"halfResult", "7/2+1", "4.5"},
                      Row{"third", "1/3", "0.333333333333333"},
                      Row{"roundedBeforeNextOp", "10/3*3", "9.99999999999999"},
                      Row{"scientificLarge", "99999999*99999999", "9.9999998E+15"},
                      Row{"scientificSmall", "1/20000", "5E-05"},
                      Row{"fixedAtMinus4", "1/10000", "0.0001"},
                      Row{"fixedAt14", "99999999999999*10", "999999999999990"},
                      Row{"scientificAt15", "100000000000000*10", "1E+15"},
                      Row{"fifteenDigitsRounded", "123456789012345.6*10", "1.23456789012346E+15"},
                      Row{"threeDigitExponent",
                          "1" + std::string(200, '0') + "*1" + std::string(100, '0'), "1E+300"},
                      Row{"noNegativeZero", "-0*5", "0"}, Row{"zeroDifference", "3-3", "0"},
                      Row{"wholeNumber", "50*65", "3250"}),
    [](const auto& info) { return std::string(info.param.name); });

// When the input is one number alone, it comes back exactly as typed, with leading zeros, a
// trailing point and minus zero kept. The same numbers inside an operation are reformatted
// instead. Empty input gives empty text.
INSTANTIATE_TEST_SUITE_P(SingleNumberAsWritten, EvalRows,
                         ::testing::Values(Row{"leadingZeros", "007", "007"},
                                           Row{"trailingZero", "1.50", "1.50"},
                                           Row{"trailingPoint", "5.", "5."},
                                           Row{"minusZero", "-0", "-0"}, Row{"empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Between an unknown character and a bracket, whichever comes first in the text is reported ("x("
// against "(x"). An unknown character also wins over an earlier sign problem, as "+5 " reporting
// the trailing blank shows. A well-formed multi-byte character is echoed whole, and every
// malformed sequence (invalid, truncated, overlong, surrogate) is echoed as the same three bytes.
// E is rejected in input even though the engine writes it in results. A number too long for a
// double is rejected when read.
INSTANTIATE_TEST_SUITE_P(
    Messages, EvalRows,
    ::testing::Values(
        Row{"blank", "5 + 3", kUnknown + " )"}, Row{"letterX", "5x3", kUnknown + "x)"},
        Row{"comma", "3,5", kUnknown + ",)"}, Row{"letterBeforeBracket", "x(", kUnknown + "x)"},
        Row{"bracketBeforeLetter", "(x", kBrackets}, Row{"brackets", "(1+2)", kBrackets},
        Row{"accentedIsOneCodePoint",
            "5\xC3\xA8"
            "3",
            kUnknown + "\xC3\xA8)"},
        Row{"invalidUtf8", "5\xFF", kUnknown + "\xEF\xBF\xBD)"},
        Row{"truncatedUtf8", "5\xC3", kUnknown + "\xEF\xBF\xBD)"},
        Row{"overlongUtf8", "5\xC0\xAF", kUnknown + "\xEF\xBF\xBD)"},
        Row{"surrogateUtf8", "5\xED\xA0\x80", kUnknown + "\xEF\xBF\xBD)"},
        Row{"fourByteUtf8", "1\xF0\x9F\x98\x80", kUnknown + "\xF0\x9F\x98\x80)"},
        Row{"leadingPlus", "+5", kNotFollowed}, Row{"trailingPlus", "5+", kNotFollowed},
        Row{"onlyTimes", "*", kNotFollowed}, Row{"onlyMinus", "-", kNotFollowed},
        Row{"timesMinusAtEnd", "5*-", kNotFollowed}, Row{"minusMinusAtEnd", "5--", kNotFollowed},
        Row{"onlyPoint", ".", kNotFollowed}, Row{"doubleMinusFirst", "--5", kNotFollowed},
        Row{"twoPointsFirst", "1.2.3+1", kNotFollowed}, Row{"plusTimes", "5+*3", kTwoSigns},
        Row{"minusPlus", "5-+3", kTwoSigns}, Row{"timesDivide", "5*/3", kTwoSigns},
        Row{"timesPlus", "3*+2", kTwoSigns}, Row{"mergedDoubleMinus", "5*--3", kInvalid},
        Row{"lonePoint", "5+.+3", kInvalid}, Row{"twoPointsInside", "1+1.2.3+1", kInvalid},
        Row{"firstCheckWins", "+5 ", kUnknown + " )"}, Row{"divisionByZero", "6/0", kZero},
        Row{"divisionByZeroAfterSum", "1+6/0", kZero}, Row{"zeroDivisorWithPoint", "6/0.0", kZero},
        Row{"exponentIsNoInput", "1E+5*1", kUnknown + "E)"},
        Row{"readBeyondDouble", std::string(400, '9') + "*1", kTooBig},
        Row{"productBeyondDouble", "1" + std::string(200, '0') + "*1" + std::string(200, '0'),
            kTooBig}),
    [](const auto& info) { return std::string(info.param.name); });

// Drives the formatter directly with doubles. Rounding to fifteen significant digits happens
// before the notation is chosen. So 0.00009999999999999999 rounds to 0.0001 and stays fixed, and
// 999999999999999.9 rounds to 1E+15 and switches, while 999999999999999.4 stays fixed. Negative
// zero prints as 0.
TEST(EvalNumberText, SwitchesNotationExactlyAtFifteenDigits) {
    const std::vector<std::pair<double, std::string>> rows = {
        {0.0001, "0.0001"},
        {0.00009999999999999999, "0.0001"}, // rounds up to exponent -4 first
        {0.00001, "1E-05"},
        {99999999999999.9, "99999999999999.9"},
        {999999999999999.4, "999999999999999"},
        {999999999999999.9, "1E+15"},
        {-2.5, "-2.5"},
        {-0.0, "0"},
        {1e100, "1E+100"},
        {1.5e-300, "1.5E-300"},
    };
    for (const auto& [value, text] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(engine::numberText(value), text);
    }
}

// Accepts every form the engine itself writes, including E with an explicit sign, as well as a
// leading minus and bare points at either end. Rejects a leading plus, a lowercase e, an E missing
// its sign or digits, a second point, and tokens that are only signs or points.
TEST(EvalNumberTest, AcceptsOnlyWholeNumberTokens) {
    for (const char* yes : {"12", "-12", "5.", ".5", "-.5", "1.5", "9.9999998E+15", "1E-05", "007"})
        EXPECT_TRUE(engine::isNumber(yes)) << yes;
    for (const char* no : {"", "+", "-", "*", "/", ".", "-.", "--", "-+", "1.2.3", "1E5", "1E+",
                           "E+5", "+5", "1e+5"})
        EXPECT_FALSE(engine::isNumber(no)) << no;
}

// Matching is exact and case-sensitive on the whole string. A token that merely starts with a
// candidate does not match, and an empty list matches nothing.
TEST(IsIn, FindsOnlyExactCandidates) {
    EXPECT_TRUE(engine::IsIn("-", {"-", "+", "/", "*"}));
    EXPECT_TRUE(engine::IsIn("*", {"-", "+", "/", "*"}));
    EXPECT_FALSE(engine::IsIn("-3", {"-", "+", "/", "*"}));
    EXPECT_FALSE(engine::IsIn("X", {"x"}));
    EXPECT_FALSE(engine::IsIn("-", {}));
}

// --- risolvi --------------------------------------------------------------------

class RisolviRows : public ::testing::TestWithParam<Row> {};

TEST_P(RisolviRows, GivesExactText) {
    EXPECT_EQ(engine::risolvi(GetParam().input), GetParam().expected)
        << "input: " << GetParam().input;
}

// Characters other than digits, signs, points and round brackets are dropped, not reported, so
// "5x3" becomes 53 and "[5+3]*2" becomes 5+3*2 = 11. A group's value is spliced in as text. So a
// group next to a number or another group joins digits: 2(3+4) gives 27 and (3+4)(1+1) gives 72. A
// negative group after a minus makes a double minus: 5-(2-7) becomes 5--5 = 10.
INSTANTIATE_TEST_SUITE_P(
    Values, RisolviRows,
    ::testing::Values(
        Row{"designText", "50*(85-(3*5)-(2+(2+1)))", "3250"},
        Row{"exercise", "7+((3+2+4+(5+9)+(6-2))+8)", "42"}, Row{"doubleGroup", "((5))", "5"},
        Row{"groupKeepsText", "(007)", "007"}, Row{"nested", "(((1+2)*3)-4)/5", "1"},
        Row{"halfTimesTwo", "(7/2)*2", "7"}, Row{"blanksDropped", "5 + 3", "8"},
        Row{"displayTimesDropped", "5x3", "53"}, Row{"commaDropped", "3,5+1", "36"},
        Row{"squareDropped", "[5+3]*2", "11"}, Row{"curlyDropped", "{2}", "2"},
        Row{"allDropped", "abc", ""}, Row{"empty", "", ""},
        Row{"negativeAfterMinus", "5-(2-7)", "10"}, Row{"negativeAfterMinus2", "3-(2-7)", "8"},
        Row{"negativeAfterTimes", "5*(2-7)", "-25"}, Row{"negativeFirst", "(2-7)*3", "-15"},
        Row{"groupAgainstNumber", "(2-7)5", "-55"}, Row{"numberAgainstGroup", "2(3+4)", "27"},
        Row{"groupAgainstGroup", "(3+4)(1+1)", "72"}, Row{"twoSingleGroups", "(1)(2)", "12"},
        Row{"nonAsciiDropped", "5\xC3\xA8+3", "8"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stray closing bracket is reported ahead of an unbalanced count, even in "5)((((". In "x(" the
// x is dropped first, leaving one unbalanced bracket. A group whose result is a message or
// scientific text is spliced in, so the outer evaluation meets the letter E and reports it as
// unknown, as in (5+) and 1+(6/0). A zero divisor made by a group, as in 12/(3-3), gives the
// division message. An empty group alone gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Messages, RisolviRows,
    ::testing::Values(Row{"closeFirst", ")(", "Parentesi chiusa non motivata"},
                      Row{"closeAfterNumber", "5)", "Parentesi chiusa non motivata"},
                      Row{"closeAfterSum", "5+3)", "Parentesi chiusa non motivata"},
                      Row{"closeBeforeOpenUnbalanced", "5)((((", "Parentesi chiusa non motivata"},
                      Row{"openOnly", "(5", "Parentesi non bilanciate"},
                      Row{"openTwice", "((5)", "Parentesi non bilanciate"},
                      Row{"openSum", "(5+3", "Parentesi non bilanciate"},
                      Row{"filteredLetterThenOpen", "x(", "Parentesi non bilanciate"},
                      Row{"minusPrefixGroup", "-(2-7)", kNotFollowed},
                      Row{"emptyGroupAfterSign", "5+()", kNotFollowed},
                      Row{"emptyGroupAlone", "()", ""},
                      Row{"timesMinusGroup", "5*-(2-7)", kInvalid},
                      Row{"faultyGroup", "(5+)", kUnknown + "E)"},
                      Row{"faultyGroupInProduct", "2*(3+)", kUnknown + "E)"},
                      Row{"scientificGroup", "(99999999*99999999)+1", kUnknown + "E)"},
                      Row{"zeroDivisorInGroup", "12/(3-3)", kZero},
                      Row{"zeroDivisionInsideGroup", "1+(6/0)", kUnknown + "E)"}),
    [](const auto& info) { return std::string(info.param.name); });

// 16383 pairs plus the digit make 32767 characters, and the ASSERT checks that this still fits
// kMaxExprLength. The second text nests 5000 sums, 1+(1+(...+0)), so each level's value feeds the
// next and the result is 5000.
TEST(Risolvi, SurvivesDeepNestingWithoutRecursion) {
    const int depth = 16383; // the deepest nesting that fits the longest accepted text
    std::string text = std::string(depth, '(') + "7" + std::string(depth, ')');
    ASSERT_LE(text.size(), engine::kMaxExprLength);
    EXPECT_EQ(engine::risolvi(text), "7");

    std::string sum;
    for (int i = 0; i < 5000; ++i)
        sum += "(1+";
    sum += "0" + std::string(5000, ')');
    EXPECT_EQ(engine::risolvi(sum), "5000");
}

// Grows 1+1+...+1 to exactly kMaxExprLength characters. A text of length L built this way holds
// L/2+1 ones (integer division): for example "1+1+1+1" has length 7 and 7/2+1 = 4 ones. One more
// "+1" crosses the limit. The 100000 blanks show that the limit is measured after dropping
// characters.
TEST(Risolvi, LimitsTheFilteredLengthNotTheRawOne) {
    std::string longest = "1";
    while (longest.size() + 2 <= engine::kMaxExprLength)
        longest += "+1";
    ASSERT_EQ(longest.size(), engine::kMaxExprLength);
    EXPECT_EQ(engine::risolvi(longest), std::to_string(engine::kMaxExprLength / 2 + 1));
    EXPECT_EQ(engine::risolvi(longest + "+1"), "Errore: espressione troppo lunga");
    // Dropped characters do not count.
    EXPECT_EQ(engine::risolvi(std::string(100000, ' ') + "2*3"), "6");
    // Eval itself has no limit.
    std::string flat = "1";
    for (int i = 0; i < 50000; ++i)
        flat += "+1";
    EXPECT_EQ(engine::Eval(flat), "50001");
}

// Switches the process to an Italian locale where printf writes a decimal comma, and confirms the
// switch took effect. It then checks that the engine still reads and writes points. The test is
// skipped when the locale is not installed. EXPECT failures do not stop the test, so the reset to
// the C locale at the end still runs.
TEST(Engine, IgnoresTheProcessLocale) {
    const char* italian = std::setlocale(LC_ALL, "it_IT.UTF-8");
    if (italian == nullptr)
        GTEST_SKIP() << "it_IT.UTF-8 is not generated here (scripts/setup.sh makes it)";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 2.5);
    EXPECT_STREQ(buf, "2,5") << "the locale did not take effect";
    EXPECT_EQ(engine::Eval("7/2+1"), "4.5");
    EXPECT_EQ(engine::Eval("1.5*2"), "3");
    EXPECT_EQ(engine::risolvi("(1/3)*1"), "0.333333333333333");
    EXPECT_EQ(engine::leadingNumber("2.5"), 2.5);
    std::setlocale(LC_ALL, "C");
}

// Blanks and tabs are skipped before and inside the number (" 1 2 0" is 120), but a leading
// carriage return stops reading. Reading takes a sign, digits, one point and an exponent, and
// stops at any other character. An exponent letter without digits is left unread (3E+ is 3). A
// second sign gives 0, and a comma ends the number.
TEST(LeadingNumber, ReadsTheNumberATextBeginsWith) {
    const std::vector<std::pair<std::string, double>> rows = {
        {"", 0},       {"abc", 0}, {"120\r\n", 120}, {"120", 120}, {" 1 2 0", 120}, {"\t-5\n", -5},
        {"+7", 7},     {"007", 7}, {"2.5.1", 2.5},   {".5", 0.5},  {"-.5x", -0.5},  {"1E3", 1000},
        {"1e+2", 100}, {"3E", 3},  {"3E+", 3},       {"4-2", 4},   {"- 3", -3},     {"--3", 0},
        {".", 0},      {"1,5", 1}, {"12abc", 12},    {"\r12", 0},
    };
    for (const auto& [text, value] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(engine::leadingNumber(text), value);
    }
    // Exponents past the double range saturate to plus or minus HUGE_VAL, and ones below it
    // underflow to zero.
    EXPECT_EQ(engine::leadingNumber("1E999"), HUGE_VAL);
    EXPECT_EQ(engine::leadingNumber("-1E999"), -HUGE_VAL);
    EXPECT_EQ(engine::leadingNumber("1E-999"), 0.0);
}

// Random expressions of whole numbers with +, -, * and round brackets: the engine must
// agree with an exact evaluation done here by a plain recursive descent.
class ExactCheck {
  public:
    // A fixed seed makes the expression sequence the same on every run, so a failure reproduces.
    explicit ExactCheck(std::uint32_t seed) : rng_(seed) {}

    // A sum has one to four terms, a term one or two factors, and a factor is a number from 0 to
    // 30 or, while depth remains, a bracketed sum one level shallower. So expression(4) nests at
    // most four bracket levels and never writes a minus before a number.
    std::string expression(int depth) {
        std::string text = term(depth);
        const int terms = pick(0, 3);
        for (int i = 0; i < terms; ++i)
            text += (pick(0, 1) ? "+" : "-") + term(depth);
        return text;
    }

    // The exact value, or nothing when some intermediate value reaches 10^15, where the
    // engine rightly switches to scientific notation.
    static std::optional<std::int64_t> value(const std::string& text) {
        // largest_ is static so that the static parse helpers can record into it. It is reset
        // before each parse, and any sum or product reaching 10^15 in magnitude voids the result.
        // Single numbers are not noted, since they never exceed 30.
        std::size_t pos = 0;
        largest_ = 0;
        const std::int64_t v = parseSum(text, pos);
        if (largest_ >= 1'000'000'000'000'000LL)
            return std::nullopt;
        return v;
    }

  private:
    std::string term(int depth) {
        std::string text = factor(depth);
        if (pick(0, 2) == 0)
            text += "*" + factor(depth);
        return text;
    }
    std::string factor(int depth) {
        if (depth > 0 && pick(0, 2) == 0)
            return "(" + expression(depth - 1) + ")";
        return std::to_string(pick(0, 30));
    }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Left-associative: each sign applies to the running value, so 8-4-2 is (8-4)-2 = 2, the same
    // order the engine uses.
    static std::int64_t parseSum(const std::string& s, std::size_t& pos) {
        std::int64_t v = parseProduct(s, pos);
        while (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
            const char op = s[pos++];
            const std::int64_t r = parseProduct(s, pos);
            v = op == '+' ? v + r : v - r;
            note(v);
        }
        return v;
    }
    // Multiplication binds tighter because each operand of a sum is a whole product parsed here.
    static std::int64_t parseProduct(const std::string& s, std::size_t& pos) {
        std::int64_t v = parseAtom(s, pos);
        while (pos < s.size() && s[pos] == '*') {
            ++pos;
            v *= parseAtom(s, pos);
            note(v);
        }
        return v;
    }
    // Relies on text from expression(): an atom never starts at the end, and every opening bracket
    // has its close, which is skipped unchecked.
    static std::int64_t parseAtom(const std::string& s, std::size_t& pos) {
        if (s[pos] == '(') {
            ++pos;
            const std::int64_t v = parseSum(s, pos);
            ++pos; // ')'
            return v;
        }
        std::int64_t v = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9')
            v = v * 10 + (s[pos++] - '0');
        return v;
    }

    static void note(std::int64_t v) { largest_ = std::max<std::int64_t>(largest_, std::llabs(v)); }

    std::mt19937 rng_;
    static inline std::int64_t largest_ = 0;
};

// Whole numbers below 10^15 are exact in a double and print in fixed notation, so the engine must
// match the integer text exactly. The final EXPECT keeps skipped cases from hiding most of the
// 20000 runs.
TEST(Risolvi, AgreesWithExactEvaluationOnRandomWholeNumberExpressions) {
    ExactCheck check(20261213);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = check.expression(4);
        const auto exact = ExactCheck::value(text);
        if (!exact)
            continue;
        ++checked;
        ASSERT_EQ(engine::risolvi(text), std::to_string(*exact)) << text;
    }
    EXPECT_GT(checked, 15000) << "too few expressions stayed in range to mean anything";
}

} // namespace
