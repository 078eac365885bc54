/*
 * Tests the game's bookkeeping in Partita and its helpers: key filtering, reading the answer and
 * the result as 16-bit numbers, judging with its sound and message, the score counters, the
 * default button, and the countdown with its captions and settings. Most tests hand Partita a
 * made-up exercise through finish and then call giudica with a scripted random source, which
 * supplies the one draw each verdict takes. Others drive newCalculation so that generation and
 * judging are checked together. The clock tests call ImpostaTimer before tick and compare lblconto
 * before and after it, since the label's form differs between load and start.
 */
#include "engine/engine.h"
#include "game/impostazioni.h"
#include "game/partita.h"
#include "support/scriptedrandom.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::Partita;

// The draws of these tests stand for "any draws giving these values": given in a loop.
support::ScriptedRandom looping(std::vector<float> draws) {
    // Repeat restarts the script once it is used up, so a test with a single draw can call giudica
    // any number of times and each verdict reads that same value.
    return support::ScriptedRandom(std::move(draws), support::ScriptedRandom::PastTheEnd::Repeat);
}

// An exercise whose evaluated text is `TxtExpr`; the shown form is made up.
generator::Exercise exerciseOf(std::string TxtExpr) {
    generator::Exercise exercise;
    // The "shown " prefix keeps Label2 from being a valid expression, so a test can tell the
    // displayed text from TxtExpr, the text whose value becomes risultato (finish gives 12 for
    // "(8-2)*(1+1)").
    exercise.Label2 = "shown " + TxtExpr;
    exercise.TxtExpr = std::move(TxtExpr);
    // Template 1 is the flat one, the only kind of exercise these judging tests need.
    exercise.modello = 1;
    return exercise;
}

// ---- Key filter -------------------------------------------------------------

TEST(GameKeyFilter, PassesDigitsBackspaceAndEnterDropsEverythingElse) {
    struct Row {
        const char* name;
        int code;
        int expected;
    };
    // The refused rows sit on both sides of the digit range ('/' and ':'), or are signs and
    // controls that a number could carry (minus, point, exponent letter, tab), or lie outside
    // ASCII (0xE8 and -1); filterKey gives 0 for each of them.
    const Row rows[] = {
        {"digit 0", '0', '0'},
        {"digit 5", '5', '5'},
        {"digit 9", '9', '9'},
        {"backspace", 8, 8},
        {"enter", 13, 13},
        {"slash, just below the digits", '/', 0},
        {"colon, just above the digits", ':', 0},
        {"small letter", 'a', 0},
        {"capital letter", 'Z', 0},
        {"exponent letter", 'E', 0},
        {"blank", ' ', 0},
        {"minus", '-', 0},
        {"plus", '+', 0},
        {"point", '.', 0},
        {"comma", ',', 0},
        {"tab", 9, 0},
        {"line feed", 10, 0},
        {"Ctrl+C", 3, 0},
        {"Ctrl+V", 22, 0},
        {"escape", 27, 0},
        {"delete", 127, 0},
        {"NUL", 0, 0},
        {"e grave", 0xE8, 0},
        {"negative code", -1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(game::filterKey(row.code), row.expected);
    }
}

// Whatever path brings text into txtAnswer, it holds up to four digits and nothing else.
TEST(GameKeys, AnswerBoxHoldsUpToFourDigits) {
    struct Row {
        const char* text;
        bool fits;
    };
    // Only the empty text and runs of one to four ASCII digits fit: "12345" has one digit too
    // many, and the last two rows are multi-byte sequences whose bytes are not digits.
    const Row rows[] = {
        {"", true},    {"0", true},   {"9999", true},      {"12345", false},
        {"ab", false}, {"3-", false}, {" 5", false},       {"1.5", false},
        {"\r", false}, {"\b", false}, {"\xc3\xa9", false}, {"\xd9\xa3", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(game::answerFits(row.text), row.fits);
    }
}

// ---- Numbers ----------------------------------------------------------------

TEST(GameNumbers, RisultatoFromResolverText) {
    struct Row {
        const char* text;
        std::int16_t expected;
    };
    // The rows cover exact whole numbers, halves rounded to the even neighbour on both signs, the
    // two ends of the 16-bit range, values clamped from beyond it (including exponent notation),
    // and texts that are not numbers, which read as 0.
    const Row rows[] = {
        {"42", 42},
        {"7", 7},
        {"0", 0},
        {"-7", -7},
        {"2.5", 2}, // a half goes to the even neighbour
        {"3.5", 4},
        {"-2.5", -2},
        {"-3.5", -4},
        {"0.5", 0},
        {"2.4", 2},
        {"2.6", 3},
        {"32767", 32767},
        {"-32768", -32768},
        {"32767.5", 32767}, // rounds to 32768: clamped
        {"40000", 32767},
        {"-40000", -32768},
        {"1E+20", 32767},
        {"-1E+20", -32768},
        {"Errore: divisione per zero", 0},
        {"Parentesi non bilanciate", 0},
        {"", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(game::risultatoFromText(row.text), row.expected);
    }
}

TEST(GameNumbers, ToInt16RefusesWhatSixteenBitsCannotHold) {
    // Rounding is half to even before the range check, so -32768.5 becomes -32768, which fits, and
    // 32766.5 becomes 32766.
    EXPECT_EQ(game::toInt16(-32768.5), std::optional<std::int16_t>(-32768));
    EXPECT_EQ(game::toInt16(32766.5), std::optional<std::int16_t>(32766));
    // 32767.5 rounds to 32768, one past the top: toInt16 gives no value here, while
    // risultatoFromText clamps the same text to 32767.
    EXPECT_EQ(game::toInt16(32767.5), std::nullopt);
    EXPECT_EQ(game::toInt16(-32769.0), std::nullopt);
    EXPECT_EQ(game::toInt16(1e9), std::nullopt);
    EXPECT_EQ(game::toInt16(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(game::toInt16(-std::numeric_limits<double>::infinity()), std::nullopt);
    // Infinities and NaN have no 16-bit value either, so they give nullopt as well.
    EXPECT_EQ(game::toInt16(std::nan("")), std::nullopt);
}

TEST(GameNumbers, CounterAndClockPatterns) {
    EXPECT_EQ(game::counterText(0), "0");
    EXPECT_EQ(game::counterText(1234), "1234");
    EXPECT_EQ(game::counterText(-42), "-42");
    EXPECT_EQ(game::counterText(32767), "32767");
    // Hours, minutes and seconds are each printed with at least two digits, so a seconds value of
    // 9.0F becomes "09".
    EXPECT_EQ(game::clockText(0, 15, 0.0F), "00:15:00");
    EXPECT_EQ(game::clockText(1, 5, 9.0F), "01:05:09");
    // Hours are not limited to two digits: 123 prints whole.
    EXPECT_EQ(game::clockText(123, 10, 59.0F), "123:10:59");
}

// ---- Judging ------------------------------------------------------------------

struct JudgeRow {
    // The name is used as the test name through the generator lambda given to
    // INSTANTIATE_TEST_SUITE_P.
    const char* name;
    const char* TxtExpr; // gives risultato
    const char* answer;
    // This value is the only draw the looping source gives, so it alone decides which sound the
    // verdict names.
    float draw;
    bool correct;
    // The sound file the verdict names: with a draw below 0.5 a wrong answer gets c.wav and a
    // right one a.wav, from 0.5 up they get e.wav and aok.wav.
    const char* sound;
    const char* message;
};

// gtest calls PrintTo to show a failing parameter, so the row appears by its name instead of as
// raw bytes.
void PrintTo(const JudgeRow& row, std::ostream* out) {
    *out << row.name;
}

class GameJudging : public testing::TestWithParam<JudgeRow> {};

// Every row starts from a fresh Partita, so one verdict must leave exactly one counter at 1, a
// total of 1, cmdNext enabled and the focus on it, whichever answer and draw the row gives.
TEST_P(GameJudging, VerdictSoundMessageAndCounters) {
    const JudgeRow& row = GetParam();
    Partita partita;
    partita.finish(exerciseOf(row.TxtExpr));
    auto random = looping({row.draw});

    // giudica reads the box text, compares it with risultato and takes one draw from random for
    // the sound.
    const game::Verdict verdict = partita.giudica(row.answer, random);

    EXPECT_EQ(verdict.correct, row.correct);
    EXPECT_EQ(verdict.sound, row.sound);
    EXPECT_EQ(partita.lblMessage(), row.message);
    EXPECT_EQ(partita.esatte(), row.correct ? 1 : 0);
    EXPECT_EQ(partita.errate(), row.correct ? 0 : 1);
    EXPECT_EQ(partita.lblScore(), row.correct ? "1" : "0");
    EXPECT_EQ(partita.lblScore1(), row.correct ? "0" : "1");
    // lblScore2 shows the number of judged answers, right and wrong together.
    EXPECT_EQ(partita.lblScore2(), "1");
    EXPECT_TRUE(partita.cmdNextEnabled());
    EXPECT_EQ(partita.focus(), game::Focus::cmdNext);
}

constexpr const char* kRight = "Esatto, \xC3\xA8 incredibile!!!";

// Rows compare the box text with risultato after reading it as a number: the empty box reads 0, so
// "3-3" is right; "007" reads 7; blanks, tabs and line feeds inside are dropped, so " 4 2" reads
// 42; "4.5" rounds to 4 and "5.5" to 6; letters read 0; and "1E9" is wrong even against "40000",
// whose risultato is clamped to 32767.
INSTANTIATE_TEST_SUITE_P(
    Answers, GameJudging,
    testing::Values(
        JudgeRow{"wrong_low_draw", "6*7", "41", 0.2F, false, "c.wav", "Sbagliato!! 42"},
        JudgeRow{"wrong_high_draw", "6*7", "41", 0.7F, false, "e.wav", "Sbagliato!! 42"},
        JudgeRow{"wrong_draw_just_below_half", "6*7", "41", 0.4999F, false, "c.wav",
                 "Sbagliato!! 42"},
        JudgeRow{"correct_low_draw", "6*7", "42", 0.0F, true, "a.wav", kRight},
        JudgeRow{"correct_draw_half", "6*7", "42", 0.5F, true, "aok.wav", kRight},
        JudgeRow{"correct_high_draw", "6*7", "42", 0.99F, true, "aok.wav", kRight},
        JudgeRow{"empty_box_is_zero", "3-3", "", 0.1F, true, "a.wav", kRight},
        JudgeRow{"empty_box_is_not_42", "6*7", "", 0.1F, false, "c.wav", "Sbagliato!! 42"},
        JudgeRow{"leading_zeros", "3+4", "007", 0.1F, true, "a.wav", kRight},
        JudgeRow{"blanks_inside", "6*7", " 4 2", 0.1F, true, "a.wav", kRight},
        JudgeRow{"tab_and_line_feed_inside", "6*7", "\t4\n2", 0.1F, true, "a.wav", kRight},
        JudgeRow{"pasted_huge_number", "6*7", "1E9", 0.1F, false, "c.wav", "Sbagliato!! 42"},
        JudgeRow{"pasted_huge_number_never_matches_clamp", "40000", "1E9", 0.1F, false, "c.wav",
                 "Sbagliato!! 32767"},
        JudgeRow{"half_down_to_even", "2+2", "4.5", 0.1F, true, "a.wav", kRight},
        JudgeRow{"half_not_up", "2+3", "4.5", 0.1F, false, "c.wav", "Sbagliato!! 5"},
        JudgeRow{"half_up_to_even", "3+3", "5.5", 0.1F, true, "a.wav", kRight},
        JudgeRow{"letters_read_as_zero", "6*7", "abc", 0.1F, false, "c.wav", "Sbagliato!! 42"},
        JudgeRow{"negative_risultato_in_message", "2-5", "3", 0.1F, false, "c.wav",
                 "Sbagliato!! -3"}),
    [](const testing::TestParamInfo<JudgeRow>& info) { return std::string(info.param.name); });

// The source repeats 0.3, below one half, so the sounds stay on the low side throughout; only the
// counters are checked.
TEST(GameScoring, ThreeCorrectTwoWrongAndLblScore1OnlyOnWrong) {
    Partita partita;
    auto random = looping({0.3F});
    partita.finish(exerciseOf("6*7"));

    partita.giudica("1", random);
    EXPECT_EQ(partita.lblScore1(), "1");
    // A right answer leaves lblScore1 alone: it still shows the one earlier wrong answer.
    partita.giudica("42", random);
    EXPECT_EQ(partita.lblScore1(), "1");
    partita.giudica("42", random);
    partita.giudica("2", random);
    partita.giudica("42", random);

    EXPECT_EQ(partita.esatte(), 3);
    EXPECT_EQ(partita.errate(), 2);
    EXPECT_EQ(partita.lblScore(), "3");
    // Trace: wrong "1", right "42", right "42", wrong "2", right "42" gives 3 right, 2 wrong, 5 in
    // all.
    EXPECT_EQ(partita.lblScore1(), "2");
    EXPECT_EQ(partita.lblScore2(), "5");
}

// Each counter, and the total on lblScore2, stops at the 16-bit maximum instead of wrapping.
TEST(GameScoring, CountersAndTheirSumStopAt32767) {
    Partita partita;
    auto random = looping({0.3F});
    partita.finish(exerciseOf("6*7"));
    for (int i = 0; i < 32768; ++i)
        partita.giudica("42", random);
    EXPECT_EQ(partita.esatte(), 32767);
    EXPECT_EQ(partita.lblScore(), "32767");
    EXPECT_EQ(partita.lblScore2(), "32767");

    // The total is already at 32767, so lblScore2 stays there even though errate counts this wrong
    // answer as 1.
    partita.giudica("0", random);
    EXPECT_EQ(partita.errate(), 1);
    EXPECT_EQ(partita.lblScore1(), "1");
    EXPECT_EQ(partita.lblScore2(), "32767");

    for (int i = 0; i < 32767; ++i)
        partita.giudica("0", random);
    // 1 + 32767 wrong answers would be 32768; errate is held at 32767.
    EXPECT_EQ(partita.errate(), 32767);
    EXPECT_EQ(partita.lblScore1(), "32767");
}

// ---- New calculation and the default button -----------------------------------

TEST(GameNewCalculation, FinishLeavesTheGameWaitingForTheAnswer) {
    Partita partita;
    auto random = looping({0.3F});
    partita.finish(exerciseOf("6*7"));
    partita.giudica("41", random);
    ASSERT_EQ(partita.lblMessage(), "Sbagliato!! 42");

    // finish starts a new exercise over the judged one; this checks what it resets and what it
    // keeps.
    partita.finish(exerciseOf("(8-2)*(1+1)"));

    // (8-2)*(1+1) = 6*2 = 12, worked out from TxtExpr, since Label2 carries the made-up prefix.
    EXPECT_EQ(partita.risultato(), 12);
    EXPECT_EQ(partita.Label2(), "shown (8-2)*(1+1)");
    EXPECT_EQ(partita.lblMessage(), "");
    EXPECT_FALSE(partita.cmdNextEnabled());
    EXPECT_EQ(partita.focus(), game::Focus::txtAnswer);
    // Counters belong to the judging and survive the new exercise.
    EXPECT_EQ(partita.errate(), 1);
    EXPECT_EQ(partita.lblScore1(), "1");
}

// The value is worked out again from the text the player reads, signs and brackets of school.
TEST(GameNewCalculation, RisultatoIsTheValueOfTheExerciseOnScreen) {
    Partita partita;
    auto random = looping({0.13F, 0.57F, 0.91F, 0.02F, 0.44F, 0.68F, 0.35F, 0.8F, 0.25F});
    for (int exercise = 0; exercise < 5; ++exercise) {
        SCOPED_TRACE(exercise);
        // The second argument is the second count; reseedTimes at the end shows that
        // newCalculation reseeds the source with it, once per exercise.
        partita.newCalculation(random, 3600 + exercise);
        ASSERT_FALSE(partita.Label2().empty());
        const std::string value = engine::risolvi(engine::formaCalcolabile(partita.Label2()));
        // formaCalcolabile turns the displayed text (x, :, square and curly brackets) into a text
        // the engine can solve, so risultato must agree with the exercise as the player reads it.
        EXPECT_EQ(partita.risultato(), game::risultatoFromText(value)) << partita.Label2();
        EXPECT_FALSE(partita.cmdNextEnabled());

        // The right answer typed by the player is judged correct.
        const game::Verdict verdict =
            partita.giudica(game::counterText(partita.risultato()), random);
        EXPECT_TRUE(verdict.correct) << partita.Label2() << " = " << value;
    }
    EXPECT_EQ(random.reseedTimes(), (std::vector<int>{3600, 3601, 3602, 3603, 3604}));
}

TEST(GameDefaultButton, EnterJudgesOnlyWhileAnExerciseWaitsForItsAnswer) {
    Partita partita;
    auto random = looping({0.3F});
    // A new Partita already answers Enter with judging, as if an exercise were waiting.
    EXPECT_EQ(partita.enterAction(), game::EnterAction::Judge);
    partita.finish(exerciseOf("6*7"));
    EXPECT_EQ(partita.enterAction(), game::EnterAction::Judge);
    partita.giudica("42", random);
    // After a verdict cmdNext takes over, and Enter asks for a new calculation until finish brings
    // the next exercise.
    EXPECT_EQ(partita.enterAction(), game::EnterAction::NewCalculation);
    partita.finish(exerciseOf("1+1"));
    EXPECT_EQ(partita.enterAction(), game::EnterAction::Judge);
}

TEST(GameNewGame, StartsAgainFromTheStateAtLoad) {
    Partita partita;
    auto random = looping({0.3F});
    // The clock is started and ticked once so that newGame has a running clock to take back to its
    // load state.
    partita.ImpostaTimer();
    partita.finish(exerciseOf("6*7"));
    partita.giudica("42", random);
    partita.giudica("1", random);
    partita.tick();

    partita.newGame();

    EXPECT_EQ(partita.esatte(), 0);
    EXPECT_EQ(partita.errate(), 0);
    EXPECT_EQ(partita.lblScore(), "0");
    EXPECT_EQ(partita.lblScore1(), "0");
    EXPECT_EQ(partita.lblScore2(), "0");
    EXPECT_EQ(partita.lblMessage(), "");
    EXPECT_FALSE(partita.cmdNextEnabled());
    EXPECT_EQ(partita.focus(), game::Focus::txtAnswer);
    // At load the clock label uses dots; it turns to the colon form only when ImpostaTimer runs.
    EXPECT_EQ(partita.lblconto(), "00.15.00");
    partita.ImpostaTimer();
    EXPECT_EQ(partita.lblconto(), "00:15:00");
    // 15 minutes × 60 = 900 seconds.
    EXPECT_EQ(partita.secondiRestanti(), 900);
}

// ---- Countdown ----------------------------------------------------------------

TEST(GameCountdown, ImpostaTimerSetsFifteenMinutes) {
    Partita partita;
    partita.ImpostaTimer();
    EXPECT_EQ(partita.secondiRestanti(), 900);
    EXPECT_EQ(partita.lblconto(), "00:15:00");
}

TEST(GameCountdown, TicksFromFifteenMinutesToTheEnd) {
    struct Row {
        int tick;
        const char* lblconto;
        std::int16_t secondiRestanti;
    };
    // Each row gives the total number of ticks since ImpostaTimer; 59, 60 and 61 straddle the
    // change of minute, and 900 reaches zero.
    const Row rows[] = {
        {1, "00:14:59", 899},   {59, "00:14:01", 841}, {60, "00:14:00", 840}, {61, "00:13:59", 839},
        {600, "00:05:00", 300}, {899, "00:00:01", 1},  {900, "00:00:00", 0},
    };
    Partita partita;
    partita.ImpostaTimer();
    int done = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tick);
        // done is kept across rows, so each row adds only the ticks between the previous row's
        // count and its own.
        for (; done < row.tick; ++done)
            ASSERT_EQ(partita.tick(), game::TickResult::Counted);
        EXPECT_EQ(partita.lblconto(), row.lblconto);
        EXPECT_EQ(partita.secondiRestanti(), row.secondiRestanti);
    }
    // The 901st tick and any after it ask for the leaving and leave the clock alone.
    for (int extra = 0; extra < 3; ++extra) {
        // The tick that finds the clock at 00:00:00 returns Leave instead of counting below zero.
        EXPECT_EQ(partita.tick(), game::TickResult::Leave);
        EXPECT_EQ(partita.lblconto(), "00:00:00");
        EXPECT_EQ(partita.secondiRestanti(), 0);
    }
}

// A game without a time limit: the clock says so from the load on and never ends the game,
// and such a game is never the standard one.
TEST(GameCountdown, WithoutATimeLimitTheClockNeverEndsTheGame) {
    // kSenzaLimite as the length makes a game without time limit; everything else keeps the
    // defaults of Impostazioni.
    game::Impostazioni senza;
    senza.durata = game::kSenzaLimite;
    Partita partita(senza);
    EXPECT_EQ(partita.lblconto(), "senza limite");
    partita.ImpostaTimer();
    EXPECT_EQ(partita.lblconto(), "senza limite");
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(partita.tick(), game::TickResult::Counted) << i;
    EXPECT_EQ(partita.lblconto(), "senza limite");
    EXPECT_FALSE(partita.standard());
    EXPECT_EQ(game::descrizioneDurata(game::kSenzaLimite), "La partita non ha un limite di tempo");
}

TEST(GameCountdown, BorrowsFromTheHours) {
    // This constructor takes hours, minutes and seconds directly; 1, 0, 0 gives 3600 seconds.
    game::Countdown clock(1, 0, 0.0F);
    EXPECT_EQ(clock.lblconto(), "01:00:00");
    EXPECT_EQ(clock.secondiRestanti(), 3600);
    // The first tick borrows through both fields: 01:00:00 becomes 00:59:59.
    EXPECT_EQ(clock.tick(), game::TickResult::Counted);
    EXPECT_EQ(clock.lblconto(), "00:59:59");
    EXPECT_EQ(clock.secondiRestanti(), 3599);
    EXPECT_EQ(clock.tick(), game::TickResult::Counted);
    EXPECT_EQ(clock.lblconto(), "00:59:58");
}

TEST(GameCountdown, EndIsReadFromTheClockText) {
    game::Countdown clock(0, 0, 0.0F);
    EXPECT_EQ(clock.lblconto(), "00:00:00");
    // A clock built at zero gives Leave on its first tick, without a Counted tick before it.
    EXPECT_EQ(clock.tick(), game::TickResult::Leave);
    EXPECT_EQ(clock.secondiRestanti(), 0);
}

TEST(GameCountdown, SecondsLeftNeverWrapBelowSixteenBits) {
    game::Countdown clock(-10, 0, 5.0F);
    // -10 hours and 5 seconds are -35995 seconds, below the 16-bit range, so the count is held at
    // -32768.
    EXPECT_EQ(clock.secondiRestanti(), -32768);
    EXPECT_EQ(clock.tick(), game::TickResult::Counted);
    EXPECT_EQ(clock.secondiRestanti(), -32768);
}

// ---- Captions and texts ---------------------------------------------------------

TEST(GameCaptions, ResizeHandlerAndMinimisedCaption) {
    // MostraOra formats the seconds as two-digit minutes and seconds: 900 is 15:00 and 65 is
    // 01:05.
    EXPECT_EQ(game::MostraOra(900), "Tempo restante 15:00");
    EXPECT_EQ(game::MostraOra(899), "Tempo restante 14:59");
    EXPECT_EQ(game::MostraOra(65), "Tempo restante 01:05");
    EXPECT_EQ(game::MostraOra(0), "Tempo restante 00:00");
    // Negative seconds show as 00:00.
    EXPECT_EQ(game::MostraOra(-1), "Tempo restante 00:00");

    Partita partita;
    partita.ImpostaTimer();
    // windowCaption(true) gives the remaining time; with false the title is the fixed text.
    EXPECT_EQ(partita.windowCaption(false), "Giocare con le quorvani");
    EXPECT_EQ(partita.windowCaption(true), "Tempo restante 15:00");
    partita.tick();
    EXPECT_EQ(partita.windowCaption(true), "Tempo restante 14:59");
    EXPECT_EQ(partita.windowCaption(false), "Giocare con le quorvani");
}

TEST(GameTexts, StartUpAndLeavingTexts) {
    // The start-up title is 103 blanks followed by the name, and it differs in wording from the
    // title windowCaption gives.
    EXPECT_EQ(game::kInitialCaption, std::string(103, ' ') + "Gioca con le quorvani");
    EXPECT_EQ(game::greeting("Ada"), " Ada vediamo se sei un vero campione  ");
    EXPECT_EQ(game::greeting(""), "  vediamo se sei un vero campione  ");
    // The name is placed between blanks as given, without trimming: " Bo " keeps its own blanks,
    // giving two on each side.
    EXPECT_EQ(game::greeting(" Bo "), "  Bo  vediamo se sei un vero campione  ");
    // The date is appended as passed in; goodbye does not format it.
    EXPECT_EQ(game::goodbye("13/12/2026"), "Ciao a presto...Data 13/12/2026");
    EXPECT_EQ(game::recordNotSaved("disco pieno"),
              "Non sono riuscito a registrare il tuo record.\ndisco pieno");
}

// ---- A game of another length or level ---------------------------------------------

using game::Impostazioni;
using generator::Livello;

// Impostazioni is built from length in minutes, level, sounds and a fourth flag; only the length
// changes between rows.
TEST(GameLength, CountdownAndCaptionsFollowTheLength) {
    struct Row {
        int durata;
        const char* atLoad;
        const char* atStart;
        const char* caption;
        const char* afterOneMinute;
    };
    const Row rows[] = {
        {5, "00.05.00", "00:05:00", "Tempo restante 05:00", "00:04:00"},
        {10, "00.10.00", "00:10:00", "Tempo restante 10:00", "00:09:00"},
        {15, "00.15.00", "00:15:00", "Tempo restante 15:00", "00:14:00"},
        {20, "00.20.00", "00:20:00", "Tempo restante 20:00", "00:19:00"},
        {30, "00.30.00", "00:30:00", "Tempo restante 30:00", "00:29:00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.durata);
        Partita partita(Impostazioni{row.durata, Livello::Terzo, true, false});
        EXPECT_EQ(partita.lblconto(), row.atLoad);
        // clockAtLoad gives the same dotted load label as a Partita built with that length.
        EXPECT_EQ(game::clockAtLoad(row.durata), row.atLoad);
        partita.ImpostaTimer();
        EXPECT_EQ(partita.lblconto(), row.atStart);
        EXPECT_EQ(partita.secondiRestanti(), row.durata * 60);
        EXPECT_EQ(partita.windowCaption(true), row.caption);
        EXPECT_EQ(partita.windowCaption(false), "Giocare con le quorvani");

        const int total = row.durata * 60;
        for (int tick = 1; tick <= total; ++tick) {
            // A length of n minutes gives exactly n × 60 Counted ticks, each lowering
            // secondiRestanti by one; the Leave comes only on the next tick.
            ASSERT_EQ(partita.tick(), game::TickResult::Counted) << "tick " << tick;
            ASSERT_EQ(partita.secondiRestanti(), total - tick);
            if (tick == 60) {
                EXPECT_EQ(partita.lblconto(), row.afterOneMinute);
            }
        }
        EXPECT_EQ(partita.lblconto(), "00:00:00");
        EXPECT_EQ(partita.windowCaption(true), "Tempo restante 00:00");
        EXPECT_EQ(partita.tick(), game::TickResult::Leave);
    }
}

// The default game and a game made with the default settings are one and the same.
TEST(GameLength, FifteenMinutesIsTheGameAsEver) {
    // One Partita uses the default constructor, the other default settings, and the two must agree
    // tick for tick.
    Partita standard;
    Partita chosen(Impostazioni{});
    EXPECT_EQ(standard.lblconto(), game::kClockAtLoad);
    EXPECT_EQ(chosen.lblconto(), game::kClockAtLoad);
    EXPECT_EQ(game::Countdown(15).lblconto(), game::Countdown().lblconto());
    EXPECT_EQ(game::Countdown(15).secondiRestanti(), game::Countdown().secondiRestanti());
    standard.ImpostaTimer();
    chosen.ImpostaTimer();
    // 901 ticks: 900 count down to zero and the last returns the first Leave, on both games
    // together.
    for (int tick = 0; tick < 901; ++tick) {
        ASSERT_EQ(standard.tick(), chosen.tick());
        ASSERT_EQ(standard.lblconto(), chosen.lblconto());
        ASSERT_EQ(standard.secondiRestanti(), chosen.secondiRestanti());
    }
    // A tick after Leave returns Leave again.
    EXPECT_EQ(standard.tick(), game::TickResult::Leave);
}

// A clock set by hand keeps the game's length for the next ImpostaTimer.
TEST(GameLength, ImpostaTimerRestartsTheGamesLength) {
    // Countdown(20) is a 20-minute clock; ImpostaTimer after a tick sets it back to the full 20
    // minutes.
    game::Countdown clock(20);
    clock.ImpostaTimer();
    clock.tick();
    clock.ImpostaTimer();
    EXPECT_EQ(clock.lblconto(), "00:20:00");
    // Lengths beyond 16-bit seconds are held to the longest that fits.
    EXPECT_EQ(game::Countdown(100000).secondiRestanti(), 546 * 60);
    // 546 minutes are 32760 seconds, the largest whole number of minutes within 32767; shown at
    // load as 9 hours 6 minutes.
    EXPECT_EQ(game::Countdown(100000).lblconto(), "09.06.00");
    // A length of zero is held to one minute, 60 seconds.
    EXPECT_EQ(game::Countdown(0).secondiRestanti(), 60);
}

// ---- A game with settings ---------------------------------------------------------

TEST(GameWithSettings, NewGameKeepsTheSettingsOrTakesNewOnes) {
    // Five minutes and Primo, with the third flag false and the fourth true, so that none of them
    // matches the defaults.
    Partita partita(Impostazioni{5, Livello::Primo, false, true});
    auto random = looping({0.3F});
    partita.ImpostaTimer();
    partita.finish(exerciseOf("6*7"));
    partita.giudica("42", random);
    partita.tick();

    // Without an argument newGame resets scores and clock and keeps the current settings.
    partita.newGame();
    EXPECT_EQ(partita.impostazioni(), (Impostazioni{5, Livello::Primo, false, true}));
    EXPECT_EQ(partita.esatte(), 0);
    EXPECT_EQ(partita.lblconto(), "00.05.00");
    partita.ImpostaTimer();
    EXPECT_EQ(partita.lblconto(), "00:05:00");

    // Passing settings replaces them; the default settings make the game standard again.
    partita.newGame(Impostazioni{});
    EXPECT_TRUE(partita.standard());
    EXPECT_EQ(partita.lblconto(), "00.15.00");
    partita.ImpostaTimer();
    EXPECT_EQ(partita.secondiRestanti(), 900);
}

// The level reaches the generator: the same draws give the exercise of that level.
TEST(GameWithSettings, NewCalculationMakesExercisesOfTheLevel) {
    // Ten draws: eight for the operands and their difference, one for the variant, and one for
    // modello; a chosen variant with a factor takes one more, so the script then loops.
    const std::vector<float> script{0.13F, 0.57F, 0.91F, 0.02F, 0.44F,
                                    0.68F, 0.35F, 0.8F,  0.95F, 0.97F};
    for (const Livello livello : {Livello::Primo, Livello::Secondo, Livello::Terzo}) {
        SCOPED_TRACE(game::numeroDelLivello(livello));
        Partita partita(Impostazioni{15, livello, true, false});
        auto random = looping(script);
        auto same = looping(script);
        partita.newCalculation(random, 7200);
        // makeExercise with a second source running the same script gives the exercise
        // newCalculation must have made for this level.
        const generator::Exercise expected = generator::makeExercise(same, 7200, livello);
        EXPECT_EQ(partita.Label2(), expected.Label2);
        EXPECT_EQ(partita.risultato(), game::risultatoFromText(engine::risolvi(expected.TxtExpr)));
    }
    // The last draws of the script pick variant 10 and `modello` 5 in Terzo, the last
    // kept ones in Primo: variant 10 and the flat template.
    Partita primo(Impostazioni{15, Livello::Primo, true, false});
    auto random = looping(script);
    primo.newCalculation(random, 7200);
    EXPECT_EQ(primo.Label2(), "2+6+3+1+(5+7)+(6-2)");
}

// Without sounds the verdict names no sound, but its draw is still taken, so the
// exercises that follow are the ones the game with sounds would make.
TEST(GameWithSettings, WithoutSoundsTheVerdictIsSilentAndTheDrawsStayTheSame) {
    for (const bool suoni : {true, false}) {
        SCOPED_TRACE(suoni);
        Partita partita(Impostazioni{15, Livello::Terzo, suoni, false});
        // Both sources start from seed 11, so reference can count the draws random has taken.
        generator::UniformRandom random(11);
        generator::UniformRandom reference(11);
        partita.finish(exerciseOf("6*7"));
        const game::Verdict right = partita.giudica("42", random);
        const game::Verdict wrong = partita.giudica("41", random);
        EXPECT_TRUE(right.correct);
        EXPECT_EQ(partita.lblMessage(), "Sbagliato!! 42");
        if (suoni) {
            EXPECT_FALSE(right.sound.empty());
            EXPECT_FALSE(wrong.sound.empty());
        } else {
            EXPECT_TRUE(right.sound.empty());
            EXPECT_TRUE(wrong.sound.empty());
        }
        // Two verdicts, two draws: reference is moved on by two.
        reference.next();
        reference.next();
        // The next draws agree only if each verdict took exactly one draw, with sounds on or off.
        EXPECT_EQ(random.next(), reference.next());
    }
}

} // namespace
