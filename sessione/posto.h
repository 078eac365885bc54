// Where la lavagna stands beside the game: on a side with room for its normal size, else in
// the largest room the screen leaves beside, below or above the game, never over it. The game
// itself is never moved. Places are in the desktop's pixels, each box a window's frame.
#pragma once

#include <optional>

namespace sessione {

// A box on the desktop: its top-left corner and its size; empty when either size is 0 or less.
struct Riquadro {
    int x = 0;
    int y = 0;
    int larghezza = 0;
    int altezza = 0;

    int destra() const { return x + larghezza; } // the first column past it
    int sotto() const { return y + altezza; }    // the first row past it
    bool vuoto() const { return larghezza <= 0 || altezza <= 0; }
    // True when the two boxes share a pixel.
    bool interseca(const Riquadro& altro) const;
    // True when `altro` lies wholly inside this box.
    bool contiene(const Riquadro& altro) const;
    bool operator==(const Riquadro&) const = default;
};

// The gap left between the game's frame and la lavagna's.
inline constexpr int kDistacco = 8;
// A room narrower or lower than this takes no board: la lavagna would be unreadable there.
inline constexpr int kSpazioMinimo = 120;

// Where la lavagna opens, and the room it may grow in.
struct PostoLavagna {
    Riquadro cornice; // its frame: where it opens, and its size
    Riquadro spazio;  // the room it may take as it writes more, never over the game
    // False only where no room beside the game is large enough (kSpazioMinimo): then it
    // opens at the screen's right edge, over as little of the game as it can.
    bool accanto = true;
};

// Where it stood last time: its frame's top-left corner, and the free room of the screen there.
struct PostoSalvato {
    int x = 0;
    int y = 0;
    Riquadro schermo;
};

// La lavagna's place, for a board whose frame takes `larghezza` x `altezza` at its normal size,
// beside the game's frame `gioco` on a screen whose free room is `schermo`:
// - where it stood last time (`salvato`), if all of it lies on that screen and not over the game;
// - else on the game's right where that side has room for its normal size, else on its left;
// - else in the room that keeps most of its size (the wider side, below or above the game),
//   taking what room there is: its writing is then made smaller to fit.
PostoLavagna postoLavagna(const Riquadro& gioco, const Riquadro& schermo, int larghezza,
                          int altezza, const std::optional<PostoSalvato>& salvato = {});

// The room around a frame `cornice` that stands beside the game (not over it) on a screen
// whose free room is `schermo`: the side, or the band below or above the game, that holds it.
// Nothing when it covers the game or leaves the screen.
std::optional<Riquadro> spazioAttorno(const Riquadro& cornice, const Riquadro& gioco,
                                      const Riquadro& schermo);

} // namespace sessione
