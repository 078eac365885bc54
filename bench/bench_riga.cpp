// The check of a line of working on the game's own lines: 1,000 exercises of every level,
// each line against the one before, lines skipped (a line against the one two before, the
// exercise against its value) and wrong lines (the next line with its last number one more).
// Google Benchmark gives the throughput of each kind; then every call is timed on its own, so
// that the median and the worst a call (against a target of 200 microseconds for the median)
// and their growth with the length of the line before are printed, up to the longest exercise
// the game can show, and beyond it on long sums no drill writes.
#include "engine/engine.h"
#include "engine/riga.h"
#include "generator/generator.h"
#include "support/uno_in_piu.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kTargetMicroseconds = 200;

enum class Tipo { Prossima, Saltata, AlValore, Sbagliata };
constexpr const char* kNomiTipi[] = {"next line", "line skipped", "exercise to value",
                                     "wrong line"};

struct Caso {
    std::string prima;
    std::string riga;
    Tipo tipo;
};

using support::unoInPiu;

void aggiungiLavoro(const std::string& esercizio, std::vector<Caso>& casi) {
    const std::vector<std::string> righe = engine::passaggi(esercizio);
    for (std::size_t i = 0; i + 1 < righe.size(); ++i) {
        casi.push_back({righe[i], righe[i + 1], Tipo::Prossima});
        casi.push_back({righe[i], unoInPiu(righe[i + 1]), Tipo::Sbagliata});
        if (i + 2 < righe.size())
            casi.push_back({righe[i], righe[i + 2], Tipo::Saltata});
    }
    if (righe.size() > 2)
        casi.push_back({righe.front(), righe.back(), Tipo::AlValore});
}

// A source that gives each draw its greatest value half the time: the longest numbers of the
// exercises, and so their longest texts, come up often in every variant and template.
class Estremi final : public generator::RandomSource {
  public:
    explicit Estremi(std::uint64_t seed) : uniforme_(seed) {}
    float next() override { return uniforme_.next() < 0.5F ? 0.999999F : uniforme_.next(); }
    void reseed(int secondsSinceMidnight) override { uniforme_.reseed(secondsSinceMidnight); }

  private:
    generator::UniformRandom uniforme_;
};

// The longest exercise the game can show, as far as 200,000 exercises drawn at the ends of
// their ranges find it.
const std::string& piuLungo() {
    static const std::string testo = [] {
        Estremi random(3);
        std::string lungo;
        for (int i = 0; i < 200000; ++i) {
            std::string e = generator::makeExercise(random, i % 86400).Label2;
            if (e.size() > lungo.size())
                lungo = std::move(e);
        }
        return lungo;
    }();
    return testo;
}

// The pool: 1,000 exercises of every level drawn with a fixed seed, then the longest.
const std::vector<Caso>& casi() {
    static const std::vector<Caso> pool = [] {
        std::vector<Caso> lista;
        generator::UniformRandom random(7);
        for (int i = 0; i < 1000; ++i) {
            const auto livello = static_cast<generator::Livello>(i % 3 + 1);
            aggiungiLavoro(generator::makeExercise(random, i, livello).Label2, lista);
        }
        aggiungiLavoro(piuLungo(), lista);
        return lista;
    }();
    return pool;
}

std::vector<const Caso*> diTipo(Tipo tipo) {
    std::vector<const Caso*> scelti;
    for (const Caso& c : casi())
        if (c.tipo == tipo)
            scelti.push_back(&c);
    return scelti;
}

void BM_ControllaRiga(benchmark::State& state, Tipo tipo) {
    const std::vector<const Caso*> pool = diTipo(tipo);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::controllaRiga(pool[i]->prima, pool[i]->riga));
        i = (i + 1) % pool.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_ControllaRiga, nextLine, Tipo::Prossima)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ControllaRiga, lineSkipped, Tipo::Saltata)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ControllaRiga, exerciseToValue, Tipo::AlValore)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ControllaRiga, wrongLine, Tipo::Sbagliata)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- each call on its own

// The time of one call, in microseconds: the median of five, so that a preemption on a shared
// machine does not pass for the cost of a line.
double tempo(const std::string& prima, const std::string& riga) {
    std::array<double, 5> volte{};
    for (double& t : volte) {
        const auto inizio = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(engine::controllaRiga(prima, riga));
        const auto fine = std::chrono::steady_clock::now();
        t = std::chrono::duration<double, std::micro>(fine - inizio).count();
    }
    std::nth_element(volte.begin(), volte.begin() + 2, volte.end());
    return volte[2];
}

double mediana(std::vector<double> tempi) {
    const auto meta = tempi.begin() + static_cast<std::ptrdiff_t>(tempi.size() / 2);
    std::nth_element(tempi.begin(), meta, tempi.end());
    return *meta;
}

struct Misura {
    double tempo;
    const Caso* caso;
};

void stampaRiga(const char* nome, const std::vector<Misura>& misure) {
    std::vector<double> tempi;
    const Misura* peggiore = nullptr;
    for (const Misura& m : misure) {
        tempi.push_back(m.tempo);
        if (!peggiore || m.tempo > peggiore->tempo)
            peggiore = &m;
    }
    std::printf("  %-18s %6zu calls  median %7.2f us  worst %7.2f us  (%s -> %s)\n", nome,
                misure.size(), mediana(tempi), peggiore->tempo, peggiore->caso->prima.c_str(),
                peggiore->caso->riga.c_str());
}

// "1+1+...+1" with `uni` ones.
std::string somme(int uni, const char* primo = "1") {
    std::string testo = primo;
    for (int i = 1; i < uni; ++i)
        testo += "+1";
    return testo;
}

// "2+2+...+2" with `due` twos: every pair of ones of the line before added at once.
std::string coppie(int due) {
    std::string testo = "2";
    for (int i = 1; i < due; ++i)
        testo += "+2";
    return testo;
}

// Returns the median of every call on the game's lines.
double misuraOgniChiamata() {
    const std::vector<Caso>& pool = casi();
    std::vector<Misura> tutte;
    tutte.reserve(pool.size());
    for (const Caso& c : pool)
        tutte.push_back({tempo(c.prima, c.riga), &c});

    std::printf("\nevery call on its own (the median of 5 runs of it), %zu calls:\n", pool.size());
    stampaRiga("all", tutte);
    for (int t = 0; t < 4; ++t) {
        std::vector<Misura> scelte;
        for (const Misura& m : tutte)
            if (m.caso->tipo == static_cast<Tipo>(t))
                scelte.push_back(m);
        stampaRiga(kNomiTipi[t], scelte);
    }

    std::printf("\nby the length of the line before (characters); the longest exercise the game\n"
                "shows is %s (%zu characters):\n",
                piuLungo().c_str(), piuLungo().size());
    constexpr std::size_t kLarghezza = 4;
    for (std::size_t da = 1; da <= piuLungo().size(); da += kLarghezza) {
        std::vector<Misura> scelte;
        for (const Misura& m : tutte)
            if (m.caso->prima.size() >= da && m.caso->prima.size() < da + kLarghezza)
                scelte.push_back(m);
        if (scelte.empty())
            continue;
        char nome[32];
        std::snprintf(nome, sizeof nome, "%zu-%zu", da, da + kLarghezza - 1);
        stampaRiga(nome, scelte);
    }

    std::printf("\nbeyond the game, sums of ones (pieces of the line before; the right next\n"
                "line, every pair added at once, straight to the value, the same line again):\n");
    for (const int uni : {16, 32, 64, 128, 256}) {
        const std::string prima = somme(uni);
        const double prossima = tempo(prima, somme(uni - 1, "2"));
        const double tutte2 = tempo(prima, coppie(uni / 2));
        const double valore = tempo(prima, std::to_string(uni));
        const double stessa = tempo(prima, prima);
        std::printf("  %4d pieces  next %8.2f us  pairs %8.2f us  value %8.2f us  same %8.2f us\n",
                    2 * uni - 1, prossima, tutte2, valore, stessa);
    }

    std::vector<double> tempi;
    for (const Misura& m : tutte)
        tempi.push_back(m.tempo);
    return mediana(tempi);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double m = misuraOgniChiamata();
    const bool dentro = m < kTargetMicroseconds;
    std::printf("\ncontrollaRiga: median %.2f us a call, target < %.0f us: %s\n", m,
                kTargetMicroseconds, dentro ? "met" : "MISSED");
    return dentro ? 0 : 2;
}
