/*
 * Keeps the working of one exercise: scrivi checks each line with engine::controllaRiga against
 * ultimaGiusta_, which starts as the exercise and moves only to a right line. A wrong line gets
 * the plain message, or spiega's hint when explanations are on; right and wrong lines are kept,
 * while the others only get their message.
 */
#include "sessione/lavoro.h"

#include "game/partita.h"
#include "sessione/sbaglio.h"
#include "testo/numeri.h"

#include <algorithm>
#include <utility>

namespace sessione {

namespace {

// The digits of a line of one number, as the answer box would get them; "" for any other line.
std::string soloNumero(std::string_view riga) {
    // "42" gives "42"; "4+2", or a line that reads as empty, gives "".
    const std::string letta = engine::rigaLetta(riga);
    const bool cifre = !letta.empty() && std::all_of(letta.begin(), letta.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    return cifre ? letta : std::string();
}

} // namespace

bool RigaScritta::scritta() const {
    return esito == engine::EsitoRiga::Giusta || esito == engine::EsitoRiga::Sbagliata;
}

Lavoro::Lavoro(std::string esercizio, bool spiegato)
    : esercizio_(std::move(esercizio)), spiegato_(spiegato), ultimaGiusta_(esercizio_) {}

RigaScritta Lavoro::scrivi(std::string_view riga) {
    RigaScritta r;
    r.testo = std::string(riga);
    r.prima = ultimaGiusta_;
    engine::ControlloRiga controllo = engine::controllaRiga(ultimaGiusta_, riga);
    r.esito = controllo.esito;
    r.perche = std::move(controllo.perche);
    switch (r.esito) {
    case engine::EsitoRiga::Giusta:
        // Only a right line moves the reference, so after a wrong one the next line is checked
        // against the same line.
        ultimaGiusta_ = r.testo;
        break;
    case engine::EsitoRiga::Sbagliata: {
        r.messaggio = std::string(kRigaNonGiusta);
        const auto valore = engine::valoreIntero(riga);
        // A hint needs explanations on, a diagnosis and a whole-number value; spiega may still
        // give nothing, leaving the plain message.
        if (spiegato_ && r.perche && valore) {
            if (const auto s = spiega(ultimaGiusta_, testo::numero(*valore), *r.perche))
                r.messaggio = s->consiglio;
        }
        break;
    }
    case engine::EsitoRiga::NonSegue:
        r.messaggio = std::string(kRigaNonSegue);
        break;
    case engine::EsitoRiga::Illeggibile:
        r.messaggio = std::string(kRigaIlleggibile);
        break;
    }
    // A wrong line of digits is also offered as the answer.
    if (const std::string numero = soloNumero(riga);
        !numero.empty() && r.scritta() && game::answerFits(numero))
        r.risposta = numero;
    if (r.scritta())
        righe_.push_back(r);
    return r;
}

std::vector<std::string> Lavoro::testi() const {
    std::vector<std::string> out;
    out.reserve(righe_.size());
    for (const RigaScritta& r : righe_)
        out.push_back(r.testo);
    return out;
}

const RigaScritta* Lavoro::primaSbagliata() const {
    const auto it = std::find_if(righe_.begin(), righe_.end(), [](const RigaScritta& r) {
        return r.esito == engine::EsitoRiga::Sbagliata;
    });
    // The pointer points into righe_, so the next scrivi that adds a line may leave it dangling.
    return it == righe_.end() ? nullptr : &*it;
}

} // namespace sessione
