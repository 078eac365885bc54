/*
 * Turns errno values and caught exceptions into short Italian reasons for the program's messages.
 * paroleDi scans the kParole table in order, so where two names share a value the earlier row's
 * words win. motivo(int) falls back to a sentence that names the code. motivo(exception) maps a
 * failed allocation to ENOMEM and a system_error to its code before handing them to motivo(int).
 */
#include "cartella/errori.h"

#include "testo/numeri.h"

#include <array>
#include <cerrno>
#include <new>
#include <system_error>
#include <utility>

namespace cartella {

namespace {

// The errors a save, a load or the history can meet on a local or a network disk. Some
// names are one value on Linux (EAGAIN and EWOULDBLOCK, ENOTSUP and EOPNOTSUPP): the
// first row of a value is the one read.
constexpr std::array<std::pair<int, std::string_view>, 38> kParole{{
    {EACCES, "permesso negato"},
    {EPERM, "permesso negato"},
    {EROFS, "il disco è di sola lettura"},
    {ENOSPC, "il disco è pieno"},
    {EDQUOT, "lo spazio concesso sul disco è esaurito"},
    {EIO, "errore del disco"},
    {ENOENT, "il file o la cartella non esiste"},
    {ENOTDIR, "una parte del percorso non è una cartella"},
    {EISDIR, "è una cartella"},
    {EBADF, "il file non è aperto nel modo che l'operazione chiede"},
    {ENOLCK, "il disco non permette di bloccare i file"},
    {EAGAIN, "il file è occupato in questo momento"},
    {EWOULDBLOCK, "il file è occupato in questo momento"},
    {EINTR, "operazione interrotta"},
    {EMFILE, "troppi file aperti"},
    {ENFILE, "troppi file aperti"},
    {ENAMETOOLONG, "il percorso è troppo lungo"},
    {ELOOP, "il percorso passa per un collegamento simbolico che non si può seguire"},
    {ETXTBSY, "il file è in uso da un programma"},
    {EEXIST, "il file esiste già"},
    {EXDEV, "il file si trova su un altro disco"},
    {ESTALE, "il file sul disco di rete non è più valido"},
    {ENOMEM, "memoria esaurita"},
    {EFBIG, "il file è troppo grande"},
    {EOVERFLOW, "il file è troppo grande"},
    {ENXIO, "il dispositivo non è disponibile"},
    {ENODEV, "il dispositivo non è disponibile"},
    {EBUSY, "il file o il disco è occupato"},
    {ENOTEMPTY, "la cartella non è vuota"},
    {EMLINK, "il file ha troppi collegamenti"},
    {EINVAL, "l'operazione non è valida per questo file"},
    {ENOTSUP, "il disco non consente questa operazione"},
    {EOPNOTSUPP, "il disco non consente questa operazione"},
    {ENOSYS, "il sistema non consente questa operazione"},
    {ETIMEDOUT, "il disco di rete non risponde"},
    {EHOSTDOWN, "il disco di rete non risponde"},
    {ENETDOWN, "la rete non è disponibile"},
    {EDEADLK, "il blocco del file porterebbe ad aspettare per sempre"},
}};

} // namespace

// A linear search over the 38 rows; nullopt for any value not listed, 0 included.
std::optional<std::string_view> paroleDi(int err) {
    for (const auto& [value, parole] : kParole)
        if (value == err)
            return parole;
    return std::nullopt;
}

// An unlisted code, 0 included, comes back as the unexpected-error sentence, with the code written
// by testo::numero.
std::string motivo(int err) {
    if (const auto parole = paroleDi(err))
        return std::string(*parole);
    return "errore imprevisto del sistema (codice " + testo::numero(err) + ")";
}

std::string motivo(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return motivo(ENOMEM);
    // Only the generic and system categories carry errno values. A code of any other category is
    // not read as one and falls to the last line.
    if (const auto* system = dynamic_cast<const std::system_error*>(&e);
        system && (system->code().category() == std::generic_category() ||
                   system->code().category() == std::system_category()))
        return motivo(system->code().value());
    return "errore imprevisto del programma";
}

} // namespace cartella
