// The mistake diagnosis: its time on wrong answers to the game's exercises (the median of
// repeated runs, against a target of 50 microseconds a call), then a simulated class whose
// wrong answers come from known mistakes and from guesses, with the share of them each kind
// of diagnosis explains.
#include "engine/diagnosi.h"
#include "engine/engine.h"
#include "generator/generator.h"
#include "support/letture.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr double kTargetMicroseconds = 50;

using support::Lettura;

constexpr std::array<Lettura, 5> kRegole{Lettura::SinistraADestra, Lettura::PiuPrimaDelPer,
                                         Lettura::PerPrimaDelDiviso, Lettura::PiuPrimaDelMeno,
                                         Lettura::SenzaParentesi};

std::string testo(long long valore) {
    std::array<char, 24> buffer{};
    const auto [fine, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), valore);
    (void)ec; // 24 characters hold every long long
    return std::string(buffer.data(), fine);
}

struct Risposta {
    std::string esercizio;
    std::string risposta;
};

// Wrong answers to 1000 exercises of every level, drawn with a fixed seed: the right value
// off by 1, 2 and 5 either way, and each wrong reading's value that is whole and differs.
const std::vector<Risposta>& sbagliate() {
    static const std::vector<Risposta> pool = [] {
        std::vector<Risposta> lista;
        generator::UniformRandom random(7);
        for (int i = 0; i < 1000; ++i) {
            const auto livello = static_cast<generator::Livello>(i % 3 + 1);
            const std::string e = generator::makeExercise(random, i, livello).Label2;
            const std::optional<long long> giusto =
                support::intero(support::valoreLetto(e, Lettura::Giusta));
            if (!giusto)
                continue;
            for (long long d : {-5, -2, -1, 1, 2, 5})
                if (*giusto + d >= 0)
                    lista.push_back({e, testo(*giusto + d)});
            for (Lettura l : kRegole) {
                const std::optional<long long> v = support::intero(support::valoreLetto(e, l));
                if (v && *v != *giusto)
                    lista.push_back({e, testo(*v)});
            }
        }
        return lista;
    }();
    return pool;
}

// Answers nothing explains: every search runs to its end, the slowest path.
const std::vector<Risposta>& lontane() {
    static const std::vector<Risposta> pool = [] {
        std::vector<Risposta> lista;
        generator::UniformRandom random(11);
        for (int i = 0; i < 1000; ++i) {
            const std::string e = generator::makeExercise(random, i).Label2;
            lista.push_back({e, "98765"});
        }
        return lista;
    }();
    return pool;
}

void diagnosiSu(benchmark::State& state, const std::vector<Risposta>& pool) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::diagnosi(pool[i].esercizio, pool[i].risposta));
        i = (i + 1) % pool.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DiagnosiWrongAnswers(benchmark::State& state) {
    diagnosiSu(state, sbagliate());
}
BENCHMARK(BM_DiagnosiWrongAnswers)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_DiagnosiUnexplained(benchmark::State& state) {
    diagnosiSu(state, lontane());
}
BENCHMARK(BM_DiagnosiUnexplained)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// Prints as the console does, and keeps the median of each benchmark: its wall time (the one
// held to the target) and its CPU time (steadier on a machine shared with other work).
class Mediane : public benchmark::ConsoleReporter {
  public:
    // Coloured only on a terminal, as the library's own console output.
    Mediane() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                mediane_[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                        run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    const std::map<std::string, std::pair<double, double>>& mediane() const { return mediane_; }

  private:
    std::map<std::string, std::pair<double, double>> mediane_;
};

// ---------------------------------------------------------------- the class

enum class Origine { Svista, Regola, Scambio, Caso };

struct Sbaglio {
    Origine origine;
    Lettura regola = Lettura::Giusta;
};

// How the simulated children go wrong, and how often: half the wrong answers slips, a
// third wrong readings (each as often), some swapped digits, the rest guesses.
constexpr std::array<std::pair<Sbaglio, int>, 8> kMisto{{
    {{Origine::Svista}, 45},
    {{Origine::Regola, Lettura::SinistraADestra}, 7},
    {{Origine::Regola, Lettura::PiuPrimaDelPer}, 7},
    {{Origine::Regola, Lettura::PerPrimaDelDiviso}, 7},
    {{Origine::Regola, Lettura::PiuPrimaDelMeno}, 7},
    {{Origine::Regola, Lettura::SenzaParentesi}, 7},
    {{Origine::Scambio}, 5},
    {{Origine::Caso}, 15},
}};

const char* nomeOrigine(const Sbaglio& s) {
    switch (s.origine) {
    case Origine::Svista:
        return "slip";
    case Origine::Scambio:
        return "digit swap";
    case Origine::Caso:
        return "guess";
    case Origine::Regola:
        break;
    }
    switch (s.regola) {
    case Lettura::SinistraADestra:
        return "left to right";
    case Lettura::PiuPrimaDelPer:
        return "sums first";
    case Lettura::PerPrimaDelDiviso:
        return "products first";
    case Lettura::PiuPrimaDelMeno:
        return "additions first";
    default:
        return "no brackets";
    }
}

using Caso = std::mt19937_64;

int tra(Caso& caso, int da, int a) {
    return std::uniform_int_distribution<int>(da, a)(caso);
}

// A slip as a child makes it: one number la lavagna writes (the result of a step) written
// off by 1 to 10, and the rest worked rightly from there.
std::optional<long long> svista(const std::string& e, Caso& caso) {
    const std::vector<engine::Passaggio> righe = engine::passaggiDettaglio(e);
    if (righe.size() < 2)
        return std::nullopt;
    const engine::Passaggio& riga =
        righe[static_cast<std::size_t>(tra(caso, 1, static_cast<int>(righe.size()) - 1))];
    if (riga.tratti.empty())
        return std::nullopt;
    const engine::Tratto& t = riga.tratti[static_cast<std::size_t>(
        tra(caso, 0, static_cast<int>(riga.tratti.size()) - 1))];
    const std::optional<long long> giusto =
        support::intero(engine::readNumber(riga.testo.substr(t.inizio, t.lunghezza)));
    const int d = tra(caso, 1, 10) * (tra(caso, 0, 1) == 0 ? -1 : 1);
    if (!giusto || *giusto + d < 0)
        return std::nullopt;
    std::string cambiata = riga.testo;
    cambiata.replace(t.inizio, t.lunghezza, testo(*giusto + d));
    const std::string valore = engine::risolvi(engine::formaCalcolabile(cambiata));
    if (!engine::isNumber(valore))
        return std::nullopt;
    return support::intero(engine::readNumber(valore));
}

std::optional<long long> scambio(long long giusto, Caso& caso) {
    std::string cifre = testo(giusto);
    if (cifre.size() < 2)
        return std::nullopt;
    const auto i = static_cast<std::size_t>(tra(caso, 0, static_cast<int>(cifre.size()) - 2));
    std::swap(cifre[i], cifre[i + 1]);
    if (cifre[0] == '0')
        return std::nullopt;
    return std::stoll(cifre);
}

// The wrong answer a child who goes wrong as `s` gives to `e`; none when that way of going
// wrong gives the right value or no whole number here.
std::optional<long long> risposta(const std::string& e, long long giusto, const Sbaglio& s,
                                  Caso& caso) {
    std::optional<long long> v;
    switch (s.origine) {
    case Origine::Svista:
        v = svista(e, caso);
        break;
    case Origine::Regola:
        v = support::intero(support::valoreLetto(e, s.regola));
        break;
    case Origine::Scambio:
        v = scambio(giusto, caso);
        break;
    case Origine::Caso:
        v = tra(caso, 0, static_cast<int>(std::max(100LL, 2 * giusto)));
        break;
    }
    if (v && (*v == giusto || *v < 0))
        return std::nullopt;
    return v;
}

// A class of 300 children, 40 wrong answers each: the way each goes wrong is drawn first,
// then exercises until that way gives a wrong answer.
void simulaClasse() {
    constexpr int kBambini = 300;
    constexpr int kRisposte = 40;
    Caso caso(20240917);
    generator::UniformRandom random(2024);
    int pesoTotale = 0;
    for (const auto& m : kMisto)
        pesoTotale += m.second;

    std::map<std::string, std::array<int, 9>> tabella; // how made -> kind diagnosed
    std::array<int, 9> totale{};
    int n = 0;
    for (int b = 0; b < kBambini; ++b) {
        for (int r = 0; r < kRisposte; ++r) {
            int scelta = tra(caso, 1, pesoTotale);
            std::size_t m = 0;
            while (scelta > kMisto[m].second)
                scelta -= kMisto[m++].second;
            const Sbaglio& s = kMisto[m].first;
            for (int tentativo = 0; tentativo < 100; ++tentativo) {
                const auto livello = static_cast<generator::Livello>(tra(caso, 1, 3));
                const std::string e =
                    generator::makeExercise(random, tra(caso, 0, 86399), livello).Label2;
                const std::optional<long long> giusto =
                    support::intero(support::valoreLetto(e, Lettura::Giusta));
                if (!giusto)
                    continue;
                const std::optional<long long> v = risposta(e, *giusto, s, caso);
                if (!v)
                    continue;
                const auto k = static_cast<std::size_t>(engine::diagnosi(e, testo(*v)).sbaglio);
                ++tabella[nomeOrigine(s)][k];
                ++totale[k];
                ++n;
                break;
            }
        }
    }

    std::printf("\nsimulated class: %d children, %d wrong answers\n", kBambini, n);
    std::printf("share of the wrong answers each kind explains:\n");
    for (std::size_t k = 0; k < totale.size(); ++k)
        std::printf("  %-22s %5.1f%%\n",
                    std::string(engine::chiave(static_cast<engine::Sbaglio>(k))).c_str(),
                    100.0 * totale[k] / n);
    // Short heads, in the order of the kinds (the right value never comes up).
    constexpr std::array<const char*, 9> kTeste{
        "", "sx-dx", "+prima-x", "xprima:", "+prima-", "senza()", "cifre", "svista", "ignoto"};
    std::printf("by how the answer was made (%% of its row):\n  %-16s", "");
    for (std::size_t k = 1; k < kTeste.size(); ++k)
        std::printf(" %8s", kTeste[k]);
    std::printf("\n");
    for (const auto& [origine, riga] : tabella) {
        int somma = 0;
        for (int c : riga)
            somma += c;
        std::printf("  %-16s", origine.c_str());
        for (std::size_t k = 1; k < riga.size(); ++k)
            std::printf(" %8.1f", 100.0 * riga[k] / somma);
        std::printf("   (%d)\n", somma);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Mediane reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool ok = true;
    for (const auto& [nome, mediana] : reporter.mediane()) {
        const bool dentro = mediana.first < kTargetMicroseconds;
        ok = ok && dentro;
        std::printf("%s: median %.2f us a call (CPU %.2f us), target < %.0f us: %s\n", nome.c_str(),
                    mediana.first, mediana.second, kTargetMicroseconds, dentro ? "met" : "MISSED");
    }
    simulaClasse();
    return ok ? 0 : 2;
}
