/*
 * Converts settings to and from their file texts, validates them, and overlays the values a school
 * fixes. Every reader and writer walks kVoci, whose rows are built by the voce template from a
 * field of Impostazioni, its text in TestiImpostazioni, its parser and its printer. daTesti parses
 * each present text into defaults, and inTesti prints valid values. fissateDaTesti fills Fissate
 * only for fixable rows. conFissate and daConservare then use those fixed values to choose, row by
 * row, between the user's value and the school's.
 */
#include "game/impostazioni.h"

#include "testo/numeri.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace game {

namespace {

// Plain decimal digits and nothing else: no sign, no blank, no fraction.
std::optional<int> intero(std::string_view testo) {
    // At most four digits keeps the value at 9999 or below, so it always fits an int; "99999" and
    // "" give nothing.
    if (testo.empty() || testo.size() > 4)
        return std::nullopt;
    if (!std::all_of(testo.begin(), testo.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    // With one to four digits already checked, the parse consumes the whole text, so its result is
    // not inspected.
    std::from_chars(testo.data(), testo.data() + testo.size(), value);
    return value;
}

// A minute count as the settings file writes it.
std::string testoDi(int value) {
    return testo::numero(value);
}

} // namespace

bool durataAmmessa(int minuti) {
    return minuti == kSenzaLimite ||
           std::find(kDurate.begin(), kDurate.end(), minuti) != kDurate.end();
}

std::string descrizioneDurata(int minuti) {
    if (minuti == kSenzaLimite)
        return "La partita non ha un limite di tempo";
    // parole stays null for a length with no word here, so 25 prints as "La partita dura 25
    // minuti"; 1 takes the singular below.
    const char* parole = nullptr;
    switch (minuti) {
    case 5:
        parole = "cinque";
        break;
    case 10:
        parole = "dieci";
        break;
    case 15:
        parole = "quindici";
        break;
    case 20:
        parole = "venti";
        break;
    case 30:
        parole = "trenta";
        break;
    default:
        break;
    }
    if (minuti == 1)
        return "La partita dura un minuto";
    return "La partita dura " + (parole ? std::string(parole) : std::to_string(minuti)) + " minuti";
}

std::optional<generator::Livello> livelloDaNumero(int numero) {
    switch (numero) {
    case 1:
        return generator::Livello::Primo;
    case 2:
        return generator::Livello::Secondo;
    case 3:
        return generator::Livello::Terzo;
    default:
        return std::nullopt;
    }
}

int numeroDelLivello(generator::Livello livello) {
    const int numero = static_cast<int>(livello);
    // An enum value outside 1..3, for instance one cast from a stored int, reports the standard
    // level's number instead.
    return livelloDaNumero(numero) ? numero : static_cast<int>(kLivelloStandard);
}

std::string_view nomeLivello(generator::Livello livello) {
    // Anything other than Primo or Secondo, out-of-range values included, falls through to
    // "Terzo".
    switch (livello) {
    case generator::Livello::Primo:
        return "Primo";
    case generator::Livello::Secondo:
        return "Secondo";
    case generator::Livello::Terzo:
        break;
    }
    return "Terzo";
}

std::string_view contenutoLivello(generator::Livello livello) {
    switch (livello) {
    case generator::Livello::Primo:
        return "solo parentesi tonde, numeri piccoli";
    case generator::Livello::Secondo:
        return "parentesi tonde e quadre";
    case generator::Livello::Terzo:
        break;
    }
    return "parentesi tonde, quadre e graffe";
}

std::string descrizioneLivello(generator::Livello livello) {
    std::string out(nomeLivello(livello));
    out += ": ";
    out += contenutoLivello(livello);
    return out;
}

Impostazioni valide(const Impostazioni& impostazioni) {
    Impostazioni out = impostazioni;
    if (!durataAmmessa(out.durata))
        out.durata = kDurataStandard;
    // The round trip through the number maps any enum value outside 1..3 to the standard level.
    out.livello = livelloDaNumero(static_cast<int>(out.livello)).value_or(kLivelloStandard);
    return out;
}

bool partitaStandard(const Impostazioni& impostazioni) {
    return impostazioni.durata == kDurataStandard && impostazioni.livello == kLivelloStandard;
}

std::optional<int> durataDaTesto(std::string_view testo) {
    // intero gives nothing for an empty text, so testo.front() below is reached only on a nonempty
    // one.
    const auto minuti = intero(testo);
    // "05" is a number but not a form that is ever written: it is foreign too.
    if (!minuti || !durataAmmessa(*minuti) || (testo.front() == '0' && testo.size() > 1))
        return std::nullopt;
    return minuti;
}

std::optional<generator::Livello> livelloDaTesto(std::string_view testo) {
    if (testo.size() != 1)
        return std::nullopt;
    // Only "1", "2" and "3" give a level; "a" gives 49, which livelloDaNumero rejects.
    return livelloDaNumero(testo.front() - '0');
}

std::optional<bool> sceltaDaTesto(std::string_view testo) {
    if (testo == "true" || testo == "1")
        return true;
    if (testo == "false" || testo == "0")
        return false;
    return std::nullopt;
}

Impostazioni daTesti(const TestiImpostazioni& testi) {
    Impostazioni out;
    // Starts from the defaults of Impostazioni, so a missing key or a text leggi rejects keeps its
    // default.
    for (const Voce& voce : kVoci)
        if (const std::optional<std::string>& testo = testi.*voce.testo)
            voce.leggi(*testo, out); // an unreadable text leaves the default
    return out;
}

TestiImpostazioni inTesti(const Impostazioni& impostazioni) {
    // Writing the validated values means every text produced reads back through daTesti to the
    // same settings.
    const Impostazioni v = valide(impostazioni);
    TestiImpostazioni out;
    for (const Voce& voce : kVoci)
        out.*voce.testo = voce.scrivi(v);
    return out;
}

Fissate fissateDaTesti(const TestiImpostazioni& testi) {
    Fissate out;
    for (const Voce& voce : kVoci)
        if (const std::optional<std::string>& testo = testi.*voce.testo; testo && voce.fissabile)
            voce.fissa(*testo, out);
    return out;
}

Impostazioni conFissate(const Impostazioni& proprie, const Fissate& fissate) {
    // The first valide bounds the user's fields; the last one also bounds any fixed value, since a
    // Fissate built elsewhere may hold any int.
    Impostazioni out = valide(proprie);
    for (const Voce& voce : kVoci)
        if (voce.fissabile)
            voce.applica(fissate, out);
    return valide(out);
}

Impostazioni daConservare(const Impostazioni& scelte, const Impostazioni& proprie,
                          const Fissate& fissate) {
    Impostazioni out = valide(scelte);
    const Impostazioni own = valide(proprie);
    for (const Voce& voce : kVoci)
        if (voce.fissabile && voce.fissata(fissate))
            voce.copia(own, out);
    return out;
}

namespace {

// The row of a setting kept in `Valore`, read by `DaTesto` and written by `InTesto`, fixed in
// `Fissata` (nullptr: no school fixes it).
template <auto Valore, auto Fissata, auto DaTesto, auto InTesto>
constexpr Voce voce(std::string_view chiave, std::optional<std::string> TestiImpostazioni::*testo) {
    // Fields follow Voce's order; the three fixing functions stay null and fissabile false unless
    // Fissata is given.
    Voce v{chiave,
           testo,
           [](std::string_view t, Impostazioni& in) {
               if (const auto valore = DaTesto(t)) {
                   in.*Valore = *valore;
                   return true;
               }
               return false;
           },
           [](const Impostazioni& da) { return InTesto(da.*Valore); },
           false,
           nullptr,
           nullptr,
           nullptr,
           [](const Impostazioni& da, Impostazioni& in) { in.*Valore = da.*Valore; }};
    if constexpr (Fissata != nullptr) {
        v.fissabile = true;
        // An unreadable text stores nothing, so the row stays unfixed rather than fixed to a
        // default.
        v.fissa = [](std::string_view t, Fissate& f) { f.*Fissata = DaTesto(t); };
        v.fissata = [](const Fissate& f) { return (f.*Fissata).has_value(); };
        v.applica = [](const Fissate& f, Impostazioni& in) {
            if (f.*Fissata)
                in.*Valore = *(f.*Fissata);
        };
    }
    return v;
}

std::string testoDiLivello(generator::Livello livello) {
    return testo::numero(numeroDelLivello(livello));
}

std::string testoDiScelta(bool scelta) {
    return scelta ? "true" : "false";
}

} // namespace

// Rows follow the order of Impostazioni; mirato passes nullptr for Fissata, so no school can fix
// it.
const std::array<Voce, 5> kVoci{
    voce<&Impostazioni::durata, &Fissate::durata, durataDaTesto, testoDi>(
        "durata", &TestiImpostazioni::durata),
    voce<&Impostazioni::livello, &Fissate::livello, livelloDaTesto, testoDiLivello>(
        "livello", &TestiImpostazioni::livello),
    voce<&Impostazioni::suoni, &Fissate::suoni, sceltaDaTesto, testoDiScelta>(
        "suoni", &TestiImpostazioni::suoni),
    voce<&Impostazioni::lavagnaDopoErrore, &Fissate::lavagnaDopoErrore, sceltaDaTesto,
         testoDiScelta>("lavagnaDopoErrore", &TestiImpostazioni::lavagnaDopoErrore),
    voce<&Impostazioni::mirato, nullptr, sceltaDaTesto, testoDiScelta>("mirato",
                                                                       &TestiImpostazioni::mirato),
};

} // namespace game
