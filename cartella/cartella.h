// The program's data folder, where the record files and the history live: found by the
// XDG rules and created when missing, or the reason, in Italian, why there is none.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace cartella {

// The environment values that locate the data folder; empty means unset.
struct Ambiente {
    std::string xdgDataHome;
    std::string home;
};

// XDG_DATA_HOME and HOME of this process.
Ambiente ambienteDelProcesso();

// The data folder, or why there is none.
struct Cartella {
    std::string dir;    // absolute, with one trailing "/"; empty when it could not be had
    std::string errore; // Italian; empty exactly when dir is not
};

// The program's data folder "$XDG_DATA_HOME/quorvani/" (by default
// "$HOME/.local/share/quorvani/"), created with its parents (mode 0700) when missing.
// A relative XDG_DATA_HOME is ignored, as the XDG rules ask. Never throws.
Cartella trova(const Ambiente& ambiente);

// trova for the environment of this process.
Cartella trova();

// The path of `nome` in the folder `dir`, with or without its trailing "/".
std::string percorso(std::string_view dir, std::string_view nome);

// A free path beside `percorso` for a thing moved aside: `percorso` without `estensione`,
// then "-<tipo>-<YYYYMMDD-HHMMSS>" in local time ("-2", "-3"... after it while taken), then
// `estensione`. Taken means something stands at the path or at the path followed by one
// of `compagni` (the files that go along, as "-wal" beside a database).
std::string percorsoDaParte(const std::string& percorso, std::string_view tipo,
                            std::string_view estensione = {},
                            std::initializer_list<std::string_view> compagni = {});

// True when something other than a regular file, or a link to one, stands at `percorso`.
bool estraneo(const std::string& percorso);

// When something other than a regular file, or a link to one, stands at `percorso` (a folder,
// a FIFO, a socket, a device, a link that loops or leads nowhere), moves it aside beside itself
// as "-estraneo-<date>" and returns where it went; "" when nothing odd stood there. Opening such
// a thing could hang the program (a FIFO) or read forever (a device); it is never followed.
std::string togliSeEstraneo(const std::string& percorso, std::string_view estensione = {});

} // namespace cartella
