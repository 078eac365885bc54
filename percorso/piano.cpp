/*
 * Plans the exercises of one session of the path and keeps score of them. The constructor fixes
 * the stage, its stars, the timed game's exercises to retry, the wrong facts and the day, and
 * lists the stages whose star is due for review. Each prossimo() returns one proposal and
 * remembers it; the next registra() consumes it and updates a star or a fact, so the two calls
 * must alternate. frasi() and didascalia() turn the outcome and the proposal into the sentences
 * and the title shown to the child.
 */
#include "percorso/piano.h"

#include <algorithm>
#include <utility>

namespace percorso {

// A stage that percorso::tappa does not recognise falls back to stage 1.
Piano::Piano(int tappa, std::array<StatoStella, kNumeroTappe> stelle,
             std::vector<std::string> ripasso, std::vector<FattoSbagliato> fatti, Giorno oggi)
    : tappa_(percorso::tappa(tappa) ? tappa : 1), stelle_(std::move(stelle)),
      ripasso_(std::move(ripasso)), fatti_(std::move(fatti)), oggi_(oggi) {
    // Stages are numbered from 1; each one whose star is due gets a review entry with no answers
    // yet.
    for (int k = 1; k <= kNumeroTappe; ++k)
        if (dovuti(stella(k), oggi_) != Ripasso::Nessuno)
            dovuti_.push_back({k});
}

// Returns the first due review still short of kEserciziDelRipasso answers, or null when all are
// done.
Piano::RipassoDovuto* Piano::ripassoInSospeso() {
    const auto r = std::find_if(dovuti_.begin(), dovuti_.end(), [](const RipassoDovuto& d) {
        return d.risposte < kEserciziDelRipasso;
    });
    return r == dovuti_.end() ? nullptr : &*r;
}

FattoSbagliato* Piano::fattoDaProporre() {
    // In turn, so that every open operation comes back, not only the first; one answered
    // right today waits for another day, which is what it needs.
    for (std::size_t i = 0; i < fatti_.size(); ++i) {
        // Starts where the last proposal stopped and wraps round: with three facts and
        // prossimoFatto_ at 2, it tries 2, 0, 1.
        const std::size_t j = (prossimoFatto_ + i) % fatti_.size();
        FattoSbagliato& f = fatti_[j];
        // A fact is skipped if already learned, unsuited to the stage, already proposed today, or
        // found to have no place in this session.
        if (ripassato(f) || !fattoAdatto(tappa_, f.operazione) ||
            std::find(f.giorni.begin(), f.giorni.end(), oggi_) != f.giorni.end() ||
            std::find(senzaPosto_.begin(), senzaPosto_.end(), f.operazione) != senzaPosto_.end())
            continue;
        // May equal the size; the modulo above wraps it back to 0.
        prossimoFatto_ = j + 1;
        return &f;
    }
    return nullptr;
}

Proposta Piano::prossimo(generator::RandomSource& random) {
    Proposta p;
    // The timed game's exercises come first, in their order, before anything of the path.
    if (ripassoDato_ < ripasso_.size()) {
        p = {ripasso_[ripassoDato_++], Scopo::Ripasso, 0, {}};
    } else {
        // The cycle position picks the kind: at 0 a wrong fact is tried first, at 0 or 2 a pending
        // review, otherwise the stage's own exercise.
        const int posto = ++dati_ % kCiclo;
        const RipassoDovuto* ripasso = ripassoInSospeso();
        const FattoSbagliato* fatto = posto == 0 ? fattoDaProporre() : nullptr;
        if (fatto) {
            EsercizioConFatto e = esercizioConFatto(tappa_, fatto->operazione, random);
            // One that found no place will not find one later today either: its draws are
            // not spent again on it this session.
            if (!e.conFatto)
                senzaPosto_.push_back(fatto->operazione);
            p = e.conFatto ? Proposta{std::move(e.testo), Scopo::Fatto, tappa_, fatto->operazione}
                           : Proposta{std::move(e.testo), Scopo::Tappa, tappa_, {}};
        } else if (ripasso && (posto == 2 || posto == 0)) {
            p = {esercizio(ripasso->tappa, random), Scopo::RipassoTappa, ripasso->tappa, {}};
        } else {
            p = {esercizio(tappa_, random), Scopo::Tappa, tappa_, {}};
        }
    }
    // Kept so that registra knows what the answer was for.
    inAttesa_ = p;
    return p;
}

Dopo Piano::registra(Esito esito) {
    Dopo dopo;
    // With no proposal waiting, or with one already registered, nothing changes.
    if (!inAttesa_)
        return dopo;
    const Proposta p = std::move(*inAttesa_);
    inAttesa_.reset();
    switch (p.scopo) {
    case Scopo::Ripasso:
        // The timed game's exercises are its own: they earn and keep nothing of the path.
        return dopo;
    case Scopo::RipassoTappa: {
        const auto r = std::find_if(dovuti_.begin(), dovuti_.end(), [&p](const RipassoDovuto& d) {
            return d.tappa == p.tappa && d.risposte < kEserciziDelRipasso;
        });
        if (r == dovuti_.end())
            return dopo;
        // A review changes its star only once its last exercise is counted, from the right answers
        // among them; it never touches the current stage's star.
        ++r->risposte;
        r->giuste += esito == Esito::Giusta ? 1 : 0;
        if (r->risposte == kEserciziDelRipasso) {
            stella(p.tappa) = dopoRipasso(stella(p.tappa), r->giuste, oggi_);
            dopo.tappaRipassata = p.tappa;
            dopo.stellaTenuta = accesa(stella(p.tappa));
        }
        return dopo;
    }
    // A fact's exercise also belongs to the stage, so after the fact is updated it falls through
    // to the stage's star below.
    case Scopo::Fatto: {
        const auto f = std::find_if(fatti_.begin(), fatti_.end(), [&p](const FattoSbagliato& f) {
            return f.operazione == p.fatto;
        });
        if (f != fatti_.end() && !ripassato(*f)) {
            *f = dopoRisposta(std::move(*f), esito == Esito::Giusta, oggi_);
            if (ripassato(*f))
                dopo.fattoImparato = f->operazione;
        }
        break;
    }
    case Scopo::Tappa:
        break;
    }
    const bool prima = accesa(stella(tappa_));
    stella(tappa_) = dopoRisposta(std::move(stella(tappa_)), esito, oggi_);
    // Reported only when the star goes from off to on, not when it was already lit.
    if (!prima && accesa(stella(tappa_)))
        dopo.tappaGuadagnata = tappa_;
    return dopo;
}

Avanzamento Piano::avanzamento() const {
    // tappa_ is 1-based, the array 0-based.
    return percorso::avanzamento(stelle_[static_cast<std::size_t>(tappa_ - 1)]);
}

std::vector<int> Piano::ripassiInSospeso() const {
    std::vector<int> tappe;
    for (const RipassoDovuto& d : dovuti_)
        if (d.risposte < kEserciziDelRipasso)
            tappe.push_back(d.tappa);
    return tappe;
}

std::string fraseStellaGuadagnata(int tappa) {
    return "Evviva! Hai guadagnato la stella della tappa " + std::to_string(tappa) + "!";
}

std::string fraseStellaTenuta(int tappa) {
    return "Ottimo! La stella della tappa " + std::to_string(tappa) + " resta accesa.";
}

std::string fraseStellaSpenta(int tappa) {
    return "La stella della tappa " + std::to_string(tappa) + " è " + std::string(kDaRipassare) +
           ": ci riproviamo insieme!";
}

std::string fraseFattoImparato(std::string_view operazione) {
    return "Evviva! Ormai " + std::string(operazione) + " lo sai!";
}

// Order is fixed: star earned, then review outcome, then fact learned; an empty Dopo gives no
// sentence.
std::vector<std::string> frasi(const Dopo& dopo) {
    std::vector<std::string> lista;
    if (dopo.tappaGuadagnata != 0)
        lista.push_back(fraseStellaGuadagnata(dopo.tappaGuadagnata));
    if (dopo.tappaRipassata != 0)
        lista.push_back(dopo.stellaTenuta ? fraseStellaTenuta(dopo.tappaRipassata)
                                          : fraseStellaSpenta(dopo.tappaRipassata));
    if (!dopo.fattoImparato.empty())
        lista.push_back(fraseFattoImparato(dopo.fattoImparato));
    return lista;
}

std::string didascalia(const Proposta& proposta) {
    const std::string numero = std::to_string(proposta.tappa);
    switch (proposta.scopo) {
    case Scopo::Ripasso:
        return "Riproviamo un esercizio della partita";
    case Scopo::RipassoTappa:
        return "Ripasso della tappa " + numero;
    case Scopo::Fatto:
        return "Tappa " + numero + ": attenzione a " + proposta.fatto + "!";
    case Scopo::Tappa:
        break;
    }
    // For the stage's own exercise the stage's name is added when the number is known; otherwise
    // only "Tappa n".
    const std::optional<Tappa> t = tappa(proposta.tappa);
    return "Tappa " + numero + (t ? ": " + std::string(t->nome) : std::string());
}

} // namespace percorso
