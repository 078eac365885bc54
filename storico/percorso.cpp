/*
 * Reads and writes a child's path in the history file. The stars go in table stelle, one row per
 * step, and the operations still open go in table fatti, with their days kept as one
 * comma-separated text. leggi fills a StatoPercorso from both tables. scrivi first applies the
 * slips, then writes the stars, then deletes and rewrites every fatti row of the key. Both return
 * SQLite codes and stop at the first failure.
 */
#include "storico/percorso.h"

#include "storico/sql.h"
#include "testo/numeri.h"

#include <charconv>
#include <sqlite3.h>

namespace storico::percorsi {

namespace {

// The days of an operation as one text of the file, "20500,20503"; and back.
std::string giorniInTesto(const std::vector<percorso::Giorno>& giorni) {
    std::string out;
    for (const percorso::Giorno g : giorni) {
        if (!out.empty())
            out += ',';
        out += testo::numero(g);
    }
    return out;
}

// Reads a number, then skips one comma: "20500,20503" gives {20500, 20503}, and an empty text
// gives an empty list.
std::vector<percorso::Giorno> giorniDaTesto(std::string_view testo) {
    std::vector<percorso::Giorno> out;
    while (!testo.empty()) {
        percorso::Giorno g = 0;
        const auto [fine, ec] = std::from_chars(testo.data(), testo.data() + testo.size(), g);
        if (ec != std::errc())
            break; // a spoilt text ends the list: the operation comes back sooner, no harm
        out.push_back(g);
        // Moves past the digits from_chars consumed, so the next pass starts at the comma or at
        // the end.
        testo.remove_prefix(static_cast<std::size_t>(fine - testo.data()));
        if (!testo.empty() && testo.front() == ',')
            testo.remove_prefix(1);
    }
    return out;
}

// A NULL column means no day, so a star never earned stays empty instead of becoming day 0.
std::optional<percorso::Giorno> giornoOppure(const sql::Query& r, int col) {
    if (r.nullo(col))
        return std::nullopt;
    return static_cast<percorso::Giorno>(r.intero(col));
}

} // namespace

int leggi(sqlite3* db, const std::string& chiave, StatoPercorso& out) {
    // Starts from the empty path, so a child with no rows gets unearned stars and no operations.
    out = {};
    sql::Query stelle(db,
                      "SELECT tappa, guadagnata, ripassi, ultimo_ripasso, spenta, finestra"
                      " FROM stelle WHERE chiave=?",
                      chiave);
    int rc = stelle.perOgniRiga([&](const sql::Query& r) {
        const long long k = r.intero(0);
        // Step k is kept at index k-1, so a row whose step falls outside 1..kNumeroTappe is
        // ignored rather than indexed out of range.
        if (k < 1 || k > percorso::kNumeroTappe)
            return;
        percorso::StatoStella& s = out.stelle[static_cast<std::size_t>(k - 1)];
        s.guadagnata = giornoOppure(r, 1);
        s.ripassiSuperati = static_cast<int>(r.intero(2));
        s.ultimoRipasso = giornoOppure(r, 3);
        s.spenta = r.intero(4) != 0;
        s.finestra = r.testo(5);
    });
    if (rc != SQLITE_DONE)
        return rc;
    // Ordering by rowid gives the operations back in the order they were inserted.
    sql::Query fatti(db, "SELECT operazione, giorni FROM fatti WHERE chiave=? ORDER BY rowid",
                     chiave);
    return fatti.perOgniRiga([&](const sql::Query& r) {
        out.fatti.push_back({r.testo(0), giorniDaTesto(r.testo(1))});
    });
}

int scrivi(sqlite3* db, const std::string& chiave, StatoPercorso stato,
           const std::vector<std::string>& sviste) {
    // Slips are applied in order, each to the list the previous one left.
    for (const std::string& operazione : sviste)
        stato.fatti = percorso::dopoSvista(std::move(stato.fatti), operazione);
    sql::Query stella(db, "INSERT OR REPLACE INTO stelle(chiave, tappa, guadagnata, ripassi,"
                          " ultimo_ripasso, spenta, finestra) VALUES(?,?,?,?,?,?,?)");
    for (int k = 1; k <= percorso::kNumeroTappe; ++k) {
        const percorso::StatoStella& s = stato.stelle[static_cast<std::size_t>(k - 1)];
        // A step never played leaves no row.
        if (s == percorso::StatoStella{})
            continue;
        // reset also clears the bindings, so a star without a day binds NULL to parameters 3 and 5
        // instead of the previous step's days.
        stella.reset();
        stella.bind(1, std::string_view(chiave)).bind(2, k);
        if (s.guadagnata)
            stella.bind(3, *s.guadagnata);
        stella.bind(4, s.ripassiSuperati);
        if (s.ultimoRipasso)
            stella.bind(5, *s.ultimoRipasso);
        stella.bind(6, s.spenta ? 1 : 0).bind(7, std::string_view(s.finestra));
        if (const int rc = stella.run(); rc != SQLITE_DONE)
            return rc;
    }
    // The old rows go first: this avoids clashing with the (chiave, operazione) key, and learnt
    // operations skipped below leave the file.
    sql::Query via(db, "DELETE FROM fatti WHERE chiave=?", chiave);
    if (const int rc = via.run(); rc != SQLITE_DONE)
        return rc;
    sql::Query fatto(db, "INSERT INTO fatti(chiave, operazione, giorni) VALUES(?,?,?)");
    for (const percorso::FattoSbagliato& f : stato.fatti) {
        if (percorso::ripassato(f))
            continue;
        const std::string giorni = giorniInTesto(f.giorni);
        fatto.reset();
        fatto.bind(1, std::string_view(chiave))
            .bind(2, std::string_view(f.operazione))
            .bind(3, std::string_view(giorni));
        if (const int rc = fatto.run(); rc != SQLITE_DONE)
            return rc;
    }
    return SQLITE_DONE;
}

} // namespace storico::percorsi
