// The targeted training: about half the exercises of a game drawn so that the wrong rule the
// child follows most often gives a value other than the right one, and so shows in a wrong
// answer (and on la lavagna) instead of passing unseen.
#pragma once

#include "engine/diagnosi.h"
#include "generator/generator.h"
#include "storico/letture.h"

#include <optional>
#include <vector>

namespace sessione {

// The most draws an exercise of the training takes before the last one stays as it is.
inline constexpr int kTentativiMirati = 50;

// The rule of order to train among the kinds of mistake of a child (as storico::Storico::sbagli
// orders them): the most frequent of the five; none when the child has followed none.
std::optional<engine::Sbaglio> regolaDaAllenare(const std::vector<storico::ContoSbaglio>& sbagli);

// An exercise of `livello` on which the rule of order `regola` gives itself away: the exercise
// generator::makeExercise makes, drawn again from the same source while the rule gives it the
// right value, at most kTentativiMirati draws in all; the last one drawn stays when none does.
generator::Exercise esercizioMirato(generator::RandomSource& random, int secondsSinceMidnight,
                                    generator::Livello livello, engine::Sbaglio regola);

} // namespace sessione
