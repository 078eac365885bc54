// The exercises a game draws: the same sequence as ever from the same seed.
#include "sessione/sessione.h"
#include "support/tempfolder.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace {

using generator::Livello;
using sessione::Orologio;

game::Impostazioni al(Livello livello) {
    game::Impostazioni impostazioni;
    impostazioni.livello = livello;
    return impostazioni;
}

// The first twenty exercises of a game from seed 20240917, the clock at 10:00:00 and seven
// seconds more for each exercise, the answers "7" and "0" in turn, and the draw that comes
// next. Written down from the game as it drew before there was any other way of drawing: a
// game of the ordinary kind must go on drawing exactly these.
struct Sequenza {
    Livello livello;
    float dopo; // the next draw of the source after the twentieth answer
    std::array<const char*, 20> esercizi;
};

const Sequenza kSequenze[] = {
    {Livello::Primo,
     0x1.7be05p-1f,
     {"8+4+2x3+(9+8)+(4-2)",  "10+6:3x4+(7-4)+(5-2)", "3+3:3x3+(6-3)+(9-5)",
      "8+3+1x3+(2:1)+(4-4)",  "2+1+1x5+(1:1)+(3-1)",  "5+6:2x4+(5-2)+(1-1)",
      "7+4+1+3+(8+2)+(6-3)",  "6+5+1x3+(3+3)+(4+2)",  "10+5+2x5+(3+8)+(7-4)",
      "7+10+1+3+(5+3)+(4-4)", "6+8+2x5+(8+5)+(4+2)",  "2+9:3x1+(11-5)+(3-3)",
      "2+6+1x4+(1+9)+(7+3)",  "9+3:1x1+(12-9)+(2-2)", "9+7+3x2+(6+5)+(5-3)",
      "2+3+3x2+(8:8)+(5-4)",  "3+8+2x1+(24:8)+(2-1)", "4+7+2x3+(6+10)+(6+4)",
      "9+3+2+1+(9+8)+(8-5)",  "7+1+1x2+(1+10)+(4+4)"}},
    {Livello::Secondo,
     0x1.748858p-1f,
     {"8x[4+2x3+(9+8)+(4-2)]",   "10+[3x3+4+(2+4)+(5-2)]",  "3+[4-3+3x(3+3)+(9-5)]",
      "8+2:1x3+(4-1)+(4-4)",     "2+[1:1x5+(2-1)+(3-1)]",   "5+[3+2x4+(4x2)+(1-1)]",
      "10+[3+1x2+(7x10)+(5-4)]", "9x[7+3x2+(3+7)+(1-1)]",   "10+[7x3+3+(8+7)+(7-3)]",
      "7+5+3x2+(9+1)+(6-3)",     "1+[2:2x2+(8-3)+(4-4)]",   "10+[4-3+4x(2+10)+(4-3)]",
      "2+1+2x1+(5+1)+(6-4)",     "7+[7+3x1+(5x8)+(3-1)]",   "5+[4-1+1x(1+1)+(4-1)]",
      "9+[3-1+2x(8+7)+(8-5)]",   "14+[10+2x4+(7+8)+(2-2)]", "10x[1+2x1+(3+10)+(3-1)]",
      "2+[4x2+4+(1+7)+(6-3)]",   "7+[2:2x3+(14-4)+(6-4)]"}},
    {Livello::Terzo,
     0x1.748858p-1f,
     {"8x{[4+2x3+(9+8)+(4-2)]+9}", "10+[3x3+4+(2+4)+(5-2)]",       "3+[4-3+3x(3+3)+(9-5)]",
      "8+2:1x3+(4-1)+(4-4)",       "2+[1:1x5+(2-1)+(3-1)]",        "5+[3+2x4+(4x2)+(1-1)]",
      "10+[3+1x2+(7x10)+(5-4)]",   "9x{[7+3x2+(3+7)+(1-1)]+10}",   "10+[7x3+3+(8+7)+(7-3)]",
      "7+5+3x2+(9+1)+(6-3)",       "1+[2:2x2+(8-3)+(4-4)]",        "10+[4-3+4x(2+10)+(4-3)]",
      "2+1+2x1+(5+1)+(6-4)",       "7+[7+3x1+(5x8)+(3-1)]",        "5+[4-1+1x(1+1)+(4-1)]",
      "9+[3-1+2x(8+7)+(8-5)]",     "14+{[10+2x4+(7+8)+(2-2)]+15}", "10x[1+2x1+(3+10)+(3-1)]",
      "2+[4x2+4+(1+7)+(6-3)]",     "7+[2:2x3+(14-4)+(6-4)]"}},
};

class Sequenze : public support::TempFolderTest, public ::testing::WithParamInterface<Sequenza> {};

TEST_P(Sequenze, AGameDrawsTheSameExercisesAsEver) {
    const Sequenza& atteso = GetParam();
    sessione::Sessione s;
    Orologio::time_point t{};
    s.inizia({folder().string(), {}}, al(atteso.livello), "Ada", t);
    generator::UniformRandom random(20240917);
    for (int i = 0; i < 20; ++i) {
        s.nuovoCalcolo(random, 36000 + 7 * i, t);
        EXPECT_EQ(s.partita().Label2(), atteso.esercizi[static_cast<std::size_t>(i)])
            << "exercise " << i + 1;
        s.giudica(i % 2 ? "0" : "7", random, t);
    }
    EXPECT_EQ(random.next(), atteso.dopo) << "a different number of draws was taken";
}

INSTANTIATE_TEST_SUITE_P(Sessione, Sequenze, ::testing::ValuesIn(kSequenze),
                         [](const ::testing::TestParamInfo<Sequenza>& info) {
                             return "Livello" +
                                    std::to_string(static_cast<int>(info.param.livello));
                         });

} // namespace
