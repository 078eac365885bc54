// Lean libFuzzer target for the expression engine, for runs of hundreds of millions of
// inputs: every input goes to risolvi and to Eval, and, mapped onto whole-number
// characters with its brackets paired, to risolvi again. Only what is cheap to know is
// checked: no crash, no sanitizer report, and every result has one of the three shapes
// the engine gives (the empty text, one of its messages, a number text). The exact
// evaluation and the self-agreement of fuzz_engine.cpp are left to the thorough target.
#include "fuzz/inputs.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void expectShape(const char* call, std::string_view input, const std::string& result) {
    if (result.empty() || enginecheck::isEngineMessage(result) || engine::isNumber(result))
        return;
    std::fprintf(stderr, "%s of a %zu-byte input gave a result of no known shape: \"%s\"\n", call,
                 input.size(), result.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    expectShape("risolvi", text, engine::risolvi(text));
    expectShape("Eval", text, engine::Eval(text));
    // Raw bytes rarely pair their brackets: this reading reaches the evaluation of groups.
    const std::string mapped = enginecheck::wholeNumberText(data, size);
    expectShape("risolvi", mapped, engine::risolvi(mapped));
    return 0;
}
