// Reading a small file the programs did not make: only a regular file is opened (opening a
// device can act on it), and without blocking (a FIFO put in its place stops nobody); plain
// system calls, so that a read at start sets up no C++ stream and its locale.
#pragma once

#include <cstddef>
#include <string>

namespace cartella {

struct Letti {
    std::string bytes;
    bool troncato = false; // the file goes on beyond the bytes read
    int err = 0;           // errno of a failure; -1: not a regular file
};

// The first `limite` bytes of the regular file at `percorso`. With `seguiLink` false a link
// is not followed: for a file that the program alone makes, where a link is never its own.
Letti leggiFile(const std::string& percorso, std::size_t limite, bool seguiLink = true);

} // namespace cartella
