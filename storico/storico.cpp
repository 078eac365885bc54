#include "storico/storico.h"

#include "cartella/cartella.h"
#include "cartella/errori.h"
#include "testo/utf8.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace storico {

namespace {

// "Quor": marks the file as this program's, so that another program's database is told apart.
constexpr int kApplicationId = 0x51756F72;
// A second game ending on the same account waits this long for the first one's write.
constexpr int kAttesaMs = 5000;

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

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

std::string civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", y, m, d);
    return buf;
}

// Days since 1970 of "YYYY-MM-DD..."; false when the text is no date.
bool parseDate(std::string_view s, long long& days) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (s.size() < 10 || s[4] != '-' || s[7] != '-')
        return false;
    if (std::from_chars(s.data(), s.data() + 4, y).ptr != s.data() + 4 ||
        std::from_chars(s.data() + 5, s.data() + 7, m).ptr != s.data() + 7 ||
        std::from_chars(s.data() + 8, s.data() + 10, d).ptr != s.data() + 10)
        return false;
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    days = daysFromCivil(y, m, d);
    return true;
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
    default:
        return std::string("errore del database: ") + sqlite3_errstr(rc);
    }
}

bool isDamage(int rc) {
    return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB;
}

// A prepared statement, finalised when it goes.
class Stmt {
  public:
    Stmt(sqlite3* db, std::string_view sql) {
        rc_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st_, nullptr);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(st_); }

    int prepared() const { return rc_; }
    Stmt& bind(int i, long long v) {
        keep(sqlite3_bind_int64(st_, i, v));
        return *this;
    }
    Stmt& bind(int i, double v) {
        keep(sqlite3_bind_double(st_, i, v));
        return *this;
    }
    Stmt& bind(int i, std::string_view v) {
        keep(sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() {
        if (rc_ != SQLITE_OK)
            return rc_;
        const int rc = sqlite3_step(st_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            rc_ = rc;
        return rc;
    }
    // Runs to the end: SQLITE_DONE or an error code.
    int run() {
        int rc;
        while ((rc = step()) == SQLITE_ROW) {
        }
        return rc;
    }
    void reset() {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    long long integer(int col) const { return sqlite3_column_int64(st_, col); }
    double real(int col) const { return sqlite3_column_double(st_, col); }
    std::string text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, col)))
                 : std::string();
    }

  private:
    void keep(int rc) {
        if (rc_ == SQLITE_OK && rc != SQLITE_OK)
            rc_ = rc;
    }
    sqlite3_stmt* st_ = nullptr;
    int rc_ = SQLITE_OK;
};

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The key and the kinds as SQL functions, so that an upgrade fills old rows by the same rules.
void sqlChiave(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string k =
        chiave(p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(argv[0])))
                 : std::string_view());
    sqlite3_result_text(ctx, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
}

void sqlTipi(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    sqlite3_result_int(
        ctx, static_cast<int>(tipiEsercizio(
                 p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(argv[0])))
                   : std::string_view())));
}

// The tables as the first version made them.
constexpr const char* kVersione1 = R"sql(
CREATE TABLE partite(
  id INTEGER PRIMARY KEY,
  fine_utc INTEGER NOT NULL,
  fine_locale TEXT NOT NULL,
  nome TEXT NOT NULL,
  esatte INTEGER NOT NULL,
  errate INTEGER NOT NULL,
  totale INTEGER NOT NULL,
  durata_minuti INTEGER NOT NULL,
  livello INTEGER NOT NULL,
  secondi REAL NOT NULL);
CREATE TABLE risposte(
  id INTEGER PRIMARY KEY,
  partita INTEGER NOT NULL REFERENCES partite(id) ON DELETE CASCADE,
  esercizio TEXT NOT NULL,
  valore INTEGER NOT NULL,
  data TEXT NOT NULL,
  esatta INTEGER NOT NULL,
  secondi REAL NOT NULL);
CREATE INDEX risposte_partita ON risposte(partita);
)sql";

// The second version keeps the grouping key of the name and the kinds of each exercise
// beside the rows, so that the window's queries follow indexes instead of reading every
// answer and name.
constexpr const char* kVersione2 = R"sql(
ALTER TABLE partite ADD COLUMN chiave TEXT NOT NULL DEFAULT '';
UPDATE partite SET chiave = quorvani_chiave(nome);
CREATE INDEX partite_chiave ON partite(chiave, fine_utc);
CREATE INDEX partite_classifica ON partite(durata_minuti, livello, esatte DESC, errate, fine_utc);
ALTER TABLE risposte ADD COLUMN tipi INTEGER NOT NULL DEFAULT 0;
UPDATE risposte SET tipi = quorvani_tipi(esercizio);
)sql";

constexpr const char* kMigrazioni[] = {kVersione1, kVersione2};
static_assert(std::size(kMigrazioni) == kVersioneSchema);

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
      errore_(std::move(o.errore_)) {}

Storico& Storico::operator=(Storico&& o) noexcept {
    if (this != &o) {
        chiudi();
        db_ = std::exchange(o.db_, nullptr);
        cartella_ = std::move(o.cartella_);
        percorso_ = std::move(o.percorso_);
        messoDaParte_ = std::move(o.messoDaParte_);
        errore_ = std::move(o.errore_);
    }
    return *this;
}

Storico::~Storico() {
    chiudi();
}

void Storico::chiudi() {
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

namespace {

struct Apertura {
    Prova prova = Prova::Fallito;
    sqlite3* db = nullptr;
    std::string errore;
    ino_t inode = 0;
    dev_t device = 0;
};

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

Apertura tryOpen(const std::string& percorso, bool immutable = false) {
    Apertura a;
    const auto fail = [&](int rc, const char* what) {
        a.prova = isDamage(rc) ? Prova::Danneggiato : Prova::Fallito;
        a.errore = std::string(what) + ": " + reasonOf(a.db, rc);
        return a;
    };
    struct stat st {};
    if (::stat(percorso.c_str(), &st) == 0) {
        a.inode = st.st_ino;
        a.device = st.st_dev;
        if (!S_ISREG(st.st_mode)) {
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
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function(a.db, "quorvani_chiave", 1, kFlags, nullptr, sqlChiave, nullptr,
                            nullptr);
    sqlite3_create_function(a.db, "quorvani_tipi", 1, kFlags, nullptr, sqlTipi, nullptr, nullptr);

    // Reading the header and the list of tables finds a file that is no database, or
    // whose first pages are damaged.
    long long appId = 0, version = 0, objects = 0;
    rc = [&] {
        Stmt s(a.db, "SELECT (SELECT application_id FROM pragma_application_id),"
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
    if (appId != kApplicationId && !(appId == 0 && version == 0 && objects == 0)) {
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
    exec(a.db, "PRAGMA journal_mode=WAL");
    exec(a.db, "PRAGMA foreign_keys=ON");
    // A deleted player's rows are overwritten in the file, not merely unlinked.
    exec(a.db, "PRAGMA secure_delete=ON");

    if (version < kVersioneSchema) {
        rc = exec(a.db, "BEGIN IMMEDIATE");
        if (rc != SQLITE_OK)
            return fail(rc, "Impossibile preparare lo storico");
        // Another game may have upgraded the file while this one waited.
        {
            Stmt s(a.db, "SELECT user_version FROM pragma_user_version");
            rc = s.step();
            if (rc != SQLITE_ROW) {
                exec(a.db, "ROLLBACK");
                return fail(rc, "Impossibile preparare lo storico");
            }
            version = s.integer(0);
        }
        for (long long v = version; v < kVersioneSchema; ++v) {
            rc = exec(a.db, kMigrazioni[v]);
            if (rc != SQLITE_OK) {
                const Apertura failed = fail(rc, "Impossibile aggiornare lo storico");
                exec(a.db, "ROLLBACK");
                return failed;
            }
        }
        const std::string pragmas = "PRAGMA application_id=" + number(kApplicationId) +
                                    "; PRAGMA user_version=" + number(kVersioneSchema) + ";";
        rc = exec(a.db, pragmas.c_str());
        if (rc == SQLITE_OK)
            rc = exec(a.db, "COMMIT");
        if (rc != SQLITE_OK) {
            const Apertura failed = fail(rc, "Impossibile preparare lo storico");
            exec(a.db, "ROLLBACK");
            return failed;
        }
    }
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
    struct stat st {};
    if (::stat(percorso.c_str(), &st) == 0 && st.st_ino == found.inode &&
        st.st_dev == found.device) {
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

Esito Storico::scrivi(const PartitaFinita& p) {
    const auto fail = [&](int rc) {
        if (!sqlite3_get_autocommit(db_))
            exec(db_, "ROLLBACK");
        errore_ = "Impossibile registrare la partita: " + reasonOf(db_, rc);
        return Esito{false, errore_};
    };
    int rc = exec(db_, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return fail(rc);
    long long id = 0;
    {
        Stmt s(db_, "INSERT INTO partite(fine_utc, fine_locale, nome, esatte, errate, totale,"
                    " durata_minuti, livello, secondi, chiave) VALUES(?,?,?,?,?,?,?,?,?,?)");
        s.bind(1, static_cast<long long>(p.fine.utc))
            .bind(2, std::string_view(p.fine.locale))
            .bind(3, std::string_view(p.nome))
            .bind(4, static_cast<long long>(p.esatte))
            .bind(5, static_cast<long long>(p.errate))
            .bind(6, static_cast<long long>(p.totale))
            .bind(7, static_cast<long long>(p.durataMinuti))
            .bind(8, static_cast<long long>(p.livello))
            .bind(9, p.secondi)
            .bind(10, std::string_view(chiave(p.nome)));
        rc = s.run();
        if (rc != SQLITE_DONE)
            return fail(rc);
        id = sqlite3_last_insert_rowid(db_);
    }
    {
        Stmt s(db_, "INSERT INTO risposte(partita, esercizio, valore, data, esatta, secondi, tipi)"
                    " VALUES(?,?,?,?,?,?,?)");
        for (const Risposta& r : p.risposte) {
            s.reset();
            s.bind(1, id)
                .bind(2, std::string_view(r.esercizio))
                .bind(3, static_cast<long long>(r.valore))
                .bind(4, std::string_view(r.data))
                .bind(5, static_cast<long long>(r.esatta ? 1 : 0))
                .bind(6, r.secondi)
                .bind(7, static_cast<long long>(tipiEsercizio(r.esercizio)));
            rc = s.run();
            if (rc != SQLITE_DONE)
                return fail(rc);
        }
    }
    rc = exec(db_, "COMMIT");
    if (rc != SQLITE_OK)
        return fail(rc);
    errore_.clear();
    return {true, {}};
}

Esito Storico::registra(const PartitaFinita& partita) {
    try {
        if (!db_ && !prepara())
            return {false, "Impossibile registrare la partita: " + errore_};
        Esito e = scrivi(partita);
        // Damage found only now, deep in the file: keep that file aside, go on in a new one.
        if (!e.ok && isDamage(sqlite3_extended_errcode(db_))) {
            Apertura found;
            found.prova = Prova::Danneggiato;
            struct stat st {};
            if (::stat(percorso_.c_str(), &st) == 0) {
                found.inode = st.st_ino;
                found.device = st.st_dev;
            }
            chiudi();
            if (moveAside(cartella_, percorso_, found, messoDaParte_, errore_) && prepara())
                e = scrivi(partita);
            else
                e = {false, "Impossibile registrare la partita: " + errore_};
        }
        return e;
    } catch (const std::exception&) {
        errore_ = "Impossibile registrare la partita: memoria esaurita";
        return {false, errore_};
    }
}

std::vector<Piazzamento> Storico::classifica(int durataMinuti, int livello, int quanti) {
    std::vector<Piazzamento> out;
    if (!db_)
        return out;
    Stmt s(db_, "SELECT nome, esatte, errate, fine_utc, fine_locale FROM partite"
                " WHERE durata_minuti=? AND livello=?"
                " ORDER BY esatte DESC, errate, fine_utc, id LIMIT ?");
    s.bind(1, static_cast<long long>(durataMinuti))
        .bind(2, static_cast<long long>(livello))
        .bind(3, static_cast<long long>(quanti));
    while (s.step() == SQLITE_ROW)
        out.push_back({shownName(s.text(0)),
                       static_cast<int>(s.integer(1)),
                       static_cast<int>(s.integer(2)),
                       {s.integer(3), s.text(4)}});
    errore_ = s.prepared() == SQLITE_OK ? "" : reasonOf(db_, s.prepared());
    return out;
}

std::vector<Tabellone> Storico::tabelloni() {
    std::vector<Tabellone> out;
    if (!db_)
        return out;
    Stmt s(db_, "SELECT durata_minuti, livello, count(*) FROM partite GROUP BY 1, 2 ORDER BY 1, 2");
    while (s.step() == SQLITE_ROW)
        out.push_back({static_cast<int>(s.integer(0)), static_cast<int>(s.integer(1)),
                       static_cast<int>(s.integer(2))});
    errore_ = s.prepared() == SQLITE_OK ? "" : reasonOf(db_, s.prepared());
    return out;
}

std::vector<Giocatore> Storico::giocatori() {
    std::vector<Giocatore> out;
    if (!db_)
        return out;
    // With max(), SQLite takes the bare column nome from the row of the latest game.
    Stmt s(db_, "SELECT chiave, nome, count(*), max(fine_utc) FROM partite GROUP BY chiave");
    while (s.step() == SQLITE_ROW)
        out.push_back({s.text(0), shownName(s.text(1)), static_cast<int>(s.integer(2))});
    errore_ = s.prepared() == SQLITE_OK ? "" : reasonOf(db_, s.prepared());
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
    Stmt s(db_, "SELECT fine_utc, fine_locale, esatte, errate, durata_minuti, livello"
                " FROM partite WHERE chiave=? ORDER BY fine_utc, id");
    s.bind(1, std::string_view(chiave));
    while (s.step() == SQLITE_ROW)
        out.push_back({{s.integer(0), s.text(1)},
                       static_cast<int>(s.integer(2)),
                       static_cast<int>(s.integer(3)),
                       static_cast<int>(s.integer(4)),
                       static_cast<int>(s.integer(5))});
    errore_ = s.prepared() == SQLITE_OK ? "" : reasonOf(db_, s.prepared());
    return out;
}

std::vector<QuotaTipo> Storico::quote(const std::string& chiave) {
    std::vector<QuotaTipo> out;
    for (Tipo t : kTipi)
        out.push_back({t, 0, 0});
    if (!db_)
        return out;
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < kTipi.size(); ++i) {
        const std::string bit = number(1LL << i);
        sql += (i ? ", " : "") + std::string("total(r.tipi & ") + bit + " != 0), total(r.tipi & " +
               bit + " != 0 AND r.esatta)";
    }
    sql += " FROM partite p JOIN risposte r ON r.partita = p.id WHERE p.chiave = ?";
    Stmt s(db_, sql);
    s.bind(1, std::string_view(chiave));
    if (s.step() == SQLITE_ROW)
        for (std::size_t i = 0; i < kTipi.size(); ++i) {
            out[i].risposte = static_cast<int>(s.real(static_cast<int>(2 * i)));
            out[i].esatte = static_cast<int>(s.real(static_cast<int>(2 * i + 1)));
        }
    errore_ = s.prepared() == SQLITE_OK ? "" : reasonOf(db_, s.prepared());
    return out;
}

std::vector<Settimana> Storico::settimane(const std::string& chiave) {
    std::vector<Settimana> out;
    if (!db_)
        return out;
    // 'weekday 0' goes on to the Sunday that ends the week; six days back is its Monday.
    Stmt s(db_, "SELECT date(substr(fine_locale, 1, 10), 'weekday 0', '-6 days') AS lunedi,"
                " count(*), total(secondi) FROM partite WHERE chiave=?"
                " GROUP BY lunedi HAVING lunedi IS NOT NULL ORDER BY lunedi");
    s.bind(1, std::string_view(chiave));
    long long last = 0;
    while (s.step() == SQLITE_ROW) {
        long long days = 0;
        const std::string lunedi = s.text(0);
        if (!parseDate(lunedi, days))
            continue;
        // The weeks without games are there too, so that a chart over time shows the gaps.
        if (!out.empty())
            for (long long d = last + 7; d < days; d += 7)
                out.push_back({civilFromDays(d), 0, 0.0});
        out.push_back({lunedi, static_cast<int>(s.integer(1)), s.real(2)});
        last = days;
    }
    errore_ = s.prepared() == SQLITE_OK ? "" : reasonOf(db_, s.prepared());
    return out;
}

std::string Storico::csv(const std::string& chiave) {
    // The byte order mark tells spreadsheets that the text is UTF-8.
    std::string out = "\xEF\xBB\xBF"
                      "Data,Ora,Giocatore,Esatte,Sbagliate,Totale,Durata (minuti),Livello,"
                      "Tempo di gioco (secondi)\r\n";
    if (!db_)
        return out;
    Stmt s(db_, "SELECT fine_locale, nome, esatte, errate, totale, durata_minuti, livello, secondi"
                " FROM partite WHERE chiave=? ORDER BY fine_utc, id");
    s.bind(1, std::string_view(chiave));
    while (s.step() == SQLITE_ROW) {
        const std::string locale = s.text(0);
        out += campoCsv(locale.substr(0, 10), false) + ',' +
               campoCsv(locale.size() >= 16 ? locale.substr(11, 5) : "", false) + ',' +
               campoCsv(s.text(1)) + ',' + number(s.integer(2)) + ',' + number(s.integer(3)) + ',' +
               number(s.integer(4)) + ',' + number(s.integer(5)) + ',' + number(s.integer(6)) +
               ',' + number(std::llround(s.real(7))) + "\r\n";
    }
    errore_ = s.prepared() == SQLITE_OK ? "" : reasonOf(db_, s.prepared());
    return out;
}

Esito Storico::cancella(const std::string& chiave) {
    if (!db_ && !prepara())
        return {false, "Impossibile cancellare la storia: " + errore_};
    const auto fail = [&](int rc) {
        if (!sqlite3_get_autocommit(db_))
            exec(db_, "ROLLBACK");
        errore_ = "Impossibile cancellare la storia: " + reasonOf(db_, rc);
        return Esito{false, errore_};
    };
    int rc = exec(db_, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return fail(rc);
    for (const char* sql :
         {"DELETE FROM risposte WHERE partita IN (SELECT id FROM partite WHERE chiave=?)",
          "DELETE FROM partite WHERE chiave=?"}) {
        Stmt s(db_, sql);
        s.bind(1, std::string_view(chiave));
        rc = s.run();
        if (rc != SQLITE_DONE)
            return fail(rc);
    }
    rc = exec(db_, "COMMIT");
    if (rc != SQLITE_OK)
        return fail(rc);
    // The old pages live on in the write-ahead log until it is copied back and emptied.
    exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
    errore_.clear();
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
