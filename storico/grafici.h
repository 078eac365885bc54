// What the charts of the progress window show, as rules kept below the window: the axes of
// whole numbers, and the games of a player told apart by board, each as the share of its
// answers that were right, so that a game of 5 minutes at level Primo and one of 30 minutes
// at level Terzo are not read as one line.
#pragma once

#include "storico/storico.h"

#include <vector>

namespace storico {

// An axis of whole numbers from 0 to `massimo`, a tick every `passo`.
struct Scala {
    int massimo = 1;
    int passo = 1;

    // How many ticks the axis shows, 0 and `massimo` included.
    int tacche() const { return massimo / passo + 1; }
    bool operator==(const Scala&) const = default;
};

// The axis of counts up to `valore`: a step of 1, 2 or 5 times a power of ten, the smallest
// that covers `valore` in at most `intervalli` steps, and the top at the first whole step at
// or above it (never below one step). Counts read 0, 1, 2, never 0, 0, 1, 1, 2.
Scala scalaIntera(double valore, int intervalli = 5);

// The axis of `valore` in exactly `intervalli` steps of a whole number a clock reads well (1,
// 2, 5, 10, 15, 20, 30, 60, then multiples of 60), the smallest that covers it: a second axis
// of the same chart whose ticks meet the first one's.
Scala scalaAffiancata(double valore, int intervalli);

// The share of `esatte` among `esatte` + `errate`, from 0 to 100; 0 for a game without answers.
double quotaEsatte(int esatte, int errate);

// The games of one board (one length and level) of a player, in the order played.
struct SerieTabellone {
    int durataMinuti = 0;
    int livello = 0;
    std::vector<PuntoAndamento> partite;
};

// The games of a player grouped by board, the boards in the order of their first game.
std::vector<SerieTabellone> perTabellone(const std::vector<PuntoAndamento>& partite);

} // namespace storico
