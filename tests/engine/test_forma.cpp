#include "engine/forma.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Tipo = engine::PezzoMostrato::Tipo;

// The pieces as one text: N for a number, S a sign, A and C an opening and a closing bracket,
// _ a blank, ? anything else, each with its text.
std::string letti(std::string_view mostrata) {
    std::string out;
    for (const engine::PezzoMostrato& p : engine::pezziMostrati(mostrata)) {
        static constexpr char kLettere[] = {'N', 'S', 'A', 'C', '_', '?'};
        out += kLettere[static_cast<int>(p.tipo)];
        out += std::string(p.testo) + ' ';
    }
    return out;
}

TEST(Forma, TheShownFormIsReadAsNumbersSignsAndBracketsWithTheirShape) {
    const struct {
        const char* mostrata;
        const char* pezzi;
    } rows[] = {
        {"8x[9+3x2]", "N8 Sx A[ N9 S+ N3 Sx N2 C] "},
        {"{(10):5}-1", "A{ A( N10 C) S: N5 C} S- N1 "},
        {"3.5 * 2/4", "N3.5 _  S* _  N2 S/ N4 "},
        {"-7", "S- N7 "},
        {"2a", "N2 ?a "},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(letti(row.mostrata), row.pezzi) << row.mostrata;
}

} // namespace
