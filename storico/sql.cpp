#include "storico/sql.h"

namespace storico::sql {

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
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
}

long long Query::integer(int col) const {
    return sqlite3_column_int64(st_, col);
}

double Query::real(int col) const {
    return sqlite3_column_double(st_, col);
}

std::string Query::text(int col) const {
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
