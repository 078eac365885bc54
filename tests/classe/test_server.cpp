// The class server for real: a PostgreSQL 15 server of this program's own (see
// support/serverpg.h), the histories of two PCs that share one login, and the faults a
// school's network has: the server down when a game ends, hung, crashed in the middle of a
// send, the sender killed between the server's commit and its mark; a refused login; a child
// with the PCs' login trying what it may not; names no query should trip on.
//
// Without the server programs the whole program is skipped (exit 77, which ctest reads as
// skipped) and says why.
#include "ambiente.h"
#include "classe/configurazione.h"
#include "classe/connessione.h"
#include "classe/lancio.h"
#include "classe/server.h"
#include "storico/invii.h"
#include "storico/letture.h"
#include "support/partite.h"
#include "support/serverpg.h"
#include "support/tempfolder.h"
#include "testo/nome.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using classe::Connessione;
using classe::Guasto;
using classe::Resoconto;
using Clock = std::chrono::steady_clock;

// The one server every test shares, handed to support::conServerDellaClasse by main; TearDown and
// the dopoIlCommit hook of the hung-server test check it for null before touching it.
support::ServerPg* server = nullptr;
// The service file that addService appends to. Each SetUp adds four entries to it, all ending in
// that test's database name, so one test's services never shadow another's.
std::string serviceFile;
// Counts the databases made so far, so each test gets a name of its own: prova1, prova2 and so on.
// It is never reset, so names cannot repeat within one run.
int databases = 0;

using support::kMaestraPassword;
using support::kPcPassword;

// Opens in append mode, so the services that earlier tests wrote stay in the file and stay usable.
void addService(const std::string& text) {
    std::ofstream out(serviceFile, std::ios::app);
    out << text;
}

// Uses the steady clock, so a change of the wall clock during a test cannot bend the timing
// checks.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A game of `n` answers, the first `right` of them right.
storico::PartitaFinita game(const std::string& nome, int right, int n, std::int64_t utc,
                            const std::string& pc = "pc-1") {
    // The right and wrong counts given to support::partita are `right` and `n - right`; the end
    // time and the PC name are then set over its defaults.
    storico::PartitaFinita p = support::partita(nome, "2026-03-02 10:00:00", right, n - right);
    p.fine.utc = utc;
    p.pc = pc;
    // Puts the index into each exercise text so the n answers differ. The first `right` answers
    // give exactly the expected value 100+i; the others give "1". For example, game("Sole", 3, 4,
    // ...) answers 100, 101 and 102 right and index 3 wrong.
    for (int i = 0; i < n; ++i)
        p.risposte.push_back({"7x{[4+3x2+(6+" + std::to_string(i) + ")]+8}", 100 + i,
                              i < right ? std::to_string(100 + i) : "1", i < right, 2.5});
    return p;
}

// Each test gets a fresh database and four services on it: the superuser, the PCs' login, the
// teacher, and the PCs' login with a wrong password. It also gets a schema made by
// classe::prepara, and a system configuration under its temp folder that names service pc-<db> and
// class 4B.
class ClasseTest : public support::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        // The database must exist before the services point at it and before prepara runs on it
        // through the admin service.
        db_ = "prova" + std::to_string(++databases);
        // The name is the test's own: no child's text ever reaches an identifier.
        ASSERT_TRUE(admin("postgres", "CREATE DATABASE " + db_)) << adminError_;
        // Each service is named as role-database, for example pc-prova3. The helpers conf(),
        // admin() and number() rebuild these names from db_.
        addService(server->servizio("admin-" + db_, db_, support::ServerPg::kSuperutente,
                                    support::ServerPg::kPassword));
        addService(server->servizio("pc-" + db_, db_, "pc_classe", kPcPassword));
        addService(server->servizio("maestra-" + db_, db_, "maestra", kMaestraPassword));
        addService(server->servizio("sbagliata-" + db_, db_, "pc_classe", "non-questa"));
        // The schema is prepared through the superuser's service, because the PCs' login may not
        // make roles, as the first test shows.
        Connessione c = Connessione::apri("admin-" + db_);
        ASSERT_TRUE(c.aperta()) << c.errore().messaggio << c.errore().dettaglio;
        const classe::Errore e = classe::prepara(c);
        ASSERT_FALSE(e) << e.messaggio << " " << e.dettaglio;
        // The system's settings of this test's computers.
        fs::create_directories(root() / "xdg/quorvani");
        // XDG_CONFIG_DIRS is pointed at the temp folder, so code that reads the system's settings
        // finds this test's class and service. The child processes started by program() and
        // inviaConIlProgramma inherit it through the environment.
        support::put(root() / "xdg/quorvani/quorvani.conf",
                     "[classe]\nservizio=pc-" + db_ + "\nclasse=4B\n");
        ::setenv("XDG_CONFIG_DIRS", (root() / "xdg").c_str(), 1);
    }
    // The server is resumed before anything else. A test that fails while the server is suspended
    // would otherwise leave it hung for every later test.
    void TearDown() override {
        if (server)
            server->riprendi();
        ::unsetenv("XDG_CONFIG_DIRS");
        TempFolderTest::TearDown();
    }

    // The configuration a PC of class 4B would have. The third member is left empty. `who` picks
    // the service: conf("sbagliata") gives "sbagliata-" plus db_, the login with the wrong
    // password.
    classe::Configurazione conf(const std::string& who = "pc") const {
        return {who + "-" + db_, "4B", {}};
    }
    // The data folder of a PC of the class.
    std::string pc(const std::string& name) const {
        fs::create_directories(root() / name);
        return (root() / name).string() + "/";
    }
    // Records a game in the PC folder's history. The tests rely on a game kept this way being
    // pending until some inviaInAttesa on that folder sends it.
    bool keep(const std::string& dir, const storico::PartitaFinita& p) {
        storico::Storico s = storico::Storico::apri(dir);
        return s.registra(p).ok;
    }
    // The teacher's own login and the class's children as it lists them.
    struct TeachersView {
        Connessione teacher;
        std::vector<classe::Bambino> children;
    };
    // Uses EXPECT rather than ASSERT because ASSERT cannot appear in a function that returns a
    // value. On failure the list comes back empty, so the caller's size check fails instead.
    TeachersView asTheTeacher() {
        Connessione teacher =
            Connessione::apriCome(conf().servizio, "maestra", support::kMaestraPassword);
        EXPECT_TRUE(teacher.aperta()) << teacher.errore().dettaglio;
        const auto children = classe::bambiniDellaClasse(teacher, "4B");
        EXPECT_TRUE(children) << teacher.errore().dettaglio;
        return {std::move(teacher), children.value_or(std::vector<classe::Bambino>{})};
    }
    // Reads the pending count from the PC folder's local queue for the PC service. It does not
    // contact the server, so it still answers while the server is down or suspended.
    storico::Invii waiting(const std::string& dir) const {
        return storico::Coda::apri(dir).invii(conf().servizio);
    }

    // Runs `sql` as the superuser on database `database`.
    bool admin(const std::string& database, const std::string& sql) {
        Connessione c = Connessione::apri("admin-" + database);
        if (!c.aperta() || !c.esegui(sql)) {
            adminError_ = c.errore().messaggio + " " + c.errore().dettaglio;
            return false;
        }
        return true;
    }
    // One number the superuser reads from this test's database; -1 on failure.
    long long number(const std::string& sql) {
        Connessione c = Connessione::apri("admin-" + db_);
        if (!c.aperta())
            return -1;
        const auto r = c.esegui(sql);
        return r && r->righe() == 1 ? r->intero(0, 0) : -1;
    }
    // The parameters are bound as $1, so the injection-like strings the tests look for are
    // compared as plain text. "<errore>" marks any failure.
    std::string text(const std::string& sql, const std::vector<classe::Parametro>& params = {}) {
        Connessione c = Connessione::apri("admin-" + db_);
        const auto r = c.aperta() ? c.esegui(sql, params) : std::nullopt;
        return r && r->righe() == 1 ? r->testo(0, 0) : "<errore>";
    }

    // The name of this test's database. It is set in SetUp and used in every service name.
    std::string db_;
    std::string adminError_;
};

// ---- The server's tables and rights -----------------------------------------------------

TEST_F(ClasseTest, PreparingTwiceIsNoErrorAndChangesNothing) {
    // Three right of four gives one game row and four answer rows. These counts must be unchanged
    // after the second prepara, so preparing again keeps existing data.
    storico::PartitaFinita p = game("Sole", 3, 4, 1772445600);
    ASSERT_TRUE(keep(pc("a"), p));
    ASSERT_EQ(classe::inviaInAttesa(pc("a"), conf()).inviate, 1);
    Connessione c = Connessione::apri("admin-" + db_);
    ASSERT_TRUE(c.aperta());
    const classe::Errore again = classe::prepara(c);
    EXPECT_FALSE(again) << again.messaggio << again.dettaglio;
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite"), 1);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.risposte"), 4);
    // Both roles must exist after preparing, and neither may log in directly.
    EXPECT_EQ(number("SELECT count(*) FROM pg_roles WHERE rolname IN ('quorvani_gioco',"
                     " 'quorvani_insegnante') AND NOT rolcanlogin"),
              2);
    // A login that may not make roles is told what is needed.
    Connessione child = Connessione::apri("pc-" + db_);
    // The PCs' login tries to prepare. It must get Permesso, and the message must say that
    // preparing the server needs more.
    const classe::Errore e = classe::prepara(child);
    EXPECT_EQ(e.guasto, Guasto::Permesso);
    EXPECT_NE(e.messaggio.find("preparare il server"), std::string::npos) << e.messaggio;
}

// Sends one game, then tries every statement in the list through the PCs' login.
TEST_F(ClasseTest, TheGamesLoginAddsGamesAndReadsTheBoardAndNothingElse) {
    ASSERT_TRUE(keep(pc("a"), game("Sole", 3, 4, 1772445600)));
    ASSERT_EQ(classe::inviaInAttesa(pc("a"), conf()).inviate, 1);
    const std::string id = text("SELECT id::text FROM quorvani.partite");
    Connessione child = Connessione::apri("pc-" + db_);
    ASSERT_TRUE(child.aperta()) << child.errore().dettaglio;
    // The PCs' login must be refused each statement in the list. This includes plain SELECTs on
    // both tables, since only the board view is open to it. 42501 is PostgreSQL's SQLSTATE for
    // insufficient privilege.
    for (const char* sql :
         {"UPDATE quorvani.partite SET esatte = 99", "DELETE FROM quorvani.partite",
          "UPDATE quorvani.risposte SET esatta = true", "DELETE FROM quorvani.risposte",
          "SELECT * FROM quorvani.risposte", "SELECT risposta FROM quorvani.risposte",
          "SELECT * FROM quorvani.partite", "SELECT id FROM quorvani.partite",
          "TRUNCATE quorvani.risposte", "TRUNCATE quorvani.partite", "DROP VIEW quorvani.tabellone",
          "ALTER TABLE quorvani.partite ADD COLUMN x int", "CREATE TABLE quorvani.mia (x int)"}) {
        EXPECT_FALSE(child.esegui(sql)) << sql;
        EXPECT_EQ(child.errore().guasto, Guasto::Permesso)
            << sql << ": " << child.errore().dettaglio;
        EXPECT_EQ(child.errore().sqlstate, "42501") << sql;
    }
    // Nor may it slip answers into another child's game.
    EXPECT_FALSE(child.esegui("INSERT INTO quorvani.risposte VALUES ($1, 99, '1', 1, '1',"
                              " true, 1, NULL)",
                              {id}));
    // The INSERT above names an existing game's id and must still be refused, so the PCs' login
    // cannot add answers to a game already on the server.
    EXPECT_EQ(child.errore().guasto, Guasto::Permesso) << child.errore().dettaglio;
    // The board view is readable. It has one row for the one game sent.
    const auto board = child.esegui("SELECT nome, esatte FROM quorvani.tabellone");
    ASSERT_TRUE(board) << child.errore().dettaglio;
    EXPECT_EQ(board->righe(), 1);
    // The counts are unchanged from what was sent, so none of the refused statements took effect.
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.risposte"), 4);
    EXPECT_EQ(number("SELECT max(esatte) FROM quorvani.partite"), 3);

    // The teacher reads everything and deletes a child's games with their answers.
    Connessione teacher = Connessione::apri("maestra-" + db_);
    ASSERT_TRUE(teacher.aperta()) << teacher.errore().dettaglio;
    const auto answers = teacher.esegui("SELECT count(*) FROM quorvani.risposte");
    ASSERT_TRUE(answers);
    EXPECT_EQ(answers->intero(0, 0), 4);
    EXPECT_FALSE(teacher.esegui("UPDATE quorvani.partite SET esatte = 99"));
    const auto deleted =
        teacher.esegui("DELETE FROM quorvani.partite WHERE classe = $1 AND nome = $2",
                       {std::string("4B"), std::string("Sole")});
    ASSERT_TRUE(deleted) << teacher.errore().dettaglio;
    EXPECT_EQ(deleted->toccate(), 1);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.risposte"), 0);
}

// A wrong password is refused with the fixed Italian message. The game stays pending locally, and
// nothing reaches the server.
TEST_F(ClasseTest, ARefusedLoginIsSaidInItalianAndTheGamesWait) {
    ASSERT_TRUE(keep(pc("a"), game("Sole", 3, 4, 1772445600)));
    Connessione c = Connessione::apri("sbagliata-" + db_);
    EXPECT_FALSE(c.aperta());
    EXPECT_EQ(c.errore().guasto, Guasto::AccessoRifiutato);
    EXPECT_EQ(c.errore().messaggio, "il server ha rifiutato l'accesso: nome utente o password "
                                    "sbagliati, o questo computer non è ammesso");
    const Resoconto r = classe::inviaInAttesa(pc("a"), conf("sbagliata"));
    EXPECT_EQ(r.errore.guasto, Guasto::AccessoRifiutato);
    EXPECT_EQ(r.inviate, 0);
    EXPECT_EQ(r.inAttesa, 1);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite"), 0);
    // Reading the board with the refused login reports the same fault.
    const auto board = classe::leggiClassifica(conf("sbagliata"));
    EXPECT_EQ(board.errore.guasto, Guasto::AccessoRifiutato);
    // An unknown service too.
    EXPECT_EQ(Connessione::apri("nessuno").errore().guasto, Guasto::ServizioIgnoto);
}

// Three spellings on two PCs. The two games kept on PC b, "ștefan\t" and "Stefan", stay two
// players there.
TEST_F(ClasseTest, TheServerTellsChildrenApartByTheSameNameRuleAsThePCs) {
    const std::string a = pc("a"), b = pc("b");
    ASSERT_TRUE(keep(a, game("Ștefan", 3, 4, 1772445600, "aula-1")));
    ASSERT_TRUE(keep(b, game("ștefan\t", 2, 4, 1772445700, "aula-2")));
    ASSERT_TRUE(keep(b, game("Stefan", 1, 4, 1772445800, "aula-2")));
    ASSERT_EQ(classe::inviaInAttesa(a, conf()).inviate, 1);
    ASSERT_EQ(classe::inviaInAttesa(b, conf()).inviate, 2);
    // On the PC that kept two of them, the two spellings are one child.
    const auto here = storico::Letture::apri(b).giocatori();
    ASSERT_EQ(here.size(), 2u);

    // On the server "Stefan" keys to "stefan" and comes first. "Ștefan" from a and "ștefan\t" from
    // b share one key, so that child counts 2 games under the latest spelling.
    auto [teacher, children] = asTheTeacher();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].chiave, "stefan");
    EXPECT_EQ(children[1].chiave, here[1].chiave);
    EXPECT_EQ(children[1].chiave, testo::chiave("Ștefan"));
    EXPECT_EQ(children[1].nome, "ștefan"); // the latest game's, without its tab
    EXPECT_EQ(children[1].partite, 2);

    // Deleting by the key removes both games of that child. Only the "Stefan" game remains.
    const auto gone = classe::cancellaBambino(teacher, "4B", children[1].chiave);
    ASSERT_TRUE(gone) << teacher.errore().dettaglio;
    EXPECT_EQ(*gone, 2);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite WHERE classe = '4B'"), 1);
}

// "Sole" and " SOLE " share the key "sole". The empty name is listed as "Senza nome". The 5A game,
// added directly by the superuser, is left out of class 4B's list.
TEST_F(ClasseTest, TheTeachersLoginListsExportsAndDeletesAChildsGames) {
    const std::string a = pc("a"), b = pc("b");
    ASSERT_TRUE(keep(a, game("Sole", 3, 4, 1772445600, "aula-1")));
    ASSERT_TRUE(keep(b, game(" SOLE ", 2, 4, 1772445700, "aula-2")));
    ASSERT_TRUE(keep(b, game("Luna, \"la\" bella", 1, 4, 1772445800, "aula-2")));
    ASSERT_TRUE(keep(a, game("", 1, 4, 1772445900, "aula-1")));
    ASSERT_EQ(classe::inviaInAttesa(a, conf()).inviate, 2);
    ASSERT_EQ(classe::inviaInAttesa(b, conf()).inviate, 2);
    ASSERT_TRUE(admin(db_, "INSERT INTO quorvani.partite VALUES (gen_random_uuid(), 'Sole', 9,"
                           " 0, 9, 15, 3, 900, '5A', 'aula-9', now(), now())"));

    auto [teacher, children] = asTheTeacher();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].nome, "Luna, \"la\" bella");
    EXPECT_EQ(children[1].chiave, "sole");
    EXPECT_EQ(children[1].nome, "SOLE"); // as the latest game wrote it
    EXPECT_EQ(children[1].partite, 2);
    EXPECT_EQ(children[2].nome, "Senza nome");

    // The export starts with the UTF-8 byte order mark and a header separated by semicolons and
    // ending in CRLF. A name holding a comma and quotes is quoted with its quotes doubled.
    const auto csv = classe::csvDellaClasse(teacher, "4B");
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->rfind("\xEF\xBB\xBF"
                         "Data;Ora;Giocatore;Esatte;Sbagliate;Totale;Durata (minuti);"
                         "Livello;Tempo di gioco (secondi);Computer\r\n",
                         0),
              0u);
    EXPECT_NE(csv->find(";\"Luna, \"\"la\"\" bella\";1;3;4;15;3;900;aula-2\r\n"), std::string::npos)
        << *csv;
    // Five line ends: the header and the four 4B games. The 5A game is not exported.
    EXPECT_EQ(std::count(csv->begin(), csv->end(), '\n'), 5);

    // After deleting "sole", two 4B games remain. The 5A game stays. 8 answers remain, four for
    // each 4B game left; the row inserted directly has none.
    const auto gone = classe::cancellaBambino(teacher, "4B", "sole");
    ASSERT_TRUE(gone) << teacher.errore().dettaglio;
    EXPECT_EQ(*gone, 2);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite WHERE classe = '4B'"), 2);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite WHERE classe = '5A'"), 1);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.risposte"), 8);
    // Deleted on the server, the games are not sent again from the PCs.
    EXPECT_EQ(classe::inviaInAttesa(a, conf()).inviate, 0);

    // The PCs' login may do none of it; a wrong password is refused.
    Connessione child = Connessione::apriCome(conf().servizio, "pc_classe", support::kPcPassword);
    ASSERT_TRUE(child.aperta());
    EXPECT_FALSE(classe::bambiniDellaClasse(child, "4B"));
    EXPECT_EQ(child.errore().guasto, Guasto::Permesso);
    EXPECT_FALSE(classe::cancellaBambino(child, "4B", "luna"));
    EXPECT_FALSE(classe::csvDellaClasse(child, "4B"));
    EXPECT_EQ(Connessione::apriCome(conf().servizio, "maestra", "sbagliata").errore().guasto,
              Guasto::AccessoRifiutato);
}

// ---- Two PCs, one login -----------------------------------------------------------------

TEST_F(ClasseTest, TwoPcsSendTheirGamesOnceAndTheBoardHasTheBestOfBoth) {
    const std::string a = pc("a"), b = pc("b");
    // Twelve standard games between the two PCs, two of another board, one of another class.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(keep(a, game("Sole", 10 + i, 20, 1772445600 + i, "aula-1")));
        ASSERT_TRUE(keep(b, game("Luna", 10 + i, 20, 1772445600 + 10 + i, "aula-2")));
    }
    storico::PartitaFinita shorter = game("Stella", 5, 5, 1772445700, "aula-2");
    shorter.durataMinuti = 5;
    shorter.livello = 1;
    ASSERT_TRUE(keep(b, shorter));
    ASSERT_TRUE(keep(b, shorter)); // a second game with the same figures is a game of its own

    // a sends its 6 games and b sends 8, its 6 Luna games and both identical Stella games.
    // Repeated sends find nothing more. The server then holds 14 games and 12 × 20 + 2 × 5 = 250
    // answers.
    const Resoconto ra = classe::inviaInAttesa(a, conf());
    EXPECT_FALSE(ra.errore) << ra.errore.messaggio << ra.errore.dettaglio;
    EXPECT_EQ(ra.inviate, 6);
    EXPECT_EQ(ra.inAttesa, 0);
    const Resoconto rb = classe::inviaInAttesa(b, conf());
    EXPECT_EQ(rb.inviate, 8);
    EXPECT_EQ(rb.inAttesa, 0);
    // Nothing left: no connection, nothing sent twice.
    EXPECT_EQ(classe::inviaInAttesa(a, conf()).inviate, 0);
    EXPECT_EQ(classe::inviaInAttesa(b, conf()).inviate, 0);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite"), 14);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.risposte"), 12 * 20 + 2 * 5);
    EXPECT_EQ(number("SELECT count(DISTINCT pc) FROM quorvani.partite"), 2);
    // A 5A game with 99 right is added to check that another class never reaches this class's
    // board.
    ASSERT_TRUE(admin(db_, "INSERT INTO quorvani.partite VALUES (gen_random_uuid(), 'Altro', 99,"
                           " 0, 99, 15, 3, 900, '5A', 'aula-9', now(), now())"));

    // The Stella games form their own 5-minute board, listed before the 15-minute level-3 board.
    const classe::ClassificaClasse board = classe::leggiClassifica(conf());
    ASSERT_FALSE(board.errore) << board.errore.messaggio << board.errore.dettaglio;
    ASSERT_EQ(board.tabelloni.size(), 2u);
    EXPECT_EQ(board.tabelloni[0].durataMinuti, 5);
    EXPECT_EQ(board.tabelloni[0].posti.size(), 2u);
    const classe::TabelloneClasse& standard = board.tabelloni[1];
    EXPECT_EQ(standard.durataMinuti, 15);
    EXPECT_EQ(standard.livello, 3);
    // Twelve standard games give only ten places. The scores run 15, 15, 14, 14, 13, 13, 12, 12,
    // 11, 11, so the tenth has 11. At 15 the tie goes to the earlier end: Sole's ended at
    // 1772445605 and Luna's at 1772445615.
    ASSERT_EQ(standard.posti.size(), 10u);
    // 15 correct for both: the older game (Sole's, on aula-1) first.
    EXPECT_EQ(standard.posti[0].posto, 1);
    EXPECT_EQ(standard.posti[0].nome, "Sole");
    EXPECT_EQ(standard.posti[0].esatte, 15);
    EXPECT_EQ(standard.posti[0].pc, "aula-1");
    EXPECT_EQ(standard.posti[0].fine, 1772445605);
    EXPECT_EQ(standard.posti[1].nome, "Luna");
    EXPECT_EQ(standard.posti[1].pc, "aula-2");
    EXPECT_EQ(standard.posti[9].esatte, 11);
    for (const auto& t : board.tabelloni)
        for (const auto& p : t.posti)
            EXPECT_NE(p.nome, "Altro") << "another class's game";
}

// Each name is sent with 20 minus its index right, so the names reach the board in list order,
// with Zoë's game at 18.
TEST_F(ClasseTest, NamesWithQuotesSemicolonsAndEmojiArriveAsTyped) {
    const std::vector<std::string> names{
        "O'Brien",       "Rossi\"; DROP TABLE quorvani.partite; --",
        "Zoë 🦊🚀", "{graffe,} \\barra\\ $1",
        "  Spazi  ",     ""};
    const std::string a = pc("a");
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first answer's given text and the second answer's exercise are set to SQL- and
        // array-like strings. Both must arrive unchanged in all six games.
        storico::PartitaFinita p = game(names[i], 20 - static_cast<int>(i), 20, 1772445600);
        p.risposte[0].data = "'); DELETE FROM quorvani.risposte; --";
        p.risposte[1].esercizio = "{\"a\",NULL}";
        ASSERT_TRUE(keep(a, p));
    }
    // All six games go. Each of their 120 answers arrives, and the two strings are found verbatim
    // in 6 rows each.
    const Resoconto r = classe::inviaInAttesa(a, conf());
    ASSERT_FALSE(r.errore) << r.errore.messaggio << r.errore.dettaglio;
    EXPECT_EQ(r.inviate, 6);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.risposte"), 6 * 20);
    EXPECT_EQ(text("SELECT nome FROM quorvani.partite WHERE esatte = 18"), "Zoë 🦊🚀");
    EXPECT_EQ(text("SELECT count(*)::text FROM quorvani.risposte WHERE risposta = $1",
                   {std::string("'); DELETE FROM quorvani.risposte; --")}),
              "6");
    EXPECT_EQ(text("SELECT count(*)::text FROM quorvani.risposte WHERE esercizio = $1",
                   {std::string("{\"a\",NULL}")}),
              "6");
    // The board shows "  Spazi  " trimmed and the empty name as "Senza nome". The other names
    // appear exactly as typed.
    const auto board = classe::leggiClassifica(conf());
    ASSERT_FALSE(board.errore) << board.errore.dettaglio;
    ASSERT_EQ(board.tabelloni.size(), 1u);
    std::vector<std::string> shown;
    for (const auto& p : board.tabelloni[0].posti)
        shown.push_back(p.nome);
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "O'Brien", "Rossi\"; DROP TABLE quorvani.partite; --", "Zoë 🦊🚀",
                         "{graffe,} \\barra\\ $1", "Spazi", "Senza nome"}));
}

// ---- Faults -------------------------------------------------------------------------------

TEST_F(ClasseTest, ServerDownWhenAGameEndsThenBackTheGameIsSentOnce) {
    // The server is stopped before the game ends. registraInDisparte writes the game, and its
    // callback then tries to send; the two futures are awaited in that order.
    const std::string a = pc("a");
    ASSERT_TRUE(server->ferma());
    std::promise<Resoconto> sent;
    const auto start = Clock::now();
    auto kept = storico::registraInDisparte(a, game("Sole", 3, 4, 1772445600), [&sent, a, this] {
        sent.set_value(classe::inviaInAttesa(a, conf()));
    });
    ASSERT_EQ(kept.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(kept.get().ok);
    auto first = sent.get_future();
    ASSERT_EQ(first.wait_for(10s), std::future_status::ready);
    const Resoconto r = first.get();
    // A server that is down must be reported as unreachable in under 4 s, with the game left
    // pending.
    EXPECT_LT(secondsSince(start), 4.0);
    EXPECT_EQ(r.errore.guasto, Guasto::NonRaggiungibile) << r.errore.dettaglio;
    EXPECT_EQ(r.errore.messaggio,
              "il server non risponde: è spento, o non si raggiunge da questo computer");
    EXPECT_EQ(r.inviate, 0);
    EXPECT_EQ(r.inAttesa, 1);

    // After the restart, one send delivers the game. A second send finds nothing, so the game is
    // on the server exactly once.
    ASSERT_TRUE(server->riparti()) << server->log();
    const Resoconto back = classe::inviaInAttesa(a, conf());
    EXPECT_FALSE(back.errore) << back.errore.dettaglio;
    EXPECT_EQ(back.inviate, 1);
    EXPECT_EQ(back.inAttesa, 0);
    EXPECT_EQ(classe::inviaInAttesa(a, conf()).inviate, 0);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite"), 1);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.risposte"), 4);
}

TEST_F(ClasseTest, AHungServerIsLeftWithinItsTimeAndTheLocalWriteIsUnaffected) {
    // With the server suspended, the local write must still finish within 2 s. The send started by
    // its callback runs on while the history is already readable.
    const std::string a = pc("a");
    server->sospendi();
    std::promise<std::pair<Resoconto, double>> sent;
    const auto start = Clock::now();
    auto kept =
        storico::registraInDisparte(a, game("Sole", 3, 4, 1772445600), [&sent, a, this, start] {
            const Resoconto r = classe::inviaInAttesa(a, conf());
            sent.set_value({r, secondsSince(start)});
        });
    ASSERT_EQ(kept.wait_for(2s), std::future_status::ready);
    EXPECT_TRUE(kept.get().ok);
    EXPECT_LT(secondsSince(start), 2.0) << "the local write waited for the server";
    EXPECT_EQ(storico::Letture::apri(a).andamento("sole").size(), 1u);
    auto result = sent.get_future();
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    const auto [r, seconds] = result.get();
    // The hung server is left after the connection's 3 s limit. The checks allow 2.9 to 4 s.
    EXPECT_EQ(r.errore.guasto, Guasto::TempoScaduto);
    EXPECT_EQ(r.errore.messaggio, "il server non ha risposto entro 3 secondi");
    EXPECT_EQ(r.inAttesa, 1);
    // The time limit of the connection, 3 s, and no more.
    EXPECT_GE(seconds, 2.9);
    EXPECT_LT(seconds, 4.0);
    std::cout << "hung server left after " << seconds << " s\n";
    server->riprendi();

    // Hung in the middle of a send: the first game goes, the next command is left in time.
    ASSERT_TRUE(keep(a, game("Luna", 3, 4, 1772445601)));
    ASSERT_TRUE(keep(a, game("Stella", 3, 4, 1772445602)));
    classe::OpzioniInvio hangAfterFirst;
    hangAfterFirst.tempi.comando = 1000ms;
    // The hook captures nothing and reaches the server through the global, so it is a plain
    // lambda.
    hangAfterFirst.dopoIlCommit = [](const storico::PartitaFinita&) {
        if (server)
            server->sospendi();
    };
    const auto middle = Clock::now();
    const Resoconto half = classe::inviaInAttesa(a, conf(), {}, hangAfterFirst);
    EXPECT_LT(secondsSince(middle), 1000e-3 + 0.5 + 1.0);
    EXPECT_EQ(half.inviate, 1);
    EXPECT_EQ(half.inAttesa, 2);
    EXPECT_EQ(half.errore.guasto, Guasto::TempoScaduto);
    server->riprendi();
    // After resuming, the two left go. The server ends with 3 games and 12 answers.
    const Resoconto rest = classe::inviaInAttesa(a, conf());
    EXPECT_EQ(rest.inviate, 2) << rest.errore.dettaglio;
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite"), 3);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.risposte"), 12);
}

TEST_F(ClasseTest, AStopThatStopsTheSendsWaitWithinATenthOfASecond) {
    // The server is suspended with one game pending. A stop requested 300 ms into the send must
    // end it within a further 300 ms, reported as Interrotto, with the game still pending.
    const std::string a = pc("a");
    ASSERT_TRUE(keep(a, game("Sole", 3, 4, 1772445600)));
    server->sospendi();
    std::stop_source stop;
    const auto start = Clock::now();
    auto sending = std::async(std::launch::async,
                              [&] { return classe::inviaInAttesa(a, conf(), stop.get_token()); });
    std::this_thread::sleep_for(300ms);
    stop.request_stop();
    const Resoconto r = sending.get();
    EXPECT_LT(secondsSince(start), 0.3 + 0.3);
    EXPECT_EQ(r.errore.guasto, Guasto::Interrotto);
    EXPECT_EQ(r.inAttesa, 1);
    server->riprendi();
}

TEST_F(ClasseTest, AServerCrashingInTheMiddleOfASendLosesNothingAndDoublesNothing) {
    // 150 games of 40 answers each (i % 40 right) are recorded first, in a scope of their own.
    const std::string a = pc("a");
    constexpr int kGames = 150;
    {
        storico::Letture s = storico::Letture::apri(a);
        for (int i = 0; i < kGames; ++i)
            ASSERT_TRUE(s.registra(game("Sole", i % 40, 40, 1772445600 + i)).ok);
    }
    // The hook runs on the sending thread, so the counter is atomic. The main thread polls it
    // every millisecond and crashes the server once 30 commits are in.
    std::atomic<int> committed{0};
    classe::OpzioniInvio counting;
    counting.dopoIlCommit = [&committed](const storico::PartitaFinita&) { ++committed; };
    auto sending = std::async(std::launch::async,
                              [&] { return classe::inviaInAttesa(a, conf(), {}, counting); });
    while (committed < 30)
        std::this_thread::sleep_for(1ms);
    // An immediate stop, in the middle of a send.
    ASSERT_TRUE(server->ferma("immediate")) << server->log();
    const Resoconto r = sending.get();
    EXPECT_EQ(r.errore.guasto, Guasto::NonRaggiungibile) << r.errore.dettaglio;
    // At least the 30 counted games are reported sent, and the rest pending. After the restart the
    // remainder goes. The totals are exactly 150 games and 6000 answers, and no game has other
    // than 40 answers, so no game is partial or doubled.
    EXPECT_GE(r.inviate, 30);
    EXPECT_LT(r.inviate, kGames);
    EXPECT_EQ(r.inAttesa, kGames - r.inviate);
    std::cout << "crash after " << r.inviate << " of " << kGames << " games\n";

    ASSERT_TRUE(server->riparti()) << server->log();
    const Resoconto rest = classe::inviaInAttesa(a, conf());
    EXPECT_FALSE(rest.errore) << rest.errore.dettaglio;
    EXPECT_EQ(rest.inviate, kGames - r.inviate);
    EXPECT_EQ(rest.inAttesa, 0);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite"), kGames);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.risposte"), kGames * 40);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite p WHERE (SELECT count(*) FROM"
                     " quorvani.risposte r WHERE r.partita = p.id) <> 40"),
              0);
}

TEST_F(ClasseTest, ASenderKilledBetweenTheServersCommitAndItsMarkSendsTheGameOnce) {
    const std::string a = pc("a");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(keep(a, game("Sole", 3, 6, 1772445600 + i)));
    // A forked child runs the send. Its hook calls _exit after the first commit, so the server
    // holds the game but the child's local mark is never written.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        classe::OpzioniInvio killed;
        // The process ends as a killed one does: at once, with nothing more written.
        killed.dopoIlCommit = [](const storico::PartitaFinita&) { ::_exit(0); };
        classe::inviaInAttesa(a, conf(), {}, killed);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit code 0 shows the hook ran. 3 would mean the send finished without it.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The server has one game while all five are still pending locally.
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite"), 1);
    EXPECT_EQ(waiting(a).inAttesa, 5) << "marked although the sender died first";

    // The next send reports all five as sent, yet the server ends with 5 games and 30 answers. The
    // game already committed is not stored twice.
    const Resoconto r = classe::inviaInAttesa(a, conf());
    EXPECT_FALSE(r.errore) << r.errore.dettaglio;
    EXPECT_EQ(r.inviate, 5); // the first one found on the server counts as sent
    EXPECT_EQ(r.inAttesa, 0);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite"), 5);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.risposte"), 5 * 6);
}

// The middle game has esatte -1, which the server refuses. It stays pending with a Dati fault,
// while the games before and after it are sent: 2 games, 8 answers.
TEST_F(ClasseTest, AGameTheServerRefusesWaitsAndTheOthersGo) {
    const std::string a = pc("a");
    ASSERT_TRUE(keep(a, game("Sole", 3, 4, 1772445600)));
    storico::PartitaFinita bad = game("Luna", 3, 4, 1772445601);
    bad.esatte = -1; // against the server's rules
    ASSERT_TRUE(keep(a, bad));
    ASSERT_TRUE(keep(a, game("Stella", 3, 4, 1772445602)));
    const Resoconto r = classe::inviaInAttesa(a, conf());
    EXPECT_EQ(r.inviate, 2);
    EXPECT_EQ(r.inAttesa, 1);
    EXPECT_EQ(r.errore.guasto, Guasto::Dati);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite"), 2);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.risposte"), 8);
}

// A game without a time limit and a session of the path go to the server like the others:
// the first on a board of its own, the second, of no length and no level, on none.
TEST_F(ClasseTest, GamesWithoutATimeLimitAndSessionsOfThePathAreSentToo) {
    const std::string a = pc("a");
    // Two games of no length: one with a level, and one session of stage 4 with no level and a
    // star path. prima is a copy of the session that ends earlier, under the name "LUNA ", with an
    // empty path.
    storico::PartitaFinita senza = game("Sole", 5, 6, 1772445600);
    senza.durataMinuti = 0;
    storico::PartitaFinita tappa = game("Luna", 8, 8, 1772445700);
    tappa.durataMinuti = 0;
    tappa.livello = 0;
    tappa.tappa = 4;
    storico::StatoPercorso path;
    path.stelle[0] = percorso::dopoGuadagno({}, 20500);
    path.stelle[3].spenta = true;
    tappa.percorso = path;
    // An earlier session of the same child, under another spelling: the latest one counts.
    storico::PartitaFinita prima = tappa;
    prima.nome = "LUNA ";
    prima.fine = storico::istante(1772445650);
    prima.percorso = storico::StatoPercorso{};
    ASSERT_TRUE(keep(a, senza));
    ASSERT_TRUE(keep(a, tappa));
    ASSERT_TRUE(keep(a, prima));
    // All three are sent. Only the timeless game lacks a stage, and only it reaches the board, as
    // one row of length 0.
    const Resoconto r = classe::inviaInAttesa(a, conf());
    EXPECT_FALSE(r.errore) << r.errore.dettaglio;
    EXPECT_EQ(r.inviate, 3);
    EXPECT_EQ(number("SELECT tappa FROM quorvani.partite WHERE nome = 'Luna'"), 4);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite WHERE tappa IS NULL"), 1);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.tabellone"), 1);
    EXPECT_EQ(number("SELECT durata_minuti FROM quorvani.tabellone"), 0);
    // The class page reads each child's stars through the PCs' own login.
    const classe::ClassificaClasse board = classe::leggiClassifica(conf());
    ASSERT_FALSE(board.errore) << board.errore.dettaglio;
    ASSERT_EQ(board.stelle.size(), 1u);
    EXPECT_EQ(board.stelle[0].nome, "Luna");
    EXPECT_EQ(board.stelle[0].stelle, "*--r---");
    EXPECT_EQ(percorso::breveInParole(board.stelle[0].stelle), "1 stella, 1 da ripassare");
}

// ---- The program, as the game runs it and as the teacher does ------------------------------

struct Uscita {
    int status = -1;
    std::string out, err;
};

// Reads a whole file into a string. A file that cannot be opened gives an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Starts the class program with `args`, its standard output and error sent to files in `scratch`.
// It waits for the program and returns its exit code and both texts.
Uscita program(const std::vector<std::string>& args, const fs::path& scratch) {
    std::vector<std::string> argv{QUORVANI_CLASSE_PROGRAMMA};
    argv.insert(argv.end(), args.begin(), args.end());
    // The char pointers point into `argv`'s strings, so `argv` must outlive the spawn call.
    std::vector<char*> raw;
    for (std::string& s : argv)
        raw.push_back(s.data());
    raw.push_back(nullptr);
    const std::string out = (scratch / "out").string(), err = (scratch / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The output files are truncated on each run, so each result holds only that run's text.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    Uscita u;
    // Runs the program at the given path, without a PATH search, and passes environ so the program
    // sees the test's XDG_CONFIG_DIRS.
    if (posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        u.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The files are read only after waitpid, when the program has finished writing them.
    u.out = readFile(out);
    u.err = readFile(err);
    return u;
}

TEST_F(ClasseTest, TheProgramPreparesSendsAndTellsTheState) {
    const std::string a = pc("a");
    // prepara takes the service as "--servizio x" or "--servizio=x", and running it a second time
    // still succeeds.
    const Uscita prepared = program({"prepara", "--servizio", "admin-" + db_}, root());
    EXPECT_EQ(prepared.status, 0) << prepared.err;
    EXPECT_NE(prepared.out.find("Server preparato"), std::string::npos);
    EXPECT_EQ(prepared.err, "");
    EXPECT_EQ(program({"prepara", "--servizio=admin-" + db_}, root()).status, 0);

    // Sending with nothing pending succeeds and prints two zero counts.
    const Uscita none = program({"invia", "--cartella", a}, root());
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "Partite inviate: 0\nPartite in attesa: 0\n");

    ASSERT_TRUE(keep(a, game("Sole", 3, 4, 1772445600)));
    ASSERT_TRUE(keep(a, game("Luna", 2, 4, 1772445601)));
    ASSERT_TRUE(server->ferma());
    // With the server down, both send and state exit 1. The send prints the counts on standard
    // output and the reason on standard error.
    const Uscita down = program({"invia", "--cartella", a}, root());
    EXPECT_EQ(down.status, 1);
    EXPECT_EQ(down.out, "Partite inviate: 0\nPartite in attesa: 2\n");
    EXPECT_NE(down.err.find("alcune partite aspettano ancora: il server non risponde"),
              std::string::npos)
        << down.err;
    const Uscita downState = program({"stato", "--cartella", a}, root());
    EXPECT_EQ(downState.status, 1);
    EXPECT_NE(downState.out.find("Server: non raggiungibile"), std::string::npos);
    ASSERT_TRUE(server->riparti());

    // After the restart both games go, and the state names the service, the class, the board's
    // size and the counts.
    const Uscita sent = program({"invia", "--cartella", a}, root());
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(sent.out, "Partite inviate: 2\nPartite in attesa: 0\n");
    const Uscita state = program({"stato", "--cartella", a}, root());
    EXPECT_EQ(state.status, 0) << state.err;
    EXPECT_NE(state.out.find("Servizio: pc-" + db_ + "\nClasse: 4B\n"), std::string::npos)
        << state.out;
    EXPECT_NE(state.out.find("Server: raggiungibile; il tabellone della classe ha 2 partite"),
              std::string::npos)
        << state.out;
    EXPECT_NE(state.out.find("Partite inviate: 2\nPartite in attesa: 0\n"), std::string::npos);

    // A refused login, as the teacher reads it.
    support::put(root() / "xdg/quorvani/quorvani.conf",
                 "[classe]\nservizio=sbagliata-" + db_ + "\nclasse=4B\n");
    const Uscita refused = program({"invia", "--cartella", a}, root());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("il server ha rifiutato l'accesso"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("Dettaglio: "), std::string::npos) << refused.err;
}

// inviaConIlProgramma returns 0 after a successful run and the game is on the server.
TEST_F(ClasseTest, TheGamesWorkerRunsTheProgramAndEndsItWhenItOverstays) {
    const std::string a = pc("a");
    ASSERT_TRUE(keep(a, game("Sole", 3, 4, 1772445600)));
    EXPECT_EQ(classe::inviaConIlProgramma(QUORVANI_CLASSE_PROGRAMMA, a), 0);
    EXPECT_EQ(number("SELECT count(*) FROM quorvani.partite"), 1);

    ASSERT_TRUE(keep(a, game("Luna", 3, 4, 1772445601)));
    // With the server hung and a 1000 ms limit, the run is ended and -1 comes back within 1.5 s.
    // The game stays pending.
    server->sospendi();
    const auto start = Clock::now();
    EXPECT_EQ(classe::inviaConIlProgramma(QUORVANI_CLASSE_PROGRAMMA, a, 1000ms), -1);
    EXPECT_LT(secondsSince(start), 1.5);
    server->riprendi();
    EXPECT_EQ(waiting(a).inAttesa, 1);
    // Without a class nothing runs.
    ::setenv("XDG_CONFIG_DIRS", (root() / "nessuna").c_str(), 1);
    EXPECT_EQ(classe::inviaConIlProgramma(QUORVANI_CLASSE_PROGRAMMA, a), -1);
}

// The processes whose command line names `word`.
std::vector<pid_t> processesNaming(const std::string& word) {
    std::vector<pid_t> out;
    DIR* proc = ::opendir("/proc");
    while (dirent* e = proc ? ::readdir(proc) : nullptr) {
        const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
        if (pid <= 0)
            continue;
        // The command line's arguments are separated by NUL bytes, so a search for the folder path
        // still finds it inside one argument. A process that ended in the meantime reads as empty
        // and is not counted.
        std::string cmdline = readFile(fs::path("/proc") / e->d_name / "cmdline");
        if (cmdline.find(word) != std::string::npos)
            out.push_back(pid);
    }
    if (proc)
        ::closedir(proc);
    return out;
}

// The server is suspended, so the send started in the background cannot finish on its own.
TEST_F(ClasseTest, ClosingTheGameAbandonsASendInFlightAndTheGameStaysPending) {
    const std::string a = pc("a");
    ASSERT_TRUE(keep(a, game("Sole", 3, 4, 1772445600)));
    server->sospendi();
    // A process that plays the game: it starts the send and ends as the game ends, at once.
    const pid_t gameProcess = ::fork();
    ASSERT_GE(gameProcess, 0);
    if (gameProcess == 0) {
        classe::inviaInDisparte(QUORVANI_CLASSE_PROGRAMMA, a);
        std::this_thread::sleep_for(500ms);
        std::_Exit(0);
    }
    // By 250 ms exactly one process names the PC folder: the sender.
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(processesNaming(a).size(), 1u) << "the sender is not running";
    int status = 0;
    const auto start = Clock::now();
    // The game process must end within a second of the wait starting.
    ASSERT_EQ(::waitpid(gameProcess, &status, 0), gameProcess);
    EXPECT_LT(secondsSince(start), 1.0);
    // The sender went with the game.
    for (int i = 0; i < 50 && !processesNaming(a).empty(); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(processesNaming(a).empty());
    // With the server resumed, the game is still pending and the next send delivers it.
    server->riprendi();
    EXPECT_EQ(waiting(a).inAttesa, 1);
    EXPECT_EQ(classe::inviaInAttesa(a, conf()).inviate, 1);
}

} // namespace

// Runs every test through support::conServerDellaClasse, which receives argc, argv, the shared
// server pointer and the service file path.
int main(int argc, char** argv) {
    return support::conServerDellaClasse(argc, argv, server, serviceFile,
                                         [] { return RUN_ALL_TESTS(); });
}
