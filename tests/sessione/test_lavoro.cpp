// The working a child writes on la lavagna: what each line gets, what is kept of it, and the
// answer a line of one number gives; through the game core as well as by itself.
#include "engine/engine.h"
#include "sessione/lavoro.h"
#include "sessione/sbaglio.h"
#include "sessione/sessione.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using engine::EsitoRiga;
using sessione::Lavoro;
using sessione::RigaScritta;

struct Caso {
    const char* nome;
    const char* esercizio;
    const char* riga;
    bool spiegato; // a game without a clock
    EsitoRiga esito;
    std::string messaggio;
    std::optional<std::string> risposta;
};

TEST(Lavoro, EachLineGetsItsVerdictAndWhatToDoAboutIt) {
    const std::string nonGiusta(sessione::kRigaNonGiusta);
    const Caso casi[] = {
        {"a right step", "8x[9+3x2+(4+6)+(7-4)]", "8x[9+3x2+10+3]", false, EsitoRiga::Giusta, "",
         std::nullopt},
        {"the value is the answer", "8x[9+3x2+(4+6)+(7-4)]", "= 224", false, EsitoRiga::Giusta, "",
         "224"},
        {"a wrong value is an answer too", "8x28", "225", false, EsitoRiga::Sbagliata, nonGiusta,
         "225"},
        {"no help while the clock runs", "9-3+2", "9-5", false, EsitoRiga::Sbagliata, nonGiusta,
         std::nullopt},
        {"without a clock, the rule", "9-3+2", "9-5", true, EsitoRiga::Sbagliata,
         "Addizioni e sottrazioni si fanno nell'ordine in cui sono scritte, da sinistra a destra.",
         std::nullopt},
        {"without a clock, the slipped fact", "8x28", "225", true, EsitoRiga::Sbagliata,
         "Attento: 8x28 fa 224, non 225.", "225"},
        {"without a clock, a fraction has no sentence", "7:2+1x2", "7:4", true,
         EsitoRiga::Sbagliata, nonGiusta, std::nullopt},
        {"a line that does not follow", "8x28", "2+24", false, EsitoRiga::NonSegue,
         std::string(sessione::kRigaNonSegue), std::nullopt},
        {"the same line again", "8x28", "8 x 28", true, EsitoRiga::NonSegue,
         std::string(sessione::kRigaNonSegue), std::nullopt},
        {"a line it cannot read", "8x28", "8x(28", false, EsitoRiga::Illeggibile,
         std::string(sessione::kRigaIlleggibile), std::nullopt},
        {"a number the answer box cannot hold", "9999+1", "10000", false, EsitoRiga::Giusta, "",
         std::nullopt},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Lavoro lavoro(c.esercizio, c.spiegato);
        const RigaScritta r = lavoro.scrivi(c.riga);
        EXPECT_EQ(r.esito, c.esito);
        EXPECT_EQ(r.messaggio, c.messaggio);
        EXPECT_EQ(r.risposta, c.risposta);
        EXPECT_EQ(r.prima, c.esercizio);
        // Only right and wrong lines are written under the others.
        EXPECT_EQ(lavoro.righe().size(), r.scritta() ? 1u : 0u);
    }
}

TEST(Lavoro, TheNextLineFollowsTheLastRightOneAndWrongOnesStayOnTheBoard) {
    Lavoro lavoro("8x[9+3x2+(4+6)+(7-4)]");
    EXPECT_EQ(lavoro.scrivi("8x[9+3x2+10+3]").esito, EsitoRiga::Giusta);
    EXPECT_EQ(lavoro.ultimaGiusta(), "8x[9+3x2+10+3]");
    // The sum done before the product: written, marked, and not what the next line follows.
    EXPECT_EQ(lavoro.scrivi("8x[12x2+10+3]").esito, EsitoRiga::Sbagliata);
    EXPECT_EQ(lavoro.ultimaGiusta(), "8x[9+3x2+10+3]");
    EXPECT_EQ(lavoro.scrivi("8x[9+6+10+3]").esito, EsitoRiga::Giusta);
    EXPECT_EQ(lavoro.scrivi("8x[9+6+10+3]").esito, EsitoRiga::NonSegue);
    EXPECT_EQ(lavoro.testi(),
              (std::vector<std::string>{"8x[9+3x2+10+3]", "8x[12x2+10+3]", "8x[9+6+10+3]"}));
    ASSERT_NE(lavoro.primaSbagliata(), nullptr);
    EXPECT_EQ(lavoro.primaSbagliata()->testo, "8x[12x2+10+3]");
    EXPECT_EQ(lavoro.primaSbagliata()->prima, "8x[9+3x2+10+3]");
}

// What the child wrote is seen, not guessed: the first wrong line's way is the answer's kind,
// even where the answer alone would tell another story.
TEST(Lavoro, TheFirstWrongLineIsTheWrongAnswersKind) {
    Lavoro lavoro("2x3+4");
    ASSERT_EQ(lavoro.scrivi("2x7").esito, EsitoRiga::Sbagliata);
    const sessione::Giudizio seen = sessione::giudizio("2x3+4", "15", false, lavoro);
    EXPECT_EQ(seen.sbaglio, engine::Sbaglio::PiuPrimaDelPer);
    ASSERT_TRUE(seen.spiegazione);
    EXPECT_EQ(seen.spiegazione->consiglio,
              "Prima si fanno le moltiplicazioni e le divisioni, poi le addizioni e le "
              "sottrazioni.");
    EXPECT_EQ(seen.primaSbagliata, 0u);
    ASSERT_EQ(seen.scritte.size(), 1u);
    EXPECT_EQ(seen.scritte[0].testo, "2x7");
    // Without the line, the same answer is whatever the answer alone shows.
    EXPECT_NE(sessione::giudizio("2x3+4", "15", false).sbaglio, engine::Sbaglio::PiuPrimaDelPer);
    // A right answer after a wrong line keeps the lines and no kind.
    const sessione::Giudizio right = sessione::giudizio("2x3+4", "10", true, lavoro);
    EXPECT_EQ(right.sbaglio, std::nullopt);
    EXPECT_EQ(right.scritte.size(), 1u);
}

TEST(Lavoro, TheGameKeepsTheLinesWithTheAnswerAndTakesNoneOnceItIsJudged) {
    using namespace std::chrono_literals;
    sessione::Sessione s;
    auto t = sessione::Orologio::time_point{} + 1h;
    s.inizia({}, {}, "Sole", t);
    generator::UniformRandom random(11);
    EXPECT_EQ(s.scriviRiga("1+1"), std::nullopt) << "no exercise yet";
    s.nuovoCalcolo(random, 36000, t);
    const std::vector<std::string> giusti = engine::passaggi(s.partita().Label2());
    ASSERT_GE(giusti.size(), 3u);
    const auto first = s.scriviRiga(giusti[1]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->esito, EsitoRiga::Giusta);
    EXPECT_EQ(s.scriviRiga("(").value().esito, EsitoRiga::Illeggibile);
    const auto last = s.scriviRiga(giusti.back());
    ASSERT_TRUE(last && last->risposta);
    s.giudica(*last->risposta, random, t + 5s);
    EXPECT_EQ(s.scriviRiga(giusti.back()), std::nullopt) << "after the verdict";
    ASSERT_NE(s.giudicato(), nullptr);
    EXPECT_TRUE(s.giudicato()->esatta);
    ASSERT_EQ(s.risposte().size(), 1u);
    EXPECT_EQ(s.risposte()[0].passaggi, (std::vector<std::string>{giusti[1], giusti.back()}));
    // The next exercise starts a clean board.
    s.nuovoCalcolo(random, 36010, t + 10s);
    EXPECT_TRUE(s.lavoro().righe().empty());
    EXPECT_EQ(s.lavoro().esercizio(), s.partita().Label2());
}

} // namespace
