// How the game has its pending games sent without ever waiting for the server, nor loading
// the server's client library: a worker thread runs the sender program, "quorvani-classe
// invia", and waits for it. The program is ended with the game (PR_SET_PDEATHSIG): a send in
// flight is abandoned there, and its game stays pending for the next time. Plain C++.
#pragma once

#include <chrono>
#include <string>

namespace classe {

// The name of the sender program, installed beside the game.
inline constexpr const char* kProgramma = "quorvani-classe";

// How long the game lets the sender run before it ends it: long enough for a class's whole
// backlog, short enough that a stuck one does not linger.
inline constexpr std::chrono::seconds kLimiteInvio{120};

// When a class server is configured, runs `programma invia --cartella CARTELLA` with its
// output thrown away, and waits for it at most `limite`, after which it is ended. Does
// nothing when no class is configured or the program is missing. The exit status of the
// program, or -1 when it did not run or was ended. Call it on a worker thread.
int inviaConIlProgramma(const std::string& programma, const std::string& cartella,
                        std::chrono::milliseconds limite = kLimiteInvio);

// inviaConIlProgramma() on a thread of its own, which nothing waits for.
void inviaInDisparte(std::string programma, std::string cartella);

} // namespace classe
