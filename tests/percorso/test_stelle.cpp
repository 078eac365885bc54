// The stars: a step earned with 8 right among the last 10 answers, helped ones left out; a
// star kept by its reviews 14 and 42 days on, or dimmed until earned again; the step to play
// next; an operation slipped on learnt on three different days.
#include "percorso/stelle.h"

#include <array>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using percorso::Esito;
using percorso::FattoSbagliato;
using percorso::Giorno;
using percorso::Ripasso;
using percorso::StatoStella;

// "G" right, "S" wrong, "A" helped.
std::vector<Esito> esiti(std::string_view scritti) {
    // Any letter other than 'G' or 'S' becomes a helped answer, and an empty string gives an empty
    // list.
    std::vector<Esito> lista;
    for (const char c : scritti)
        lista.push_back(c == 'G' ? Esito::Giusta : c == 'S' ? Esito::Sbagliata : Esito::Aiutata);
    return lista;
}

// ---------------------------------------------------------------- earning

struct Finestra {
    const char* nome;
    // The answers oldest first, in the letters that esiti() reads.
    const char* esiti;
    // Right answers in the window; contate also counts the wrong ones, and leaves out helped ones.
    int giuste;
    int contate;
    // Expected true once giuste reaches 8. The ten is a window, not a threshold, so 8 right among
    // 8 counted already earns the star.
    bool guadagnata;
};

// Prints the letters rather than the name, so a failing row shows its sequence.
void PrintTo(const Finestra& f, std::ostream* os) {
    *os << f.esiti;
}

class Avanzamento : public ::testing::TestWithParam<Finestra> {};

TEST_P(Avanzamento, CountsTheLastTenRightOrWrongAnswers) {
    const Finestra& f = GetParam();
    const percorso::Avanzamento a = percorso::avanzamento(esiti(f.esiti));
    EXPECT_EQ(a.giuste, f.giuste);
    EXPECT_EQ(a.contate, f.contate);
    EXPECT_EQ(a.guadagnata, f.guadagnata);
}

// A worked row is "OldWrongOnesLeave": eleven counted answers (SSS then eight G) keep only the
// last ten, SS plus eight G. That gives 8 right, 10 counted, and the star earned. "OnlyTheLastTen"
// drops all ten G.
INSTANTIATE_TEST_SUITE_P(
    Righe, Avanzamento,
    ::testing::Values(Finestra{"NoAnswers", "", 0, 0, false},
                      Finestra{"SevenRight", "GGGGGGG", 7, 7, false},
                      Finestra{"EightRightAtOnce", "GGGGGGGG", 8, 8, true},
                      Finestra{"EightOfTen", "GSGGGSGGGG", 8, 10, true},
                      Finestra{"SevenOfTen", "GSGGGSGGSG", 7, 10, false},
                      Finestra{"HelpedOnesStayOut", "GGAGGAAGGGG", 8, 8, true},
                      Finestra{"HelpedOnesAreNotRight", "GGGGGGGAAA", 7, 7, false},
                      Finestra{"OldWrongOnesLeave", "SSSGGGGGGGG", 8, 10, true},
                      Finestra{"OldRightOnesLeave", "GGGGGGGGSSS", 7, 10, false},
                      Finestra{"OnlyTheLastTen", "GGGGGGGGGGSSSSSSSSSS", 0, 10, false}),
    [](const auto& info) { return std::string(info.param.nome); });

// After each answer of one sequence: a wrong answer takes at most one from the count, never
// all, and a helped one takes nothing.
TEST(Avanzamento, AWrongAnswerLowersTheCountByOneAtMost) {
    // Traced: ten G give 10. Each later S pushes out a G, so the count goes 9, then 8, 7 and 6.
    // The A leaves it at 9. A G that pushes out a G leaves it as it is, which gives the repeated 8
    // and 6.
    const std::string sequenza = "GGGGGGGGGGSASGSSG";
    const std::vector<int> attese{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 9, 8, 8, 7, 6, 6};
    ASSERT_EQ(attese.size(), sequenza.size());
    for (std::size_t n = 1; n <= sequenza.size(); ++n)
        EXPECT_EQ(percorso::avanzamento(esiti(sequenza.substr(0, n))).giuste, attese[n - 1])
            << sequenza.substr(0, n);
}

// The first count is 6 of 7 counted answers, yet the text still reads out of ten. A default
// Avanzamento reads "0 su 10".
TEST(Avanzamento, IsWrittenOutOfTen) {
    EXPECT_EQ(percorso::testoAvanzamento(percorso::avanzamento(esiti("GGSGGGG"))), "6 su 10");
    EXPECT_EQ(percorso::testoAvanzamento({}), "0 su 10");
}

// ---------------------------------------------------------------- one answer in a step

StatoStella guadagnataIl(Giorno giorno, int ripassi = 0, std::optional<Giorno> ultimo = {},
                         bool spenta = false, std::string finestra = "GGGGGGGG") {
    // The aggregate order is the day earned, the reviews passed, the day of the last review,
    // dimmed, and the window. The default window of eight G is what an earning answer leaves.
    return {giorno, ripassi, ultimo, spenta, std::move(finestra)};
}

struct Risposta {
    const char* nome;
    StatoStella prima;
    Esito esito;
    StatoStella dopo;
};

void PrintTo(const Risposta& r, std::ostream* os) {
    *os << r.nome;
}

class DopoRisposta : public ::testing::TestWithParam<Risposta> {};

TEST_P(DopoRisposta, MovesTheWindowAndEarnsTheStar) {
    // Every row is answered on day 100, which the earning row takes as its day.
    EXPECT_EQ(percorso::dopoRisposta(GetParam().prima, GetParam().esito, 100), GetParam().dopo);
}

// "TheOldestLeavesAfterTen" drops the leading S when an eleventh answer comes. A lit star with a
// full window keeps its day and reviews. A dimmed one with seven G earns again on day 100, and its
// review count and last-review day start over.
INSTANTIATE_TEST_SUITE_P(
    Righe, DopoRisposta,
    ::testing::Values(
        Risposta{
            "ARightOneEnters", {{}, 0, {}, false, "GS"}, Esito::Giusta, {{}, 0, {}, false, "GSG"}},
        Risposta{"AHelpedOneChangesNothing",
                 {{}, 0, {}, false, "GGGGGGG"},
                 Esito::Aiutata,
                 {{}, 0, {}, false, "GGGGGGG"}},
        Risposta{"TheEighthRightOneEarnsTheStarToday",
                 {{}, 0, {}, false, "GGGGGGG"},
                 Esito::Giusta,
                 guadagnataIl(100)},
        Risposta{"TheOldestLeavesAfterTen",
                 {{}, 0, {}, false, "SGGGGSGSGG"},
                 Esito::Sbagliata,
                 {{}, 0, {}, false, "GGGGSGSGGS"}},
        Risposta{"ABrightStarKeepsItsDay", guadagnataIl(30, 1, 44, false, "GGGGGGGGGG"),
                 Esito::Giusta, guadagnataIl(30, 1, 44, false, "GGGGGGGGGG")},
        Risposta{"ADimmedStarEarnedAgainStartsOver", guadagnataIl(30, 1, 44, true, "GGGGGGG"),
                 Esito::Giusta, guadagnataIl(100)}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- keeping

struct Dovuto {
    const char* nome;
    StatoStella stato;
    Giorno oggi;
    // The review expected to be due on oggi.
    Ripasso ripasso;
};

void PrintTo(const Dovuto& d, std::ostream* os) {
    *os << d.nome;
}

class Dovuti : public ::testing::TestWithParam<Dovuto> {};

TEST_P(Dovuti, ComeFourteenAndFortyTwoDaysOn) {
    EXPECT_EQ(percorso::dovuti(GetParam().stato, GetParam().oggi), GetParam().ripasso);
}

// Earned on day 100, the first review is due from 114 and stays due however late (300). The second
// is due from 142, but not on the day a late first was passed: after a first on 160 it is due from
// 161. A dimmed star owes nothing.
INSTANTIATE_TEST_SUITE_P(
    Righe, Dovuti,
    ::testing::Values(
        Dovuto{"NeverEarned", {}, 500, Ripasso::Nessuno},
        Dovuto{"TheDayBeforeTheFirst", guadagnataIl(100), 113, Ripasso::Nessuno},
        Dovuto{"TheFirstOnItsDay", guadagnataIl(100), 114, Ripasso::Primo},
        Dovuto{"TheFirstLate", guadagnataIl(100), 300, Ripasso::Primo},
        Dovuto{"TheDayBeforeTheSecond", guadagnataIl(100, 1, 114), 141, Ripasso::Nessuno},
        Dovuto{"TheSecondOnItsDay", guadagnataIl(100, 1, 114), 142, Ripasso::Secondo},
        Dovuto{"NotTheSecondTheDayOfALateFirst", guadagnataIl(100, 1, 160), 160, Ripasso::Nessuno},
        Dovuto{"TheSecondTheDayAfterALateFirst", guadagnataIl(100, 1, 160), 161, Ripasso::Secondo},
        Dovuto{"NoneAfterBoth", guadagnataIl(100, 2, 142), 1000, Ripasso::Nessuno},
        Dovuto{"NoneForADimmedStar", guadagnataIl(100, 0, {}, true), 114, Ripasso::Nessuno}),
    [](const auto& info) { return std::string(info.param.nome); });

struct Esame {
    const char* nome;
    StatoStella prima;
    // How many of the review's three answers were right.
    int giusti;
    Giorno oggi;
    StatoStella dopo;
};

void PrintTo(const Esame& e, std::ostream* os) {
    *os << e.nome;
}

class DopoRipasso : public ::testing::TestWithParam<Esame> {};

TEST_P(DopoRipasso, KeepsWithTwoOfThree) {
    const Esame& e = GetParam();
    EXPECT_EQ(percorso::dopoRipasso(e.prima, e.giusti, e.oggi), e.dopo);
}

// Two or three right raise ripassiSuperati by one and set today as the last review. One or none
// dims the star and empties its window, keeping its day and count. On day 110 nothing is due, so
// even zero changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Righe, DopoRipasso,
    ::testing::Values(
        Esame{"TwoOfThreeKeep", guadagnataIl(100), 2, 114, guadagnataIl(100, 1, 114)},
        Esame{"ThreeOfThreeKeep", guadagnataIl(100), 3, 120, guadagnataIl(100, 1, 120)},
        Esame{"OneOfThreeDims", guadagnataIl(100), 1, 114, guadagnataIl(100, 0, {}, true, "")},
        Esame{"TheSecondKept", guadagnataIl(100, 1, 114), 2, 142, guadagnataIl(100, 2, 142)},
        Esame{"TheSecondLostDims", guadagnataIl(100, 1, 114), 0, 142,
              guadagnataIl(100, 1, 114, true, "")},
        Esame{"NotDueChangesNothing", guadagnataIl(100), 0, 110, guadagnataIl(100)}),
    [](const auto& info) { return std::string(info.param.nome); });

// A star's life, day by day: earned, kept once, dimmed at the second review, earned again
// from fresh answers, and its reviews counted again from that day.
TEST(Stella, IsEarnedKeptDimmedAndEarnedAgain) {
    StatoStella s;
    // Eight right answers on day 10 earn the star, so the first review falls on day 24.
    for (int i = 0; i < 8; ++i)
        s = percorso::dopoRisposta(s, Esito::Giusta, 10);
    ASSERT_TRUE(percorso::accesa(s));
    EXPECT_EQ(s.guadagnata, 10);
    EXPECT_EQ(percorso::dovuti(s, 23), Ripasso::Nessuno);
    ASSERT_EQ(percorso::dovuti(s, 24), Ripasso::Primo);
    s = percorso::dopoRipasso(s, 2, 24);
    // The second review is due 42 days after earning (day 52), not 28 after the first review.
    EXPECT_EQ(percorso::dovuti(s, 51), Ripasso::Nessuno);
    ASSERT_EQ(percorso::dovuti(s, 52), Ripasso::Secondo);
    s = percorso::dopoRipasso(s, 1, 52);
    EXPECT_FALSE(percorso::accesa(s));
    // Dimming emptied the window, so earning again starts from no right answers.
    EXPECT_EQ(percorso::avanzamento(s).giuste, 0);
    for (int i = 0; i < 7; ++i)
        s = percorso::dopoRisposta(s, Esito::Giusta, 60);
    EXPECT_FALSE(percorso::accesa(s)) << "seven right answers since it dimmed";
    // The eighth fresh right answer comes on day 61, which becomes the earning day, so the next
    // first review is due on 75.
    s = percorso::dopoRisposta(s, Esito::Giusta, 61);
    ASSERT_TRUE(percorso::accesa(s));
    EXPECT_EQ(percorso::dovuti(s, 74), Ripasso::Nessuno);
    EXPECT_EQ(percorso::dovuti(s, 75), Ripasso::Primo);
}

TEST(Stella, ADayIsADayNumber) {
    using namespace std::chrono;
    // The sys_days epoch is day 0; any later day counts whole days from it.
    EXPECT_EQ(percorso::giornoDi(sys_days{1970y / January / 1}), 0);
    EXPECT_EQ(percorso::giornoDi(sys_days{2026y / March / 1}), 20513);
}

// ---------------------------------------------------------------- the step to play

struct Suggerimento {
    const char* nome;
    std::array<StatoStella, percorso::kNumeroTappe> stati;
    // Empty when no star is left to play for.
    std::optional<int> tappa;
};

void PrintTo(const Suggerimento& s, std::ostream* os) {
    *os << s.nome;
}

class Suggerita : public ::testing::TestWithParam<Suggerimento> {};

TEST_P(Suggerita, IsTheFirstStarNotBright) {
    EXPECT_EQ(percorso::suggerita(GetParam().stati), GetParam().tappa);
}

// Both earned on day 5; the dimmed one has an empty window, as dopoRipasso leaves it.
const StatoStella kAccesa = guadagnataIl(5);
const StatoStella kSpenta = guadagnataIl(5, 0, {}, true, "");

// The result is the 1-based number of the first star that is not lit, whether never earned or
// dimmed. Arrays shorter than seven are filled with unearned states, so two lit stars give 3. The
// gap row shows that later lit stars do not skip an unearned one.
INSTANTIATE_TEST_SUITE_P(
    Righe, Suggerita,
    ::testing::Values(Suggerimento{"NothingEarned", {}, 1},
                      Suggerimento{"TwoEarned", {kAccesa, kAccesa}, 3},
                      Suggerimento{"ADimmedOneFirst", {kAccesa, kSpenta, kAccesa}, 2},
                      Suggerimento{"AGapBeforeLaterOnes", {kAccesa, {}, kAccesa, kAccesa}, 2},
                      Suggerimento{"AllBright",
                                   {kAccesa, kAccesa, kAccesa, kAccesa, kAccesa, kAccesa, kAccesa},
                                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- operations slipped on

struct Giorni {
    const char* nome;
    std::vector<std::pair<bool, Giorno>> risposte; // right or not, on which day
    // The distinct days of right answers, expected in ascending order.
    std::vector<Giorno> giorni;
    bool ripassato;
};

void PrintTo(const Giorni& g, std::ostream* os) {
    *os << g.nome;
}

class Fatto : public ::testing::TestWithParam<Giorni> {};

TEST_P(Fatto, IsLearntOnThreeDifferentDays) {
    // An open operation starts with no days, as dopoSvista adds it.
    FattoSbagliato f{"7x8", {}};
    for (const auto& [giusta, giorno] : GetParam().risposte)
        f = percorso::dopoRisposta(f, giusta, giorno);
    EXPECT_EQ(f.operazione, "7x8");
    EXPECT_EQ(f.giorni, GetParam().giorni);
    EXPECT_EQ(percorso::ripassato(f), GetParam().ripassato);
}

// "ThreeDays" answers on 5, 9, 6 and stores 5, 6, 9. A second right answer on the same day adds
// nothing. Wrong answers neither add a day nor remove one already held, so three days still make
// it learnt.
INSTANTIATE_TEST_SUITE_P(
    Righe, Fatto,
    ::testing::Values(Giorni{"NoAnswer", {}, {}, false},
                      Giorni{"ThreeTimesOneDay", {{true, 5}, {true, 5}, {true, 5}}, {5}, false},
                      Giorni{"TwoDays", {{true, 5}, {true, 6}, {true, 6}}, {5, 6}, false},
                      Giorni{"ThreeDays", {{true, 5}, {true, 9}, {true, 6}}, {5, 6, 9}, true},
                      Giorni{"WrongOnesAddNoDay", {{false, 5}, {true, 6}, {false, 7}}, {6}, false},
                      Giorni{"WrongOnesTakeNoDay",
                             {{true, 5}, {false, 6}, {true, 7}, {false, 8}, {true, 9}},
                             {5, 7, 9},
                             true}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Fatto, ASlipOpensTheOperation) {
    const std::vector<FattoSbagliato> prima{{"7x8", {3, 4}}, {"12:4", {1, 2, 3}}};
    // A new slip is appended with no days, after the operations already held, in their order.
    EXPECT_EQ(percorso::dopoSvista(prima, "9+3"),
              (std::vector<FattoSbagliato>{{"7x8", {3, 4}}, {"12:4", {1, 2, 3}}, {"9+3", {}}}));
    EXPECT_EQ(percorso::dopoSvista(prima, "7x8"), prima) << "an open one keeps its days";
    // "12:4" held three days, so it was learnt; slipping again empties its days in place.
    EXPECT_EQ(percorso::dopoSvista(prima, "12:4"),
              (std::vector<FattoSbagliato>{{"7x8", {3, 4}}, {"12:4", {}}}))
        << "a learnt one starts again";
}

// The seven stars in brief, as the class server keeps them, and in words.
TEST(StelleInBreve, TheBriefFormAndItsWords) {
    std::array<percorso::StatoStella, percorso::kNumeroTappe> stelle{};
    // Each of the seven characters is a step: '*' lit, 'r' dimmed, '-' anything else.
    EXPECT_EQ(percorso::inBreve(stelle), "-------");
    stelle[0] = percorso::dopoGuadagno({}, 20500);
    stelle[2] = percorso::dopoGuadagno({}, 20500);
    stelle[3].spenta = true;
    // A window with answers but no earning day still shows '-'.
    stelle[4].finestra = "GGG"; // begun, not earned
    EXPECT_EQ(percorso::inBreve(stelle), "*-*r---");
    // breveInParole counts '*' as stars and 'r' as stars to review. A six-character form, an
    // unknown character such as 'x', or an empty one each give an empty string.
    const struct {
        const char* breve;
        const char* parole;
    } rows[] = {
        {"-------", "nessuna stella"},
        {"*------", "1 stella"},
        {"*-*r---", "2 stelle, 1 da ripassare"},
        {"-r-----", "nessuna stella, 1 da ripassare"},
        {"*******", "7 stelle"},
        {"******", ""},
        {"*-*x---", ""},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(percorso::breveInParole(row.breve), row.parole) << row.breve;
}

} // namespace
