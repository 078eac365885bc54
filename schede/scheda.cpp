#include "schede/scheda.h"

#include "engine/engine.h"
#include "game/impostazioni.h"
#include "percorso/tappe.h"
#include "testo/numeri.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <random>
#include <set>

namespace schede {

namespace {

// Redraws of one exercise that came out as one already on the sheet. The game's levels have
// thousands of exercises each, so a sheet of 30 meets a repeat rarely and two in a row
// almost never; the bound only keeps a broken source from looping for ever.
constexpr int kRidisegniMassimi = 1000;

// Mixed into the seed so that the sheets' sequences are not those of small seeds used
// elsewhere (the tests, the benchmarks).
constexpr std::uint64_t kSale = 0x5C4E'DA00'0000'0000ULL;

std::optional<int> numeroDaTesto(std::string_view testo) {
    // Digits only: no sign, no blank, no "+", as the other values of the command line.
    if (testo.empty() || testo.size() > 9 ||
        !std::all_of(testo.begin(), testo.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int valore = 0;
    const auto [fine, errore] = std::from_chars(testo.data(), testo.data() + testo.size(), valore);
    if (errore != std::errc() || fine != testo.data() + testo.size())
        return std::nullopt;
    return valore;
}

} // namespace

bool quantitaAmmessa(int quantita) {
    return std::find(kQuantita.begin(), kQuantita.end(), quantita) != kQuantita.end();
}

bool codiceAmmesso(int codice) {
    return codice >= kCodiceMinimo && codice <= kCodiceMassimo;
}

std::optional<int> quantitaDaTesto(std::string_view testo) {
    const std::optional<int> valore = numeroDaTesto(testo);
    // "010" is no length of a sheet: the value is written as the help writes it.
    if (!valore || !quantitaAmmessa(*valore) || testo::numero(*valore) != testo)
        return std::nullopt;
    return valore;
}

std::optional<int> codiceDaTesto(std::string_view testo) {
    const std::optional<int> valore = numeroDaTesto(testo);
    if (!valore || !codiceAmmesso(*valore))
        return std::nullopt;
    return valore;
}

std::optional<int> tappaDaTesto(std::string_view testo) {
    // One digit, as --livello takes its value: "03" or "+3" is no way to write a step.
    if (testo.size() != 1 || testo.front() < '1' || testo.front() > '0' + percorso::kNumeroTappe)
        return std::nullopt;
    return testo.front() - '0';
}

int codiceACaso() {
    std::random_device device;
    std::uniform_int_distribution<int> codici(kCodiceMinimo, kCodiceMassimo);
    return codici(device);
}

Scheda faiScheda(generator::Livello livello, int quantita, int codice) {
    Scheda scheda;
    scheda.livello = livello;
    scheda.codice = codice;
    // The seed is the level and the code alone, never the time nor the length: the same
    // code gives the same sheet on every machine, and a sheet of 10 is the first third of
    // the sheet of 30 with its code. The game reseeds its source from the clock before each
    // exercise; a sheet draws straight on from its seed, with the same odds for each
    // exercise, since the reseed only picks where the sequence goes on.
    const auto numeroLivello = static_cast<std::uint64_t>(static_cast<int>(livello));
    generator::UniformRandom random(kSale ^ (numeroLivello << 32) ^
                                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(codice)));
    std::set<std::string> visti;
    const int n = std::max(quantita, 0);
    scheda.esercizi.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        generator::Exercise esercizio;
        for (int prova = 0; prova <= kRidisegniMassimi; ++prova) {
            esercizio = generator::exerciseOf(generator::drawExercise(random, livello));
            if (!visti.contains(esercizio.Label2))
                break;
        }
        visti.insert(esercizio.Label2);
        Esercizio e;
        e.passaggi = engine::passaggi(esercizio.Label2);
        e.testo = std::move(esercizio.Label2);
        scheda.esercizi.push_back(std::move(e));
    }
    return scheda;
}

Scheda faiSchedaDellaTappa(int tappa, int quantita, int codice) {
    Scheda scheda;
    scheda.tappa = tappa;
    scheda.codice = codice;
    // The path draws its own list, all different and the same for a code on any machine; the
    // key is the engine's working, as on a level's sheet.
    for (std::string& testo : percorso::esercizi(tappa, codice, quantita)) {
        Esercizio e;
        e.passaggi = engine::passaggi(testo);
        e.testo = std::move(testo);
        scheda.esercizi.push_back(std::move(e));
    }
    return scheda;
}

std::string nomeDelLivello(generator::Livello livello) {
    return std::string(game::nomeLivello(livello));
}

std::string parentesiDelLivello(generator::Livello livello) {
    return std::string(game::contenutoLivello(livello));
}

std::string titoloDellaTappa(int tappa) {
    const std::optional<percorso::Tappa> t = percorso::tappa(tappa);
    if (!t)
        return {};
    return "Tappa " + testo::numero(t->numero) + ": " + std::string(t->nome);
}

std::string rigaEsercizio(int k, const Esercizio& esercizio) {
    return testo::numero(k) + ". " + esercizio.testo;
}

std::string rigaSoluzione(int k, const Esercizio& esercizio) {
    std::string riga = testo::numero(k) + ". ";
    for (std::size_t i = 0; i < esercizio.passaggi.size(); ++i) {
        if (i > 0)
            riga += " = ";
        riga += esercizio.passaggi[i];
    }
    return riga;
}

Testo testoDi(const Scheda& scheda) {
    Testo t;
    t.campi = {"Nome", "Classe", "Data"};
    t.titolo = "Espressioni";
    t.livello = scheda.tappa ? titoloDellaTappa(*scheda.tappa)
                             : "Livello: " + nomeDelLivello(scheda.livello) + " (" +
                                   parentesiDelLivello(scheda.livello) + ")";
    t.scheda = "Scheda " + testo::numero(scheda.codice);
    t.titoloSoluzioni = "Soluzioni";
    for (std::size_t i = 0; i < scheda.esercizi.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        t.esercizi.push_back(rigaEsercizio(k, scheda.esercizi[i]));
        t.soluzioni.push_back(rigaSoluzione(k, scheda.esercizi[i]));
    }
    return t;
}

std::string motivoDiSistema(int errore) {
    switch (errore) {
    case EACCES:
    case EPERM:
        return "permesso negato";
    case ENOENT:
        return "la cartella non esiste";
    case ENOTDIR:
        return "una parte del percorso non è una cartella";
    case EISDIR:
        return "è una cartella";
    case EROFS:
        return "il disco è in sola lettura";
    case ENOSPC:
    case EDQUOT:
        return "il disco è pieno";
    case ENAMETOOLONG:
        return "il nome è troppo lungo";
    case EIO:
        return "errore di lettura o scrittura sul disco";
    default:
        break;
    }
    return "errore di sistema " + testo::numero(errore);
}

} // namespace schede
