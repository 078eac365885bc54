// The class's games on a PostgreSQL server: its tables and roles (prepara), the games of a
// PC's history sent there (inviaInAttesa), and the class board read back (leggiClassifica).
// The local history stays the record of every game; the server gets a copy of each, once.
//
// Every command has its identifiers written here and takes its values as parameters only.
#pragma once

#include "classe/configurazione.h"
#include "classe/connessione.h"
#include "storico/invii.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace classe {

// The group roles prepara() makes; logins are made members of one of them.
inline constexpr std::string_view kRuoloGioco = "quorvani_gioco";
inline constexpr std::string_view kRuoloInsegnante = "quorvani_insegnante";

// Makes on the server, in one transaction, what the class needs: the schema quorvani, its
// tables partite and risposte, the board view tabellone and the group roles quorvani_gioco
// (adds games and reads the board, nothing else) and quorvani_insegnante (reads everything
// and deletes games). What is already there is kept: running it twice is no error. Needs a
// login that may make roles and schemas (the database's owner with CREATEROLE, or postgres).
Errore prepara(Connessione& server);

// How a round of sending went.
struct Resoconto {
    int inviate = 0;  // games the server committed in this round, or found it already had
    int inAttesa = 0; // games of the history the server still does not have
    Errore errore;    // why some still wait, when they do
    std::chrono::microseconds peggiore{0}; // the longest send of one game, from BEGIN to COMMIT
};

// What inviaInAttesa may be told beyond the class.
struct OpzioniInvio {
    Tempi tempi;
    // Called once the server has committed a game, before the history marks it as sent: a
    // program ended here leaves the game on the server and pending in the history, to be
    // sent again and found there.
    std::function<void(const storico::PartitaFinita&)> dopoIlCommit;
};

// Sends to the class server every game of the history in the folder `cartella` that it has
// not committed yet, oldest first, each game with its answers in one transaction, and marks
// each in the history once the server has committed it. A game the server already holds
// is not added again (INSERT ... ON CONFLICT DO NOTHING) and counts as sent. Connects only
// when a game waits; stops at the first failure of the server, and passes over a game whose
// data the server refuses, which keeps waiting. Nothing waits longer than its time.
Resoconto inviaInAttesa(const std::string& cartella, const Configurazione& configurazione,
                        std::stop_token stop = {}, const OpzioniInvio& opzioni = {});

// Sends one game with its answers in one transaction as the class `nomeClasse`; true once the
// server has committed it (or already had it), false with server.errore() set.
bool inviaPartita(Connessione& server, const storico::PartitaFinita& partita,
                  const std::string& nomeClasse);

// One place of the class board.
struct Posto {
    int posto = 0; // 1 for the best
    std::string nome;
    int esatte = 0;
    int errate = 0;
    std::int64_t fine = 0; // when the game ended, seconds since 1970 UTC
    std::string pc;        // the computer it was played on
};

// One board of the class: a length and level, its best games first.
struct TabelloneClasse {
    int durataMinuti = 0;
    int livello = 0;
    std::vector<Posto> posti;
};

// A child's stars of the path, as their latest session left them.
struct StelleBambino {
    std::string nome;   // as the latest session wrote it
    std::string stelle; // in brief (percorso::inBreve)
};

// The class board as the server has it.
struct ClassificaClasse {
    Errore errore;                          // set when it could not be read
    std::vector<TabelloneClasse> tabelloni; // shortest and lowest first
    std::vector<StelleBambino> stelle;      // the children with a session of the path, by key
};

// The best games of the class of `configurazione` on every PC, for each length and level
// that has been played, read through the view the game's login may read.
ClassificaClasse leggiClassifica(const Configurazione& configurazione, std::stop_token stop = {},
                                 const Tempi& tempi = {});

// The board of the class `nomeClasse` over an open connection.
ClassificaClasse leggiClassifica(Connessione& server, const std::string& nomeClasse);

// ---- The teacher's side, through the teacher's login ----------------------------------------

// A child of the class as the server has its games: the names that differ only by capitals
// and blanks at the ends are one child.
struct Bambino {
    std::string chiave; // what names the child to cancellaBambino()
    std::string nome;   // the name of the latest game, trimmed; "Senza nome" for none
    int partite = 0;
};

// The children of the class `nomeClasse`, by name; nothing with server.errore() set.
std::optional<std::vector<Bambino>> bambiniDellaClasse(Connessione& server,
                                                       const std::string& nomeClasse);

// Deletes every game of the child `chiave` of the class, with its answers; how many games
// went, or nothing with server.errore() set.
std::optional<long long> cancellaBambino(Connessione& server, const std::string& nomeClasse,
                                         const std::string& chiave);

// The games of the class as CSV text, as the progress window exports a child's (UTF-8, a
// header row, CR LF line ends), with the PC of each game; nothing with server.errore() set.
std::optional<std::string> csvDellaClasse(Connessione& server, const std::string& nomeClasse);

} // namespace classe
