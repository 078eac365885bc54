/*
 * Reads at most a given number of bytes from a regular file using plain system calls. The path is
 * first checked with stat or lstat, then opened without blocking, then checked again through the
 * open descriptor. It is read in a loop, and one more byte shows whether the file goes on.
 */
#include "cartella/lettura.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cartella {
namespace {

// The errno for what `st` describes when it is no regular file: EISDIR, or -1.
int nonUnFile(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? EISDIR : -1;
}

} // namespace

Letti leggiFile(const std::string& percorso, std::size_t limite, bool seguiLink) {
    Letti r;
    struct stat st {};
    // The type is checked before opening, so a device or FIFO is never opened at all.
    if ((seguiLink ? ::stat(percorso.c_str(), &st) : ::lstat(percorso.c_str(), &st)) != 0) {
        r.err = errno;
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.err = nonUnFile(st);
        return r;
    }
    // O_NONBLOCK keeps a FIFO put in place of the file meanwhile from stopping the program.
    struct Descrittore {
        int fd;
        ~Descrittore() {
            if (fd >= 0)
                ::close(fd);
        }
    } file{::open(percorso.c_str(),
                  O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (seguiLink ? 0 : O_NOFOLLOW))};
    // fstat on the descriptor checks what was actually opened, since the path may have been
    // replaced between the check above and open.
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0) {
        r.err = errno;
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.err = nonUnFile(st);
        return r;
    }
    r.bytes.assign(limite, '\0');
    std::size_t got = 0;
    while (got < limite) {
        const ssize_t n = ::read(file.fd, r.bytes.data() + got, limite - got);
        // A read interrupted by a signal is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            r.err = errno;
            r.bytes.clear();
            return r;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    r.bytes.resize(got);
    // Only a full buffer can hide more, so one extra byte is read; a file of exactly limite bytes
    // is therefore not marked troncato.
    if (got == limite) {
        char more = 0;
        ssize_t n = 0;
        do
            n = ::read(file.fd, &more, 1);
        while (n < 0 && errno == EINTR);
        r.troncato = n > 0;
    }
    return r;
}

} // namespace cartella
