// The rules of the history's rows: the kinds of an exercise, a game's id.
#include "storico_test.h"

namespace {

using namespace storico_test;

TEST(Regole, ExercisesAreClassifiedByWhatTheShownTextHolds) {
    const auto bits = [](std::initializer_list<TipoEsercizio> tipi) {
        unsigned b = 0;
        for (TipoEsercizio t : tipi)
            b |= 1u << static_cast<unsigned>(t);
        return b;
    };
    EXPECT_EQ(storico::tipiEsercizio("7x{[4+3x2+(6+5)+(8-4)]+8}"),
              bits({TipoEsercizio::Tonde, TipoEsercizio::Quadre, TipoEsercizio::Graffe,
                    TipoEsercizio::Per}));
    EXPECT_EQ(storico::tipiEsercizio("7+[6:3x2+(9-5)+(8-4)]"),
              bits({TipoEsercizio::Tonde, TipoEsercizio::Quadre, TipoEsercizio::Per,
                    TipoEsercizio::Diviso}));
    EXPECT_EQ(storico::tipiEsercizio("1+2+3-4+(5-2)+(7-1)"), bits({TipoEsercizio::Tonde}));
    EXPECT_EQ(storico::tipiEsercizio(""), 0u);
}

TEST(Regole, AGameIdIsARandomUuidOfVersion4) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string id = storico::nuovoId();
        EXPECT_TRUE(looksLikeUuidV4(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 2000u);
}

} // namespace
