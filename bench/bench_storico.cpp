// The queries of the progress window over a history of 10,000 games and 500,000 answers,
// and the write of one finished game. The history is generated once into
// $QUORVANI_STORICO_DIR when it is set (and kept there), else into a temporary folder.
#include "bench/storico_finto.h"
#include "storico/letture.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kGames = 10000;
constexpr int kAnswers = 500000;

std::string folder;

// The player with the most games: the heaviest one the window can show.
std::string busiestPlayer(storico::Letture& s) {
    std::string key;
    int most = -1;
    for (const auto& g : s.giocatori())
        if (g.partite > most) {
            most = g.partite;
            key = g.chiave;
        }
    return key;
}

void BM_Apri(benchmark::State& state) {
    for (auto _ : state) {
        storico::Letture s = storico::Letture::apri(folder);
        benchmark::DoNotOptimize(s.pronto());
    }
}
BENCHMARK(BM_Apri)->Unit(benchmark::kMillisecond);

template <class Query> void query(benchmark::State& state, Query q) {
    storico::Letture s = storico::Letture::apri(folder);
    s.preparaLetture(); // as the progress window opens it
    const std::string key = busiestPlayer(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(q(s, key));
}

void BM_Classifica(benchmark::State& st) {
    query(st, [](storico::Letture& s, const std::string&) { return s.classifica(15, 3); });
}
void BM_Tabelloni(benchmark::State& st) {
    query(st, [](storico::Letture& s, const std::string&) { return s.tabelloni(); });
}
void BM_Giocatori(benchmark::State& st) {
    query(st, [](storico::Letture& s, const std::string&) { return s.giocatori(); });
}
void BM_Andamento(benchmark::State& st) {
    query(st, [](storico::Letture& s, const std::string& k) { return s.andamento(k); });
}
void BM_Quote(benchmark::State& st) {
    query(st, [](storico::Letture& s, const std::string& k) { return s.quote(k); });
}
void BM_Settimane(benchmark::State& st) {
    query(st, [](storico::Letture& s, const std::string& k) { return s.settimane(k); });
}
void BM_AndamentoInGruppi(benchmark::State& st) {
    query(st, [](storico::Letture& s, const std::string& k) { return s.andamentoInGruppi(k); });
}
void BM_Sbagli(benchmark::State& st) {
    query(st, [](storico::Letture& s, const std::string& k) { return s.sbagli(k); });
}
void BM_SbagliDellaClasse(benchmark::State& st) {
    query(st, [](storico::Letture& s, const std::string&) { return s.sbagliDellaClasse(); });
}
void BM_Csv(benchmark::State& st) {
    query(st, [](storico::Letture& s, const std::string& k) { return s.csv(k); });
}
BENCHMARK(BM_Classifica)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tabelloni)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giocatori)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Andamento)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Settimane)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AndamentoInGruppi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sbagli)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SbagliDellaClasse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Csv)->Unit(benchmark::kMillisecond);

// Everything the window asks when it opens: the board, the players and the first player.
void BM_FinestraAlCompleto(benchmark::State& state) {
    for (auto _ : state) {
        storico::Letture s = storico::Letture::apri(folder);
        benchmark::DoNotOptimize(s.classifica(15, 3));
        benchmark::DoNotOptimize(s.tabelloni());
        const auto players = s.giocatori();
        const std::string key = players.empty() ? "" : players.front().chiave;
        benchmark::DoNotOptimize(s.andamento(key));
        benchmark::DoNotOptimize(s.quote(key));
        benchmark::DoNotOptimize(s.settimane(key));
    }
}
BENCHMARK(BM_FinestraAlCompleto)->Unit(benchmark::kMillisecond);

// What the path reads when its window opens and a session starts, over the same year: the
// child's stars and slipped operations, and the wrong exercises of their latest timed game.
void BM_ApriIlPercorso(benchmark::State& state) {
    std::string key;
    {
        storico::Letture s = storico::Letture::apri(folder);
        key = busiestPlayer(s);
    }
    for (auto _ : state) {
        storico::Letture s = storico::Letture::apri(folder);
        benchmark::DoNotOptimize(s.percorso(key));
        benchmark::DoNotOptimize(s.sbagliateUltimaPartita(key));
    }
}
BENCHMARK(BM_ApriIlPercorso)->Unit(benchmark::kMillisecond);

// One finished game of 50 answers, as the leaving hands it over (on its worker thread).
void BM_RegistraPartita(benchmark::State& state) {
    storico::PartitaFinita p;
    p.nome = "Sole";
    p.fine = storico::adesso();
    for (int i = 0; i < 50; ++i)
        p.risposte.push_back({"7x{[4+3x2+(6+5)+(8-4)]+8}", 140, "140", true, 4.0});
    p.esatte = p.totale = 50;
    storico::Letture s = storico::Letture::apri(folder);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.registra(p).ok);
}
BENCHMARK(BM_RegistraPartita)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const char* kept = std::getenv("QUORVANI_STORICO_DIR");
    bool temporary = false;
    if (kept && *kept) {
        folder = kept;
        std::filesystem::create_directories(folder);
    } else {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvani-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return 1;
        folder = pattern;
        temporary = true;
    }
    const int have = bench::partiteIn(folder);
    if (have < kGames) {
        const auto start = std::chrono::steady_clock::now();
        const storico::Esito e = bench::generaStorico(folder, kGames - have, kAnswers);
        if (!e.ok) {
            std::fprintf(stderr, "%s\n", e.errore.c_str());
            return 1;
        }
        std::printf(
            "history of %d games and %d answers generated in %.1f s\n", kGames, kAnswers,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("history: %s (%.1f MB)\n", folder.c_str(),
                static_cast<double>(
                    std::filesystem::file_size(std::filesystem::path(storico::fileIn(folder)))) /
                    1e6);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (temporary)
        std::filesystem::remove_all(folder);
    return 0;
}
