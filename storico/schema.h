// The tables of the history with their numbered upgrades (a file of any older version is
// brought up to kVersioneSchema when opened), and the indexes and sums the progress window
// reads by. Private to the storico library.
#pragma once

#include <sqlite3.h>
#include <string>

namespace storico::schema {

// "Quor" (PRAGMA application_id): marks the file as this program's, so that another
// program's database is told apart.
inline constexpr int kApplicationId = 0x51756F72;

// Registers on `db` the SQL functions the upgrades fill old rows by: quorvani_chiave(nome)
// is chiave(), quorvani_tipi(esercizio) is tipiEsercizio() and quorvani_id() is nuovoId(),
// so that old and new rows follow the same rules.
void registraFunzioni(sqlite3* db);

// How an upgrade went.
struct Aggiornamento {
    int rc = SQLITE_OK;   // SQLITE_OK, or the code of the step that failed
    bool tabelle = false; // the failing step changed the tables (else it read or marked
                          // the version)
};

// Inside a write transaction of the caller's: reads the version of the file again
// (another game may have upgraded it meanwhile), runs every upgrade after it and marks
// the file as this program's, of version kVersioneSchema.
Aggiornamento aggiorna(sqlite3* db);

// True when the file holds the sums the progress window reads (the answers per kind of each
// game, the games of each player) with the triggers that keep them.
bool riassuntiPresenti(sqlite3* db);

// Makes, once, the indexes that cover the progress window's queries and the sums with their
// triggers, filled from the rows already kept; true when the sums are there.
bool preparaLetture(sqlite3* db);

// The columns of the sums per kind, in the order of kTipi: "r0, e0, r1, e1, ...", each name
// followed by `dopo`.
std::string colonneQuote(const char* dopo = "");

// For each kind, in the same order: `prefisso`(the kind's bit is in `tipi`) and
// `prefisso`(the kind's bit is in `tipi` AND `esatta`), comma-separated.
std::string sommeQuote(const char* prefisso, const char* tipi, const char* esatta);

} // namespace storico::schema
