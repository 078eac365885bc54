// The check of a line of working: hand-worked rows for each verdict and its edges, the
// explanations of wrong lines, and a property over the game's own working of its exercises.
#include "engine/diagnosi.h"
#include "engine/engine.h"
#include "engine/riga.h"
#include "generator/generator.h"
#include "support/uno_in_piu.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::EsitoRiga;
using engine::Sbaglio;

// A verdict by its name, so that a failure says which.
const char* nomeEsito(EsitoRiga esito) {
    // The names are listed in the enumerators' order, so indexing by the cast assumes EsitoRiga
    // runs from 0 to 3 in exactly this order. A verdict added to the enum needs its name added
    // here as well.
    constexpr const char* kNomi[] = {"Giusta", "Sbagliata", "NonSegue", "Illeggibile"};
    return kNomi[static_cast<int>(esito)];
}

// ---------------------------------------------------------------- verdicts

struct Row {
    // The name also becomes the test's suffix, so within its suite it must be unique and made only
    // of letters, digits and underscores.
    const char* name;
    // The line before: the exercise, or the last line written.
    std::string prima;
    // The line being checked against prima.
    std::string riga;
    EsitoRiga atteso;
};

// Lets gtest show a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class Checked : public ::testing::TestWithParam<Row> {};

TEST_P(Checked, GivesTheVerdictWorkedByHand) {
    const Row& row = GetParam();
    const engine::ControlloRiga c = engine::controllaRiga(row.prima, row.riga);
    // The names are compared, not the enum values, so a failure prints words such as NonSegue and
    // Giusta rather than numbers.
    EXPECT_STREQ(nomeEsito(c.esito), nomeEsito(row.atteso)) << row.prima << " -> " << row.riga;
    // Only a wrong line may carry an explanation; every other verdict must leave perche empty.
    if (c.esito != EsitoRiga::Sbagliata) {
        EXPECT_FALSE(c.perche.has_value()) << "an explanation for a line that is not wrong";
    }
}

// 3x2 is 6, 4+6 is 10 and 7-4 is 3, so the square bracket holds 9+6+10+3 = 28, and 8x28 = 224. The
// rows below reach this in one step or in several.
const std::string kEsercizio = "8x[9+3x2+(4+6)+(7-4)]"; // 224

// A right line replaces runs of the line before by their values, in one step or in several.
// Leading zeros still read as the number, so 007 stands for 3+4. A wrong line keeps the shape but
// puts in a number its run is not worth. In 2+3+4+5 to 6+8 the total of 14 agrees, yet 2+3 is 5,
// not 6, and 4+5 is 9, not 8. A group that divides by zero has no value, so any number put in its
// place is wrong.
INSTANTIATE_TEST_SUITE_P(
    Follows, Checked,
    ::testing::Values(
        Row{"innerGroupsWorked", kEsercizio, "8x[9+3x2+10+3]", EsitoRiga::Giusta},
        Row{"severalStepsAtOnceAfterEquals", kEsercizio, "= 8x28", EsitoRiga::Giusta},
        Row{"straightToTheValue", kEsercizio, "224", EsitoRiga::Giusta},
        Row{"oneStepLeavingAProduct", kEsercizio, "8x[9+6+(4+6)+3]", EsitoRiga::Giusta},
        Row{"bracketsOfOneNumberDropped", "(10)", "10", EsitoRiga::Giusta},
        Row{"bracketsKeptAroundTheValue", "8x[9+(4+6)]", "8x[9+(10)]", EsitoRiga::Giusta},
        Row{"sumsInAnotherOrder", "2+3+4", "2+7", EsitoRiga::Giusta},
        Row{"aFractionOnTheWayRightly", "7:2+1x2", "7:2+2", EsitoRiga::Giusta},
        Row{"leadingZeroesReplaceARun", "3+4+1", "007+1", EsitoRiga::Giusta},
        Row{"sumDoneBeforeTheProduct", "2x3+4", "2x7", EsitoRiga::Sbagliata},
        Row{"aRunWorthAnotherNumber", "8x28", "225", EsitoRiga::Sbagliata},
        Row{"twoSlipsThatCancel", "2+3+4+5", "6+8", EsitoRiga::Sbagliata},
        Row{"aGroupThatDividesByZeroReplaced", "(4:0)+2", "5+2", EsitoRiga::Sbagliata},
        Row{"aLineThatDividesByZero", "6:(3-3)+1", "6:0+1", EsitoRiga::Sbagliata}),
    [](const auto& info) { return std::string(info.param.name); });

// Star, capital X and slash are read as x and :, blanks are skipped and a leading = is dropped, on
// either line. So 12/4X2 followed by = 3*2 reads as 12:4x2 then 3x2, and 12:4 is 3.
INSTANTIATE_TEST_SUITE_P(
    Spellings, Checked,
    ::testing::Values(Row{"starInTheLine", "2x3x4", "6*4", EsitoRiga::Giusta},
                      Row{"capitalXInTheLine", "2x3x4", "2X12", EsitoRiga::Giusta},
                      Row{"slashInTheLine", "12:4:3", "3/3", EsitoRiga::Giusta},
                      Row{"spellingsOnTheLineBefore", "12/4X2", "= 3*2", EsitoRiga::Giusta},
                      Row{"blanksEverywhere", " 1 2 : 4 x 2 ", " =3 x 2", EsitoRiga::Giusta},
                      Row{"equalsOnTheLineBefore", "=2+3", "5", EsitoRiga::Giusta}),
    [](const auto& info) { return std::string(info.param.name); });

// Each line here reads as an expression, but it cannot be had from the line before by replacing
// runs with numbers. A line that is the same after spelling, or that grows, is NonSegue and not
// Giusta. A line before that does not read gives nothing to follow from.
INSTANTIATE_TEST_SUITE_P(
    DoesNotFollow, Checked,
    ::testing::Values(Row{"numbersMovedAbout", "8x28", "2+24", EsitoRiga::NonSegue},
                      Row{"aNumberCopiedWrong", "7+3x2", "8+3x2", EsitoRiga::NonSegue},
                      Row{"aSignCopiedWrong", "7+3x2", "7-6", EsitoRiga::NonSegue},
                      Row{"aBracketOfAnotherKind", "8x[9+(4+6)]", "8x(9+10)", EsitoRiga::NonSegue},
                      Row{"theSameLine", "8x28", "8x28", EsitoRiga::NonSegue},
                      Row{"theSameLineSpelledOtherwise", "8x28", " = 8 * 28", EsitoRiga::NonSegue},
                      Row{"aLongerLine", "8x28", "8x28+0", EsitoRiga::NonSegue},
                      // (2+3)x4 is 20, but "2+3)x(4" is no expression: no run it stands for.
                      Row{"aRunThatIsNoExpression", "(2+3)x(4+5)", "(20+5)", EsitoRiga::NonSegue},
                      Row{"afterALineThatIsNoExpression", "3+", "3", EsitoRiga::NonSegue}),
    [](const auto& info) { return std::string(info.param.name); });

// Every line before here is readable, so each verdict comes from the checked line alone. The
// causes are no expression at all, more than one =, a sign without an operand, a minus or a point
// making a number that is not a whole number from zero, empty or mismatched or unclosed brackets,
// a number pressed against a bracket with no sign, and a letter.
INSTANTIATE_TEST_SUITE_P(
    Unreadable, Checked,
    ::testing::Values(Row{"empty", "2+3", "", EsitoRiga::Illeggibile},
                      Row{"blanksOnly", "2+3", "   ", EsitoRiga::Illeggibile},
                      Row{"equalsOnly", "2+3", "=", EsitoRiga::Illeggibile},
                      Row{"twoEquals", "2+3", "==5", EsitoRiga::Illeggibile},
                      Row{"aSignLast", "2+3", "3+", EsitoRiga::Illeggibile},
                      Row{"twoSigns", "2+3", "2++3", EsitoRiga::Illeggibile},
                      Row{"aNegativeNumber", "2-3", "-1", EsitoRiga::Illeggibile},
                      Row{"aDecimalPoint", "7:2", "3.5", EsitoRiga::Illeggibile},
                      Row{"emptyBrackets", "2+3", "()", EsitoRiga::Illeggibile},
                      Row{"aNumberAgainstABracket", "3x4", "3(4)", EsitoRiga::Illeggibile},
                      Row{"bracketsOfMismatchedKinds", "(3+4)x2", "(3+4]x2",
                          EsitoRiga::Illeggibile},
                      Row{"anUnclosedBracket", "(3+4)x2", "(7x2", EsitoRiga::Illeggibile},
                      Row{"aLetter", "2+3", "5a", EsitoRiga::Illeggibile}),
    [](const auto& info) { return std::string(info.param.name); });

// "1+1+...+1" with `uni` ones: 2 x uni - 1 pieces.
std::string somme(int uni, const std::string& primo = "1") {
    std::string testo = primo;
    // The loop starts at 1 because primo is already the first number; a uni of 1 or less gives
    // primo alone.
    for (int i = 1; i < uni; ++i)
        testo += "+1";
    return testo;
}

TEST(LengthLimit, ALineAtTheLimitIsReadAndOnePastItIsNot) {
    static_assert(engine::kMaxPezziRiga == 512, "the rows below count 511 and 513 pieces");
    // 256 ones make 511 pieces, within kMaxPezziRiga; 257 ones make 513, past it.
    const std::string alLimite = somme(256);
    const std::string oltre = somme(257);
    // 2 followed by 254 ones is the line before with its first 1+1 replaced by 2: a right step at
    // the limit.
    EXPECT_EQ(engine::controllaRiga(alLimite, somme(255, "2")).esito, EsitoRiga::Giusta);
    EXPECT_EQ(engine::controllaRiga(alLimite, "256").esito, EsitoRiga::Giusta);
    // Too long as the checked line, it is not read at all.
    EXPECT_EQ(engine::controllaRiga(alLimite, oltre).esito, EsitoRiga::Illeggibile);
    // Too long as the line before, it is not read either, so even its true value does not follow,
    // just as after 3+.
    EXPECT_EQ(engine::controllaRiga(oltre, "257").esito, EsitoRiga::NonSegue);
}

// ---------------------------------------------------------------- explanations

struct Wrong {
    const char* name;
    std::string prima;
    std::string riga;
    // The kind of mistake the explanation must name.
    Sbaglio sbaglio;
    std::string operazione{}; // a slip's
};

void PrintTo(const Wrong& row, std::ostream* os) {
    *os << row.name;
}

class Explained : public ::testing::TestWithParam<Wrong> {};

TEST_P(Explained, ByTheDiagnosisOfTheLinesValue) {
    const Wrong& row = GetParam();
    const engine::ControlloRiga c = engine::controllaRiga(row.prima, row.riga);
    // ASSERT ends the test here, so perche is never dereferenced when the verdict is not Sbagliata
    // or the explanation is missing.
    ASSERT_EQ(c.esito, EsitoRiga::Sbagliata) << nomeEsito(c.esito);
    ASSERT_TRUE(c.perche.has_value());
    EXPECT_EQ(engine::chiave(c.perche->sbaglio), engine::chiave(row.sbaglio));
    EXPECT_EQ(c.perche->operazione, row.operazione);
}

// In 9-3+2 to 9-5, 3+2 was added before subtracting (the value is 8, not 4). In 2+3x4 to 5x4 the
// work went left to right instead of doing the product first. In 12:2x3 to 12:6, 2x3 was done
// before the division. In 2x(3+4) to 10, 2x3+4 was worked as if the brackets were absent. 7x8 is
// 56, and 65 swaps its digits. A slip names its run in operazione. A right total reached by two
// slips gets Nessuno.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Explained,
    ::testing::Values(
        Wrong{"additionsBeforeSubtractions", "9-3+2", "9-5", Sbaglio::PiuPrimaDelMeno},
        Wrong{"sumsBeforeProducts", "2x3+4", "2x7", Sbaglio::PiuPrimaDelPer},
        Wrong{"leftToRight", "2+3x4", "5x4", Sbaglio::SinistraADestra},
        Wrong{"productsBeforeQuotients", "12:2x3", "12:6", Sbaglio::PerPrimaDelDiviso},
        Wrong{"bracketsIgnored", "2x(3+4)", "10", Sbaglio::SenzaParentesi},
        Wrong{"digitsSwapped", "7x8", "65", Sbaglio::CifreScambiate},
        Wrong{"aSlip", "8x28", "225", Sbaglio::Svista, "8x28"},
        // Read as the board reads it: the slip is told in the shown signs.
        Wrong{"aSlipTypedWithAStar", "8*28", "= 223", Sbaglio::Svista, "8x28"},
        Wrong{"rightValueByTwoSlips", "2+3+4+5", "6+8", Sbaglio::Nessuno},
        // The line before divides by zero: the diagnosis has no right value to start from.
        Wrong{"afterALineThatDividesByZero", "(4:0)+2", "5+2", Sbaglio::Ignoto}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows where the line is wrong, yet what it is worth leaves the diagnosis nothing to explain.
struct Unexplained {
    const char* name;
    std::string prima;
    std::string riga;
};

void PrintTo(const Unexplained& row, std::ostream* os) {
    *os << row.name;
}

class NotExplained : public ::testing::TestWithParam<Unexplained> {};

// 7:3 is no whole number, 2-7 falls below zero and 6:0 has no value. Each stays Sbagliata but
// carries no perche.
TEST_P(NotExplained, WhenTheLineIsWorthNoWholeNumberFromZero) {
    const engine::ControlloRiga c = engine::controllaRiga(GetParam().prima, GetParam().riga);
    EXPECT_EQ(c.esito, EsitoRiga::Sbagliata) << nomeEsito(c.esito);
    EXPECT_FALSE(c.perche.has_value());
}

INSTANTIATE_TEST_SUITE_P(Values, NotExplained,
                         ::testing::Values(Unexplained{"aFraction", "7:2+1", "7:3"},
                                           Unexplained{"belowZero", "2-3+4", "2-7"},
                                           Unexplained{"aDivisionByZero", "6:(3-3)+1", "6:0+1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the game's own working

using support::unoInPiu;

// Checks the working of one exercise; false after the first fault, so that a broken rule
// reports once.
bool checkWorking(const std::string& esercizio) {
    SCOPED_TRACE("exercise " + esercizio);
    // The first line is the exercise as written, and each later line is the game's next step.
    // Fewer than two lines means there is no step to check.
    const std::vector<std::string> righe = engine::passaggi(esercizio);
    if (righe.size() < 2) {
        ADD_FAILURE() << "no working";
        return false;
    }
    for (std::size_t i = 1; i < righe.size(); ++i) {
        const std::string& riga = righe[i];
        // Each line must follow both from the line before it and from the exercise itself, so the
        // check of several steps at once is covered as well.
        for (const std::string& prima : {righe[i - 1], esercizio}) {
            const engine::ControlloRiga c = engine::controllaRiga(prima, riga);
            if (c.esito != EsitoRiga::Giusta) {
                ADD_FAILURE() << prima << " -> " << riga << ": " << nomeEsito(c.esito);
                return false;
            }
        }
        // The line changed by unoInPiu must still be read, and must not be judged right. Only
        // Sbagliata or NonSegue pass.
        const std::string sbagliata = unoInPiu(riga);
        const EsitoRiga esito = engine::controllaRiga(righe[i - 1], sbagliata).esito;
        if (esito == EsitoRiga::Giusta || esito == EsitoRiga::Illeggibile) {
            ADD_FAILURE() << righe[i - 1] << " -> " << sbagliata << ": " << nomeEsito(esito);
            return false;
        }
    }
    return true;
}

class GameWorking : public ::testing::TestWithParam<generator::Livello> {};

TEST_P(GameWorking, EveryLineIsRightAfterTheOneBeforeAndAfterTheExercise) {
    // The seed is fixed, so a failure repeats, and it differs by level, so each level draws its
    // own exercises.
    generator::UniformRandom random(20240611 + static_cast<int>(GetParam()));
    for (int i = 0; i < 4000; ++i) {
        // Label2 is the shown form of the exercise, and it is the text passaggi works on.
        const generator::Exercise e = generator::makeExercise(random, i % 86400, GetParam());
        // checkWorking has already reported the fault, so the first failing exercise ends the test
        // instead of flooding it.
        if (!checkWorking(e.Label2))
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, GameWorking,
                         ::testing::Values(generator::Livello::Primo, generator::Livello::Secondo,
                                           generator::Livello::Terzo),
                         [](const auto& info) {
                             // The level names become the test suffixes.
                             return std::string(info.param == generator::Livello::Primo ? "Primo"
                                                : info.param == generator::Livello::Secondo
                                                    ? "Secondo"
                                                    : "Terzo");
                         });

// The value of a line as the board reads it, when it is a whole number of at least 0.
TEST(ValoreIntero, AWholeValueOrNone) {
    // [10:5]+{1} is 2+1 = 3, so square and curly brackets are read. A fraction, a value below
    // zero, a division by zero, a lone bracket and the empty line all give no value, while 0 does
    // count.
    const struct {
        const char* riga;
        std::optional<long long> valore;
    } rows[] = {
        {"8x28", 224},         {"= 2 X 3", 6},        {"[10:5]+{1}", 3},
        {"7:2", std::nullopt}, {"3-5", std::nullopt}, {"4:0", std::nullopt},
        {"(", std::nullopt},   {"", std::nullopt},    {"0", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(engine::valoreIntero(row.riga), row.valore) << row.riga;
    // Blanks and the leading = are dropped, and *, / and X become x, : and x.
    EXPECT_EQ(engine::rigaLetta(" = 3 * 4 / 2 X 1"), "3x4:2x1");
}

} // namespace
