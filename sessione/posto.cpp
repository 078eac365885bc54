#include "sessione/posto.h"

#include <algorithm>
#include <array>

namespace sessione {

bool Riquadro::interseca(const Riquadro& altro) const {
    return !vuoto() && !altro.vuoto() && x < altro.destra() && altro.x < destra() &&
           y < altro.sotto() && altro.y < sotto();
}

bool Riquadro::contiene(const Riquadro& altro) const {
    return x <= altro.x && y <= altro.y && altro.destra() <= destra() && altro.sotto() <= sotto();
}

namespace {

// The boxes of the screen beside the game, each `distacco` away from it: right, left, below,
// above, in the order they are preferred.
enum Lato { Destra, Sinistra, Sotto, Sopra };

Riquadro banda(Lato lato, const Riquadro& gioco, const Riquadro& schermo, int distacco) {
    Riquadro r = schermo;
    switch (lato) {
    case Destra:
        r.x = std::max(schermo.x, gioco.destra() + distacco);
        r.larghezza = schermo.destra() - r.x;
        break;
    case Sinistra:
        r.larghezza = std::min(schermo.destra(), gioco.x - distacco) - schermo.x;
        break;
    case Sotto:
        r.y = std::max(schermo.y, gioco.sotto() + distacco);
        r.altezza = schermo.sotto() - r.y;
        break;
    case Sopra:
        r.altezza = std::min(schermo.sotto(), gioco.y - distacco) - schermo.y;
        break;
    }
    r.larghezza = std::max(0, r.larghezza);
    r.altezza = std::max(0, r.altezza);
    return r;
}

int tra(int value, int low, int high) {
    return std::clamp(value, low, std::max(low, high));
}

// A frame of `larghezza` x `altezza` (at most the band's) in `band`, against the game: on a
// side level with the game's top, below or above it level with its left edge.
Riquadro dentro(Lato lato, const Riquadro& band, const Riquadro& gioco, int larghezza,
                int altezza) {
    Riquadro r{0, 0, std::min(larghezza, band.larghezza), std::min(altezza, band.altezza)};
    switch (lato) {
    case Destra:
    case Sinistra:
        r.x = lato == Destra ? band.x : band.destra() - r.larghezza;
        r.y = tra(gioco.y, band.y, band.sotto() - r.altezza);
        break;
    case Sotto:
    case Sopra:
        r.x = tra(gioco.x, band.x, band.destra() - r.larghezza);
        r.y = lato == Sotto ? band.y : band.sotto() - r.altezza;
        break;
    }
    return r;
}

} // namespace

std::optional<Riquadro> spazioAttorno(const Riquadro& cornice, const Riquadro& gioco,
                                      const Riquadro& schermo) {
    if (!schermo.contiene(cornice) || cornice.interseca(gioco))
        return std::nullopt;
    // Apart from the game, it lies wholly on one side of it, or below or above it.
    for (const Lato lato : {Destra, Sinistra, Sotto, Sopra}) {
        const Riquadro band = banda(lato, gioco, schermo, 0);
        if (band.contiene(cornice))
            return band;
    }
    return std::nullopt;
}

PostoLavagna postoLavagna(const Riquadro& gioco, const Riquadro& schermo, int larghezza,
                          int altezza, const std::optional<PostoSalvato>& salvato) {
    if (salvato) {
        const Riquadro there{salvato->x, salvato->y, larghezza, altezza};
        if (const auto room = spazioAttorno(there, gioco, salvato->schermo))
            return {there, *room};
    }
    if (schermo.vuoto())
        return {{gioco.destra() + kDistacco, gioco.y, larghezza, altezza}, {}};

    // A side with room for all of it.
    for (const Lato lato : {Destra, Sinistra}) {
        const Riquadro band = banda(lato, gioco, schermo, kDistacco);
        if (band.larghezza >= larghezza && band.altezza >= altezza)
            return {dentro(lato, band, gioco, larghezza, altezza), band};
    }
    // The room that keeps most of its size, by the share of its width or height it can keep;
    // the first in the order of preference on a tie.
    const std::array<Lato, 4> lati{Destra, Sinistra, Sotto, Sopra};
    Lato best = Destra;
    double bestShare = -1.0;
    for (const Lato lato : lati) {
        const Riquadro band = banda(lato, gioco, schermo, kDistacco);
        if (band.larghezza < kSpazioMinimo || band.altezza < kSpazioMinimo)
            continue;
        const double share =
            std::min({1.0, static_cast<double>(band.larghezza) / std::max(1, larghezza),
                      static_cast<double>(band.altezza) / std::max(1, altezza)});
        if (share > bestShare) {
            bestShare = share;
            best = lato;
        }
    }
    if (bestShare > 0.0) {
        const Riquadro band = banda(best, gioco, schermo, kDistacco);
        return {dentro(best, band, gioco, larghezza, altezza), band};
    }
    // No room beside the game at all (a game as large as the screen): at the screen's right
    // edge, all of it on the screen, over as little of the game as it can.
    Riquadro r{0, 0, std::min(larghezza, schermo.larghezza), std::min(altezza, schermo.altezza)};
    r.x = schermo.destra() - r.larghezza;
    r.y = tra(gioco.y, schermo.y, schermo.sotto() - r.altezza);
    return {r, schermo, false};
}

} // namespace sessione
