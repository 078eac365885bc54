// The history on a real SQLite file: what is kept, what the window reads back, and that
// no fault (two games at once, a damaged or foreign file, an old file, a full or
// read-only disk) loses a row that was already kept.
//
// Full and read-only disks are small tmpfs mounts in a mount namespace of this program's
// own; where it cannot have one (no root), those cases are skipped and say so.
#include "storico/storico.h"
#include "support/files.h"
#include "support/partite.h"
#include "support/smalldisk.h"
#include "support/tempfolder.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <sched.h>
#include <sqlite3.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using storico::Esito;
using storico::PartitaFinita;
using storico::Storico;
using storico::Tipo;

// Set by main(): this program has a mount namespace of its own.
bool privateMounts = false;
std::string noMountsReason;

std::string bytesOf(const fs::path& file) {
    return support::readFile(file);
}

// One whole-number answer of a raw SQL query on the file, outside the store.
long long sqlNumber(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    long long value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

std::string sqlText(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string value = "<error>";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

bool sqlRun(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

using support::partita;
using support::put;

// A game of `n` answers with long exercise texts, heavy enough to need disk room.
PartitaFinita heavyGame(const std::string& nome, int n) {
    PartitaFinita p = partita(nome, "2026-03-02 10:00:00", n, 0);
    for (int i = 0; i < n; ++i)
        p.risposte.push_back(
            {"7x{[4+3x2+(6+5)+(8-4)]+8}" + std::string(200, '0' + i % 10), 100, "100", true, 2.0});
    return p;
}

class StoricoTest : public support::TempFolderTest {
  protected:
    fs::path file() const { return folder() / "storico.sqlite"; }
    // The files in the folder other than the live history and its journals.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder())) {
            const std::string n = e.path().filename().string();
            if (n.rfind("storico.sqlite", 0) != 0)
                out.push_back(e.path());
        }
        return out;
    }
};

// ---- Rules ----------------------------------------------------------------------

TEST(Regole, NamesGroupIgnoringCaseAndBlanksAtTheEnds) {
    const struct {
        const char* nome;
        const char* chiave;
    } rows[] = {
        {"Sole", "sole"},
        {"  SOLE\t", "sole"},
        {"Sole Luna", "sole luna"}, // a blank inside stays
        {"ÈLIA", "èlia"},           // Latin-1 capitals
        {"ŁUKASZ", "łukasz"},       // Latin Extended-A
        {"ΑΝΝΑ", "αννα"},           // Greek
        {"ОЛЯ", "оля"},             // Cyrillic
        {"", ""},
        {"   ", ""},
        {"A\xFF"
         "B",
         "a\xFF"
         "b"}, // bytes that are no UTF-8 are kept
    };
    for (const auto& row : rows)
        EXPECT_EQ(storico::chiave(row.nome), row.chiave) << row.nome;
}

TEST(Regole, ExercisesAreClassifiedByWhatTheShownTextHolds) {
    const auto bits = [](std::initializer_list<Tipo> tipi) {
        unsigned b = 0;
        for (Tipo t : tipi)
            b |= 1u << static_cast<unsigned>(t);
        return b;
    };
    EXPECT_EQ(storico::tipiEsercizio("7x{[4+3x2+(6+5)+(8-4)]+8}"),
              bits({Tipo::Tonde, Tipo::Quadre, Tipo::Graffe, Tipo::Per}));
    EXPECT_EQ(storico::tipiEsercizio("7+[6:3x2+(9-5)+(8-4)]"),
              bits({Tipo::Tonde, Tipo::Quadre, Tipo::Per, Tipo::Diviso}));
    EXPECT_EQ(storico::tipiEsercizio("1+2+3-4+(5-2)+(7-1)"), bits({Tipo::Tonde}));
    EXPECT_EQ(storico::tipiEsercizio(""), 0u);
}

TEST(Regole, CsvFieldsAreQuotedWhereASpreadsheetNeedsIt) {
    const struct {
        const char* in;
        bool testo;
        const char* out;
    } rows[] = {
        {"Sole", true, "Sole"},
        {"Rossi, Anna", true, "\"Rossi, Anna\""},
        {"il \"grande\"", true, "\"il \"\"grande\"\"\""},
        {"due\nrighe", true, "\"due\nrighe\""},
        {" Sole ", true, "\" Sole \""},
        {"=1+2", true, "'=1+2"},
        {"-3", true, "'-3"},
        {"@Sole,", true, "\"'@Sole,\""},
        {"-3", false, "-3"},
        {"è", true, "è"},
        {"", true, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(storico::campoCsv(row.in, row.testo), row.out) << row.in;
}

TEST(Regole, AMomentIsKeptInUtcAndInLocalTime) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "Europe/Rome", 1);
    ::tzset();
    EXPECT_EQ(storico::istante(0).locale, "1970-01-01 01:00:00");
    EXPECT_EQ(storico::istante(1773568800).locale, "2026-03-15 11:00:00"); // 10:00 UTC
    EXPECT_EQ(storico::istante(1784800800).locale, "2026-07-23 12:00:00"); // summer time
    EXPECT_EQ(storico::istante(1784800800).utc, 1784800800);
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// ---- Writing and reading ----------------------------------------------------------

TEST_F(StoricoTest, AGameAndItsAnswersAreKeptAsGiven) {
    Storico s = Storico::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    PartitaFinita p =
        partita(" Sole è ", "2026-03-15 10:12:05", 2, 1,
                {"7x{[4+3x2+(6+5)+(8-4)]+8}", "7+[6:3x2+(9-5)+(8-4)]", "1+(2-1)"}, 1773565925);
    p.durataMinuti = 10;
    p.livello = 2;
    p.secondi = 601.25;
    const Esito e = s.registra(p);
    ASSERT_TRUE(e.ok) << e.errore;
    EXPECT_EQ(e.errore, "");

    EXPECT_EQ(sqlText(file(), "SELECT nome||'|'||fine_locale||'|'||fine_utc||'|'||esatte||'|'||"
                              "errate||'|'||totale||'|'||durata_minuti||'|'||livello||'|'||secondi"
                              " FROM partite"),
              " Sole è |2026-03-15 10:12:05|1773565925|2|1|3|10|2|601.25");
    EXPECT_EQ(sqlText(file(), "SELECT group_concat(esercizio||'='||valore||'?'||data||':'||esatta||"
                              "'/'||secondi, ' ') FROM (SELECT * FROM risposte ORDER BY id)"),
              "7x{[4+3x2+(6+5)+(8-4)]+8}=42?42:1/3.5 7+[6:3x2+(9-5)+(8-4)]=42?42:1/3.5 "
              "1+(2-1)=42?41:0/3.5");
    EXPECT_EQ(sqlNumber(file(), "PRAGMA user_version"), storico::kVersioneSchema);
    EXPECT_EQ(sqlText(file(), "PRAGMA journal_mode"), "wal");
}

TEST_F(StoricoTest, PlayersAreGroupedAndTheEmptyNameIsSenzaNome) {
    Storico s = Storico::apri(cartella());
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
    Storico s = Storico::apri(cartella());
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
    Storico s = Storico::apri(cartella());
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
        Tipo tipo;
        int risposte, esatte;
    } expected[] = {{Tipo::Tonde, 4, 2},
                    {Tipo::Quadre, 3, 2},
                    {Tipo::Graffe, 1, 1},
                    {Tipo::Per, 2, 1},
                    {Tipo::Diviso, 2, 1}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(std::string(storico::nomeTipo(expected[i].tipo)));
        EXPECT_EQ(q[i].tipo, expected[i].tipo);
        EXPECT_EQ(q[i].risposte, expected[i].risposte);
        EXPECT_EQ(q[i].esatte, expected[i].esatte);
    }
    for (const auto& row : s.quote("nessuno"))
        EXPECT_EQ(row.risposte, 0);
}

TEST_F(StoricoTest, WeeksRunMondayToSundayWithEmptyWeeksBetween) {
    Storico s = Storico::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    auto g = [](const char* when, double secondi) {
        PartitaFinita p = partita("Sole", when, 1, 1);
        p.secondi = secondi;
        return p;
    };
    // 2026-03-02 is a Monday, 2026-03-08 the Sunday of the same week.
    for (const auto& p : {g("2026-03-02 08:00:00", 900), g("2026-03-08 23:59:59", 300),
                          g("2026-03-24 10:00:00", 60), g("2025-12-31 10:00:00", 30)})
        ASSERT_TRUE(s.registra(p).ok);
    const auto weeks = s.settimane("sole");
    std::vector<std::string> got;
    for (const auto& w : weeks)
        got.push_back(w.lunedi + "=" + std::to_string(w.partite) + "/" +
                      std::to_string(static_cast<int>(w.secondi)));
    std::vector<std::string> want = {"2025-12-29=1/30"};
    for (const char* empty : {"2026-01-05", "2026-01-12", "2026-01-19", "2026-01-26", "2026-02-02",
                              "2026-02-09", "2026-02-16", "2026-02-23"})
        want.push_back(std::string(empty) + "=0/0");
    want.push_back("2026-03-02=2/1200");
    want.push_back("2026-03-09=0/0");
    want.push_back("2026-03-16=0/0");
    want.push_back("2026-03-23=1/60");
    EXPECT_EQ(got, want);
}

TEST_F(StoricoTest, CsvHoldsAPlayersGamesWithAHeaderAndProperQuoting) {
    Storico s = Storico::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    PartitaFinita a = partita("=Rossi, \"Anna\"", "2026-03-15 10:12:05", 12, 3, {}, 2);
    a.secondi = 899.6;
    PartitaFinita b = partita("=rossi, \"anna\" ", "2026-03-01 09:05:00", 4, 0, {}, 1);
    b.durataMinuti = 5;
    b.livello = 1;
    b.secondi = 120.4;
    ASSERT_TRUE(s.registra(a).ok);
    ASSERT_TRUE(s.registra(b).ok);
    ASSERT_TRUE(s.registra(partita("Altro", "2026-03-01 09:05:00", 1, 1)).ok);
    EXPECT_EQ(s.csv(storico::chiave(a.nome)),
              "\xEF\xBB\xBF"
              "Data,Ora,Giocatore,Esatte,Sbagliate,Totale,Durata (minuti),Livello,"
              "Tempo di gioco (secondi)\r\n"
              "2026-03-01,09:05,\"'=rossi, \"\"anna\"\" \",4,0,4,5,1,120\r\n"
              "2026-03-15,10:12,\"'=Rossi, \"\"Anna\"\"\",12,3,15,15,3,900\r\n");
}

TEST_F(StoricoTest, DeletingAPlayerLeavesNoTraceAndTheOthersWhole) {
    {
        Storico s = Storico::apri(cartella());
        ASSERT_TRUE(s.pronto()) << s.errore();
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(s.registra(partita(i % 2 ? "Zebedeo" : "Sole", "2026-03-01 10:00:00", 2, 1,
                                           {"1+(2x3)", "4:[2+(1-1)]", "Qwertyuiop+(1)"}))
                            .ok);
        }
        const Esito e = s.cancella("zebedeo");
        ASSERT_TRUE(e.ok) << e.errore;
        ASSERT_EQ(s.giocatori().size(), 1u);
        EXPECT_EQ(s.giocatori()[0].nome, "Sole");
        EXPECT_EQ(s.andamento("sole").size(), 10u);
        EXPECT_TRUE(s.andamento("zebedeo").empty());
        EXPECT_EQ(s.classifica(15, 3).size(), 10u);
        EXPECT_EQ(s.quote("sole")[0].risposte, 30);
    }
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM risposte"), 30);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM risposte WHERE partita NOT IN"
                                " (SELECT id FROM partite)"),
              0);
    // Not even the bytes of the name remain, in the file or in its log.
    for (const char* f : {"storico.sqlite", "storico.sqlite-wal"})
        EXPECT_EQ(bytesOf(folder() / f).find("Zebedeo"), std::string::npos) << f;
    EXPECT_NE(bytesOf(file()).find("Sole"), std::string::npos);
}

// The bytes of the name and of its key in the history's file or its log, by file.
std::vector<std::string> tracesOf(const fs::path& folder, const std::string& nome) {
    std::vector<std::string> found;
    for (const char* f : {"storico.sqlite", "storico.sqlite-wal"}) {
        const std::string bytes = bytesOf(folder / f);
        for (const std::string& text : {nome, storico::chiave(nome)})
            if (bytes.find(text) != std::string::npos)
                found.push_back(std::string(f) + ":" + text);
    }
    return found;
}

// Another reader of the history while a player is deleted: the window of another copy of
// the game, idle, or a program in the middle of a read.
enum class Other { IdleStore, IdleConnection, OpenRead };

struct OtherRow {
    const char* name;
    Other other;
};

TEST_F(StoricoTest, ADeletedPlayerLeavesNoTraceWhateverElseHoldsTheFile) {
    const OtherRow rows[] = {{"another store, idle", Other::IdleStore},
                             {"another connection, idle", Other::IdleConnection},
                             {"another connection in the middle of a read", Other::OpenRead}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(folder());
        fs::create_directory(folder());
        auto s = std::make_unique<Storico>(Storico::apri(cartella()));
        ASSERT_TRUE(s->pronto()) << s->errore();
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(s->registra(partita(i % 2 ? "Zebedeo" : "Sole", "2026-03-01 10:00:00", 2, 1,
                                            {"1+(2x3)", "4:[2+(1-1)]"}))
                            .ok);
        std::optional<Storico> otherStore;
        sqlite3* other = nullptr;
        sqlite3_stmt* reading = nullptr;
        if (row.other == Other::IdleStore) {
            otherStore.emplace(Storico::apri(cartella()));
            ASSERT_EQ(otherStore->giocatori().size(), 2u);
        } else {
            ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT nome FROM partite", -1, &reading, nullptr),
                      SQLITE_OK);
            ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);
            if (row.other == Other::IdleConnection)
                sqlite3_reset(reading);
        }

        const Esito e = s->cancella("zebedeo");
        ASSERT_TRUE(e.ok) << e.errore;
        EXPECT_TRUE(s->andamento("zebedeo").empty());
        EXPECT_EQ(e.errore, "");
        if (row.other != Other::OpenRead) {
            EXPECT_EQ(e.avviso, "");
            EXPECT_EQ(tracesOf(folder(), "Zebedeo"), std::vector<std::string>{});
        } else {
            // The reader may still read the player's rows: they go from the file at the
            // close, and the deletion says so.
            EXPECT_EQ(e.avviso, "Un altro programma sta leggendo lo storico: le ultime tracce di "
                                "queste partite spariranno dal file alla prossima chiusura.");
            sqlite3_reset(reading);
            s.reset();
            EXPECT_EQ(tracesOf(folder(), "Zebedeo"), std::vector<std::string>{});
        }
        sqlite3_finalize(reading);
        sqlite3_close(other);
        otherStore.reset();
        s.reset();
        EXPECT_EQ(tracesOf(folder(), "Zebedeo"), std::vector<std::string>{});
        EXPECT_NE(bytesOf(file()).find("Sole"), std::string::npos);
    }
}

// ---- Two games at once ---------------------------------------------------------------

constexpr int kGamesEach = 40;
constexpr int kAnswersEach = 30;

// Writes kGamesEach games of player `nome` with a connection of its own; true when all went in.
bool writeGames(const std::string& cartella, const std::string& nome) {
    Storico s = Storico::apri(cartella);
    if (!s.pronto())
        return false;
    bool all = true;
    for (int i = 0; i < kGamesEach; ++i) {
        PartitaFinita p = partita(nome, "2026-03-01 10:00:00", kAnswersEach, 0);
        for (int k = 0; k < kAnswersEach; ++k)
            p.risposte.push_back({"7+[6:3x2+(9-5)+(8-4)]", 14, "14", true, 1.0});
        all = s.registra(p).ok && all;
    }
    return all;
}

struct TwoWriters {
    const char* name;
    std::function<bool(const std::string& cartella)> run;
};

void PrintTo(const TwoWriters& w, std::ostream* os) {
    *os << w.name;
}

class TwoWritersTest : public StoricoTest, public ::testing::WithParamInterface<TwoWriters> {};

TEST_P(TwoWritersTest, BothWritersKeepEveryGame) {
    ASSERT_TRUE(GetParam().run(cartella()));
    Storico s = Storico::apri(cartella());
    ASSERT_TRUE(s.pronto());
    const auto players = s.giocatori();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].partite, kGamesEach);
    EXPECT_EQ(players[1].partite, kGamesEach);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM risposte"), 2 * kGamesEach * kAnswersEach);
    EXPECT_EQ(sqlText(file(), "PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Storico, TwoWritersTest,
    ::testing::Values(TwoWriters{"threads",
                                 [](const std::string& c) {
                                     bool a = false, b = false;
                                     std::thread ta([&] { a = writeGames(c, "Anna"); });
                                     std::thread tb([&] { b = writeGames(c, "Bruno"); });
                                     ta.join();
                                     tb.join();
                                     return a && b;
                                 }},
                      TwoWriters{"processes",
                                 [](const std::string& c) {
                                     pid_t pids[2];
                                     const char* names[] = {"Anna", "Bruno"};
                                     for (int i = 0; i < 2; ++i) {
                                         pids[i] = ::fork();
                                         if (pids[i] == 0)
                                             ::_exit(writeGames(c, names[i]) ? 0 : 1);
                                     }
                                     bool ok = true;
                                     for (pid_t pid : pids) {
                                         int status = 0;
                                         ok = ::waitpid(pid, &status, 0) == pid &&
                                              WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
                                     }
                                     return ok;
                                 }},
                      TwoWriters{"off the window's thread",
                                 [](const std::string& c) {
                                     std::vector<std::future<Esito>> pending;
                                     for (int i = 0; i < kGamesEach; ++i)
                                         for (const char* nome : {"Anna", "Bruno"}) {
                                             PartitaFinita p =
                                                 partita(nome, "2026-03-01 10:00:00", 1, 0);
                                             for (int k = 0; k < kAnswersEach; ++k)
                                                 p.risposte.push_back({"1+(1)", 2, "2", true, 1.0});
                                             pending.push_back(
                                                 storico::registraInDisparte(c, std::move(p)));
                                         }
                                     bool ok = true;
                                     for (auto& f : pending)
                                         ok = f.get().ok && ok;
                                     return ok;
                                 }}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// ---- Damaged, foreign and old files --------------------------------------------------

struct BadFile {
    const char* name;
    std::function<void(const fs::path& file)> make;
    const char* kind; // "danneggiato" or "estraneo"
};

void PrintTo(const BadFile& b, std::ostream* os) {
    *os << b.name;
}

class BadFileTest : public StoricoTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, IsMovedAsideWholeAndANewHistoryStarts) {
    GetParam().make(file());
    const bool aFolder = fs::is_directory(file());
    const std::string before = aFolder ? "" : bytesOf(file());

    Storico s = Storico::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    ASSERT_FALSE(s.messoDaParte().empty());
    const fs::path aside = s.messoDaParte();
    EXPECT_EQ(aside.parent_path(), folder());
    EXPECT_EQ(aside.filename().string().rfind(std::string("storico-") + GetParam().kind + "-", 0),
              0u)
        << aside;
    if (aFolder)
        EXPECT_TRUE(fs::is_directory(aside));
    else
        EXPECT_EQ(bytesOf(aside), before) << "the old file was changed";

    ASSERT_TRUE(s.registra(partita("Sole", "2026-03-01 10:00:00", 3, 1, {"1+(1)"})).ok)
        << s.errore();
    ASSERT_EQ(s.giocatori().size(), 1u);
    EXPECT_EQ(s.giocatori()[0].partite, 1);

    // A second opening finds the new history good and moves nothing more.
    Storico again = Storico::apri(cartella());
    EXPECT_TRUE(again.pronto());
    EXPECT_EQ(again.messoDaParte(), "");
    EXPECT_EQ(asideFiles().size(), 1u);
}

std::string garbage(std::size_t n) {
    std::string g(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        g[i] = static_cast<char>((i * 2654435761u) >> 11);
    return g;
}

// A good history of a few games, with its log copied back into the file.
void goodHistory(const fs::path& file) {
    {
        Storico s = Storico::apri(file.parent_path().string());
        for (int i = 0; i < 30; ++i)
            s.registra(heavyGame("Sole", 20));
    }
    sqlRun(file, "PRAGMA wal_checkpoint(TRUNCATE)");
}

INSTANTIATE_TEST_SUITE_P(
    Storico, BadFileTest,
    ::testing::Values(
        BadFile{"binary_garbage", [](const fs::path& f) { put(f, garbage(8192)); }, "danneggiato"},
        BadFile{"a_text_file", [](const fs::path& f) { put(f, "questo non è un database\n"); },
                "danneggiato"},
        BadFile{"a_damaged_table_list",
                [](const fs::path& f) {
                    goodHistory(f);
                    std::string bytes = bytesOf(f);
                    bytes.replace(100, 4000, garbage(4000));
                    put(f, bytes);
                },
                "danneggiato"},
        BadFile{"another_programs_database",
                [](const fs::path& f) {
                    ASSERT_TRUE(sqlRun(f, "CREATE TABLE ricette(nome TEXT);"
                                          "INSERT INTO ricette VALUES('pizza')"));
                },
                "estraneo"},
        BadFile{"a_folder", [](const fs::path& f) { fs::create_directory(f); }, "estraneo"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoricoTest, DamageFoundOnlyWhenWritingMovesTheFileAsideAndKeepsTheGame) {
    goodHistory(file());
    std::string bytes = bytesOf(file());
    ASSERT_GT(bytes.size(), 8192u);
    // Every page after the first: the header and the list of tables still read well.
    const std::size_t page = static_cast<std::size_t>(sqlNumber(file(), "PRAGMA page_size"));
    bytes.replace(page, bytes.size() - page, garbage(bytes.size() - page));
    put(file(), bytes);

    Storico s = Storico::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    EXPECT_EQ(s.messoDaParte(), "");
    const Esito e = s.registra(partita("Luna", "2026-03-01 10:00:00", 1, 0, {"1+(1)"}));
    ASSERT_TRUE(e.ok) << e.errore;
    ASSERT_FALSE(s.messoDaParte().empty());
    EXPECT_EQ(bytesOf(s.messoDaParte()), bytes);
    ASSERT_EQ(s.giocatori().size(), 1u);
    EXPECT_EQ(s.giocatori()[0].nome, "Luna");
}

// The sums the file keeps for the window (answers per kind of each game, games of each
// player) follow whatever writes or deletes the rows, this program or another.
TEST_F(StoricoTest, TheSumsForTheWindowFollowEveryWriterAndDeletion) {
    {
        // A game kept before the sums are made is added up when they are, a later one as it
        // is written.
        Storico s = Storico::apri(cartella());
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
    Storico s = Storico::apri(cartella());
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
    Storico s = Storico::apri(cartella());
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
    Storico s = Storico::apri(cartella());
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

TEST_F(StoricoTest, AFileOfANewerVersionIsLeftAlone) {
    goodHistory(file());
    ASSERT_TRUE(sqlRun(file(), "PRAGMA user_version=99"));
    const std::string before = bytesOf(file());
    Storico s = Storico::apri(cartella());
    EXPECT_FALSE(s.pronto());
    EXPECT_NE(s.errore().find("versione più recente"), std::string::npos) << s.errore();
    const Esito e = s.registra(partita("Sole", "2026-03-01 10:00:00", 1, 0));
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(bytesOf(file()), before);
    EXPECT_TRUE(asideFiles().empty());
}

TEST_F(StoricoTest, AFileOfTheFirstVersionIsUpgradedWithItsRows) {
    // The tables exactly as the first version wrote them.
    ASSERT_TRUE(sqlRun(file(), R"sql(
        PRAGMA application_id=1366650738;
        PRAGMA journal_mode=WAL;
        CREATE TABLE partite(id INTEGER PRIMARY KEY, fine_utc INTEGER NOT NULL,
          fine_locale TEXT NOT NULL, nome TEXT NOT NULL, esatte INTEGER NOT NULL,
          errate INTEGER NOT NULL, totale INTEGER NOT NULL, durata_minuti INTEGER NOT NULL,
          livello INTEGER NOT NULL, secondi REAL NOT NULL);
        CREATE TABLE risposte(id INTEGER PRIMARY KEY,
          partita INTEGER NOT NULL REFERENCES partite(id) ON DELETE CASCADE,
          esercizio TEXT NOT NULL, valore INTEGER NOT NULL, data TEXT NOT NULL,
          esatta INTEGER NOT NULL, secondi REAL NOT NULL);
        CREATE INDEX risposte_partita ON risposte(partita);
        INSERT INTO partite VALUES(1, 100, '2026-03-02 10:00:00', ' Sole', 8, 2, 10, 15, 3, 900);
        INSERT INTO partite VALUES(2, 200, '2026-03-03 10:00:00', 'SOLE', 9, 1, 10, 15, 3, 900);
        INSERT INTO partite VALUES(3, 300, '2026-03-03 11:00:00', '', 1, 0, 1, 15, 3, 60);
        INSERT INTO risposte VALUES(1, 1, '7x{[4+3x2+(6+5)+(8-4)]+8}', 1, '1', 1, 2.5);
        INSERT INTO risposte VALUES(2, 1, '7+[6:3x2+(9-5)+(8-4)]', 1, '2', 0, 4);
        INSERT INTO risposte VALUES(3, 2, '6:3+(1)', 3, '3', 1, 1);
        PRAGMA user_version=1;
    )sql"));

    Storico s = Storico::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    EXPECT_EQ(s.messoDaParte(), "");
    EXPECT_EQ(sqlNumber(file(), "PRAGMA user_version"), storico::kVersioneSchema);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM partite"), 3);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM risposte"), 3);

    const auto players = s.giocatori();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].nome, "SOLE");
    EXPECT_EQ(players[0].partite, 2);
    EXPECT_EQ(players[1].nome, "Senza nome");
    const auto q = s.quote("sole");
    EXPECT_EQ(q[0].risposte, 3); // ( )
    EXPECT_EQ(q[0].esatte, 2);
    EXPECT_EQ(q[2].risposte, 1); // { }
    EXPECT_EQ(q[4].risposte, 2); // :
    EXPECT_EQ(q[4].esatte, 1);
    EXPECT_EQ(s.classifica(15, 3)[0].esatte, 9);
    ASSERT_TRUE(s.registra(partita("sole", "2026-03-04 10:00:00", 1, 0, {"1+(1)"})).ok);
    EXPECT_EQ(s.andamento("sole").size(), 3u);
    EXPECT_EQ(sqlText(file(), "PRAGMA integrity_check"), "ok");
}

TEST_F(StoricoTest, AFolderThatCannotBeHadIsReportedNotThrown) {
    Storico none = Storico::apri(std::string());
    EXPECT_FALSE(none.pronto());
    EXPECT_FALSE(none.registra(partita("Sole", "2026-03-01 10:00:00", 1, 0)).ok);
    EXPECT_TRUE(none.giocatori().empty());
    EXPECT_EQ(none.quote("sole").size(), 5u);

    Storico missing = Storico::apri((root() / "non" / "esiste").string());
    EXPECT_FALSE(missing.pronto());
    EXPECT_NE(missing.errore(), "");
    const Esito e = storico::registraInDisparte((root() / "non").string(),
                                                partita("Sole", "2026-03-01 10:00:00", 1, 0))
                        .get();
    EXPECT_FALSE(e.ok);
    EXPECT_NE(e.errore, "");
}

// ---- Full and read-only disks -----------------------------------------------------------

using support::SmallDisk;

struct DiskRow {
    const char* name;
    bool readOnly;
    const char* why;
};

TEST_F(StoricoTest, AFullOrReadOnlyDiskLosesOnlyTheNewGame) {
    if (!privateMounts)
        GTEST_SKIP() << "no mount namespace of its own (" << noMountsReason
                     << "): full and read-only disks need root";
    const DiskRow rows[] = {{"full disk", false, "il disco è pieno"},
                            {"read-only disk", true, "il disco è di sola lettura"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(folder());
        SmallDisk disk(folder(), "1m");
        ASSERT_TRUE(disk.mounted()) << disk.error();
        {
            Storico s = Storico::apri(cartella());
            ASSERT_TRUE(s.pronto()) << s.errore();
            for (int i = 0; i < 10; ++i)
                ASSERT_TRUE(s.registra(heavyGame("Sole", 20)).ok) << s.errore();
        }
        // A disk is made read-only only while no file on it is open for writing.
        if (row.readOnly) {
            ASSERT_TRUE(disk.makeReadOnly()) << std::strerror(errno);
        }
        Storico s = Storico::apri(cartella());
        if (!row.readOnly) {
            ASSERT_TRUE(s.pronto()) << s.errore();
            ASSERT_EQ(disk.fill(), ENOSPC);
        }

        const Esito e = s.registra(heavyGame("Luna", 400));
        EXPECT_FALSE(e.ok);
        EXPECT_NE(e.errore.find(row.why), std::string::npos) << e.errore;
        // The same store goes on answering, and a new one reads every old row.
        EXPECT_EQ(s.andamento("sole").size(), 10u);
        EXPECT_TRUE(s.andamento("luna").empty());
        {
            Storico reader = Storico::apri(cartella());
            EXPECT_EQ(reader.andamento("sole").size(), 10u) << reader.errore();
            EXPECT_EQ(reader.quote("sole")[0].risposte, 200);
            EXPECT_TRUE(reader.andamento("luna").empty());
            EXPECT_EQ(reader.messoDaParte(), "") << "a good file was moved aside";
        }
        if (!row.readOnly) {
            // Room again: the next game goes in.
            disk.empty();
            const Esito later = s.registra(heavyGame("Luna", 20));
            EXPECT_TRUE(later.ok) << later.errore;
            EXPECT_EQ(s.andamento("luna").size(), 1u);
            EXPECT_EQ(sqlText(file(), "PRAGMA integrity_check"), "ok");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // The mount namespace is made while the program is still one thread, as unshare asks.
    noMountsReason = support::enterPrivateMounts();
    privateMounts = noMountsReason.empty();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
