#include "classe/server.h"

#include "engine/diagnosi.h"
#include "storico/csv.h"
#include "storico/righe.h"
#include "testo/nome.h"
#include "testo/numeri.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>

namespace classe {

namespace {

using Clock = std::chrono::steady_clock;

// The statements of prepara(), in order, in one transaction. The lock keeps two prepara()
// at once from both making the same role; REVOKE before GRANT puts the roles' rights back
// to these, whatever anyone granted them since.
constexpr std::string_view kPreparazione[] = {
    "SELECT pg_advisory_xact_lock(1366650738)",
    "CREATE SCHEMA IF NOT EXISTS quorvani",
    R"sql(CREATE TABLE IF NOT EXISTS quorvani.partite (
  id uuid PRIMARY KEY,
  nome text NOT NULL,
  esatte integer NOT NULL CHECK (esatte >= 0),
  errate integer NOT NULL CHECK (errate >= 0),
  totale integer NOT NULL CHECK (totale >= 0),
  durata_minuti integer NOT NULL CHECK (durata_minuti >= 0),
  livello integer NOT NULL CHECK (livello >= 0),
  secondi double precision NOT NULL,
  classe text NOT NULL,
  pc text NOT NULL,
  inizio timestamptz NOT NULL,
  fine timestamptz NOT NULL,
  arrivata timestamptz NOT NULL DEFAULT now()))sql",
    // A game without a time limit lasts 0 minutes, a session of the path is of no level, and
    // a session of the path names its step: a server an earlier version prepared gets them.
    "ALTER TABLE quorvani.partite DROP CONSTRAINT IF EXISTS partite_durata_minuti_check,"
    " ADD CONSTRAINT partite_durata_minuti_check CHECK (durata_minuti >= 0),"
    " DROP CONSTRAINT IF EXISTS partite_livello_check,"
    " ADD CONSTRAINT partite_livello_check CHECK (livello >= 0)",
    "ALTER TABLE quorvani.partite ADD COLUMN IF NOT EXISTS tappa integer"
    " CHECK (tappa BETWEEN 1 AND 7)",
    // A session of the path: the child's seven stars after it, a character a step.
    "ALTER TABLE quorvani.partite ADD COLUMN IF NOT EXISTS stelle text"
    " CHECK (stelle ~ '^[*r-]{7}$')",
    R"sql(CREATE TABLE IF NOT EXISTS quorvani.risposte (
  partita uuid NOT NULL REFERENCES quorvani.partite(id) ON DELETE CASCADE,
  numero integer NOT NULL,
  esercizio text NOT NULL,
  valore integer NOT NULL,
  risposta text NOT NULL,
  esatta boolean NOT NULL,
  secondi double precision NOT NULL,
  sbaglio text,
  PRIMARY KEY (partita, numero)))sql",
    // The lines of working a child wrote before an answer, one a line; kept beside what a
    // server prepared by an earlier version holds.
    "ALTER TABLE quorvani.risposte ADD COLUMN IF NOT EXISTS passaggi text",
    // INSERT on risposte would let the game's login add answers to any game whose id it
    // knew: an answer goes in only in the transaction that added its game. The check reads
    // partite, which that login may not: it runs with its owner's rights.
    R"sql(CREATE OR REPLACE FUNCTION quorvani.risposte_con_la_partita() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF NOT EXISTS (SELECT FROM quorvani.partite p
                 WHERE p.id = NEW.partita AND p.xmin = pg_current_xact_id()::xid) THEN
    RAISE EXCEPTION 'le risposte arrivano solo insieme alla loro partita'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  RETURN NEW;
END
$$)sql",
    "REVOKE ALL ON FUNCTION quorvani.risposte_con_la_partita() FROM PUBLIC",
    "CREATE OR REPLACE TRIGGER risposte_con_la_partita BEFORE INSERT ON quorvani.risposte"
    " FOR EACH ROW EXECUTE FUNCTION quorvani.risposte_con_la_partita()",
    "CREATE INDEX IF NOT EXISTS partite_tabellone ON quorvani.partite"
    " (classe, durata_minuti, livello, esatte DESC, errate, fine, id)",
    "CREATE INDEX IF NOT EXISTS partite_nome ON quorvani.partite (classe, nome)",
    // The board: the ten best games of each class, length and level, as the local
    // classifica orders them (an older game first on a tie). A view runs with its owner's
    // rights, so the game's login reads it without reading the tables.
    R"sql(CREATE OR REPLACE VIEW quorvani.tabellone AS
SELECT classe, durata_minuti, livello, posto, nome, esatte, errate, fine, pc
FROM (SELECT classe, durata_minuti, livello,
             row_number() OVER (PARTITION BY classe, durata_minuti, livello
                                ORDER BY esatte DESC, errate, fine, id) AS posto,
             CASE WHEN btrim(nome) = '' THEN 'Senza nome' ELSE btrim(nome) END AS nome,
             esatte, errate, fine, pc
      FROM quorvani.partite WHERE tappa IS NULL) migliori
WHERE posto <= 10)sql",
    // Each name's stars as its latest session of the path left them, for the class page.
    R"sql(CREATE OR REPLACE VIEW quorvani.stelle AS
SELECT DISTINCT ON (classe, nome) classe, nome, stelle, fine
FROM quorvani.partite WHERE stelle IS NOT NULL ORDER BY classe, nome, fine DESC)sql",
    R"sql(DO $$
BEGIN
  IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'quorvani_gioco') THEN
    CREATE ROLE quorvani_gioco NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'quorvani_insegnante') THEN
    CREATE ROLE quorvani_insegnante NOLOGIN;
  END IF;
END
$$)sql",
    "REVOKE ALL ON quorvani.partite, quorvani.risposte, quorvani.tabellone, quorvani.stelle"
    " FROM PUBLIC, quorvani_gioco, quorvani_insegnante",
    "GRANT USAGE ON SCHEMA quorvani TO quorvani_gioco, quorvani_insegnante",
    "GRANT INSERT ON quorvani.partite, quorvani.risposte TO quorvani_gioco",
    "GRANT SELECT ON quorvani.tabellone, quorvani.stelle TO quorvani_gioco",
    "GRANT SELECT, DELETE ON quorvani.partite, quorvani.risposte TO quorvani_insegnante",
    "GRANT SELECT ON quorvani.tabellone, quorvani.stelle TO quorvani_insegnante",
};

// The game row. The table has one unique key, id, so ON CONFLICT DO NOTHING is ON CONFLICT
// (id) DO NOTHING; written without the column, it needs no right to read the table, which
// the game's login does not have.
constexpr std::string_view kPartita =
    "INSERT INTO quorvani.partite (id, nome, esatte, errate, totale, durata_minuti, livello,"
    " secondi, classe, pc, inizio, fine, tappa, stelle)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10,"
    " to_timestamp($11::double precision - $8::double precision),"
    " to_timestamp($11::double precision), $12::integer, $13)"
    " ON CONFLICT DO NOTHING";

// Every answer of a game in one command, its columns as arrays.
constexpr std::string_view kRisposte =
    "INSERT INTO quorvani.risposte (partita, numero, esercizio, valore, risposta, esatta,"
    " secondi, sbaglio, passaggi)"
    " SELECT $1::uuid, r.* FROM unnest($2::integer[], $3::text[], $4::integer[], $5::text[],"
    " $6::boolean[], $7::double precision[], $8::text[], $9::text[]) AS r";

constexpr std::string_view kStelle =
    "SELECT nome, stelle, extract(epoch FROM fine)::bigint FROM quorvani.stelle WHERE classe = $1";

constexpr std::string_view kTabellone =
    "SELECT durata_minuti, livello, posto, nome, esatte, errate,"
    " extract(epoch FROM fine)::bigint, pc"
    " FROM quorvani.tabellone WHERE classe = $1 ORDER BY durata_minuti, livello, posto";

// The names as typed, each with its games and its latest game: the children are made of them
// by the name rule the PCs group names by (testo::chiave), not by a second one in SQL.
constexpr std::string_view kNomi =
    "SELECT nome, count(*), extract(epoch FROM max(fine))::bigint FROM quorvani.partite"
    " WHERE classe = $1 GROUP BY nome";

constexpr std::string_view kNomiScritti =
    "SELECT DISTINCT nome FROM quorvani.partite WHERE classe = $1";

constexpr std::string_view kCancellaNomi =
    "DELETE FROM quorvani.partite WHERE classe = $1 AND nome = ANY($2::text[])";

constexpr std::string_view kPartiteDellaClasse =
    "SELECT extract(epoch FROM fine)::bigint, nome, esatte, errate, totale, durata_minuti,"
    " livello, secondi, pc FROM quorvani.partite WHERE classe = $1 ORDER BY fine, id";

std::string number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// An array literal of whole numbers or words, which need no quotes.
template <typename T, typename F> std::string plainArray(const std::vector<T>& items, F value) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        out += value(items[i]);
    }
    return out + "}";
}

} // namespace

Errore prepara(Connessione& server) {
    if (!server.esegui("BEGIN"))
        return server.errore();
    for (std::string_view statement : kPreparazione) {
        if (!server.esegui(statement)) {
            Errore e = server.errore();
            if (e.guasto == Guasto::Permesso)
                e.messaggio = "questo utente non può preparare il server: serve il proprietario "
                              "del database, che possa creare ruoli (per esempio postgres)";
            server.annulla();
            return e;
        }
    }
    if (!server.esegui("COMMIT"))
        return server.errore();
    return {};
}

bool inviaPartita(Connessione& server, const storico::PartitaFinita& p,
                  const std::string& nomeClasse) {
    const auto fail = [&] {
        server.annulla();
        return false;
    };
    if (!server.esegui("BEGIN"))
        return false;
    const auto game = server.esegui(
        kPartita, {p.id, p.nome, testo::numero(p.esatte), testo::numero(p.errate),
                   testo::numero(p.totale), testo::numero(p.durataMinuti), testo::numero(p.livello),
                   number(p.secondi), nomeClasse, p.pc, testo::numero(p.fine.utc),
                   p.tappa ? std::optional(testo::numero(*p.tappa)) : std::nullopt,
                   p.stelle.empty() ? std::nullopt : std::optional(p.stelle)});
    if (!game)
        return fail();
    // No row added: the server already had this game, and its answers with it.
    if (game->toccate() == 1 && !p.risposte.empty()) {
        const auto& rs = p.risposte;
        std::vector<int> numbers(rs.size());
        for (std::size_t i = 0; i < rs.size(); ++i)
            numbers[i] = static_cast<int>(i + 1);
        std::vector<Parametro> exercises, answers, mistakes, workings;
        for (const storico::Risposta& r : rs) {
            exercises.emplace_back(r.esercizio);
            answers.emplace_back(r.data);
            workings.emplace_back(
                r.passaggi.empty() ? std::nullopt : std::optional(storico::righeUnite(r.passaggi)));
            // The kind of mistake as the history keeps it; none for a right or an older answer.
            if (r.sbaglio)
                mistakes.emplace_back(std::string(engine::chiave(*r.sbaglio)));
            else
                mistakes.emplace_back(std::nullopt);
        }
        const auto done = server.esegui(
            kRisposte,
            {p.id, plainArray(numbers, [](int n) { return testo::numero(n); }),
             arrayDiTesti(exercises),
             plainArray(rs, [](const storico::Risposta& r) { return testo::numero(r.valore); }),
             arrayDiTesti(answers),
             plainArray(
                 rs, [](const storico::Risposta& r) { return std::string(r.esatta ? "t" : "f"); }),
             plainArray(rs, [](const storico::Risposta& r) { return number(r.secondi); }),
             arrayDiTesti(mistakes), arrayDiTesti(workings)});
        if (!done)
            return fail();
    }
    return server.esegui("COMMIT").has_value();
}

Resoconto inviaInAttesa(const std::string& cartella, const Configurazione& configurazione,
                        std::stop_token stop, const OpzioniInvio& opzioni) {
    Resoconto r;
    storico::Coda history = storico::Coda::apri(cartella);
    if (!history.pronto()) {
        r.errore = {Guasto::Altro,
                    "le partite di questo computer non si possono leggere: " + history.errore(),
                    {},
                    {}};
        return r;
    }
    const std::string& service = configurazione.servizio;
    r.inAttesa = history.invii(service).inAttesa;
    if (!configurazione.attiva()) {
        r.errore = {
            Guasto::ServizioIgnoto, "nessuna classe è configurata su questo computer", {}, {}};
        return r;
    }
    if (r.inAttesa == 0)
        return r;
    Connessione server = Connessione::apri(service, opzioni.tempi, stop);
    if (!server.aperta()) {
        r.errore = server.errore();
        return r;
    }
    const std::string here = storico::nomeComputer();
    long long after = 0;
    bool going = true;
    while (going) {
        std::vector<storico::DaInviare> batch = history.daInviare(service, after);
        if (batch.empty()) {
            if (!history.errore().empty())
                r.errore = {Guasto::Altro,
                            "le partite di questo computer non si possono leggere: " +
                                history.errore(),
                            {},
                            {}};
            break;
        }
        for (storico::DaInviare& d : batch) {
            after = d.riga;
            storico::PartitaFinita& p = d.partita;
            // A game kept before the history named its computer is sent as this one's.
            if (p.pc.empty())
                p.pc = here;
            const Clock::time_point start = Clock::now();
            if (!inviaPartita(server, p, configurazione.classe)) {
                const Errore& e = server.errore();
                // A game the server refuses keeps waiting; the others go on.
                if (e.guasto == Guasto::Dati && server.aperta()) {
                    r.errore = e;
                    continue;
                }
                r.errore = e;
                going = false;
                break;
            }
            r.peggiore = std::max(r.peggiore, std::chrono::duration_cast<std::chrono::microseconds>(
                                                  Clock::now() - start));
            if (opzioni.dopoIlCommit)
                opzioni.dopoIlCommit(p);
            if (const storico::Esito marked = history.segnaInviata(p.id, service); !marked.ok) {
                // On the server, not marked here: it is sent again next time, and found there.
                r.errore = {Guasto::Altro,
                            "una partita è arrivata al server, ma questo computer non ha potuto "
                            "segnarlo: " +
                                marked.errore,
                            {},
                            {}};
                going = false;
                break;
            }
            ++r.inviate;
        }
    }
    r.inAttesa = history.invii(service).inAttesa;
    return r;
}

ClassificaClasse leggiClassifica(Connessione& server, const std::string& nomeClasse) {
    ClassificaClasse out;
    const auto rows = server.esegui(kTabellone, {nomeClasse});
    if (!rows) {
        out.errore = server.errore();
        return out;
    }
    for (int i = 0; i < rows->righe(); ++i) {
        const int durata = static_cast<int>(rows->intero(i, 0));
        const int livello = static_cast<int>(rows->intero(i, 1));
        if (out.tabelloni.empty() || out.tabelloni.back().durataMinuti != durata ||
            out.tabelloni.back().livello != livello)
            out.tabelloni.push_back({durata, livello, {}});
        out.tabelloni.back().posti.push_back(
            {static_cast<int>(rows->intero(i, 2)), rows->testo(i, 3),
             static_cast<int>(rows->intero(i, 4)), static_cast<int>(rows->intero(i, 5)),
             static_cast<std::int64_t>(rows->intero(i, 6)), rows->testo(i, 7)});
    }
    // The stars of the path: a child's spellings are one child, as the latest session of any
    // of them left the stars.
    const auto stars = server.esegui(kStelle, {nomeClasse});
    if (!stars) {
        out.errore = server.errore();
        return out;
    }
    std::map<std::string, std::pair<std::int64_t, StelleBambino>> latest;
    for (int i = 0; i < stars->righe(); ++i) {
        const std::string nome = stars->testo(i, 0);
        const std::int64_t fine = stars->intero(i, 2);
        auto [it, nuovo] = latest.try_emplace(testo::chiave(nome), fine,
                                              StelleBambino{testo::nomeMostrato(nome), {}});
        if (nuovo || fine >= it->second.first) {
            it->second = {fine, {testo::nomeMostrato(nome), stars->testo(i, 1)}};
        }
    }
    for (auto& [chiave, child] : latest)
        out.stelle.push_back(std::move(child.second));
    return out;
}

ClassificaClasse leggiClassifica(const Configurazione& configurazione, std::stop_token stop,
                                 const Tempi& tempi) {
    if (!configurazione.attiva()) {
        ClassificaClasse out;
        out.errore = {
            Guasto::ServizioIgnoto, "nessuna classe è configurata su questo computer", {}, {}};
        return out;
    }
    Connessione server = Connessione::apri(configurazione.servizio, tempi, stop);
    if (!server.aperta()) {
        ClassificaClasse out;
        out.errore = server.errore();
        return out;
    }
    return leggiClassifica(server, configurazione.classe);
}

std::optional<std::vector<Bambino>> bambiniDellaClasse(Connessione& server,
                                                       const std::string& nomeClasse) {
    const auto rows = server.esegui(kNomi, {nomeClasse});
    if (!rows)
        return std::nullopt;
    // Each child shown by the name of their latest game.
    std::map<std::string, std::pair<Bambino, long long>> children;
    for (int i = 0; i < rows->righe(); ++i) {
        const std::string nome = rows->testo(i, 0);
        const long long latest = rows->intero(i, 2);
        auto& [child, shownSince] = children[testo::chiave(nome)];
        if (child.partite == 0 || latest > shownSince) {
            child.nome = testo::nomeMostrato(nome);
            shownSince = latest;
        }
        child.partite += static_cast<int>(rows->intero(i, 1));
    }
    std::vector<Bambino> out;
    for (auto& [chiave, child] : children) {
        child.first.chiave = chiave;
        out.push_back(std::move(child.first));
    }
    // The games without a name last, as on the PC.
    std::stable_partition(out.begin(), out.end(),
                          [](const Bambino& b) { return !b.chiave.empty(); });
    return out;
}

std::optional<long long> cancellaBambino(Connessione& server, const std::string& nomeClasse,
                                         const std::string& chiave) {
    // The names of the child as they were typed, by the one name rule; a game that arrives
    // in between is one that came after the deletion.
    const auto names = server.esegui(kNomiScritti, {nomeClasse});
    if (!names)
        return std::nullopt;
    std::vector<Parametro> same;
    for (int i = 0; i < names->righe(); ++i)
        if (const std::string nome = names->testo(i, 0); testo::chiave(nome) == chiave)
            same.emplace_back(nome);
    if (same.empty())
        return 0;
    const auto done = server.esegui(kCancellaNomi, {nomeClasse, arrayDiTesti(same)});
    if (!done)
        return std::nullopt;
    return done->toccate();
}

std::optional<std::string> csvDellaClasse(Connessione& server, const std::string& nomeClasse) {
    const auto rows = server.esegui(kPartiteDellaClasse, {nomeClasse});
    if (!rows)
        return std::nullopt;
    // As the history's own export: the byte order mark tells spreadsheets that the text is
    // UTF-8, and an Italian spreadsheet reads ';' between fields.
    const char sep = storico::kSeparatoreCsv;
    std::string out = "\xEF\xBB\xBF";
    for (const char* title : {"Data", "Ora", "Giocatore", "Esatte", "Sbagliate", "Totale",
                              "Durata (minuti)", "Livello", "Tempo di gioco (secondi)"})
        out += std::string(title) + sep;
    out += "Computer\r\n";
    for (int i = 0; i < rows->righe(); ++i) {
        const std::string when = storico::istante(rows->intero(i, 0)).locale;
        out += storico::campoCsv(when.substr(0, 10), false) + sep +
               storico::campoCsv(when.size() >= 16 ? when.substr(11, 5) : "", false) + sep +
               storico::campoCsv(rows->testo(i, 1)) + sep + rows->testo(i, 2) + sep +
               rows->testo(i, 3) + sep + rows->testo(i, 4) + sep + rows->testo(i, 5) + sep +
               rows->testo(i, 6) + sep +
               std::to_string(std::llround(std::strtod(rows->testo(i, 7).c_str(), nullptr))) + sep +
               storico::campoCsv(rows->testo(i, 8)) + "\r\n";
    }
    return out;
}

} // namespace classe
