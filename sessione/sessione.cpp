#include "sessione/sessione.h"

#include "classe/lancio.h"
#include "engine/diagnosi.h"
#include "engine/engine.h"
#include "sessione/mirato.h"
#include "testo/numeri.h"

namespace sessione {

namespace {

// An exercise of the path, in the shown form, as the game plays it: the engine computes its
// value from the computable form.
generator::Exercise esercizioMostrato(const std::string& mostrato) {
    generator::Exercise e;
    e.TxtExpr = engine::formaCalcolabile(mostrato);
    e.txtfinal = e.TxtExpr;
    e.Txtfinale = e.TxtExpr;
    e.txtfinale2 = mostrato;
    e.Label2 = mostrato;
    return e;
}

double secondiTra(Orologio::time_point da, Orologio::time_point a) {
    return std::chrono::duration<double>(a - da).count();
}

// The rule to train for `nome` from the history in `dir`; none without a history or a rule.
// The games without a name are every nameless child's: none of them is this child's own.
std::optional<engine::Sbaglio> regolaDi(const std::string& dir, const std::string& nome) {
    const std::string chiave = testo::chiave(nome);
    if (dir.empty() || chiave.empty())
        return std::nullopt;
    storico::Letture history = storico::Letture::apri(dir);
    return regolaDaAllenare(history.sbagli(chiave));
}

} // namespace

storico::StatoPercorso percorsoDi(const std::string& dir, std::string_view nome) {
    if (dir.empty())
        return {};
    return storico::Letture::apri(dir).percorso(testo::chiave(nome));
}

record::Record rigaRecord(const std::string& dir, const game::Impostazioni& impostazioni) {
    if (game::partitaStandard(impostazioni))
        return record::load(dir);
    // The record files belong to the standard game; another length or level shows the best
    // game of its own board from the history, or nothing.
    record::Record riga;
    if (dir.empty())
        return riga;
    storico::Letture history = storico::Letture::apri(dir);
    const auto best =
        history.classifica(impostazioni.durata, game::numeroDelLivello(impostazioni.livello), 1);
    if (!best.empty()) {
        riga.punti = testo::numero(best.front().esatte);
        riga.nome = best.front().nome;
    }
    return riga;
}

void Sessione::inizia(record::SystemDir cartella, const game::Impostazioni& impostazioni,
                      std::string_view nomeDigitato, Orologio::time_point adesso) {
    partita_.newGame(impostazioni);
    partita_.ImpostaTimer();
    cartella_ = std::move(cartella);
    // The name is one line, as the record file that may keep it.
    nome_ = record::nomeSuUnaRiga(nomeDigitato);
    record_ = rigaRecord(cartella_.dir, partita_.impostazioni());
    storia_ = {};
    giudizio_.reset();
    lavoro_ = Lavoro();
    storia_.nome = nome_;
    storia_.durataMinuti = partita_.impostazioni().durata;
    storia_.livello = game::numeroDelLivello(partita_.impostazioni().livello);
    // Read only when asked for: the ordinary game opens no history at its start.
    regola_ = partita_.impostazioni().mirato ? regolaDi(cartella_.dir, nome_) : std::nullopt;
    esercizi_ = 0;
    inizio_ = adesso;
    esercizio_ = adesso;
    piano_.reset();
    didascalia_.clear();
    frasi_.clear();
    aiutato_ = false;
}

void Sessione::iniziaPercorso(record::SystemDir cartella, const game::Impostazioni& impostazioni,
                              int tappa, std::string_view nome, Orologio::time_point adesso,
                              percorso::Giorno oggi) {
    game::Impostazioni senzaTempo = impostazioni;
    senzaTempo.durata = game::kSenzaLimite;
    senzaTempo.mirato = false;
    inizia(std::move(cartella), senzaTempo, nome, adesso);
    // The path is on no board: no record row, a session of no length and no level.
    record_ = {};
    storia_.durataMinuti = game::kSenzaLimite;
    storia_.livello = 0;
    storico::StatoPercorso stato;
    std::vector<std::string> ripasso;
    if (const std::string chiave = testo::chiave(nome_); !cartella_.dir.empty()) {
        storico::Letture history = storico::Letture::apri(cartella_.dir);
        stato = history.percorso(chiave);
        ripasso = history.sbagliateUltimaPartita(chiave);
    }
    piano_.emplace(tappa, stato.stelle, std::move(ripasso), stato.fatti, oggi);
    storia_.tappa = piano_->tappa();
}

std::optional<std::string> Sessione::primoPasso() {
    if (!piano_ || lavoro_.esercizio().empty() || partita_.cmdNextEnabled())
        return std::nullopt;
    const std::vector<std::string> giusti = engine::passaggi(partita_.Label2());
    if (giusti.size() < 2)
        return std::nullopt;
    aiutato_ = true;
    return giusti[1];
}

void Sessione::nuovoCalcolo(generator::RandomSource& random, int secondsSinceMidnight,
                            Orologio::time_point adesso) {
    frasi_.clear();
    aiutato_ = false;
    if (piano_) {
        const percorso::Proposta proposta = piano_->prossimo(random);
        didascalia_ = percorso::didascalia(proposta);
        partita_.finish(esercizioMostrato(proposta.testo));
    } else if (regola_ && esercizi_ % 2 == 0)
        partita_.finish(esercizioMirato(random, secondsSinceMidnight,
                                        partita_.impostazioni().livello, *regola_));
    else
        partita_.newCalculation(random, secondsSinceMidnight);
    ++esercizi_;
    esercizio_ = adesso;
    // A game without a time limit explains a wrong line; while a clock runs there is no help.
    lavoro_ = Lavoro(partita_.Label2(), partita_.impostazioni().durata <= 0);
}

std::optional<RigaScritta> Sessione::scriviRiga(std::string_view riga) {
    if (lavoro_.esercizio().empty() || partita_.cmdNextEnabled())
        return std::nullopt;
    return lavoro_.scrivi(riga);
}

game::Verdict Sessione::giudica(std::string_view risposta, generator::RandomSource& random,
                                Orologio::time_point adesso) {
    const game::Verdict verdict = partita_.giudica(risposta, random);
    giudizio_ = giudizio(partita_.Label2(), risposta, verdict.correct, lavoro_);
    storia_.risposte.push_back({partita_.Label2(), partita_.risultato(), std::string(risposta),
                                verdict.correct, secondiTra(esercizio_, adesso), giudizio_->sbaglio,
                                lavoro_.testi()});
    // A slipped operation comes back in the path until learnt, whichever game it slipped in.
    if (giudizio_->sbaglio == engine::Sbaglio::Svista && giudizio_->spiegazione)
        storia_.sviste.push_back(giudizio_->spiegazione->diagnosi.operazione);
    if (piano_) {
        const percorso::Esito esito = aiutato_          ? percorso::Esito::Aiutata
                                      : verdict.correct ? percorso::Esito::Giusta
                                                        : percorso::Esito::Sbagliata;
        frasi_ = percorso::frasi(piano_->registra(esito));
    }
    return verdict;
}

const Giudizio* Sessione::giudicato() const {
    // The verdict enables "Nuovo calcolo", and the next exercise disables it again.
    if (!partita_.cmdNextEnabled() || !giudizio_)
        return nullptr;
    return &*giudizio_;
}

Congedo Sessione::congedo() const {
    // Only the standard game writes the record files; the history keeps every game it can.
    return {!cartella_.dir.empty(), partita_.standard()};
}

storico::PartitaFinita Sessione::partitaFinita(const storico::Istante& fine,
                                               Orologio::time_point adesso) {
    storico::PartitaFinita finita = std::move(storia_);
    storia_ = {};
    finita.fine = fine;
    finita.esatte = partita_.esatte();
    finita.errate = partita_.errate();
    finita.totale = partita_.esatte() + partita_.errate();
    finita.secondi = secondiTra(inizio_, adesso);
    if (piano_)
        finita.percorso = storico::StatoPercorso{piano_->stelle(), piano_->fatti()};
    return finita;
}

Fine Sessione::termina(const storico::Istante& fine, Orologio::time_point adesso,
                       const std::string& mittente) {
    const Congedo chi = congedo();
    Fine out;
    if (chi.storico) {
        // Nothing here waits for the sending, and the end of the program abandons it.
        out.scrittura = storico::registraInDisparte(
            cartella_.dir, partitaFinita(fine, adesso), [dir = cartella_.dir, mittente] {
                if (!mittente.empty())
                    classe::inviaConIlProgramma(mittente, dir);
            });
    }
    if (chi.record)
        out.record = salvaRecord();
    return out;
}

record::SaveOutcome Sessione::salvaRecord() const {
    // With no record folder, the player learns what was wrong with it at the start.
    return record::save(cartella_, record_.punti, partita_.lblScore(), nome_);
}

} // namespace sessione
