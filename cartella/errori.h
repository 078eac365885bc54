// The words of the system's errors, in Italian, for every message of the game that tells
// why a file or a folder could not be had: one table, so that the record and the history
// give the same reason for the same cause.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace cartella {

// The words of errno `err` from the table, or nothing when the table has none.
std::optional<std::string_view> paroleDi(int err);

// The cause of a failed system call (errno `err`), in words a child's parent can follow;
// one the table does not know is "errore imprevisto del sistema (codice N)".
std::string motivo(int err);

// The cause of an exception that stopped an operation, in the same words: memory that ran
// out, a failed system call by its errno, anything else "errore imprevisto del programma".
std::string motivo(const std::exception& e);

} // namespace cartella
