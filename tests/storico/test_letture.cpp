// What the progress window reads back from a real history file.
#include "storico_test.h"

namespace {

using namespace storico_test;

TEST_F(StoricoTest, PlayersAreGroupedAndTheEmptyNameIsSenzaNome) {
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    for (const auto& p : {partita(" Sole", "2026-03-01 10:00:00", 5, 1, {}, 100),
                          partita("luna", "2026-03-01 11:00:00", 3, 0, {}, 200),
                          partita("", "2026-03-01 12:00:00", 1, 0, {}, 300),
                          partita("SOLE ", "2026-03-02 10:00:00", 7, 2, {}, 400),
                          partita("   ", "2026-03-02 11:00:00", 2, 2, {}, 500),
                          partita("Zeno", "2026-03-02 12:00:00", 2, 2, {}, 600)})
        ASSERT_TRUE(s.registra(p).ok) << s.errore();

    const auto players = s.giocatori();
    ASSERT_EQ(players.size(), 4u);
    EXPECT_EQ(players[0].nome, "luna");
    EXPECT_EQ(players[1].nome, "SOLE"); // as last typed, without its blanks
    EXPECT_EQ(players[1].chiave, "sole");
    EXPECT_EQ(players[1].partite, 2);
    EXPECT_EQ(players[2].nome, "Zeno");
    EXPECT_EQ(players[3].nome, "Senza nome"); // last, both games of blanks together
    EXPECT_EQ(players[3].partite, 2);

    const auto sole = s.andamento("sole");
    ASSERT_EQ(sole.size(), 2u);
    EXPECT_EQ(sole[0].esatte, 5);
    EXPECT_EQ(sole[0].errate, 1);
    EXPECT_EQ(sole[1].esatte, 7);
    EXPECT_EQ(sole[1].fine.locale, "2026-03-02 10:00:00");
    EXPECT_TRUE(s.andamento("nessuno").empty());
}

TEST_F(StoricoTest, TheClassificaKeepsTheTenBestOfEachBoardAndOlderGamesFirstOnATie) {
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    // Twelve games on the standard board: scores 10, 20, ..., some tied.
    const int scores[] = {30, 10, 50, 50, 20, 40, 60, 5, 50, 15, 25, 35};
    long long utc = 1000;
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(s.registra(partita("G" + std::to_string(i), "2026-03-01 10:00:00", scores[i],
                                       i == 8 ? 0 : 3, {}, utc += 10))
                        .ok);
    PartitaFinita other = partita("Corto", "2026-03-01 10:00:00", 99, 0, {}, 5000);
    other.durataMinuti = 5;
    other.livello = 1;
    ASSERT_TRUE(s.registra(other).ok);
    ASSERT_TRUE(s.registra(partita("", "2026-03-01 10:00:00", 55, 0, {}, 6000)).ok);

    const auto top = s.classifica(15, 3);
    ASSERT_EQ(top.size(), 10u);
    std::vector<std::string> names;
    for (const auto& p : top)
        names.push_back(p.nome + ":" + std::to_string(p.esatte));
    // 50 with no wrong answer first, then the two older 50s in their order of play.
    EXPECT_EQ(names, (std::vector<std::string>{"G6:60", "Senza nome:55", "G8:50", "G2:50", "G3:50",
                                               "G5:40", "G11:35", "G0:30", "G10:25", "G4:20"}));
    EXPECT_EQ(s.classifica(15, 3, 3).size(), 3u);

    const auto corto = s.classifica(5, 1);
    ASSERT_EQ(corto.size(), 1u);
    EXPECT_EQ(corto[0].nome, "Corto");
    EXPECT_TRUE(s.classifica(10, 2).empty());

    const auto boards = s.tabelloni();
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0].durataMinuti, 5);
    EXPECT_EQ(boards[0].livello, 1);
    EXPECT_EQ(boards[0].partite, 1);
    EXPECT_EQ(boards[1].durataMinuti, 15);
    EXPECT_EQ(boards[1].livello, 3);
    EXPECT_EQ(boards[1].partite, 13);
}

TEST_F(StoricoTest, ShareRightIsCountedPerBracketKindAndSign) {
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    // Right: the first `esatte` answers of each game.
    ASSERT_TRUE(s.registra(partita("Sole", "2026-03-01 10:00:00", 1, 2,
                                   {"7x{[4+3x2+(6+5)+(8-4)]+8}", "7+[6:3x2+(9-5)+(8-4)]",
                                    "1+2+3-4+(5-2)+(7-1)"}))
                    .ok);
    ASSERT_TRUE(s.registra(partita("sole", "2026-03-08 10:00:00", 1, 0, {"6:3+[1+(2-1)]"})).ok);
    ASSERT_TRUE(s.registra(partita("Luna", "2026-03-08 10:00:00", 0, 1, {"2x{[1+(1)]}"})).ok);

    const auto q = s.quote("sole");
    ASSERT_EQ(q.size(), 5u);
    const struct {
        TipoEsercizio tipo;
        int risposte, esatte;
    } expected[] = {{TipoEsercizio::Tonde, 4, 2},
                    {TipoEsercizio::Quadre, 3, 2},
                    {TipoEsercizio::Graffe, 1, 1},
                    {TipoEsercizio::Per, 2, 1},
                    {TipoEsercizio::Diviso, 2, 1}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(std::string(storico::nomeTipo(expected[i].tipo)));
        EXPECT_EQ(q[i].tipo, expected[i].tipo);
        EXPECT_EQ(q[i].risposte, expected[i].risposte);
        EXPECT_EQ(q[i].esatte, expected[i].esatte);
    }
    for (const auto& row : s.quote("nessuno"))
        EXPECT_EQ(row.risposte, 0);
}

TEST_F(StoricoTest, WeeksRunMondayToSundayWithGapsBetweenAndNoImpossibleDates) {
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    auto g = [](const char* when, double secondi) {
        PartitaFinita p = partita("Sole", when, 1, 1);
        p.secondi = secondi;
        return p;
    };
    // 2026-03-02 is a Monday, 2026-03-08 the Sunday of the same week.
    for (const auto& p : {g("2026-03-02 08:00:00", 900), g("2026-03-08 23:59:59", 300),
                          g("2026-03-24 10:00:00", 60), g("2025-12-31 10:00:00", 30),
                          // A flat clock battery, and a clock set far ahead: kept, never a week.
                          g("1970-01-01 01:00:00", 40), g("2099-06-01 10:00:00", 50)})
        ASSERT_TRUE(s.registra(p).ok);
    const auto weeks = s.settimane("sole");
    std::vector<std::string> got;
    for (const auto& w : weeks)
        got.push_back(w.lunedi + "=" + std::to_string(w.partite) + "/" +
                      std::to_string(static_cast<int>(w.secondi)) +
                      (w.vuote > 0 ? " (" + std::to_string(w.vuote) + " vuote)" : ""));
    // Eight weeks without games are one row; three stand one by one.
    std::vector<std::string> want = {"2025-12-29=1/30", "2026-01-05=0/0 (8 vuote)"};
    want.push_back("2026-03-02=2/1200");
    want.push_back("2026-03-09=0/0");
    want.push_back("2026-03-16=0/0");
    want.push_back("2026-03-23=1/60");
    EXPECT_EQ(got, want);
    EXPECT_EQ(s.andamento("sole").size(), 6U) << "every game is kept";
}

// The sums the file keeps for the window (answers per kind of each game, games of each
// player) follow whatever writes or deletes the rows, this program or another.
TEST_F(StoricoTest, TheSumsForTheWindowFollowEveryWriterAndDeletion) {
    {
        // A game kept before the sums are made is added up when they are, a later one as it
        // is written.
        Letture s = Letture::apri(cartella());
        ASSERT_TRUE(
            s.registra(partita("Sole", "2026-03-02 10:00:00", 1, 1, {"7x(2+1)", "[4:2]+1"}, 100))
                .ok);
        EXPECT_TRUE(s.preparaLetture());
        EXPECT_TRUE(s.preparaLetture()); // once: the second finds them there
        ASSERT_TRUE(s.registra(partita("Luna", "2026-03-02 11:00:00", 1, 0, {"{1+1}"}, 200)).ok);
    }
    // Another program writes a game of Sole's and its answers through SQL alone.
    ASSERT_TRUE(sqlRun(file(), R"sql(
        INSERT INTO partite(id, fine_utc, fine_locale, nome, esatte, errate, totale,
          durata_minuti, livello, secondi, chiave)
          VALUES(50, 300, '2026-03-03 10:00:00', 'SOLE', 1, 0, 1, 15, 3, 900, 'sole');
        INSERT INTO risposte(partita, esercizio, valore, data, esatta, secondi, tipi)
          VALUES(50, '2x(3)', 6, '6', 1, 2.0, 9);
    )sql"));
    Letture s = Letture::apri(cartella());
    const auto players = s.giocatori();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[1].chiave, "sole");
    EXPECT_EQ(players[1].partite, 2);
    EXPECT_EQ(players[1].nome, "SOLE"); // the latest game's
    const auto q = s.quote("sole");
    EXPECT_EQ(q[0].risposte, 2); // ( ): 7x(2+1) and 2x(3)
    EXPECT_EQ(q[0].esatte, 2);
    EXPECT_EQ(q[1].risposte, 1); // [ ]
    EXPECT_EQ(q[1].esatte, 0);
    EXPECT_EQ(q[3].risposte, 2); // x
    ASSERT_TRUE(s.cancella("sole").ok);
    ASSERT_EQ(s.giocatori().size(), 1u);
    EXPECT_EQ(s.quote("sole")[0].risposte, 0);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM quote_partite"), 1);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM risposte"), 1);
    // A game given a freed number starts its sums at 0.
    ASSERT_TRUE(s.registra(partita("Sole", "2026-03-04 10:00:00", 1, 0, {"(1)"}, 400)).ok);
    EXPECT_EQ(s.quote("sole")[0].risposte, 1);
    EXPECT_EQ(sqlText(file(), "PRAGMA integrity_check"), "ok");
}

TEST_F(StoricoTest, TheBoardsAreFoundWithOrWithoutTheirGamesCounted) {
    Letture s = Letture::apri(cartella());
    std::vector<PartitaFinita> games;
    for (const auto& [durata, livello] : {std::pair{15, 3}, std::pair{5, 1}, std::pair{15, 3},
                                          std::pair{15, 1}, std::pair{30, 2}}) {
        PartitaFinita p = partita("Sole", "2026-03-02 10:00:00", 1, 0);
        p.durataMinuti = durata;
        p.livello = livello;
        games.push_back(p);
    }
    ASSERT_TRUE(s.registraTutte(games).ok);
    const auto counted = s.tabelloni();
    const auto found = s.tabelloni(false);
    ASSERT_EQ(found.size(), 4u);
    ASSERT_EQ(counted.size(), found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].durataMinuti, counted[i].durataMinuti);
        EXPECT_EQ(found[i].livello, counted[i].livello);
    }
    EXPECT_EQ(counted[2].partite, 2); // 15 minutes, level 3
}

// A chart over time keeps to `massimo` points: a game each, then a day each, then weeks.
TEST_F(StoricoTest, ManyGamesOverTimeAreAddedUpByDayThenByWeeks) {
    Letture s = Letture::apri(cartella());
    std::vector<PartitaFinita> games;
    const long long start = 1772442000; // Monday 2026-03-02, 09:00 UTC
    for (int i = 0; i < 60; ++i) {
        const long long when = start + 86400LL * (i / 3) + 60 * (i % 3);
        games.push_back(partita("Sole", storico::istante(when).locale, 4, 1, {}, when));
    }
    ASSERT_TRUE(s.registraTutte(games).ok);
    EXPECT_EQ(s.andamentoInGruppi("sole", 60).gruppo, storico::Gruppo::Partita);
    EXPECT_EQ(s.andamentoInGruppi("sole", 60).punti.size(), 60u);

    const storico::Andamento days = s.andamentoInGruppi("sole", 30);
    EXPECT_EQ(days.gruppo, storico::Gruppo::Giorno);
    ASSERT_EQ(days.punti.size(), 20u);
    EXPECT_EQ(days.punti[0].partite, 3);
    EXPECT_EQ(days.punti[0].esatte, 12);
    EXPECT_EQ(days.punti[0].errate, 3);
    EXPECT_EQ(days.punti[0].fine.utc, start);

    const storico::Andamento weeks = s.andamentoInGruppi("sole", 2);
    EXPECT_EQ(weeks.gruppo, storico::Gruppo::Settimane);
    EXPECT_EQ(weeks.settimane, 2); // 20 days: three weeks, two points of two weeks
    ASSERT_EQ(weeks.punti.size(), 2u);
    EXPECT_EQ(weeks.punti[0].fine.locale, "2026-03-02");
    EXPECT_EQ(weeks.punti[0].partite, 42);
    EXPECT_EQ(weeks.punti[1].partite, 18);
    EXPECT_EQ(weeks.punti[1].esatte, 72);
}

// A wrong answer as the history keeps it: the exercise, the answer, the kind (none: kept
// before the kinds were).
struct Sbagliata {
    const char* esercizio;
    const char* data;
    std::optional<engine::Sbaglio> sbaglio;
};

// A game of `nome` that ended at `utc`, with one right answer and the wrong ones given.
PartitaFinita conSbagli(const std::string& nome, long long utc,
                        const std::vector<Sbagliata>& sbagliate) {
    PartitaFinita p =
        partita(nome, "2026-03-01 10:00:00", 1, static_cast<int>(sbagliate.size()), {"1+1"}, utc);
    for (const Sbagliata& w : sbagliate)
        p.risposte.push_back({w.esercizio, 0, w.data, false, 2.0, w.sbaglio});
    return p;
}

using engine::Sbaglio;

// A class's history, each player's games in the order they ended (by `utc`, not by the
// order written: the latest games are told by their end).
class SbagliTest : public StoricoTest {
  protected:
    void SetUp() override {
        StoricoTest::SetUp();
        s_.emplace(Letture::apri(cartella()));
        ASSERT_TRUE(s_->pronto()) << s_->errore();
        const PartitaFinita games[] = {
            conSbagli("Sole", 400,
                      {{"6+2x5", "40", Sbaglio::SinistraADestra},
                       {"10-2+3", "5", Sbaglio::PiuPrimaDelMeno}}),
            conSbagli("Sole", 100,
                      {{"2+3x4", "20", Sbaglio::SinistraADestra},
                       {"3+2x4", "20", Sbaglio::SinistraADestra},
                       {"9+9", "17", std::nullopt}}),
            conSbagli(
                "Sole", 200,
                {{"8:4x2", "1", Sbaglio::PerPrimaDelDiviso}, {"2+3x4", "21", Sbaglio::Ignoto}}),
            conSbagli(" SOLE", 300,
                      {{"9-3+2", "4", Sbaglio::PiuPrimaDelMeno},
                       {"2x(3+4)", "10", Sbaglio::SenzaParentesi},
                       {"7x3", "12", Sbaglio::CifreScambiate}}),
            conSbagli("Luna", 250,
                      {{"2+3x4", "20", Sbaglio::SinistraADestra},
                       {"5+1x2", "12", Sbaglio::SinistraADestra},
                       {"4+4x2", "16", Sbaglio::SinistraADestra}}),
            conSbagli("Zeno", 260, {{"1+2", "5", Sbaglio::Ignoto}, {"1+3", "9", Sbaglio::Ignoto}}),
            conSbagli("Bice", 270,
                      {{"1+2", "5", Sbaglio::Ignoto},
                       {"1+3", "9", Sbaglio::Ignoto},
                       {"1+4", "9", Sbaglio::Ignoto},
                       {"2x(1+1)", "3", Sbaglio::SenzaParentesi}}),
            conSbagli("Carlo", 280,
                      {{"2x3+1", "8", Sbaglio::PiuPrimaDelPer},
                       {"1+2x3", "9", Sbaglio::SinistraADestra}}),
            conSbagli("Anna", 290, {}),
        };
        for (const PartitaFinita& p : games)
            ASSERT_TRUE(s_->registra(p).ok) << s_->errore();
    }
    std::optional<Letture> s_; // a history is had only by opening one
};

// One player's kinds over their latest games: "key count exercise=answer" each.
struct KindsRow {
    const char* name;
    const char* chiave;
    int partite;
    std::vector<std::string> atteso;
};

void PrintTo(const KindsRow& row, std::ostream* os) {
    *os << row.name;
}

class KindsOfAPlayer : public SbagliTest, public ::testing::WithParamInterface<KindsRow> {};

TEST_P(KindsOfAPlayer, AreCountedOverTheLatestGamesWithTheLatestExample) {
    const KindsRow& row = GetParam();
    std::vector<std::string> got;
    for (const storico::ContoSbaglio& c : s_->sbagli(row.chiave, row.partite))
        got.push_back(std::string(engine::chiave(c.sbaglio)) + " " + std::to_string(c.risposte) +
                      " " + c.esercizio + "=" + c.data);
    EXPECT_EQ(got, row.atteso);
    EXPECT_EQ(s_->errore(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sbagli, KindsOfAPlayer,
    ::testing::Values(
        // A tie goes to the kind the diagnosis tries first.
        KindsRow{"LatestGame",
                 "sole",
                 1,
                 {"sinistra-a-destra 1 6+2x5=40", "piu-prima-del-meno 1 10-2+3=5"}},
        KindsRow{"LatestTwoGames",
                 "sole",
                 2,
                 {"piu-prima-del-meno 2 10-2+3=5", "sinistra-a-destra 1 6+2x5=40",
                  "senza-parentesi 1 2x(3+4)=10", "cifre-scambiate 1 7x3=12"}},
        // The default: twenty games, here all four; a wrong answer without a kind is not counted.
        KindsRow{"AllGames",
                 "sole",
                 storico::kPartiteRecenti,
                 {"sinistra-a-destra 3 6+2x5=40", "piu-prima-del-meno 2 10-2+3=5",
                  "per-prima-del-diviso 1 8:4x2=1", "senza-parentesi 1 2x(3+4)=10",
                  "cifre-scambiate 1 7x3=12", "ignoto 1 2+3x4=21"}},
        KindsRow{"AnotherPlayer", "luna", 20, {"sinistra-a-destra 3 4+4x2=16"}},
        KindsRow{"OnlyRightAnswers", "anna", 20, {}}, KindsRow{"NoSuchPlayer", "nessuno", 20, {}},
        KindsRow{"NoGames", "sole", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The class's board: each player's most frequent kind, "name kind count/all".
struct ClassRow {
    const char* name;
    int partite;
    std::vector<std::string> atteso;
};

void PrintTo(const ClassRow& row, std::ostream* os) {
    *os << row.name;
}

class KindsOfTheClass : public SbagliTest, public ::testing::WithParamInterface<ClassRow> {};

TEST_P(KindsOfTheClass, GiveEachPlayersMostFrequentKind) {
    const ClassRow& row = GetParam();
    std::vector<std::string> got;
    for (const storico::SbaglioFrequente& f : s_->sbagliDellaClasse(row.partite))
        got.push_back(f.nome + " " + std::string(engine::chiave(f.sbaglio)) + " " +
                      std::to_string(f.risposte) + "/" + std::to_string(f.sbagliate));
    EXPECT_EQ(got, row.atteso);
    EXPECT_EQ(s_->errore(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sbagli, KindsOfTheClass,
    ::testing::Values(
        // Bice: a known kind before three answers nothing explains; Carlo: a tie to the
        // earlier kind; Zeno: nothing known; Anna: no wrong answer, no row.
        ClassRow{"LatestGames",
                 storico::kPartiteRecenti,
                 {"Bice senza-parentesi 1/4", "Carlo sinistra-a-destra 1/2",
                  "Luna sinistra-a-destra 3/3", "Sole sinistra-a-destra 3/9", "Zeno ignoto 2/2"}},
        ClassRow{"LatestGameOnly",
                 1,
                 {"Bice senza-parentesi 1/4", "Carlo sinistra-a-destra 1/2",
                  "Luna sinistra-a-destra 3/3", "Sole sinistra-a-destra 1/2", "Zeno ignoto 2/2"}},
        ClassRow{"LatestTwoGames",
                 2,
                 {"Bice senza-parentesi 1/4", "Carlo sinistra-a-destra 1/2",
                  "Luna sinistra-a-destra 3/3", "Sole piu-prima-del-meno 2/5", "Zeno ignoto 2/2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SbagliTest, AKeyThisProgramDoesNotKnowCountsAsNothingExplained) {
    ASSERT_TRUE(sqlRun(file(), "UPDATE risposte SET sbaglio='boh' WHERE data='12'"));
    const auto kinds = s_->sbagli("luna");
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[1].sbaglio, Sbaglio::Ignoto);
    EXPECT_EQ(kinds[1].esercizio, "5+1x2");
    EXPECT_EQ(kinds[0].risposte, 2);
}

} // namespace

namespace {

using namespace storico_test;

// The lines a child wrote come back with their wrong answer, the latest first; an answer
// without any, or a right one, is not among them.
TEST_F(StoricoTest, TheWorkingAChildWroteIsKeptWithTheWrongAnswer) {
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    PartitaFinita first = partita("Sole", "2026-03-01 10:00:00", 1, 1, {}, 100);
    first.risposte.push_back(
        {"9-3+2", 8, "4", false, 3.0, engine::Sbaglio::PiuPrimaDelMeno, {"9-5", "4"}});
    first.risposte.push_back({"2+3", 5, "5", true, 1.0, std::nullopt, {"5"}});
    PartitaFinita second = partita("sole", "2026-03-02 10:00:00", 0, 2, {}, 200);
    second.risposte.push_back(
        {"3x(2+1)", 9, "7", false, 2.0, engine::Sbaglio::SenzaParentesi, {"= 6+1", "7"}});
    second.risposte.push_back({"4x2", 8, "9", false, 1.0, engine::Sbaglio::Svista});
    ASSERT_TRUE(s.registra(first).ok) << s.errore();
    ASSERT_TRUE(s.registra(second).ok) << s.errore();

    const auto lavori = s.lavoriScritti("sole");
    ASSERT_EQ(lavori.size(), 2u);
    EXPECT_EQ(lavori[0].esercizio, "3x(2+1)");
    EXPECT_EQ(lavori[0].passaggi, (std::vector<std::string>{"= 6+1", "7"}));
    EXPECT_EQ(lavori[0].sbaglio, engine::Sbaglio::SenzaParentesi);
    EXPECT_EQ(lavori[0].fine.locale, "2026-03-02 10:00:00");
    EXPECT_EQ(lavori[1].esercizio, "9-3+2");
    EXPECT_EQ(lavori[1].data, "4");
    EXPECT_EQ(lavori[1].passaggi, (std::vector<std::string>{"9-5", "4"}));
    EXPECT_EQ(s.lavoriScritti("sole", 1).size(), 1u);
    EXPECT_TRUE(s.lavoriScritti("luna").empty());
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM risposte WHERE passaggi IS NULL"), 1);
}

// A file of the fifth version, made before the lines were kept, gains their column and keeps
// every answer it held.
TEST_F(StoricoTest, AFileOfTheFifthVersionGainsTheWorkingAndKeepsItsAnswers) {
    {
        Letture s = Letture::apri(cartella());
        PartitaFinita old = partita("Sole", "2026-03-01 10:00:00", 0, 1, {}, 100);
        old.risposte.push_back({"9-3+2", 8, "4", false, 3.0, engine::Sbaglio::PiuPrimaDelMeno});
        ASSERT_TRUE(s.registra(old).ok) << s.errore();
    }
    ASSERT_TRUE(sqlRun(file(), allaVersione(5)));

    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    EXPECT_EQ(sqlNumber(file(), "PRAGMA user_version"), storico::kVersioneSchema);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM risposte WHERE passaggi IS NULL"), 1);
    EXPECT_EQ(sqlText(file(), "SELECT sbaglio FROM risposte"), "piu-prima-del-meno");
    PartitaFinita now = partita("Sole", "2026-03-02 10:00:00", 0, 1, {}, 200);
    now.risposte.push_back(
        {"9-3+2", 8, "4", false, 3.0, engine::Sbaglio::PiuPrimaDelMeno, {"9-5", "4"}});
    ASSERT_TRUE(s.registra(now).ok) << s.errore();
    ASSERT_EQ(s.lavoriScritti("sole").size(), 1u);
    EXPECT_EQ(s.lavoriScritti("sole")[0].passaggi, (std::vector<std::string>{"9-5", "4"}));
}

// A file of the sixth version, made before the path, gains it: its games are timed games,
// and a child's stars and slipped operations are kept from then on, gone with their games.
TEST_F(StoricoTest, AFileOfTheSixthVersionGainsThePath) {
    {
        Letture s = Letture::apri(cartella());
        ASSERT_TRUE(s.registra(partita("Sole", "2026-03-01 10:00:00", 3, 1, {}, 100)).ok);
    }
    ASSERT_TRUE(sqlRun(file(), allaVersione(6)));
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    EXPECT_EQ(sqlNumber(file(), "PRAGMA user_version"), storico::kVersioneSchema);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM partite WHERE tappa IS NULL"), 1);
    EXPECT_EQ(s.percorso("sole"), storico::StatoPercorso{});

    PartitaFinita session = partita("Sole", "2026-03-02 10:00:00", 8, 0, {}, 200);
    session.durataMinuti = 0;
    session.livello = 0;
    session.tappa = 2;
    storico::StatoPercorso path;
    path.stelle[1] = percorso::dopoGuadagno({}, 20500);
    path.fatti = {{"7x8", {20499}}, {"9+3", {1, 2, 3}}};
    session.percorso = path;
    session.sviste = {"6x6"};
    ASSERT_TRUE(s.registra(session).ok) << s.errore();
    const storico::StatoPercorso kept = s.percorso("sole");
    EXPECT_EQ(kept.stelle[1], path.stelle[1]);
    // The learnt operation is dropped, the slip of this session joins the others.
    ASSERT_EQ(kept.fatti.size(), 2u);
    EXPECT_EQ(kept.fatti[0], (percorso::FattoSbagliato{"7x8", {20499}}));
    EXPECT_EQ(kept.fatti[1], (percorso::FattoSbagliato{"6x6", {}}));
    EXPECT_EQ(sqlNumber(file(), "SELECT tappa FROM partite WHERE fine_utc = 200"), 2);
    EXPECT_EQ(sqlText(file(), "SELECT stelle FROM partite WHERE fine_utc = 200"), "-*-----")
        << "the stars in brief, for the class server";
    EXPECT_EQ(s.tabelloni().size(), 1u) << "the session is on no board";
    ASSERT_TRUE(s.cancella("sole").ok);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM stelle"), 0);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM fatti"), 0);
}

} // namespace
