// The rules of the history's rows: the kinds of an exercise, a game's id.
#include "storico_test.h"

namespace {

using namespace storico_test;

TEST(Regole, ExercisesAreClassifiedByWhatTheShownTextHolds) {
    // Builds the expected mask: each kind sets the bit at its enum value, the layout tipiEsercizio
    // returns.
    const auto bits = [](std::initializer_list<TipoEsercizio> tipi) {
        unsigned b = 0;
        for (TipoEsercizio t : tipi)
            b |= 1u << static_cast<unsigned>(t);
        return b;
    };
    EXPECT_EQ(storico::tipiEsercizio("7x{[4+3x2+(6+5)+(8-4)]+8}"),
              bits({TipoEsercizio::Tonde, TipoEsercizio::Quadre, TipoEsercizio::Graffe,
                    TipoEsercizio::Per}));
    // Both signs are present here, ':' as Diviso and 'x' as Per, while the outer '+' and '-' set
    // no bit.
    EXPECT_EQ(storico::tipiEsercizio("7+[6:3x2+(9-5)+(8-4)]"),
              bits({TipoEsercizio::Tonde, TipoEsercizio::Quadre, TipoEsercizio::Per,
                    TipoEsercizio::Diviso}));
    // Plus and minus have no kind of their own, so round brackets are the only bit set.
    EXPECT_EQ(storico::tipiEsercizio("1+2+3-4+(5-2)+(7-1)"), bits({TipoEsercizio::Tonde}));
    // An empty exercise has no kind at all.
    EXPECT_EQ(storico::tipiEsercizio(""), 0u);
}

TEST(Regole, AGameIdIsARandomUuidOfVersion4) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string id = storico::nuovoId();
        EXPECT_TRUE(looksLikeUuidV4(id)) << id;
        seen.insert(id);
    }
    // The set keeps only distinct ids, so a size of 2000 means no id was made twice.
    EXPECT_EQ(seen.size(), 2000u);
}

// The lines of working as one text of the file and back, as the child wrote them.
TEST(Regole, TheLinesOfWorkingAreOneTextAndComeBackWhole) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"224"},
        {"8x[9+3x2+10+3]", "= 8x28", "224"},
        {" 9 - 5 ", "=4"},
    };
    for (const auto& righe : cases) {
        // Lines are joined with '\n' between them: n lines give n-1 newlines and an empty list
        // gives none. Blanks and a leading "=" survive the round trip unchanged.
        const std::string testo = storico::righeUnite(righe);
        EXPECT_EQ(std::count(testo.begin(), testo.end(), '\n'),
                  righe.empty() ? 0 : static_cast<long>(righe.size()) - 1);
        EXPECT_EQ(storico::righeDivise(testo), righe) << testo;
    }
}

} // namespace
