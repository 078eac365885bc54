// libFuzzer target for the expression engine: every input goes to risolvi and to Eval,
// and every check of engine_checks.h must hold. A failed check aborts, so libFuzzer
// keeps the input as a crash. Each input is also read a second way, every byte mapped
// onto whole-number characters and the brackets paired, so that many texts fall where
// the exact evaluation has an answer.
#include "fuzz/engine_checks.h"
#include "fuzz/inputs.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

enginecheck::Stats stats;

void printStats() {
    std::fprintf(stderr, "engine checks: %llu texts, %llu with an exact value, %llu numbers\n",
                 static_cast<unsigned long long>(stats.texts),
                 static_cast<unsigned long long>(stats.exact),
                 static_cast<unsigned long long>(stats.values));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::getenv("QUORVANI_FUZZ_STATS"))
        std::atexit(printStats);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const enginecheck::Engine engine = enginecheck::realEngine();
    std::string problems = enginecheck::checkRisolvi(text, engine, &stats);
    problems += enginecheck::checkEval(text, engine, &stats);
    // Brackets that would not pair are dropped or closed: the raw input covers those.
    const std::string mapped = enginecheck::wholeNumberText(data, size);
    problems += enginecheck::checkRisolvi(mapped, engine, &stats);
    if (!problems.empty()) {
        std::fputs(problems.c_str(), stderr);
        std::abort();
    }
    return 0;
}
