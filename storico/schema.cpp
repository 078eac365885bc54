#include "storico/schema.h"

#include "storico/righe.h"
#include "storico/sql.h"
#include "storico/storico.h"
#include "testo/nome.h"
#include "testo/numeri.h"

#include <iterator>
#include <string>
#include <string_view>

namespace storico::schema {

namespace {

std::string_view textOf(sqlite3_value* value) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(value)))
             : std::string_view();
}

void sqlChiave(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const std::string k = testo::chiave(textOf(argv[0]));
    sqlite3_result_text(ctx, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
}

void sqlTipi(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_int(ctx, static_cast<int>(tipiEsercizio(textOf(argv[0]))));
}

void sqlId(sqlite3_context* ctx, int, sqlite3_value**) {
    const std::string id = nuovoId();
    sqlite3_result_text(ctx, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
}

// The tables as the first version made them.
constexpr const char* kVersione1 = R"sql(
CREATE TABLE partite(
  id INTEGER PRIMARY KEY,
  fine_utc INTEGER NOT NULL,
  fine_locale TEXT NOT NULL,
  nome TEXT NOT NULL,
  esatte INTEGER NOT NULL,
  errate INTEGER NOT NULL,
  totale INTEGER NOT NULL,
  durata_minuti INTEGER NOT NULL,
  livello INTEGER NOT NULL,
  secondi REAL NOT NULL);
CREATE TABLE risposte(
  id INTEGER PRIMARY KEY,
  partita INTEGER NOT NULL REFERENCES partite(id) ON DELETE CASCADE,
  esercizio TEXT NOT NULL,
  valore INTEGER NOT NULL,
  data TEXT NOT NULL,
  esatta INTEGER NOT NULL,
  secondi REAL NOT NULL);
CREATE INDEX risposte_partita ON risposte(partita);
)sql";

// The second version keeps the grouping key of the name and the kinds of each exercise
// beside the rows, so that the window's queries follow indexes instead of reading every
// answer and name.
constexpr const char* kVersione2 = R"sql(
ALTER TABLE partite ADD COLUMN chiave TEXT NOT NULL DEFAULT '';
UPDATE partite SET chiave = quorvani_chiave(nome);
CREATE INDEX partite_chiave ON partite(chiave, fine_utc);
CREATE INDEX partite_classifica ON partite(durata_minuti, livello, esatte DESC, errate, fine_utc);
ALTER TABLE risposte ADD COLUMN tipi INTEGER NOT NULL DEFAULT 0;
UPDATE risposte SET tipi = quorvani_tipi(esercizio);
)sql";

// The third version keeps with each wrong answer the kind of mistake that explains it, as its
// key (engine::chiave). A right answer has none, and the answers kept before have none
// either: the kind is told as the child answers, and old rows keep what they were.
constexpr const char* kVersione3 = R"sql(
ALTER TABLE risposte ADD COLUMN sbaglio TEXT;
)sql";

// The stable id of every game, made when it ends and the same on every server it is sent to
// (old games get theirs here), the computer that kept it, and which class servers have
// committed which game: a game is pending for a server until that server has it.
constexpr const char* kVersioneId = R"sql(
ALTER TABLE partite ADD COLUMN uuid TEXT;
UPDATE partite SET uuid = quorvani_id();
CREATE UNIQUE INDEX partite_uuid ON partite(uuid);
ALTER TABLE partite ADD COLUMN pc TEXT NOT NULL DEFAULT '';
CREATE TABLE inviate(
  partita INTEGER NOT NULL REFERENCES partite(id) ON DELETE CASCADE,
  servizio TEXT NOT NULL,
  PRIMARY KEY(partita, servizio)) WITHOUT ROWID;
)sql";

// The fifth version folds more capitals into a name's key (the Romanian Ș and Ț among them):
// the keys of the games kept before are made again by the same rule as a new game's. The
// players' sums follow by their trigger, where the file has them.
constexpr const char* kVersioneChiavi = R"sql(
UPDATE partite SET chiave = quorvani_chiave(nome) WHERE chiave IS NOT quorvani_chiave(nome);
)sql";

// The sixth version keeps with each answer the lines of working the child wrote before it,
// one a line of the text; NULL where the child wrote none, as for every answer kept before.
constexpr const char* kVersionePassaggi = R"sql(
ALTER TABLE risposte ADD COLUMN passaggi TEXT;
)sql";

// The seventh version keeps the path: the step of each of its sessions (NULL for the timed
// game), and each child's stars and the operations they slipped on, under the key of their
// name.
constexpr const char* kVersionePercorso = R"sql(
ALTER TABLE partite ADD COLUMN tappa INTEGER;
ALTER TABLE partite ADD COLUMN stelle TEXT;
CREATE TABLE stelle(
  chiave TEXT NOT NULL,
  tappa INTEGER NOT NULL,
  guadagnata INTEGER,
  ripassi INTEGER NOT NULL DEFAULT 0,
  ultimo_ripasso INTEGER,
  spenta INTEGER NOT NULL DEFAULT 0,
  finestra TEXT NOT NULL DEFAULT '',
  PRIMARY KEY(chiave, tappa)) WITHOUT ROWID;
CREATE TABLE fatti(
  chiave TEXT NOT NULL,
  operazione TEXT NOT NULL,
  giorni TEXT NOT NULL DEFAULT '',
  PRIMARY KEY(chiave, operazione));
)sql";

// Upgrade v (from 0) brings a file of version v to version v + 1. Each entry is one
// version's whole change, so that versions made on two lines of work are put in order by
// placing their entries.
constexpr const char* kMigrazioni[] = {kVersione1,       kVersione2,      kVersione3,
                                       kVersioneId,      kVersioneChiavi, kVersionePassaggi,
                                       kVersionePercorso};
static_assert(std::size(kMigrazioni) == kVersioneSchema);

// The tables of sums and the triggers that keep them: the answers per kind of each game, and
// the games of each player (so that the list of players is read in one row a player).
constexpr const char* kRiassunti = "('quote_partite', 'risposte_quote', 'giocatori_partite',"
                                   " 'partite_giocatori_piu', 'partite_giocatori_meno',"
                                   " 'partite_giocatori_sposta')";
constexpr int kQuantiRiassunti = 6;

constexpr const char* kGiocatoriSql = R"sql(
DROP TRIGGER IF EXISTS partite_giocatori_piu;
DROP TRIGGER IF EXISTS partite_giocatori_meno;
DROP TRIGGER IF EXISTS partite_giocatori_sposta;
DROP TABLE IF EXISTS giocatori_partite;
CREATE TABLE giocatori_partite(chiave TEXT PRIMARY KEY, partite INTEGER NOT NULL) WITHOUT ROWID;
INSERT INTO giocatori_partite(chiave, partite) SELECT chiave, count(*) FROM partite GROUP BY chiave;
CREATE TRIGGER partite_giocatori_piu AFTER INSERT ON partite BEGIN
  INSERT INTO giocatori_partite(chiave, partite) VALUES(NEW.chiave, 1)
    ON CONFLICT(chiave) DO UPDATE SET partite = partite + 1;
END;
CREATE TRIGGER partite_giocatori_meno AFTER DELETE ON partite BEGIN
  UPDATE giocatori_partite SET partite = partite - 1 WHERE chiave = OLD.chiave;
  DELETE FROM giocatori_partite WHERE chiave = OLD.chiave AND partite <= 0;
END;
CREATE TRIGGER partite_giocatori_sposta AFTER UPDATE OF chiave ON partite
  WHEN OLD.chiave IS NOT NEW.chiave BEGIN
  UPDATE giocatori_partite SET partite = partite - 1 WHERE chiave = OLD.chiave;
  DELETE FROM giocatori_partite WHERE chiave = OLD.chiave AND partite <= 0;
  INSERT INTO giocatori_partite(chiave, partite) VALUES(NEW.chiave, 1)
    ON CONFLICT(chiave) DO UPDATE SET partite = partite + 1;
END;
)sql";

constexpr const char* kIndiciDellaFinestra[] = {
    // A player's games day by day and board by board, in the order the charts add them up.
    "CREATE INDEX IF NOT EXISTS partite_giorni ON partite(chiave, substr(fine_locale, 1, 10),"
    " durata_minuti, livello, fine_utc, esatte, errate, secondi)",
    "CREATE INDEX IF NOT EXISTS risposte_tipi ON risposte(partita, tipi, esatta)",
};

// Makes the sums and their triggers, and adds up what is already kept, in one transaction so
// that nothing is written between the two; false when they are not there.
bool preparaRiassunti(sqlite3* db) {
    const auto present = [db] { return riassuntiPresenti(db); };
    if (present())
        return true;
    sql::Transazione t(db);
    if (t.iniziata() != SQLITE_OK)
        return false;
    if (present())
        return true;
    std::string columns;
    for (std::size_t i = 0; i < kTipi.size(); ++i)
        columns += ", r" + testo::numero(static_cast<long long>(i)) +
                   " INTEGER NOT NULL DEFAULT 0, e" + testo::numero(static_cast<long long>(i)) +
                   " INTEGER NOT NULL DEFAULT 0";
    std::string updates;
    for (std::size_t i = 0; i < kTipi.size(); ++i)
        for (const char* c : {"r", "e"}) {
            const std::string col = c + testo::numero(static_cast<long long>(i));
            updates +=
                std::string(updates.empty() ? "" : ", ") + col + " = " + col + " + excluded." + col;
        }
    const std::string sql =
        "DROP TRIGGER IF EXISTS risposte_quote; DROP TABLE IF EXISTS quote_partite;"
        " CREATE TABLE quote_partite(partita INTEGER PRIMARY KEY REFERENCES partite(id)"
        " ON DELETE CASCADE" +
        columns +
        ");"
        " INSERT INTO quote_partite(partita, " +
        colonneQuote() + ") SELECT partita, " + sommeQuote("total", "tipi", "esatta") +
        " FROM risposte GROUP BY partita;"
        " CREATE TRIGGER risposte_quote AFTER INSERT ON risposte BEGIN"
        " INSERT INTO quote_partite(partita, " +
        colonneQuote() + ") VALUES(NEW.partita, " + sommeQuote("", "NEW.tipi", "NEW.esatta") +
        ") ON CONFLICT(partita) DO UPDATE SET " + updates + "; END;";
    return sql::esegui(db, sql.c_str()) == SQLITE_OK &&
           sql::esegui(db, kGiocatoriSql) == SQLITE_OK && t.conferma() == SQLITE_OK;
}

} // namespace

// The answers of each game per kind of exercise, added up as they are written: a player's
// share per kind is read from one row a game, not from every answer. The trigger lives in the
// file, so every program that writes answers keeps the sums, whatever it knows of them; a
// game's row goes with the game.
std::string sommeQuote(const char* prefisso, const char* tipi, const char* esatta) {
    std::string out;
    for (std::size_t i = 0; i < kTipi.size(); ++i) {
        const std::string bit = testo::numero(1LL << i);
        out += std::string(i ? ", " : "") + prefisso + "(" + tipi + " & " + bit + " != 0), " +
               prefisso + "(" + tipi + " & " + bit + " != 0 AND " + esatta + ")";
    }
    return out;
}

std::string colonneQuote(const char* dopo) {
    std::string out;
    for (std::size_t i = 0; i < kTipi.size(); ++i)
        out += std::string(i ? ", " : "") + "r" + testo::numero(static_cast<long long>(i)) + dopo +
               ", e" + testo::numero(static_cast<long long>(i)) + dopo;
    return out;
}

bool riassuntiPresenti(sqlite3* db) {
    sql::Query q(db, std::string("SELECT count(*) FROM sqlite_schema WHERE name IN ") + kRiassunti);
    return q.step() == SQLITE_ROW && q.intero(0) == kQuantiRiassunti;
}

bool preparaLetture(sqlite3* db) {
    // Indexes that hold every column the progress window reads of a player's games and of
    // their answers, so that a player's pages are read from them alone, however long the
    // history; where they cannot be made (a read-only disk, a busy file) the same queries read
    // the tables.
    for (const char* index : kIndiciDellaFinestra)
        sql::esegui(db, index);
    return preparaRiassunti(db);
}

void registraFunzioni(sqlite3* db) {
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function(db, "quorvani_chiave", 1, kFlags, nullptr, sqlChiave, nullptr, nullptr);
    sqlite3_create_function(db, "quorvani_tipi", 1, kFlags, nullptr, sqlTipi, nullptr, nullptr);
    // A new value at each call: not deterministic.
    sqlite3_create_function(db, "quorvani_id", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, sqlId,
                            nullptr, nullptr);
}

Aggiornamento aggiorna(sqlite3* db) {
    long long version = 0;
    {
        sql::Query q(db, "SELECT user_version FROM pragma_user_version");
        const int rc = q.step();
        if (rc != SQLITE_ROW)
            return {rc, false};
        version = q.intero(0);
    }
    for (long long v = version; v < kVersioneSchema; ++v)
        if (const int rc = sql::esegui(db, kMigrazioni[v]); rc != SQLITE_OK)
            return {rc, true};
    const std::string pragmas = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                "; PRAGMA user_version=" + std::to_string(kVersioneSchema) + ";";
    return {sql::esegui(db, pragmas.c_str()), false};
}

} // namespace storico::schema
