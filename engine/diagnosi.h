// The mistake diagnosis: which known way of going wrong turns an exercise into the answer a
// child typed, and the working that leads there.
//
// Every reading is worked in exact fractions, so a value is never the engine's rounding.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The ways of going wrong, tried in this order; the first that explains an answer is the one.
enum class Sbaglio {
    Nessuno,           // the right value
    SinistraADestra,   // every operation strictly left to right
    PiuPrimaDelPer,    // the sums between "x" and ":" signs before the products
    PerPrimaDelDiviso, // in a chain of "x" and ":", the products before the quotients
    PiuPrimaDelMeno,   // the additions before the subtractions
    SenzaParentesi,    // every bracket ignored
    CifreScambiate,    // the right value with two adjacent digits swapped
    Svista,            // one operation of the right working off by at most 10
    Ignoto,            // nothing known explains it
};

struct Diagnosi {
    Sbaglio sbaglio = Sbaglio::Ignoto;
    std::string operazione;            // Svista: the operation as shown, e.g. "7x8"
    std::string giusto;                // Svista: its right value, e.g. "56"
    std::string scritto;               // Svista: the value that leads to the answer, e.g. "54"
    std::vector<std::string> percorso; // the working that leads to the answer, a line a step,
                                       // first the exercise, last the answer; empty for
                                       // Nessuno, Ignoto and CifreScambiate
};

// What explains `risposta` (a whole number as typed) to the shown exercise `esercizio`.
Diagnosi diagnosi(std::string_view esercizio, std::string_view risposta);

// The stable short key of a kind, for storing: "nessuno", "sinistra-a-destra", ...
std::string_view chiave(Sbaglio sbaglio);

// The kind whose key is `testo`; none for a text that is no key.
std::optional<Sbaglio> sbaglioDaChiave(std::string_view testo);

// The kind as a teacher reads it, in Italian: "Da sinistra a destra", "Parentesi ignorate", ...
std::string_view nome(Sbaglio sbaglio);

// True for the five wrong ways of working a whole exercise, from SinistraADestra to
// SenzaParentesi: a rule of the order of the operations or of the brackets forgotten.
bool regolaDiOrdine(Sbaglio sbaglio);

// The value of the shown exercise `esercizio` worked out the way `sbaglio` goes: the right
// value for Nessuno, the wrong reading's value for a rule of order. None for the other kinds
// (no way of working), for a text no drill writes, and for a working that divides by zero or
// overflows.
std::optional<double> valoreSecondo(Sbaglio sbaglio, std::string_view esercizio);

// True when the rule of order `sbaglio` gives `esercizio` a value other than the right one,
// the two compared as exact fractions: an exercise on which that rule gives itself away.
bool distingue(Sbaglio sbaglio, std::string_view esercizio);

// One operation of the right working, named as a slip of it is named.
struct Calcolo {
    std::string operazione; // as Diagnosi::operazione writes it: "7x8", "12:4"
    std::string risultato;  // as Diagnosi::giusto writes it: "56"
    bool naturale = false;  // the result is a whole number >= 0

    bool operator==(const Calcolo&) const = default;
};

// The operations of the right working of the shown exercise `esercizio`, in la lavagna's order
// (line by line, left to right in a line); none for a text no drill writes and for a working
// that divides by zero or overflows.
std::optional<std::vector<Calcolo>> calcoliGiusti(std::string_view esercizio);

} // namespace engine
