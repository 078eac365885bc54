#include "storico/sql.h"

#include "cartella/errori.h"
#include "testo/numeri.h"

#include <cerrno>
#include <sys/statvfs.h>
#include <utility>

namespace storico::sql {

int svuotaLog(sqlite3* db) {
    sqlite3_busy_timeout(db, kAttesaLogMs);
    const int rc =
        sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db, kAttesaMs);
    return rc;
}

Connessione::Connessione(Connessione&& o) noexcept
    : tracce(std::exchange(o.tracce, false)), db_(std::move(o.db_)) {}

Connessione& Connessione::operator=(Connessione&& o) noexcept {
    if (this != &o) {
        chiudi();
        tracce = std::exchange(o.tracce, false);
        db_ = std::move(o.db_);
    }
    return *this;
}

void Connessione::Chiusura::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void Connessione::chiudi() {
    // The last connection to close empties the log by itself; this one may not be the last.
    if (db_ && tracce)
        svuotaLog(db_.get());
    tracce = false;
    db_.reset();
}

std::string motivo(sqlite3* db, int rc) {
    const int err = db ? sqlite3_system_errno(db) : 0;
    if ((rc & 0xFF) == SQLITE_FULL)
        return cartella::motivo(ENOSPC);
    if (err == ENOSPC || err == EDQUOT || err == EROFS)
        return cartella::motivo(err);
    // SQLite opens a file it may not write for reading only, and says only that.
    if ((rc & 0xFF) == SQLITE_READONLY && db) {
        struct statvfs fs {};
        if (const char* file = sqlite3_db_filename(db, "main");
            file && *file && ::statvfs(file, &fs) == 0 && (fs.f_flag & ST_RDONLY))
            return cartella::motivo(EROFS);
    }
    switch (rc & 0xFF) {
    case SQLITE_READONLY:
        return "il file non si può scrivere";
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "permesso negato";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "il file è occupato da un altro gioco";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "il file è danneggiato";
    case SQLITE_CANTOPEN:
        return err == EACCES ? cartella::motivo(err) : "il file non si può aprire";
    case SQLITE_IOERR:
        // The system's own reason where it left one: on a network disk more than the disk
        // itself can fail.
        return err != 0 && cartella::paroleDi(err) ? cartella::motivo(err) : cartella::motivo(EIO);
    case SQLITE_NOMEM:
        return cartella::motivo(ENOMEM);
    case SQLITE_INTERRUPT:
        return cartella::motivo(EINTR);
    case SQLITE_NOLFS:
    case SQLITE_TOOBIG:
        return cartella::motivo(EFBIG);
    case SQLITE_PROTOCOL:
        return cartella::motivo(ENOLCK);
    default:
        // SQLite's own text is English: the code goes along for whoever looks into it.
        return "errore imprevisto del database (codice " + testo::numero(rc) + ")";
    }
}

bool danno(int rc) {
    return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB;
}

std::string dopoLettura(sqlite3* db, int rc) {
    return rc == SQLITE_DONE ? std::string() : motivo(db, rc);
}

int esegui(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

void Query::prepara(sqlite3* db, std::string_view sql) {
    rc_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st_, nullptr);
}

Query::~Query() {
    sqlite3_finalize(st_);
}

Query& Query::bind(int i, long long v) {
    keep(sqlite3_bind_int64(st_, i, v));
    return *this;
}

Query& Query::bind(int i, double v) {
    keep(sqlite3_bind_double(st_, i, v));
    return *this;
}

Query& Query::bind(int i, std::string_view v) {
    keep(sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
}

int Query::step() {
    if (rc_ != SQLITE_OK)
        return rc_;
    const int rc = sqlite3_step(st_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        rc_ = rc;
    return rc;
}

int Query::run() {
    int rc;
    while ((rc = step()) == SQLITE_ROW) {
    }
    return rc;
}

void Query::reset() {
    // A statement that could not be prepared has nothing to reset, and keeps its error.
    if (st_ == nullptr)
        return;
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
}

bool Query::nullo(int col) const {
    return sqlite3_column_type(st_, col) == SQLITE_NULL;
}

long long Query::intero(int col) const {
    return sqlite3_column_int64(st_, col);
}

double Query::reale(int col) const {
    return sqlite3_column_double(st_, col);
}

std::string Query::testo(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, col)))
             : std::string();
}

Transazione::Transazione(sqlite3* db) : db_(db), begun_(esegui(db, "BEGIN IMMEDIATE")) {}

Transazione::~Transazione() {
    // SQLite may have rolled back by itself (after an I/O error or a full disk); a second
    // ROLLBACK would only fail.
    if (begun_ == SQLITE_OK && !committed_ && !sqlite3_get_autocommit(db_))
        esegui(db_, "ROLLBACK");
}

int Transazione::conferma() {
    const int rc = esegui(db_, "COMMIT");
    committed_ = rc == SQLITE_OK;
    return rc;
}

} // namespace storico::sql
