/*
 * Tests the game's settings: the defaults, what counts as a standard game, the fallback of values
 * outside their sets, the reading of each setting from its exact text in a settings file and the
 * writing back, and the way values a school fixes combine with the user's own. Text passes through
 * durataDaTesto, livelloDaTesto and sceltaDaTesto into daTesti, and inTesti is checked as its
 * inverse over every valid combination. fissateDaTesti reads the fixed values. conFissate lays
 * them over the user's settings for play, and daConservare decides what the user's file keeps
 * after the dialog.
 */
#include "game/impostazioni.h"
#include "game/partita.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using game::Impostazioni;
using game::Partita;
using generator::Livello;

// The defaults are 15 minutes at Terzo with sounds on and the other switches off, and a
// default-built Partita takes exactly these.
TEST(GameSettings, DefaultsAreTheStandardGame) {
    const Impostazioni predefinite;
    EXPECT_EQ(predefinite.durata, 15);
    EXPECT_EQ(predefinite.livello, Livello::Terzo);
    EXPECT_TRUE(predefinite.suoni);
    EXPECT_FALSE(predefinite.lavagnaDopoErrore);
    EXPECT_FALSE(predefinite.mirato);
    EXPECT_TRUE(game::partitaStandard(predefinite));
    EXPECT_TRUE(Partita{}.standard());
    EXPECT_EQ(Partita{}.impostazioni(), predefinite);
}

// Only the length and the level make a game non-standard.
TEST(GameSettings, StandardGameIsFifteenMinutesAtLevelTerzo) {
    struct Row {
        const char* name;
        Impostazioni impostazioni;
        bool standard;
    };
    // The fields run durata, livello, suoni, lavagnaDopoErrore, mirato. The switches never change
    // standardness; any length other than 15 or any level other than Terzo does.
    const Row rows[] = {
        {"defaults", {}, true},
        {"no sounds", {15, Livello::Terzo, false, false}, true},
        {"lavagna", {15, Livello::Terzo, true, true}, true},
        {"targeted training", {15, Livello::Terzo, true, false, true}, true},
        {"five minutes", {5, Livello::Terzo, true, false}, false},
        {"thirty minutes", {30, Livello::Terzo, true, false}, false},
        {"Primo", {15, Livello::Primo, true, false}, false},
        {"Secondo", {15, Livello::Secondo, true, false}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(game::partitaStandard(row.impostazioni), row.standard);
        EXPECT_EQ(Partita(row.impostazioni).standard(), row.standard);
    }
}

TEST(GameSettings, ValuesOutsideTheirSetFallBackToTheDefaults) {
    // Every length in kDurate, and kSenzaLimite, is kept as it is, with the other fields
    // untouched; any other length becomes 15.
    for (const int durata : game::kDurate)
        EXPECT_EQ(game::valide({durata, Livello::Primo, false, true}),
                  (Impostazioni{durata, Livello::Primo, false, true}));
    EXPECT_EQ(game::valide({game::kSenzaLimite, Livello::Primo, false, true}),
              (Impostazioni{game::kSenzaLimite, Livello::Primo, false, true}));
    for (const int durata : {-15, -1, 1, 4, 6, 14, 16, 25, 31, 60, 32767}) {
        SCOPED_TRACE(durata);
        EXPECT_EQ(game::valide({durata, Livello::Secondo, false, true}),
                  (Impostazioni{15, Livello::Secondo, false, true}));
    }
    // Level numbers outside 1 to 3 become Terzo, and numeroDelLivello reports such a level as 3.
    for (const int numero : {-1, 0, 4, 255}) {
        SCOPED_TRACE(numero);
        const Impostazioni strane{10, static_cast<Livello>(numero), true, false};
        EXPECT_EQ(game::valide(strane).livello, Livello::Terzo);
        EXPECT_EQ(game::numeroDelLivello(strane.livello), 3);
        // A game made with them plays at the default and knows it.
        EXPECT_EQ(Partita(strane).impostazioni().livello, Livello::Terzo);
        EXPECT_FALSE(Partita(strane).standard()) << "ten minutes is not standard";
    }
    // A length of 7 falls back to 15, and since the level is Terzo the game is standard.
    EXPECT_EQ(Partita(Impostazioni{7, Livello::Terzo, true, false}).impostazioni().durata, 15);
    EXPECT_TRUE(Partita(Impostazioni{7, Livello::Terzo, true, false}).standard());
}

// The texts of a settings file, as written by hand or by another program.
TEST(GameSettings, TextsAreReadOnlyInTheirExactForm) {
    struct Row {
        const char* text;
        std::optional<int> durata;
        std::optional<int> livello;
        std::optional<bool> scelta;
    };
    // Only exact forms read. "0" is kSenzaLimite as a length and false as a switch; "1" is level 1
    // and true. Leading zeros, signs, blanks, decimals, exponents, capitals, words and a number
    // too long to fit are all refused, without wrapping.
    const Row rows[] = {
        {"5", 5, std::nullopt, std::nullopt},
        {"10", 10, std::nullopt, std::nullopt},
        {"15", 15, std::nullopt, std::nullopt},
        {"20", 20, std::nullopt, std::nullopt},
        {"30", 30, std::nullopt, std::nullopt},
        {"1", std::nullopt, 1, true},
        {"2", std::nullopt, 2, std::nullopt},
        {"3", std::nullopt, 3, std::nullopt},
        {"0", game::kSenzaLimite, std::nullopt, false},
        {"00", std::nullopt, std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt, true},
        {"false", std::nullopt, std::nullopt, false},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"4", std::nullopt, std::nullopt, std::nullopt},
        {"25", std::nullopt, std::nullopt, std::nullopt},
        {"015", std::nullopt, std::nullopt, std::nullopt},
        {"05", std::nullopt, std::nullopt, std::nullopt},
        {"03", std::nullopt, std::nullopt, std::nullopt},
        {"+15", std::nullopt, std::nullopt, std::nullopt},
        {"-5", std::nullopt, std::nullopt, std::nullopt},
        {" 15", std::nullopt, std::nullopt, std::nullopt},
        {"15 ", std::nullopt, std::nullopt, std::nullopt},
        {"15.0", std::nullopt, std::nullopt, std::nullopt},
        {"1e1", std::nullopt, std::nullopt, std::nullopt},
        {"15minuti", std::nullopt, std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt, std::nullopt},
        {"Terzo", std::nullopt, std::nullopt, std::nullopt},
        {"TRUE", std::nullopt, std::nullopt, std::nullopt},
        {"yes", std::nullopt, std::nullopt, std::nullopt},
        {"@Invalid()", std::nullopt, std::nullopt, std::nullopt},
        {"quindici", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("\"") + row.text + "\"");
        EXPECT_EQ(game::durataDaTesto(row.text), row.durata);
        const auto livello = game::livelloDaTesto(row.text);
        EXPECT_EQ(livello ? std::optional<int>(game::numeroDelLivello(*livello)) : std::nullopt,
                  row.livello);
        EXPECT_EQ(game::sceltaDaTesto(row.text), row.scelta);
    }
    // A text with a zero byte inside is foreign too, not "5" followed by rubbish.
    EXPECT_EQ(game::durataDaTesto(std::string_view("5\0", 2)), std::nullopt);
}

TEST(GameSettings, FileTextsGiveSettingsAndEachBadOneItsDefault) {
    using T = game::TestiImpostazioni;
    struct Row {
        const char* name;
        T testi;
        Impostazioni expected;
    };
    // The five fields are optional texts, in the order of Impostazioni. A missing or refused field
    // takes its own default and the others are kept. In the switches row, "spento" leaves sounds
    // on, while "" and "acceso" leave lavagna and mirato off.
    const Row rows[] = {
        {"empty file", {}, {}},
        {"all set", {"5", "1", "false", "true", "true"}, {5, Livello::Primo, false, true, true}},
        {"only the length",
         {"30", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         {30, Livello::Terzo, true, false, false}},
        {"only the targeted training",
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "1"},
         {15, Livello::Terzo, true, false, true}},
        {"bad length, rest kept",
         {"17", "2", "false", "true", "0"},
         {15, Livello::Secondo, false, true, false}},
        {"bad level, rest kept",
         {"10", "Primo", "0", "1", "true"},
         {10, Livello::Terzo, false, true, true}},
        {"bad switches", {"20", "1", "spento", "", "acceso"}, {20, Livello::Primo, true, false}},
        {"everything foreign", {"x", "9", "maybe", "-1", "sì"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(game::daTesti(row.testi), row.expected);
    }
}

TEST(GameSettings, WrittenTextsReadBackAsTheSameSettings) {
    // Every length, level and switch combination must survive inTesti followed by daTesti
    // unchanged.
    for (const int durata : game::kDurate)
        for (const int numero : {1, 2, 3})
            for (const bool suoni : {false, true})
                for (const bool lavagna : {false, true})
                    for (const bool mirato : {false, true}) {
                        const Impostazioni impostazioni{durata, *game::livelloDaNumero(numero),
                                                        suoni, lavagna, mirato};
                        EXPECT_EQ(game::daTesti(game::inTesti(impostazioni)), impostazioni);
                    }
    const game::TestiImpostazioni testi = game::inTesti({10, Livello::Secondo, false, true, true});
    // Levels are written as their numbers and switches as "true" or "false".
    EXPECT_EQ(testi.durata, "10");
    EXPECT_EQ(testi.livello, "2");
    EXPECT_EQ(testi.suoni, "false");
    EXPECT_EQ(testi.lavagnaDopoErrore, "true");
    EXPECT_EQ(testi.mirato, "true");
    EXPECT_EQ(game::inTesti({}).mirato, "false");
    // Settings outside their sets are written as their defaults.
    EXPECT_EQ(game::inTesti({8, static_cast<Livello>(0), true, false}).durata, "15");
    EXPECT_EQ(game::inTesti({8, static_cast<Livello>(0), true, false}).livello, "3");
}

// ---- Length of the game ---------------------------------------------------------

// Every length: the clock at load and after ImpostaTimer, the seconds left, the
// minimised caption, and the tick that ends the game.
TEST(GameSettings, EachLevelIsNamedAndDescribedByWhatItHolds) {
    // Both the names and the descriptions are fixed texts, one for each level.
    EXPECT_EQ(game::nomeLivello(Livello::Primo), "Primo");
    EXPECT_EQ(game::nomeLivello(Livello::Secondo), "Secondo");
    EXPECT_EQ(game::nomeLivello(Livello::Terzo), "Terzo");
    EXPECT_EQ(game::descrizioneLivello(Livello::Primo),
              "Primo: solo parentesi tonde, numeri piccoli");
    EXPECT_EQ(game::descrizioneLivello(Livello::Secondo), "Secondo: parentesi tonde e quadre");
    EXPECT_EQ(game::descrizioneLivello(Livello::Terzo), "Terzo: parentesi tonde, quadre e graffe");
}

// A school's file fixes what it reads; a spoilt value there fixes nothing, and the user's
// own choice stands.
TEST(GameSettings, ValuesASchoolFixesHoldOverTheUsersOwn) {
    game::TestiImpostazioni testi;
    testi.durata = "10";
    testi.livello = "sette";
    testi.suoni = "false";
    // Only fields whose text reads become fixed. "sette" is refused, so the level is left to the
    // user, and an absent lavagna is not fixed; empty texts fix nothing.
    const game::Fissate fissate = game::fissateDaTesti(testi);
    EXPECT_EQ(fissate.durata, 10);
    EXPECT_FALSE(fissate.livello.has_value());
    EXPECT_EQ(fissate.suoni, false);
    EXPECT_FALSE(fissate.lavagnaDopoErrore.has_value());
    EXPECT_EQ(game::fissateDaTesti({}), game::Fissate{});

    Impostazioni own;
    own.durata = 30;
    own.livello = Livello::Primo;
    own.suoni = true;
    own.lavagnaDopoErrore = true;
    // conFissate replaces only the fixed fields: the length goes from 30 to 10 and the sounds go
    // off, while the level and lavagna stay the user's.
    const Impostazioni merged = game::conFissate(own, fissate);
    EXPECT_EQ(merged.durata, 10);
    EXPECT_EQ(merged.livello, Livello::Primo);
    EXPECT_FALSE(merged.suoni);
    EXPECT_TRUE(merged.lavagnaDopoErrore);
    EXPECT_EQ(game::conFissate(own, {}), own);

    // Every key fixed: nothing of the user's is left.
    game::Fissate all;
    all.durata = 5;
    all.livello = Livello::Secondo;
    all.suoni = false;
    all.lavagnaDopoErrore = false;
    EXPECT_EQ(game::conFissate(own, all), (Impostazioni{5, Livello::Secondo, false, false}));
}

// After the dialog, the user's file keeps the user's own values under the fixed ones.
TEST(GameSettings, TheUsersOwnValuesAreKeptUnderTheFixedOnes) {
    Impostazioni own{30, Livello::Primo, true, false};
    game::Fissate fissate;
    fissate.durata = 10;
    fissate.suoni = false;
    const Impostazioni shown{10, Livello::Secondo, false, true};
    // For fixed fields the user's own values are kept (30 minutes, sounds on); the others take
    // what the dialog showed (Secondo, lavagna on). With nothing fixed, everything shown is kept.
    EXPECT_EQ(game::daConservare(shown, own, fissate),
              (Impostazioni{30, Livello::Secondo, true, true}));
    EXPECT_EQ(game::daConservare(shown, own, {}), shown);
}

} // namespace
