#include "game/impostazioni.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace game {

namespace {

// Plain decimal digits and nothing else: no sign, no blank, no fraction.
std::optional<int> intero(std::string_view testo) {
    if (testo.empty() || testo.size() > 4)
        return std::nullopt;
    if (!std::all_of(testo.begin(), testo.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    std::from_chars(testo.data(), testo.data() + testo.size(), value);
    return value;
}

std::string testoDi(int value) {
    char buffer[12];
    const auto end = std::to_chars(std::begin(buffer), std::end(buffer), value).ptr;
    return std::string(buffer, end);
}

} // namespace

bool durataAmmessa(int minuti) {
    return std::find(kDurate.begin(), kDurate.end(), minuti) != kDurate.end();
}

std::string descrizioneDurata(int minuti) {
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
    return livelloDaNumero(numero) ? numero : static_cast<int>(kLivelloStandard);
}

std::string_view nomeLivello(generator::Livello livello) {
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
    out.livello = livelloDaNumero(static_cast<int>(out.livello)).value_or(kLivelloStandard);
    return out;
}

bool partitaStandard(const Impostazioni& impostazioni) {
    return impostazioni.durata == kDurataStandard && impostazioni.livello == kLivelloStandard;
}

std::optional<int> durataDaTesto(std::string_view testo) {
    const auto minuti = intero(testo);
    // "05" is a number but not a form that is ever written: it is foreign too.
    if (!minuti || !durataAmmessa(*minuti) || testo.front() == '0')
        return std::nullopt;
    return minuti;
}

std::optional<generator::Livello> livelloDaTesto(std::string_view testo) {
    if (testo.size() != 1)
        return std::nullopt;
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
    const Impostazioni predefinite;
    Impostazioni out;
    if (testi.durata)
        out.durata = durataDaTesto(*testi.durata).value_or(predefinite.durata);
    if (testi.livello)
        out.livello = livelloDaTesto(*testi.livello).value_or(predefinite.livello);
    if (testi.suoni)
        out.suoni = sceltaDaTesto(*testi.suoni).value_or(predefinite.suoni);
    if (testi.lavagnaDopoErrore)
        out.lavagnaDopoErrore =
            sceltaDaTesto(*testi.lavagnaDopoErrore).value_or(predefinite.lavagnaDopoErrore);
    if (testi.mirato)
        out.mirato = sceltaDaTesto(*testi.mirato).value_or(predefinite.mirato);
    return out;
}

TestiImpostazioni inTesti(const Impostazioni& impostazioni) {
    const Impostazioni v = valide(impostazioni);
    TestiImpostazioni out;
    out.durata = testoDi(v.durata);
    out.livello = testoDi(numeroDelLivello(v.livello));
    out.suoni = v.suoni ? "true" : "false";
    out.lavagnaDopoErrore = v.lavagnaDopoErrore ? "true" : "false";
    out.mirato = v.mirato ? "true" : "false";
    return out;
}

Fissate fissateDaTesti(const TestiImpostazioni& testi) {
    Fissate out;
    if (testi.durata)
        out.durata = durataDaTesto(*testi.durata);
    if (testi.livello)
        out.livello = livelloDaTesto(*testi.livello);
    if (testi.suoni)
        out.suoni = sceltaDaTesto(*testi.suoni);
    if (testi.lavagnaDopoErrore)
        out.lavagnaDopoErrore = sceltaDaTesto(*testi.lavagnaDopoErrore);
    return out;
}

Impostazioni conFissate(const Impostazioni& proprie, const Fissate& fissate) {
    Impostazioni out = valide(proprie);
    out.durata = fissate.durata.value_or(out.durata);
    out.livello = fissate.livello.value_or(out.livello);
    out.suoni = fissate.suoni.value_or(out.suoni);
    out.lavagnaDopoErrore = fissate.lavagnaDopoErrore.value_or(out.lavagnaDopoErrore);
    return valide(out);
}

Impostazioni daConservare(const Impostazioni& scelte, const Impostazioni& proprie,
                          const Fissate& fissate) {
    Impostazioni out = valide(scelte);
    const Impostazioni own = valide(proprie);
    if (fissate.durata)
        out.durata = own.durata;
    if (fissate.livello)
        out.livello = own.livello;
    if (fissate.suoni)
        out.suoni = own.suoni;
    if (fissate.lavagnaDopoErrore)
        out.lavagnaDopoErrore = own.lavagnaDopoErrore;
    return out;
}

} // namespace game
