// The rules of the history's rows that do not depend on the file: the kinds of exercise an
// answer is counted under, and the id and computer a game is kept with.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace storico {

// The kinds of exercise, by what the shown text contains.
enum class TipoEsercizio { Tonde, Quadre, Graffe, Per, Diviso };
inline constexpr std::array<TipoEsercizio, 5> kTipi{TipoEsercizio::Tonde, TipoEsercizio::Quadre,
                                                    TipoEsercizio::Graffe, TipoEsercizio::Per,
                                                    TipoEsercizio::Diviso};

// How the kind is written: "( )", "[ ]", "{ }", "x", ":".
std::string_view nomeTipo(TipoEsercizio tipo);

// The kinds an exercise as shown belongs to, as a set of bits (1 << TipoEsercizio).
unsigned tipiEsercizio(std::string_view mostrato);

// The lines of working of an answer as one text, a line of the text each; and back.
std::string righeUnite(const std::vector<std::string>& righe);
std::vector<std::string> righeDivise(std::string_view testo);

// A new stable id for a game: a random UUID (version 4, from std::random_device), written in
// small hexadecimal digits as 8-4-4-4-12.
std::string nuovoId();

// This computer's name (gethostname), or "" when it has none.
std::string nomeComputer();

} // namespace storico
