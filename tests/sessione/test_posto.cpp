// Where la lavagna stands beside the game, as a rule without a display: on a side with room
// for its normal size, else in the largest room beside, below or above the game, never over
// it; where it stood last time when that still holds.
#include "sessione/posto.h"

#include <gtest/gtest.h>
#include <ostream>

namespace sessione {
void PrintTo(const Riquadro& r, std::ostream* out) {
    *out << r.larghezza << "x" << r.altezza << "+" << r.x << "+" << r.y;
}
} // namespace sessione

namespace {

using sessione::PostoLavagna;
using sessione::Riquadro;

// The game's frame, 650x525, in the middle of a screen of `w` x `h` as a window manager
// places it, and the screen's free room.
Riquadro gameOn(int w, int h) {
    return {(w - 650) / 2, (h - 525) / 2, 650, 525};
}

// The normal size of la lavagna's frame.
constexpr int kW = 656, kH = 490;

TEST(PostoLavagna, OnTheRightWhereThereIsRoomElseOnTheLeft) {
    const Riquadro screen{0, 0, 1920, 1080};
    const Riquadro left{10, 100, 650, 525};
    const PostoLavagna p = sessione::postoLavagna(left, screen, kW, kH);
    EXPECT_EQ(p.cornice, (Riquadro{10 + 650 + 8, 100, kW, kH}));
    EXPECT_EQ(p.spazio, (Riquadro{668, 0, 1920 - 668, 1080}));
    EXPECT_TRUE(p.accanto);

    const Riquadro right{1920 - 660, 100, 650, 525};
    const PostoLavagna q = sessione::postoLavagna(right, screen, kW, kH);
    EXPECT_EQ(q.cornice, (Riquadro{1920 - 660 - 8 - kW, 100, kW, kH}));
    EXPECT_FALSE(q.cornice.interseca(right));
}

// Screens from 1024x600 up, the game in the middle: neither side has room for its normal
// size, so it takes the room there is on the wider side (below where that keeps more), all
// of it on the screen, never over the game; the game's frame is only read.
TEST(PostoLavagna, WhereNoSideHasRoomItTakesTheRoomThereIsNeverOverTheGame) {
    const struct {
        int w, h;
    } screens[] = {{1024, 600}, {1280, 720}, {1280, 800}, {960, 540}, {1366, 768}, {1024, 768}};
    for (const auto& s : screens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const Riquadro screen{0, 0, s.w, s.h - 30}; // a panel below
        const Riquadro game = gameOn(s.w, s.h - 30);
        const PostoLavagna p = sessione::postoLavagna(game, screen, kW, kH);
        EXPECT_TRUE(p.accanto);
        EXPECT_FALSE(p.cornice.interseca(game));
        EXPECT_FALSE(p.spazio.interseca(game));
        EXPECT_TRUE(screen.contiene(p.cornice));
        EXPECT_TRUE(p.spazio.contiene(p.cornice));
        EXPECT_GE(p.cornice.larghezza, sessione::kSpazioMinimo);
        EXPECT_GE(p.cornice.altezza, sessione::kSpazioMinimo);
        EXPECT_LE(p.cornice.larghezza, kW);
        EXPECT_LE(p.cornice.altezza, kH);
    }
    // 1280x800: the right side, 307 pixels wide, as high as it would be.
    const Riquadro game = gameOn(1280, 800);
    const PostoLavagna p = sessione::postoLavagna(game, {0, 0, 1280, 800}, kW, kH);
    EXPECT_EQ(p.cornice, (Riquadro{game.destra() + 8, game.y, 1280 - game.destra() - 8, kH}));
}

// A game at the top of a tall screen: the band below it keeps more of the board than a side.
TEST(PostoLavagna, BelowTheGameWhereThatKeepsMore) {
    const Riquadro screen{0, 0, 1024, 1200};
    const Riquadro game{180, 0, 650, 525};
    const PostoLavagna p = sessione::postoLavagna(game, screen, kW, kH);
    EXPECT_EQ(p.spazio, (Riquadro{0, 533, 1024, 1200 - 533}));
    EXPECT_EQ(p.cornice, (Riquadro{180, 533, kW, kH}));
}

// Where it stood last time, when that is on a screen and beside the game; the room it may grow
// in is the side that holds it.
TEST(PostoLavagna, WhereItStoodLastTimeWhenThatStillHolds) {
    const Riquadro screen{0, 0, 1920, 1080};
    const Riquadro game{100, 100, 650, 525};
    const sessione::PostoSalvato below{200, 700, screen};
    const PostoLavagna p = sessione::postoLavagna(game, screen, kW, 300, below);
    EXPECT_EQ(p.cornice, (Riquadro{200, 700, kW, 300}));
    EXPECT_EQ(p.spazio, (Riquadro{0, 625, 1920, 1080 - 625}));

    // Over the game, or off the screen: placed anew.
    for (const sessione::PostoSalvato bad :
         {sessione::PostoSalvato{300, 300, screen}, sessione::PostoSalvato{1800, 100, screen},
          sessione::PostoSalvato{800, -50, screen}}) {
        const PostoLavagna q = sessione::postoLavagna(game, screen, kW, kH, bad);
        EXPECT_EQ(q.cornice, (Riquadro{758, 100, kW, kH}));
    }
    // On another screen, wholly: kept there.
    const Riquadro second{1920, 0, 1280, 1024};
    const PostoLavagna r =
        sessione::postoLavagna(game, screen, kW, kH, sessione::PostoSalvato{2000, 50, second});
    EXPECT_EQ(r.cornice, (Riquadro{2000, 50, kW, kH}));
}

// A game as large as the screen leaves no room: at the screen's right edge, said so.
TEST(PostoLavagna, AGameAsLargeAsTheScreenLeavesNoRoom) {
    const Riquadro screen{0, 0, 800, 600};
    const PostoLavagna p = sessione::postoLavagna({0, 0, 800, 600}, screen, kW, kH);
    EXPECT_FALSE(p.accanto);
    EXPECT_TRUE(screen.contiene(p.cornice));
    EXPECT_EQ(p.cornice.destra(), 800);
}

TEST(PostoLavagna, TheRoomAroundAFrameBesideTheGame) {
    const Riquadro screen{0, 0, 1280, 720};
    const Riquadro game{315, 97, 650, 525};
    EXPECT_EQ(sessione::spazioAttorno({973, 97, 300, 500}, game, screen),
              (Riquadro{965, 0, 1280 - 965, 720}));
    EXPECT_EQ(sessione::spazioAttorno({0, 0, 300, 90}, game, screen), (Riquadro{0, 0, 315, 720}));
    EXPECT_FALSE(sessione::spazioAttorno({900, 97, 300, 500}, game, screen)) << "over the game";
    EXPECT_FALSE(sessione::spazioAttorno({1200, 97, 300, 500}, game, screen)) << "off the screen";
}

} // namespace
