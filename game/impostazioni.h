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
// The length of a game without a time limit: its clock never ends it. A pupil who needs it
// (dyscalculia) may play so; such a game keeps its own board and never the record.
inline constexpr int kSenzaLimite = 0;

struct Impostazioni {
    int durata = kDurataStandard; // minutes, one of kDurate, or kSenzaLimite
    generator::Livello livello = kLivelloStandard;
    bool suoni = true;
    bool lavagnaDopoErrore = false;
    // About half the exercises drawn so that the child's most frequent wrong rule shows.
    bool mirato = false;

    bool operator==(const Impostazioni&) const = default;
};

// True when `minuti` is one of kDurate, or kSenzaLimite.
bool durataAmmessa(int minuti);

// What the stopwatch says of a game of `minuti` minutes, in words: "La partita dura quindici
// minuti"; a length no menu offers in figures.
std::string descrizioneDurata(int minuti);

// The level numbered 1 (Primo), 2 (Secondo) or 3 (Terzo); nothing for any other number.
std::optional<generator::Livello> livelloDaNumero(int numero);

// The number of a level: 1, 2 or 3.
int numeroDelLivello(generator::Livello livello);

// The name of a level: "Primo", "Secondo" or "Terzo".
std::string_view nomeLivello(generator::Livello livello);
// What the exercises of a level hold, in a few words: "solo parentesi tonde, numeri piccoli".
std::string_view contenutoLivello(generator::Livello livello);
// A level by its name and what it holds, wherever one is chosen or shown:
// "Primo: solo parentesi tonde, numeri piccoli".
std::string descrizioneLivello(generator::Livello livello);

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

// A length in minutes: "5", "10", "15", "20" or "30", or "0" for no time limit.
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

// ---- Settings a school fixes ---------------------------------------------------
// A school can fix some settings for every account of a computer, in a file of the system
// that the users cannot change; a fixed value holds over the user's own.

// The settings fixed, each empty where the school left the choice to the user.
struct Fissate {
    std::optional<int> durata;
    std::optional<generator::Livello> livello;
    std::optional<bool> suoni;
    std::optional<bool> lavagnaDopoErrore;

    bool operator==(const Fissate&) const = default;
};

// The values the texts fix; a missing or unreadable text fixes nothing, so that a spoilt
// line of the school's file leaves that choice to the user rather than forcing a default.
Fissate fissateDaTesti(const TestiImpostazioni& testi);

// `proprie`, the user's settings, with every fixed value in place of the user's.
Impostazioni conFissate(const Impostazioni& proprie, const Fissate& fissate);

// ---- The settings as a table ----------------------------------------------------
// One row a setting, in the order of Impostazioni: its key in the settings files and how its
// value goes to and from text and through a school's fixed value. Every reader and writer of
// the files goes through these rows, so that a setting is added by adding its row.
struct Voce {
    std::string_view chiave; // in the user's file, and in the school's group [fissate]
    // Its text among the others.
    std::optional<std::string> TestiImpostazioni::*testo;
    // Sets the value in `in` from `testo`; false, leaving `in` alone, when the text is none.
    bool (*leggi)(std::string_view testo, Impostazioni& in);
    // The text of the value in `da`.
    std::string (*scrivi)(const Impostazioni& da);
    // Whether a school can fix it; the three below are then set.
    bool fissabile;
    // Fixes the value `testo` gives in `fissate` (nothing when the text is none).
    void (*fissa)(std::string_view testo, Fissate& fissate);
    // Whether `fissate` fixes it.
    bool (*fissata)(const Fissate& fissate);
    // Puts the value `fissate` fixes into `in`, when it fixes one.
    void (*applica)(const Fissate& fissate, Impostazioni& in);
    // Copies the value from `da` into `in`.
    void (*copia)(const Impostazioni& da, Impostazioni& in);
};

// Every setting, one row each.
extern const std::array<Voce, 5> kVoci;

// What the user's file keeps after a dialog showed `scelte`: the user's own value (from
// `proprie`) where the school fixes one, so that it comes back should the school free it.
Impostazioni daConservare(const Impostazioni& scelte, const Impostazioni& proprie,
                          const Fissate& fissate);

} // namespace game
