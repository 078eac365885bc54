// One game from the name to the end, as the window asks about it: the name kept, the record
// row shown, each answer judged and the row the history keeps of it, and at the end who
// writes the record and what the history keeps. The window turns its events into calls here
// and shows what comes back; it decides nothing of this on its own.
//
// What the outside world gives is passed in: the data folder, the random source, the moments
// of the steady clock and of the calendar. The stores are the real ones (the record files,
// the history on SQLite), in the data folder given.
#pragma once

#include "engine/diagnosi.h"
#include "game/partita.h"
#include "percorso/piano.h"
#include "record/record.h"
#include "sessione/lavoro.h"
#include "sessione/sbaglio.h"
#include "storico/storico.h"

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sessione {

using Orologio = std::chrono::steady_clock;

// What the end of a game does with the game's files; known as soon as the leaving starts.
struct Congedo {
    bool storico = false; // the history keeps the game: there is a data folder
    bool record = false;  // the record files are asked to keep the score: the standard game
};

// What the end of a game has done by the time its boxes open.
struct Fine {
    // The history's write, under way; not valid when there is no data folder.
    std::future<storico::Esito> scrittura;
    // The record files: written, failed, or left alone (another board, or not beaten).
    record::SaveOutcome record;
};

class Sessione {
  public:
    // No game yet: the standard game's counters, no name, no data folder.
    Sessione() = default;

    // Starts a game with `impostazioni` in the data folder `cartella`, for the player who
    // typed `nomeDigitato` at the prompt, at `adesso`: the name kept, the record row read,
    // the counters at zero and no answer kept. The clock is set (ImpostaTimer). With the
    // targeted training on, the rule to train is read from the player's latest games.
    void inizia(record::SystemDir cartella, const game::Impostazioni& impostazioni,
                std::string_view nomeDigitato, Orologio::time_point adesso);

    // Starts a session of step `tappa` (1 to 7) of the path for the player `nome`, on the
    // calendar day `oggi`: no time limit and no record; the child's stars, their slipped
    // operations and the wrong exercises of their latest timed game read from the history.
    void iniziaPercorso(record::SystemDir cartella, const game::Impostazioni& impostazioni,
                        int tappa, std::string_view nome, Orologio::time_point adesso,
                        percorso::Giorno oggi);
    // The session of the path under way; null in the timed game.
    const percorso::Piano* piano() const { return piano_ ? &*piano_ : nullptr; }
    // In the path: what the exercise on screen is for ("Tappa 3", "Ripasso della tappa 2").
    const std::string& didascalia() const { return didascalia_; }
    // In the path: what the last answer earned, kept or learnt, in a child's words.
    const std::vector<std::string>& frasi() const { return frasi_; }
    // "Primo passo", in the path only, before the verdict: the first line of the working
    // after the exercise; the exercise then counts as helped, neither right nor wrong.
    std::optional<std::string> primoPasso();
    bool aiutato() const { return aiutato_; }

    game::Partita& partita() { return partita_; }
    const game::Partita& partita() const { return partita_; }
    // The data folder, or why there is none.
    const record::SystemDir& cartella() const { return cartella_; }
    // The name as kept: one line (record::nomeSuUnaRiga), shown in lblnome1.
    const std::string& nome() const { return nome_; }
    // The record row shown: the record files for the standard game, the best game of its own
    // board in the history for any other length or level (empty when there is none).
    const record::Record& record() const { return record_; }
    // The rule of order this game trains (every other exercise, from the first, shows it);
    // none when the training is off or the player has followed no wrong rule yet.
    const std::optional<engine::Sbaglio>& regolaMirata() const { return regola_; }

    // A new exercise of the game's level, on screen from `adesso`; with a rule to train, every
    // other one is drawn so that the rule gives it a wrong value (esercizioMirato).
    void nuovoCalcolo(generator::RandomSource& random, int secondsSinceMidnight,
                      Orologio::time_point adesso);
    // Judges `risposta` (the answer box's text) at `adesso`, and keeps the answer's row, with
    // the kind of mistake of a wrong answer.
    game::Verdict giudica(std::string_view risposta, generator::RandomSource& random,
                          Orologio::time_point adesso);
    // Checks a line of working the child wrote on la lavagna for the exercise on screen; none
    // once its answer is judged, or before any exercise. A line of one number is the
    // child's answer: the window judges it as if typed in the answer box.
    std::optional<RigaScritta> scriviRiga(std::string_view riga);
    // The child's working of the exercise on screen so far.
    const Lavoro& lavoro() const { return lavoro_; }
    // The rows of the answers judged so far, in order.
    const std::vector<storico::Risposta>& risposte() const { return storia_.risposte; }
    // The answer to the exercise on screen once it is judged, with its diagnosis; null before
    // its verdict.
    const Giudizio* giudicato() const;

    // Who writes what when this game ends by the Exit button or the clock.
    Congedo congedo() const;
    // The game as the history keeps it, ended at `fine` (calendar) and `adesso` (steady
    // clock). Hands the rows over: call it once, at the end.
    storico::PartitaFinita partitaFinita(const storico::Istante& fine, Orologio::time_point adesso);
    // Writes the score into the record files if it beats the record shown; call it only when
    // congedo().record. Without a data folder it fails with the reason found at the start.
    record::SaveOutcome salvaRecord() const;

    // Ends the game at `fine` (calendar) and `adesso` (steady clock), as the leaving begins and
    // before any of its boxes opens: the PC may be shut down while the child has walked away
    // from them. Starts keeping the game in the history on a thread of its own and, once it is
    // kept, has the pending games sent to the class server by the program `mittente`; writes
    // the record files when this game may. Call it once.
    Fine termina(const storico::Istante& fine, Orologio::time_point adesso,
                 const std::string& mittente);

  private:
    game::Partita partita_;
    record::SystemDir cartella_;
    std::string nome_;
    record::Record record_;
    storico::PartitaFinita storia_;
    std::optional<engine::Sbaglio> regola_;
    std::optional<Giudizio> giudizio_; // of the latest answer
    Lavoro lavoro_;                    // the child's working of the exercise on screen
    std::optional<percorso::Piano> piano_;
    std::string didascalia_;
    std::vector<std::string> frasi_;
    bool aiutato_ = false; // "Primo passo" shown for the exercise on screen
    int esercizi_ = 0;     // exercises drawn in this game
    Orologio::time_point inizio_{};
    Orologio::time_point esercizio_{};
};

// The path of the player `nome` as the history in `dir` keeps it, as a session of the path
// reads it: empty without a data folder, and for a child who never played it.
storico::StatoPercorso percorsoDi(const std::string& dir, std::string_view nome);

// The record row a game of `impostazioni` shows from the data folder `dir` ("" for none).
record::Record rigaRecord(const std::string& dir, const game::Impostazioni& impostazioni);

} // namespace sessione
