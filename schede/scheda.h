// The worksheets: a page of exercises to work out on paper, and its answer key. A sheet is
// made from its level (or a step of the path), its number of exercises and its code; the same
// three always give the same sheet, on any machine, so a teacher can print the key later, or a
// second copy, from the code written on the sheet.
#pragma once

#include "generator/generator.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace schede {

// The numbers of exercises a sheet can have.
inline constexpr std::array<int, 3> kQuantita{10, 20, 30};
// The number of exercises of a sheet unless another is chosen.
inline constexpr int kQuantitaStandard = 20;
// The codes of the sheets: each names one sheet of each level and length.
inline constexpr int kCodiceMinimo = 1;
inline constexpr int kCodiceMassimo = 9999;

// One exercise of a sheet.
struct Esercizio {
    std::string testo;                 // as the game shows it (Label2)
    std::vector<std::string> passaggi; // its working, engine::passaggi(testo): the value last
};

struct Scheda {
    generator::Livello livello = generator::Livello::Terzo;
    // Set for a sheet of a step of the path (1 to 7), whose exercises are the step's: then
    // `livello` tells nothing of them.
    std::optional<int> tappa;
    int codice = kCodiceMinimo;
    std::vector<Esercizio> esercizi; // all different
};

// True when `quantita` is one of kQuantita.
bool quantitaAmmessa(int quantita);
// True when `codice` lies between kCodiceMinimo and kCodiceMassimo.
bool codiceAmmesso(int codice);

// A number of exercises written as digits alone: "10", "20" or "30"; nothing else.
std::optional<int> quantitaDaTesto(std::string_view testo);
// A code written as digits alone, 1 to 9999 ("0042" too); nothing else.
std::optional<int> codiceDaTesto(std::string_view testo);
// A step of the path written as one digit, "1" to "7", as a level is; nothing else.
std::optional<int> tappaDaTesto(std::string_view testo);

// A code at random, from the system's random device: a new sheet each time.
int codiceACaso();

// The sheet of `livello`, `quantita` exercises (one of kQuantita) and `codice` (1 to 9999),
// each exercise drawn as the game draws it at that level. Two calls with the same level and
// code give the same exercises, and a shorter sheet is the start of a longer one.
Scheda faiScheda(generator::Livello livello, int quantita, int codice);

// The sheet of step `tappa` of the path (1 to 7), `quantita` exercises and `codice`: the
// step's exercises for that code (percorso::esercizi), with their working as for a level's
// sheet. The same step and code give the same exercises, and a shorter sheet is the start of
// a longer one; a `tappa` that is no step gives a sheet with no exercises.
Scheda faiSchedaDellaTappa(int tappa, int quantita, int codice);

// "Primo", "Secondo" or "Terzo".
std::string nomeDelLivello(generator::Livello livello);

// What a level holds, for the sheet's heading: "solo parentesi tonde, numeri piccoli", ...
std::string parentesiDelLivello(generator::Livello livello);

// A step of the path as the sheet's heading and the dialog name it: "Tappa 3: Per e diviso
// in fila"; empty when `tappa` is no step.
std::string titoloDellaTappa(int tappa);

// The text of a sheet, line by line, as it is printed.
struct Testo {
    std::array<std::string, 3> campi;   // "Nome", "Classe", "Data": lines to fill in
    std::string titolo;                 // "Espressioni"
    std::string livello;                // "Livello: Terzo (parentesi tonde, quadre e graffe)",
                                        // or the step's title: "Tappa 3: Per e diviso in fila"
    std::string scheda;                 // "Scheda N"
    std::vector<std::string> esercizi;  // "k. <exercise>", k from 1
    std::string titoloSoluzioni;        // "Soluzioni"
    std::vector<std::string> soluzioni; // "k. " and the working joined by " = "
};

// The lines of `scheda`.
Testo testoDi(const Scheda& scheda);

// "k. <exercise>".
std::string rigaEsercizio(int k, const Esercizio& esercizio);

// "k. " and the working of the exercise, its lines joined by " = ".
std::string rigaSoluzione(int k, const Esercizio& esercizio);

// The reason, in Italian, that a file operation failed with the system's error `numero`
// (an errno value): "permesso negato", "la cartella non esiste", ...
std::string motivoDiSistema(int numero);

// A sheet asked for on the command line: the file to write and the choices of the line,
// the level aside (it comes with the game's own choices).
struct RichiestaRiga {
    std::string file;
    std::optional<int> tappa; // --tappa: a sheet of this step of the path, not of the level
    int quantita = kQuantitaStandard;
    std::optional<int> codice; // none: one at random
    bool soluzioni = false;
};

} // namespace schede
