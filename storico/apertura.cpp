#include "storico/apertura.h"

#include "cartella/cartella.h"
#include "cartella/errori.h"
#include "storico/schema.h"
#include "storico/sql.h"
#include "storico/storico.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace storico {

namespace {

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

namespace apertura {

std::optional<Presenza> guarda(const std::string& percorso) {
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

namespace {

bool suDiscoDiSolaLettura(const std::string& percorso) {
    struct statvfs fs {};
    return ::statvfs(percorso.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY);
}

// The URI that opens `percorso` as a file that cannot change: SQLite then reads a WAL
// database without its shared-memory file, which a read-only disk cannot hold.
std::string uriImmutabile(const std::string& percorso) {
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

} // namespace

Apertura prova(const std::string& percorso, bool immutable) {
    Apertura a;
    const auto fail = [&](int rc, const char* what) {
        a.esito = sql::danno(rc) ? Prova::Danneggiato : Prova::Fallito;
        a.errore = std::string(what) + ": " + sql::motivo(a.db.get(), rc);
        return std::move(a);
    };
    if (const auto found = guarda(percorso)) {
        a.inode = found->inode;
        a.device = found->device;
        if (!found->file) {
            a.esito = Prova::Estraneo;
            a.errore = "Lo storico non è un file";
            return a;
        }
    }
    sqlite3* opened = nullptr;
    int rc = immutable ? sqlite3_open_v2(uriImmutabile(percorso).c_str(), &opened,
                                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                       : sqlite3_open_v2(percorso.c_str(), &opened,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite hands back a connection to close even when the opening failed.
    a.db = sql::Connessione(opened);
    if (rc != SQLITE_OK)
        return fail(rc, "Impossibile aprire lo storico");
    sqlite3_extended_result_codes(a.db.get(), 1);
    sqlite3_busy_timeout(a.db.get(), sql::kAttesaMs);
    schema::registraFunzioni(a.db.get());

    // Reading the header and the list of tables finds a file that is no database, or
    // whose first pages are damaged.
    long long appId = 0, version = 0, objects = 0;
    rc = [&] {
        sql::Query s(a.db.get(), "SELECT (SELECT application_id FROM pragma_application_id),"
                                 " (SELECT user_version FROM pragma_user_version),"
                                 " (SELECT count(*) FROM sqlite_schema)");
        const int stepped = s.step();
        if (stepped == SQLITE_ROW) {
            appId = s.intero(0);
            version = s.intero(1);
            objects = s.intero(2);
        }
        return stepped;
    }();
    if (rc != SQLITE_ROW && !immutable && !sql::danno(rc) && a.inode != 0 &&
        suDiscoDiSolaLettura(percorso)) {
        // The old games can still be shown; writing will say why it cannot.
        a.db.chiudi();
        return prova(percorso, true);
    }
    if (rc != SQLITE_ROW)
        return fail(rc, "Impossibile leggere lo storico");
    if (appId != schema::kApplicationId && !(appId == 0 && version == 0 && objects == 0)) {
        a.esito = Prova::Estraneo;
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
    sql::esegui(a.db.get(), disk && discoDiRete(*disk) ? "PRAGMA journal_mode=DELETE"
                                                       : "PRAGMA journal_mode=WAL");
    sql::esegui(a.db.get(), "PRAGMA foreign_keys=ON");
    // A deleted player's rows are overwritten in the file, not merely unlinked.
    sql::esegui(a.db.get(), "PRAGMA secure_delete=ON");

    if (version < kVersioneSchema) {
        // Each failure returns before the transaction ends, so that its reason is read
        // before the rollback.
        sql::Transazione upgrade(a.db.get());
        if (upgrade.iniziata() != SQLITE_OK)
            return fail(upgrade.iniziata(), "Impossibile preparare lo storico");
        if (const schema::Aggiornamento e = schema::aggiorna(a.db.get()); e.rc != SQLITE_OK)
            return fail(e.rc, e.tabelle ? "Impossibile aggiornare lo storico"
                                        : "Impossibile preparare lo storico");
        if (const int committed = upgrade.conferma(); committed != SQLITE_OK)
            return fail(committed, "Impossibile preparare lo storico");
    }
    // The sums are read where the file has them (Storico::preparaLetture makes them).
    a.quote = schema::riassuntiPresenti(a.db.get());
    a.esito = Prova::Buono;
    return a;
}

bool mettiDaParte(const std::string& cartella, const std::string& percorso, const Apertura& found,
                  std::string& moved, std::string& errore) {
    const int dirFd = ::open(cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
        ::flock(dirFd, LOCK_EX);
    bool ok = true;
    if (const auto now = guarda(percorso);
        now && now->inode == found.inode && now->device == found.device) {
        const std::string kind = found.esito == Prova::Danneggiato ? "danneggiato" : "estraneo";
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

} // namespace apertura

bool Storico::prepara() {
    db_.chiudi();
    errore_.clear();
    if (file_.empty()) {
        errore_ = "La cartella dei dati non è disponibile";
        return false;
    }
    for (int tentativo = 0; tentativo < 2; ++tentativo) {
        apertura::Apertura a = apertura::prova(file_);
        if (a.esito == apertura::Prova::Buono) {
            db_ = std::move(a.db);
            quoteRiassunte_ = a.quote;
            return true;
        }
        a.db.chiudi();
        errore_ = a.errore;
        if (a.esito == apertura::Prova::Fallito || tentativo == 1)
            return false;
        if (!apertura::mettiDaParte(cartella_, file_, a, messoDaParte_, errore_))
            return false;
    }
    return false;
}

} // namespace storico
