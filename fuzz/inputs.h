// How both fuzz targets read an input, and what counts as one of the engine's messages.
#pragma once

#include "engine/engine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace enginecheck {

// The input read a second way: every byte mapped onto whole-number characters, brackets that
// would not pair dropped and those left open closed, so that many texts reach the evaluation
// of groups, which raw bytes rarely do.
inline std::string wholeNumberText(const std::uint8_t* data, std::size_t size) {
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
    return mapped;
}

// True when `result` is one of the engine's messages: a whole one, or "Segno sconosciuto"
// naming the one character it met, in UTF-8 (1 to 4 bytes), between its brackets.
inline bool isEngineMessage(std::string_view result) {
    for (const std::string_view m : engine::kMessaggiInteri)
        if (result == m)
            return true;
    const std::string_view prefix = engine::kSegnoSconosciuto;
    if (result.size() < prefix.size() + 2 || result.substr(0, prefix.size()) != prefix ||
        result.back() != ')')
        return false;
    const std::size_t length = result.size() - prefix.size() - 1;
    return length >= 1 && length <= 4;
}

} // namespace enginecheck
