// What la lavagna shows of a wrong answer: the working that probably led the child there, the
// first of its lines that goes another way than the right working, and one sentence for the
// child, the rule to remember or the fact that slipped.
#pragma once

#include "engine/diagnosi.h"
#include "sessione/lavoro.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sessione {

struct Spiegazione {
    engine::Diagnosi diagnosi;
    std::string risposta; // the answer as typed
    std::string valore;   // the right value, the last line of the right working
    // The first line of diagnosi.percorso unlike the right working's line in its place (or
    // with none there); percorso's size when there is no working to show.
    std::size_t primaDiversa = 0;
    std::string consiglio; // the sentence, as written on the board
};

// How a sentence writes a number or an operation: as it is on the board, or in words.
using Scrittura = std::function<std::string(std::string_view)>;

// What to show of `risposta` to the shown exercise `esercizio`; none for a right answer and
// for a wrong one that nothing known explains.
std::optional<Spiegazione> spiega(std::string_view esercizio, std::string_view risposta);
// The same from the diagnosis of that answer, already made.
std::optional<Spiegazione> spiega(std::string_view esercizio, std::string_view risposta,
                                  engine::Diagnosi diagnosi);

// An answer once judged, as the history keeps it and la lavagna shows it: its mistake is
// diagnosed once, here.
struct Giudizio {
    std::string esercizio; // as shown
    std::string risposta;  // as typed
    bool esatta = false;
    // A wrong answer's kind of mistake: Ignoto when nothing known explains it (the judge reads
    // an answer more leniently than the diagnosis, which may then still find it right).
    std::optional<engine::Sbaglio> sbaglio;
    // What la lavagna writes of a wrong answer a known mistake explains: the way the first
    // wrong line the child wrote went, when one did, else the answer's.
    std::optional<Spiegazione> spiegazione;
    // The lines the child wrote on la lavagna before answering, right and wrong, in order,
    // and which of them is the first wrong one.
    std::vector<RigaScritta> scritte;
    std::optional<std::size_t> primaSbagliata;
};

// Judged `esatta`, the answer `risposta` to `esercizio`, with the diagnosis of a wrong one. A
// wrong line of the child's `lavoro` that a known mistake explains is the answer's kind of
// mistake: seen, not guessed from the answer.
Giudizio giudizio(std::string_view esercizio, std::string_view risposta, bool esatta,
                  const Lavoro& lavoro = Lavoro());

// The sentence of `spiegazione`, each number and operation in it written by `scrivi`.
std::string consiglio(const Spiegazione& spiegazione, const Scrittura& scrivi);

} // namespace sessione
