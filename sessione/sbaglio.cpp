/*
 * Turns a judged answer into what la lavagna explains. giudizio is the entry point: it takes the
 * kind of mistake from the first wrong line the child wrote, when that line's own diagnosis names
 * a known mistake, and otherwise diagnoses the typed answer. spiega sets the diagnosed working
 * beside engine::passaggi to find where the two part, and fills in the sentence through consiglio.
 * Called from spiega, consiglio gets no Scrittura, so numbers and operations appear exactly as the
 * diagnosis and the answer hold them.
 */
#include "sessione/sbaglio.h"

#include "engine/engine.h"
#include "testo/numeri.h"

#include <utility>
#include <vector>

namespace sessione {

namespace {

// A child who went left to right and one who did the sums first forgot the same rule.
constexpr std::string_view kPrimaPerEDiviso =
    "Prima si fanno le moltiplicazioni e le divisioni, poi le addizioni e le sottrazioni.";
constexpr std::string_view kPerEDivisoInOrdine =
    "Moltiplicazioni e divisioni si fanno nell'ordine in cui sono scritte, da sinistra a destra.";
constexpr std::string_view kPiuEMenoInOrdine =
    "Addizioni e sottrazioni si fanno nell'ordine in cui sono scritte, da sinistra a destra.";
constexpr std::string_view kPrimaLeParentesi =
    "Prima si calcola quello che c'\u00E8 dentro le parentesi: tonde, poi quadre, poi graffe.";

// Length of the shared leading run: percorso {a,b,x} against giusti {a,b,c} gives 2, and a
// percorso that is a prefix of giusti gives its own size.
std::size_t primaDiversa(const std::vector<std::string>& percorso,
                         const std::vector<std::string>& giusti) {
    std::size_t i = 0;
    while (i < percorso.size() && i < giusti.size() && percorso[i] == giusti[i])
        ++i;
    return i;
}

} // namespace

std::optional<Spiegazione> spiega(std::string_view esercizio, std::string_view risposta) {
    return spiega(esercizio, risposta, engine::diagnosi(esercizio, risposta));
}

std::optional<Spiegazione> spiega(std::string_view esercizio, std::string_view risposta,
                                  engine::Diagnosi diagnosi) {
    Spiegazione s;
    s.diagnosi = std::move(diagnosi);
    // A right answer, or one with no known cause, gets no explanation at all.
    if (s.diagnosi.sbaglio == engine::Sbaglio::Nessuno ||
        s.diagnosi.sbaglio == engine::Sbaglio::Ignoto)
        return std::nullopt;
    const std::vector<std::string> giusti = engine::passaggi(esercizio);
    s.risposta = risposta;
    // With no steps from the engine the right value stays empty.
    s.valore = giusti.empty() ? std::string() : giusti.back();
    s.primaDiversa = primaDiversa(s.diagnosi.percorso, giusti);
    s.consiglio = consiglio(s, {});
    return s;
}

Giudizio giudizio(std::string_view esercizio, std::string_view risposta, bool esatta,
                  const Lavoro& lavoro) {
    Giudizio g{std::string(esercizio), std::string(risposta), esatta,      std::nullopt,
               std::nullopt,           lavoro.righe(),        std::nullopt};
    // The index comes from pointer arithmetic, so primaSbagliata must point into righe() itself.
    if (const RigaScritta* sbagliata = lavoro.primaSbagliata())
        g.primaSbagliata = static_cast<std::size_t>(sbagliata - lavoro.righe().data());
    // A right answer still keeps the child's lines and the first wrong one, but no kind of
    // mistake.
    if (esatta)
        return g;
    if (g.primaSbagliata) {
        const RigaScritta& riga = g.scritte[*g.primaSbagliata];
        const auto valore = engine::valoreIntero(riga.testo);
        // The line is explained as an answer to the text before it, with its integer value written
        // back as a number; a line without a known cause falls through to the typed answer.
        if (riga.perche && valore && riga.perche->sbaglio != engine::Sbaglio::Nessuno &&
            riga.perche->sbaglio != engine::Sbaglio::Ignoto) {
            g.sbaglio = riga.perche->sbaglio;
            g.spiegazione = spiega(riga.prima, testo::numero(*valore), *riga.perche);
            return g;
        }
    }
    engine::Diagnosi d = engine::diagnosi(esercizio, risposta);
    // Nessuno is turned into Ignoto so that every wrong answer carries a kind; spiega then returns
    // nothing for it.
    g.sbaglio = d.sbaglio == engine::Sbaglio::Nessuno ? engine::Sbaglio::Ignoto : d.sbaglio;
    g.spiegazione = spiega(esercizio, risposta, std::move(d));
    return g;
}

std::string consiglio(const Spiegazione& spiegazione, const Scrittura& scrivi) {
    const auto scritto = [&scrivi](std::string_view testo) {
        return scrivi ? scrivi(testo) : std::string(testo);
    };
    const engine::Diagnosi& d = spiegazione.diagnosi;
    switch (d.sbaglio) {
    case engine::Sbaglio::SinistraADestra:
    case engine::Sbaglio::PiuPrimaDelPer:
        return std::string(kPrimaPerEDiviso);
    case engine::Sbaglio::PerPrimaDelDiviso:
        return std::string(kPerEDivisoInOrdine);
    case engine::Sbaglio::PiuPrimaDelMeno:
        return std::string(kPiuEMenoInOrdine);
    case engine::Sbaglio::SenzaParentesi:
        return std::string(kPrimaLeParentesi);
    // Only these two sentences hold values, so only they pass through `scrivi`; the rule sentences
    // are fixed text.
    case engine::Sbaglio::CifreScambiate:
        return "Hai scambiato due cifre: hai scritto " + scritto(spiegazione.risposta) +
               ", ma fa " + scritto(spiegazione.valore) + ".";
    case engine::Sbaglio::Svista:
        return "Attento: " + scritto(d.operazione) + " fa " + scritto(d.giusto) + ", non " +
               scritto(d.scritto) + ".";
    case engine::Sbaglio::Nessuno:
    case engine::Sbaglio::Ignoto:
        break;
    }
    // Nessuno and Ignoto leave the sentence empty.
    return {};
}

} // namespace sessione
