// The games of the history waiting for a class server: which ones a server has not committed
// yet, in the order they were kept, and marking each as committed once the server has it.
#pragma once

#include "storico/storico.h"

#include <string>
#include <string_view>
#include <vector>

namespace storico {

// A game a class server has not committed yet, with its row in the file.
struct DaInviare {
    long long riga = 0; // the order the games were kept in
    PartitaFinita partita;
};

// How many games of the history a class server has committed, and how many it has not.
struct Invii {
    int inviate = 0;
    int inAttesa = 0;
};

// The history opened for the class server's sender: a Storico with its queue of games.
class Coda : public Storico {
  public:
    // As Storico::apri().
    static Coda apri(const std::string& cartella);
    explicit Coda(Storico&& storico) : Storico(std::move(storico)) {}

    // The games the class server `destinazione` has not committed, kept after the row
    // `dopo`, in the order they were kept, at most `quante`, each with its answers.
    std::vector<DaInviare> daInviare(std::string_view destinazione, long long dopo = 0,
                                     int quante = 50);
    // Marks the game of stable id `id` as committed by `destinazione`.
    Esito segnaInviata(std::string_view id, std::string_view destinazione);
    // How many games `destinazione` has committed and how many it has not.
    Invii invii(std::string_view destinazione);
};

} // namespace storico
