// The tables of the history and their numbered upgrades: a file of any older version is
// brought up to kVersioneSchema when opened. Private to the storico library.
#pragma once

#include <sqlite3.h>

namespace storico::schema {

// "Quor" (PRAGMA application_id): marks the file as this program's, so that another
// program's database is told apart.
inline constexpr int kApplicationId = 0x51756F72;

// Registers on `db` the SQL functions the upgrades fill old rows by: quorvani_chiave(nome)
// is chiave(), quorvani_tipi(esercizio) is tipiEsercizio() and quorvani_id() is nuovoId(),
// so that old and new rows follow the same rules.
void registraFunzioni(sqlite3* db);

// How an upgrade went.
struct Esito {
    int rc = SQLITE_OK;   // SQLITE_OK, or the code of the step that failed
    bool tabelle = false; // the failing step changed the tables (else it read or marked
                          // the version)
};

// Inside a write transaction of the caller's: reads the version of the file again
// (another game may have upgraded it meanwhile), runs every upgrade after it and marks
// the file as this program's, of version kVersioneSchema.
Esito aggiorna(sqlite3* db);

} // namespace storico::schema
