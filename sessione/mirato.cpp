#include "sessione/mirato.h"

#include <algorithm>

namespace sessione {

std::optional<engine::Sbaglio> regolaDaAllenare(const std::vector<storico::ContoSbaglio>& sbagli) {
    // The kinds come most frequent first: the first rule of order is the one.
    const auto regola =
        std::find_if(sbagli.begin(), sbagli.end(), [](const storico::ContoSbaglio& c) {
            return engine::regolaDiOrdine(c.sbaglio) && c.risposte > 0;
        });
    if (regola == sbagli.end())
        return std::nullopt;
    return regola->sbaglio;
}

generator::Exercise esercizioMirato(generator::RandomSource& random, int secondsSinceMidnight,
                                    generator::Livello livello, engine::Sbaglio regola) {
    generator::Exercise esercizio = generator::makeExercise(random, secondsSinceMidnight, livello);
    // The redraws go on from the source as it is: a new seed would add only the time, which
    // has not changed. The bound caps the cost where the level never lets the rule show (at
    // Primo no subtraction stands in a chain and no bracket changes a value).
    for (int tentativo = 1;
         tentativo < kTentativiMirati && !engine::distingue(regola, esercizio.Label2);
         ++tentativo) {
        esercizio = generator::exerciseOf(generator::drawExercise(random, livello));
    }
    return esercizio;
}

} // namespace sessione
