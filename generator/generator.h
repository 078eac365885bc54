// The exercise generator: draws a random exercise, writes it in the form the
// engine computes (`TxtExpr`) and derives, stage by stage, the form the player
// sees (`Label2`): school signs first, then square and curly brackets.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace generator {

// The game's pseudo-random source. The game reseeds it at start-up and before
// every exercise, and draws the verdict sound from it too.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // One uniform fraction r, 0 <= r < 1, per draw.
    virtual float next() = 0;
    // Mixes the time of day into the state; never restarts a fixed sequence.
    virtual void reseed(int secondsSinceMidnight) = 0;
};

// xoshiro128+ with splitmix64 seeding: small, fast and uniform enough for drills.
class UniformRandom final : public RandomSource {
  public:
    // Starts from a state expanded from `seed` by splitmix64.
    explicit UniformRandom(std::uint64_t seed);
    // The top 24 bits of the next output as a float in [0, 1); never 1.
    float next() override;
    // Hashes the current state together with the time into a new state, so two
    // reseeds with the same time still lead on to different sequences.
    void reseed(int secondsSinceMidnight) override;

  private:
    std::array<std::uint32_t, 4> s_{};
};

// A draw from 1 to n (n >= 1): the whole part of r * n, plus 1; r < 1 never gives n + 1.
int drawFrom1To(RandomSource& random, int n);

// The largest number the game draws to add, take away or multiply (N1, N2, N5 and N6 lie
// between 1 and it).
inline constexpr int kNumeroMassimo = 10;
// The largest quotient of a division the game writes with its dividend (variants 5 and 6: a
// dividend is a divisor times 1 to it).
inline constexpr int kQuozienteMassimo = 3;

// The working values of one generation: operands, signs, variant and template.
struct Draws {
    int N1 = 0, N2 = 0, N3 = 0, N4 = 0, N5 = 0, N6 = 0, N7 = 0, N8 = 0, N9 = 0;
    // op1 to op6, each one of '+', '-', '*', '/'.
    std::array<char, 6> op{'+', '+', '*', '+', '+', '-'};
    int variante = 0;
    // The factor of variants 5, 6, 8 and 9; 0 for the variants that draw none.
    int k = 0;
    int modello = 0;
};

// How hard the exercises of a game are. A level keeps some of the sign variants
// and some of the templates; the operands are drawn as always.
//
// - Primo: only the flat template (`modello` 1), whose two pairs are round
//   brackets, and only variants 1, 3, 4, 5, 6 and 10. They leave out every
//   product of two numbers both above 5 (variant 2: N1 x N2, 7: N5 x N6,
//   8: N2 x N3 x N4, 9: N4 x (N5 + N6)): every product has a factor of at
//   most 3, every quotient is at most 3, and every value lies between 3 and 79.
// - Secondo: the flat and the two-level template (`modello` 1, 3, 4, 5), so
//   round and square brackets but never curly ones; all ten variants.
// - Terzo: every variant and every template, the game as it always was.
enum class Livello { Primo = 1, Secondo = 2, Terzo = 3 };

// The variants (1 to 10) and the values of `modello` (1 to 5) that a level keeps, ascending.
struct Filtro {
    std::span<const int> varianti;
    std::span<const int> modelli;
};

// The filter of a level; a value outside the enumeration gets Terzo's.
Filtro filtro(Livello livello);

// One of `choices` (not empty), by one draw from 1 to its size. With the
// choices 1 to n it is the plain draw from 1 to n.
int drawAmong(RandomSource& random, std::span<const int> choices);

// Draws the operands, the sign variant (with its factor) and `modello`, in the
// game's order, and applies the variant; N9 is N1 + 1 as the variant left N1.
// The variant and `modello` are drawn among those the level keeps, each fitting
// choice equally likely; Terzo keeps all, so it draws exactly as it always did.
Draws drawExercise(RandomSource& random, Livello livello = Livello::Terzo);

// The evaluated text of the template that `modello` selects: digits, + - * / ( ) only.
std::string evaluatedText(const Draws& draws);

// `TxtExpr` with every "*" written "x": the text of `txtfinal`.
std::string multiplicationSigns(std::string_view TxtExpr);

// `txtfinal` with every "/" written ":": the text of `Txtfinale`.
std::string divisionSigns(std::string_view txtfinal);

// Counts "(" from the start, replacing the one that makes the counter 1 by `open`; then,
// counting on without a reset, replaces the ")" that makes it T by `close`. It does not
// parse the nesting: the thresholds fit the game's templates only.
std::string replaceBrackets(std::string_view text, char open, char close, int T);

// The curly step: the text of `txtfinale2` after it (curly pair for `modello` 2,
// else a copy of `Txtfinale`).
std::string curlyStep(std::string_view Txtfinale, int modello);

// The square step: the text of `txtfinale2`, and so of `Label2`, after it
// (square pair for `modello` 2 to 5, else a copy of `Txtfinale`).
std::string squareStep(std::string_view txtfinale2, std::string_view Txtfinale, int modello);

// One exercise and every stage of its display.
struct Exercise {
    std::string TxtExpr;    // evaluated text, for the engine
    std::string txtfinal;   // "*" shown as "x"
    std::string Txtfinale;  // "/" shown as ":" too
    std::string txtfinale2; // after both bracket steps
    std::string Label2;     // the text shown to the player
    int modello = 0;        // template, 1 to 5
};

// Runs the display stages on an evaluated text: signs, curly step, square step.
Exercise displayStages(std::string TxtExpr, int modello);

// The exercise that `draws` write: their evaluated text through every display stage.
Exercise exerciseOf(const Draws& draws);

// The whole exercise chain short of the background and the finish: reseeds the
// source from the time, draws for the level, writes `TxtExpr` and runs the display stages.
Exercise makeExercise(RandomSource& random, int secondsSinceMidnight,
                      Livello livello = Livello::Terzo);

} // namespace generator
