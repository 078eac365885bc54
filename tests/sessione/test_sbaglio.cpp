// What la lavagna says of a wrong answer: for every kind of mistake the sentence for the
// child and the first line of the child's working that leaves the right one, worked by hand.
#include "engine/engine.h"
#include "sessione/sbaglio.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace {

using engine::Sbaglio;

struct Row {
    const char* name;
    std::string esercizio;
    std::string risposta;
    Sbaglio atteso;
    std::size_t primaDiversa;
    std::string consiglio;
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

const std::string kThreeLevels = "7x{[4+3x2+(6+5)+(8-4)]+8}"; // 231

const std::string kPrimaPerEDiviso =
    "Prima si fanno le moltiplicazioni e le divisioni, poi le addizioni e le sottrazioni.";

class Spiegato : public ::testing::TestWithParam<Row> {};

TEST_P(Spiegato, SaysTheRuleOrTheFactAndMarksTheFirstLineUnlikeTheRightWorking) {
    const Row& row = GetParam();
    const std::optional<sessione::Spiegazione> s = sessione::spiega(row.esercizio, row.risposta);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(engine::chiave(s->diagnosi.sbaglio), engine::chiave(row.atteso));
    EXPECT_EQ(s->consiglio, row.consiglio);
    EXPECT_EQ(s->primaDiversa, row.primaDiversa);
    EXPECT_EQ(s->valore, engine::passaggi(row.esercizio).back());

    // The lines before the marked one are the right working's; the marked one is not.
    const auto& percorso = s->diagnosi.percorso;
    const auto giusti = engine::passaggi(row.esercizio);
    if (percorso.empty()) {
        EXPECT_EQ(s->primaDiversa, 0U);
        return;
    }
    ASSERT_LT(s->primaDiversa, percorso.size());
    for (std::size_t i = 0; i < s->primaDiversa; ++i)
        EXPECT_EQ(percorso[i], giusti[i]);
    EXPECT_TRUE(s->primaDiversa >= giusti.size() ||
                percorso[s->primaDiversa] != giusti[s->primaDiversa]);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, Spiegato,
    ::testing::Values(
        // The first step works the round brackets as the right working does; the square
        // bracket's 4+3 before 3x2 is where it leaves it.
        Row{"leftToRight", kThreeLevels, "259", Sbaglio::SinistraADestra, 2, kPrimaPerEDiviso},
        Row{"sumsBeforeProducts", "2+3x4+1", "25", Sbaglio::PiuPrimaDelPer, 1, kPrimaPerEDiviso},
        Row{"productsBeforeQuotients", "12:2x3", "2", Sbaglio::PerPrimaDelDiviso, 1,
            "Moltiplicazioni e divisioni si fanno nell'ordine in cui sono scritte, da sinistra "
            "a destra."},
        Row{"additionsBeforeSubtractions", "10-3+2", "5", Sbaglio::PiuPrimaDelMeno, 1,
            "Addizioni e sottrazioni si fanno nell'ordine in cui sono scritte, da sinistra a "
            "destra."},
        Row{"bracketsIgnored", "5x(2+3)", "13", Sbaglio::SenzaParentesi, 1,
            "Prima si calcola quello che c'\u00E8 dentro le parentesi: tonde, poi quadre, poi "
            "graffe."},
        Row{"digitsSwapped", "20+9", "92", Sbaglio::CifreScambiate, 0,
            "Hai scambiato due cifre: hai scritto 92, ma fa 29."},
        Row{"slip", "7x8", "54", Sbaglio::Svista, 1, "Attento: 7x8 fa 56, non 54."},
        Row{"slipInAnInnerGroup", kThreeLevels, "224", Sbaglio::Svista, 1,
            "Attento: 6+5 fa 11, non 10."},
        // The round brackets come out right; the slip is in the next line.
        Row{"slipAfterARightStep", "5+[3x2x4+(2+3)+(4-4)]", "30", Sbaglio::Svista, 2,
            "Attento: 3x2 fa 6, non 5."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Spiegazione, NothingForARightAnswerOrOneNothingExplains) {
    EXPECT_FALSE(sessione::spiega(kThreeLevels, "231").has_value());
    EXPECT_FALSE(sessione::spiega(kThreeLevels, "98765").has_value());
    EXPECT_FALSE(sessione::spiega(kThreeLevels, "").has_value());
    EXPECT_FALSE(sessione::spiega(kThreeLevels, "abc").has_value());
}

TEST(Spiegazione, WritesEachNumberAndOperationAsAsked) {
    const auto words = [](std::string_view testo) {
        std::string out;
        for (const char c : testo)
            out += c == 'x' ? std::string(" per ") : std::string(1, c);
        return out;
    };
    const auto slip = sessione::spiega("7x8", "54");
    ASSERT_TRUE(slip.has_value());
    EXPECT_EQ(sessione::consiglio(*slip, words), "Attento: 7 per 8 fa 56, non 54.");
    EXPECT_EQ(sessione::consiglio(*slip, {}), slip->consiglio);

    const auto swap = sessione::spiega("20+9", "92");
    ASSERT_TRUE(swap.has_value());
    const auto brackets = [](std::string_view testo) { return "<" + std::string(testo) + ">"; };
    EXPECT_EQ(sessione::consiglio(*swap, brackets),
              "Hai scambiato due cifre: hai scritto <92>, ma fa <29>.");
}

} // namespace
