// The history of the games: every game that ends through the leaving sequence, with all
// its answers, kept in one SQLite file "storico.sqlite" in the program's data folder,
// beside the record files. The window "I miei progressi" reads it back.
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

#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace storico {

inline constexpr std::string_view kNomeFile = "storico.sqlite";
// The version of the tables this program writes (PRAGMA user_version); older files are
// brought up to it when opened.
inline constexpr int kVersioneSchema = 4;
// How an empty name (or one of blanks only) is shown.
inline constexpr std::string_view kSenzaNome = "Senza nome";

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

// One game that ended through the leaving sequence. The window fills `risposte` in memory
// as the game goes (a push_back per answer, no disk) and hands the whole game over at the end.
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

// One row of a classifica.
struct Piazzamento {
    std::string nome; // trimmed as typed, kSenzaNome for an empty name
    int esatte = 0;
    int errate = 0;
    Istante fine;
};

// A board: a length and level that has been played, and how many games it holds.
struct Tabellone {
    int durataMinuti = 0;
    int livello = 0;
    int partite = 0;
};

// A player: the games of every name that differs only by case and blanks at the ends.
struct Giocatore {
    std::string chiave; // what identifies the player in the queries below
    std::string nome;   // the name as last typed, trimmed; kSenzaNome for the empty name
    int partite = 0;
};

// One game of a player, for the chart over time; or the games of one day or of some weeks,
// when there are too many games for a point each.
struct PuntoAndamento {
    Istante fine;         // a group: its first game's moment, and its first day "YYYY-MM-DD"
    int esatte = 0;       // a group: the sum over its games
    int errate = 0;       // a group: the sum over its games
    int durataMinuti = 0; // a group: its board's
    int livello = 0;      // a group: its board's
    int partite = 1;      // the games the point stands for
};

// What each point of a chart over time stands for.
enum class Gruppo { Partita, Giorno, Settimane };

// A player's games over time in at most a few hundred points: one a game while they fit,
// else one a day and board, else one every `settimane` weeks (Monday to Sunday, by local
// time) and board; the days at impossible moments last, a point each.
struct Andamento {
    Gruppo gruppo = Gruppo::Partita;
    int settimane = 0; // with Gruppo::Settimane: the weeks of each point
    std::vector<PuntoAndamento> punti;
};

// The most points a chart over time gets.
inline constexpr int kPuntiMassimi = 300;

// The kinds of exercise, by what the shown text contains.
enum class Tipo { Tonde, Quadre, Graffe, Per, Diviso };
inline constexpr std::array<Tipo, 5> kTipi{Tipo::Tonde, Tipo::Quadre, Tipo::Graffe, Tipo::Per,
                                           Tipo::Diviso};

// How the kind is written: "( )", "[ ]", "{ }", "x", ":".
std::string_view nomeTipo(Tipo tipo);

// The answers of a player to exercises of one kind.
struct QuotaTipo {
    Tipo tipo = Tipo::Tonde;
    int risposte = 0;
    int esatte = 0;
};

// One week of a player, Monday to Sunday by local time.
struct Settimana {
    std::string lunedi; // "YYYY-MM-DD"
    int partite = 0;
    double secondi = 0.0;
    // A gap: more than kSettimaneVuoteDaSole weeks without games, from `lunedi`, in one row.
    int vuote = 0;
};

// Up to this many weeks without games stand one by one between two weeks of play; a longer
// gap is one row, so that a child back after a year does not get fifty empty bars.
inline constexpr int kSettimaneVuoteDaSole = 4;

// True for a moment a game can really have ended at, given the time `adessoUtc`: not before
// the program existed (a PC with a flat clock battery says 1970) and not more than a day
// ahead of now. Other dates are kept, shown as "data non valida" and left out of time charts.
bool dataPlausibile(std::int64_t utc, std::int64_t adessoUtc);

// How many of a player's latest games the kinds of mistake are counted over.
inline constexpr int kPartiteRecenti = 20;

// The wrong answers of one kind of mistake in a player's latest games, and the latest of them.
struct ContoSbaglio {
    engine::Sbaglio sbaglio = engine::Sbaglio::Ignoto;
    int risposte = 0;           // wrong answers of this kind
    std::string esercizio = {}; // the example: the exercise as shown
    std::string data = {};      // and the answer typed to it
};

// A player's most frequent kind of mistake, for the class's board.
struct SbaglioFrequente {
    std::string chiave; // the player, as giocatori() identifies them
    std::string nome;   // as giocatori() shows them
    engine::Sbaglio sbaglio = engine::Sbaglio::Ignoto;
    int risposte = 0;  // wrong answers of that kind
    int sbagliate = 0; // wrong answers of any kind kept, over the same games
};

// A game a class server has not committed yet, with its row in the file.
struct DaInviare {
    long long riga = 0; // the order the games were kept in
    PartitaFinita partita;
};

// How many games of the history a class server has committed, and how many it has not.
struct Invii {
    int inviate = 0;
    int inAttesa = 0;
};

// ---- Rules kept where a test reaches them ---------------------------------------

// A new stable id for a game: a random UUID (version 4, from std::random_device), written in
// small hexadecimal digits as 8-4-4-4-12.
std::string nuovoId();

// This computer's name (gethostname), or "" when it has none.
std::string nomeComputer();

// The statfs f_type of a network file system (NFS, SMB, CIFS, SMB2): there the history's
// log cannot be shared through memory as WAL needs, and SQLite's own journal is used instead.
bool discoDiRete(long tipo);

// How the file system of a folder is told: statfs's f_type, nothing when it cannot be read.
using TipoDelDisco = std::optional<long> (*)(const std::string& cartella);

// Replaces how the file system of the history's folder is told (tests give a network disk's
// type); nullptr puts back statfs.
void usaTipoDelDisco(TipoDelDisco leggi);

// The grouping key of a name: blanks at the ends removed, letters in small case (ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic capitals). "" for an empty name.
std::string chiave(std::string_view nome);

// The kinds an exercise as shown belongs to, as a set of bits (1 << Tipo).
unsigned tipiEsercizio(std::string_view mostrato);

// The separator of the CSV files: a semicolon, as spreadsheets expect where the decimal mark
// is a comma (Italian settings among them).
inline constexpr char kSeparatoreCsv = ';';

// One field of a CSV line: quoted as RFC 4180 says when it holds the separator, a comma, a
// quote, a line end or blanks at its ends, quotes doubled; a text that a spreadsheet would
// run as a formula (starting with =, +, -, @, tab or CR) is kept as text by a leading
// apostrophe when `testo`.
std::string campoCsv(std::string_view campo, bool testo = true);

// `valore` with one decimal after a comma, as an Italian spreadsheet reads a number: "83,3".
std::string decimaleCsv(double valore);

// ---- The store ----------------------------------------------------------------

class Storico {
  public:
    // Opens (creating or upgrading it) the history in the folder `cartella`. A damaged or
    // foreign file is moved aside and a new one started. Never throws: check pronto().
    static Storico apri(const std::string& cartella);
    // apri() on the program's data folder, as cartella::trova() finds it.
    static Storico apri();

    Storico(Storico&&) noexcept;
    Storico& operator=(Storico&&) noexcept;
    ~Storico();

    // True when the history can be read and written.
    bool pronto() const { return db_ != nullptr; }
    // Why the last operation failed (Italian), or "".
    const std::string& errore() const { return errore_; }
    // The path of the file, and of the file moved aside at opening ("" when none was).
    const std::string& percorso() const { return percorso_; }
    const std::string& messoDaParte() const { return messoDaParte_; }

    // Makes, once in a file of any version, what the progress window reads from: indexes that
    // cover its queries, and sums of each game's answers per kind and of each player's games,
    // kept by triggers that every program writing the file runs, and filled from the rows
    // already there (a moment for a long history, the first time). The window calls it as it
    // opens; a game that only writes never waits for it. Without them the same queries read
    // the tables. True when the sums are there.
    bool preparaLetture();

    // Keeps one finished game and all its answers in one transaction: all or nothing.
    Esito registra(const PartitaFinita& partita);
    // Keeps many finished games in one transaction: all or nothing (an import of old games).
    Esito registraTutte(const std::vector<PartitaFinita>& partite);

    // The `quanti` best games of a length and level: most correct, then fewest wrong,
    // then the earlier; a later game never pushes out an equal older one.
    std::vector<Piazzamento> classifica(int durataMinuti, int livello, int quanti = 10);
    // Every length and level that has been played, shortest and lowest first. Without
    // `contare` the games of each are left at 0, and the boards are found by a few looks into
    // an index, however many games there are.
    std::vector<Tabellone> tabelloni(bool contare = true);
    // Every player, by name (small case), kSenzaNome last.
    std::vector<Giocatore> giocatori();
    // The games of a player, oldest first.
    std::vector<PuntoAndamento> andamento(const std::string& chiave);
    // The games of a player, oldest first, in at most `massimo` points, added up in the
    // database: a day's or a few weeks' games make one point when there are more.
    Andamento andamentoInGruppi(const std::string& chiave, int massimo = kPuntiMassimi);
    // The answers of a player per kind of exercise, in the order of kTipi.
    std::vector<QuotaTipo> quote(const std::string& chiave);
    // The weeks from a player's first game to the last, weeks without games included.
    std::vector<Settimana> settimane(const std::string& chiave);
    // The kinds of mistake in a player's `partite` latest games: most wrong answers first, a
    // tie in the order of engine::Sbaglio; a kind without any is left out, and so are the
    // answers kept before the history knew the kinds.
    std::vector<ContoSbaglio> sbagli(const std::string& chiave, int partite = kPartiteRecenti);
    // For each player with a kind of mistake in their `partite` latest games, in the order of
    // giocatori(), the kind with most wrong answers there; an answer nothing explains
    // (Ignoto) counts only for a player with no other kind.
    std::vector<SbaglioFrequente> sbagliDellaClasse(int partite = kPartiteRecenti);
    // The games of a player as CSV text: UTF-8 with a byte order mark, a header row, fields
    // separated by kSeparatoreCsv, decimals with a comma, CR LF line ends.
    std::string csv(const std::string& chiave);
    // Deletes every game and answer of a player, leaving no trace of them in the file or
    // its log. While another program is in the middle of reading the history (and so may
    // still read them), their last bytes stay in the log until it is done: the deletion is
    // ok with an avviso saying so, and they go at the store's close at the latest.
    Esito cancella(const std::string& chiave);

    // The games the class server `destinazione` has not committed, kept after the row
    // `dopo`, in the order they were kept, at most `quante`, each with its answers.
    std::vector<DaInviare> daInviare(std::string_view destinazione, long long dopo = 0,
                                     int quante = 50);
    // Marks the game of stable id `id` as committed by `destinazione`.
    Esito segnaInviata(std::string_view id, std::string_view destinazione);
    // How many games `destinazione` has committed and how many it has not.
    Invii invii(std::string_view destinazione);

  private:
    Storico() = default;
    bool prepara(); // opens, checks and upgrades; false with errore_ set
    void chiudi();
    // One transaction, the game kept under `id` as kept on `pc`; SQLITE_OK or the failing code.
    int scrivi(const PartitaFinita& partita, const std::string& id, const std::string& pc);
    // The same inside the caller's transaction; SQLITE_DONE or the failing code.
    int inserisci(const PartitaFinita& partita, const std::string& id, const std::string& pc);

    sqlite3* db_ = nullptr;
    std::string cartella_;
    std::string percorso_;
    std::string messoDaParte_;
    std::string errore_;
    bool tracce_ = false;         // a deletion's old bytes may still be in the log
    bool quoteRiassunte_ = false; // the answers per kind are kept added up per game
};

// The path of the history in `cartella`.
std::string percorsoIn(const std::string& cartella);

// Keeps a finished game on a thread of its own, with a connection of its own: call it
// as the leaving begins and wait on the future before the program ends. `poi`, when given,
// runs on the same thread once the game is kept (or could not be): the future is ready
// before it starts and does not wait for it, and the process may end in its middle.
std::future<Esito> registraInDisparte(std::string cartella, PartitaFinita partita,
                                      std::function<void()> poi = {});

} // namespace storico
