// The school's settings file, /etc/xdg/quorvani/quorvani.conf, as the system-wide settings are
// found (each folder of XDG_CONFIG_DIRS in turn, /etc/xdg when it is unset), and read by one
// rule: each key is taken from the first file that holds it, as QSettings merges the system's
// folders. A user's own settings file is never read here: a child cannot change what the
// school fixed. Plain C++ with no library, read at every start of the game, never held up by
// a FIFO or a device in the file's place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cartella {

// The system-wide settings files that may hold the school's settings, most important first,
// for the value of XDG_CONFIG_DIRS `xdgConfigDirs` (nothing: this process's).
std::vector<std::string> fileDiSistema(std::optional<std::string_view> xdgConfigDirs = {});

// A value of the school's settings, without blanks at its ends, and the file it came from.
struct ValoreDiSistema {
    std::string valore;
    std::string file;
};

// The value of `chiave` in the group `gruppo`, from the first of fileDiSistema() that holds
// it; nothing when none does.
std::optional<ValoreDiSistema> valoreDiSistema(std::string_view gruppo, std::string_view chiave,
                                               std::optional<std::string_view> xdgConfigDirs = {});

// The value of `chiave` in the group `gruppo` of settings text as QSettings writes and reads
// it (quotes, backslash escapes, ";" comments); nothing when the key is not there or holds a
// list.
std::optional<std::string> valoreIni(std::string_view testo, std::string_view gruppo,
                                     std::string_view chiave);

} // namespace cartella
