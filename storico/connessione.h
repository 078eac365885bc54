// The history's connection to its SQLite file, owned: closed however its owner goes. Apart
// from the SQLite pieces (sql.h) so that the game's side of the history names no SQLite
// header.
#pragma once

#include <memory>

struct sqlite3;

namespace storico::sql {

// One open connection, closed when it goes. When `tracce` is set (a deletion's old bytes may
// still be in the log) it empties the log before it closes.
class Connessione {
  public:
    Connessione() = default;
    explicit Connessione(sqlite3* db) : db_(db) {}
    Connessione(Connessione&& o) noexcept;
    Connessione& operator=(Connessione&& o) noexcept;
    Connessione(const Connessione&) = delete;
    Connessione& operator=(const Connessione&) = delete;
    ~Connessione() { chiudi(); }

    sqlite3* get() const { return db_.get(); }
    explicit operator bool() const { return db_ != nullptr; }
    // Closes now; nothing when there is no connection.
    void chiudi();

    bool tracce = false;

  private:
    struct Chiusura {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Chiusura> db_;
};

} // namespace storico::sql
