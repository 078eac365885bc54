// What the history keeps of a child's path: their seven stars and the operations they slipped
// on, beside the games. The game writes them with a game (`PartitaFinita::percorso` and
// `sviste`); the path reads them back before a session.
#pragma once

#include "percorso/stelle.h"

#include <array>
#include <string>
#include <vector>

struct sqlite3;

namespace storico {

// A child's path as a session leaves it.
struct StatoPercorso {
    std::array<percorso::StatoStella, percorso::kNumeroTappe> stelle{};
    std::vector<percorso::FattoSbagliato> fatti; // still open: learnt ones are dropped

    bool operator==(const StatoPercorso&) const = default;
};

namespace percorsi {

// The path of the child whose name has the key `chiave`: the stars never earned are empty,
// and so is the path of a child who has none. Returns an SQLite result code.
int leggi(sqlite3* db, const std::string& chiave, StatoPercorso& out);

// Writes `stato` as the path of `chiave`, in the caller's transaction, after applying the
// slips `sviste` (engine::Diagnosi::operazione) to its operations; an operation learnt is
// dropped. Returns SQLITE_DONE, or the code of the failure.
int scrivi(sqlite3* db, const std::string& chiave, StatoPercorso stato,
           const std::vector<std::string>& sviste);

} // namespace percorsi

} // namespace storico
