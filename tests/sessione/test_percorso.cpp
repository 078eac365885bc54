// A session of the path through the game core, over a real history: the timed game's wrong
// exercises first, then the step's; a star earned and kept in the history; "Primo passo"
// counts as helped; a slip of the timed game comes back as an operation of the path.
#include "engine/engine.h"
#include "percorso/tappe.h"
#include "sessione/sessione.h"
#include "storico/letture.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace std::chrono_literals;
using sessione::Orologio;

class Percorso : public support::TempFolderTest {
  protected:
    record::SystemDir cartella() const { return {folder().string(), {}}; }
    storico::Letture history() const { return storico::Letture::apri(folder().string()); }

    // A timed game of Sole's with `giuste` right answers and then `sbagliate` wrong ones.
    std::vector<std::string> timedGame(int giuste, int sbagliate) {
        sessione::Sessione s;
        auto t = Orologio::time_point{} + 1h;
        s.inizia(cartella(), {}, "Sole", t);
        generator::UniformRandom random(3);
        std::vector<std::string> wrong;
        for (int i = 0; i < giuste + sbagliate; ++i) {
            s.nuovoCalcolo(random, 36000, t);
            const int valore = s.partita().risultato();
            if (i >= giuste)
                wrong.push_back(s.partita().Label2());
            s.giudica(std::to_string(i < giuste ? valore : valore + 1), random, t += 3s);
        }
        EXPECT_TRUE(s.termina(storico::istante(1'750'000'000), t, "").scrittura.get().ok);
        return wrong;
    }
};

TEST_F(Percorso, TheTimedGamesMistakesComeFirstThenTheStepAndTheStarIsKept) {
    const std::vector<std::string> wrong = timedGame(2, 2);
    sessione::Sessione s;
    auto t = Orologio::time_point{} + 2h;
    const percorso::Giorno oggi = 20500;
    s.iniziaPercorso(cartella(), {}, 3, "SOLE ", t, oggi);
    ASSERT_NE(s.piano(), nullptr);
    EXPECT_EQ(s.partita().lblconto(), "senza limite");
    EXPECT_EQ(s.record().punti, "");
    EXPECT_FALSE(s.congedo().record);
    generator::UniformRandom random(9);
    for (const std::string& again : wrong) {
        s.nuovoCalcolo(random, 36000, t);
        EXPECT_EQ(s.partita().Label2(), again);
        EXPECT_EQ(s.didascalia(), "Riproviamo un esercizio della partita");
        s.giudica(std::to_string(s.partita().risultato()), random, t += 2s);
    }
    bool earned = false;
    for (int i = 0; i < 8; ++i) {
        s.nuovoCalcolo(random, 36000, t);
        EXPECT_TRUE(percorso::dellaTappa(3, s.partita().Label2())) << s.partita().Label2();
        EXPECT_TRUE(s.didascalia().starts_with("Tappa 3")) << s.didascalia();
        s.giudica(std::to_string(s.partita().risultato()), random, t += 2s);
        for (const std::string& frase : s.frasi())
            earned = earned || frase.find("stella") != std::string::npos;
    }
    EXPECT_TRUE(earned) << "eight right of the step earn its star, said in words";
    EXPECT_TRUE(s.termina(storico::istante(1'750'000'900), t, "").scrittura.get().ok);

    storico::Letture h = history();
    const storico::StatoPercorso kept = h.percorso("sole");
    EXPECT_TRUE(percorso::accesa(kept.stelle[2]));
    EXPECT_EQ(kept.stelle[2].guadagnata, oggi);
    EXPECT_FALSE(percorso::accesa(kept.stelle[0]));
    // The session is kept with its step, on no board.
    ASSERT_EQ(h.tabelloni().size(), 1u);
    EXPECT_EQ(h.tabelloni()[0].durataMinuti, game::kDurataStandard);
    EXPECT_EQ(h.andamento("sole").size(), 1u) << "the chart over time shows the timed game";
    EXPECT_EQ(h.sbagliateUltimaPartita("sole"), wrong) << "the path is not a timed game";
}

TEST_F(Percorso, PrimoPassoShowsTheFirstLineAndTheAnswerCountsAsHelped) {
    sessione::Sessione s;
    auto t = Orologio::time_point{} + 1h;
    s.iniziaPercorso(cartella(), {}, 1, "Luna", t, 20500);
    generator::UniformRandom random(5);
    s.nuovoCalcolo(random, 36000, t);
    const auto first = s.primoPasso();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, engine::passaggi(s.partita().Label2()).at(1));
    EXPECT_TRUE(s.aiutato());
    s.giudica(std::to_string(s.partita().risultato()), random, t += 2s);
    EXPECT_EQ(s.piano()->avanzamento().contate, 0) << "helped: neither right nor wrong";
    EXPECT_EQ(s.primoPasso(), std::nullopt) << "after the verdict";
    s.nuovoCalcolo(random, 36000, t);
    EXPECT_FALSE(s.aiutato());
    // The timed game has no first step to show.
    sessione::Sessione timed;
    timed.inizia(cartella(), {}, "Luna", t);
    timed.nuovoCalcolo(random, 36000, t);
    EXPECT_EQ(timed.primoPasso(), std::nullopt);
}

TEST_F(Percorso, ASlipInTheTimedGameComesBackAsAnOperationOfThePath) {
    sessione::Sessione s;
    auto t = Orologio::time_point{} + 1h;
    s.inizia(cartella(), {}, "Sole", t);
    generator::UniformRandom random(3);
    std::string slipped;
    for (int i = 0; i < 40 && slipped.empty(); ++i) {
        s.nuovoCalcolo(random, 36000, t);
        // A slip: one operation of the right working off by one changes the value by
        // something; the diagnosis names the operation whose value the answer matches.
        const auto d =
            engine::diagnosi(s.partita().Label2(), std::to_string(s.partita().risultato() + 1));
        s.giudica(std::to_string(s.partita().risultato() + 1), random, t += 2s);
        if (d.sbaglio == engine::Sbaglio::Svista)
            slipped = d.operazione;
    }
    ASSERT_FALSE(slipped.empty()) << "no answer off by one was a slip";
    EXPECT_TRUE(s.termina(storico::istante(1'750'000'000), t, "").scrittura.get().ok);
    const storico::StatoPercorso kept = history().percorso("sole");
    ASSERT_FALSE(kept.fatti.empty());
    EXPECT_EQ(kept.fatti.back().operazione, slipped);
    EXPECT_TRUE(kept.fatti.back().giorni.empty());
}

} // namespace
