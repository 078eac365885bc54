// The path: seven steps, each teaching one rule of the order of the operations with exercises
// that the rule's mistake gets wrong, so that a child who forgets the rule cannot pass by luck.
#pragma once

#include "engine/diagnosi.h"
#include "generator/generator.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace percorso {

inline constexpr int kNumeroTappe = 7;

// One step of the path.
struct Tappa {
    int numero = 0;           // 1 to kNumeroTappe
    std::string_view nome;    // a short title: "Prima le moltiplicazioni"
    std::string_view insegna; // the rule in one line a child of eight reads
    engine::Sbaglio regola;   // the mistake every exercise of the step gives away
    std::string_view esempio; // an exercise of the step, to show the rule at work
};

inline constexpr std::array<Tappa, kNumeroTappe> kTappe{{
    {1, "Prima le moltiplicazioni", "Le x si fanno prima dei + e dei -.",
     engine::Sbaglio::PiuPrimaDelPer, "3+4x2"},
    {2, "Più e meno in fila", "I + e i - si fanno in fila, da sinistra a destra.",
     engine::Sbaglio::PiuPrimaDelMeno, "9-4+3"},
    {3, "Per e diviso in fila", "Le x e i : si fanno in fila, da sinistra a destra.",
     engine::Sbaglio::PerPrimaDelDiviso, "12:3x2"},
    {4, "Tutti e quattro insieme", "Prima x e : da sinistra a destra, poi + e -.",
     engine::Sbaglio::SinistraADestra, "8+6:2x3-1"},
    {5, "Le parentesi tonde", "Quello che sta tra ( ) si fa per primo.",
     engine::Sbaglio::SenzaParentesi, "(3+5)x2-4"},
    {6, "Tonde e quadre", "Prima le ( ), poi le [ ].", engine::Sbaglio::SenzaParentesi,
     "2x[3+(4+1)x2]"},
    {7, "Tonde, quadre e graffe", "Prima le ( ), poi le [ ], infine le { }.",
     engine::Sbaglio::SenzaParentesi, "2x{[1+(2+3)x2]+4}"},
}};

// The step numbered `k`; none outside 1 to kNumeroTappe.
std::optional<Tappa> tappa(int k);

// True when `testo` is an exercise step `k` may give: its signs, its brackets and its number
// of operations are the step's, every value of its right working is a whole number >= 0, and
// the step's mistake gives it a wrong value. False for any text when `k` is no step.
bool dellaTappa(int k, std::string_view testo);

// An exercise drawn, and how many candidates were thrown away before it.
struct Estratto {
    std::string testo; // in the shown form, "x" and ":" and the three brackets
    int scartati = 0;
};

// The most candidates one exercise is drawn from; a source that never gives a fitting one
// (a broken or scripted one) gets the step's example instead.
inline constexpr int kCandidatiMassimi = 10000;

// An exercise of step `k`, drawn from `random`, that dellaTappa accepts; "" when `k` is no
// step.
std::string esercizio(int k, generator::RandomSource& random);

// The same draw as esercizio, with the number of candidates it threw away.
Estratto esercizioContato(int k, generator::RandomSource& random);

// `quantita` different exercises of step `k` for the worksheet `codice`: the same step and
// code give the same list on any machine, and a shorter list is the start of a longer one.
// Empty when `k` is no step or `quantita` is not positive.
std::vector<std::string> esercizi(int k, int codice, int quantita);

// True when the operation `operazione`, written as the diagnosis names a slip ("7x8", "12:4",
// "9+3"), can stand in an exercise of step `k`: its sign is one of the step's, its numbers
// are whole from 0 to kFattoMassimo and its result a whole number >= 0.
bool fattoAdatto(int k, std::string_view operazione);

// The largest number of an operation that an exercise shows as it is.
inline constexpr int kFattoMassimo = 100;

// An exercise drawn to hold an operation, or a plain one of the step when it cannot.
struct EsercizioConFatto {
    std::string testo;
    bool conFatto = false; // the right working of `testo` does the operation
};

// The most candidates an exercise that holds an operation is drawn from before a plain one
// is drawn instead.
inline constexpr int kCandidatiConFatto = 2000;

// An exercise of step `k` that dellaTappa accepts and whose right working does `operazione`
// (engine::calcoliGiusti names it so); a plain exercise of the step, conFatto false, when
// the operation does not fit the step or no draw holds it.
EsercizioConFatto esercizioConFatto(int k, std::string_view operazione,
                                    generator::RandomSource& random);

} // namespace percorso
