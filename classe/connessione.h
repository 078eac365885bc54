// One connection to the class server through libpq, where no call waits longer than its time:
// connecting and each command are given a few seconds, checked here on the client's clock
// (a server that is stopped or cut off enforces none of its own), and a stop request ends
// the wait within a tenth of a second. What fails is said in Italian.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace classe {

// How long the server is waited for.
struct Tempi {
    std::chrono::milliseconds connessione{3000}; // to connect and log in
    std::chrono::milliseconds comando{3000};     // for each command (also the server's limit)
};

// What kind of thing went wrong.
enum class Guasto {
    Nessuno,
    ServizioIgnoto,   // the service is not in pg_service.conf
    NonRaggiungibile, // no server answers there, or the connection broke
    AccessoRifiutato, // the server refused the login
    TempoScaduto,     // the server did not answer in time
    Interrotto,       // a stop was requested
    Permesso,         // the login may not do that
    Dati,             // the server refused the data (a game that breaks a rule of the tables)
    Tabelle,          // the class's tables are not there: the server was not prepared
    Altro,
};

// Why something failed: the message is Italian, for the teacher; the detail is the client's
// or the server's own text (often English), for whoever looks into it.
struct Errore {
    Guasto guasto = Guasto::Nessuno;
    std::string messaggio;
    std::string dettaglio;
    std::string sqlstate;

    explicit operator bool() const { return guasto != Guasto::Nessuno; }
};

// The rows of a command that succeeded.
class Risultato {
  public:
    explicit Risultato(pg_result* r) : r_(r) {}
    Risultato(Risultato&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    Risultato& operator=(Risultato&& o) noexcept;
    Risultato(const Risultato&) = delete;
    Risultato& operator=(const Risultato&) = delete;
    ~Risultato();

    int righe() const;
    std::string testo(int riga, int colonna) const;
    long long intero(int riga, int colonna) const;
    // How many rows an INSERT, UPDATE or DELETE touched.
    long long toccate() const;

  private:
    pg_result* r_;
};

// A parameter of a command: text, or NULL.
using Parametro = std::optional<std::string>;

class Connessione {
  public:
    // Connects to the libpq service `servizio` ("" for libpq's own defaults, the PG* variables
    // and the local socket), waiting at most tempi.connessione. Never throws: check aperta().
    static Connessione apri(const std::string& servizio, const Tempi& tempi = {},
                            std::stop_token stop = {});
    // The same server and database as the service, as the login `utente` with `password`
    // (the teacher's, typed in, never kept).
    static Connessione apriCome(const std::string& servizio, const std::string& utente,
                                const std::string& password, const Tempi& tempi = {},
                                std::stop_token stop = {});

    Connessione(Connessione&& o) noexcept;
    Connessione& operator=(Connessione&& o) noexcept;
    Connessione(const Connessione&) = delete;
    Connessione& operator=(const Connessione&) = delete;
    ~Connessione();

    // True while the connection can run commands.
    bool aperta() const { return conn_ != nullptr; }
    // Why the connection or the last command failed.
    const Errore& errore() const { return errore_; }

    // Runs one command with `parametri` as $1, $2... (text, never spliced into the command),
    // waiting at most tempi.comando; the rows, or nothing with errore() set. A command that
    // timed out, was stopped or lost the server closes the connection.
    std::optional<Risultato> esegui(std::string_view sql,
                                    const std::vector<Parametro>& parametri = {});

    // Rolls back the transaction a failed command left open, keeping errore() as that
    // command's.
    void annulla();

  private:
    Connessione() = default;
    void chiudi();
    static Connessione connetti(const std::string& servizio, const std::string* utente,
                                const std::string* password, const Tempi& tempi,
                                std::stop_token stop);

    pg_conn* conn_ = nullptr;
    Tempi tempi_;
    std::stop_token stop_;
    Errore errore_;
};

// The Italian words for a failed login or connection, from libpq's message and what the
// connection had reached; for tests.
Errore erroreDiConnessione(std::string_view messaggioLibpq, bool serverHaRisposto,
                           bool servePassword);

// A PostgreSQL array literal of texts, "{"a","b\"c",NULL}", for a text[] parameter: every
// element quoted, so that any text comes back as it was.
std::string arrayDiTesti(const std::vector<Parametro>& elementi);

} // namespace classe
