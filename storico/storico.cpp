#include "storico/storico.h"

#include "cartella/cartella.h"
#include "cartella/errori.h"
#include "storico/schema.h"
#include "storico/sql.h"
#include "testo/utf8.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <map>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace storico {

namespace {

// A second game ending on the same account waits this long for the first one's write.
constexpr int kAttesaMs = 5000;
// A deletion waits this long for a reader to finish before it empties the log: the teacher
// waits for it.
constexpr int kAttesaLogMs = 1000;
// No game ended before the program existed: 2024-01-01 00:00 UTC.
constexpr std::int64_t kPrimoGiorno = 1704067200;
// A PC's clock may run a little ahead of another's; a day more than now is no real moment.
constexpr std::int64_t kTolleranzaFutura = 86400;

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

// Counts `quante` wrong answers of the kind keyed `chiave` in `list`. A key this program does
// not know (only a hand-edited file has one) counts as what nothing explains.
void addKind(std::vector<ContoSbaglio>& list, std::string_view chiave, int quante,
             std::string esercizio, std::string data) {
    const engine::Sbaglio kind = engine::sbaglioDaChiave(chiave).value_or(engine::Sbaglio::Ignoto);
    const auto same = std::find_if(list.begin(), list.end(),
                                   [kind](const ContoSbaglio& c) { return c.sbaglio == kind; });
    if (same == list.end()) {
        list.push_back({kind, quante, std::move(esercizio), std::move(data)});
        return;
    }
    same->risposte += quante;
    if (same->esercizio.empty()) {
        same->esercizio = std::move(esercizio);
        same->data = std::move(data);
    }
}

// Most wrong answers first; on a tie the kind the diagnosis tries first.
void sortKinds(std::vector<ContoSbaglio>& list) {
    std::sort(list.begin(), list.end(), [](const ContoSbaglio& a, const ContoSbaglio& b) {
        if (a.risposte != b.risposte)
            return a.risposte > b.risposte;
        return a.sbaglio < b.sbaglio;
    });
}

std::optional<long> statfsType(const std::string& cartella) {
    struct statfs fs {};
    if (::statfs(cartella.c_str(), &fs) != 0)
        return std::nullopt;
    return static_cast<long>(fs.f_type);
}

std::atomic<TipoDelDisco> diskType{statfsType};

// The folder of the file at `percorso`.
std::string folderOf(const std::string& percorso) {
    const auto slash = percorso.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : percorso.substr(0, slash + 1);
}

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
    // A comma is quoted too: a spreadsheet told to split at commas as well keeps the field.
    const bool quote = value.find_first_of(";,\"\r\n") != std::string::npos ||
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

std::string nuovoId() {
    // One source per thread: a random_device is not meant to be shared between threads.
    thread_local std::random_device source;
    std::array<unsigned char, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t v = source();
        for (std::size_t j = 0; j < 4; ++j)
            bytes[i + j] = static_cast<unsigned char>(v >> (8 * j));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // the RFC 4122 variant
    constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 0xF];
    }
    return out;
}

std::string nomeComputer() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

bool discoDiRete(long tipo) {
    // The kernel's magic numbers (linux/magic.h and the CIFS client's own).
    constexpr long kNfs = 0x6969, kSmb = 0x517B;
    constexpr long kCifs = 0xFF534D42, kSmb2 = 0xFE534D42;
    // f_type is a signed word: the two large magics may come back sign-extended.
    const long t = tipo & 0xFFFFFFFFL;
    return t == kNfs || t == kSmb || t == kCifs || t == kSmb2;
}

void usaTipoDelDisco(TipoDelDisco leggi) {
    diskType = leggi ? leggi : statfsType;
}

std::string decimaleCsv(double valore) {
    const long long tenths = std::llround(valore * 10.0);
    const long long whole = (tenths < 0 ? -tenths : tenths) / 10;
    return (tenths < 0 ? "-" : "") + number(whole) + ',' +
           static_cast<char>('0' + (tenths < 0 ? -tenths : tenths) % 10);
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
    // A player's games day by day and board by board, in the order the charts add them up.
    "CREATE INDEX IF NOT EXISTS partite_giorni ON partite(chiave, substr(fine_locale, 1, 10),"
    " durata_minuti, livello, fine_utc, esatte, errate, secondi)",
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
    // (read-only) still lets the old rows be read. On a network disk WAL's shared memory
    // is not shared between computers, and two PCs with one home folder would spoil the
    // file: there SQLite's own journal, with the locks the network file system carries.
    const std::optional<long> disk = diskType.load()(folderOf(percorso));
    sql::esegui(a.db, disk && discoDiRete(*disk) ? "PRAGMA journal_mode=DELETE"
                                                 : "PRAGMA journal_mode=WAL");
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

int Storico::scrivi(const PartitaFinita& p, const std::string& id, const std::string& pc) {
    sql::Transazione game(db_);
    if (game.iniziata() != SQLITE_OK)
        return game.iniziata();
    if (const int rc = inserisci(p, id, pc); rc != SQLITE_DONE)
        return rc;
    return game.conferma();
}

int Storico::inserisci(const PartitaFinita& p, const std::string& id, const std::string& pc) {
    sql::Query partita(db_,
                       "INSERT INTO partite(fine_utc, fine_locale, nome, esatte, errate, totale,"
                       " durata_minuti, livello, secondi, chiave, uuid, pc)"
                       " VALUES(?,?,?,?,?,?,?,?,?,?,?,?)",
                       static_cast<long long>(p.fine.utc), p.fine.locale, p.nome, p.esatte,
                       p.errate, p.totale, p.durataMinuti, p.livello, p.secondi, chiave(p.nome), id,
                       pc);
    if (const int rc = partita.run(); rc != SQLITE_DONE)
        return rc;
    const long long row = sqlite3_last_insert_rowid(db_);
    sql::Query risposta(db_, "INSERT INTO risposte(partita, esercizio, valore, data, esatta,"
                             " secondi, tipi, sbaglio) VALUES(?,?,?,?,?,?,?,?)");
    for (const Risposta& r : p.risposte) {
        risposta.reset();
        risposta.bind(1, row)
            .bind(2, std::string_view(r.esercizio))
            .bind(3, r.valore)
            .bind(4, std::string_view(r.data))
            .bind(5, r.esatta ? 1 : 0)
            .bind(6, r.secondi)
            .bind(7, static_cast<long long>(tipiEsercizio(r.esercizio)));
        // Left unbound, the kind of a right answer is NULL, as for the answers kept before.
        if (r.sbaglio)
            risposta.bind(8, engine::chiave(*r.sbaglio));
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
            for (const PartitaFinita& p : partite) {
                const std::string id = p.id.empty() ? nuovoId() : p.id;
                const std::string pc = p.pc.empty() ? nomeComputer() : p.pc;
                if (const int inserted = inserisci(p, id, pc); inserted != SQLITE_DONE)
                    return inserted;
            }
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
        // The id is made once, so that a second try after damage keeps the same one.
        const std::string id = partita.id.empty() ? nuovoId() : partita.id;
        const std::string pc = partita.pc.empty() ? nomeComputer() : partita.pc;
        if (!db_ && !prepara())
            return {false, "Impossibile registrare la partita: " + errore_};
        int rc = scrivi(partita, id, pc);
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
            rc = scrivi(partita, id, pc);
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
    // The days of play of each board, added up by the database in the order of the index of
    // the days; the local day as the history kept it.
    std::vector<PuntoAndamento> days;
    sql::Query q(db_,
                 "SELECT substr(fine_locale, 1, 10), min(fine_utc), total(esatte),"
                 " total(errate), count(*), durata_minuti, livello FROM partite WHERE chiave=?"
                 " GROUP BY substr(fine_locale, 1, 10), durata_minuti, livello"
                 " ORDER BY substr(fine_locale, 1, 10), min(fine_utc)",
                 chiave);
    errore_ = afterRead(db_, q.perOgniRiga([&](const sql::Query& r) {
        days.push_back({{r.integer(1), r.text(0)},
                        static_cast<int>(r.real(2)),
                        static_cast<int>(r.real(3)),
                        static_cast<int>(r.integer(5)),
                        static_cast<int>(r.integer(6)),
                        static_cast<int>(r.integer(4))});
    }));
    out.gruppo = Gruppo::Giorno;
    if (static_cast<long long>(days.size()) <= massimo) {
        out.punti = std::move(days);
        return out;
    }
    // Too many days: a point every few weeks for each board, as few weeks as keep the points
    // within reach. A day at an impossible moment (a PC's clock gone wrong) stays a point of
    // its own, after the others, and stretches no group.
    const std::int64_t now = adesso().utc;
    std::vector<PuntoAndamento> plausible, odd;
    std::vector<std::pair<int, int>> boards;
    for (PuntoAndamento& d : days) {
        if (!dataPlausibile(d.fine.utc, now) || !dayOf(d.fine.locale)) {
            odd.push_back(std::move(d));
            continue;
        }
        const std::pair board{d.durataMinuti, d.livello};
        if (std::find(boards.begin(), boards.end(), board) == boards.end())
            boards.push_back(board);
        plausible.push_back(std::move(d));
    }
    if (plausible.empty()) {
        out.punti = std::move(odd);
        return out;
    }
    const std::chrono::sys_days start = mondayOf(*dayOf(plausible.front().fine.locale));
    const long long weeks =
        (mondayOf(*dayOf(plausible.back().fine.locale)) - start).count() / 7 + 1;
    const long long room = std::max<long long>(massimo - static_cast<long long>(odd.size()), 1);
    const long long lines = static_cast<long long>(boards.size());
    const long long span = (weeks * lines + room - 1) / room;
    out.gruppo = Gruppo::Settimane;
    out.settimane = static_cast<int>(span);
    std::size_t groupBegin = 0; // the first point of the group being added up
    for (const PuntoAndamento& d : plausible) {
        const auto day = *dayOf(d.fine.locale);
        const std::chrono::sys_days groupStart =
            start + std::chrono::weeks{((day - start).count() / 7) / span * span};
        const std::string label = textOf(groupStart);
        if (out.punti.empty() || out.punti.back().fine.locale != label)
            groupBegin = out.punti.size();
        auto point =
            std::find_if(out.punti.begin() + static_cast<std::ptrdiff_t>(groupBegin),
                         out.punti.end(), [&](const PuntoAndamento& p) {
                             return p.durataMinuti == d.durataMinuti && p.livello == d.livello;
                         });
        if (point == out.punti.end()) {
            out.punti.push_back({{d.fine.utc, label}, 0, 0, d.durataMinuti, d.livello, 0});
            point = out.punti.end() - 1;
        }
        point->esatte += d.esatte;
        point->errate += d.errate;
        point->partite += d.partite;
    }
    out.punti.insert(out.punti.end(), std::make_move_iterator(odd.begin()),
                     std::make_move_iterator(odd.end()));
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

bool dataPlausibile(std::int64_t utc, std::int64_t adessoUtc) {
    return utc >= kPrimoGiorno && utc <= adessoUtc + kTolleranzaFutura;
}

std::vector<Settimana> Storico::settimane(const std::string& chiave) {
    std::vector<Settimana> out;
    if (!db_)
        return out;
    // The days of play, by local time as the history kept it, added up in the order of the
    // index of the days; a text that is no day is passed over. Games at impossible moments (a
    // PC's clock gone wrong) are no week of play.
    const auto oggi = dayOf(adesso().locale);
    const std::string primo = textOf(std::chrono::floor<std::chrono::days>(
        std::chrono::sys_seconds{std::chrono::seconds{kPrimoGiorno}}));
    const std::string ultimo = oggi ? textOf(*oggi + std::chrono::days{1}) : "9999-12-31";
    sql::Query q(db_,
                 "SELECT substr(fine_locale, 1, 10), count(*), total(secondi)"
                 " FROM partite WHERE chiave=? AND substr(fine_locale, 1, 10) BETWEEN ? AND ?"
                 " GROUP BY substr(fine_locale, 1, 10) ORDER BY substr(fine_locale, 1, 10)",
                 chiave, std::string_view(primo), std::string_view(ultimo));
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
        // The weeks without games are there too, so that a chart over time shows the gaps; a
        // long gap is one row.
        if (!out.empty()) {
            const auto first = week + std::chrono::weeks{1};
            const auto gap = std::chrono::duration_cast<std::chrono::weeks>(monday - first).count();
            if (gap > kSettimaneVuoteDaSole)
                out.push_back({textOf(first), 0, 0.0, static_cast<int>(gap)});
            else
                for (auto empty = first; empty < monday; empty += std::chrono::weeks{1})
                    out.push_back({textOf(empty), 0, 0.0});
        }
        out.push_back({textOf(monday), static_cast<int>(r.integer(1)), r.real(2)});
        week = monday;
    }));
    return out;
}

std::vector<ContoSbaglio> Storico::sbagli(const std::string& chiave, int partite) {
    std::vector<ContoSbaglio> out;
    if (!db_)
        return out;
    // The example of a kind is its last answer in the latest game that has one: the games
    // are told apart by when they ended, which need not be the order they were written in.
    sql::Query q(db_,
                 "WITH recenti AS (SELECT id, fine_utc FROM partite WHERE chiave=?"
                 " ORDER BY fine_utc DESC, id DESC LIMIT ?),"
                 " conti AS (SELECT r.sbaglio, r.esercizio, r.data,"
                 " count(*) OVER (PARTITION BY r.sbaglio) AS quante, row_number() OVER"
                 " (PARTITION BY r.sbaglio ORDER BY g.fine_utc DESC, g.id DESC, r.id DESC) AS n"
                 " FROM recenti g JOIN risposte r ON r.partita = g.id"
                 " WHERE r.sbaglio IS NOT NULL)"
                 " SELECT sbaglio, quante, esercizio, data FROM conti WHERE n = 1",
                 chiave, partite);
    errore_ = afterRead(db_, q.perOgniRiga([&](const sql::Query& r) {
        addKind(out, r.text(0), static_cast<int>(r.integer(1)), r.text(2), r.text(3));
    }));
    sortKinds(out);
    return out;
}

std::vector<SbaglioFrequente> Storico::sbagliDellaClasse(int partite) {
    std::vector<SbaglioFrequente> out;
    if (!db_)
        return out;
    // Each player's latest games found on the index of the players' games, one look-up a
    // player: a long history costs no more than its players' latest games.
    std::vector<Giocatore> players = giocatori();
    if (!errore_.empty())
        return out;
    std::map<std::string, std::vector<ContoSbaglio>> kinds;
    sql::Query q(db_, "SELECT r.sbaglio, count(*) FROM (SELECT id FROM partite WHERE chiave=?"
                      " ORDER BY fine_utc DESC, id DESC LIMIT ?) g"
                      " JOIN risposte r ON r.partita = g.id WHERE r.sbaglio IS NOT NULL"
                      " GROUP BY r.sbaglio");
    for (const Giocatore& g : players) {
        q.reset();
        q.bind(1, std::string_view(g.chiave)).bind(2, partite);
        const int rc = q.perOgniRiga([&](const sql::Query& r) {
            addKind(kinds[g.chiave], r.text(0), static_cast<int>(r.integer(1)), {}, {});
        });
        if (rc != SQLITE_DONE) {
            errore_ = afterRead(db_, rc);
            return out;
        }
    }
    for (Giocatore& g : players) {
        const auto found = kinds.find(g.chiave);
        if (found == kinds.end())
            continue;
        std::vector<ContoSbaglio>& list = found->second;
        sortKinds(list);
        // What nothing explains tells a teacher nothing to work on: any known kind comes first.
        const auto known = std::find_if(list.begin(), list.end(), [](const ContoSbaglio& c) {
            return c.sbaglio != engine::Sbaglio::Ignoto;
        });
        const ContoSbaglio& top = known != list.end() ? *known : list.front();
        int all = 0;
        for (const ContoSbaglio& c : list)
            all += c.risposte;
        out.push_back({std::move(g.chiave), std::move(g.nome), top.sbaglio, top.risposte, all});
    }
    return out;
}

std::string Storico::csv(const std::string& chiave) {
    // The byte order mark tells spreadsheets that the text is UTF-8; the semicolons and the
    // decimal commas are what a spreadsheet with Italian settings opens without asking.
    std::string out = "\xEF\xBB\xBF"
                      "Data;Ora;Giocatore;Esatte;Sbagliate;Totale;Durata (minuti);Livello;"
                      "Tempo di gioco (secondi);Esatte (%)\r\n";
    if (!db_)
        return out;
    sql::Query q(db_,
                 "SELECT fine_locale, nome, esatte, errate, totale, durata_minuti, livello,"
                 " secondi FROM partite WHERE chiave=? ORDER BY fine_utc, id",
                 chiave);
    errore_ = afterRead(db_, q.perOgniRiga([&](const sql::Query& r) {
        const std::string locale = r.text(0);
        const long long totale = r.integer(4);
        const std::string share = totale > 0
                                      ? decimaleCsv(100.0 * static_cast<double>(r.integer(2)) /
                                                    static_cast<double>(totale))
                                      : std::string();
        const char sep = kSeparatoreCsv;
        out += campoCsv(locale.substr(0, 10), false) + sep +
               campoCsv(locale.size() >= 16 ? locale.substr(11, 5) : "", false) + sep +
               campoCsv(r.text(1)) + sep + number(r.integer(2)) + sep + number(r.integer(3)) + sep +
               number(totale) + sep + number(r.integer(5)) + sep + number(r.integer(6)) + sep +
               number(std::llround(r.real(7))) + sep + campoCsv(share, false) + "\r\n";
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

std::vector<DaInviare> Storico::daInviare(std::string_view destinazione, long long dopo,
                                          int quante) {
    std::vector<DaInviare> out;
    if (!db_ && !prepara())
        return out;
    sql::Query games(db_,
                     "SELECT id, uuid, pc, fine_utc, fine_locale, nome, esatte, errate, totale,"
                     " durata_minuti, livello, secondi FROM partite p"
                     " WHERE id > ? AND uuid IS NOT NULL AND NOT EXISTS"
                     " (SELECT 1 FROM inviate i WHERE i.partita = p.id AND i.servizio = ?)"
                     " ORDER BY id LIMIT ?",
                     dopo, destinazione, quante);
    int rc = games.perOgniRiga([&](const sql::Query& r) {
        DaInviare d;
        d.riga = r.integer(0);
        PartitaFinita& p = d.partita;
        p.id = r.text(1);
        p.pc = r.text(2);
        p.fine = {r.integer(3), r.text(4)};
        p.nome = r.text(5);
        p.esatte = static_cast<int>(r.integer(6));
        p.errate = static_cast<int>(r.integer(7));
        p.totale = static_cast<int>(r.integer(8));
        p.durataMinuti = static_cast<int>(r.integer(9));
        p.livello = static_cast<int>(r.integer(10));
        p.secondi = r.real(11);
        out.push_back(std::move(d));
    });
    sql::Query answers(db_, "SELECT esercizio, valore, data, esatta, secondi, sbaglio"
                            " FROM risposte WHERE partita = ? ORDER BY id");
    for (DaInviare& d : out) {
        if (rc != SQLITE_DONE)
            break;
        answers.reset();
        answers.bind(1, d.riga);
        rc = answers.perOgniRiga([&](const sql::Query& r) {
            // A kind kept by this version goes along; none for right or older answers.
            const std::string kind = r.text(5);
            d.partita.risposte.push_back(
                {r.text(0), static_cast<int>(r.integer(1)), r.text(2), r.integer(3) != 0, r.real(4),
                 kind.empty() ? std::nullopt : engine::sbaglioDaChiave(kind)});
        });
    }
    errore_ = afterRead(db_, rc);
    // A game whose answers could not all be read is not handed over.
    if (rc != SQLITE_DONE)
        out.clear();
    return out;
}

Esito Storico::segnaInviata(std::string_view id, std::string_view destinazione) {
    if (!db_ && !prepara())
        return {false, errore_};
    sql::Query mark(db_,
                    "INSERT OR IGNORE INTO inviate(partita, servizio)"
                    " SELECT id, ? FROM partite WHERE uuid = ?",
                    destinazione, id);
    if (const int rc = mark.run(); rc != SQLITE_DONE) {
        errore_ = reasonOf(db_, rc);
        return {false, errore_};
    }
    errore_.clear();
    return {true, {}};
}

Invii Storico::invii(std::string_view destinazione) {
    Invii out;
    if (!db_ && !prepara())
        return out;
    sql::Query q(db_,
                 "SELECT (SELECT count(*) FROM inviate WHERE servizio = ?1),"
                 " (SELECT count(*) FROM partite p WHERE uuid IS NOT NULL AND NOT EXISTS"
                 " (SELECT 1 FROM inviate i WHERE i.partita = p.id AND i.servizio = ?1))",
                 destinazione);
    errore_ = afterRead(db_, q.perOgniRiga([&](const sql::Query& r) {
        out.inviate = static_cast<int>(r.integer(0));
        out.inAttesa = static_cast<int>(r.integer(1));
    }));
    return out;
}

std::future<Esito> registraInDisparte(std::string cartella, PartitaFinita partita,
                                      std::function<void()> poi) {
    try {
        std::promise<Esito> promise;
        std::future<Esito> future = promise.get_future();
        // A thread of its own, not std::async: the future must not wait for `poi`, which may
        // still be talking to a server when the program ends.
        std::thread([promise = std::move(promise), cartella = std::move(cartella),
                     partita = std::move(partita), poi = std::move(poi)]() mutable {
            Esito kept{false, "Impossibile registrare la partita: memoria esaurita"};
            try {
                // Closed before the future is ready: whoever waits may then take the folder
                // away, or end the process, with the file and its log whole.
                Storico s = Storico::apri(cartella);
                kept = s.registra(partita);
            } catch (const std::exception&) {
                // `kept` already says that memory ran out.
            }
            promise.set_value(std::move(kept));
            if (poi) {
                try {
                    poi();
                } catch (const std::exception&) {
                    // What comes after the write is extra: its failure changes nothing kept.
                }
            }
        }).detach();
        return future;
    } catch (const std::exception&) {
        std::promise<Esito> failed;
        failed.set_value({false, "Impossibile registrare la partita: il sistema non ha risorse"});
        return failed.get_future();
    }
}

} // namespace storico
