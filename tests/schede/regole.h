// What a level allows in an exercise of a sheet, as the generator's own tests check a level:
// the shape of its brackets, and for Primo its small value. Shared by the tests of the sheets
// as text, as pages and as the program writes them.
#pragma once

#include "engine/engine.h"
#include "generator/generator.h"

#include <string>
#include <string_view>

namespace regole {

// The brackets of a text in their order: "()()", "[()()]", ...
inline std::string parentesiDi(std::string_view testo) {
    std::string out;
    for (const char c : testo)
        if (std::string_view("()[]{}").find(c) != std::string_view::npos)
            out += c;
    return out;
}

// The value of a shown exercise as the engine computes it.
inline std::string valoreDi(std::string_view esercizio) {
    return engine::risolvi(engine::formaCalcolabile(esercizio));
}

// True when `esercizio` is made only of the game's signs and is one the level can give:
// Primo only round brackets and a value up to 79, Secondo no curly brackets, Terzo any of
// the game's three shapes.
inline bool delLivello(generator::Livello livello, std::string_view esercizio) {
    if (esercizio.empty() ||
        esercizio.find_first_not_of("0123456789+-x:()[]{}") != std::string_view::npos)
        return false;
    const std::string forma = parentesiDi(esercizio);
    const std::string valore = valoreDi(esercizio);
    if (!engine::isNumber(valore))
        return false;
    switch (livello) {
    case generator::Livello::Primo:
        return forma == "()()" && engine::readNumber(valore) <= 79;
    case generator::Livello::Secondo:
        return forma == "()()" || forma == "[()()]";
    case generator::Livello::Terzo:
        break;
    }
    return forma == "()()" || forma == "[()()]" || forma == "{[()()]}";
}

} // namespace regole
