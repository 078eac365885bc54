// A history as a school year of a class would leave it, for the benchmarks: many games of
// a few dozen children, names typed in several ways, answers to real exercises.
#pragma once

#include "storico/storico.h"

#include <string>

namespace bench {

// Fills the history in `cartella` with `partite` games holding `risposte` answers in
// all, through the store's own write; the same `seme` gives the same history.
storico::Esito generaStorico(const std::string& cartella, int partite, int risposte,
                             unsigned seme = 1);

// The games already in the history of `cartella` (0 when there is none).
int partiteIn(const std::string& cartella);

} // namespace bench
