// The name of a file the progress window suggests for a child's games: made from the name a
// child typed, which may hold anything, so that it is one harmless file name on any disk a
// school uses (a USB stick formatted for Windows too).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace storico {

// The longest file name suggested, in characters, its extension included.
inline constexpr std::size_t kNomeFileMassimo = 100;

// `nome` as a file name ending in `estensione` (".csv"): no '/' or other sign a file system
// refuses (each becomes '-'), no control, invisible or direction-changing character, runs of
// blanks as one space, no '.', '-' or blank at its start and no '.' or blank at its end, cut
// on a whole character to at most `massimo` characters with the extension. A name left empty
// gives "partite" before the extension.
std::string nomeFileSicuro(std::string_view nome, std::string_view estensione,
                           std::size_t massimo = kNomeFileMassimo);

} // namespace storico
