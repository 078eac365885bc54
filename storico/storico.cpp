/*
 * Turns finished games into rows of the history file. apri() finds or is given the data folder and
 * prepares the connection; registra() and registraTutte() wrap inserisci() in a transaction;
 * registraInDisparte() runs registra() on a detached thread with a Storico of its own. inserisci()
 * writes the game row, then the step and stars, then the child's path, then one row per answer
 * tied to the game's rowid, all inside the caller's transaction. Inner layers return SQLite codes,
 * which the public layer turns into an Esito with an Italian reason, also kept in errore_. Of the
 * two writers, only registra() reacts to a damage code by moving the file aside and writing once
 * more.
 */
#include "storico/storico.h"

#include "cartella/cartella.h"
#include "storico/apertura.h"
#include "storico/righe.h"
#include "storico/sql.h"
#include "testo/nome.h"

#include <ctime>
#include <exception>
#include <thread>
#include <utility>

namespace storico {

// localtime_r gives the broken-down time in the process's zone, and the 32-byte buffer holds the
// 19 characters of the format; under UTC, 0 becomes "1970-01-01 00:00:00".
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

std::string fileIn(const std::string& cartella) {
    return cartella::percorso(cartella, kNomeFile);
}

// An empty folder gives a Storico with no connection and errore_ set, so pronto() is false;
// otherwise file_ is set before prepara() runs.
Storico Storico::apri(const std::string& cartella) {
    Storico s;
    s.cartella_ = cartella;
    if (cartella.empty()) {
        s.errore_ = "La cartella dei dati non è disponibile";
        return s;
    }
    s.file_ = fileIn(cartella);
    s.prepara();
    return s;
}

Storico Storico::apri() {
    // When no folder is found, the finder's own error is passed on unchanged, and cartella_ and
    // file_ stay empty.
    const cartella::Cartella dir = cartella::trova();
    if (dir.dir.empty()) {
        Storico s;
        s.errore_ = dir.errore;
        return s;
    }
    return apri(dir.dir);
}

int Storico::scrivi(const PartitaFinita& p, const std::string& id, const std::string& pc) {
    // Returns SQLITE_OK only through conferma(); any early return skips it.
    sql::Transazione game(db());
    if (game.iniziata() != SQLITE_OK)
        return game.iniziata();
    if (const int rc = inserisci(p, id, pc); rc != SQLITE_DONE)
        return rc;
    return game.conferma();
}

int Storico::inserisci(const PartitaFinita& p, const std::string& id, const std::string& pc) {
    sql::Query partita(db(),
                       "INSERT INTO partite(fine_utc, fine_locale, nome, esatte, errate, totale,"
                       " durata_minuti, livello, secondi, chiave, uuid, pc)"
                       " VALUES(?,?,?,?,?,?,?,?,?,?,?,?)",
                       static_cast<long long>(p.fine.utc), p.fine.locale, p.nome, p.esatte,
                       p.errate, p.totale, p.durataMinuti, p.livello, p.secondi,
                       testo::chiave(p.nome), id, pc);
    if (const int rc = partita.run(); rc != SQLITE_DONE)
        return rc;
    // This is the rowid of the game row just inserted, read before any other INSERT on this
    // connection. It ties the step update and every answer row to this game.
    const long long row = sqlite3_last_insert_rowid(db());
    if (p.tappa) {
        // Stars given by the caller win. With none given and a path present, they are made from
        // the path's stars. With neither, the empty string is written.
        const std::string stelle =
            !p.stelle.empty() || !p.percorso ? p.stelle : percorso::inBreve(p.percorso->stelle);
        sql::Query tappa(db(), "UPDATE partite SET tappa=?, stelle=? WHERE id=?", *p.tappa,
                         std::string_view(stelle), row);
        if (const int rc = tappa.run(); rc != SQLITE_DONE)
            return rc;
    }
    // The child's path: as the session left it, else as kept, with this game's slips.
    if (p.percorso || !p.sviste.empty()) {
        const std::string chiave = testo::chiave(p.nome);
        StatoPercorso stato;
        // When the session brought no path, the kept one is read back so the slips can be added to
        // it. A read that does not end in SQLITE_DONE aborts the whole game.
        if (p.percorso)
            stato = *p.percorso;
        else if (const int rc = percorsi::leggi(db(), chiave, stato); rc != SQLITE_DONE)
            return rc;
        if (const int rc = percorsi::scrivi(db(), chiave, stato, p.sviste); rc != SQLITE_DONE)
            return rc;
    }
    // Prepared once, outside the loop, and reset before each answer is bound.
    sql::Query risposta(db(), "INSERT INTO risposte(partita, esercizio, valore, data, esatta,"
                              " secondi, tipi, sbaglio, passaggi) VALUES(?,?,?,?,?,?,?,?,?)");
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
        const std::string passaggi = righeUnite(r.passaggi);
        // With no lines of working, column 9 is not bound.
        if (!r.passaggi.empty())
            risposta.bind(9, std::string_view(passaggi));
        if (const int rc = risposta.run(); rc != SQLITE_DONE)
            return rc;
    }
    // At this level success is SQLITE_DONE, as each run() returns it; scrivi() turns it into the
    // transaction's own result.
    return SQLITE_DONE;
}

// Ids and computer names are filled per game inside the one transaction. The first failing game
// ends the lambda with its code before conferma(), so the batch is kept whole or not at all.
Esito Storico::registraTutte(const std::vector<PartitaFinita>& partite) {
    try {
        if (!db_ && !prepara())
            return {false, "Impossibile registrare le partite: " + errore_};
        const int rc = [&] {
            sql::Transazione all(db());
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
        // Any code but SQLITE_OK, an insert's own code included, is put into words by sql::motivo.
        if (rc != SQLITE_OK) {
            errore_ = "Impossibile registrare le partite: " + sql::motivo(db(), rc);
            return {false, errore_};
        }
        errore_.clear();
        return {true, {}};
    } catch (const std::exception&) {
        // Any std::exception thrown here is reported as memory running out.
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
        if (sql::danno(rc)) {
            // When the damaged file can still be looked at, its inode and device go with it to
            // mettiDaParte. The connection is closed first, then a new file is prepared and the
            // same id written once more.
            apertura::Apertura found;
            found.esito = apertura::Prova::Danneggiato;
            if (const auto now = apertura::guarda(file_)) {
                found.inode = now->inode;
                found.device = now->device;
            }
            db_.chiudi();
            if (!apertura::mettiDaParte(cartella_, file_, found, messoDaParte_, errore_) ||
                !prepara())
                return {false, "Impossibile registrare la partita: " + errore_};
            // A second failure, damage or not, is reported as it is; there is no third try.
            rc = scrivi(partita, id, pc);
        }
        if (rc != SQLITE_OK) {
            errore_ = "Impossibile registrare la partita: " + sql::motivo(db(), rc);
            return {false, errore_};
        }
        errore_.clear();
        return {true, {}};
    } catch (const std::exception&) {
        errore_ = "Impossibile registrare la partita: memoria esaurita";
        return {false, errore_};
    }
}

std::future<Esito> registraInDisparte(std::string cartella, PartitaFinita partita,
                                      std::function<void()> poi) {
    try {
        // Failing to start the thread, or to move the arguments, lands in the outer catch, which
        // hands back a future that already holds an error.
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
        // The thread is detached, so only the future tells when the write has ended.
        return future;
    } catch (const std::exception&) {
        std::promise<Esito> failed;
        failed.set_value({false, "Impossibile registrare la partita: il sistema non ha risorse"});
        return failed.get_future();
    }
}

} // namespace storico
