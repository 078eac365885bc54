// What the programs that write example histories share: their command line (one data folder,
// made if missing) and the history opened there.
#pragma once

#include "storico/letture.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

namespace esempio {

// The history in the folder named by `argv`, or nothing, with `esito` the program's exit
// status (2 for a wrong command line, 1 for a history that cannot be opened) and the reason
// printed.
inline std::optional<storico::Letture> apri(int argc, char** argv, int& esito) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s CARTELLA\n", argv[0]);
        esito = 2;
        return std::nullopt;
    }
    std::error_code ignored; // a folder that cannot be made is told by apri() below
    std::filesystem::create_directories(argv[1], ignored);
    storico::Letture s = storico::Letture::apri(argv[1]);
    if (!s.pronto()) {
        std::fprintf(stderr, "%s\n", s.errore().c_str());
        esito = 1;
        return std::nullopt;
    }
    esito = 0;
    return s;
}

} // namespace esempio
