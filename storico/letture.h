// What the progress window and the teacher's views read from the history: the boards and
// their classifica, the players, a player's games over time, answers per kind of exercise,
// weeks and kinds of mistake, a player's games as CSV, and the deletion of a player.
#pragma once

#include "engine/diagnosi.h"
#include "storico/grafici.h"
#include "storico/righe.h"
#include "storico/storico.h"
#include "testo/nome.h"

#include <string>
#include <vector>

namespace storico {

// One row of a classifica.
struct Piazzamento {
    std::string nome; // trimmed as typed, testo::kSenzaNome for an empty name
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
    std::string nome;   // the name as last typed, trimmed; testo::kSenzaNome for the empty name
    int partite = 0;
};

// The answers of a player to exercises of one kind.
struct QuotaTipo {
    TipoEsercizio tipo = TipoEsercizio::Tonde;
    int risposte = 0;
    int esatte = 0;
};

// How many of a player's latest games the kinds of mistake are counted over.
inline constexpr int kPartiteRecenti = 20;

// The wrong answers of one kind of mistake in a player's latest games, and the latest of them.
struct ContoSbaglio {
    engine::Sbaglio sbaglio = engine::Sbaglio::Ignoto;
    int risposte = 0;           // wrong answers of this kind
    std::string esercizio = {}; // the example: the exercise as shown
    std::string data = {};      // and the answer typed to it
};

// A wrong answer the child worked out on la lavagna first, line by line.
struct LavoroScritto {
    std::string esercizio;             // as shown
    std::string data;                  // the answer typed
    std::vector<std::string> passaggi; // the lines the child wrote, in order
    engine::Sbaglio sbaglio = engine::Sbaglio::Ignoto;
    Istante fine; // of the game
};

// A player's most frequent kind of mistake, for the class's board.
struct SbaglioFrequente {
    std::string chiave; // the player, as giocatori() identifies them
    std::string nome;   // as giocatori() shows them
    engine::Sbaglio sbaglio = engine::Sbaglio::Ignoto;
    int risposte = 0;  // wrong answers of that kind
    int sbagliate = 0; // wrong answers of any kind kept, over the same games
};

// The history opened for reading: a Storico (it writes as well) with the reads of the windows.
// Every read sets errore() to why it could not run to its end, or to "".
class Letture : public Storico {
  public:
    // As Storico::apri().
    static Letture apri(const std::string& cartella);
    static Letture apri();
    explicit Letture(Storico&& storico) : Storico(std::move(storico)) {}

    // Makes, once in a file of any version, what the progress window reads from: indexes that
    // cover its queries, and sums of each game's answers per kind and of each player's games,
    // kept by triggers that every program writing the file runs, and filled from the rows
    // already there (a moment for a long history, the first time). The window calls it as it
    // opens; a game that only writes never waits for it. Without them the same queries read
    // the tables. True when the sums are there.
    bool preparaLetture();

    // The `quanti` best games of a length and level: most correct, then fewest wrong,
    // then the earlier; a later game never pushes out an equal older one.
    std::vector<Piazzamento> classifica(int durataMinuti, int livello, int quanti = 10);
    // Every length and level that has been played, shortest and lowest first. Without
    // `contare` the games of each are left at 0, and the boards are found by a few looks into
    // an index, however many games there are.
    std::vector<Tabellone> tabelloni(bool contare = true);
    // Every player, by name (small case), testo::kSenzaNome last.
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
    // A player's `quanti` latest wrong answers with lines of working written before them,
    // the latest first.
    std::vector<LavoroScritto> lavoriScritti(const std::string& chiave, int quanti = 10);
    // The path of a player: their seven stars and the operations they slipped on.
    StatoPercorso percorso(const std::string& chiave);
    // The wrong exercises of a player's latest timed game, in the order they came; none when
    // the latest had none, or the player has no timed game.
    std::vector<std::string> sbagliateUltimaPartita(const std::string& chiave);
    // The games of a player as CSV text: UTF-8 with a byte order mark, a header row, fields
    // separated by kSeparatoreCsv, decimals with a comma, CR LF line ends.
    std::string csv(const std::string& chiave);
    // Deletes every game and answer of a player, leaving no trace of them in the file or
    // its log. While another program is in the middle of reading the history (and so may
    // still read them), their last bytes stay in the log until it is done: the deletion is
    // ok with an avviso saying so, and they go at the store's close at the latest.
    Esito cancella(const std::string& chiave);
};

} // namespace storico
