// The mistake diagnosis: hand-worked rows for every kind and every tie-break, and a property
// over the exercises the generator makes, checked against readings worked apart from the
// engine (support/letture.h).
#include "engine/diagnosi.h"
#include "engine/engine.h"
#include "generator/generator.h"
#include "support/letture.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::Sbaglio;
using Lines = std::vector<std::string>;
using support::Lettura;

constexpr std::array<Sbaglio, 5> kRegole{Sbaglio::SinistraADestra, Sbaglio::PiuPrimaDelPer,
                                         Sbaglio::PerPrimaDelDiviso, Sbaglio::PiuPrimaDelMeno,
                                         Sbaglio::SenzaParentesi};

Lettura letturaDi(Sbaglio sbaglio) {
    switch (sbaglio) {
    case Sbaglio::SinistraADestra:
        return Lettura::SinistraADestra;
    case Sbaglio::PiuPrimaDelPer:
        return Lettura::PiuPrimaDelPer;
    case Sbaglio::PerPrimaDelDiviso:
        return Lettura::PerPrimaDelDiviso;
    case Sbaglio::PiuPrimaDelMeno:
        return Lettura::PiuPrimaDelMeno;
    case Sbaglio::SenzaParentesi:
        return Lettura::SenzaParentesi;
    default:
        return Lettura::Giusta;
    }
}

bool isRule(Sbaglio sbaglio) {
    return sbaglio >= Sbaglio::SinistraADestra && sbaglio <= Sbaglio::SenzaParentesi;
}

std::optional<long long> value(const std::string& line, Lettura lettura) {
    return support::intero(support::valoreLetto(line, lettura));
}

// Checks the working of a diagnosis, and returns false at the first fault so that a broken
// rule reports once. A rule's lines are each worth the answer by the rule (the lines after
// the first of SenzaParentesi have no brackets of the exercise left, and are read rightly);
// a slip's lines are la lavagna's up to the slip, each worth the right value, and from the
// slip on each is worth the answer.
bool checkWorking(const std::string& esercizio, const std::string& risposta,
                  const engine::Diagnosi& d) {
    SCOPED_TRACE(esercizio + " -> " + risposta + " (" + std::string(engine::chiave(d.sbaglio)) +
                 ")");
    const Lines& lines = d.percorso;
    if (!isRule(d.sbaglio) && d.sbaglio != Sbaglio::Svista) {
        EXPECT_TRUE(lines.empty());
        return lines.empty();
    }
    const long long answer = std::stoll(risposta);
    if (lines.size() < 2 || lines.front() != esercizio || lines.back() != std::to_string(answer)) {
        ADD_FAILURE() << "first line the exercise, last the answer: "
                      << ::testing::PrintToString(lines);
        return false;
    }
    if (isRule(d.sbaglio)) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const Lettura lettura = k > 0 && d.sbaglio == Sbaglio::SenzaParentesi
                                        ? Lettura::Giusta
                                        : letturaDi(d.sbaglio);
            if (value(lines[k], lettura) != answer) {
                ADD_FAILURE() << "line not worth the answer: " << lines[k];
                return false;
            }
        }
        return true;
    }
    const std::optional<long long> right = value(esercizio, Lettura::Giusta);
    const Lines lavagna = engine::passaggi(esercizio);
    std::size_t slip = 0;
    while (slip < lines.size() && value(lines[slip], Lettura::Giusta) == right) {
        if (slip >= lavagna.size() || lines[slip] != lavagna[slip]) {
            ADD_FAILURE() << "before the slip, not la lavagna's line: " << lines[slip];
            return false;
        }
        ++slip;
    }
    for (std::size_t k = slip; k < lines.size(); ++k) {
        if (value(lines[k], Lettura::Giusta) != answer) {
            ADD_FAILURE() << "after the slip, a line not worth the answer: " << lines[k];
            return false;
        }
    }
    EXPECT_TRUE(!d.operazione.empty() && !d.giusto.empty() && !d.scritto.empty());
    return slip >= 1;
}

// ---------------------------------------------------------------- the rows

struct Row {
    const char* name;
    std::string esercizio;
    std::string risposta;
    Sbaglio atteso;
    Lines percorso;           // when given, the working expected
    std::string operazione{}; // a slip's, when given
    std::string giusto{};
    std::string scritto{};
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class Diagnosed : public ::testing::TestWithParam<Row> {};

TEST_P(Diagnosed, AsWorkedByHand) {
    const Row& row = GetParam();
    const engine::Diagnosi d = engine::diagnosi(row.esercizio, row.risposta);
    EXPECT_EQ(engine::chiave(d.sbaglio), engine::chiave(row.atteso));
    if (!row.percorso.empty()) {
        EXPECT_EQ(d.percorso, row.percorso);
    }
    if (row.atteso == Sbaglio::Svista) {
        EXPECT_EQ(d.operazione, row.operazione);
        EXPECT_EQ(d.giusto, row.giusto);
        EXPECT_EQ(d.scritto, row.scritto);
    } else {
        EXPECT_TRUE(d.operazione.empty() && d.giusto.empty() && d.scritto.empty());
    }
    checkWorking(row.esercizio, row.risposta, d);
}

const std::string kThreeLevels = "7x{[4+3x2+(6+5)+(8-4)]+8}"; // 231

INSTANTIATE_TEST_SUITE_P(
    Rules, Diagnosed,
    ::testing::Values(
        Row{"leftToRight",
            kThreeLevels,
            "259",
            Sbaglio::SinistraADestra,
            {kThreeLevels, "7x{[4+3x2+11+4]+8}", "7x{[7x2+11+4]+8}", "7x{[14+11+4]+8}", "7x{29+8}",
             "7x37", "259"}},
        Row{"sumsBeforeProducts",
            "2+3x4+1",
            "25",
            Sbaglio::PiuPrimaDelPer,
            {"2+3x4+1", "5x5", "25"}},
        Row{"productsBeforeQuotients",
            "12:2x3",
            "2",
            Sbaglio::PerPrimaDelDiviso,
            {"12:2x3", "12:6", "2"}},
        Row{"additionsBeforeSubtractions",
            "10-3+2",
            "5",
            Sbaglio::PiuPrimaDelMeno,
            {"10-3+2", "10-5", "5"}},
        Row{"aNegativeAnswer", "2-5+4", "-7", Sbaglio::PiuPrimaDelMeno, {"2-5+4", "2-9", "-7"}},
        Row{"bracketsIgnored",
            "5x(2+3)",
            "13",
            Sbaglio::SenzaParentesi,
            {"5x(2+3)", "5x2+3", "10+3", "13"}},
        Row{"aDecimalOnTheWay",
            "(3:1+1)x4",
            "6",
            Sbaglio::PiuPrimaDelPer,
            {"(3:1+1)x4", "(3:2)x4", "1.5x4", "6"}},
        // Two thirds has no exact decimal: the line keeps it as the quotient.
        Row{"aThirdWrittenAsAQuotient",
            "(2:1+2)x3",
            "2",
            Sbaglio::PiuPrimaDelPer,
            {"(2:1+2)x3", "(2:3)x3", "2"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    OtherKinds, Diagnosed,
    ::testing::Values(
        Row{"right", kThreeLevels, "231", Sbaglio::Nessuno, {}},
        Row{"digitsSwapped", "20+9", "92", Sbaglio::CifreScambiate, {}},
        // 10 with its digits swapped starts with a zero: no number a child writes.
        Row{"noSwapLeavesALeadingZero", "10", "01", Sbaglio::Ignoto, {}},
        Row{"aLeadingZeroIsASlipNotASwap",
            "7+3",
            "01",
            Sbaglio::Svista,
            {"7+3", "1"},
            "7+3",
            "10",
            "1"},
        Row{"slipInAnInnerGroup",
            kThreeLevels,
            "224",
            Sbaglio::Svista,
            {kThreeLevels, "7x{[4+3x2+10+4]+8}", "7x{[4+6+10+4]+8}", "7x{24+8}", "7x32", "224"},
            "6+5",
            "11",
            "10"},
        // The line of the slip shows the value written; the rest of its chain follows.
        Row{"slipInsideAChain",
            "5+[3x2x4+(2+3)+(4-4)]",
            "30",
            Sbaglio::Svista,
            {"5+[3x2x4+(2+3)+(4-4)]", "5+[3x2x4+5+0]", "5+[5x4+5+0]", "5+[20+5+0]", "5+25", "30"},
            "3x2",
            "6",
            "5"},
        // 1+1 written 4 would reach 3 as well, but through 2-4, below zero.
        Row{"noNegativeValueOnTheWay",
            "2-(1+1)+5",
            "3",
            Sbaglio::Svista,
            {"2-(1+1)+5", "2-2+5", "3"},
            "0+5",
            "5",
            "3"},
        Row{"farNumber", kThreeLevels, "98765", Sbaglio::Ignoto, {}},
        Row{"notANumber", kThreeLevels, "abc", Sbaglio::Ignoto, {}},
        Row{"empty", kThreeLevels, "", Sbaglio::Ignoto, {}},
        Row{"numberAndText", kThreeLevels, "231a", Sbaglio::Ignoto, {}},
        Row{"blankBeforeTheNumber", kThreeLevels, " 231", Sbaglio::Ignoto, {}},
        Row{"divisionByZero", "6:(3-3)", "2", Sbaglio::Ignoto, {}},
        // Sums first, (3000000000x3)x3000000000 overflows 64 bits; wrapped, it would be this.
        Row{"anOverflowExplainsNothing",
            "3000000000x2+1x3000000000",
            "8553255926290448384",
            Sbaglio::Ignoto,
            {}},
        Row{"unbalanced", "(5+3", "8", Sbaglio::Ignoto, {}},
        // The engine reads a number against a group as one number (27); right or not is all.
        Row{"readByTheEngineOnly", "2(3+4)", "27", Sbaglio::Nessuno, {}},
        Row{"readByTheEngineOnlyAndWrong", "2(3+4)", "14", Sbaglio::Ignoto, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The third key, the smaller value written, never decides: through + - x : the answer follows
// from one operation's value one to one, so two values of one operation never both reach it.
INSTANTIATE_TEST_SUITE_P(
    SlipTieBreaks, Diagnosed,
    ::testing::Values(
        // 9+9 written 27 reaches 3 too (27:9), but 18:9 written 3 is the smaller change.
        Row{"smallerChangeFirst",
            "(9+9):9",
            "3",
            Sbaglio::Svista,
            {"(9+9):9", "18:9", "3"},
            "18:9",
            "2",
            "3"},
        // 3+4 written 8 and 7+5 written 13 both change by 1: the earlier operation.
        Row{"earlierOperationFirst",
            "3+4+5",
            "13",
            Sbaglio::Svista,
            {"3+4+5", "8+5", "13"},
            "3+4",
            "7",
            "8"}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows that two kinds explain: the first in the order wins. Each checks that the later kind
// would explain it too, so that the row keeps testing the order.
struct Overlap {
    const char* name;
    std::string esercizio;
    std::string risposta;
    Sbaglio first;
    Sbaglio alsoExplains;
};

void PrintTo(const Overlap& row, std::ostream* os) {
    *os << row.name;
}

class Precedence : public ::testing::TestWithParam<Overlap> {};

TEST_P(Precedence, GoesToTheEarlierKind) {
    const Overlap& row = GetParam();
    const long long answer = std::stoll(row.risposta);
    const std::optional<long long> right = value(row.esercizio, Lettura::Giusta);
    ASSERT_NE(right, answer);
    switch (row.alsoExplains) {
    case Sbaglio::Svista:
        // The last operation written as the answer: a change of at most 10.
        ASSERT_LE(std::abs(*right - answer), 10);
        ASSERT_GE(answer, 0);
        break;
    default:
        ASSERT_EQ(value(row.esercizio, letturaDi(row.alsoExplains)), answer);
    }
    EXPECT_EQ(engine::chiave(engine::diagnosi(row.esercizio, row.risposta).sbaglio),
              engine::chiave(row.first));
}

INSTANTIATE_TEST_SUITE_P(
    Order, Precedence,
    ::testing::Values(
        Overlap{"leftToRightBeforeSumsFirst", "2+3x4", "20", Sbaglio::SinistraADestra,
                Sbaglio::PiuPrimaDelPer},
        Overlap{"sumsFirstBeforeNoBrackets", "2x(4-3)+1+2", "8", Sbaglio::PiuPrimaDelPer,
                Sbaglio::SenzaParentesi},
        Overlap{"ruleBeforeSlip", "2+3x4", "20", Sbaglio::SinistraADestra, Sbaglio::Svista},
        Overlap{"swapBeforeSlip", "7x3", "12", Sbaglio::CifreScambiate, Sbaglio::Svista}),
    [](const auto& info) { return std::string(info.param.name); });

// The keys are stored in the history and on the class server: they never change.
TEST(Chiave, EveryKindHasAStableKeyReadBackAndATeachersWords) {
    struct Row {
        Sbaglio kind;
        std::string_view key;
        std::string_view name;
    };
    const Row rows[] = {
        {Sbaglio::Nessuno, "nessuno", "Nessuno sbaglio"},
        {Sbaglio::SinistraADestra, "sinistra-a-destra", "Da sinistra a destra"},
        {Sbaglio::PiuPrimaDelPer, "piu-prima-del-per", "Addizioni prima delle moltiplicazioni"},
        {Sbaglio::PerPrimaDelDiviso, "per-prima-del-diviso",
         "Moltiplicazioni prima delle divisioni"},
        {Sbaglio::PiuPrimaDelMeno, "piu-prima-del-meno", "Addizioni prima delle sottrazioni"},
        {Sbaglio::SenzaParentesi, "senza-parentesi", "Parentesi ignorate"},
        {Sbaglio::CifreScambiate, "cifre-scambiate", "Cifre scambiate"},
        {Sbaglio::Svista, "svista", "Svista in un calcolo"},
        {Sbaglio::Ignoto, "ignoto", "Non riconosciuto"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(engine::chiave(row.kind), row.key);
        EXPECT_EQ(engine::sbaglioDaChiave(row.key), row.kind);
        EXPECT_EQ(engine::nome(row.kind), row.name);
        EXPECT_EQ(engine::regolaDiOrdine(row.kind), isRule(row.kind));
    }
    EXPECT_EQ(engine::sbaglioDaChiave("Svista"), std::nullopt);
    EXPECT_EQ(engine::sbaglioDaChiave(""), std::nullopt);
}

// ---------------------------------------------------------------- one exercise by one way

struct ByOneWay {
    const char* esercizio;
    Sbaglio sbaglio;
    std::optional<double> valore; // none: no value that way
    bool distinto;                // the way gives itself away on this exercise
};

void PrintTo(const ByOneWay& row, std::ostream* os) {
    *os << row.esercizio << " by " << engine::chiave(row.sbaglio);
}

class ValoreSecondo : public ::testing::TestWithParam<ByOneWay> {};

TEST_P(ValoreSecondo, AsWorkedByHand) {
    const ByOneWay& row = GetParam();
    EXPECT_EQ(engine::valoreSecondo(row.sbaglio, row.esercizio), row.valore);
    EXPECT_EQ(engine::distingue(row.sbaglio, row.esercizio), row.distinto);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ValoreSecondo,
    ::testing::Values(ByOneWay{"2+3x4", Sbaglio::Nessuno, 14.0, false},
                      ByOneWay{"2+3x4", Sbaglio::SinistraADestra, 20.0, true},
                      ByOneWay{"2+3x4", Sbaglio::PiuPrimaDelPer, 20.0, true},
                      ByOneWay{"2+3x4", Sbaglio::PerPrimaDelDiviso, 14.0, false},
                      ByOneWay{"2+3x4", Sbaglio::PiuPrimaDelMeno, 14.0, false},
                      ByOneWay{"2+3x4", Sbaglio::SenzaParentesi, 14.0, false},
                      ByOneWay{"8:4x2", Sbaglio::PerPrimaDelDiviso, 1.0, true},
                      ByOneWay{"8:4x2", Sbaglio::SinistraADestra, 4.0, false},
                      ByOneWay{"10-2+3", Sbaglio::PiuPrimaDelMeno, 5.0, true},
                      ByOneWay{"2x(3+4)", Sbaglio::SenzaParentesi, 10.0, true},
                      ByOneWay{"2x[(3+4)-1]", Sbaglio::SenzaParentesi, 9.0, true},
                      // Exact fractions: 1:3x3 is 1, and 1:(3x3) a ninth.
                      ByOneWay{"1:3x3", Sbaglio::Nessuno, 1.0, false},
                      ByOneWay{"1:3x3", Sbaglio::PerPrimaDelDiviso, 1.0 / 9.0, true},
                      ByOneWay{"6:4", Sbaglio::Nessuno, 1.5, false},
                      // A kind that is no way of working, or a working that cannot end.
                      ByOneWay{"2+3x4", Sbaglio::CifreScambiate, std::nullopt, false},
                      ByOneWay{"2+3x4", Sbaglio::Svista, std::nullopt, false},
                      ByOneWay{"2+3x4", Sbaglio::Ignoto, std::nullopt, false},
                      ByOneWay{"6:(3-3)", Sbaglio::Nessuno, std::nullopt, false},
                      ByOneWay{"6:3-3", Sbaglio::PiuPrimaDelPer, std::nullopt, false},
                      ByOneWay{"2+", Sbaglio::SinistraADestra, std::nullopt, false}));

// Over the game's exercises, each way of working agrees with the readings worked apart from
// the engine, and a rule gives itself away exactly where its value is not the right one.
TEST(ValoreSecondoProperty, AgreesWithTheReadingsOnDrawnExercises) {
    generator::UniformRandom random(31415);
    for (int i = 0; i < 1500; ++i) {
        const auto livello = static_cast<generator::Livello>(i % 3 + 1);
        const std::string esercizio = generator::makeExercise(random, i, livello).Label2;
        SCOPED_TRACE(esercizio);
        const std::optional<double> right = engine::valoreSecondo(Sbaglio::Nessuno, esercizio);
        ASSERT_TRUE(right);
        EXPECT_DOUBLE_EQ(*right, *support::valoreLetto(esercizio, Lettura::Giusta));
        for (const Sbaglio regola : kRegole) {
            const std::optional<double> expected =
                support::valoreLetto(esercizio, letturaDi(regola));
            const std::optional<double> got = engine::valoreSecondo(regola, esercizio);
            ASSERT_EQ(got.has_value(), expected.has_value()) << engine::chiave(regola);
            if (!got)
                continue;
            EXPECT_NEAR(*got, *expected, 1e-9) << engine::chiave(regola);
            EXPECT_EQ(engine::distingue(regola, esercizio), std::abs(*got - *right) > 1e-9)
                << engine::chiave(regola);
        }
    }
}

// ---------------------------------------------------------------- the right working's operations

struct Operations {
    const char* nome;
    const char* esercizio;
    std::optional<std::vector<engine::Calcolo>> calcoli;
};

void PrintTo(const Operations& row, std::ostream* os) {
    *os << row.esercizio;
}

class CalcoliGiusti : public ::testing::TestWithParam<Operations> {};

TEST_P(CalcoliGiusti, AsLaLavagnaWorksThem) {
    EXPECT_EQ(engine::calcoliGiusti(GetParam().esercizio), GetParam().calcoli);
}

using C = engine::Calcolo;

INSTANTIATE_TEST_SUITE_P(
    Rows, CalcoliGiusti,
    ::testing::Values(
        Operations{"ProductsFirst", "2+3x4", {{C{"3x4", "12", true}, C{"2+12", "14", true}}}},
        Operations{"SumsLeftToRight", "10-2+3", {{C{"10-2", "8", true}, C{"8+3", "11", true}}}},
        Operations{"BracketsFirst", "2x(3+4)", {{C{"3+4", "7", true}, C{"2x7", "14", true}}}},
        Operations{"EveryInnermostGroupALine",
                   "[(1+2)x(3+1)]:4",
                   {{C{"1+2", "3", true}, C{"3+1", "4", true}, C{"3x4", "12", true},
                     C{"12:4", "3", true}}}},
        Operations{"BelowZero", "2-5+4", {{C{"2-5", "-3", false}, C{"-3+4", "1", true}}}},
        Operations{"NotWhole", "6:4x2", {{C{"6:4", "1.5", false}, C{"1.5x2", "3", true}}}},
        Operations{"ANumberAlone", "7", std::vector<engine::Calcolo>{}},
        Operations{"DivisionByZero", "6:(3-3)", std::nullopt},
        Operations{"NoExercise", "2+", std::nullopt}),
    [](const auto& info) { return std::string(info.param.nome); });

// A slip the diagnosis names is always one of the right working's operations, which are as
// many as the signs of the exercise.
TEST(CalcoliGiustiProperty, NameEverySlipTheDiagnosisFinds) {
    generator::UniformRandom random(2718);
    int slips = 0;
    for (int i = 0; i < 600; ++i) {
        const auto livello = static_cast<generator::Livello>(i % 3 + 1);
        const std::string esercizio = generator::makeExercise(random, i, livello).Label2;
        SCOPED_TRACE(esercizio);
        const auto calcoli = engine::calcoliGiusti(esercizio);
        ASSERT_TRUE(calcoli);
        EXPECT_EQ(
            calcoli->size(),
            static_cast<std::size_t>(std::count_if(esercizio.begin(), esercizio.end(), [](char c) {
                return std::string_view("+-x:").find(c) != std::string_view::npos;
            })));
        const std::optional<long long> right = value(esercizio, Lettura::Giusta);
        ASSERT_TRUE(right);
        EXPECT_EQ(calcoli->back().risultato, std::to_string(*right));
        for (const long long d : {-3, 1, 4}) {
            const engine::Diagnosi diagnosi =
                engine::diagnosi(esercizio, std::to_string(*right + d));
            if (diagnosi.sbaglio != Sbaglio::Svista)
                continue;
            ++slips;
            EXPECT_TRUE(std::any_of(calcoli->begin(), calcoli->end(), [&](const C& c) {
                return c.operazione == diagnosi.operazione && c.risultato == diagnosi.giusto;
            })) << diagnosi.operazione;
        }
    }
    EXPECT_GT(slips, 600);
}

// ---------------------------------------------------------------- the property

// Over the game's exercises, at every level: the right value is no mistake; every wrong
// reading that gives a whole value other than the right one is explained by it or by a kind
// tried before it; the right value plus one is always explained (a slip of the last
// operation at least); and every working is consistent.
TEST(DiagnosiProperty, HoldsForDrawnExercises) {
    generator::UniformRandom random(20240917);
    std::array<int, kRegole.size()> differing{};
    for (int i = 0; i < 3000; ++i) {
        const auto livello = static_cast<generator::Livello>(i % 3 + 1);
        const std::string esercizio = generator::makeExercise(random, i, livello).Label2;
        SCOPED_TRACE(esercizio);
        const std::optional<long long> right = value(esercizio, Lettura::Giusta);
        ASSERT_TRUE(right);
        ASSERT_EQ(engine::diagnosi(esercizio, std::to_string(*right)).sbaglio, Sbaglio::Nessuno);
        for (std::size_t r = 0; r < kRegole.size(); ++r) {
            const std::optional<long long> v = value(esercizio, letturaDi(kRegole[r]));
            if (!v || *v == *right)
                continue;
            ++differing[r];
            const std::string risposta = std::to_string(*v);
            const engine::Diagnosi d = engine::diagnosi(esercizio, risposta);
            ASSERT_LE(static_cast<int>(d.sbaglio), static_cast<int>(kRegole[r]))
                << risposta << " by " << engine::chiave(kRegole[r]) << " diagnosed "
                << engine::chiave(d.sbaglio);
            ASSERT_TRUE(checkWorking(esercizio, risposta, d));
        }
        const std::string offByOne = std::to_string(*right + 1);
        const engine::Diagnosi d = engine::diagnosi(esercizio, offByOne);
        ASSERT_NE(d.sbaglio, Sbaglio::Ignoto) << offByOne;
        ASSERT_TRUE(checkWorking(esercizio, offByOne, d));
    }
    for (std::size_t r = 0; r < kRegole.size(); ++r)
        EXPECT_GT(differing[r], 30) << engine::chiave(kRegole[r]) << " hardly ever differs";
}

} // namespace
