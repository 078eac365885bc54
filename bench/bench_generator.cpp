// One exercise per iteration: the whole chain the game runs for a new calculation.
#include "engine/engine.h"
#include "generator/generator.h"

#include <benchmark/benchmark.h>

namespace {

// Times the generation of an exercise plus the evaluation of its TxtExpr by engine::risolvi; set
// against BM_MakeExerciseOnly, the difference is the evaluation's share.
void BM_ExerciseChain(benchmark::State& state) {
    // A fixed seed gives every run the same sequence of draws, so runs compare.
    generator::UniformRandom random(20240521);
    int seconds = 0;
    for (auto _ : state) {
        const generator::Exercise e = generator::makeExercise(random, seconds);
        std::string value = engine::risolvi(e.TxtExpr);
        benchmark::DoNotOptimize(e.Label2.data());
        benchmark::DoNotOptimize(value.data());
        // Steps through 0 to 86399, the seconds of a day, wrapping back to 0.
        seconds = (seconds + 1) % 86400;
    }
}
BENCHMARK(BM_ExerciseChain);

void BM_MakeExerciseOnly(benchmark::State& state) {
    generator::UniformRandom random(20240521);
    int seconds = 0;
    for (auto _ : state) {
        const generator::Exercise e = generator::makeExercise(random, seconds);
        benchmark::DoNotOptimize(e.Label2.data());
        seconds = (seconds + 1) % 86400;
    }
}
BENCHMARK(BM_MakeExerciseOnly);

} // namespace
