// The shown form of an exercise, read one way by the working, the diagnosis and whatever
// else reads what a child sees: whole numbers with an optional decimal point, the signs
// "+", "-", "x" and ":" (and "*", "/", which a keyboard gives), and round, square and curly
// brackets, each with its shape.
#pragma once

#include <string_view>
#include <vector>

namespace engine {

// A digit of a number.
constexpr bool cifra(char c) {
    return c >= '0' && c <= '9';
}

// An opening bracket: "(", "[" or "{".
constexpr bool apre(char c) {
    return c == '(' || c == '[' || c == '{';
}

// A closing bracket: ")", "]" or "}".
constexpr bool chiude(char c) {
    return c == ')' || c == ']' || c == '}';
}

// A sign of the four operations as shown or typed.
constexpr bool segno(char c) {
    return c == '+' || c == '-' || c == 'x' || c == '*' || c == ':' || c == '/';
}

// A sign of a multiplication or a division.
constexpr bool moltiplicativo(char c) {
    return c == 'x' || c == '*' || c == ':' || c == '/';
}

// How one step of the working went: nothing to do at this level, done, or it cannot be done
// (a division by zero, a value too large to be written).
enum class EsitoPasso { Nessuno, Fatto, Fallito };

// One piece of a shown text.
struct PezzoMostrato {
    enum class Tipo { Numero, Segno, Apre, Chiude, Spazio, Altro };
    Tipo tipo = Tipo::Altro;
    std::string_view testo; // a number's digits and points; else one character
};

// The pieces of `mostrata`, left to right: runs of digits and points, each sign, each
// bracket, each blank, and each other byte.
std::vector<PezzoMostrato> pezziMostrati(std::string_view mostrata);

} // namespace engine
