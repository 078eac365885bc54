// The standard game: fifteen minutes at level Terzo, the game whose best score is the record
// (the record files and the first board of the classifica). Defined here once, for every layer.
#pragma once

#include "generator/generator.h"

namespace game {

// The length of the standard game, in minutes.
inline constexpr int kDurataStandard = 15;
// The level of the standard game.
inline constexpr generator::Livello kLivelloStandard = generator::Livello::Terzo;
// Its level as the history numbers levels: 1, 2 or 3.
inline constexpr int kNumeroLivelloStandard = static_cast<int>(kLivelloStandard);

} // namespace game
