// Opening the history: damaged, foreign, newer and older files, network and local disks.
#include "storico_test.h"

namespace {

using namespace storico_test;

// One case of a history that cannot be used. name labels the test. make writes the bad thing at
// the history's path. kind is the word the moved-aside name must carry right after "storico-".
struct BadFile {
    const char* name;
    std::function<void(const fs::path& file)> make;
    const char* kind; // "danneggiato" or "estraneo"
};

// gtest finds this overload by argument lookup and uses it to print a parameter in failure
// messages, so a failing case is shown by its name and not by the raw bytes of the struct and its
// std::function.
void PrintTo(const BadFile& b, std::ostream* os) {
    *os << b.name;
}

class BadFileTest : public StoricoTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, IsMovedAsideWholeAndANewHistoryStarts) {
    // The maker runs before any store opens. The old bytes are kept now so the aside copy can be
    // compared with them later. A folder has no bytes, so it keeps an empty string.
    GetParam().make(file());
    const bool aFolder = fs::is_directory(file());
    const std::string before = aFolder ? "" : bytesOf(file());

    // Opening must succeed in spite of the bad file. It reports the path it moved aside, which
    // must sit in the same folder and start with "storico-", the kind and a dash. For "a_folder"
    // that is "storico-estraneo-".
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    ASSERT_FALSE(s.messoDaParte().empty());
    const fs::path aside = s.messoDaParte();
    EXPECT_EQ(aside.parent_path(), folder());
    EXPECT_EQ(aside.filename().string().rfind(std::string("storico-") + GetParam().kind + "-", 0),
              0u)
        << aside;
    // A folder must still be a folder after the move. A file must match its old bytes exactly,
    // which shows it was renamed whole and not rewritten or repaired.
    if (aFolder)
        EXPECT_TRUE(fs::is_directory(aside));
    else
        EXPECT_EQ(bytesOf(aside), before) << "the old file was changed";

    // Recording after the move shows that a fresh history now stands at the usual path: one player
    // with one game.
    ASSERT_TRUE(s.registra(partita("Sole", "2026-03-01 10:00:00", 3, 1, {"1+(1)"})).ok)
        << s.errore();
    ASSERT_EQ(s.giocatori().size(), 1u);
    EXPECT_EQ(s.giocatori()[0].partite, 1);

    // A second opening finds the new history good and moves nothing more.
    Letture again = Letture::apri(cartella());
    EXPECT_TRUE(again.pronto());
    EXPECT_EQ(again.messoDaParte(), "");
    // Exactly one entry outside the storico.sqlite names shows the second opening moved nothing
    // else aside.
    EXPECT_EQ(asideFiles().size(), 1u);
}

// The bytes come from a fixed formula of each index, so every run writes the same damage and a
// failure can be repeated.
std::string garbage(std::size_t n) {
    std::string g(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        g[i] = static_cast<char>((i * 2654435761u) >> 11);
    return g;
}

// A good history of a few games, with its log copied back into the file.
void goodHistory(const fs::path& file) {
    {
        // Thirty games of twenty long answers each make the file span many pages. The test below
        // relies on this, since it asserts more than 8192 bytes. The store closes at the end of
        // the block.
        Letture s = Letture::apri(file.parent_path().string());
        for (int i = 0; i < 30; ++i)
            s.registra(heavyGame("Sole", 20));
    }
    // The store is already closed here. The checkpoint copies the log into the main file and
    // truncates the log, so the bytes later read and damaged hold the whole history. Without it,
    // the games could sit only in the -wal file.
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
                    // Bytes 100 to 4099 are overwritten. That starts just past SQLite's 100-byte
                    // header and covers the start of the first page, where the list of tables
                    // lives. The file still looks like SQLite, but its table list cannot be read.
                    goodHistory(f);
                    std::string bytes = bytesOf(f);
                    bytes.replace(100, 4000, garbage(4000));
                    put(f, bytes);
                },
                "danneggiato"},
        BadFile{"another_programs_database",
                [](const fs::path& f) {
                    // A sound SQLite database whose tables belong to another program. It must be
                    // classed "estraneo", not "danneggiato", and still be moved aside whole.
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
    // The write reaches the damaged pages. The store must then move the file aside with exactly
    // the damaged bytes and still keep the new game in a fresh history, so Luna is the only
    // player.
    const Esito e = s.registra(partita("Luna", "2026-03-01 10:00:00", 1, 0, {"1+(1)"}));
    ASSERT_TRUE(e.ok) << e.errore;
    ASSERT_FALSE(s.messoDaParte().empty());
    EXPECT_EQ(bytesOf(s.messoDaParte()), bytes);
    ASSERT_EQ(s.giocatori().size(), 1u);
    EXPECT_EQ(s.giocatori()[0].nome, "Luna");
}

TEST_F(StoricoTest, AFileOfANewerVersionIsLeftAlone) {
    goodHistory(file());
    // 99 is above any schema version this program writes. Unlike a damaged file, a newer one is
    // neither opened, written nor moved aside: the bytes stay the same and no aside file appears.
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

// The names ' Sole' and 'SOLE' differ only by a leading space and by case, and the third game has
// an empty name. The expectations below show how the upgrade and the queries group them.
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
    // The upgrade raises the version to kVersioneSchema and keeps all 3 games and all 3 answers.
    EXPECT_EQ(sqlNumber(file(), "PRAGMA user_version"), storico::kVersioneSchema);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM partite"), 3);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM risposte"), 3);

    // ' Sole' and 'SOLE' count as one player with 2 games, shown as 'SOLE'. The game with the
    // empty name is listed under "Senza nome".
    const auto players = s.giocatori();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].nome, "SOLE");
    EXPECT_EQ(players[0].partite, 2);
    EXPECT_EQ(players[1].nome, "Senza nome");
    // The lower-case key "sole" reaches the upper-case rows. All three answers hold round
    // brackets, and one of them was wrong, so there are 3 answers with 2 exact.
    const auto q = s.quote("sole");
    EXPECT_EQ(q[0].risposte, 3); // ( )
    EXPECT_EQ(q[0].esatte, 2);
    // Only the first answer holds braces.
    EXPECT_EQ(q[2].risposte, 1); // { }
    // The second and third answers hold ':'. Only the third was exact, so the count is 2 answers
    // with 1 exact.
    EXPECT_EQ(q[4].risposte, 2); // :
    EXPECT_EQ(q[4].esatte, 1);
    // All three old games are 15 minutes at level 3. The best of them is game 2, with 9 exact.
    EXPECT_EQ(s.classifica(15, 3)[0].esatte, 9);
    ASSERT_TRUE(s.registra(partita("sole", "2026-03-04 10:00:00", 1, 0, {"1+(1)"})).ok);
    // 3 is the 2 old games of this player plus the one just recorded under "sole".
    EXPECT_EQ(s.andamento("sole").size(), 3u);
    EXPECT_EQ(sqlText(file(), "PRAGMA integrity_check"), "ok");
    // Every old game got an id of its own, and waits for any class server.
    EXPECT_EQ(sqlNumber(file(), "SELECT count(DISTINCT uuid) FROM partite"), 4);
    // 4 is the 3 upgraded games plus the one recorded above. The queue is opened on its own over
    // the same folder.
    EXPECT_EQ(storico::Coda::apri(cartella()).invii("classe").inAttesa, 4);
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
        // Later versions' keys fold Ș and Ț, so the three games get keys 'ștefan', 'ștefan' and
        // 'țară'. The updates then write back the unfolded keys the fourth version used, and
        // allaVersione(4) drops the later columns and tables.
        ASSERT_TRUE(s.preparaLetture());
        for (const auto& p : {partita("Ștefan", "2026-03-01 10:00:00", 5, 1),
                              partita("ștefan", "2026-03-02 10:00:00", 3, 0),
                              partita("ȚARĂ", "2026-03-02 11:00:00", 2, 0)})
            ASSERT_TRUE(s.registra(p).ok) << s.errore();
    }
    // The keys as the fourth version wrote them: it left Ș and Ț as they were.
    ASSERT_TRUE(sqlRun(file(), "UPDATE partite SET chiave = 'Ștefan' WHERE nome = 'Ștefan';"
                               " UPDATE partite SET chiave = 'ȚARĂ' WHERE nome = 'ȚARĂ';"
                               " " +
                                   allaVersione(4)));
    // There are three rows before the upgrade, because the rewritten 'Ștefan' key differs from the
    // 'ștefan' key of the second game.
    ASSERT_EQ(sqlNumber(file(), "SELECT count(*) FROM giocatori_partite"), 3);

    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    EXPECT_EQ(sqlNumber(file(), "PRAGMA user_version"), storico::kVersioneSchema);
    const auto players = s.giocatori();
    ASSERT_EQ(players.size(), 2u);
    // After the upgrade, both Ștefan games share the key 'ștefan'. The name shown is the one from
    // the later game.
    EXPECT_EQ(players[0].chiave, "ștefan");
    EXPECT_EQ(players[0].nome, "ștefan"); // as last typed
    EXPECT_EQ(players[0].partite, 2);
    EXPECT_EQ(players[1].chiave, "țară");
    EXPECT_EQ(s.andamento("ștefan").size(), 2u);
    // The players' sums followed the keys.
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM giocatori_partite"), 2);
    // The per-player sums were rebuilt on the new keys: one row for 'ștefan' with both games.
    EXPECT_EQ(sqlNumber(file(), "SELECT partite FROM giocatori_partite WHERE chiave = 'ștefan'"),
              2);
}

// The recursive query makes games 1 to 500, all for 'sole', and gives each one answer whose id
// matches its game. The upgrade must give every game a distinct, non-null version-4 id without
// losing any row.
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
    // Old games get an empty pc value, not NULL.
    EXPECT_EQ(sqlText(file(), "SELECT pc FROM partite WHERE id = 77"), "");
    EXPECT_EQ(s.andamento("sole").size(), 500u);
    // The ids stay as the upgrade made them.
    const std::string before = sqlText(file(), "SELECT group_concat(uuid) FROM partite");
    { Letture again = Letture::apri(cartella()); }
    // Reopening an upgraded file must not make new ids. The list of ids is the same as after the
    // first opening.
    EXPECT_EQ(sqlText(file(), "SELECT group_concat(uuid) FROM partite"), before);
    EXPECT_EQ(sqlText(file(), "PRAGMA integrity_check"), "ok");
}

// This is the disk-type lookup handed to usaTipoDelDisco. It ignores the path and returns
// fakeDiskType, so each test chooses the file system type the store is told.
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
    // The value passed here is -27439806, not 4267527490. As an int32, 0xFE534D42 is negative, and
    // widening it to long keeps the sign. The line above checks the same for 0xFF534D42, which
    // becomes -11317950.
    EXPECT_TRUE(storico::discoDiRete(static_cast<long>(static_cast<std::int32_t>(0xFE534D42))));
    EXPECT_FALSE(storico::discoDiRete(0xEF53));     // ext4
    EXPECT_FALSE(storico::discoDiRete(0x01021994)); // tmpfs
    EXPECT_FALSE(storico::discoDiRete(0x9123683E)); // btrfs
}

class DiscoTest : public StoricoTest, public ::testing::WithParamInterface<long> {
  protected:
    // The lookup is reset in TearDown so it runs even when an ASSERT ends the test early. Without
    // the reset, the chosen network type would stay in force for the later tests of this program.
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
        // With a network type, the file uses SQLite's rollback journal. No -wal or -shm file is
        // left beside it, even while the store is still open.
        EXPECT_EQ(sqlText(file(), "PRAGMA journal_mode"), "delete");
        EXPECT_FALSE(fs::exists(path("storico.sqlite-wal")));
        EXPECT_FALSE(fs::exists(path("storico.sqlite-shm")));
        // Two stores at once still both write.
        Letture other = Letture::apri(cartella());
        ASSERT_TRUE(other.registra(partita("Luna", "2026-03-02 11:00:00", 1, 0)).ok);
        // The first store sees the second store's game, so both wrote to the same file.
        EXPECT_EQ(s.giocatori().size(), 2u);
    }
    // Both stores have closed at the brace, and the file must still pass SQLite's own check.
    EXPECT_EQ(sqlText(file(), "PRAGMA integrity_check"), "ok");
}

TEST_P(DiscoTest, AHistoryMovedOntoANetworkDiskLeavesWal) {
    {
        Letture local = Letture::apri(cartella());
        ASSERT_TRUE(local.registra(partita("Sole", "2026-03-02 10:00:00", 1, 0)).ok);
    }
    // No lookup is set yet, so the history was made on the folder's own disk, and the test needs
    // that to have given WAL.
    EXPECT_EQ(sqlText(file(), "PRAGMA journal_mode"), "wal");
    fakeDiskType = GetParam();
    storico::usaTipoDelDisco(fakeDisk);
    // The same file, now reported as on a network disk, must switch its journal mode to delete at
    // the next opening and keep the earlier game.
    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    ASSERT_TRUE(s.registra(partita("Luna", "2026-03-02 11:00:00", 1, 0)).ok);
    EXPECT_EQ(sqlText(file(), "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(s.giocatori().size(), 2u);
}

// These are the same four network types that discoDiRete must recognise above.
INSTANTIATE_TEST_SUITE_P(Reti, DiscoTest,
                         ::testing::Values(0x6969L, 0x517BL, 0xFF534D42L, 0xFE534D42L));

TEST_F(StoricoTest, OnALocalDiskTheHistoryKeepsWal) {
    // 0xEF53 is a local type in the rule test above, so the file keeps WAL.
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
    // The column sbaglio exists only after the upgrade, so this text can be read only then.
    // coalesce prints a NULL kind as the word NULL.
    return sqlText(file, "SELECT group_concat(id||'|'||partita||'|'||esercizio||'|'||valore||'|'||"
                         "data||'|'||esatta||'|'||secondi||'|'||tipi||'|'||"
                         "coalesce(sbaglio, 'NULL'), ' ; ') FROM (SELECT * FROM risposte"
                         " ORDER BY id)");
}

TEST_F(StoricoTest, AFileOfTheSecondVersionGainsTheKindsOfMistakeAndLosesNothing) {
    ASSERT_TRUE(sqlRun(file(), kFileDellaVersione2));
    // Every column of every old game is captured before the opening, for an exact comparison after
    // it. A failed read comes back as "<error>", which the next line rules out.
    const std::string games =
        sqlText(file(), "SELECT group_concat(id||'|'||fine_utc||'|'||fine_locale||'|'||nome||'|'||"
                        "esatte||'|'||errate||'|'||totale||'|'||durata_minuti||'|'||livello||'|'||"
                        "secondi||'|'||chiave, ' ; ') FROM (SELECT * FROM partite ORDER BY id)");
    ASSERT_NE(games, "<error>");

    Letture s = Letture::apri(cartella());
    ASSERT_TRUE(s.pronto()) << s.errore();
    EXPECT_EQ(s.messoDaParte(), "");
    EXPECT_EQ(sqlNumber(file(), "PRAGMA user_version"), storico::kVersioneSchema);
    // The new column must be a TEXT that allows NULL, so the old rows can take it without a value.
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM pragma_table_info('risposte')"
                                " WHERE name='sbaglio' AND type='TEXT' AND \"notnull\"=0"),
              1);
    // Every old value where it was; the new column NULL on every old answer.
    EXPECT_EQ(sqlText(file(), "SELECT group_concat(id||'|'||fine_utc||'|'||fine_locale||'|'||"
                              "nome||'|'||esatte||'|'||errate||'|'||totale||'|'||durata_minuti||"
                              "'|'||livello||'|'||secondi||'|'||chiave, ' ; ') FROM (SELECT *"
                              " FROM partite ORDER BY id)"),
              games);
    // 4.0 and 1.0 appear because the REAL column stored the integers 4 and 1 as reals, while 2.5
    // stays as written.
    EXPECT_EQ(allAnswers(file()), "1|1|7x{[4+3x2+(6+5)+(8-4)]+8}|203|203|1|2.5|31|NULL ; "
                                  "2|1|2+3x4|14|20|0|4.0|0|NULL ; "
                                  "3|2|7+[6:3x2+(9-5)+(8-4)]|19|18|0|1.0|19|NULL");

    // The window's queries read the old rows.
    const auto players = s.giocatori();
    ASSERT_EQ(players.size(), 2u);
    // The stored name ' Sole' had a leading space, and the list shows it without one.
    EXPECT_EQ(players[1].nome, "Sole");
    EXPECT_EQ(s.andamento("sole").size(), 1u);
    EXPECT_EQ(s.quote("sole")[0].risposte, 1); // ( )
    EXPECT_EQ(s.settimane("sole").size(), 1u);
    EXPECT_EQ(s.classifica(15, 3).at(0).nome, "Sole");
    // The fields are name, 0 exact, 1 wrong, 1 in all, 10 minutes, level 2 and 600 seconds, in the
    // order the second-version file held them.
    EXPECT_NE(s.csv("luna").find("Luna;0;1;1;10;2;600"), std::string::npos) << s.csv("luna");
    EXPECT_TRUE(s.sbagli("sole").empty()); // the old wrong answers have no kind
    EXPECT_TRUE(s.sbagliDellaClasse().empty());
    EXPECT_EQ(s.errore(), "");

    // A new game beside them keeps its kinds.
    PartitaFinita p = partita("sole", "2026-03-04 10:00:00", 0, 1, {"2+3x4"}, 300);
    // Only a game recorded after the upgrade can carry a kind of mistake. Its single wrong answer
    // makes one entry with one answer.
    p.risposte[0].sbaglio = engine::Sbaglio::SinistraADestra;
    ASSERT_TRUE(s.registra(p).ok) << s.errore();
    ASSERT_EQ(s.sbagli("sole").size(), 1u);
    EXPECT_EQ(s.sbagli("sole")[0].risposte, 1);
    EXPECT_EQ(sqlText(file(), "PRAGMA integrity_check"), "ok");
}

TEST_F(StoricoTest, AFolderThatCannotBeHadIsReportedNotThrown) {
    // An empty folder yields a store that answers every call without throwing. quote still returns
    // its five entries, which the other tests index 0 to 4.
    Letture none = Letture::apri(std::string());
    EXPECT_FALSE(none.pronto());
    EXPECT_FALSE(none.registra(partita("Sole", "2026-03-01 10:00:00", 1, 0)).ok);
    EXPECT_TRUE(none.giocatori().empty());
    EXPECT_EQ(none.quote("sole").size(), 5u);

    Letture missing = Letture::apri((root() / "non" / "esiste").string());
    EXPECT_FALSE(missing.pronto());
    EXPECT_NE(missing.errore(), "");
    // Recording aside returns a future. Its result must report the missing folder as a failure
    // with a message, and not throw.
    const Esito e = storico::registraInDisparte((root() / "non").string(),
                                                partita("Sole", "2026-03-01 10:00:00", 1, 0))
                        .get();
    EXPECT_FALSE(e.ok);
    EXPECT_NE(e.errore, "");
}

} // namespace
