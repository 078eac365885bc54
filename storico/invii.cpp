/*
 * Reads from the history the finished games a class server still lacks, each with its answers,
 * records a game as received by a server, and counts received and waiting games. Each method opens
 * the database through prepara() when db_ is still null, and leaves the reason for a failure in
 * errore_. A game waits while it has a uuid and no inviate row for that server, and segnaInviata
 * adds that row. The largest riga returned, passed back as dopo, resumes after the last page.
 */
#include "storico/invii.h"

#include "storico/righe.h"
#include "storico/sql.h"

#include <utility>

namespace storico {

Coda Coda::apri(const std::string& cartella) {
    return Coda(Storico::apri(cartella));
}

std::vector<DaInviare> Coda::daInviare(std::string_view destinazione, long long dopo, int quante) {
    std::vector<DaInviare> out;
    if (!db_ && !prepara())
        return out;
    // Games without a uuid are left out, since segnaInviata can only find a game by its uuid.
    sql::Query games(db(),
                     "SELECT id, uuid, pc, fine_utc, fine_locale, nome, esatte, errate, totale,"
                     " durata_minuti, livello, secondi, tappa, stelle FROM partite p"
                     " WHERE id > ? AND uuid IS NOT NULL AND NOT EXISTS"
                     " (SELECT 1 FROM inviate i WHERE i.partita = p.id AND i.servizio = ?)"
                     " ORDER BY id LIMIT ?",
                     dopo, destinazione, quante);
    int rc = games.perOgniRiga([&](const sql::Query& r) {
        DaInviare d;
        d.riga = r.intero(0);
        PartitaFinita& p = d.partita;
        p.id = r.testo(1);
        p.pc = r.testo(2);
        p.fine = {r.intero(3), r.testo(4)};
        p.nome = r.testo(5);
        p.esatte = static_cast<int>(r.intero(6));
        p.errate = static_cast<int>(r.intero(7));
        p.totale = static_cast<int>(r.intero(8));
        p.durataMinuti = static_cast<int>(r.intero(9));
        p.livello = static_cast<int>(r.intero(10));
        p.secondi = r.reale(11);
        // Only a non-null tappa is copied; otherwise p.tappa keeps its default.
        if (!r.nullo(12))
            p.tappa = static_cast<int>(r.intero(12));
        p.stelle = r.testo(13);
        out.push_back(std::move(d));
    });
    // One prepared statement serves every game, reset and rebound each time.
    sql::Query answers(db(), "SELECT esercizio, valore, data, esatta, secondi, sbaglio, passaggi"
                             " FROM risposte WHERE partita = ? ORDER BY id");
    for (DaInviare& d : out) {
        // The first failure, including one in the games query, stops reading further answers.
        if (rc != SQLITE_DONE)
            break;
        answers.reset();
        answers.bind(1, d.riga);
        rc = answers.perOgniRiga([&](const sql::Query& r) {
            // A kind kept by this version goes along; none for right or older answers.
            const std::string kind = r.testo(5);
            d.partita.risposte.push_back(
                {r.testo(0), static_cast<int>(r.intero(1)), r.testo(2), r.intero(3) != 0,
                 r.reale(4), kind.empty() ? std::nullopt : engine::sbaglioDaChiave(kind),
                 righeDivise(r.testo(6))});
        });
    }
    errore_ = sql::dopoLettura(db(), rc);
    // A game whose answers could not all be read is not handed over.
    if (rc != SQLITE_DONE)
        out.clear();
    return out;
}

Esito Coda::segnaInviata(std::string_view id, std::string_view destinazione) {
    if (!db_ && !prepara())
        return {false, errore_};
    sql::Query mark(db(),
                    "INSERT OR IGNORE INTO inviate(partita, servizio)"
                    " SELECT id, ? FROM partite WHERE uuid = ?",
                    destinazione, id);
    if (const int rc = mark.run(); rc != SQLITE_DONE) {
        errore_ = sql::motivo(db(), rc);
        return {false, errore_};
    }
    errore_.clear();
    return {true, {}};
}

Invii Coda::invii(std::string_view destinazione) {
    Invii out;
    if (!db_ && !prepara())
        return out;
    sql::Query q(db(),
                 "SELECT (SELECT count(*) FROM inviate WHERE servizio = ?1),"
                 " (SELECT count(*) FROM partite p WHERE uuid IS NOT NULL AND NOT EXISTS"
                 " (SELECT 1 FROM inviate i WHERE i.partita = p.id AND i.servizio = ?1))",
                 destinazione);
    errore_ = sql::dopoLettura(db(), q.perOgniRiga([&](const sql::Query& r) {
        out.inviate = static_cast<int>(r.intero(0));
        out.inAttesa = static_cast<int>(r.intero(1));
    }));
    return out;
}

} // namespace storico
