// A PostgreSQL server of a test's own: a new cluster in a temporary folder, listening only on
// a Unix socket in that folder, run as the user postgres when the test runs as root (the
// server refuses root). It is stopped and its folder removed whatever happens: by the
// destructor, and, should the test program die first (a crash, a timeout's kill), by a
// watchdog process that waits on a pipe from the test and acts when the pipe closes. A
// server stopped with SIGSTOP is continued before it is stopped.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace support {

// The folder of the server programs (initdb, pg_ctl, postgres): $QUORVANI_PG_BINDIR, else
// PostgreSQL 15's on Debian; "" when they are not there.
std::string cartellaServerPg();

// The exit status ctest reads as "skipped" (SKIP_RETURN_CODE).
inline constexpr int kSaltato = 77;

class ServerPg {
  public:
    // The superuser's name and password.
    static constexpr const char* kSuperutente = "postgres";
    static constexpr const char* kPassword = "segreta-del-test";

    // Makes and starts a server; nullptr with `errore` set when it cannot. A test's server
    // skips fsync (a crash here is the server's, not the disk's); a benchmark's may ask for
    // a `durevole` one, which syncs every commit as a real server does.
    static std::unique_ptr<ServerPg> avvia(std::string& errore, bool durevole = false);
    ServerPg(const ServerPg&) = delete;
    ServerPg& operator=(const ServerPg&) = delete;
    // Continues, stops (immediately) and removes the server.
    ~ServerPg();

    // The temporary folder that holds everything of the server.
    const std::string& radice() const { return root_; }
    // The folder of the socket: libpq's host.
    const std::string& socket() const { return socket_; }
    int porta() const { return 5432; }

    // Stops the server: "fast" as an administrator does, "immediate" as a crash; true when
    // it stopped.
    bool ferma(const std::string& modo = "fast");
    // Starts it again after ferma(); true when it answers.
    bool riparti();
    // Stops every process of the server (SIGSTOP), as a server that hangs; riprendi()
    // continues them.
    void sospendi();
    void riprendi();

    // A pg_service.conf entry named `nome` for `utente` with `password` on `database`.
    std::string servizio(const std::string& nome, const std::string& database,
                         const std::string& utente, const std::string& password) const;

    // The server's log, for a failing test to show.
    std::string log() const;

  private:
    ServerPg() = default;
    // Runs a server program (as postgres when root); true when it exited with 0.
    bool programma(const std::vector<std::string>& argv) const;
    std::vector<pid_t> processi() const;

    std::string bin_, root_, data_, socket_, logFile_;
    bool root_user_ = false;
    bool durevole_ = false;
    bool sospeso_ = false;
    int guardia_ = -1; // the write end of the watchdog's pipe
};

} // namespace support
