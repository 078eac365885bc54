/*
 * Finds the program's data folder from XDG_DATA_HOME, or else from HOME plus .local/share, and
 * creates each missing directory of it. It returns either the folder's path or an Italian reason;
 * trova catches exceptions and words them through motivo. Next to this are helpers for paths in
 * that folder. percorsoDaParte builds a free, time-stamped name next to a path, and
 * togliSeEstraneo uses it to rename aside anything at a path that is not a regular file or a link
 * to one.
 */
#include "cartella/cartella.h"

#include "cartella/errori.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <sys/stat.h>
#include <utility>

namespace cartella {

namespace {

constexpr std::string_view kNomeCartella = "quorvani";

// "/home/u//" becomes "/home/u"; a bare "/" becomes "", which makes the folder "/quorvani/".
std::string stripTrailingSlashes(std::string path) {
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

// Creates every missing directory of `path` (mode 0700, as the XDG rules ask);
// returns the reason of a failure, or "".
std::string makeDirectories(const std::string& path) {
    // The search starts at index 1, so the root is never made. Each slash ends one prefix, and the
    // trailing slash of dir yields the last one. EEXIST is accepted, but stat, which follows
    // links, then checks that a directory stands there; a file in the way reports ENOTDIR.
    for (std::size_t end = path.find('/', 1); end != std::string::npos;
         end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return "Impossibile creare la cartella " + part + ": " + motivo(errno);
        struct stat st {};
        if (::stat(part.c_str(), &st) != 0)
            return "Impossibile creare la cartella " + part + ": " + motivo(errno);
        if (!S_ISDIR(st.st_mode))
            return "Impossibile creare la cartella " + part + ": " + motivo(ENOTDIR);
    }
    return {};
}

Cartella cartellaDi(const Ambiente& ambiente) {
    std::string base;
    // A relative or empty XDG_DATA_HOME falls through to HOME.
    if (!ambiente.xdgDataHome.empty() && ambiente.xdgDataHome.front() == '/')
        base = stripTrailingSlashes(ambiente.xdgDataHome);
    else if (!ambiente.home.empty() && ambiente.home.front() == '/')
        base = stripTrailingSlashes(ambiente.home) + "/.local/share";
    else
        return {{},
                "Impossibile trovare la cartella dei dati: né XDG_DATA_HOME né HOME indicano un "
                "percorso assoluto"};
    std::string dir = base + "/" + std::string(kNomeCartella) + "/";
    if (std::string error = makeDirectories(dir); !error.empty())
        return {{}, std::move(error)};
    return {std::move(dir), {}};
}

bool occupato(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link still counts as taken.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string timbro() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    // The stamp is 15 characters in local time, well within buf.
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

} // namespace

Ambiente ambienteDelProcesso() {
    const auto get = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    return {get("XDG_DATA_HOME"), get("HOME")};
}

Cartella trova(const Ambiente& ambiente) {
    try {
        // Exceptions, such as bad_alloc while strings are built, become the reason, so trova never
        // throws.
        return cartellaDi(ambiente);
    } catch (const std::exception& e) {
        return {{}, "Impossibile trovare la cartella dei dati: " + motivo(e)};
    }
}

Cartella trova() {
    try {
        return cartellaDi(ambienteDelProcesso());
    } catch (const std::exception& e) {
        return {{}, "Impossibile trovare la cartella dei dati: " + motivo(e)};
    }
}

// "a" or "a/" with "b" both give "a/b"; an empty dir gives just "b".
std::string percorso(std::string_view dir, std::string_view nome) {
    std::string path(dir);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += nome;
    return path;
}

std::string percorsoDaParte(const std::string& percorso, std::string_view tipo,
                            std::string_view estensione,
                            std::initializer_list<std::string_view> compagni) {
    // The extension is cut only when the path ends with it, but it is appended in every case.
    std::string base = percorso;
    if (!estensione.empty() && base.size() >= estensione.size() &&
        base.compare(base.size() - estensione.size(), estensione.size(), estensione) == 0)
        base.resize(base.size() - estensione.size());
    base += "-" + std::string(tipo) + "-" + timbro();
    const auto taken = [&](const std::string& candidate) {
        if (occupato(candidate))
            return true;
        for (const std::string_view compagno : compagni)
            if (occupato(candidate + std::string(compagno)))
                return true;
        return false;
    };
    std::string target = base + std::string(estensione);
    // Numbering starts at 2 and goes on until neither the name nor any companion name beside it
    // exists.
    for (int n = 2; taken(target); ++n)
        target = base + "-" + std::to_string(n) + std::string(estensione);
    return target;
}

} // namespace cartella

namespace cartella {

bool estraneo(const std::string& percorso) {
    struct stat link {};
    // Any failure of lstat counts as nothing there.
    if (::lstat(percorso.c_str(), &link) != 0)
        return false; // nothing there
    struct stat target {};
    // A link whose stat fails, because it dangles or loops, counts as foreign.
    return !S_ISREG(link.st_mode) &&
           !(S_ISLNK(link.st_mode) && ::stat(percorso.c_str(), &target) == 0 &&
             S_ISREG(target.st_mode));
}

std::string togliSeEstraneo(const std::string& percorso, std::string_view estensione) {
    if (!estraneo(percorso))
        return {};
    const std::string daParte = percorsoDaParte(percorso, "estraneo", estensione);
    // rename moves the entry itself, so a link is moved and not its target; a failed rename also
    // returns "".
    if (std::rename(percorso.c_str(), daParte.c_str()) != 0)
        return {};
    return daParte;
}

} // namespace cartella
