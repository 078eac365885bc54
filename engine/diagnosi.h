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

} // namespace engine
