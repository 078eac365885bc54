// The expression engine: evaluates the exercise texts of the game.
//
// Texts are UTF-8. Values are written and read with "." as the decimal point,
// whatever the process locale. Malformed text is never an error of the call:
// the engine returns one of its fixed Italian messages in place of the value.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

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

} // namespace engine
