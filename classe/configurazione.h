// Which class server this computer sends its games to: the group [classe] of the school's
// settings file (cartella/sistema.h), never a user's own: a child cannot turn the class off or
// point it elsewhere. Plain C++ with no library, so that the game reads it without loading the
// server's client.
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

// The class server of this computer, read from the school's settings file
// (cartella/sistema.h): each key from the first file that holds it.
Configurazione leggiConfigurazione(std::optional<std::string_view> xdgConfigDirs = {});

} // namespace classe
