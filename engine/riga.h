// The check of a line of working that a child writes on the board, one line at a time: whether
// it follows from the last accepted line (the exercise itself at first), and whether it is right.
//
// A line is read as the board reads it: blanks dropped, one leading "=" dropped, "*" and "X"
// read as "x", "/" as ":". It is an expression of whole numbers written with digits only, the
// signs + - x : and round, square and curly brackets, each closed by its own kind.
#pragma once

#include "engine/diagnosi.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The most pieces (numbers, signs, brackets) a line may have to be read at all: far beyond
// any working of the game, short enough that a pasted text cannot stall the check.
inline constexpr std::size_t kMaxPezziRiga = 512;

// How a line stands after the one before: right, a wrong step, no step of it, or no
// expression at all.
enum class EsitoRiga { Giusta, Sbagliata, NonSegue, Illeggibile };

// The verdict on a line, with what explains a wrong one when it can be told.
// clang-format off
struct ControlloRiga {
    EsitoRiga esito;
    std::optional<Diagnosi> perche;  // only for Sbagliata, when the line is worth a whole number >= 0
};
// clang-format on

// The verdict on `riga` written right after `prima`, the last accepted line or the exercise.
ControlloRiga controllaRiga(std::string_view prima, std::string_view riga);

// `riga` as every line is read: blanks dropped, one leading "=" dropped, "*" and "X" as "x",
// "/" as ":".
std::string rigaLetta(std::string_view riga);

// The value of `riga` when it is a readable line worth a whole number of at least 0.
std::optional<long long> valoreIntero(std::string_view riga);

} // namespace engine
