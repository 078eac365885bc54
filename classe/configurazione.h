// Which class server this computer sends its games to: the group [classe] of the system-wide
// settings file, /etc/xdg/quorvani/quorvani.conf, as Qt's QSettings finds it in system scope
// (each folder of XDG_CONFIG_DIRS in turn, /etc/xdg when it is unset). A user's own settings
// file is never read here: a child cannot turn the class off or point it elsewhere.
// Plain C++ with no library, so that the game reads it without loading the server's client.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace classe {

// The group and keys of the settings file, named once.
inline constexpr std::string_view kGruppo = "classe";
inline constexpr std::string_view kChiaveServizio = "servizio";
inline constexpr std::string_view kChiaveClasse = "classe";

// The class server as the system's settings name it.
struct Configurazione {
    std::string servizio; // a libpq service name (pg_service.conf); "" when no class is set
    std::string classe;   // the class's name, "4B"; may be ""
    std::string file;     // the settings file that named the service; "" when none did

    // True when the games are also sent to a class server.
    bool attiva() const { return !servizio.empty(); }
};

// The system-wide settings files that may hold the group, most important first, for the
// value of XDG_CONFIG_DIRS `xdgConfigDirs` (nothing: this process's).
std::vector<std::string> fileDiSistema(std::optional<std::string_view> xdgConfigDirs = {});

// The class server of this computer; each key is taken from the first file that holds it.
Configurazione leggiConfigurazione(std::optional<std::string_view> xdgConfigDirs = {});

// The value of `chiave` in the group `gruppo` of settings text as QSettings writes and reads
// it (quotes, backslash escapes, ";" comments); nothing when the key is not there or holds a
// list.
std::optional<std::string> valoreIni(std::string_view testo, std::string_view gruppo,
                                     std::string_view chiave);

} // namespace classe
