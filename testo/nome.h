// The one rule of a child's name, for the history on the PC and for the class server alike:
// how a typed name is shown, and the key that tells two spellings of one child apart from two
// children.
#pragma once

#include <string>
#include <string_view>

namespace testo {

// How an empty name (or one of blanks only) is shown.
inline constexpr std::string_view kSenzaNome = "Senza nome";

// `s` without the blanks (space, tab, line ends, vertical tab, form feed) at its ends.
std::string_view senzaSpaziAiLati(std::string_view s);

// A name as shown: trimmed, kSenzaNome when nothing is left.
std::string nomeMostrato(std::string_view nome);

// The small letter of a capital of the scripts a classroom is likely to type (ASCII,
// Latin-1, Latin Extended-A and B with the Romanian Ș and Ț, Greek and Cyrillic); any other
// character as it is.
char32_t minuscola(char32_t c);

// The grouping key of a name: blanks at the ends removed, every capital minuscola() knows in
// small case, bytes that are no UTF-8 kept as they are. "" for an empty name.
std::string chiave(std::string_view nome);

} // namespace testo
