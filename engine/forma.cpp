/*
 * Splits a shown exercise into typed pieces in one left-to-right pass; each piece is a view into
 * `mostrata`, which must outlive the returned vector.
 */
#include "engine/forma.h"

namespace engine {

std::vector<PezzoMostrato> pezziMostrati(std::string_view mostrata) {
    using Tipo = PezzoMostrato::Tipo;
    std::vector<PezzoMostrato> out;
    for (std::size_t i = 0; i < mostrata.size();) {
        const char c = mostrata[i];
        if (cifra(c) || c == '.') {
            // Any run of digits and points is one Numero piece, so "1.2.3" and "." each form a
            // single piece.
            std::size_t fine = i + 1;
            while (fine < mostrata.size() && (cifra(mostrata[fine]) || mostrata[fine] == '.'))
                ++fine;
            out.push_back({Tipo::Numero, mostrata.substr(i, fine - i)});
            i = fine;
            continue;
        }
        // Each byte of a multi-byte UTF-8 character fails every test and becomes its own Altro
        // piece.
        const Tipo tipo = segno(c)    ? Tipo::Segno
                          : apre(c)   ? Tipo::Apre
                          : chiude(c) ? Tipo::Chiude
                          : c == ' '  ? Tipo::Spazio
                                      : Tipo::Altro;
        out.push_back({tipo, mostrata.substr(i, 1)});
        ++i;
    }
    return out;
}

} // namespace engine
