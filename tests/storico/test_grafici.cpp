// The rules of the progress charts: whole axes, boards, plausible dates.
#include "storico_test.h"

namespace {

using namespace storico_test;

// Counts on whole ticks only: a chart of 2 games reads 0, 1, 2.
TEST(Regole, CountAxesHaveWholeTicks) {
    using storico::Scala;
    const struct {
        double valore;
        int intervalli;
        Scala scala;
    } rows[] = {
        {0, 5, {1, 1}},    {1, 5, {1, 1}},     {2, 5, {2, 1}},      {5, 5, {5, 1}},
        {6, 5, {6, 2}},    {7, 5, {8, 2}},     {9.5, 5, {10, 2}},   {11, 5, {15, 5}},
        {45, 5, {50, 10}}, {99, 5, {100, 20}}, {101, 5, {150, 50}}, {3, 2, {4, 2}},
        {-4, 5, {1, 1}},   {2, 0, {2, 2}},
    };
    for (const auto& row : rows) {
        const Scala got = storico::scalaIntera(row.valore, row.intervalli);
        EXPECT_EQ(got, row.scala) << row.valore << " in " << row.intervalli;
        EXPECT_EQ(got.massimo % got.passo, 0);
        EXPECT_GE(got.massimo, row.valore);
    }
    EXPECT_EQ(storico::scalaIntera(2).tacche(), 3);
}

// A second axis beside the first: as many steps, each a whole number of minutes.
TEST(Regole, ASecondAxisHasAsManyWholeSteps) {
    using storico::Scala;
    EXPECT_EQ(storico::scalaAffiancata(45, 2), (Scala{60, 30}));
    EXPECT_EQ(storico::scalaAffiancata(45, 4), (Scala{60, 15}));
    EXPECT_EQ(storico::scalaAffiancata(3, 5), (Scala{5, 1}));
    EXPECT_EQ(storico::scalaAffiancata(0, 1), (Scala{1, 1}));
    EXPECT_EQ(storico::scalaAffiancata(61, 1), (Scala{120, 120}));
    EXPECT_EQ(storico::scalaAffiancata(400, 5), (Scala{600, 120}));
    EXPECT_EQ(storico::scalaAffiancata(400, 5).tacche(), 6);
}

// Games of different length and level are told apart: one series a board, as a share.
TEST(Regole, APlayersGamesAreGroupedByBoardAsShares) {
    EXPECT_DOUBLE_EQ(storico::quotaEsatte(3, 1), 75.0);
    EXPECT_DOUBLE_EQ(storico::quotaEsatte(0, 0), 0.0);
    std::vector<storico::PuntoAndamento> games;
    for (const auto& [durata, livello] :
         {std::pair{15, 3}, std::pair{5, 1}, std::pair{15, 3}, std::pair{15, 2}, std::pair{5, 1}})
        games.push_back({{static_cast<std::int64_t>(games.size()), ""}, 1, 1, durata, livello});
    const auto series = storico::perTabellone(games);
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[0].durataMinuti, 15);
    EXPECT_EQ(series[0].livello, 3);
    EXPECT_EQ(series[0].partite.size(), 2u);
    EXPECT_EQ(series[0].partite[1].fine.utc, 2);
    EXPECT_EQ(series[1].durataMinuti, 5);
    EXPECT_EQ(series[1].partite.size(), 2u);
    EXPECT_EQ(series[2].livello, 2);
    EXPECT_TRUE(storico::perTabellone({}).empty());
}

TEST(DatePlausibili, OnlyMomentsBetweenTheProgramsBirthAndTomorrow) {
    const std::int64_t now = 1'780'000'000;                    // 2026
    EXPECT_FALSE(storico::dataPlausibile(0, now));             // 1970: a flat clock battery
    EXPECT_FALSE(storico::dataPlausibile(1'600'000'000, now)); // 2020, before the program
    EXPECT_TRUE(storico::dataPlausibile(1'710'000'000, now));  // 2024
    EXPECT_TRUE(storico::dataPlausibile(now, now));
    EXPECT_TRUE(storico::dataPlausibile(now + 3600, now)); // another PC's clock a little ahead
    EXPECT_FALSE(storico::dataPlausibile(now + 40 * 86400, now));
    EXPECT_FALSE(storico::dataPlausibile(4'000'000'000, now)); // 2096
}

} // namespace
