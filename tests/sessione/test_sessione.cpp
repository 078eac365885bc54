// The game core without a display: what a game shows of the record, the row each answer
// leaves, and who writes what at the end, over real record files and a real history.
#include "sessione/sessione.h"
#include "storico/letture.h"
#include "support/files.h"
#include "support/tempfolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;
using sessione::Orologio;
using namespace std::chrono_literals;

// A data folder of its own for each test.
class Cartella : public support::TempFolderTest {
  protected:
    void scrivi(const std::string& name, const std::string& bytes) const {
        support::put(folder() / name, bytes);
    }
    record::SystemDir cartella() const { return {folder().string(), {}}; }
};

// Plays `giuste` right answers then `sbagliate` wrong ones, each three seconds after its
// exercise appeared.
void gioca(sessione::Sessione& s, int giuste, int sbagliate, Orologio::time_point& t) {
    generator::UniformRandom random(7);
    for (int i = 0; i < giuste + sbagliate; ++i) {
        s.nuovoCalcolo(random, 36000, t);
        t += 3s;
        const int valore = s.partita().risultato();
        const int data = i < giuste ? valore : valore + 1;
        s.giudica(std::to_string(data), random, t);
    }
}

game::Impostazioni con(int durata, generator::Livello livello) {
    game::Impostazioni impostazioni;
    impostazioni.durata = durata;
    impostazioni.livello = livello;
    return impostazioni;
}

// One row of the end's decision: the game, the files found, and what must follow.
struct Caso {
    const char* nome;
    game::Impostazioni impostazioni;
    bool cartella;           // a data folder exists
    const char* record;      // qorv.txt, or nullptr for no record files
    int migliorDelTabellone; // a game of the same length and level in the history (-1: none)
    bool storicoRovinato;    // storico.sqlite is not a database
    int giuste;
    // What the window must show and what the end does.
    const char* puntiMostrati;
    const char* nomeMostrato;
    sessione::Congedo congedo;
    record::SaveResult salvataggio;
    const char* recordDopo; // the bytes of qorv.txt after the save (nullptr: not there)
};

class Decisione : public Cartella, public ::testing::WithParamInterface<Caso> {};

TEST_P(Decisione, RecordRowAndEnd) {
    const Caso& c = GetParam();
    if (c.record) {
        scrivi("qorv.txt", c.record);
        scrivi("nomqorv.txt", "Anna");
    }
    if (c.migliorDelTabellone >= 0) {
        storico::PartitaFinita passata;
        passata.fine = storico::istante(1'700'000'000);
        passata.nome = "Bea";
        passata.esatte = c.migliorDelTabellone;
        passata.totale = c.migliorDelTabellone;
        passata.durataMinuti = c.impostazioni.durata;
        passata.livello = game::numeroDelLivello(c.impostazioni.livello);
        ASSERT_TRUE(storico::Storico::apri(folder().string()).registra(passata).ok);
    }
    if (c.storicoRovinato)
        scrivi("storico.sqlite", std::string(4096, 'z'));

    sessione::Sessione s;
    const record::SystemDir dove = c.cartella ? cartella() : record::SystemDir{"", "niente HOME"};
    Orologio::time_point t{};
    s.inizia(dove, c.impostazioni, "  Carlo  ", t);
    EXPECT_EQ(s.record().punti, c.puntiMostrati);
    EXPECT_EQ(s.record().nome, c.nomeMostrato);

    gioca(s, c.giuste, 1, t);
    const sessione::Congedo congedo = s.congedo();
    EXPECT_EQ(congedo.storico, c.congedo.storico);
    EXPECT_EQ(congedo.record, c.congedo.record);
    if (congedo.record) {
        const record::SaveOutcome esito = s.salvaRecord();
        EXPECT_EQ(esito.result, c.salvataggio) << esito.errore;
        if (!c.cartella) {
            EXPECT_EQ(esito.errore, "niente HOME");
        }
    }
    const auto dopo = support::bytesOf(folder() / "qorv.txt");
    if (c.recordDopo)
        EXPECT_EQ(dopo.value_or("(none)"), c.recordDopo);
    else
        EXPECT_FALSE(dopo.has_value());
}

using generator::Livello;
using record::SaveResult;
const game::Impostazioni kStandard = con(15, Livello::Terzo);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sessione, Decisione,
    ::testing::Values(
        Caso{"StandardBeaten", kStandard, true, "5", -1, false, 6, "5", "Anna", {true, true},
             SaveResult::Saved, "6\r\n"},
        Caso{"StandardNotBeaten", kStandard, true, "10", -1, false, 6, "10", "Anna", {true, true},
             SaveResult::NotARecord, "10"},
        Caso{"StandardNoRecordYet", kStandard, true, nullptr, -1, false, 2, "", "", {true, true},
             SaveResult::Saved, "2\r\n"},
        // The board of another length shows its own best game; the record files stay as they
        // are, whatever the score.
        Caso{"ShorterGameShowsItsBoard", con(10, Livello::Terzo), true, "5", 7, false, 9, "7",
             "Bea", {true, false}, SaveResult::NotARecord, "5"},
        Caso{"OtherLevelEmptyBoard", con(15, Livello::Primo), true, "5", -1, false, 9, "", "",
             {true, false}, SaveResult::NotARecord, "5"},
        Caso{"NoDataFolder", kStandard, false, nullptr, -1, false, 3, "", "", {false, true},
             SaveResult::Failed, nullptr},
        Caso{"NoDataFolderOtherLevel", con(15, Livello::Secondo), false, nullptr, -1, false, 3,
             "", "", {false, false}, SaveResult::NotARecord, nullptr},
        // A history that cannot be read is moved aside: the board shows nothing, and the end
        // still keeps the game in a new one.
        Caso{"HistoryUnreadable", con(20, Livello::Terzo), true, "5", -1, true, 3, "", "",
             {true, false}, SaveResult::NotARecord, "5"}),
    [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.nome); });
// clang-format on

TEST_F(Cartella, EachAnswerLeavesItsRowAndTheEndHandsThemOver) {
    sessione::Sessione s;
    Orologio::time_point t{};
    s.inizia(cartella(), con(10, Livello::Secondo), "Dora\nElia", t);
    EXPECT_EQ(s.nome(), "Dora Elia"); // one line, as the record file would keep it
    gioca(s, 2, 1, t);

    ASSERT_EQ(s.risposte().size(), 3U);
    for (const storico::Risposta& r : s.risposte()) {
        EXPECT_FALSE(r.esercizio.empty());
        EXPECT_DOUBLE_EQ(r.secondi, 3.0);
    }
    const storico::Risposta& ultima = s.risposte().back();
    EXPECT_EQ(ultima.esercizio, s.partita().Label2());
    EXPECT_EQ(ultima.valore, s.partita().risultato());
    EXPECT_EQ(ultima.data, std::to_string(s.partita().risultato() + 1));
    EXPECT_FALSE(ultima.esatta);
    EXPECT_TRUE(s.risposte().front().esatta);
    // The exercise on screen has its verdict, diagnosed once: la lavagna and the history read
    // the same kind of mistake.
    ASSERT_NE(s.giudicato(), nullptr);
    EXPECT_EQ(s.giudicato()->esercizio, ultima.esercizio);
    EXPECT_EQ(s.giudicato()->risposta, ultima.data);
    EXPECT_FALSE(s.giudicato()->esatta);
    EXPECT_EQ(s.giudicato()->sbaglio, ultima.sbaglio);

    const storico::Istante fine = storico::istante(1'750'000'000);
    const storico::PartitaFinita finita = s.partitaFinita(fine, t + 11s);
    EXPECT_EQ(finita.nome, "Dora Elia");
    EXPECT_EQ(finita.esatte, 2);
    EXPECT_EQ(finita.errate, 1);
    EXPECT_EQ(finita.totale, 3);
    EXPECT_EQ(finita.durataMinuti, 10);
    EXPECT_EQ(finita.livello, 2);
    EXPECT_DOUBLE_EQ(finita.secondi, 20.0);
    EXPECT_EQ(finita.fine.utc, fine.utc);
    EXPECT_EQ(finita.risposte.size(), 3U);
    EXPECT_TRUE(s.risposte().empty()); // handed over once

    // What the history keeps is what the window's next board shows.
    ASSERT_TRUE(storico::Storico::apri(folder().string()).registra(finita).ok);
    sessione::Sessione next;
    next.inizia(cartella(), con(10, Livello::Secondo), "Fabio", t);
    EXPECT_EQ(next.record().punti, "2");
    EXPECT_EQ(next.record().nome, "Dora Elia");
}

// The end of a standard game keeps it in the history on a thread of its own and writes the
// record it beats, both before the window opens any box.
TEST_F(Cartella, TheEndKeepsTheGameAndWritesTheRecordBeforeAnyBox) {
    sessione::Sessione s;
    Orologio::time_point t{};
    s.inizia(cartella(), kStandard, "Gaia", t);
    gioca(s, 3, 0, t);
    sessione::Fine fine = s.termina(storico::istante(1'750'000'000), t + 30s, "");
    ASSERT_TRUE(fine.scrittura.valid());
    const storico::Esito kept = fine.scrittura.get();
    EXPECT_TRUE(kept.ok) << kept.errore;
    EXPECT_EQ(fine.record.result, SaveResult::Saved);
    EXPECT_TRUE(s.risposte().empty()); // handed over to the history

    sessione::Sessione next;
    next.inizia(cartella(), kStandard, "Ugo", t);
    EXPECT_EQ(next.record().punti, "3\r\n"); // as the record file keeps it
    EXPECT_EQ(next.record().nome, "Gaia\r\n");
    const auto games = storico::Letture::apri(folder().string()).andamento("gaia");
    ASSERT_EQ(games.size(), 1U);
    EXPECT_EQ(games[0].esatte, 3);
}

TEST_F(Cartella, AnExerciseIsJudgedOnlyBetweenItsVerdictAndTheNextExercise) {
    sessione::Sessione s;
    Orologio::time_point t{};
    s.inizia(cartella(), kStandard, "Ivo", t);
    EXPECT_EQ(s.giudicato(), nullptr);
    generator::UniformRandom random(3);
    s.nuovoCalcolo(random, 36000, t);
    EXPECT_EQ(s.giudicato(), nullptr);
    s.giudica("1", random, t);
    ASSERT_NE(s.giudicato(), nullptr);
    EXPECT_EQ(s.giudicato()->risposta, "1");
    s.nuovoCalcolo(random, 36000, t);
    EXPECT_EQ(s.giudicato(), nullptr);
}

TEST_F(Cartella, ANewGameStartsFromNothing) {
    sessione::Sessione s;
    Orologio::time_point t{};
    s.inizia(cartella(), kStandard, "Gino", t);
    gioca(s, 3, 2, t);
    s.inizia(cartella(), con(5, Livello::Primo), "Gino", t);
    EXPECT_TRUE(s.risposte().empty());
    EXPECT_EQ(s.partita().esatte(), 0);
    EXPECT_EQ(s.partita().impostazioni().durata, 5);
    EXPECT_EQ(s.partita().lblconto(), "00:05:00");
}

} // namespace
