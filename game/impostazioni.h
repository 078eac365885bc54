// The settings a teacher or a family chooses for the games to come: the length
// of a game, the level of the exercises, the sounds, the lavagna and the targeted
// training. They are
// read from a settings file whose values anyone can edit, so every reader here
// turns a value it does not know into the default, never into an error.
#pragma once

#include "game/standard.h"
#include "generator/generator.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// The lengths of a game that can be chosen, in minutes.
inline constexpr std::array<int, 5> kDurate{5, 10, 15, 20, 30};

struct Impostazioni {
    int durata = kDurataStandard; // minutes, one of kDurate
    generator::Livello livello = kLivelloStandard;
    bool suoni = true;
    bool lavagnaDopoErrore = false;
    // About half the exercises drawn so that the child's most frequent wrong rule shows.
    bool mirato = false;

    bool operator==(const Impostazioni&) const = default;
};

// True when `minuti` is one of kDurate.
bool durataAmmessa(int minuti);

// The level numbered 1 (Primo), 2 (Secondo) or 3 (Terzo); nothing for any other number.
std::optional<generator::Livello> livelloDaNumero(int numero);

// The number of a level: 1, 2 or 3.
int numeroDelLivello(generator::Livello livello);

// The same settings with every field outside its set of values replaced by its default.
Impostazioni valide(const Impostazioni& impostazioni);

// True for the game whose record is the record of the game: 15 minutes, level Terzo.
// Sounds and the lavagna do not change the exercises or the time, so they do not count; nor
// does the targeted training, which draws every exercise from the same level's own.
bool partitaStandard(const Impostazioni& impostazioni);

// ---- Values as text -------------------------------------------------------
// The settings file and the command line hold values as text. A text is read
// only in the exact form written below: digits with nothing around them, or the
// words true and false; anything else is no value.

// A length in minutes: "5", "10", "15", "20" or "30".
std::optional<int> durataDaTesto(std::string_view testo);
// A level by its number: "1", "2" or "3".
std::optional<generator::Livello> livelloDaTesto(std::string_view testo);
// A switch: "true" or "1" for on, "false" or "0" for off.
std::optional<bool> sceltaDaTesto(std::string_view testo);

// The settings as the settings file holds them: one text per key, none where the key is missing.
struct TestiImpostazioni {
    std::optional<std::string> durata;
    std::optional<std::string> livello;
    std::optional<std::string> suoni;
    std::optional<std::string> lavagnaDopoErrore;
    std::optional<std::string> mirato;
};

// The settings the texts give; each missing or unreadable text gives its default.
Impostazioni daTesti(const TestiImpostazioni& testi);

// The texts that daTesti reads back as the same settings (after valide).
TestiImpostazioni inTesti(const Impostazioni& impostazioni);

} // namespace game
