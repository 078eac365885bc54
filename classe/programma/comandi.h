// The commands of quorvani-classe, apart from main() so that tests run them in-process:
//   prepara [--servizio NOME]    the server's schema, tables, board and roles
//   invia [--cartella CARTELLA]  this account's pending games, now
//   stato [--cartella CARTELLA]  the class configured, the server, games sent and waiting
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace classe::programma {

// Exit statuses.
inline constexpr int kFatto = 0;    // done; for invia, no game waits
inline constexpr int kNonFatto = 1; // it failed, or some games still wait
inline constexpr int kUsoSbagliato = 2;

// The help text, in Italian.
std::string aiuto();

// Runs the command line `argomenti` (without the program's name), writing what it has to
// say to `out` and its errors to `err`, in Italian; the exit status.
int esegui(const std::vector<std::string>& argomenti, std::ostream& out, std::ostream& err);

} // namespace classe::programma
