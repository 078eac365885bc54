/*
 * Talks to the class server through libpq without ever blocking. Opening drives PQconnectPoll, and
 * each command is sent, flushed and read in loops that wait with poll in slices of at most 100 ms,
 * so a deadline or a stop request ends them. Every failure becomes an Errore: built from libpq's
 * message for a failed connection, from the SQLSTATE for a failed command, or directly for a
 * timeout or a stop. Connessione owns the PGconn and Risultato owns one PGresult, and each frees
 * its own when destroyed or overwritten by a move. A command that times out, is stopped or loses
 * the connection closes it, so later commands fail at once with the kept error.
 */
#include "classe/connessione.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <libpq-fe.h>
#include <poll.h>
#include <utility>

namespace classe {

namespace {

using Clock = std::chrono::steady_clock;

// A command is given this much beyond the server's own statement_timeout, so that a server
// that answers says why itself.
constexpr std::chrono::milliseconds kMargine{500};
// How often a wait looks at the stop request.
constexpr int kPassoMs = 100;

// The outcome of a wait: ready, deadline passed, stop requested, or a socket that cannot be waited
// on or a failed poll.
enum class Attesa { Pronto, Scaduto, Fermato, Guasto };

// Waits until `fd` is ready for `events`, the deadline passes or a stop is requested.
Attesa aspetta(int fd, short events, Clock::time_point deadline, const std::stop_token& stop) {
    // A negative socket, which PQsocket gives when there is no connection, cannot be polled.
    if (fd < 0)
        return Attesa::Guasto;
    for (;;) {
        if (stop.stop_requested())
            return Attesa::Fermato;
        // Each poll waits for the time left or 100 ms, whichever is less, so a stop request is
        // seen within about 100 ms; with 350 ms left the polls last about 100, 100, 100 and 50 ms.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Attesa::Scaduto;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kPassoMs)));
        if (r > 0)
            return Attesa::Pronto;
        // A poll that timed out or was interrupted loops again, checking the stop and the deadline
        // anew.
        if (r < 0 && errno != EINTR)
            return Attesa::Guasto;
    }
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A null pointer gives an empty text; trailing newlines and spaces are cut.
std::string trimmedText(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

std::string seconds(std::chrono::milliseconds ms) {
    // Rounded up to whole seconds: 1500 ms gives "2 secondi", 1000 ms gives "1 secondo".
    const long long s = (ms.count() + 999) / 1000;
    return std::to_string(s) + (s == 1 ? " secondo" : " secondi");
}

// Sorts a failed command by its SQLSTATE, using the connection's message when there is no result.
// The order matters: exact codes come first, then class 08, the server shutdown codes or a broken
// connection, then classes 22 and 23 for data the server refused, and anything else is Altro.
Errore fromResult(const PGresult* r, PGconn* conn) {
    Errore e;
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    e.sqlstate = state ? state : "";
    e.dettaglio = trimmedText(r ? PQresultErrorMessage(r) : PQerrorMessage(conn));
    // A result whose own message is empty falls back to the connection's message.
    if (e.dettaglio.empty())
        e.dettaglio = trimmedText(PQerrorMessage(conn));
    const std::string& s = e.sqlstate;
    // The first two characters of a SQLSTATE are its class; an empty state gives an empty class
    // and reaches only the connection check or Altro.
    const std::string cls = s.substr(0, 2);
    if (s == "42501") {
        e.guasto = Guasto::Permesso;
        e.messaggio = "il server non permette a questo utente di farlo";
    } else if (s == "42P01" || s == "3F000") {
        e.guasto = Guasto::Tabelle;
        e.messaggio = "sul server mancano le tabelle della classe: va preparato con "
                      "\"quorvani-classe prepara\"";
    } else if (s == "57014") {
        e.guasto = Guasto::TempoScaduto;
        e.messaggio = "il server non ha finito in tempo";
    } else if (cls == "08" || s == "57P01" || s == "57P02" || s == "57P03" ||
               PQstatus(conn) == CONNECTION_BAD) {
        e.guasto = Guasto::NonRaggiungibile;
        e.messaggio = "la connessione con il server si è interrotta";
    } else if (cls == "22" || cls == "23") {
        e.guasto = Guasto::Dati;
        e.messaggio = "il server ha rifiutato i dati di una partita";
    } else {
        e.guasto = Guasto::Altro;
        e.messaggio = "il server ha risposto con un errore";
    }
    return e;
}

} // namespace

// Sorts a failed connection by the words of libpq's message, since only that text is at hand here;
// the checks run in order and the first match wins, with Italian words matching a server that
// answers in Italian. serverHaRisposto separates a refusal from a server never reached: after the
// start-up packet, "closed the connection" still counts as unreachable, while any other unmatched
// message counts as a refusal.
Errore erroreDiConnessione(std::string_view messaggio, bool serverHaRisposto, bool servePassword) {
    Errore e;
    e.dettaglio = std::string(messaggio);
    while (!e.dettaglio.empty() && (e.dettaglio.back() == '\n' || e.dettaglio.back() == ' '))
        e.dettaglio.pop_back();
    const std::string_view m = messaggio;
    if (contains(m, "definition of service") || contains(m, "service file")) {
        e.guasto = Guasto::ServizioIgnoto;
        e.messaggio = "il servizio non è descritto in pg_service.conf";
    } else if (servePassword || contains(m, "no password supplied")) {
        e.guasto = Guasto::AccessoRifiutato;
        e.messaggio = "il server ha rifiutato l'accesso: chiede una password, e il servizio non "
                      "ne dà una";
    } else if (contains(m, "authentication failed") || contains(m, "pg_hba.conf") ||
               contains(m, "autenticazione") || contains(m, "not permitted to log in") ||
               contains(m, "role \"") || contains(m, "ruolo \"")) {
        e.guasto = Guasto::AccessoRifiutato;
        e.messaggio = "il server ha rifiutato l'accesso: nome utente o password sbagliati, o "
                      "questo computer non è ammesso";
    } else if (contains(m, "database \"") || contains(m, "il database")) {
        e.guasto = Guasto::Altro;
        e.messaggio = "il database indicato nel servizio non esiste sul server";
    } else if (contains(m, "timeout expired")) {
        e.guasto = Guasto::TempoScaduto;
        e.messaggio = "il server non ha risposto in tempo";
    } else if (contains(m, "starting up") || contains(m, "shutting down") ||
               contains(m, "recovery mode")) {
        e.guasto = Guasto::NonRaggiungibile;
        e.messaggio = "il server si sta avviando o fermando: si riproverà più tardi";
    } else if (contains(m, "too many") || contains(m, "troppi")) {
        e.guasto = Guasto::Altro;
        e.messaggio = "il server ha già troppe connessioni: si riproverà più tardi";
    } else if (serverHaRisposto && !contains(m, "closed the connection")) {
        e.guasto = Guasto::AccessoRifiutato;
        e.messaggio = "il server non ha accettato la connessione";
    } else {
        e.guasto = Guasto::NonRaggiungibile;
        e.messaggio = "il server non risponde: è spento, o non si raggiunge da questo computer";
    }
    return e;
}

// Builds a PostgreSQL array literal of texts: each element is double-quoted with quotes and
// backslashes escaped, and an empty Parametro becomes an unquoted NULL. Elements a, none and x"y
// give {"a",NULL,"x\"y"}; an empty list gives {}.
std::string arrayDiTesti(const std::vector<Parametro>& elementi) {
    std::string out = "{";
    for (std::size_t i = 0; i < elementi.size(); ++i) {
        if (i)
            out += ',';
        if (!elementi[i]) {
            out += "NULL";
            continue;
        }
        out += '"';
        for (char c : *elementi[i]) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

// ---- Risultato -------------------------------------------------------------------------

Risultato& Risultato::operator=(Risultato&& o) noexcept {
    // Self-assignment is skipped, because it would clear the very result it then keeps.
    if (this != &o) {
        PQclear(r_);
        r_ = std::exchange(o.r_, nullptr);
    }
    return *this;
}

Risultato::~Risultato() {
    PQclear(r_);
}

int Risultato::righe() const {
    return PQntuples(r_);
}

std::string Risultato::testo(int riga, int colonna) const {
    return std::string(PQgetvalue(r_, riga, colonna),
                       static_cast<std::size_t>(PQgetlength(r_, riga, colonna)));
}

// strtoll gives 0 for a NULL column, whose value libpq returns as an empty text, and for any text
// that is not a number.
long long Risultato::intero(int riga, int colonna) const {
    return std::strtoll(PQgetvalue(r_, riga, colonna), nullptr, 10);
}

// PQcmdTuples gives an empty text for a command that reports no row count, which reads as 0.
long long Risultato::toccate() const {
    return std::strtoll(PQcmdTuples(r_), nullptr, 10);
}

// ---- Connessione -----------------------------------------------------------------------

Connessione Connessione::apri(const std::string& servizio, const Tempi& tempi,
                              std::stop_token stop) {
    // Uses the user and password named by the service itself.
    return connetti(servizio, nullptr, nullptr, tempi, std::move(stop));
}

Connessione Connessione::apriCome(const std::string& servizio, const std::string& utente,
                                  const std::string& password, const Tempi& tempi,
                                  std::stop_token stop) {
    // The given user and password override those of the service.
    return connetti(servizio, &utente, &password, tempi, std::move(stop));
}

Connessione Connessione::connetti(const std::string& servizio, const std::string* utente,
                                  const std::string* password, const Tempi& tempi,
                                  std::stop_token stop) {
    Connessione c;
    c.tempi_ = tempi;
    c.stop_ = stop;
    // The server's own limits, for a server that answers; the client's clock below for one
    // that does not. libpq takes whole seconds, at least 2.
    const std::string connectTimeout =
        std::to_string(std::max<long long>(2, (tempi.connessione.count() + 999) / 1000));
    // Both server limits take tempi.comando in milliseconds, so the server itself cancels a long
    // command with SQLSTATE 57014 before esegui's deadline, which adds kMargine. For
    // connect_timeout above, 1500 ms gives 2 and 500 ms also gives 2.
    const std::string options = "-c statement_timeout=" + std::to_string(tempi.comando.count()) +
                                " -c lock_timeout=" + std::to_string(tempi.comando.count()) +
                                " -c client_min_messages=warning";
    std::vector<const char*> keys, values;
    // An empty service adds no service key, leaving libpq's defaults and environment to choose the
    // server.
    if (!servizio.empty()) {
        keys.push_back("service");
        values.push_back(servizio.c_str());
    }
    // Given after the service, so that they take its place.
    if (utente) {
        keys.push_back("user");
        values.push_back(utente->c_str());
    }
    if (password) {
        keys.push_back("password");
        values.push_back(password->c_str());
    }
    keys.insert(keys.end(), {"connect_timeout", "options", "application_name", "client_encoding"});
    values.insert(values.end(), {connectTimeout.c_str(), options.c_str(), "quorvani", "UTF8"});
    // Both arrays end with a null entry, as PQconnectStartParams expects.
    keys.push_back(nullptr);
    values.push_back(nullptr);

    // The final 0 keeps a dbname value from being expanded as a connection string.
    PGconn* conn = PQconnectStartParams(keys.data(), values.data(), 0);
    if (conn == nullptr) {
        c.errore_ = {Guasto::Altro, "memoria esaurita", {}, {}};
        return c;
    }
    // fail frees the half-made PGconn before returning, so the Connessione never owns a failed
    // one.
    const auto fail = [&](Errore e) {
        PQfinish(conn);
        c.errore_ = std::move(e);
        return std::move(c);
    };
    // A connection that fails at once never reached the server, so serverHaRisposto is false.
    if (PQstatus(conn) == CONNECTION_BAD)
        return fail(
            erroreDiConnessione(PQerrorMessage(conn), false, PQconnectionNeedsPassword(conn) != 0));
    const Clock::time_point deadline = Clock::now() + tempi.connessione;
    // libpq requires the first wait to be for writing, before the first PQconnectPoll.
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    bool answered = false; // the start-up packet went out: a failure now is the server's word
    while (polling != PGRES_POLLING_OK) {
        if (polling == PGRES_POLLING_FAILED)
            return fail(erroreDiConnessione(PQerrorMessage(conn), answered,
                                            PQconnectionNeedsPassword(conn) != 0));
        const short events = polling == PGRES_POLLING_READING ? POLLIN : POLLOUT;
        switch (aspetta(PQsocket(conn), events, deadline, stop)) {
        case Attesa::Scaduto:
            return fail({Guasto::TempoScaduto,
                         "il server non ha risposto entro " + seconds(tempi.connessione),
                         {},
                         {}});
        case Attesa::Fermato:
            return fail({Guasto::Interrotto, "invio interrotto", {}, {}});
        case Attesa::Guasto:
            return fail(erroreDiConnessione(PQerrorMessage(conn), answered, false));
        case Attesa::Pronto:
            break;
        }
        polling = PQconnectPoll(conn);
        const ConnStatusType status = PQstatus(conn);
        // Once libpq is waiting on or hearing from the server, answered becomes true and stays
        // true.
        answered = answered || status == CONNECTION_AWAITING_RESPONSE ||
                   status == CONNECTION_AUTH_OK || status == CONNECTION_CHECK_STANDBY;
    }
    // The server's notices ("already exists, skipping") are for nobody here.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    // Writes never block from here on: a command's wait is the loop's in esegui().
    if (PQsetnonblocking(conn, 1) != 0)
        return fail({Guasto::Altro,
                     "la connessione non si può preparare",
                     trimmedText(PQerrorMessage(conn)),
                     {}});
    // The PGconn is stored only once it is fully set up, so conn_ stays null on every failure
    // path.
    c.conn_ = conn;
    return c;
}

// The moved-from object keeps no connection, so its destructor closes nothing.
Connessione::Connessione(Connessione&& o) noexcept
    : conn_(std::exchange(o.conn_, nullptr)), tempi_(o.tempi_), stop_(std::move(o.stop_)),
      errore_(std::move(o.errore_)) {}

Connessione& Connessione::operator=(Connessione&& o) noexcept {
    if (this != &o) {
        // The connection held before is closed first so that it is not leaked.
        chiudi();
        conn_ = std::exchange(o.conn_, nullptr);
        tempi_ = o.tempi_;
        stop_ = std::move(o.stop_);
        errore_ = std::move(o.errore_);
    }
    return *this;
}

Connessione::~Connessione() {
    chiudi();
}

void Connessione::chiudi() {
    // In non-blocking mode the goodbye to the server is not waited for either.
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
}

// Sends one command with text parameters and waits for all its results, keeping only the last. On
// success errore_ is cleared and the result returned; on failure errore_ says why. A timeout, a
// stop or a broken socket closes the connection, while a plain SQL error keeps it open unless
// libpq reports it bad.
std::optional<Risultato> Connessione::esegui(std::string_view sql,
                                             const std::vector<Parametro>& parametri) {
    if (!conn_) {
        if (!errore_)
            errore_ = {Guasto::NonRaggiungibile, "la connessione con il server è chiusa", {}, {}};
        return std::nullopt;
    }
    // abandon saves the error and then closes; lost reads PQerrorMessage as its argument, before
    // abandon runs, while conn_ is still open.
    const auto abandon = [&](Errore e) -> std::optional<Risultato> {
        errore_ = std::move(e);
        chiudi();
        return std::nullopt;
    };
    const auto lost = [&] {
        return abandon({Guasto::NonRaggiungibile,
                        "la connessione con il server si è interrotta",
                        trimmedText(PQerrorMessage(conn_)),
                        {}});
    };
    const auto late = [&] {
        return abandon({Guasto::TempoScaduto,
                        "il server non ha risposto entro " + seconds(tempi_.comando),
                        {},
                        {}});
    };
    const auto stopped = [&] { return abandon({Guasto::Interrotto, "invio interrotto", {}, {}}); };

    // The command is copied so that it ends with a null byte, which a string_view does not
    // promise.
    const std::string command(sql);
    std::vector<const char*> values;
    values.reserve(parametri.size());
    for (const Parametro& p : parametri)
        values.push_back(p ? p->c_str() : nullptr);
    // Null types, lengths and formats make every parameter text with its type inferred by the
    // server; the final 0 asks for text results.
    if (!PQsendQueryParams(conn_, command.c_str(), static_cast<int>(values.size()), nullptr,
                           values.data(), nullptr, nullptr, 0))
        return lost();

    // One deadline covers both sending and receiving: a comando of 5000 ms plus kMargine gives 5.5
    // s.
    const Clock::time_point deadline = Clock::now() + tempi_.comando + kMargine;
    for (;;) {
        // PQflush returns 1 while data is left to send; reading input while waiting keeps a server
        // that is itself sending from stalling the flush.
        const int flushed = PQflush(conn_);
        if (flushed == 0)
            break;
        if (flushed < 0)
            return lost();
        switch (aspetta(PQsocket(conn_), POLLIN | POLLOUT, deadline, stop_)) {
        case Attesa::Scaduto:
            return late();
        case Attesa::Fermato:
            return stopped();
        case Attesa::Guasto:
            return lost();
        case Attesa::Pronto:
            if (!PQconsumeInput(conn_))
                return lost();
        }
    }
    // Results are read until PQgetResult gives null, which frees the connection for the next
    // command; only the last is kept, and drop frees it on early exits.
    PGresult* last = nullptr;
    const auto drop = [&] {
        PQclear(last);
        last = nullptr;
    };
    for (;;) {
        // PQisBusy tells whether PQgetResult would block; input is consumed only when the socket
        // is ready.
        while (PQisBusy(conn_)) {
            switch (aspetta(PQsocket(conn_), POLLIN, deadline, stop_)) {
            case Attesa::Scaduto:
                drop();
                return late();
            case Attesa::Fermato:
                drop();
                return stopped();
            case Attesa::Guasto:
                drop();
                return lost();
            case Attesa::Pronto:
                break;
            }
            if (!PQconsumeInput(conn_)) {
                drop();
                return lost();
            }
        }
        PGresult* r = PQgetResult(conn_);
        if (r == nullptr)
            break;
        PQclear(last);
        last = r;
    }
    // No result at all counts as a fatal error, so fromResult falls back to the connection's
    // message.
    const ExecStatusType status = last ? PQresultStatus(last) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        errore_ = {};
        return Risultato(last);
    }
    errore_ = fromResult(last, conn_);
    PQclear(last);
    // The connection is closed only if libpq reports it as broken.
    if (PQstatus(conn_) == CONNECTION_BAD)
        chiudi();
    return std::nullopt;
}

// Sends ROLLBACK to end any transaction left open. An error held before it is restored afterwards,
// so the caller still sees the first cause; with no earlier error, ROLLBACK's own outcome remains.
void Connessione::annulla() {
    if (!conn_)
        return;
    Errore first = errore_;
    esegui("ROLLBACK");
    if (first)
        errore_ = std::move(first);
}

} // namespace classe
