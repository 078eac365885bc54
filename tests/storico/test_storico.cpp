// The history on a real SQLite file: what is kept, what the window reads back, and that
// no fault (two games at once, a damaged or foreign file, an old file, a full or
// read-only disk) loses a row that was already kept.
//
// Full and read-only disks are small tmpfs mounts in a mount namespace of this program's
// own; where it cannot have one (no root), those cases are skipped and say so.
#include "storico/apertura.h"
#include "storico/csv.h"
#include "storico/grafici.h"
#include "storico/invii.h"
#include "storico/letture.h"
#include "storico/nomefile.h"
#include "support/files.h"
#include "support/partite.h"
#include "support/smalldisk.h"
#include "support/sql.h"
#include "support/tempfolder.h"
#include "testo/utf8.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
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
#include <set>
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
using storico::Letture;
using storico::PartitaFinita;
using storico::Tipo;

// Set by main(): this program has a mount namespace of its own.
bool privateMounts = false;
std::string noMountsReason;

std::string bytesOf(const fs::path& file) {
    return support::readFile(file);
}

using support::sqlNumber;
using support::sqlRun;
using support::sqlText;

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
        {"Rossi; Anna", true, "\"Rossi; Anna\""},
        {"+39 333", true, "'+39 333"},
        {"83,3", false, "\"83,3\""},
        {"-3", false, "-3"},
        {"è", true, "è"},
        {"", true, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(storico::campoCsv(row.in, row.testo), row.out) << row.in;
}

TEST(Regole, CsvDecimalsHaveOneDigitAfterAComma) {
    EXPECT_EQ(storico::decimaleCsv(83.333), "83,3");
    EXPECT_EQ(storico::decimaleCsv(100.0), "100,0");
    EXPECT_EQ(storico::decimaleCsv(0.0), "0,0");
    EXPECT_EQ(storico::decimaleCsv(66.66), "66,7");
    EXPECT_EQ(storico::decimaleCsv(-2.25), "-2,3");
}

TEST(Regole, AFileNameMadeFromANameIsSafeAndKeepsItsExtension) {
    const std::string longName(300, 'a');
    const std::string hundredCharacters(96, 'a');
    const struct {
        std::string in;
        std::string out;
    } rows[] = {
        {"partite di Anna", "partite di Anna.csv"},
        {"partite di Niccol\u00F2", "partite di Niccol\u00F2.csv"},
        {"partite di a/b\\c", "partite di a-b-c.csv"},
        {"partite di ../../etc/passwd", "partite di ..-..-etc-passwd.csv"},
        {"../x", "x.csv"},
        {".nascosto", "nascosto.csv"},
        {"-rf", "rf.csv"},
        {" - .Anna", "Anna.csv"},
        {"Anna\nBea\tCarlo\x7F\x01", "AnnaBeaCarlo.csv"},
        {"Anna\xC2\x85", "Anna.csv"},                         // NEL, a C1 control
        {"abc\u202Evsc.exe", "abcvsc.exe.csv"},               // right-to-left override
        {"a\u2066b\u2069c\u200Fd\u200Be\uFEFF", "abcde.csv"}, // isolates, marks, invisibles
        {"Anna   \u00A0 Bea", "Anna Bea.csv"},
        {"Anna. ", "Anna.csv"},
        {"a:b*c?d\"e<f>g|h", "a-b-c-d-e-f-g-h.csv"},
        {"\xFF\xFE"
         "Anna",
         "Anna.csv"}, // bytes that are no UTF-8
        {"", "partite.csv"},
        {"...", "partite.csv"},
        {"\u202E", "partite.csv"},
        {longName, hundredCharacters + ".csv"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(storico::nomeFileSicuro(row.in, ".csv"), row.out) << row.in;
    // Cut on whole characters: 96 of them, however many bytes each takes.
    std::string accents;
    for (int i = 0; i < 120; ++i)
        accents += "\u00F2";
    const std::string cut = storico::nomeFileSicuro(accents, ".csv");
    EXPECT_EQ(cut.size(), 96u * 2 + 4);
    EXPECT_TRUE(testo::isValid(cut));
}

// Counts on whole ticks only: a chart of 2 games reads 0, 1, 2.
TEST(Regole, CountAxesHaveWholeTicks) {
    using storico::Scala;
    const struct {
        double valore;
        int intervalli;
        Scala scala;
    } rows[] = {
        {0, 5, {1, 1}},    {1, 5, {1, 1}},     {2, 5, {2, 1}},      {5, 5, {5, 1}},
        {6, 5, {6, 2}},    {7, 5, {8, 2}},     {9.5, 5, {10, 2}},   {11, 5, {15, 5}},
        {45, 5, {50, 10}}, {99, 5, {100, 20}}, {101, 5, {150, 50}}, {3, 2, {4, 2}},
        {-4, 5, {1, 1}},   {2, 0, {2, 2}},
    };
    for (const auto& row : rows) {
        const Scala got = storico::scalaIntera(row.valore, row.intervalli);
        EXPECT_EQ(got, row.scala) << row.valore << " in " << row.intervalli;
        EXPECT_EQ(got.massimo % got.passo, 0);
        EXPECT_GE(got.massimo, row.valore);
    }
    EXPECT_EQ(storico::scalaIntera(2).tacche(), 3);
}

// A second axis beside the first: as many steps, each a whole number of minutes.
TEST(Regole, ASecondAxisHasAsManyWholeSteps) {
    using storico::Scala;
    EXPECT_EQ(storico::scalaAffiancata(45, 2), (Scala{60, 30}));
    EXPECT_EQ(storico::scalaAffiancata(45, 4), (Scala{60, 15}));
    EXPECT_EQ(storico::scalaAffiancata(3, 5), (Scala{5, 1}));
    EXPECT_EQ(storico::scalaAffiancata(0, 1), (Scala{1, 1}));
    EXPECT_EQ(storico::scalaAffiancata(61, 1), (Scala{120, 120}));
    EXPECT_EQ(storico::scalaAffiancata(400, 5), (Scala{600, 120}));
    EXPECT_EQ(storico::scalaAffiancata(400, 5).tacche(), 6);
}

// Games of different length and level are told apart: one series a board, as a share.
TEST(Regole, APlayersGamesAreGroupedByBoardAsShares) {
    EXPECT_DOUBLE_EQ(storico::quotaEsatte(3, 1), 75.0);
    EXPECT_DOUBLE_EQ(storico::quotaEsatte(0, 0), 0.0);
    std::vector<storico::PuntoAndamento> games;
    for (const auto& [durata, livello] :
         {std::pair{15, 3}, std::pair{5, 1}, std::pair{15, 3}, std::pair{15, 2}, std::pair{5, 1}})
        games.push_back({{static_cast<std::int64_t>(games.size()), ""}, 1, 1, durata, livello});
    const auto series = storico::perTabellone(games);
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[0].durataMinuti, 15);
    EXPECT_EQ(series[0].livello, 3);
    EXPECT_EQ(series[0].partite.size(), 2u);
    EXPECT_EQ(series[0].partite[1].fine.utc, 2);
    EXPECT_EQ(series[1].durataMinuti, 5);
    EXPECT_EQ(series[1].partite.size(), 2u);
    EXPECT_EQ(series[2].livello, 2);
    EXPECT_TRUE(storico::perTabellone({}).empty());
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
    Letture s = Letture::apri(cartella());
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

TEST(DatePlausibili, OnlyMomentsBetweenTheProgramsBirthAndTomorrow) {
    const std::int64_t now = 1'780'000'000;                    // 2026
    EXPECT_FALSE(storico::dataPlausibile(0, now));             // 1970: a flat clock battery
    EXPECT_FALSE(storico::dataPlausibile(1'600'000'000, now)); // 2020, before the program
    EXPECT_TRUE(storico::dataPlausibile(1'710'000'000, now));  // 2024
    EXPECT_TRUE(storico::dataPlausibile(now, now));
    EXPECT_TRUE(storico::dataPlausibile(now + 3600, now)); // another PC's clock a little ahead
    EXPECT_FALSE(storico::dataPlausibile(now + 40 * 86400, now));
    EXPECT_FALSE(storico::dataPlausibile(4'000'000'000, now)); // 2096
}

TEST_F(StoricoTest, CsvHoldsAPlayersGamesWithAHeaderAndProperQuoting) {
    Letture s = Letture::apri(cartella());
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
    EXPECT_EQ(s.csv(testo::chiave(a.nome)),
              "\xEF\xBB\xBF"
              "Data;Ora;Giocatore;Esatte;Sbagliate;Totale;Durata (minuti);Livello;"
              "Tempo di gioco (secondi);Esatte (%)\r\n"
              "2026-03-01;09:05;\"'=rossi, \"\"anna\"\" \";4;0;4;5;1;120;\"100,0\"\r\n"
              "2026-03-15;10:12;\"'=Rossi, \"\"Anna\"\"\";12;3;15;15;3;900;\"80,0\"\r\n");
}

TEST_F(StoricoTest, DeletingAPlayerLeavesNoTraceAndTheOthersWhole) {
    {
        Letture s = Letture::apri(cartella());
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
        for (const std::string& text : {nome, testo::chiave(nome)})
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
        auto s = std::make_unique<Letture>(Letture::apri(cartella()));
        ASSERT_TRUE(s->pronto()) << s->errore();
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(s->registra(partita(i % 2 ? "Zebedeo" : "Sole", "2026-03-01 10:00:00", 2, 1,
                                            {"1+(2x3)", "4:[2+(1-1)]"}))
                            .ok);
        std::optional<Letture> otherStore;
        sqlite3* other = nullptr;
        sqlite3_stmt* reading = nullptr;
        if (row.other == Other::IdleStore) {
            otherStore.emplace(Letture::apri(cartella()));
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
    Letture s = Letture::apri(cartella);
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
    Letture s = Letture::apri(cartella());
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

    Letture s = Letture::apri(cartella());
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
    Letture again = Letture::apri(cartella());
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
        Letture s = Letture::apri(file.parent_path().string());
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

    Letture s = Letture::apri(cartella());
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

TEST_F(StoricoTest, AFileOfANewerVersionIsLeftAlone) {
    goodHistory(file());
    ASSERT_TRUE(sqlRun(file(), "PRAGMA user_version=99"));
    const std::string before = bytesOf(file());
    Letture s = Letture::apri(cartella());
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

    Letture s = Letture::apri(cartella());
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
    // Every old game got an id of its own, and waits for any class server.
    EXPECT_EQ(sqlNumber(file(), "SELECT count(DISTINCT uuid) FROM partite"), 4);
    EXPECT_EQ(storico::Coda::apri(cartella()).invii("classe").inAttesa, 4);
}

bool looksLikeUuidV4(const std::string& id) {
    if (id.size() != 36)
        return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (id[i] == '-'))
            return false;
        if (!dash && !std::isxdigit(static_cast<unsigned char>(id[i])))
            return false;
        if (!dash && std::isupper(static_cast<unsigned char>(id[i])))
            return false;
    }
    return id[14] == '4' && std::string("89ab").find(id[19]) != std::string::npos;
}

TEST(Regole, AGameIdIsARandomUuidOfVersion4) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string id = storico::nuovoId();
        EXPECT_TRUE(looksLikeUuidV4(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 2000u);
}

TEST_F(StoricoTest, AGameKeepsAnIdMadeWhenItEndsAndTheComputerItWasPlayedOn) {
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.registra(partita("Sole", "2026-03-02 10:00:00", 1, 0, {"1+(1)"})).ok);
    PartitaFinita given = partita("Luna", "2026-03-02 11:00:00", 1, 0);
    given.id = "0b7e3f0c-6a51-4d2e-9f1a-2c3d4e5f6a7b";
    given.pc = "aula-3";
    ASSERT_TRUE(s.registra(given).ok);
    EXPECT_TRUE(looksLikeUuidV4(sqlText(file(), "SELECT uuid FROM partite WHERE nome='Sole'")));
    EXPECT_EQ(sqlText(file(), "SELECT pc FROM partite WHERE nome='Sole'"), storico::nomeComputer());
    EXPECT_EQ(sqlText(file(), "SELECT uuid||' '||pc FROM partite WHERE nome='Luna'"),
              "0b7e3f0c-6a51-4d2e-9f1a-2c3d4e5f6a7b aula-3");
}

// The tables exactly as the second version made them, empty.
constexpr const char* kTabelleDellaVersione2 = R"sql(
    PRAGMA application_id=1366650738;
    PRAGMA journal_mode=WAL;
    CREATE TABLE partite(id INTEGER PRIMARY KEY, fine_utc INTEGER NOT NULL,
      fine_locale TEXT NOT NULL, nome TEXT NOT NULL, esatte INTEGER NOT NULL,
      errate INTEGER NOT NULL, totale INTEGER NOT NULL, durata_minuti INTEGER NOT NULL,
      livello INTEGER NOT NULL, secondi REAL NOT NULL, chiave TEXT NOT NULL DEFAULT '');
    CREATE TABLE risposte(id INTEGER PRIMARY KEY,
      partita INTEGER NOT NULL REFERENCES partite(id) ON DELETE CASCADE,
      esercizio TEXT NOT NULL, valore INTEGER NOT NULL, data TEXT NOT NULL,
      esatta INTEGER NOT NULL, secondi REAL NOT NULL, tipi INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX risposte_partita ON risposte(partita);
    CREATE INDEX partite_chiave ON partite(chiave, fine_utc);
    CREATE INDEX partite_classifica ON partite(durata_minuti, livello, esatte DESC, errate,
      fine_utc);
)sql";

TEST_F(StoricoTest, AnOlderFileKeyedByTheOldNameRuleCountsRomanianNamesAsOneChild) {
    {
        Letture s = Letture::apri(cartella());
        ASSERT_TRUE(s.preparaLetture());
        for (const auto& p : {partita("Ștefan", "2026-03-01 10:00:00", 5, 1),
                              partita("ștefan", "2026-03-02 10:00:00", 3, 0),
                              partita("ȚARĂ", "2026-03-02 11:00:00", 2, 0)})
            ASSERT_TRUE(s.registra(p).ok) << s.errore();
    }
    // The keys as the fourth version wrote them: it left Ș and Ț as they were.
    ASSERT_TRUE(sqlRun(file(), "UPDATE partite SET chiave = 'Ștefan' WHERE nome = 'Ștefan';"
                               " UPDATE partite SET chiave = 'ȚARĂ' WHERE nome = 'ȚARĂ';"
                               " PRAGMA user_version=4;"));
    ASSERT_EQ(sqlNumber(file(), "SELECT count(*) FROM giocatori_partite"), 3);

    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    EXPECT_EQ(sqlNumber(file(), "PRAGMA user_version"), storico::kVersioneSchema);
    const auto players = s.giocatori();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].chiave, "ștefan");
    EXPECT_EQ(players[0].nome, "ștefan"); // as last typed
    EXPECT_EQ(players[0].partite, 2);
    EXPECT_EQ(players[1].chiave, "țară");
    EXPECT_EQ(s.andamento("ștefan").size(), 2u);
    // The players' sums followed the keys.
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM giocatori_partite"), 2);
    EXPECT_EQ(sqlNumber(file(), "SELECT partite FROM giocatori_partite WHERE chiave = 'ștefan'"),
              2);
}

TEST_F(StoricoTest, AFileOfTheSecondVersionGivesEveryOldGameItsOwnIdWithoutLoss) {
    // A second-version file made as that version made it: the first version's tables, then
    // its upgrade.
    ASSERT_TRUE(sqlRun(file(), std::string(kTabelleDellaVersione2) + R"sql(
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
          INSERT INTO partite SELECT i, 1000 + i, '2026-03-02 10:00:00', 'Sole', i % 30, 1,
            i % 30 + 1, 15, 3, 900, 'sole' FROM n;
        INSERT INTO risposte SELECT id, id, '1+(1)', 2, '2', 1, 1.5, 1 FROM partite;
        PRAGMA user_version=2;
    )sql"));
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    EXPECT_EQ(sqlNumber(file(), "PRAGMA user_version"), storico::kVersioneSchema);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM partite"), 500);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM risposte"), 500);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(DISTINCT uuid) FROM partite"), 500);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM partite WHERE uuid IS NULL"), 0);
    EXPECT_TRUE(looksLikeUuidV4(sqlText(file(), "SELECT uuid FROM partite WHERE id = 77")));
    EXPECT_EQ(sqlText(file(), "SELECT pc FROM partite WHERE id = 77"), "");
    EXPECT_EQ(s.andamento("sole").size(), 500u);
    // The ids stay as the upgrade made them.
    const std::string before = sqlText(file(), "SELECT group_concat(uuid) FROM partite");
    { Letture again = Letture::apri(cartella()); }
    EXPECT_EQ(sqlText(file(), "SELECT group_concat(uuid) FROM partite"), before);
    EXPECT_EQ(sqlText(file(), "PRAGMA integrity_check"), "ok");
}

TEST_F(StoricoTest, AGameWaitsForEachServerUntilThatServerHasCommittedIt) {
    storico::Coda s = storico::Coda::apri(cartella());
    ASSERT_TRUE(
        s.registra(partita("Sole", "2026-03-02 10:00:00", 2, 1, {"1+(1)", "2x3", "[4:2]"})).ok);
    ASSERT_TRUE(s.registra(partita("Luna", "2026-03-02 11:00:00", 0, 0)).ok);
    ASSERT_TRUE(s.registra(partita("Sole", "2026-03-02 12:00:00", 1, 0, {"7"})).ok);

    auto waiting = s.daInviare("classe");
    ASSERT_EQ(waiting.size(), 3u);
    EXPECT_EQ(waiting[0].partita.nome, "Sole");
    ASSERT_EQ(waiting[0].partita.risposte.size(), 3u);
    EXPECT_EQ(waiting[0].partita.risposte[2].esercizio, "[4:2]");
    EXPECT_FALSE(waiting[0].partita.risposte[2].esatta);
    EXPECT_EQ(waiting[0].partita.totale, 3);
    EXPECT_EQ(waiting[0].partita.fine.locale, "2026-03-02 10:00:00");
    EXPECT_TRUE(looksLikeUuidV4(waiting[0].partita.id));
    EXPECT_TRUE(waiting[1].partita.risposte.empty());
    EXPECT_LT(waiting[0].riga, waiting[1].riga);
    // Paging on from a row.
    EXPECT_EQ(s.daInviare("classe", waiting[0].riga, 1).size(), 1u);
    EXPECT_EQ(s.daInviare("classe", waiting[0].riga, 1)[0].partita.nome, "Luna");

    ASSERT_TRUE(s.segnaInviata(waiting[1].partita.id, "classe").ok);
    ASSERT_TRUE(s.segnaInviata(waiting[1].partita.id, "classe").ok) << "marking twice is no error";
    EXPECT_EQ(s.invii("classe").inviate, 1);
    EXPECT_EQ(s.invii("classe").inAttesa, 2);
    EXPECT_EQ(s.invii("altro").inAttesa, 3);
    EXPECT_EQ(s.daInviare("classe").size(), 2u);

    // A deleted child's games leave no mark behind.
    ASSERT_TRUE(s.segnaInviata(waiting[0].partita.id, "classe").ok);
    ASSERT_TRUE(Letture::apri(cartella()).cancella("sole").ok);
    EXPECT_EQ(s.invii("classe").inviate, 1);
    EXPECT_EQ(s.invii("classe").inAttesa, 0);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM inviate"), 1);
}

TEST_F(StoricoTest, WhatComesAfterAWriteRunsOnItsThreadOnceTheGameIsKept) {
    std::promise<long long> seen;
    const std::string dir = cartella();
    auto future = storico::registraInDisparte(dir, partita("Sole", "2026-03-02 10:00:00", 1, 0),
                                              [&seen, dir] {
                                                  // The game is already in the file.
                                                  storico::Coda reader = storico::Coda::apri(dir);
                                                  seen.set_value(reader.invii("x").inAttesa);
                                              });
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(future.get().ok);
    auto after = seen.get_future();
    ASSERT_EQ(after.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(after.get(), 1);
}

TEST_F(StoricoTest, AFutureOfAWriteDoesNotWaitForWhatComesAfter) {
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<void> finished;
    auto done = finished.get_future();
    {
        auto future = storico::registraInDisparte(
            cartella(), partita("Sole", "2026-03-02 10:00:00", 1, 0), [released, &finished] {
                released.wait();
                finished.set_value();
            });
        ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        // Dropping the future here does not wait for the blocked work after the write.
    }
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// ---- Network disks ---------------------------------------------------------------------

long fakeDiskType = 0;
std::optional<long> fakeDisk(const std::string&) {
    return fakeDiskType;
}

TEST(Regole, NetworkDisksAreToldByTheirFileSystemType) {
    EXPECT_TRUE(storico::discoDiRete(0x6969));     // NFS
    EXPECT_TRUE(storico::discoDiRete(0x517B));     // SMB
    EXPECT_TRUE(storico::discoDiRete(0xFF534D42)); // CIFS
    EXPECT_TRUE(storico::discoDiRete(0xFE534D42)); // SMB2
    // As a 32-bit f_type comes back sign-extended.
    EXPECT_TRUE(storico::discoDiRete(static_cast<long>(static_cast<std::int32_t>(0xFF534D42))));
    EXPECT_TRUE(storico::discoDiRete(static_cast<long>(static_cast<std::int32_t>(0xFE534D42))));
    EXPECT_FALSE(storico::discoDiRete(0xEF53));     // ext4
    EXPECT_FALSE(storico::discoDiRete(0x01021994)); // tmpfs
    EXPECT_FALSE(storico::discoDiRete(0x9123683E)); // btrfs
}

class DiscoTest : public StoricoTest, public ::testing::WithParamInterface<long> {
  protected:
    void TearDown() override {
        storico::usaTipoDelDisco(nullptr);
        StoricoTest::TearDown();
    }
};

TEST_P(DiscoTest, OnANetworkDiskTheHistoryKeepsSQLitesOwnJournalInsteadOfWal) {
    fakeDiskType = GetParam();
    storico::usaTipoDelDisco(fakeDisk);
    {
        Letture s = Letture::apri(cartella());
        ASSERT_TRUE(s.pronto()) << s.errore();
        ASSERT_TRUE(s.registra(partita("Sole", "2026-03-02 10:00:00", 1, 0, {"1+(1)"})).ok);
        EXPECT_EQ(sqlText(file(), "PRAGMA journal_mode"), "delete");
        EXPECT_FALSE(fs::exists(path("storico.sqlite-wal")));
        EXPECT_FALSE(fs::exists(path("storico.sqlite-shm")));
        // Two stores at once still both write.
        Letture other = Letture::apri(cartella());
        ASSERT_TRUE(other.registra(partita("Luna", "2026-03-02 11:00:00", 1, 0)).ok);
        EXPECT_EQ(s.giocatori().size(), 2u);
    }
    EXPECT_EQ(sqlText(file(), "PRAGMA integrity_check"), "ok");
}

TEST_P(DiscoTest, AHistoryMovedOntoANetworkDiskLeavesWal) {
    {
        Letture local = Letture::apri(cartella());
        ASSERT_TRUE(local.registra(partita("Sole", "2026-03-02 10:00:00", 1, 0)).ok);
    }
    EXPECT_EQ(sqlText(file(), "PRAGMA journal_mode"), "wal");
    fakeDiskType = GetParam();
    storico::usaTipoDelDisco(fakeDisk);
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    ASSERT_TRUE(s.registra(partita("Luna", "2026-03-02 11:00:00", 1, 0)).ok);
    EXPECT_EQ(sqlText(file(), "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(s.giocatori().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Reti, DiscoTest,
                         ::testing::Values(0x6969L, 0x517BL, 0xFF534D42L, 0xFE534D42L));

TEST_F(StoricoTest, OnALocalDiskTheHistoryKeepsWal) {
    fakeDiskType = 0xEF53;
    storico::usaTipoDelDisco(fakeDisk);
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.registra(partita("Sole", "2026-03-02 10:00:00", 1, 0)).ok);
    EXPECT_EQ(sqlText(file(), "PRAGMA journal_mode"), "wal");
    storico::usaTipoDelDisco(nullptr);
}

// The tables exactly as the second version wrote them, with a game of Sole's: what a file
// kept before the kinds of mistake holds.
const std::string kFileDellaVersione2 = std::string(kTabelleDellaVersione2) + R"sql(
    INSERT INTO partite VALUES(1, 100, '2026-03-02 10:00:00', ' Sole', 1, 1, 2, 15, 3, 900.5,
      'sole');
    INSERT INTO partite VALUES(2, 200, '2026-03-03 10:00:00', 'Luna', 0, 1, 1, 10, 2, 600,
      'luna');
    INSERT INTO risposte VALUES(1, 1, '7x{[4+3x2+(6+5)+(8-4)]+8}', 203, '203', 1, 2.5, 31);
    INSERT INTO risposte VALUES(2, 1, '2+3x4', 14, '20', 0, 4, 0);
    INSERT INTO risposte VALUES(3, 2, '7+[6:3x2+(9-5)+(8-4)]', 19, '18', 0, 1, 19);
    PRAGMA user_version=2;
)sql";

// Every column of every answer, in order, as one text.
std::string allAnswers(const fs::path& file) {
    return sqlText(file, "SELECT group_concat(id||'|'||partita||'|'||esercizio||'|'||valore||'|'||"
                         "data||'|'||esatta||'|'||secondi||'|'||tipi||'|'||"
                         "coalesce(sbaglio, 'NULL'), ' ; ') FROM (SELECT * FROM risposte"
                         " ORDER BY id)");
}

TEST_F(StoricoTest, AFileOfTheSecondVersionGainsTheKindsOfMistakeAndLosesNothing) {
    ASSERT_TRUE(sqlRun(file(), kFileDellaVersione2));
    const std::string games =
        sqlText(file(), "SELECT group_concat(id||'|'||fine_utc||'|'||fine_locale||'|'||nome||'|'||"
                        "esatte||'|'||errate||'|'||totale||'|'||durata_minuti||'|'||livello||'|'||"
                        "secondi||'|'||chiave, ' ; ') FROM (SELECT * FROM partite ORDER BY id)");
    ASSERT_NE(games, "<error>");

    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    EXPECT_EQ(s.messoDaParte(), "");
    EXPECT_EQ(sqlNumber(file(), "PRAGMA user_version"), storico::kVersioneSchema);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM pragma_table_info('risposte')"
                                " WHERE name='sbaglio' AND type='TEXT' AND \"notnull\"=0"),
              1);
    // Every old value where it was; the new column NULL on every old answer.
    EXPECT_EQ(sqlText(file(), "SELECT group_concat(id||'|'||fine_utc||'|'||fine_locale||'|'||"
                              "nome||'|'||esatte||'|'||errate||'|'||totale||'|'||durata_minuti||"
                              "'|'||livello||'|'||secondi||'|'||chiave, ' ; ') FROM (SELECT *"
                              " FROM partite ORDER BY id)"),
              games);
    EXPECT_EQ(allAnswers(file()), "1|1|7x{[4+3x2+(6+5)+(8-4)]+8}|203|203|1|2.5|31|NULL ; "
                                  "2|1|2+3x4|14|20|0|4.0|0|NULL ; "
                                  "3|2|7+[6:3x2+(9-5)+(8-4)]|19|18|0|1.0|19|NULL");

    // The window's queries read the old rows.
    const auto players = s.giocatori();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[1].nome, "Sole");
    EXPECT_EQ(s.andamento("sole").size(), 1u);
    EXPECT_EQ(s.quote("sole")[0].risposte, 1); // ( )
    EXPECT_EQ(s.settimane("sole").size(), 1u);
    EXPECT_EQ(s.classifica(15, 3).at(0).nome, "Sole");
    EXPECT_NE(s.csv("luna").find("Luna;0;1;1;10;2;600"), std::string::npos) << s.csv("luna");
    EXPECT_TRUE(s.sbagli("sole").empty()); // the old wrong answers have no kind
    EXPECT_TRUE(s.sbagliDellaClasse().empty());
    EXPECT_EQ(s.errore(), "");

    // A new game beside them keeps its kinds.
    PartitaFinita p = partita("sole", "2026-03-04 10:00:00", 0, 1, {"2+3x4"}, 300);
    p.risposte[0].sbaglio = engine::Sbaglio::SinistraADestra;
    ASSERT_TRUE(s.registra(p).ok) << s.errore();
    ASSERT_EQ(s.sbagli("sole").size(), 1u);
    EXPECT_EQ(s.sbagli("sole")[0].risposte, 1);
    EXPECT_EQ(sqlText(file(), "PRAGMA integrity_check"), "ok");
}

TEST_F(StoricoTest, TheKindOfEachWrongAnswerIsKeptAndARightAnswerHasNone) {
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    PartitaFinita p = partita("Sole", "2026-03-15 10:12:05", 1, 3,
                              {"2+3x4", "2+3x4", "8:4x2", "9+9"}, 1773565925);
    p.risposte[1].sbaglio = engine::Sbaglio::SinistraADestra;
    p.risposte[2].sbaglio = engine::Sbaglio::PerPrimaDelDiviso;
    // The fourth, wrong, has no kind told: it is kept as an answer of before.
    ASSERT_TRUE(s.registra(p).ok) << s.errore();
    EXPECT_EQ(sqlText(file(), "SELECT group_concat(coalesce(sbaglio, 'NULL'), ' ') FROM"
                              " (SELECT sbaglio FROM risposte ORDER BY id)"),
              "NULL sinistra-a-destra per-prima-del-diviso NULL");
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

TEST_F(StoricoTest, AFolderThatCannotBeHadIsReportedNotThrown) {
    Letture none = Letture::apri(std::string());
    EXPECT_FALSE(none.pronto());
    EXPECT_FALSE(none.registra(partita("Sole", "2026-03-01 10:00:00", 1, 0)).ok);
    EXPECT_TRUE(none.giocatori().empty());
    EXPECT_EQ(none.quote("sole").size(), 5u);

    Letture missing = Letture::apri((root() / "non" / "esiste").string());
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
            Letture s = Letture::apri(cartella());
            ASSERT_TRUE(s.pronto()) << s.errore();
            for (int i = 0; i < 10; ++i)
                ASSERT_TRUE(s.registra(heavyGame("Sole", 20)).ok) << s.errore();
        }
        // A disk is made read-only only while no file on it is open for writing.
        if (row.readOnly) {
            ASSERT_TRUE(disk.makeReadOnly()) << std::strerror(errno);
        }
        Letture s = Letture::apri(cartella());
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
            Letture reader = Letture::apri(cartella());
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
