// Lean libFuzzer target for the expression engine, for runs of hundreds of millions of
// inputs: every input goes to risolvi and to Eval, and, mapped onto whole-number
// characters with its brackets paired, to risolvi again. Only what is cheap to know is
// checked: no crash, no sanitizer report, and every result has one of the three shapes
// the engine gives (the empty text, one of its messages, a number text). The exact
// evaluation and the self-agreement of fuzz_engine.cpp are left to the thorough target.
#include "engine/engine.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool isMessage(std::string_view result) {
    for (const std::string_view m :
         {engine::kParentesiNonFiltrate, engine::kSegnoNonSeguito, engine::kDueSegni,
          engine::kOperazioneNonValida, engine::kDivisionePerZero, engine::kNumeroTroppoGrande,
          engine::kParentesiChiusa, engine::kParentesiNonBilanciate,
          engine::kEspressioneTroppoLunga}) {
        if (result == m)
            return true;
    }
    // "Segno sconosciuto" names the one character it met, in UTF-8, between its brackets.
    const std::string_view prefix = engine::kSegnoSconosciuto;
    if (result.size() < prefix.size() + 2 || result.substr(0, prefix.size()) != prefix ||
        result.back() != ')')
        return false;
    const std::size_t length = result.size() - prefix.size() - 1;
    return length >= 1 && length <= 4;
}

void expectShape(const char* call, std::string_view input, const std::string& result) {
    if (result.empty() || isMessage(result) || engine::isNumber(result))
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
    static constexpr std::string_view kWhole = "0123456789+-*()";
    std::string mapped;
    mapped.reserve(size + 16);
    int open = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = kWhole[data[i] % kWhole.size()];
        if (c == ')' && open == 0)
            continue;
        open += c == '(' ? 1 : c == ')' ? -1 : 0;
        mapped += c;
    }
    mapped.append(static_cast<std::size_t>(open), ')');
    expectShape("risolvi", mapped, engine::risolvi(mapped));
    return 0;
}
