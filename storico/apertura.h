// Opening the history: the file checked (a database of this program, not of a newer version,
// not damaged), upgraded, told how to keep its log (SQLite's own journal on a network disk,
// where WAL's shared memory is not shared between computers), read only where the disk is;
// a damaged or foreign file moved aside under a dated name, never deleted.
#pragma once

#include "storico/connessione.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace storico {

// The statfs f_type of a network file system (NFS, SMB, CIFS, SMB2): there the history's
// log cannot be shared through memory as WAL needs, and SQLite's own journal is used instead.
bool discoDiRete(long tipo);

// How the file system of a folder is told: statfs's f_type, nothing when it cannot be read.
using TipoDelDisco = std::optional<long> (*)(const std::string& cartella);

// Replaces how the file system of the history's folder is told (tests give a network disk's
// type); nullptr puts back statfs.
void usaTipoDelDisco(TipoDelDisco leggi);

// The steps of the opening, private to the storico library.
namespace apertura {

enum class Prova { Buono, Danneggiato, Estraneo, Fallito };

// One try at opening the file: how it went and, when Buono, the connection.
struct Apertura {
    Prova esito = Prova::Fallito;
    sql::Connessione db;
    bool quote = false; // the answers per kind are kept added up per game
    std::string errore;
    ino_t inode = 0;
    dev_t device = 0;
};

// What stands at the history's path: the identity of the entry itself (a link is moved
// aside as itself), and whether it is, or a link leads to, a regular file.
struct Presenza {
    ino_t inode = 0;
    dev_t device = 0;
    bool file = false;
};

// What stands at `percorso`; nothing when nothing does. A link that loops or leads nowhere
// is no file: following it, SQLite would fail or make a file elsewhere.
std::optional<Presenza> guarda(const std::string& percorso);

// Opens the file at `percorso`, checks it and brings it up to this version; `immutable`
// reads a file on a read-only disk as one that cannot change.
Apertura prova(const std::string& percorso, bool immutable = false);

// Moves the file at `percorso` (and its journal files) aside under a dated name, unless
// another game has already done so (`trovato` tells which file was found wanting). The
// folder's lock keeps two games from both moving. False with `errore` set when it cannot.
bool mettiDaParte(const std::string& cartella, const std::string& percorso, const Apertura& trovato,
                  std::string& spostato, std::string& errore);

} // namespace apertura

} // namespace storico
