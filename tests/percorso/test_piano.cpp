// One session of the path: the timed game's wrong exercises first, as they were; then the
// step's exercises with the due reviews and the operations slipped on mixed in; and what each
// answer does to the step's window, the reviews and the operations.
#include "engine/diagnosi.h"
#include "percorso/piano.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

using percorso::Dopo;
using percorso::Esito;
using percorso::FattoSbagliato;
using percorso::Piano;
using percorso::Proposta;
using percorso::Scopo;
using percorso::StatoStella;
using Stelle = std::array<StatoStella, percorso::kNumeroTappe>;

// A star earned on `giorno`, whose first review is due 14 days on.
StatoStella accesaDal(percorso::Giorno giorno) {
    return percorso::dopoGuadagno({}, giorno);
}

Stelle conAccese(std::initializer_list<int> tappe, percorso::Giorno giorno) {
    Stelle stelle{};
    for (const int k : tappe)
        stelle[static_cast<std::size_t>(k - 1)] = accesaDal(giorno);
    return stelle;
}

// Checks that the exercise is what it says it is for.
void controlla(const Proposta& p, int tappaGiocata) {
    SCOPED_TRACE(p.testo);
    switch (p.scopo) {
    case Scopo::Ripasso:
        EXPECT_EQ(p.tappa, 0);
        break;
    case Scopo::Tappa:
        EXPECT_EQ(p.tappa, tappaGiocata);
        EXPECT_TRUE(percorso::dellaTappa(tappaGiocata, p.testo));
        break;
    case Scopo::RipassoTappa:
        EXPECT_TRUE(percorso::dellaTappa(p.tappa, p.testo));
        break;
    case Scopo::Fatto: {
        EXPECT_EQ(p.tappa, tappaGiocata);
        EXPECT_TRUE(percorso::dellaTappa(tappaGiocata, p.testo));
        const auto calcoli = engine::calcoliGiusti(p.testo);
        ASSERT_TRUE(calcoli);
        EXPECT_TRUE(std::any_of(calcoli->begin(), calcoli->end(), [&p](const engine::Calcolo& c) {
            return c.operazione == p.fatto;
        }));
        break;
    }
    }
}

TEST(Piano, TheTimedGamesExercisesComeFirstAsTheyWere) {
    const std::vector<std::string> ripasso{"2+3x4", "8:4x2", "10x{[2+(3+4)]+1}"};
    const Stelle stelle = conAccese({3}, 0);
    Piano piano(2, stelle, ripasso, {}, 14);
    generator::UniformRandom random(1);
    for (const std::string& testo : ripasso) {
        const Proposta p = piano.prossimo(random);
        EXPECT_EQ(p.testo, testo);
        EXPECT_EQ(p.scopo, Scopo::Ripasso);
        const Dopo dopo = piano.registra(Esito::Giusta);
        EXPECT_TRUE(percorso::frasi(dopo).empty());
    }
    EXPECT_EQ(piano.stelle(), stelle) << "the timed game's exercises earn and keep nothing";
    EXPECT_EQ(piano.prossimo(random).scopo, Scopo::Tappa);
}

// What one exercise of a session is, and what its right answer said.
struct Passo {
    Scopo scopo;
    int tappa;
    const char* fatto;
    int guadagnata; // Dopo::tappaGuadagnata
    int ripassata;  // Dopo::tappaRipassata
    const char* imparato;
};

// Step 4 on day 14, every answer right: the stars of steps 2 and 5 were earned on day 0, so
// both are due for their first review; 7x8 is open, 9+3 was answered right on days 12 and 13.
// The second of every four is a review, the fourth an operation while one can come (7x8,
// then 9+3 in turn; neither again today), else a review. The eighth right answer of the step
// earns its star; the third of a review decides it; 9+3 is learnt on its third day.
TEST(Piano, MixesTheReviewsAndTheOperationsIntoTheStep) {
    const Passo attesi[] = {
        {Scopo::Tappa, 4, "", 0, 0, ""}, {Scopo::RipassoTappa, 2, "", 0, 0, ""},
        {Scopo::Tappa, 4, "", 0, 0, ""}, {Scopo::Fatto, 4, "7x8", 0, 0, ""},
        {Scopo::Tappa, 4, "", 0, 0, ""}, {Scopo::RipassoTappa, 2, "", 0, 0, ""},
        {Scopo::Tappa, 4, "", 0, 0, ""}, {Scopo::Fatto, 4, "9+3", 0, 0, "9+3"},
        {Scopo::Tappa, 4, "", 0, 0, ""}, {Scopo::RipassoTappa, 2, "", 0, 2, ""},
        {Scopo::Tappa, 4, "", 4, 0, ""}, {Scopo::RipassoTappa, 5, "", 0, 0, ""},
        {Scopo::Tappa, 4, "", 0, 0, ""}, {Scopo::RipassoTappa, 5, "", 0, 0, ""},
        {Scopo::Tappa, 4, "", 0, 0, ""}, {Scopo::RipassoTappa, 5, "", 0, 5, ""},
        {Scopo::Tappa, 4, "", 0, 0, ""}, {Scopo::Tappa, 4, "", 0, 0, ""},
    };
    Piano piano(4, conAccese({2, 5}, 0), {}, {{"7x8", {}}, {"9+3", {12, 13}}}, 14);
    EXPECT_EQ(piano.ripassiInSospeso(), (std::vector<int>{2, 5}));
    generator::UniformRandom random(4);
    for (std::size_t i = 0; i < std::size(attesi); ++i) {
        SCOPED_TRACE("exercise " + std::to_string(i + 1));
        const Passo& a = attesi[i];
        const Proposta p = piano.prossimo(random);
        EXPECT_EQ(p.scopo, a.scopo);
        EXPECT_EQ(p.tappa, a.tappa);
        EXPECT_EQ(p.fatto, a.fatto);
        controlla(p, 4);
        const Dopo dopo = piano.registra(Esito::Giusta);
        EXPECT_EQ(dopo.tappaGuadagnata, a.guadagnata);
        EXPECT_EQ(dopo.tappaRipassata, a.ripassata);
        EXPECT_EQ(dopo.stellaTenuta, a.ripassata != 0);
        EXPECT_EQ(dopo.fattoImparato, a.imparato);
    }
    EXPECT_TRUE(piano.ripassiInSospeso().empty());
    EXPECT_EQ(piano.stelle()[1].ripassiSuperati, 1);
    EXPECT_EQ(piano.stelle()[4].ripassiSuperati, 1);
    EXPECT_EQ(piano.stelle()[3].guadagnata, 14);
    EXPECT_EQ(piano.fatti(), (std::vector<FattoSbagliato>{{"7x8", {14}}, {"9+3", {12, 13, 14}}}));
}

struct Esame {
    const char* nome;
    std::array<Esito, 3> risposte;
    bool tenuta;
};

void PrintTo(const Esame& e, std::ostream* os) {
    *os << e.nome;
}

class Ripasso : public ::testing::TestWithParam<Esame> {};

// Step 1 played with the star of step 3 due: its three exercises decide it at the third, a
// helped answer counting as not right.
TEST_P(Ripasso, IsDecidedAtTheThirdAnswer) {
    Piano piano(1, conAccese({3}, 0), {}, {}, 14);
    generator::UniformRandom random(3);
    int date = 0;
    Dopo dopo;
    for (int n = 0; n < 12 && date < 3; ++n) {
        const Proposta p = piano.prossimo(random);
        if (p.scopo != Scopo::RipassoTappa) {
            piano.registra(Esito::Sbagliata);
            continue;
        }
        EXPECT_EQ(p.tappa, 3);
        dopo = piano.registra(GetParam().risposte[static_cast<std::size_t>(date++)]);
        if (date < 3) {
            EXPECT_EQ(dopo.tappaRipassata, 0);
        }
    }
    ASSERT_EQ(date, 3);
    EXPECT_EQ(dopo.tappaRipassata, 3);
    EXPECT_EQ(dopo.stellaTenuta, GetParam().tenuta);
    EXPECT_EQ(percorso::accesa(piano.stelle()[2]), GetParam().tenuta);
    EXPECT_EQ(piano.stelle()[2].spenta, !GetParam().tenuta);
    EXPECT_EQ(percorso::frasi(dopo),
              std::vector<std::string>{GetParam().tenuta
                                           ? "Ottimo! La stella della tappa 3 resta accesa."
                                           : "La stella della tappa 3 è da ripassare: ci "
                                             "riproviamo insieme!"});
}

INSTANTIATE_TEST_SUITE_P(
    Righe, Ripasso,
    ::testing::Values(
        Esame{"AllRight", {Esito::Giusta, Esito::Giusta, Esito::Giusta}, true},
        Esame{"TwoRight", {Esito::Giusta, Esito::Sbagliata, Esito::Giusta}, true},
        Esame{"OneRight", {Esito::Sbagliata, Esito::Sbagliata, Esito::Giusta}, false},
        Esame{"TwoRightOneHelped", {Esito::Giusta, Esito::Aiutata, Esito::Giusta}, true},
        Esame{"HelpedIsNotRight", {Esito::Aiutata, Esito::Giusta, Esito::Aiutata}, false}),
    [](const auto& info) { return std::string(info.param.nome); });

// Answers of the step: a helped one leaves the window as it is, and the star comes with the
// eighth right one, said once.
TEST(Piano, AHelpedAnswerLeavesTheWindowAsItIs) {
    Piano piano(6, {}, {}, {}, 100);
    generator::UniformRandom random(6);
    const std::vector<Esito> risposte{
        Esito::Giusta, Esito::Giusta, Esito::Sbagliata, Esito::Giusta,  Esito::Aiutata,
        Esito::Giusta, Esito::Giusta, Esito::Giusta,    Esito::Aiutata, Esito::Giusta};
    for (const Esito e : risposte) {
        controlla(piano.prossimo(random), 6);
        EXPECT_EQ(piano.registra(e).tappaGuadagnata, 0);
    }
    EXPECT_EQ(percorso::testoAvanzamento(piano.avanzamento()), "7 su 10");
    EXPECT_EQ(piano.avanzamento().contate, 8);
    piano.prossimo(random);
    const Dopo dopo = piano.registra(Esito::Giusta);
    EXPECT_EQ(dopo.tappaGuadagnata, 6);
    EXPECT_EQ(percorso::frasi(dopo),
              std::vector<std::string>{"Evviva! Hai guadagnato la stella della tappa 6!"});
    EXPECT_EQ(piano.stelle()[5].guadagnata, 100);
    piano.prossimo(random);
    EXPECT_EQ(piano.registra(Esito::Giusta).tappaGuadagnata, 0) << "said once";
}

TEST(Piano, AnAnswerCountsOnceAndOnlyForAnExerciseGiven) {
    Piano piano(1, {}, {}, {}, 100);
    generator::UniformRandom random(1);
    EXPECT_TRUE(percorso::frasi(piano.registra(Esito::Giusta)).empty());
    EXPECT_EQ(piano.avanzamento().contate, 0);
    piano.prossimo(random);
    piano.registra(Esito::Giusta);
    piano.registra(Esito::Giusta);
    EXPECT_EQ(piano.avanzamento().contate, 1);
}

// An operation answered wrong comes back at the next fourth exercise; one whose sign the step
// has not never comes.
TEST(Piano, AnOperationComesBackUntilAnsweredRight) {
    Piano piano(1, {}, {}, {{"12:4", {}}, {"7x8", {}}}, 100);
    generator::UniformRandom random(7);
    std::vector<std::string> fatti;
    for (int n = 1; n <= 12; ++n) {
        const Proposta p = piano.prossimo(random);
        controlla(p, 1);
        if (p.scopo == Scopo::Fatto)
            fatti.push_back(p.fatto);
        EXPECT_EQ(p.scopo == Scopo::Fatto, n % percorso::kCiclo == 0 && n <= 8) << n;
        piano.registra(n == 4 ? Esito::Sbagliata : Esito::Giusta);
    }
    EXPECT_EQ(fatti, (std::vector<std::string>{"7x8", "7x8"}));
    EXPECT_EQ(piano.fatti(), (std::vector<FattoSbagliato>{{"12:4", {}}, {"7x8", {100}}}));
}

TEST(Piano, AnotherNumberPlaysTheFirstStep) {
    EXPECT_EQ(Piano(0, {}, {}, {}, 1).tappa(), 1);
    EXPECT_EQ(Piano(8, {}, {}, {}, 1).tappa(), 1);
    EXPECT_EQ(Piano(7, {}, {}, {}, 1).tappa(), 7);
}

// ---------------------------------------------------------------- what the window reads

TEST(Frasi, EveryOutcomeInOrder) {
    Dopo dopo;
    dopo.tappaGuadagnata = 2;
    dopo.tappaRipassata = 1;
    dopo.stellaTenuta = true;
    dopo.fattoImparato = "7x8";
    EXPECT_EQ(percorso::frasi(dopo),
              (std::vector<std::string>{"Evviva! Hai guadagnato la stella della tappa 2!",
                                        "Ottimo! La stella della tappa 1 resta accesa.",
                                        "Evviva! Ormai 7x8 lo sai!"}));
    EXPECT_TRUE(percorso::frasi(Dopo{}).empty());
}

struct Riga {
    Proposta proposta;
    const char* didascalia;
};

class Didascalia : public ::testing::TestWithParam<Riga> {};

TEST_P(Didascalia, SaysWhatTheExerciseIsFor) {
    EXPECT_EQ(percorso::didascalia(GetParam().proposta), GetParam().didascalia);
}

INSTANTIATE_TEST_SUITE_P(
    Righe, Didascalia,
    ::testing::Values(Riga{{"2+3x4", Scopo::Ripasso, 0, ""},
                           "Riproviamo un esercizio della partita"},
                      Riga{{"12:3x2", Scopo::Tappa, 3, ""}, "Tappa 3: Per e diviso in fila"},
                      Riga{{"9-4+3", Scopo::RipassoTappa, 2, ""}, "Ripasso della tappa 2"},
                      Riga{{"7x8-2", Scopo::Fatto, 1, "7x8"}, "Tappa 1: attenzione a 7x8!"}),
    [](const auto& info) { return "Scopo" + std::to_string(info.index); });

} // namespace
