#include "storico/letture.h"

#include "storico/righe.h"
#include "storico/schema.h"
#include "storico/sql.h"
#include "testo/numeri.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

namespace storico {

namespace {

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

} // namespace

Letture Letture::apri(const std::string& cartella) {
    return Letture(Storico::apri(cartella));
}

Letture Letture::apri() {
    return Letture(Storico::apri());
}

bool Letture::preparaLetture() {
    if (!db_)
        return false;
    quoteRiassunte_ = schema::preparaLetture(db());
    return quoteRiassunte_;
}

std::vector<Piazzamento> Letture::classifica(int durataMinuti, int livello, int quanti) {
    std::vector<Piazzamento> out;
    if (!db_)
        return out;
    sql::Query q(db(),
                 "SELECT nome, esatte, errate, fine_utc, fine_locale FROM partite"
                 " WHERE durata_minuti=? AND livello=?"
                 " ORDER BY esatte DESC, errate, fine_utc, id LIMIT ?",
                 durataMinuti, livello, quanti);
    errore_ = sql::dopoLettura(db(), q.perOgniRiga([&](const sql::Query& r) {
        out.push_back({testo::nomeMostrato(r.testo(0)),
                       static_cast<int>(r.intero(1)),
                       static_cast<int>(r.intero(2)),
                       {r.intero(3), r.testo(4)}});
    }));
    return out;
}

std::vector<Tabellone> Letture::tabelloni(bool contare) {
    std::vector<Tabellone> out;
    if (!db_)
        return out;
    if (!contare) {
        // From one board to the next in the classifica's index: a look for the next level of
        // the same length, else for the next length, each a seek however many games lie
        // between.
        sql::Query level(db(), "SELECT livello FROM partite WHERE durata_minuti=? AND livello>?"
                               " ORDER BY livello LIMIT 1");
        sql::Query length(db(), "SELECT durata_minuti, livello FROM partite"
                                " WHERE durata_minuti>? ORDER BY durata_minuti, livello LIMIT 1");
        long long durata = -1, livello = -1;
        for (;;) {
            int rc = SQLITE_DONE;
            if (durata >= 0) {
                level.reset();
                level.bind(1, durata).bind(2, livello);
                rc = level.step();
                if (rc == SQLITE_ROW)
                    livello = level.intero(0);
            }
            if (rc == SQLITE_DONE) {
                length.reset();
                length.bind(1, durata);
                rc = length.step();
                if (rc == SQLITE_ROW) {
                    durata = length.intero(0);
                    livello = length.intero(1);
                }
            }
            if (rc != SQLITE_ROW) {
                errore_ = sql::dopoLettura(db(), rc);
                break;
            }
            // The path's sessions, of no level, are on no board.
            if (livello > 0)
                out.push_back({static_cast<int>(durata), static_cast<int>(livello), 0});
        }
        return out;
    }
    sql::Query q(db(), "SELECT durata_minuti, livello, count(*) FROM partite WHERE livello > 0"
                       " GROUP BY 1, 2 ORDER BY 1, 2");
    errore_ = sql::dopoLettura(db(), q.perOgniRiga([&](const sql::Query& r) {
        out.push_back({static_cast<int>(r.intero(0)), static_cast<int>(r.intero(1)),
                       static_cast<int>(r.intero(2))});
    }));
    return out;
}

std::vector<Giocatore> Letture::giocatori() {
    std::vector<Giocatore> out;
    if (!db_)
        return out;
    // One row a player where the file keeps the sums, else counted on the index of the
    // players' games; then the name of each player's latest game, one look-up each.
    sql::Query q(db(), quoteRiassunte_ ? "SELECT chiave, partite FROM giocatori_partite"
                                       : "SELECT chiave, count(*) FROM partite GROUP BY chiave");
    errore_ = sql::dopoLettura(db(), q.perOgniRiga([&](const sql::Query& r) {
        out.push_back({r.testo(0), {}, static_cast<int>(r.intero(1))});
    }));
    sql::Query nome(db(), "SELECT nome FROM partite WHERE chiave=?"
                          " ORDER BY fine_utc DESC, id DESC LIMIT 1");
    for (Giocatore& g : out) {
        nome.reset();
        nome.bind(1, std::string_view(g.chiave));
        g.nome = testo::nomeMostrato(nome.step() == SQLITE_ROW ? nome.testo(0) : std::string());
    }
    if (errore_.empty() && nome.errore() != SQLITE_OK)
        errore_ = sql::motivo(db(), nome.errore());
    std::sort(out.begin(), out.end(), [](const Giocatore& a, const Giocatore& b) {
        if (a.chiave.empty() != b.chiave.empty())
            return b.chiave.empty();
        return a.chiave < b.chiave;
    });
    return out;
}

std::vector<PuntoAndamento> Letture::andamento(const std::string& chiave) {
    std::vector<PuntoAndamento> out;
    if (!db_)
        return out;
    sql::Query q(db(),
                 "SELECT fine_utc, fine_locale, esatte, errate, durata_minuti, livello"
                 " FROM partite WHERE chiave=? AND livello > 0 ORDER BY fine_utc, id",
                 chiave);
    errore_ = sql::dopoLettura(db(), q.perOgniRiga([&](const sql::Query& r) {
        out.push_back({{r.intero(0), r.testo(1)},
                       static_cast<int>(r.intero(2)),
                       static_cast<int>(r.intero(3)),
                       static_cast<int>(r.intero(4)),
                       static_cast<int>(r.intero(5))});
    }));
    return out;
}

Andamento Letture::andamentoInGruppi(const std::string& chiave, int massimo) {
    Andamento out;
    if (!db_)
        return out;
    massimo = std::max(massimo, 1);
    long long games = 0;
    {
        sql::Query count(db(), "SELECT count(*) FROM partite WHERE chiave=? AND livello > 0",
                         chiave);
        if (count.step() == SQLITE_ROW)
            games = count.intero(0);
    }
    if (games <= massimo) {
        out.punti = andamento(chiave);
        return out;
    }
    // The days of play of each board, added up by the database in the order of the index of
    // the days; the local day as the history kept it.
    std::vector<PuntoAndamento> days;
    sql::Query q(db(),
                 "SELECT substr(fine_locale, 1, 10), min(fine_utc), total(esatte),"
                 " total(errate), count(*), durata_minuti, livello FROM partite"
                 " WHERE chiave=? AND livello > 0"
                 " GROUP BY substr(fine_locale, 1, 10), durata_minuti, livello"
                 " ORDER BY substr(fine_locale, 1, 10), min(fine_utc)",
                 chiave);
    errore_ = sql::dopoLettura(db(), q.perOgniRiga([&](const sql::Query& r) {
        days.push_back({{r.intero(1), r.testo(0)},
                        static_cast<int>(r.reale(2)),
                        static_cast<int>(r.reale(3)),
                        static_cast<int>(r.intero(5)),
                        static_cast<int>(r.intero(6)),
                        static_cast<int>(r.intero(4))});
    }));
    if (static_cast<long long>(days.size()) <= massimo) {
        out.gruppo = Gruppo::Giorno;
        out.punti = std::move(days);
        return out;
    }
    return perSettimane(std::move(days), massimo, adesso().utc);
}

std::vector<QuotaTipo> Letture::quote(const std::string& chiave) {
    std::vector<QuotaTipo> out;
    for (TipoEsercizio t : kTipi)
        out.push_back({t, 0, 0});
    if (!db_)
        return out;
    // From the sums of each game where the file keeps them, else from every answer.
    const std::string sql =
        quoteRiassunte_
            ? "SELECT " + schema::colonneQuote() + " FROM (SELECT " +
                  [] {
                      std::string sums;
                      for (std::size_t i = 0; i < kTipi.size(); ++i) {
                          const std::string n = testo::numero(static_cast<long long>(i));
                          sums += std::string(i ? ", " : "") + "total(q.r" + n + ") AS r" + n +
                                  ", total(q.e" + n + ") AS e" + n;
                      }
                      return sums;
                  }() +
                  " FROM partite p JOIN quote_partite q ON q.partita = p.id WHERE p.chiave = ?)"
            : "SELECT " + schema::sommeQuote("total", "r.tipi", "r.esatta") +
                  " FROM partite p JOIN risposte r ON r.partita = p.id WHERE p.chiave = ?";
    sql::Query q(db(), sql, chiave);
    // One row: the sums over all the player's answers.
    errore_ = sql::dopoLettura(db(), q.perOgniRiga([&](const sql::Query& r) {
        for (std::size_t i = 0; i < kTipi.size(); ++i) {
            out[i].risposte = static_cast<int>(r.reale(static_cast<int>(2 * i)));
            out[i].esatte = static_cast<int>(r.reale(static_cast<int>(2 * i + 1)));
        }
    }));
    return out;
}

std::vector<Settimana> Letture::settimane(const std::string& chiave) {
    std::vector<Settimana> out;
    if (!db_)
        return out;
    // The days of play, by local time as the history kept it, added up in the order of the
    // index of the days; a text that is no day is passed over. Games at impossible moments (a
    // PC's clock gone wrong) are no week of play.
    const GiorniPlausibili giorni = giorniPlausibili(adesso().locale);
    sql::Query q(db(),
                 "SELECT substr(fine_locale, 1, 10), count(*), total(secondi)"
                 " FROM partite WHERE chiave=? AND substr(fine_locale, 1, 10) BETWEEN ? AND ?"
                 " GROUP BY substr(fine_locale, 1, 10) ORDER BY substr(fine_locale, 1, 10)",
                 chiave, std::string_view(giorni.primo), std::string_view(giorni.ultimo));
    errore_ = sql::dopoLettura(db(), q.perOgniRiga([&](const sql::Query& r) {
        aggiungiGiorno(out, r.testo(0), static_cast<int>(r.intero(1)), r.reale(2));
    }));
    return out;
}

std::vector<ContoSbaglio> Letture::sbagli(const std::string& chiave, int partite) {
    std::vector<ContoSbaglio> out;
    if (!db_)
        return out;
    // The example of a kind is its last answer in the latest game that has one: the games
    // are told apart by when they ended, which need not be the order they were written in.
    sql::Query q(db(),
                 "WITH recenti AS (SELECT id, fine_utc FROM partite WHERE chiave=?"
                 " ORDER BY fine_utc DESC, id DESC LIMIT ?),"
                 " conti AS (SELECT r.sbaglio, r.esercizio, r.data,"
                 " count(*) OVER (PARTITION BY r.sbaglio) AS quante, row_number() OVER"
                 " (PARTITION BY r.sbaglio ORDER BY g.fine_utc DESC, g.id DESC, r.id DESC) AS n"
                 " FROM recenti g JOIN risposte r ON r.partita = g.id"
                 " WHERE r.sbaglio IS NOT NULL)"
                 " SELECT sbaglio, quante, esercizio, data FROM conti WHERE n = 1",
                 chiave, partite);
    errore_ = sql::dopoLettura(db(), q.perOgniRiga([&](const sql::Query& r) {
        addKind(out, r.testo(0), static_cast<int>(r.intero(1)), r.testo(2), r.testo(3));
    }));
    sortKinds(out);
    return out;
}

std::vector<LavoroScritto> Letture::lavoriScritti(const std::string& chiave, int quanti) {
    std::vector<LavoroScritto> out;
    if (!db_)
        return out;
    sql::Query q(db(),
                 "SELECT r.esercizio, r.data, r.passaggi, r.sbaglio, g.fine_utc, g.fine_locale"
                 " FROM partite g JOIN risposte r ON r.partita = g.id"
                 " WHERE g.chiave=? AND r.esatta = 0 AND r.passaggi IS NOT NULL"
                 " ORDER BY g.fine_utc DESC, g.id DESC, r.id DESC LIMIT ?",
                 chiave, quanti);
    errore_ = sql::dopoLettura(db(), q.perOgniRiga([&](const sql::Query& r) {
        out.push_back({r.testo(0),
                       r.testo(1),
                       righeDivise(r.testo(2)),
                       engine::sbaglioDaChiave(r.testo(3)).value_or(engine::Sbaglio::Ignoto),
                       {r.intero(4), r.testo(5)}});
    }));
    return out;
}

StatoPercorso Letture::percorso(const std::string& chiave) {
    StatoPercorso out;
    if (db_)
        errore_ = sql::dopoLettura(db(), percorsi::leggi(db(), chiave, out));
    return out;
}

std::vector<std::string> Letture::sbagliateUltimaPartita(const std::string& chiave) {
    std::vector<std::string> out;
    if (!db_)
        return out;
    sql::Query q(db(),
                 "SELECT r.esercizio FROM risposte r WHERE r.esatta = 0 AND r.partita ="
                 " (SELECT id FROM partite WHERE chiave=? AND tappa IS NULL"
                 " ORDER BY fine_utc DESC, id DESC LIMIT 1) ORDER BY r.id",
                 chiave);
    errore_ = sql::dopoLettura(
        db(), q.perOgniRiga([&](const sql::Query& r) { out.push_back(r.testo(0)); }));
    return out;
}

std::vector<SbaglioFrequente> Letture::sbagliDellaClasse(int partite) {
    std::vector<SbaglioFrequente> out;
    if (!db_)
        return out;
    // Each player's latest games found on the index of the players' games, one look-up a
    // player: a long history costs no more than its players' latest games.
    std::vector<Giocatore> players = giocatori();
    if (!errore_.empty())
        return out;
    std::map<std::string, std::vector<ContoSbaglio>> kinds;
    sql::Query q(db(), "SELECT r.sbaglio, count(*) FROM (SELECT id FROM partite WHERE chiave=?"
                       " ORDER BY fine_utc DESC, id DESC LIMIT ?) g"
                       " JOIN risposte r ON r.partita = g.id WHERE r.sbaglio IS NOT NULL"
                       " GROUP BY r.sbaglio");
    for (const Giocatore& g : players) {
        q.reset();
        q.bind(1, std::string_view(g.chiave)).bind(2, partite);
        const int rc = q.perOgniRiga([&](const sql::Query& r) {
            addKind(kinds[g.chiave], r.testo(0), static_cast<int>(r.intero(1)), {}, {});
        });
        if (rc != SQLITE_DONE) {
            errore_ = sql::dopoLettura(db(), rc);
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

} // namespace storico
