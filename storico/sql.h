// The pieces of SQLite the history is written with: the connection that closes itself, a
// prepared query that is finalised however its scope ends, a transaction that is rolled back
// unless it was committed, and the reasons of a failure in words a child's parent can follow.
// Private to the storico library.
#pragma once

#include "storico/connessione.h"

#include <sqlite3.h>
#include <string>
#include <string_view>

namespace storico::sql {

// A writer waits this long for another game's write on the same file.
inline constexpr int kAttesaMs = 5000;
// A deletion waits this long for a reader to finish before it empties the log: the teacher
// waits for it.
inline constexpr int kAttesaLogMs = 1000;

// Copies the log back into the file and empties it, waiting a little for readers that are
// in the middle of a read; SQLITE_OK, SQLITE_BUSY when one still was, or an error code.
int svuotaLog(sqlite3* db);

// The cause of a failed SQLite call on `db` (which may be null), in Italian.
std::string motivo(sqlite3* db, int rc);

// True for a code that says the file is damaged or no database.
bool danno(int rc);

// What a read gives to errore(): "" when the query ran to its end, else its cause.
std::string dopoLettura(sqlite3* db, int rc);

// Runs `sql`, statements without parameters or rows; the SQLite result code.
int esegui(sqlite3* db, const char* sql);

// A prepared statement with its parameters bound; finalised when it goes.
class Query {
  public:
    // Prepares `sql` on `db` and binds `valori` to its parameters 1, 2, ... in order.
    template <typename... Valori>
    Query(sqlite3* db, std::string_view sql, const Valori&... valori) {
        prepara(db, sql);
        int i = 0;
        (bind(++i, valori), ...);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query();

    // SQLITE_OK, or the first code that failed: preparing, binding or stepping.
    int errore() const { return rc_; }

    Query& bind(int i, int v) { return bind(i, static_cast<long long>(v)); }
    Query& bind(int i, long long v);
    Query& bind(int i, double v);
    Query& bind(int i, std::string_view v);

    // SQLITE_ROW, SQLITE_DONE or the error code (also after a failed prepare or bind).
    int step();
    // Steps to the end: SQLITE_DONE or an error code.
    int run();
    // Hands every row to `riga` (called with the query, to read the columns); SQLITE_DONE
    // or an error code.
    template <typename Riga> int perOgniRiga(Riga&& riga) {
        int rc;
        while ((rc = step()) == SQLITE_ROW)
            riga(static_cast<const Query&>(*this));
        return rc;
    }
    // Makes the statement ready to run again, with no parameter bound.
    void reset();

    long long intero(int col) const;
    double reale(int col) const;
    std::string testo(int col) const;
    // True when the column holds NULL.
    bool nullo(int col) const;

  private:
    void prepara(sqlite3* db, std::string_view sql);
    void keep(int rc) {
        if (rc_ == SQLITE_OK && rc != SQLITE_OK)
            rc_ = rc;
    }

    sqlite3_stmt* st_ = nullptr;
    int rc_ = SQLITE_OK;
};

// One write transaction (BEGIN IMMEDIATE, so that two writers queue at its start and not at
// its end): it is committed by conferma() and rolled back however else its scope ends.
class Transazione {
  public:
    explicit Transazione(sqlite3* db);
    Transazione(const Transazione&) = delete;
    Transazione& operator=(const Transazione&) = delete;
    ~Transazione();

    // The code of BEGIN: SQLITE_OK when the transaction is open.
    int iniziata() const { return begun_; }
    // Commits; the code of COMMIT. After a failed commit the scope's end rolls back.
    int conferma();

  private:
    sqlite3* db_;
    int begun_;
    bool committed_ = false;
};

} // namespace storico::sql
