// The exercises a game draws: the same sequence as ever from the same seed, whatever the
// history holds, unless the targeted training has a rule to train; then every other exercise,
// from the first, is one where that rule gives a wrong value. And the kind each wrong answer
// is kept with, which is where the rule comes from.
#include "engine/engine.h"
#include "sessione/mirato.h"
#include "sessione/sessione.h"
#include "support/partite.h"
#include "support/tempfolder.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Sbaglio;
using generator::Livello;
using sessione::Orologio;

game::Impostazioni al(Livello livello, bool mirato = false) {
    game::Impostazioni impostazioni;
    impostazioni.livello = livello;
    impostazioni.mirato = mirato;
    return impostazioni;
}

// Keeps in the history of `dir` a game of `nome` with `quante` wrong answers of kind `sbaglio`.
void conSbagli(const std::string& dir, const std::string& nome, Sbaglio sbaglio, int quante) {
    storico::PartitaFinita p = support::partita(nome, "2026-03-01 10:00:00", 0, quante);
    for (int i = 0; i < quante; ++i)
        p.risposte.push_back({"2+3x4", 14, "20", false, 2.0, sbaglio});
    ASSERT_TRUE(storico::Letture::apri(dir).registra(p).ok);
}

// The first twenty exercises of a game from seed 20240917, the clock at 10:00:00 and seven
// seconds more for each exercise, the answers "7" and "0" in turn, and the draw that comes
// next. Written down from the game as it drew before there was any other way of drawing: a
// game of the ordinary kind must go on drawing exactly these.
struct Sequenza {
    Livello livello;
    float dopo; // the next draw of the source after the twentieth answer
    std::array<const char*, 20> esercizi;
};

const Sequenza kSequenze[] = {
    {Livello::Primo,
     0x1.7be05p-1f,
     {"8+4+2x3+(9+8)+(4-2)",  "10+6:3x4+(7-4)+(5-2)", "3+3:3x3+(6-3)+(9-5)",
      "8+3+1x3+(2:1)+(4-4)",  "2+1+1x5+(1:1)+(3-1)",  "5+6:2x4+(5-2)+(1-1)",
      "7+4+1+3+(8+2)+(6-3)",  "6+5+1x3+(3+3)+(4+2)",  "10+5+2x5+(3+8)+(7-4)",
      "7+10+1+3+(5+3)+(4-4)", "6+8+2x5+(8+5)+(4+2)",  "2+9:3x1+(11-5)+(3-3)",
      "2+6+1x4+(1+9)+(7+3)",  "9+3:1x1+(12-9)+(2-2)", "9+7+3x2+(6+5)+(5-3)",
      "2+3+3x2+(8:8)+(5-4)",  "3+8+2x1+(24:8)+(2-1)", "4+7+2x3+(6+10)+(6+4)",
      "9+3+2+1+(9+8)+(8-5)",  "7+1+1x2+(1+10)+(4+4)"}},
    {Livello::Secondo,
     0x1.748858p-1f,
     {"8x[4+2x3+(9+8)+(4-2)]",   "10+[3x3+4+(2+4)+(5-2)]",  "3+[4-3+3x(3+3)+(9-5)]",
      "8+2:1x3+(4-1)+(4-4)",     "2+[1:1x5+(2-1)+(3-1)]",   "5+[3+2x4+(4x2)+(1-1)]",
      "10+[3+1x2+(7x10)+(5-4)]", "9x[7+3x2+(3+7)+(1-1)]",   "10+[7x3+3+(8+7)+(7-3)]",
      "7+5+3x2+(9+1)+(6-3)",     "1+[2:2x2+(8-3)+(4-4)]",   "10+[4-3+4x(2+10)+(4-3)]",
      "2+1+2x1+(5+1)+(6-4)",     "7+[7+3x1+(5x8)+(3-1)]",   "5+[4-1+1x(1+1)+(4-1)]",
      "9+[3-1+2x(8+7)+(8-5)]",   "14+[10+2x4+(7+8)+(2-2)]", "10x[1+2x1+(3+10)+(3-1)]",
      "2+[4x2+4+(1+7)+(6-3)]",   "7+[2:2x3+(14-4)+(6-4)]"}},
    {Livello::Terzo,
     0x1.748858p-1f,
     {"8x{[4+2x3+(9+8)+(4-2)]+9}", "10+[3x3+4+(2+4)+(5-2)]",       "3+[4-3+3x(3+3)+(9-5)]",
      "8+2:1x3+(4-1)+(4-4)",       "2+[1:1x5+(2-1)+(3-1)]",        "5+[3+2x4+(4x2)+(1-1)]",
      "10+[3+1x2+(7x10)+(5-4)]",   "9x{[7+3x2+(3+7)+(1-1)]+10}",   "10+[7x3+3+(8+7)+(7-3)]",
      "7+5+3x2+(9+1)+(6-3)",       "1+[2:2x2+(8-3)+(4-4)]",        "10+[4-3+4x(2+10)+(4-3)]",
      "2+1+2x1+(5+1)+(6-4)",       "7+[7+3x1+(5x8)+(3-1)]",        "5+[4-1+1x(1+1)+(4-1)]",
      "9+[3-1+2x(8+7)+(8-5)]",     "14+{[10+2x4+(7+8)+(2-2)]+15}", "10x[1+2x1+(3+10)+(3-1)]",
      "2+[4x2+4+(1+7)+(6-3)]",     "7+[2:2x3+(14-4)+(6-4)]"}},
};

// What may be around a game that must not change its exercises.
struct Condizione {
    const char* nome;
    bool mirato;
    std::optional<Sbaglio> storia; // the kind of mistake Ada's past game is full of
};

const Condizione kCondizioni[] = {
    {"training off, a rule in the history", false, Sbaglio::SinistraADestra},
    {"training on, no history", true, std::nullopt},
    {"training on, no rule in the history", true, Sbaglio::Svista},
};

class Sequenze : public support::TempFolderTest, public ::testing::WithParamInterface<Sequenza> {};

TEST_P(Sequenze, AGameDrawsTheSameExercisesAsEver) {
    const Sequenza& atteso = GetParam();
    for (const Condizione& c : kCondizioni) {
        SCOPED_TRACE(c.nome);
        const std::filesystem::path dir = root() / c.nome;
        std::filesystem::create_directory(dir);
        if (c.storia)
            conSbagli(dir.string(), "Ada", *c.storia, 3);
        sessione::Sessione s;
        Orologio::time_point t{};
        s.inizia({dir.string(), {}}, al(atteso.livello, c.mirato), "Ada", t);
        EXPECT_EQ(s.regolaMirata(), std::nullopt);
        generator::UniformRandom random(20240917);
        for (int i = 0; i < 20; ++i) {
            s.nuovoCalcolo(random, 36000 + 7 * i, t);
            EXPECT_EQ(s.partita().Label2(), atteso.esercizi[static_cast<std::size_t>(i)])
                << "exercise " << i + 1;
            s.giudica(i % 2 ? "0" : "7", random, t);
        }
        EXPECT_EQ(random.next(), atteso.dopo) << "a different number of draws was taken";
    }
}

INSTANTIATE_TEST_SUITE_P(Sessione, Sequenze, ::testing::ValuesIn(kSequenze),
                         [](const ::testing::TestParamInfo<Sequenza>& info) {
                             return "Livello" +
                                    std::to_string(static_cast<int>(info.param.livello));
                         });

// ---- The rule to train

struct Scelta {
    const char* nome;
    std::vector<storico::ContoSbaglio> sbagli; // as storico orders them
    std::optional<Sbaglio> regola;
};

void PrintTo(const Scelta& row, std::ostream* os) {
    *os << row.nome;
}

class RegolaDaAllenare : public ::testing::TestWithParam<Scelta> {};

TEST_P(RegolaDaAllenare, IsTheMostFrequentRuleOfOrder) {
    EXPECT_EQ(sessione::regolaDaAllenare(GetParam().sbagli), GetParam().regola);
}

INSTANTIATE_TEST_SUITE_P(
    Mirato, RegolaDaAllenare,
    ::testing::Values(
        Scelta{"NoMistakes", {}, std::nullopt},
        Scelta{"OnlySlipsAndUnknown", {{Sbaglio::Svista, 5}, {Sbaglio::Ignoto, 3}}, std::nullopt},
        Scelta{"RuleAfterASlip",
               {{Sbaglio::Svista, 5}, {Sbaglio::PiuPrimaDelMeno, 2}, {Sbaglio::SinistraADestra, 1}},
               Sbaglio::PiuPrimaDelMeno},
        Scelta{"BracketsAfterSwappedDigits",
               {{Sbaglio::CifreScambiate, 4}, {Sbaglio::SenzaParentesi, 4}},
               Sbaglio::SenzaParentesi},
        Scelta{"EveryRule",
               {{Sbaglio::PerPrimaDelDiviso, 3},
                {Sbaglio::SinistraADestra, 2},
                {Sbaglio::PiuPrimaDelPer, 2}},
               Sbaglio::PerPrimaDelDiviso},
        Scelta{"ARuleWithNoAnswers", {{Sbaglio::SinistraADestra, 0}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- The exercises of the training

// The share of a level's exercises on which a rule gives itself away is nought at Primo for
// the additions before the subtractions and the brackets ignored.
bool siVedeAl(Sbaglio regola, Livello livello) {
    return livello != Livello::Primo ||
           (regola != Sbaglio::PiuPrimaDelMeno && regola != Sbaglio::SenzaParentesi);
}

struct Allenamento {
    Sbaglio regola;
    Livello livello;
};

void PrintTo(const Allenamento& row, std::ostream* os) {
    *os << engine::chiave(row.regola) << " at " << static_cast<int>(row.livello);
}

class Mirato : public support::TempFolderTest, public ::testing::WithParamInterface<Allenamento> {};

// Ada's latest games are full of one rule (and of slips, more, which are no rule). Each
// exercise is drawn from the source as it stood: from the first on, every other one as the
// training draws it, the others as the ordinary game does.
TEST_P(Mirato, EveryOtherExerciseLetsTheRuleShow) {
    const Allenamento& a = GetParam();
    conSbagli(folder().string(), "Ada", a.regola, 3);
    conSbagli(folder().string(), " ADA", Sbaglio::Svista, 5);
    conSbagli(folder().string(), "Bruno", Sbaglio::SinistraADestra, 9);
    sessione::Sessione s;
    Orologio::time_point t{};
    s.inizia({folder().string(), {}}, al(a.livello, true), "ada", t);
    ASSERT_EQ(s.regolaMirata(), a.regola);

    generator::UniformRandom random(777);
    int mostrano = 0;
    for (int i = 0; i < 40; ++i) {
        const int secondi = 50000 + i;
        generator::UniformRandom prima = random;
        s.nuovoCalcolo(random, secondi, t);
        const bool mirato = i % 2 == 0;
        const generator::Exercise atteso =
            mirato ? sessione::esercizioMirato(prima, secondi, a.livello, a.regola)
                   : generator::makeExercise(prima, secondi, a.livello);
        ASSERT_EQ(s.partita().Label2(), atteso.Label2) << "exercise " << i + 1;
        EXPECT_EQ(s.partita().risultato(),
                  game::risultatoFromText(engine::risolvi(atteso.TxtExpr)));
        if (mirato)
            mostrano += engine::distingue(a.regola, atteso.Label2) ? 1 : 0;
        s.giudica("1", random, t);
    }
    // Fifty draws find an exercise that shows the rarest rule (8 % at Secondo) all but 1.5 %
    // of the time.
    if (siVedeAl(a.regola, a.livello))
        EXPECT_GE(mostrano, 19);
    else
        EXPECT_EQ(mostrano, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sessione, Mirato,
    ::testing::Values(Allenamento{Sbaglio::SinistraADestra, Livello::Primo},
                      Allenamento{Sbaglio::PiuPrimaDelPer, Livello::Secondo},
                      Allenamento{Sbaglio::PerPrimaDelDiviso, Livello::Primo},
                      Allenamento{Sbaglio::PerPrimaDelDiviso, Livello::Secondo},
                      Allenamento{Sbaglio::PiuPrimaDelMeno, Livello::Terzo},
                      Allenamento{Sbaglio::SenzaParentesi, Livello::Terzo},
                      Allenamento{Sbaglio::SenzaParentesi, Livello::Primo}),
    [](const auto& info) {
        return std::string(info.param.regola == Sbaglio::SinistraADestra     ? "SinistraADestra"
                           : info.param.regola == Sbaglio::PiuPrimaDelPer    ? "PiuPrimaDelPer"
                           : info.param.regola == Sbaglio::PerPrimaDelDiviso ? "PerPrimaDelDiviso"
                           : info.param.regola == Sbaglio::PiuPrimaDelMeno   ? "PiuPrimaDelMeno"
                                                                             : "SenzaParentesi") +
               std::to_string(static_cast<int>(info.param.livello));
    });

// The draws one exercise of the training takes: the ordinary exercise's, then one draw of an
// exercise for each try, never more than kTentativiMirati in all, even where no try can do.
TEST(EsercizioMirato, StopsAfterItsTriesWhereTheRuleCannotShow) {
    generator::UniformRandom random(4242);
    generator::UniformRandom copia = random;
    const generator::Exercise e =
        sessione::esercizioMirato(random, 100, Livello::Primo, Sbaglio::SenzaParentesi);
    generator::Exercise atteso = generator::makeExercise(copia, 100, Livello::Primo);
    for (int i = 1; i < sessione::kTentativiMirati; ++i) {
        const generator::Draws d = generator::drawExercise(copia, Livello::Primo);
        atteso = generator::displayStages(generator::evaluatedText(d), d.modello);
    }
    EXPECT_EQ(e.Label2, atteso.Label2);
    EXPECT_EQ(random.next(), copia.next());
}

TEST(EsercizioMirato, KeepsTheFirstExerciseWhenTheRuleShowsOnIt) {
    generator::UniformRandom random(4242);
    generator::UniformRandom copia = random;
    const generator::Exercise first = generator::makeExercise(copia, 100, Livello::Terzo);
    ASSERT_TRUE(engine::distingue(Sbaglio::PiuPrimaDelPer, first.Label2)) << first.Label2;
    EXPECT_EQ(
        sessione::esercizioMirato(random, 100, Livello::Terzo, Sbaglio::PiuPrimaDelPer).Label2,
        first.Label2);
    EXPECT_EQ(random.next(), copia.next());
}

// ---- The kind each answer is kept with

class Tipi : public support::TempFolderTest {};

TEST_F(Tipi, AWrongAnswerIsKeptWithItsKindAndTheNextGameTrainsTheRule) {
    sessione::Sessione s;
    Orologio::time_point t{};
    s.inizia({folder().string(), {}}, al(Livello::Terzo), "Ada", t);
    generator::UniformRandom random(1);
    const struct {
        const char* esercizio; // evaluated text, shown with "x" and ":"
        const char* risposta;
        std::optional<Sbaglio> sbaglio;
    } rows[] = {
        {"2+3*4", "14", std::nullopt},
        {"2+3*4", "20", Sbaglio::SinistraADestra},
        {"8/4*2", "1", Sbaglio::PerPrimaDelDiviso},
        {"8/4*2", "1", Sbaglio::PerPrimaDelDiviso},
        {"2*(3+4)", "10", Sbaglio::SenzaParentesi},
        {"7*3", "12", Sbaglio::CifreScambiate},
        {"7*8", "54", Sbaglio::Svista},
        {"7*8", "9999", Sbaglio::Ignoto},
        {"7*8", "", Sbaglio::Ignoto},
    };
    for (const auto& row : rows) {
        s.partita().finish(generator::displayStages(row.esercizio, 1));
        s.giudica(row.risposta, random, t);
        EXPECT_EQ(s.risposte().back().sbaglio, row.sbaglio) << row.esercizio << " " << row.risposta;
    }
    ASSERT_TRUE(storico::Letture::apri(folder().string())
                    .registra(s.partitaFinita(storico::istante(1'750'000'000), t))
                    .ok);

    sessione::Sessione next;
    next.inizia({folder().string(), {}}, al(Livello::Terzo, true), " ada ", t);
    EXPECT_EQ(next.regolaMirata(), Sbaglio::PerPrimaDelDiviso);
    // Without a data folder there is no history to read, and no rule.
    sessione::Sessione senza;
    senza.inizia({"", "niente HOME"}, al(Livello::Terzo, true), "Ada", t);
    EXPECT_EQ(senza.regolaMirata(), std::nullopt);
}

TEST_F(Tipi, AChildWithoutANameHasNoRuleOfTheirOwn) {
    conSbagli(folder().string(), "", Sbaglio::SinistraADestra, 4);
    sessione::Sessione s;
    s.inizia({folder().string(), {}}, al(Livello::Terzo, true), "  ", Orologio::time_point{});
    EXPECT_EQ(s.regolaMirata(), std::nullopt);
    sessione::Sessione named;
    conSbagli(folder().string(), "Ugo", Sbaglio::SinistraADestra, 1);
    named.inizia({folder().string(), {}}, al(Livello::Terzo, true), "Ugo", Orologio::time_point{});
    EXPECT_EQ(named.regolaMirata(), Sbaglio::SinistraADestra);
}

} // namespace
