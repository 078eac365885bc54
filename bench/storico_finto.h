// A history as a school year of a class would leave it, for the benchmarks: many games of
// a few dozen children, names typed in several ways, answers to real exercises.
#pragma once

#include "storico/letture.h"

#include <optional>
#include <string>

namespace bench {

// Fills the history in `cartella` with `partite` games holding `risposte` answers in
// all, through the store's own write (a few thousand games a transaction); the same `seme`
// gives the same history. With `unNome`, every game is of that one name (typed as it is).
storico::Esito generaStorico(const std::string& cartella, int partite, int risposte,
                             unsigned seme = 1, std::optional<std::string> unNome = {});

// The games already in the history of `cartella` (0 when there is none).
int partiteIn(const std::string& cartella);

} // namespace bench
