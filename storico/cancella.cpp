// The deletion of a player that leaves no trace of their games in the file or its log.
#include "storico/letture.h"
#include "storico/sql.h"

#include <optional>
#include <vector>

namespace storico {

Esito Letture::cancella(const std::string& chiave) {
    if (!db_ && !prepara())
        return {false, "Impossibile cancellare la storia: " + errore_};
    const auto fail = [&](int rc) {
        errore_ = "Impossibile cancellare la storia: " + sql::motivo(db(), rc);
        return Esito{false, errore_};
    };
    {
        sql::Transazione deletion(db());
        if (deletion.iniziata() != SQLITE_OK)
            return fail(deletion.iniziata());
        // The answers game by game: one statement for all of them would first gather the
        // place of every answer in memory, hundreds of MB for a player of many games.
        std::vector<long long> games;
        {
            sql::Query ids(db(), "SELECT id FROM partite WHERE chiave=?", chiave);
            if (const int rc =
                    ids.perOgniRiga([&](const sql::Query& r) { games.push_back(r.intero(0)); });
                rc != SQLITE_DONE)
                return fail(rc);
        }
        // The sums of a game go with it, so that a later game given its number starts at 0.
        sql::Query answers(db(), "DELETE FROM risposte WHERE partita=?");
        std::optional<sql::Query> sums;
        if (quoteRiassunte_)
            sums.emplace(db(), "DELETE FROM quote_partite WHERE partita=?");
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
        // The child's path goes with their games: their stars and their slipped operations.
        for (const char* statement :
             {"DELETE FROM partite WHERE chiave=?", "DELETE FROM stelle WHERE chiave=?",
              "DELETE FROM fatti WHERE chiave=?"}) {
            sql::Query q(db(), statement, chiave);
            if (const int rc = q.run(); rc != SQLITE_DONE)
                return fail(rc);
        }
        if (const int rc = deletion.conferma(); rc != SQLITE_OK)
            return fail(rc);
    }
    errore_.clear();
    // secure_delete has overwritten the rows in the new pages, but the log still holds the
    // old ones until it is copied back and emptied. A program in the middle of a read may
    // still read them, and keeps them there until it is done.
    const int emptied = sql::svuotaLog(db());
    db_.tracce = emptied != SQLITE_OK;
    if ((emptied & 0xFF) == SQLITE_BUSY || (emptied & 0xFF) == SQLITE_LOCKED)
        return {true,
                {},
                "Un altro programma sta leggendo lo storico: le ultime tracce di queste partite "
                "spariranno dal file alla prossima chiusura."};
    if (emptied != SQLITE_OK)
        return {true,
                {},
                "Le ultime tracce di queste partite non si sono potute togliere dal file (" +
                    sql::motivo(db(), emptied) + "): si riproverà alla prossima chiusura."};
    return {true, {}};
}

} // namespace storico
