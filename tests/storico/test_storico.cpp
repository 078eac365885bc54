// The history on a real SQLite file: what is kept, with two writers at once and on full or
// read-only disks, without losing a row that was already kept.
#include "storico_test.h"

namespace {

using namespace storico_test;

TEST(Regole, AMomentIsKeptInUtcAndInLocalTime) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "Europe/Rome", 1);
    ::tzset();
    // Instant 0 falls in the winter offset, so it shows as 01:00 local time.
    EXPECT_EQ(storico::istante(0).locale, "1970-01-01 01:00:00");
    EXPECT_EQ(storico::istante(1773568800).locale, "2026-03-15 11:00:00"); // 10:00 UTC
    // In July summer time applies, so the same 10:00 UTC gives 12:00 local time, while the utc
    // field stays as given.
    EXPECT_EQ(storico::istante(1784800800).locale, "2026-07-23 12:00:00"); // summer time
    EXPECT_EQ(storico::istante(1784800800).utc, 1784800800);
    // Restores TZ as it was, or unsets it if it was unset, so that later tests do not read Rome
    // times.
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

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

    // Joining every column with '|' compares a whole row at once; secondi 601.25 comes back
    // without rounding.
    EXPECT_EQ(sqlText(file(), "SELECT nome||'|'||fine_locale||'|'||fine_utc||'|'||esatte||'|'||"
                              "errate||'|'||totale||'|'||durata_minuti||'|'||livello||'|'||secondi"
                              " FROM partite"),
              " Sole è |2026-03-15 10:12:05|1773565925|2|1|3|10|2|601.25");
    EXPECT_EQ(sqlText(file(), "SELECT group_concat(esercizio||'='||valore||'?'||data||':'||esatta||"
                              "'/'||secondi, ' ') FROM (SELECT * FROM risposte ORDER BY id)"),
              "7x{[4+3x2+(6+5)+(8-4)]+8}=42?42:1/3.5 7+[6:3x2+(9-5)+(8-4)]=42?42:1/3.5 "
              "1+(2-1)=42?41:0/3.5");
    // The schema version lives in SQLite's user_version, and WAL journaling lets readers go on
    // while a writer commits.
    EXPECT_EQ(sqlNumber(file(), "PRAGMA user_version"), storico::kVersioneSchema);
    EXPECT_EQ(sqlText(file(), "PRAGMA journal_mode"), "wal");
}

// Each writer adds 40 games of 30 answers, so two writers must leave 2 × 40 × 30 = 2400 answer
// rows.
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
        // `&& all` comes last so that registra still runs for every game after a failure; written
        // first, short-circuiting would skip the later writes.
        all = s.registra(p).ok && all;
    }
    return all;
}

// A way to run two writers at once; run returns true only when every game of both went in.
struct TwoWriters {
    const char* name;
    std::function<bool(const std::string& cartella)> run;
};

// Lets gtest print a row by its name.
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

// The three rows are two threads each with its own Letture, two forked processes, and 80
// background writes through registraInDisparte.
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
                                         // Success needs waitpid to return that pid and a normal
                                         // exit with status 0. `&& ok` comes last so every child
                                         // is reaped even after one fails.
                                         ok = ::waitpid(pid, &status, 0) == pid &&
                                              WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
                                     }
                                     return ok;
                                 }},
                      TwoWriters{"off the window's thread",
                                 [](const std::string& c) {
                                     // All 80 writes are queued before any result is awaited, so
                                     // they may overlap.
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
        // Every character that is not a letter or digit becomes '_', since gtest accepts only such
        // names; "off the window's thread" becomes "off_the_window_s_thread".
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// A game without an id gets a version 4 UUID and the name from nomeComputer(), while an id and pc
// set by the caller are kept as given.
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

TEST_F(StoricoTest, WhatComesAfterAWriteRunsOnItsThreadOnceTheGameIsKept) {
    std::promise<long long> seen;
    const std::string dir = cartella();
    // The callback opens its own Coda on the same folder; one game waiting for "x" shows the write
    // was committed before the callback ran.
    auto future = storico::registraInDisparte(dir, partita("Sole", "2026-03-02 10:00:00", 1, 0),
                                              [&seen, dir] {
                                                  // The game is already in the file.
                                                  storico::Coda reader = storico::Coda::apri(dir);
                                                  seen.set_value(reader.invii("x").inAttesa);
                                              });
    // Each wait is bounded at 10 seconds, so a hang fails the test instead of blocking it.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(future.get().ok);
    auto after = seen.get_future();
    ASSERT_EQ(after.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(after.get(), 1);
}

TEST_F(StoricoTest, AFutureOfAWriteDoesNotWaitForWhatComesAfter) {
    std::promise<void> release;
    // A shared_future can be copied, so the lambda holds its own copy by value.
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
    // The callback is still blocked 50 ms later. If dropping the future had waited for it, the
    // test would have hung before this line, since release is set only afterwards.
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST_F(StoricoTest, TheKindOfEachWrongAnswerIsKeptAndARightAnswerHasNone) {
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    PartitaFinita p = partita("Sole", "2026-03-15 10:12:05", 1, 3,
                              {"2+3x4", "2+3x4", "8:4x2", "9+9"}, 1773565925);
    // Answer 0 is the right one, having none; answers 1 and 2 get kinds, and answer 3 is wrong
    // with no kind.
    p.risposte[1].sbaglio = engine::Sbaglio::SinistraADestra;
    p.risposte[2].sbaglio = engine::Sbaglio::PerPrimaDelDiviso;
    // The fourth, wrong, has no kind told: it is kept as an answer of before.
    ASSERT_TRUE(s.registra(p).ok) << s.errore();
    // coalesce turns a missing kind into the text NULL, so every row appears in id order.
    EXPECT_EQ(sqlText(file(), "SELECT group_concat(coalesce(sbaglio, 'NULL'), ' ') FROM"
                              " (SELECT sbaglio FROM risposte ORDER BY id)"),
              "NULL sinistra-a-destra per-prima-del-diviso NULL");
}

using support::SmallDisk;

// One way to make the disk unusable: readOnly picks it, and why is the text the error must
// contain.
struct DiskRow {
    const char* name;
    bool readOnly;
    const char* why;
};

TEST_F(StoricoTest, AFullOrReadOnlyDiskLosesOnlyTheNewGame) {
    // privateMounts is set in main; without a mount namespace of its own the test cannot mount its
    // small disk.
    if (!privateMounts)
        GTEST_SKIP() << "no mount namespace of its own (" << noMountsReason
                     << "): full and read-only disks need root";
    const DiskRow rows[] = {{"full disk", false, "il disco è pieno"},
                            {"read-only disk", true, "il disco è di sola lettura"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty folder and a freshly mounted disk.
        fs::remove_all(folder());
        SmallDisk disk(folder(), "1m");
        ASSERT_TRUE(disk.mounted()) << disk.error();
        {
            Letture s = Letture::apri(cartella());
            ASSERT_TRUE(s.pronto()) << s.errore();
            // Ten games of 20 answers; the checks below expect 10 games and 200 answers counted
            // for "sole".
            for (int i = 0; i < 10; ++i)
                ASSERT_TRUE(s.registra(heavyGame("Sole", 20)).ok) << s.errore();
        }
        // A disk is made read-only only while no file on it is open for writing.
        if (row.readOnly) {
            // The earlier store's scope has closed, so no file is open for writing here.
            ASSERT_TRUE(disk.makeReadOnly()) << std::strerror(errno);
        }
        Letture s = Letture::apri(cartella());
        // On the full disk the store opens first; fill then takes the remaining space and must
        // report ENOSPC.
        if (!row.readOnly) {
            ASSERT_TRUE(s.pronto()) << s.errore();
            ASSERT_EQ(disk.fill(), ENOSPC);
        }

        // The new game, far larger with 400 answers, must fail with the reason in the message.
        const Esito e = s.registra(heavyGame("Luna", 400));
        EXPECT_FALSE(e.ok);
        EXPECT_NE(e.errore.find(row.why), std::string::npos) << e.errore;
        // The same store goes on answering, and a new one reads every old row.
        EXPECT_EQ(s.andamento("sole").size(), 10u);
        EXPECT_TRUE(s.andamento("luna").empty());
        {
            // A second store opened afterwards must still read every old row; an empty
            // messoDaParte means the file was not moved aside as damaged.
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
    storico_test::noMountsReason = support::enterPrivateMounts();
    storico_test::privateMounts = storico_test::noMountsReason.empty();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
