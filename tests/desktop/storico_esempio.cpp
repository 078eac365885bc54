// Writes the history of a small class over two months into a data folder, for the picture of
// the progress window that desktop/screenshots.sh draws:
//   storico_esempio CARTELLA
// The exercises are real ones from the generator with their true values; who answers wrong
// and how often follows a plan, so that the charts show a child getting better game after
// game and finding curly brackets and divisions harder than round brackets; each child has a
// wrong rule of their own, which two wrong answers in three follow where it gives another
// whole value, and each wrong answer is kept with its kind as the game tells it. The same
// history comes out every time.
#include "engine/diagnosi.h"
#include "engine/engine.h"
#include "generator/generator.h"
#include "storico/letture.h"
#include "tests/desktop/esempio.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Monday 15 September 2025, 10:00 UTC: the first week of school.
constexpr std::int64_t kInizio = 1757930400;
constexpr std::int64_t kGiorno = 86400;

struct Bambino {
    const char* nome; // as typed; the same child may type it in another case
    int partite;      // games over the two months
    int durata;       // minutes
    int livello;      // 1 to 3
    double errore;    // the share of wrong answers at the first game, before the kind weighs in
    double alla_fine; // and at the last game
    engine::Sbaglio abitudine; // the wrong rule the child follows
};

using engine::Sbaglio;
const Bambino kClasse[] = {
    {"Anna", 14, 15, 3, 0.42, 0.10, Sbaglio::SinistraADestra},
    {"ANNA", 1, 15, 3, 0.15, 0.15, Sbaglio::SinistraADestra},
    {"Bruno", 7, 15, 3, 0.35, 0.22, Sbaglio::SenzaParentesi},
    {"Carla", 6, 10, 2, 0.30, 0.12, Sbaglio::PiuPrimaDelPer},
    {"Davide", 5, 15, 3, 0.25, 0.20, Sbaglio::PiuPrimaDelMeno},
    {"Elena", 4, 5, 1, 0.20, 0.05, Sbaglio::PerPrimaDelDiviso},
    {"", 1, 15, 3, 0.30, 0.30, Sbaglio::SinistraADestra},
};

// The answer of a child who goes wrong on `mostrato` (right value `v`): two times in three their
// own rule's value, when it is another whole number of at most four digits; else a value a
// little above the right one.
int sbagliata(const Bambino& b, const std::string& mostrato, int v,
              generator::UniformRandom& random) {
    const bool abitudine = random.next() < 0.65F;
    const int scarto = 1 + static_cast<int>(random.next() * 9.0F);
    if (const auto w = engine::valoreSecondo(b.abitudine, mostrato);
        abitudine && w && *w == std::floor(*w) && *w >= 0 && *w < 10000 && *w != v)
        return static_cast<int>(*w);
    return v + scarto;
}

int valore(const std::string& TxtExpr) {
    const std::string text = engine::risolvi(TxtExpr);
    int v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// How much harder than the average an exercise is, by the brackets and signs it holds.
double peso(const std::string& mostrato) {
    double p = 1.0;
    if (mostrato.find('{') != std::string::npos)
        p *= 1.5;
    if (mostrato.find('[') != std::string::npos)
        p *= 1.15;
    if (mostrato.find(':') != std::string::npos)
        p *= 1.4;
    if (mostrato.find('x') == std::string::npos && mostrato.find(':') == std::string::npos)
        p *= 0.6;
    return p;
}

storico::PartitaFinita partita(const Bambino& b, int g, generator::UniformRandom& random) {
    // A single game falls in the middle of the two months.
    const double t = b.partite > 1 ? static_cast<double>(g) / (b.partite - 1) : 0.5;
    storico::PartitaFinita p;
    p.nome = b.nome;
    p.durataMinuti = b.durata;
    p.livello = b.livello;
    // The games spread evenly over eight weeks, each on a morning.
    const auto giorno = static_cast<std::int64_t>(t * 52.0);
    p.fine = storico::istante(kInizio + giorno * kGiorno +
                              static_cast<std::int64_t>(random.next() * 7200.0F));
    // A child who gets better also answers more within the same time.
    const int quante = static_cast<int>((1.4 + 0.8 * t) * b.durata + 4 * random.next());
    const double errore = b.errore + (b.alla_fine - b.errore) * t;
    const auto livello = static_cast<generator::Livello>(b.livello);
    for (int i = 0; i < quante; ++i) {
        const generator::Exercise e = generator::makeExercise(random, 36000 + 97 * i, livello);
        const int v = valore(e.TxtExpr);
        const bool esatta = random.next() >= std::min(0.9, errore * peso(e.Label2));
        const int data = esatta ? v : sbagliata(b, e.Label2, v, random);
        storico::Risposta r{e.Label2, v, std::to_string(data), esatta,
                            60.0 * b.durata / quante * (0.6 + 0.8 * random.next())};
        if (!esatta)
            r.sbaglio = engine::diagnosi(r.esercizio, r.data).sbaglio;
        p.risposte.push_back(std::move(r));
        ++(esatta ? p.esatte : p.errate);
    }
    p.totale = p.esatte + p.errate;
    p.secondi = 60.0 * b.durata;
    return p;
}

} // namespace

int main(int argc, char** argv) {
    int esito = 0;
    std::optional<storico::Letture> aperto = esempio::apri(argc, argv, esito);
    if (!aperto)
        return esito;
    storico::Letture& s = *aperto;
    generator::UniformRandom random(20250915);
    int scritte = 0;
    for (const Bambino& b : kClasse) {
        for (int g = 0; g < b.partite; ++g) {
            if (const storico::Esito e = s.registra(partita(b, g, random)); !e.ok) {
                std::fprintf(stderr, "%s\n", e.errore.c_str());
                return 1;
            }
            ++scritte;
        }
    }
    std::printf("%d partite in %s\n", scritte, s.file().c_str());
    return 0;
}
