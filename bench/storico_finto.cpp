#include "bench/storico_finto.h"

#include "generator/generator.h"

#include <array>
#include <vector>

namespace bench {

namespace {

// The ways a class of thirty types its names: mostly the same, now and then in capitals
// or with a blank too many, and sometimes no name at all.
std::string typedName(generator::RandomSource& random, int child) {
    static const std::array<const char*, 30> names = {
        "Sole",     "Luna",     "Marco",   "Giulia",  "Luca",     "Sofia",   "Matteo",  "Aurora",
        "Davide",   "Alice",    "Lorenzo", "Ginevra", "Andrea",   "Emma",    "Tommaso", "Giorgia",
        "Riccardo", "Beatrice", "Edoardo", "Chiara",  "Gabriele", "Anna",    "Pietro",  "Noemi",
        "Filippo",  "Greta",    "Niccolò", "Martina", "Elia",     "Vittoria"};
    const float r = random.next();
    if (r < 0.02F)
        return "";
    std::string name = names[static_cast<std::size_t>(child) % names.size()];
    if (r < 0.06F)
        for (char& c : name)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    else if (r < 0.09F)
        name.insert(0, 1, ' ').push_back(' ');
    return name;
}

} // namespace

storico::Esito generaStorico(const std::string& cartella, int partite, int risposte, unsigned seme,
                             std::optional<std::string> unNome) {
    storico::Letture s = storico::Letture::apri(cartella);
    if (!s.pronto())
        return {false, s.errore()};
    // As the window would have found it: its sums kept as the games are written.
    s.preparaLetture();
    generator::UniformRandom random(seme);

    // A pool of real exercises, as the game shows them.
    std::vector<generator::Exercise> pool;
    for (int i = 0; i < 4000; ++i)
        pool.push_back(generator::makeExercise(random, i));

    constexpr std::int64_t kStart = 1756684800; // 2025-09-01, the start of a school year
    constexpr std::int64_t kYear = 300LL * 86400;
    long long answersLeft = risposte;
    // A school year of games lands in one go: a transaction for each batch, not each game.
    constexpr std::size_t kBatch = 2000;
    std::vector<storico::PartitaFinita> batch;
    for (int g = 0; g < partite; ++g) {
        storico::PartitaFinita p;
        const std::int64_t when =
            kStart + kYear * g / partite + static_cast<std::int64_t>(random.next() * 3600);
        p.fine = storico::istante(when);
        p.nome = typedName(random, generator::drawFrom1To(random, 30) - 1);
        if (unNome)
            p.nome = *unNome;
        // Most games are the standard one; some are shorter or easier.
        const float kind = random.next();
        p.durataMinuti = kind < 0.8F ? 15 : kind < 0.9F ? 10 : 5;
        p.livello = kind < 0.75F ? 3 : kind < 0.9F ? 2 : 1;
        const long long n = answersLeft / (partite - g);
        answersLeft -= n;
        for (long long k = 0; k < n; ++k) {
            const generator::Exercise& e =
                pool[static_cast<std::size_t>(random.next() * static_cast<float>(pool.size()))];
            const bool right = random.next() < 0.7F;
            const int value = generator::drawFrom1To(random, 200);
            p.risposte.push_back({e.Label2, value, std::to_string(right ? value : value + 1), right,
                                  2.0 + 20.0 * random.next()});
            ++(right ? p.esatte : p.errate);
        }
        p.totale = p.esatte + p.errate;
        p.secondi = 60.0 * p.durataMinuti;
        batch.push_back(std::move(p));
        if (batch.size() == kBatch || g + 1 == partite) {
            if (storico::Esito e = s.registraTutte(batch); !e.ok)
                return e;
            batch.clear();
        }
    }
    return {true, {}};
}

int partiteIn(const std::string& cartella) {
    storico::Letture s = storico::Letture::apri(cartella);
    int n = 0;
    for (const auto& t : s.tabelloni())
        n += t.partite;
    return n;
}

} // namespace bench
