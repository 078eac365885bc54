// The deletion of a child's games, without a trace in the file or its log.
#include "storico_test.h"

namespace {

using namespace storico_test;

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

} // namespace
