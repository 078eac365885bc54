// The path's exercises: one exercise of each step drawn per iteration (Google Benchmark), then
// 10,000 draws of each step timed one by one, with their median against a target of 1 ms,
// their worst, and how many candidates a draw throws away on average and at most.
#include "percorso/tappe.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr double kTargetMicroseconds = 1000;
constexpr int kEstrazioni = 10000;

void BM_Esercizio(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    generator::UniformRandom random(20240521 + static_cast<unsigned>(k));
    for (auto _ : state) {
        const std::string testo = percorso::esercizio(k, random);
        benchmark::DoNotOptimize(testo.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Esercizio)->DenseRange(1, percorso::kNumeroTappe)->Unit(benchmark::kMicrosecond);

void BM_EsercizioConFatto(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    generator::UniformRandom random(31 + static_cast<unsigned>(k));
    const char* operazione = k == 3 ? "12:4" : k == 2 ? "9+3" : "7x8";
    for (auto _ : state) {
        const percorso::EsercizioConFatto e = percorso::esercizioConFatto(k, operazione, random);
        benchmark::DoNotOptimize(e.testo.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EsercizioConFatto)
    ->DenseRange(1, percorso::kNumeroTappe)
    ->Unit(benchmark::kMicrosecond);

// Each draw timed on its own: the median says what a child waits for as a rule, the worst
// what the unluckiest draw of 10,000 costs.
bool misura() {
    using Orologio = std::chrono::steady_clock;
    bool ok = true;
    std::printf("\n%-6s %12s %12s %18s %14s\n", "step", "median us", "worst us", "rejected (mean)",
                "rejected max");
    for (int k = 1; k <= percorso::kNumeroTappe; ++k) {
        generator::UniformRandom random(777 + static_cast<unsigned>(k));
        std::vector<double> tempi;
        tempi.reserve(kEstrazioni);
        long long scartati = 0;
        int peggiori = 0;
        for (int i = 0; i < kEstrazioni; ++i) {
            const Orologio::time_point inizio = Orologio::now();
            const percorso::Estratto e = percorso::esercizioContato(k, random);
            const Orologio::time_point fine = Orologio::now();
            benchmark::DoNotOptimize(e.testo.data());
            tempi.push_back(std::chrono::duration<double, std::micro>(fine - inizio).count());
            scartati += e.scartati;
            peggiori = std::max(peggiori, e.scartati);
        }
        std::nth_element(tempi.begin(), tempi.begin() + kEstrazioni / 2, tempi.end());
        const double mediana = tempi[kEstrazioni / 2];
        const double peggiore = *std::max_element(tempi.begin(), tempi.end());
        const bool dentro = mediana < kTargetMicroseconds;
        ok = ok && dentro;
        std::printf("%-6d %12.1f %12.1f %18.2f %14d   target median < %.0f us: %s\n", k, mediana,
                    peggiore, static_cast<double>(scartati) / kEstrazioni, peggiori,
                    kTargetMicroseconds, dentro ? "met" : "MISSED");
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return misura() ? 0 : 2;
}
