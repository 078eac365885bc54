// The expression engine: evaluates the exercise texts of the game.
//
// Texts are UTF-8. Values are written and read with "." as the decimal point,
// whatever the process locale. Malformed text is never an error of the call:
// the engine returns one of its fixed Italian messages in place of the value.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The messages, exactly as the player-facing program returns them.
inline constexpr std::string_view kSegnoSconosciuto = "Errore - Segno sconosciuto non filtrato (";
inline constexpr std::string_view kParentesiNonFiltrate = "Errore - parentesi non filtrate";
inline constexpr std::string_view kSegnoNonSeguito =
    "Errore:Segno operazionale non seguito da numero";
inline constexpr std::string_view kDueSegni = "Errore: due segni insieme";
inline constexpr std::string_view kOperazioneNonValida = "Errore:operazione  non valida";
inline constexpr std::string_view kDivisionePerZero = "Errore: divisione per zero";
inline constexpr std::string_view kNumeroTroppoGrande = "Errore: numero troppo grande";
inline constexpr std::string_view kParentesiChiusa = "Parentesi chiusa non motivata";
inline constexpr std::string_view kParentesiNonBilanciate = "Parentesi non bilanciate";
inline constexpr std::string_view kEspressioneTroppoLunga = "Errore: espressione troppo lunga";
// Every message given whole; kSegnoSconosciuto is followed by the character met and ")".
inline constexpr std::array<std::string_view, 9> kMessaggiInteri{
    kParentesiNonFiltrate, kSegnoNonSeguito,        kDueSegni,
    kOperazioneNonValida,  kDivisionePerZero,       kNumeroTroppoGrande,
    kParentesiChiusa,      kParentesiNonBilanciate, kEspressioneTroppoLunga};

// Longest filtered text that risolvi accepts (its positions are 16-bit).
inline constexpr std::size_t kMaxExprLength = 32767;

// Evaluates a bracket-free expression; returns the number text of its value,
// the single number exactly as written, "" for "", or a message.
std::string Eval(std::string_view Testo);

// Evaluates an expression with round brackets nested to any depth, after
// dropping every character outside digits, ".", "+-*/" and "()".
std::string risolvi(std::string_view Expr);

// True when `cercato` equals one of `candidati` (exact, case-sensitive);
// false when there are none.
bool IsIn(std::string_view cercato, std::initializer_list<std::string_view> candidati);

// True when the whole token is a number: [-] (digits [. digits*] | . digits) [E(+|-)digits].
bool isNumber(std::string_view token);

// The value of a token that passes isNumber, read without the locale.
double readNumber(std::string_view token);

// The number text of a value: at most 15 significant digits, fixed notation for
// decimal exponents -4..14, else d.dddE+XX; never a negative zero.
std::string numberText(double value);

// The number a text begins with, read leniently and without the locale: blanks,
// tabs and line feeds are skipped wherever they stand; an optional sign, digits
// with at most one "." and an optional exponent are read as far as they form a
// number. A text without a number gives 0. Overflow gives +-infinity.
double leadingNumber(std::string_view text);

// One part of a line of the working that differs from the line before.
struct Tratto {
    std::size_t inizio = 0;    // first byte in the line
    std::size_t lunghezza = 0; // bytes
    // The opening bracket of the group worked out here: '(', '[' or '{'; 0 outside every group.
    char parentesi = 0;
};

// One line of the working and the parts of it that are new.
struct Passaggio {
    std::string testo;
    std::vector<Tratto> tratti; // left to right; none on the first line
};

// The working of a shown exercise, a line a step as school teaches it; the first line is
// the exercise, the last its value. A text without a value gives risolvi's answer alone.
std::vector<std::string> passaggi(std::string_view esercizio);

// The same lines as passaggi, each with the parts that changed from the line before.
std::vector<Passaggio> passaggiDettaglio(std::string_view esercizio);

// The shown form made computable: "x" to "*", ":" to "/", "[" "{" to "(", "]" "}" to ")".
std::string formaCalcolabile(std::string_view mostrata);

} // namespace engine
