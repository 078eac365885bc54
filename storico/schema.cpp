#include "storico/schema.h"

#include "storico/sql.h"
#include "storico/storico.h"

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
    const std::string k = chiave(textOf(argv[0]));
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

// Upgrade v (from 0) brings a file of version v to version v + 1. Each entry is one
// version's whole change, so that versions made on two lines of work are put in order by
// placing their entries.
constexpr const char* kMigrazioni[] = {kVersione1, kVersione2, kVersione3, kVersioneId};
static_assert(std::size(kMigrazioni) == kVersioneSchema);

} // namespace

void registraFunzioni(sqlite3* db) {
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function(db, "quorvani_chiave", 1, kFlags, nullptr, sqlChiave, nullptr, nullptr);
    sqlite3_create_function(db, "quorvani_tipi", 1, kFlags, nullptr, sqlTipi, nullptr, nullptr);
    // A new value at each call: not deterministic.
    sqlite3_create_function(db, "quorvani_id", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, sqlId,
                            nullptr, nullptr);
}

Esito aggiorna(sqlite3* db) {
    long long version = 0;
    {
        sql::Query q(db, "SELECT user_version FROM pragma_user_version");
        const int rc = q.step();
        if (rc != SQLITE_ROW)
            return {rc, false};
        version = q.integer(0);
    }
    for (long long v = version; v < kVersioneSchema; ++v)
        if (const int rc = sql::esegui(db, kMigrazioni[v]); rc != SQLITE_OK)
            return {rc, true};
    const std::string pragmas = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                "; PRAGMA user_version=" + std::to_string(kVersioneSchema) + ";";
    return {sql::esegui(db, pragmas.c_str()), false};
}

} // namespace storico::schema
