// Throughput of the expression engine on game exercises and on long texts.
#include "engine/engine.h"
#include "generator/generator.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

void BM_risolviExercise(benchmark::State& state, const char* text) {
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::risolvi(text));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_risolviExercise, designText, "50*(85-(3*5)-(2+(2+1)))");
BENCHMARK_CAPTURE(BM_risolviExercise, threeLevels, "7+((3+2+4+(5+9)+(6-2))+8)");

std::string flatChain(std::size_t length) {
    std::string text = "1";
    while (text.size() + 4 <= length)
        text += (text.size() % 8 == 1) ? "*2+3" : "-1+2";
    return text;
}

std::string nesting(std::size_t length) {
    const std::size_t depth = (length - 1) / 4;
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += "(1+";
    text += '1';
    text.append(depth, ')');
    return text;
}

void BM_risolviFlat(benchmark::State& state) {
    const std::string text = flatChain(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::risolvi(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_risolviFlat)->Arg(1000)->Arg(10000);

void BM_risolviNested(benchmark::State& state) {
    const std::string text = nesting(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::risolvi(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_risolviNested)->Arg(1000)->Arg(10000);

// A fixed pool of the game's exercises, as the player sees them, so that every run times
// the same mix of templates and variants.
const std::vector<std::string>& shownExercises() {
    static const std::vector<std::string> pool = [] {
        std::vector<std::string> texts;
        generator::UniformRandom random(7);
        for (int i = 0; i < 1000; ++i)
            texts.push_back(generator::makeExercise(random, i).Label2);
        return texts;
    }();
    return pool;
}

// The working of one exercise: the time per iteration is the cost per exercise.
void BM_passaggiExercise(benchmark::State& state) {
    const std::vector<std::string>& pool = shownExercises();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::passaggi(pool[i]));
        i = (i + 1) % pool.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_passaggiExercise)->Unit(benchmark::kMicrosecond);

// The same pool through risolvi alone, for the ratio of the two in one run.
void BM_risolviShownExercise(benchmark::State& state) {
    const std::vector<std::string>& pool = shownExercises();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::risolvi(engine::formaCalcolabile(pool[i])));
        i = (i + 1) % pool.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_risolviShownExercise)->Unit(benchmark::kMicrosecond);

} // namespace
