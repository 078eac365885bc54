// The history of the games: every game that ends through the leaving sequence, with all
// its answers, kept in one SQLite file "storico.sqlite" in the program's data folder,
// beside the record files. This is the side the game sees: the connection and the writing.
// The window "I miei progressi" reads the history through Letture (letture.h), the class
// server's sender through Coda (invii.h).
//
// Nothing here throws or stops the game: a file that cannot be had or written gives an
// Esito with the reason in Italian, and the rows already kept are never lost. A damaged
// file, or one another program made, is moved aside under a dated name (never deleted)
// and a new one is started.
//
// A Storico holds one connection and is used by one thread at a time (it may move between
// threads). Two Storico objects, in one process or in two, may write at once: each game is
// one transaction, and a writer waits for the other. registraInDisparte() writes a finished
// game on a thread of its own, so that the window's thread never waits for the disk.
#pragma once

#include "engine/diagnosi.h"
#include "game/standard.h"
#include "storico/connessione.h"
#include "storico/percorso.h"

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace storico {

inline constexpr std::string_view kNomeFile = "storico.sqlite";
// The version of the tables this program writes (PRAGMA user_version); older files are
// brought up to it when opened.
inline constexpr int kVersioneSchema = 7;

// ---- Writing a game ---------------------------------------------------------

// One judged answer.
struct Risposta {
    std::string esercizio; // the exercise as shown (Label2), UTF-8
    int valore = 0;        // its value, risultato
    std::string data;      // the answer as typed in txtAnswer
    bool esatta = false;
    double secondi = 0.0; // from the exercise appearing to the answer being judged
    // A wrong answer's kind of mistake (engine::diagnosi); none for a right answer. Initialised
    // here so that the five fields above still say all of a right answer.
    std::optional<engine::Sbaglio> sbaglio = {};
    // The lines of working the child wrote on la lavagna before answering, in order, each as
    // typed: the right ones and the wrong ones, not those it could not read or follow.
    std::vector<std::string> passaggi = {};
};

// A moment as the history keeps it.
struct Istante {
    std::int64_t utc = 0; // seconds since 1970-01-01 UTC
    std::string locale;   // the local time then, "YYYY-MM-DD HH:MM:SS"
};

// The moment `secondiUtc` (seconds since 1970 UTC) in the process's time zone.
Istante istante(std::int64_t secondiUtc);

// Now, in the process's time zone.
Istante adesso();

// One game that ended through the leaving sequence. The game core (sessione) fills
// `risposte` in memory as the game goes (a push_back per answer, no disk) and hands the whole
// game over at the end.
struct PartitaFinita {
    Istante fine;     // when it ended
    std::string nome; // the player's name exactly as typed (may be empty)
    int esatte = 0;   // correct answers
    int errate = 0;   // wrong answers
    int totale = 0;   // all answers
    int durataMinuti = game::kDurataStandard;
    int livello = game::kNumeroLivelloStandard; // 1..3
    double secondi = 0.0;                       // how long it really lasted
    std::vector<Risposta> risposte;
    // The game's stable id, a UUID: registra() makes one when it is empty. A class server
    // keeps the game under it, so that a game sent twice is kept once.
    std::string id = {};
    // The computer the game was kept on: registra() puts this one's name when it is empty.
    std::string pc = {};
    // A session of the path: its step (1 to 7), and the child's path as it leaves it. A
    // session has no length and no level (0 and 0): it is on no board.
    std::optional<int> tappa = {};
    std::optional<StatoPercorso> percorso = {};
    // A session of the path: the child's seven stars after it, in brief (percorso::inBreve),
    // as the class server gets them; registra() makes it from `percorso` when it is empty.
    std::string stelle = {};
    // The operations the diagnosis named as slips in this game, as it wrote them ("7x8"):
    // they come back in the child's path until learnt.
    std::vector<std::string> sviste = {};
};

// The outcome of a write; `errore` is Italian, for the player, and empty when ok.
struct Esito {
    bool ok = false;
    std::string errore;
    // Italian, for the player: what an ok write could not do yet, or "". Initialised here
    // so that {ok, errore} still says it all.
    std::string avviso = {};
};

// ---- What the window reads ----------------------------------------------------

// ---- The store ----------------------------------------------------------------

class Storico {
  public:
    // Opens (creating or upgrading it) the history in the folder `cartella`. A damaged or
    // foreign file is moved aside and a new one started. Never throws: check pronto().
    static Storico apri(const std::string& cartella);
    // apri() on the program's data folder, as cartella::trova() finds it.
    static Storico apri();

    // True when the history can be read and written.
    bool pronto() const { return static_cast<bool>(db_); }
    // Why the last operation failed (Italian), or "".
    const std::string& errore() const { return errore_; }
    // The path of the file, and of the file moved aside at opening ("" when none was).
    const std::string& file() const { return file_; }
    const std::string& messoDaParte() const { return messoDaParte_; }

    // Keeps one finished game and all its answers in one transaction: all or nothing.
    Esito registra(const PartitaFinita& partita);
    // Keeps many finished games in one transaction: all or nothing (an import of old games).
    Esito registraTutte(const std::vector<PartitaFinita>& partite);

  protected:
    Storico() = default;
    sqlite3* db() const { return db_.get(); }
    bool prepara(); // opens, checks and upgrades; false with errore_ set

    sql::Connessione db_;
    std::string errore_;
    bool quoteRiassunte_ = false; // the answers per kind are kept added up per game

  private:
    // One transaction, the game kept under `id` as kept on `pc`; SQLITE_OK or the failing code.
    int scrivi(const PartitaFinita& partita, const std::string& id, const std::string& pc);
    // The same inside the caller's transaction; SQLITE_DONE or the failing code.
    int inserisci(const PartitaFinita& partita, const std::string& id, const std::string& pc);

    std::string cartella_;
    std::string file_;
    std::string messoDaParte_;
};

// The path of the history in `cartella`.
std::string fileIn(const std::string& cartella);

// Keeps a finished game on a thread of its own, with a connection of its own: call it
// as the leaving begins and wait on the future before the program ends. `poi`, when given,
// runs on the same thread once the game is kept (or could not be): the future is ready
// before it starts and does not wait for it, and the process may end in its middle.
std::future<Esito> registraInDisparte(std::string cartella, PartitaFinita partita,
                                      std::function<void()> poi = {});

} // namespace storico
