#include "storico/storico.h"

#include "cartella/cartella.h"
#include "cartella/errori.h"
#include "storico/schema.h"
#include "storico/sql.h"
#include "testo/utf8.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace storico {

namespace {

// A second game ending on the same account waits this long for the first one's write.
constexpr int kAttesaMs = 5000;
// A deletion waits this long for a reader to finish before it empties the log: the teacher
// waits for it.
constexpr int kAttesaLogMs = 1000;

// ---- Texts ----------------------------------------------------------------------

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::string shownName(std::string_view nome) {
    const std::string_view t = trimmed(nome);
    return t.empty() ? std::string(kSenzaNome) : std::string(t);
}

// The small letter of a capital, for the scripts a classroom is likely to type.
char32_t smallLetter(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c >= 0x100 && c <= 0x137 && c % 2 == 0)
        return c + 1;
    if (c >= 0x139 && c <= 0x148 && c % 2 == 1)
        return c + 1;
    if (c >= 0x14A && c <= 0x177 && c % 2 == 0)
        return c + 1;
    if (c == 0x178)
        return 0xFF;
    if ((c == 0x179 || c == 0x17B || c == 0x17D))
        return c + 1;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

std::string number(long long n) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
}

// ---- Dates ------------------------------------------------------------------------

// The day of "YYYY-MM-DD..."; nothing when the text is no date.
std::optional<std::chrono::sys_days> dayOf(std::string_view s) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (s.size() < 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    if (std::from_chars(s.data(), s.data() + 4, y).ptr != s.data() + 4 ||
        std::from_chars(s.data() + 5, s.data() + 7, m).ptr != s.data() + 7 ||
        std::from_chars(s.data() + 8, s.data() + 10, d).ptr != s.data() + 10)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m},
                                           std::chrono::day{d}};
    if (!date.ok())
        return std::nullopt;
    return std::chrono::sys_days{date};
}

// "YYYY-MM-DD" of a day.
std::string textOf(std::chrono::sys_days day) {
    const std::chrono::year_month_day date{day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buf;
}

// The Monday that begins the week of `day`: a week runs Monday to Sunday.
std::chrono::sys_days mondayOf(std::chrono::sys_days day) {
    return day - (std::chrono::weekday{day} - std::chrono::Monday);
}

// ---- SQLite -----------------------------------------------------------------------

// The cause of a failed SQLite call, in words a child's parent can follow.
std::string reasonOf(sqlite3* db, int rc) {
    const int err = db ? sqlite3_system_errno(db) : 0;
    if ((rc & 0xFF) == SQLITE_FULL)
        return cartella::motivo(ENOSPC);
    if (err == ENOSPC || err == EDQUOT || err == EROFS)
        return cartella::motivo(err);
    // SQLite opens a file it may not write for reading only, and says only that.
    if ((rc & 0xFF) == SQLITE_READONLY && db) {
        struct statvfs fs {};
        if (const char* file = sqlite3_db_filename(db, "main");
            file && *file && ::statvfs(file, &fs) == 0 && (fs.f_flag & ST_RDONLY))
            return cartella::motivo(EROFS);
    }
    switch (rc & 0xFF) {
    case SQLITE_READONLY:
        return "il file non si può scrivere";
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "permesso negato";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "il file è occupato da un altro gioco";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "il file è danneggiato";
    case SQLITE_CANTOPEN:
        return err == EACCES ? cartella::motivo(err) : "il file non si può aprire";
    case SQLITE_IOERR:
        // The system's own reason where it left one: on a network disk more than the disk
        // itself can fail.
        return err != 0 && cartella::paroleDi(err) ? cartella::motivo(err) : cartella::motivo(EIO);
    case SQLITE_NOMEM:
        return cartella::motivo(ENOMEM);
    case SQLITE_INTERRUPT:
        return cartella::motivo(EINTR);
    case SQLITE_NOLFS:
    case SQLITE_TOOBIG:
        return cartella::motivo(EFBIG);
    case SQLITE_PROTOCOL:
        return cartella::motivo(ENOLCK);
    default:
        // SQLite's own text is English: the code goes along for whoever looks into it.
        return "errore imprevisto del database (codice " + number(rc) + ")";
    }
}

bool isDamage(int rc) {
    return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB;
}

// Copies the log back into the file and empties it, waiting a little for readers that are
// in the middle of a read; SQLITE_OK, SQLITE_BUSY when one still was, or an error code.
int emptyLog(sqlite3* db) {
    sqlite3_busy_timeout(db, kAttesaLogMs);
    const int rc =
        sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db, kAttesaMs);
    return rc;
}

// What a read of the window's gives to errore(): "" when the query ran to its end.
std::string afterRead(sqlite3* db, int rc) {
    return rc == SQLITE_DONE ? std::string() : reasonOf(db, rc);
}

enum class Prova { Buono, Danneggiato, Estraneo, Fallito };

} // namespace

// ---- Public rules ---------------------------------------------------------------------

Istante istante(std::int64_t secondiUtc) {
    const std::time_t t = static_cast<std::time_t>(secondiUtc);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return {secondiUtc, buf};
}

Istante adesso() {
    return istante(static_cast<std::int64_t>(std::time(nullptr)));
}

std::string_view nomeTipo(Tipo tipo) {
    switch (tipo) {
    case Tipo::Tonde:
        return "( )";
    case Tipo::Quadre:
        return "[ ]";
    case Tipo::Graffe:
        return "{ }";
    case Tipo::Per:
        return "x";
    case Tipo::Diviso:
        return ":";
    }
    return "";
}

std::string chiave(std::string_view nome) {
    const std::string_view t = trimmed(nome);
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        const testo::CodePoint c = testo::decode(t, i);
        if (c.length == 0) {
            out += t[i++];
            continue;
        }
        testo::append(out, smallLetter(c.value));
        i += c.length;
    }
    return out;
}

unsigned tipiEsercizio(std::string_view mostrato) {
    unsigned tipi = 0;
    const auto mark = [&](char c, Tipo tipo) {
        if (mostrato.find(c) != std::string_view::npos)
            tipi |= 1u << static_cast<unsigned>(tipo);
    };
    mark('(', Tipo::Tonde);
    mark('[', Tipo::Quadre);
    mark('{', Tipo::Graffe);
    mark('x', Tipo::Per);
    mark(':', Tipo::Diviso);
    return tipi;
}

std::string campoCsv(std::string_view campo, bool testo) {
    std::string value;
    if (testo && !campo.empty() &&
        std::string_view("=+-@\t\r").find(campo.front()) != std::string_view::npos)
        value = "'";
    value += campo;
    const bool quote = value.find_first_of(",\"\r\n") != std::string::npos ||
                       (!value.empty() && (isBlank(static_cast<unsigned char>(value.front())) ||
                                           isBlank(static_cast<unsigned char>(value.back()))));
    if (!quote)
        return value;
    std::string out = "\"";
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string percorsoIn(const std::string& cartella) {
    return cartella::percorso(cartella, kNomeFile);
}

// ---- The store ----------------------------------------------------------------------

Storico Storico::apri(const std::string& cartella) {
    Storico s;
    s.cartella_ = cartella;
    if (cartella.empty()) {
        s.errore_ = "La cartella dei dati non è disponibile";
        return s;
    }
    s.percorso_ = percorsoIn(cartella);
    s.prepara();
    return s;
}

Storico Storico::apri() {
    const cartella::Cartella dir = cartella::trova();
    if (dir.dir.empty()) {
        Storico s;
        s.errore_ = dir.error;
        return s;
    }
    return apri(dir.dir);
}

Storico::Storico(Storico&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)), cartella_(std::move(o.cartella_)),
      percorso_(std::move(o.percorso_)), messoDaParte_(std::move(o.messoDaParte_)),
      errore_(std::move(o.errore_)), tracce_(std::exchange(o.tracce_, false)),
      quoteRiassunte_(std::exchange(o.quoteRiassunte_, false)) {}

Storico& Storico::operator=(Storico&& o) noexcept {
    if (this != &o) {
        chiudi();
        db_ = std::exchange(o.db_, nullptr);
        cartella_ = std::move(o.cartella_);
        percorso_ = std::move(o.percorso_);
        messoDaParte_ = std::move(o.messoDaParte_);
        errore_ = std::move(o.errore_);
        tracce_ = std::exchange(o.tracce_, false);
        quoteRiassunte_ = std::exchange(o.quoteRiassunte_, false);
    }
    return *this;
}

Storico::~Storico() {
    chiudi();
}

void Storico::chiudi() {
    // The last connection to close empties the log by itself; this one may not be the last.
    if (db_ && tracce_)
        emptyLog(db_);
    tracce_ = false;
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

namespace {

struct Apertura {
    Prova prova = Prova::Fallito;
    sqlite3* db = nullptr;
    bool quote = false; // the answers per kind are kept added up per game
    std::string errore;
    ino_t inode = 0;
    dev_t device = 0;
};

// What stands at the history's path: the identity of the entry itself (a link is moved
// aside as itself), and whether it is, or a link leads to, a regular file.
struct Presenza {
    ino_t inode = 0;
    dev_t device = 0;
    bool file = false;
};

// What stands at `percorso`; nothing when nothing does. A link that loops or leads nowhere
// is no file: following it, SQLite would fail or make a file elsewhere.
std::optional<Presenza> lookAt(const std::string& percorso) {
    struct stat st {};
    if (::lstat(percorso.c_str(), &st) != 0)
        return std::nullopt;
    Presenza p{st.st_ino, st.st_dev, S_ISREG(st.st_mode)};
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        if (::stat(percorso.c_str(), &target) == 0)
            p.file = S_ISREG(target.st_mode);
        else
            p.file = errno != ELOOP && errno != ENOENT && errno != ENOTDIR;
    }
    return p;
}

bool onReadOnlyDisk(const std::string& percorso) {
    struct statvfs fs {};
    return ::statvfs(percorso.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY);
}

// The URI that opens `percorso` as a file that cannot change: SQLite then reads a WAL
// database without its shared-memory file, which a read-only disk cannot hold.
std::string immutableUri(const std::string& percorso) {
    std::string uri = "file:";
    for (char c : percorso) {
        if (c == '%' || c == '?' || c == '#') {
            constexpr char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[static_cast<unsigned char>(c) >> 4];
            uri += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// The answers of each game per kind of exercise, added up as they are written: a player's
// share per kind is read from one row a game, not from every answer. The trigger lives in the
// file, so every program that writes answers keeps the sums, whatever it knows of them; a
// game's row goes with the game.
std::string quoteSql(const char* prefisso, const char* tipi, const char* esatta) {
    std::string out;
    for (std::size_t i = 0; i < kTipi.size(); ++i) {
        const std::string bit = number(1LL << i);
        out += std::string(i ? ", " : "") + prefisso + "(" + tipi + " & " + bit + " != 0), " +
               prefisso + "(" + tipi + " & " + bit + " != 0 AND " + esatta + ")";
    }
    return out;
}

std::string quoteColonne(const char* dopo = "") {
    std::string out;
    for (std::size_t i = 0; i < kTipi.size(); ++i)
        out += std::string(i ? ", " : "") + "r" + number(static_cast<long long>(i)) + dopo + ", e" +
               number(static_cast<long long>(i)) + dopo;
    return out;
}

// The tables of sums and the triggers that keep them: the answers per kind of each game, and
// the games of each player (so that the list of players is read in one row a player).
constexpr const char* kRiassunti = "('quote_partite', 'risposte_quote', 'giocatori_partite',"
                                   " 'partite_giocatori_piu', 'partite_giocatori_meno',"
                                   " 'partite_giocatori_sposta')";
constexpr int kQuantiRiassunti = 6;

constexpr const char* kGiocatoriSql = R"sql(
DROP TRIGGER IF EXISTS partite_giocatori_piu;
DROP TRIGGER IF EXISTS partite_giocatori_meno;
DROP TRIGGER IF EXISTS partite_giocatori_sposta;
DROP TABLE IF EXISTS giocatori_partite;
CREATE TABLE giocatori_partite(chiave TEXT PRIMARY KEY, partite INTEGER NOT NULL) WITHOUT ROWID;
INSERT INTO giocatori_partite(chiave, partite) SELECT chiave, count(*) FROM partite GROUP BY chiave;
CREATE TRIGGER partite_giocatori_piu AFTER INSERT ON partite BEGIN
  INSERT INTO giocatori_partite(chiave, partite) VALUES(NEW.chiave, 1)
    ON CONFLICT(chiave) DO UPDATE SET partite = partite + 1;
END;
CREATE TRIGGER partite_giocatori_meno AFTER DELETE ON partite BEGIN
  UPDATE giocatori_partite SET partite = partite - 1 WHERE chiave = OLD.chiave;
  DELETE FROM giocatori_partite WHERE chiave = OLD.chiave AND partite <= 0;
END;
CREATE TRIGGER partite_giocatori_sposta AFTER UPDATE OF chiave ON partite
  WHEN OLD.chiave IS NOT NEW.chiave BEGIN
  UPDATE giocatori_partite SET partite = partite - 1 WHERE chiave = OLD.chiave;
  DELETE FROM giocatori_partite WHERE chiave = OLD.chiave AND partite <= 0;
  INSERT INTO giocatori_partite(chiave, partite) VALUES(NEW.chiave, 1)
    ON CONFLICT(chiave) DO UPDATE SET partite = partite + 1;
END;
)sql";

bool riassuntiPresenti(sqlite3* db) {
    sql::Query q(db, std::string("SELECT count(*) FROM sqlite_schema WHERE name IN ") + kRiassunti);
    return q.step() == SQLITE_ROW && q.integer(0) == kQuantiRiassunti;
}

// Makes the sums and their triggers, and adds up what is already kept, in one transaction so
// that nothing is written between the two; false when they are not there.
bool preparaRiassunti(sqlite3* db) {
    const auto present = [db] { return riassuntiPresenti(db); };
    if (present())
        return true;
    sql::Transazione t(db);
    if (t.iniziata() != SQLITE_OK)
        return false;
    if (present())
        return true;
    std::string columns;
    for (std::size_t i = 0; i < kTipi.size(); ++i)
        columns += ", r" + number(static_cast<long long>(i)) + " INTEGER NOT NULL DEFAULT 0, e" +
                   number(static_cast<long long>(i)) + " INTEGER NOT NULL DEFAULT 0";
    std::string updates;
    for (std::size_t i = 0; i < kTipi.size(); ++i)
        for (const char* c : {"r", "e"}) {
            const std::string col = c + number(static_cast<long long>(i));
            updates +=
                std::string(updates.empty() ? "" : ", ") + col + " = " + col + " + excluded." + col;
        }
    const std::string sql =
        "DROP TRIGGER IF EXISTS risposte_quote; DROP TABLE IF EXISTS quote_partite;"
        " CREATE TABLE quote_partite(partita INTEGER PRIMARY KEY REFERENCES partite(id)"
        " ON DELETE CASCADE" +
        columns +
        ");"
        " INSERT INTO quote_partite(partita, " +
        quoteColonne() + ") SELECT partita, " + quoteSql("total", "tipi", "esatta") +
        " FROM risposte GROUP BY partita;"
        " CREATE TRIGGER risposte_quote AFTER INSERT ON risposte BEGIN"
        " INSERT INTO quote_partite(partita, " +
        quoteColonne() + ") VALUES(NEW.partita, " + quoteSql("", "NEW.tipi", "NEW.esatta") +
        ") ON CONFLICT(partita) DO UPDATE SET " + updates + "; END;";
    return sql::esegui(db, sql.c_str()) == SQLITE_OK &&
           sql::esegui(db, kGiocatoriSql) == SQLITE_OK && t.conferma() == SQLITE_OK;
}

constexpr const char* kIndiciDellaFinestra[] = {
    // A player's games day by day, in the order the charts add them up.
    "CREATE INDEX IF NOT EXISTS partite_giorni ON partite(chiave, substr(fine_locale, 1, 10),"
    " fine_utc, esatte, errate, secondi, durata_minuti, livello)",
    "CREATE INDEX IF NOT EXISTS risposte_tipi ON risposte(partita, tipi, esatta)",
};

Apertura tryOpen(const std::string& percorso, bool immutable = false) {
    Apertura a;
    const auto fail = [&](int rc, const char* what) {
        a.prova = isDamage(rc) ? Prova::Danneggiato : Prova::Fallito;
        a.errore = std::string(what) + ": " + reasonOf(a.db, rc);
        return a;
    };
    if (const auto found = lookAt(percorso)) {
        a.inode = found->inode;
        a.device = found->device;
        if (!found->file) {
            a.prova = Prova::Estraneo;
            a.errore = "Lo storico non è un file";
            return a;
        }
    }
    int rc = immutable ? sqlite3_open_v2(immutableUri(percorso).c_str(), &a.db,
                                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                       : sqlite3_open_v2(percorso.c_str(), &a.db,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc, "Impossibile aprire lo storico");
    sqlite3_extended_result_codes(a.db, 1);
    sqlite3_busy_timeout(a.db, kAttesaMs);
    schema::registraFunzioni(a.db);

    // Reading the header and the list of tables finds a file that is no database, or
    // whose first pages are damaged.
    long long appId = 0, version = 0, objects = 0;
    rc = [&] {
        sql::Query s(a.db, "SELECT (SELECT application_id FROM pragma_application_id),"
                           " (SELECT user_version FROM pragma_user_version),"
                           " (SELECT count(*) FROM sqlite_schema)");
        const int stepped = s.step();
        if (stepped == SQLITE_ROW) {
            appId = s.integer(0);
            version = s.integer(1);
            objects = s.integer(2);
        }
        return stepped;
    }();
    if (rc != SQLITE_ROW && !immutable && !isDamage(rc) && a.inode != 0 &&
        onReadOnlyDisk(percorso)) {
        // The old games can still be shown; writing will say why it cannot.
        sqlite3_close_v2(a.db);
        return tryOpen(percorso, true);
    }
    if (rc != SQLITE_ROW)
        return fail(rc, "Impossibile leggere lo storico");
    if (appId != schema::kApplicationId && !(appId == 0 && version == 0 && objects == 0)) {
        a.prova = Prova::Estraneo;
        a.errore = "Lo storico è un file di un altro programma";
        return a;
    }
    if (version > kVersioneSchema) {
        a.errore = "Lo storico è stato scritto da una versione più recente del gioco";
        return a;
    }
    // WAL lets the window read while a game writes; a disk that cannot take the change
    // (read-only) still lets the old rows be read.
    sql::esegui(a.db, "PRAGMA journal_mode=WAL");
    sql::esegui(a.db, "PRAGMA foreign_keys=ON");
    // A deleted player's rows are overwritten in the file, not merely unlinked.
    sql::esegui(a.db, "PRAGMA secure_delete=ON");

    if (version < kVersioneSchema) {
        // Each failure returns before the transaction ends, so that its reason is read
        // before the rollback.
        sql::Transazione upgrade(a.db);
        if (upgrade.iniziata() != SQLITE_OK)
            return fail(upgrade.iniziata(), "Impossibile preparare lo storico");
        if (const schema::Esito e = schema::aggiorna(a.db); e.rc != SQLITE_OK)
            return fail(e.rc, e.tabelle ? "Impossibile aggiornare lo storico"
                                        : "Impossibile preparare lo storico");
        if (const int committed = upgrade.conferma(); committed != SQLITE_OK)
            return fail(committed, "Impossibile preparare lo storico");
    }
    // The sums are read where the file has them (Storico::preparaLetture makes them).
    a.quote = riassuntiPresenti(a.db);
    a.prova = Prova::Buono;
    return a;
}

// Moves the file at `percorso` (and its journal files) aside under a dated name, unless
// another game has already done so. The folder's lock keeps two games from both moving.
bool moveAside(const std::string& cartella, const std::string& percorso, const Apertura& found,
               std::string& moved, std::string& errore) {
    const int dirFd = ::open(cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
        ::flock(dirFd, LOCK_EX);
    bool ok = true;
    if (const auto now = lookAt(percorso);
        now && now->inode == found.inode && now->device == found.device) {
        const std::string kind = found.prova == Prova::Danneggiato ? "danneggiato" : "estraneo";
        const std::string target = cartella::percorsoDaParte(percorso, kind, ".sqlite", {"-wal"});
        if (::rename(percorso.c_str(), target.c_str()) != 0) {
            errore =
                "Impossibile mettere da parte lo storico danneggiato: " + cartella::motivo(errno);
            ok = false;
        } else {
            for (const char* journal : {"-wal", "-shm", "-journal"})
                if (struct stat js{}; ::lstat((percorso + journal).c_str(), &js) == 0)
                    ::rename((percorso + journal).c_str(), (target + journal).c_str());
            moved = target;
        }
    }
    if (dirFd >= 0) {
        ::flock(dirFd, LOCK_UN);
        ::close(dirFd);
    }
    return ok;
}

} // namespace

bool Storico::prepara() {
    chiudi();
    errore_.clear();
    if (percorso_.empty()) {
        errore_ = "La cartella dei dati non è disponibile";
        return false;
    }
    for (int tentativo = 0; tentativo < 2; ++tentativo) {
        Apertura a = tryOpen(percorso_);
        if (a.prova == Prova::Buono) {
            db_ = a.db;
            quoteRiassunte_ = a.quote;
            return true;
        }
        sqlite3_close_v2(a.db);
        errore_ = a.errore;
        if (a.prova == Prova::Fallito || tentativo == 1)
            return false;
        if (!moveAside(cartella_, percorso_, a, messoDaParte_, errore_))
            return false;
    }
    return false;
}

int Storico::scrivi(const PartitaFinita& p) {
    sql::Transazione game(db_);
    if (game.iniziata() != SQLITE_OK)
        return game.iniziata();
    if (const int rc = inserisci(p); rc != SQLITE_DONE)
        return rc;
    return game.conferma();
}

int Storico::inserisci(const PartitaFinita& p) {
    sql::Query partita(db_,
                       "INSERT INTO partite(fine_utc, fine_locale, nome, esatte, errate, totale,"
                       " durata_minuti, livello, secondi, chiave) VALUES(?,?,?,?,?,?,?,?,?,?)",
                       static_cast<long long>(p.fine.utc), p.fine.locale, p.nome, p.esatte,
                       p.errate, p.totale, p.durataMinuti, p.livello, p.secondi, chiave(p.nome));
    if (const int rc = partita.run(); rc != SQLITE_DONE)
        return rc;
    const long long id = sqlite3_last_insert_rowid(db_);
    sql::Query risposta(db_, "INSERT INTO risposte(partita, esercizio, valore, data, esatta,"
                             " secondi, tipi) VALUES(?,?,?,?,?,?,?)");
    for (const Risposta& r : p.risposte) {
        risposta.reset();
        risposta.bind(1, id)
            .bind(2, std::string_view(r.esercizio))
            .bind(3, r.valore)
            .bind(4, std::string_view(r.data))
            .bind(5, r.esatta ? 1 : 0)
            .bind(6, r.secondi)
            .bind(7, static_cast<long long>(tipiEsercizio(r.esercizio)));
        if (const int rc = risposta.run(); rc != SQLITE_DONE)
            return rc;
    }
    return SQLITE_DONE;
}

bool Storico::preparaLetture() {
    if (!db_)
        return false;
    // Indexes that hold every column the progress window reads of a player's games and of
    // their answers, so that a player's pages are read from them alone, however long the
    // history; where they cannot be made (a read-only disk, a busy file) the same queries read
    // the tables.
    for (const char* index : kIndiciDellaFinestra)
        sql::esegui(db_, index);
    quoteRiassunte_ = preparaRiassunti(db_);
    return quoteRiassunte_;
}

Esito Storico::registraTutte(const std::vector<PartitaFinita>& partite) {
    try {
        if (!db_ && !prepara())
            return {false, "Impossibile registrare le partite: " + errore_};
        const int rc = [&] {
            sql::Transazione all(db_);
            if (all.iniziata() != SQLITE_OK)
                return all.iniziata();
            for (const PartitaFinita& p : partite)
                if (const int inserted = inserisci(p); inserted != SQLITE_DONE)
                    return inserted;
            return all.conferma();
        }();
        if (rc != SQLITE_OK) {
            errore_ = "Impossibile registrare le partite: " + reasonOf(db_, rc);
            return {false, errore_};
        }
        errore_.clear();
        return {true, {}};
    } catch (const std::exception&) {
        errore_ = "Impossibile registrare le partite: memoria esaurita";
        return {false, errore_};
    }
}

Esito Storico::registra(const PartitaFinita& partita) {
    try {
        if (!db_ && !prepara())
            return {false, "Impossibile registrare la partita: " + errore_};
        int rc = scrivi(partita);
        // Damage found only now, deep in the file: keep that file aside, go on in a new one.
        if (isDamage(rc)) {
            Apertura found;
            found.prova = Prova::Danneggiato;
            if (const auto now = lookAt(percorso_)) {
                found.inode = now->inode;
                found.device = now->device;
            }
            chiudi();
            if (!moveAside(cartella_, percorso_, found, messoDaParte_, errore_) || !prepara())
                return {false, "Impossibile registrare la partita: " + errore_};
            rc = scrivi(partita);
        }
        if (rc != SQLITE_OK) {
            errore_ = "Impossibile registrare la partita: " + reasonOf(db_, rc);
            return {false, errore_};
        }
        errore_.clear();
        return {true, {}};
    } catch (const std::exception&) {
        errore_ = "Impossibile registrare la partita: memoria esaurita";
        return {false, errore_};
    }
}

std::vector<Piazzamento> Storico::classifica(int durataMinuti, int livello, int quanti) {
    std::vector<Piazzamento> out;
    if (!db_)
        return out;
    sql::Query q(db_,
                 "SELECT nome, esatte, errate, fine_utc, fine_locale FROM partite"
                 " WHERE durata_minuti=? AND livello=?"
                 " ORDER BY esatte DESC, errate, fine_utc, id LIMIT ?",
                 durataMinuti, livello, quanti);
    errore_ = afterRead(db_, q.perOgniRiga([&](const sql::Query& r) {
        out.push_back({shownName(r.text(0)),
                       static_cast<int>(r.integer(1)),
                       static_cast<int>(r.integer(2)),
                       {r.integer(3), r.text(4)}});
    }));
    return out;
}

std::vector<Tabellone> Storico::tabelloni(bool contare) {
    std::vector<Tabellone> out;
    if (!db_)
        return out;
    if (!contare) {
        // From one board to the next in the classifica's index: a look for the next level of
        // the same length, else for the next length, each a seek however many games lie
        // between.
        sql::Query level(db_, "SELECT livello FROM partite WHERE durata_minuti=? AND livello>?"
                              " ORDER BY livello LIMIT 1");
        sql::Query length(db_, "SELECT durata_minuti, livello FROM partite"
                               " WHERE durata_minuti>? ORDER BY durata_minuti, livello LIMIT 1");
        long long durata = -1, livello = -1;
        for (;;) {
            int rc = SQLITE_DONE;
            if (durata >= 0) {
                level.reset();
                level.bind(1, durata).bind(2, livello);
                rc = level.step();
                if (rc == SQLITE_ROW)
                    livello = level.integer(0);
            }
            if (rc == SQLITE_DONE) {
                length.reset();
                length.bind(1, durata);
                rc = length.step();
                if (rc == SQLITE_ROW) {
                    durata = length.integer(0);
                    livello = length.integer(1);
                }
            }
            if (rc != SQLITE_ROW) {
                errore_ = afterRead(db_, rc);
                break;
            }
            out.push_back({static_cast<int>(durata), static_cast<int>(livello), 0});
        }
        return out;
    }
    sql::Query q(db_, "SELECT durata_minuti, livello, count(*) FROM partite"
                      " GROUP BY 1, 2 ORDER BY 1, 2");
    errore_ = afterRead(db_, q.perOgniRiga([&](const sql::Query& r) {
        out.push_back({static_cast<int>(r.integer(0)), static_cast<int>(r.integer(1)),
                       static_cast<int>(r.integer(2))});
    }));
    return out;
}

std::vector<Giocatore> Storico::giocatori() {
    std::vector<Giocatore> out;
    if (!db_)
        return out;
    // One row a player where the file keeps the sums, else counted on the index of the
    // players' games; then the name of each player's latest game, one look-up each.
    sql::Query q(db_, quoteRiassunte_ ? "SELECT chiave, partite FROM giocatori_partite"
                                      : "SELECT chiave, count(*) FROM partite GROUP BY chiave");
    errore_ = afterRead(db_, q.perOgniRiga([&](const sql::Query& r) {
        out.push_back({r.text(0), {}, static_cast<int>(r.integer(1))});
    }));
    sql::Query nome(db_, "SELECT nome FROM partite WHERE chiave=?"
                         " ORDER BY fine_utc DESC, id DESC LIMIT 1");
    for (Giocatore& g : out) {
        nome.reset();
        nome.bind(1, std::string_view(g.chiave));
        g.nome = shownName(nome.step() == SQLITE_ROW ? nome.text(0) : std::string());
    }
    std::sort(out.begin(), out.end(), [](const Giocatore& a, const Giocatore& b) {
        if (a.chiave.empty() != b.chiave.empty())
            return b.chiave.empty();
        return a.chiave < b.chiave;
    });
    return out;
}

std::vector<PuntoAndamento> Storico::andamento(const std::string& chiave) {
    std::vector<PuntoAndamento> out;
    if (!db_)
        return out;
    sql::Query q(db_,
                 "SELECT fine_utc, fine_locale, esatte, errate, durata_minuti, livello"
                 " FROM partite WHERE chiave=? ORDER BY fine_utc, id",
                 chiave);
    errore_ = afterRead(db_, q.perOgniRiga([&](const sql::Query& r) {
        out.push_back({{r.integer(0), r.text(1)},
                       static_cast<int>(r.integer(2)),
                       static_cast<int>(r.integer(3)),
                       static_cast<int>(r.integer(4)),
                       static_cast<int>(r.integer(5))});
    }));
    return out;
}

Andamento Storico::andamentoInGruppi(const std::string& chiave, int massimo) {
    Andamento out;
    if (!db_)
        return out;
    massimo = std::max(massimo, 1);
    long long games = 0;
    {
        sql::Query count(db_, "SELECT count(*) FROM partite WHERE chiave=?", chiave);
        if (count.step() == SQLITE_ROW)
            games = count.integer(0);
    }
    if (games <= massimo) {
        out.punti = andamento(chiave);
        return out;
    }
    // The days of play, added up by the database in the order of the index of the days; the
    // local day as the history kept it.
    std::vector<PuntoAndamento> days;
    sql::Query q(db_,
                 "SELECT substr(fine_locale, 1, 10), min(fine_utc), total(esatte),"
                 " total(errate), count(*) FROM partite WHERE chiave=?"
                 " GROUP BY substr(fine_locale, 1, 10) ORDER BY substr(fine_locale, 1, 10)",
                 chiave);
    errore_ = afterRead(db_, q.perOgniRiga([&](const sql::Query& r) {
        days.push_back({{r.integer(1), r.text(0)},
                        static_cast<int>(r.real(2)),
                        static_cast<int>(r.real(3)),
                        0,
                        0,
                        static_cast<int>(r.integer(4))});
    }));
    if (static_cast<long long>(days.size()) <= massimo) {
        out.gruppo = Gruppo::Giorno;
        out.punti = std::move(days);
        return out;
    }
    // Too many days: a point every few weeks, as few weeks as keep the points within reach.
    const auto firstDay = dayOf(days.front().fine.locale);
    const auto lastDay = dayOf(days.back().fine.locale);
    if (!firstDay || !lastDay) {
        out.gruppo = Gruppo::Giorno;
        out.punti = std::move(days);
        return out;
    }
    const std::chrono::sys_days start = mondayOf(*firstDay);
    const long long weeks = (mondayOf(*lastDay) - start).count() / 7 + 1;
    const long long span = (weeks + massimo - 1) / massimo;
    out.gruppo = Gruppo::Settimane;
    out.settimane = static_cast<int>(span);
    for (const PuntoAndamento& d : days) {
        const auto day = dayOf(d.fine.locale);
        if (!day)
            continue;
        const std::chrono::sys_days groupStart =
            start + std::chrono::weeks{((*day - start).count() / 7) / span * span};
        const std::string label = textOf(groupStart);
        if (out.punti.empty() || out.punti.back().fine.locale != label)
            out.punti.push_back({{d.fine.utc, label}, 0, 0, 0, 0, 0});
        PuntoAndamento& p = out.punti.back();
        p.esatte += d.esatte;
        p.errate += d.errate;
        p.partite += d.partite;
    }
    return out;
}

std::vector<QuotaTipo> Storico::quote(const std::string& chiave) {
    std::vector<QuotaTipo> out;
    for (Tipo t : kTipi)
        out.push_back({t, 0, 0});
    if (!db_)
        return out;
    // From the sums of each game where the file keeps them, else from every answer.
    const std::string sql =
        quoteRiassunte_
            ? "SELECT " + quoteColonne() + " FROM (SELECT " +
                  [] {
                      std::string sums;
                      for (std::size_t i = 0; i < kTipi.size(); ++i) {
                          const std::string n = number(static_cast<long long>(i));
                          sums += std::string(i ? ", " : "") + "total(q.r" + n + ") AS r" + n +
                                  ", total(q.e" + n + ") AS e" + n;
                      }
                      return sums;
                  }() +
                  " FROM partite p JOIN quote_partite q ON q.partita = p.id WHERE p.chiave = ?)"
            : "SELECT " + quoteSql("total", "r.tipi", "r.esatta") +
                  " FROM partite p JOIN risposte r ON r.partita = p.id WHERE p.chiave = ?";
    sql::Query q(db_, sql, chiave);
    // One row: the sums over all the player's answers.
    errore_ = afterRead(db_, q.perOgniRiga([&](const sql::Query& r) {
        for (std::size_t i = 0; i < kTipi.size(); ++i) {
            out[i].risposte = static_cast<int>(r.real(static_cast<int>(2 * i)));
            out[i].esatte = static_cast<int>(r.real(static_cast<int>(2 * i + 1)));
        }
    }));
    return out;
}

std::vector<Settimana> Storico::settimane(const std::string& chiave) {
    std::vector<Settimana> out;
    if (!db_)
        return out;
    // The days of play, by local time as the history kept it, added up in the order of the
    // index of the days; a text that is no day is passed over.
    sql::Query q(db_,
                 "SELECT substr(fine_locale, 1, 10), count(*), total(secondi)"
                 " FROM partite WHERE chiave=?"
                 " GROUP BY substr(fine_locale, 1, 10) ORDER BY substr(fine_locale, 1, 10)",
                 chiave);
    std::chrono::sys_days week{};
    errore_ = afterRead(db_, q.perOgniRiga([&](const sql::Query& r) {
        const auto day = dayOf(r.text(0));
        if (!day)
            return;
        const std::chrono::sys_days monday = mondayOf(*day);
        if (!out.empty() && monday == week) {
            out.back().partite += static_cast<int>(r.integer(1));
            out.back().secondi += r.real(2);
            return;
        }
        // The weeks without games are there too, so that a chart over time shows the gaps.
        if (!out.empty())
            for (auto empty = week + std::chrono::weeks{1}; empty < monday;
                 empty += std::chrono::weeks{1})
                out.push_back({textOf(empty), 0, 0.0});
        out.push_back({textOf(monday), static_cast<int>(r.integer(1)), r.real(2)});
        week = monday;
    }));
    return out;
}

std::string Storico::csv(const std::string& chiave) {
    // The byte order mark tells spreadsheets that the text is UTF-8.
    std::string out = "\xEF\xBB\xBF"
                      "Data,Ora,Giocatore,Esatte,Sbagliate,Totale,Durata (minuti),Livello,"
                      "Tempo di gioco (secondi)\r\n";
    if (!db_)
        return out;
    sql::Query q(db_,
                 "SELECT fine_locale, nome, esatte, errate, totale, durata_minuti, livello,"
                 " secondi FROM partite WHERE chiave=? ORDER BY fine_utc, id",
                 chiave);
    errore_ = afterRead(db_, q.perOgniRiga([&](const sql::Query& r) {
        const std::string locale = r.text(0);
        out += campoCsv(locale.substr(0, 10), false) + ',' +
               campoCsv(locale.size() >= 16 ? locale.substr(11, 5) : "", false) + ',' +
               campoCsv(r.text(1)) + ',' + number(r.integer(2)) + ',' + number(r.integer(3)) + ',' +
               number(r.integer(4)) + ',' + number(r.integer(5)) + ',' + number(r.integer(6)) +
               ',' + number(std::llround(r.real(7))) + "\r\n";
    }));
    return out;
}

Esito Storico::cancella(const std::string& chiave) {
    if (!db_ && !prepara())
        return {false, "Impossibile cancellare la storia: " + errore_};
    const auto fail = [&](int rc) {
        errore_ = "Impossibile cancellare la storia: " + reasonOf(db_, rc);
        return Esito{false, errore_};
    };
    {
        sql::Transazione deletion(db_);
        if (deletion.iniziata() != SQLITE_OK)
            return fail(deletion.iniziata());
        // The answers game by game: one statement for all of them would first gather the
        // place of every answer in memory, hundreds of MB for a player of many games.
        std::vector<long long> games;
        {
            sql::Query ids(db_, "SELECT id FROM partite WHERE chiave=?", chiave);
            if (const int rc =
                    ids.perOgniRiga([&](const sql::Query& r) { games.push_back(r.integer(0)); });
                rc != SQLITE_DONE)
                return fail(rc);
        }
        // The sums of a game go with it, so that a later game given its number starts at 0.
        sql::Query answers(db_, "DELETE FROM risposte WHERE partita=?");
        std::optional<sql::Query> sums;
        if (quoteRiassunte_)
            sums.emplace(db_, "DELETE FROM quote_partite WHERE partita=?");
        for (const long long game : games) {
            answers.reset();
            answers.bind(1, game);
            if (const int rc = answers.run(); rc != SQLITE_DONE)
                return fail(rc);
            if (sums) {
                sums->reset();
                sums->bind(1, game);
                if (const int rc = sums->run(); rc != SQLITE_DONE)
                    return fail(rc);
            }
        }
        sql::Query q(db_, "DELETE FROM partite WHERE chiave=?", chiave);
        if (const int rc = q.run(); rc != SQLITE_DONE)
            return fail(rc);
        if (const int rc = deletion.conferma(); rc != SQLITE_OK)
            return fail(rc);
    }
    errore_.clear();
    // secure_delete has overwritten the rows in the new pages, but the log still holds the
    // old ones until it is copied back and emptied. A program in the middle of a read may
    // still read them, and keeps them there until it is done.
    const int emptied = emptyLog(db_);
    tracce_ = emptied != SQLITE_OK;
    if ((emptied & 0xFF) == SQLITE_BUSY || (emptied & 0xFF) == SQLITE_LOCKED)
        return {true,
                {},
                "Un altro programma sta leggendo lo storico: le ultime tracce di queste partite "
                "spariranno dal file alla prossima chiusura."};
    if (emptied != SQLITE_OK)
        return {true,
                {},
                "Le ultime tracce di queste partite non si sono potute togliere dal file (" +
                    reasonOf(db_, emptied) + "): si riproverà alla prossima chiusura."};
    return {true, {}};
}

std::future<Esito> registraInDisparte(std::string cartella, PartitaFinita partita) {
    try {
        return std::async(
            std::launch::async, [cartella = std::move(cartella), partita = std::move(partita)]() {
                try {
                    Storico s = Storico::apri(cartella);
                    return s.registra(partita);
                } catch (const std::exception&) {
                    return Esito{false, "Impossibile registrare la partita: memoria esaurita"};
                }
            });
    } catch (const std::exception&) {
        std::promise<Esito> failed;
        failed.set_value({false, "Impossibile registrare la partita: il sistema non ha risorse"});
        return failed.get_future();
    }
}

} // namespace storico
