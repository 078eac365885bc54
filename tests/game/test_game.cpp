/*
 * Tests the game state class Partita and the free helpers around it: the key filter, the
 * conversion of results and answers to 16-bit numbers, the judging of a typed answer with its
 * sound and message, the counters and their labels, the flow of new calculations and new games,
 * the countdown clock and the fixed texts. ScriptedRandom hands out chosen draws, so the sound
 * judge picks is known in advance, and records the reseeds newCalculation asks for. exerciseOf
 * builds an exercise directly, which lets a test call finish and then judge without the generator.
 * Most tests call finish before judge: finish loads the exercise and its risultato, and judge
 * compares the answer against it.
 */
#include "engine/engine.h"
#include "game/partita.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using game::Partita;

// Gives back its script of draws in a loop and remembers the reseeds.
class ScriptedRandom final : public generator::RandomSource {
  public:
    // The script must not be empty, because next() indexes it modulo its size.
    explicit ScriptedRandom(std::vector<float> script) : script_(std::move(script)) {}
    float next() override {
        // The draws wrap around, so a one-value script such as {0.3F} serves every call.
        const float r = script_[position_ % script_.size()];
        ++position_;
        return r;
    }
    // Reseeding leaves the script where it is and only records the argument, so a test can check
    // which values newCalculation passed.
    void reseed(int secondsSinceMidnight) override { reseeds_.push_back(secondsSinceMidnight); }
    const std::vector<int>& reseeds() const { return reseeds_; }

  private:
    std::vector<float> script_;
    std::size_t position_ = 0;
    std::vector<int> reseeds_;
};

// An exercise whose evaluated text is `TxtExpr`; the shown form is made up.
generator::Exercise exerciseOf(std::string TxtExpr) {
    generator::Exercise exercise;
    // The prefix keeps the shown form distinct from TxtExpr, so a test can tell which of the two a
    // label copied.
    exercise.Label2 = "shown " + TxtExpr;
    exercise.TxtExpr = std::move(TxtExpr);
    // A non-default modello lets a test check that finish copies it.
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
    // Only '0' to '9', backspace (8) and enter (13) pass unchanged. Their neighbours '/' and ':',
    // letters, signs, control keys, a code above 127 and a negative code all give 0.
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

// ---- Numbers ----------------------------------------------------------------

TEST(GameNumbers, RisultatoFromResolverText) {
    struct Row {
        const char* text;
        std::int16_t expected;
    };
    // Halves go to the even neighbour, and the result is then clamped into the int16 range:
    // 32767.5 rounds to 32768 and so gives 32767. Text that is not a number, such as an error
    // message or an empty string, gives 0.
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
    // -32768.5 rounds to the even -32768, which still fits. 32767.5 rounds to 32768, which does
    // not, so toInt16 gives nullopt where risultatoFromText clamps instead. Infinities and NaN are
    // refused too.
    EXPECT_EQ(game::toInt16(-32768.5), std::optional<std::int16_t>(-32768));
    EXPECT_EQ(game::toInt16(32766.5), std::optional<std::int16_t>(32766));
    EXPECT_EQ(game::toInt16(32767.5), std::nullopt);
    EXPECT_EQ(game::toInt16(-32769.0), std::nullopt);
    EXPECT_EQ(game::toInt16(1e9), std::nullopt);
    EXPECT_EQ(game::toInt16(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(game::toInt16(-std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(game::toInt16(std::nan("")), std::nullopt);
}

TEST(GameNumbers, CounterAndClockPatterns) {
    // Counters are printed plainly, sign included.
    EXPECT_EQ(game::counterText(0), "0");
    EXPECT_EQ(game::counterText(1234), "1234");
    EXPECT_EQ(game::counterText(-42), "-42");
    EXPECT_EQ(game::counterText(32767), "32767");
    // The clock pads each field to at least two digits, but the hours can run longer (123). Float
    // seconds print without a fraction.
    EXPECT_EQ(game::clockText(0, 15, 0.0F), "00:15:00");
    EXPECT_EQ(game::clockText(1, 5, 9.0F), "01:05:09");
    EXPECT_EQ(game::clockText(123, 10, 59.0F), "123:10:59");
}

// ---- Judging ------------------------------------------------------------------

struct JudgeRow {
    const char* name;
    const char* TxtExpr; // gives risultato
    const char* answer;
    // The only value the ScriptedRandom gives back, so it alone picks the sound.
    float draw;
    bool correct;
    const char* sound;
    const char* message;
};

void PrintTo(const JudgeRow& row, std::ostream* out) {
    *out << row.name;
}

class GameJudging : public testing::TestWithParam<JudgeRow> {};

TEST_P(GameJudging, VerdictSoundMessageAndCounters) {
    const JudgeRow& row = GetParam();
    Partita partita;
    // judge compares the answer against the risultato that finish loads, so finish comes first.
    partita.finish(exerciseOf(row.TxtExpr));
    ScriptedRandom random({row.draw});

    const game::Verdict verdict = partita.judge(row.answer, random);

    EXPECT_EQ(verdict.correct, row.correct);
    EXPECT_EQ(verdict.sound, row.sound);
    EXPECT_EQ(partita.lblMessage(), row.message);
    // After one answer exactly one counter is 1. lblScore2 shows their sum, and cmdNext is enabled
    // and focused.
    EXPECT_EQ(partita.esatte(), row.correct ? 1 : 0);
    EXPECT_EQ(partita.errate(), row.correct ? 0 : 1);
    EXPECT_EQ(verdict.lblScore1Changed, !row.correct);
    EXPECT_EQ(partita.lblScore(), row.correct ? "1" : "0");
    EXPECT_EQ(partita.lblScore1(), row.correct ? "0" : "1");
    EXPECT_EQ(partita.lblScore2(), "1");
    EXPECT_TRUE(partita.cmdNextEnabled());
    EXPECT_EQ(partita.focus(), game::Focus::cmdNext);
}

constexpr const char* kRight = "Esatto, \xC3\xA8 incredibile!!!";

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

TEST(GameScoring, ThreeCorrectTwoWrongAndLblScore1OnlyOnWrong) {
    Partita partita;
    ScriptedRandom random({0.3F});
    partita.finish(exerciseOf("6*7"));

    // The answers go wrong, right, right, wrong, right: 3 right, 2 wrong and 5 in all. lblScore1
    // changes only on the wrong answers.
    partita.judge("1", random);
    EXPECT_EQ(partita.lblScore1(), "1");
    const game::Verdict right = partita.judge("42", random);
    EXPECT_FALSE(right.lblScore1Changed);
    EXPECT_EQ(partita.lblScore1(), "1");
    partita.judge("42", random);
    partita.judge("2", random);
    partita.judge("42", random);

    EXPECT_EQ(partita.esatte(), 3);
    EXPECT_EQ(partita.errate(), 2);
    EXPECT_EQ(partita.lblScore(), "3");
    EXPECT_EQ(partita.lblScore1(), "2");
    EXPECT_EQ(partita.lblScore2(), "5");
}

TEST(GameScoring, CountersAndTheirSumStopAt32767) {
    Partita partita;
    ScriptedRandom random({0.3F});
    partita.finish(exerciseOf("6*7"));
    // 32768 right answers: esatte, and the sum in lblScore2, stop at 32767 instead of wrapping.
    for (int i = 0; i < 32768; ++i)
        partita.judge("42", random);
    EXPECT_EQ(partita.esatte(), 32767);
    EXPECT_EQ(partita.lblScore(), "32767");
    EXPECT_EQ(partita.lblScore2(), "32767");

    // A wrong answer still counts in errate while the sum stays at its ceiling.
    partita.judge("0", random);
    EXPECT_EQ(partita.errate(), 1);
    EXPECT_EQ(partita.lblScore1(), "1");
    EXPECT_EQ(partita.lblScore2(), "32767");

    for (int i = 0; i < 32767; ++i)
        partita.judge("0", random);
    EXPECT_EQ(partita.errate(), 32767);
    EXPECT_EQ(partita.lblScore1(), "32767");
}

// ---- New calculation and the default button -----------------------------------

TEST(GameNewCalculation, FinishLeavesTheGameWaitingForTheAnswer) {
    Partita partita;
    ScriptedRandom random({0.3F});
    partita.finish(exerciseOf("6*7"));
    partita.judge("41", random);
    ASSERT_EQ(partita.lblMessage(), "Sbagliato!! 42");

    // (8-2)*(1+1) = 6x2 = 12. finish clears the message, disables cmdNext and puts the focus back
    // on the answer box, but leaves the counters alone.
    partita.finish(exerciseOf("(8-2)*(1+1)"));

    EXPECT_EQ(partita.risultato(), 12);
    EXPECT_EQ(partita.Label2(), "shown (8-2)*(1+1)");
    EXPECT_EQ(partita.modello(), 1);
    EXPECT_EQ(partita.lblMessage(), "");
    EXPECT_FALSE(partita.cmdNextEnabled());
    EXPECT_EQ(partita.focus(), game::Focus::txtAnswer);
    // Counters belong to the judging and survive the new exercise.
    EXPECT_EQ(partita.errate(), 1);
    EXPECT_EQ(partita.lblScore1(), "1");
}

TEST(GameNewCalculation, RisultatoDescribesTheGeneratedExerciseOnScreen) {
    Partita partita;
    // Varied draws, so the five exercises differ.
    ScriptedRandom random({0.13F, 0.57F, 0.91F, 0.02F, 0.44F, 0.68F, 0.35F, 0.8F, 0.25F});
    for (int exercise = 0; exercise < 5; ++exercise) {
        SCOPED_TRACE(exercise);
        // newCalculation reseeds with its second argument and then generates a new exercise.
        partita.newCalculation(random, 3600 + exercise);
        ASSERT_FALSE(partita.exercise().TxtExpr.empty());
        EXPECT_EQ(partita.Label2(), partita.exercise().Label2);
        EXPECT_EQ(partita.modello(), partita.exercise().modello);
        const std::string value = engine::risolvi(partita.exercise().TxtExpr);
        // risultato is the resolver's text for TxtExpr, converted the same way as in the
        // GameNumbers rows.
        EXPECT_EQ(partita.risultato(), game::risultatoFromText(value));
        EXPECT_FALSE(partita.cmdNextEnabled());

        // The right answer typed by the player is judged correct.
        const game::Verdict verdict = partita.judge(game::counterText(partita.risultato()), random);
        EXPECT_TRUE(verdict.correct) << partita.exercise().TxtExpr << " = " << value;
    }
    // One reseed for each newCalculation, in call order.
    EXPECT_EQ(random.reseeds(), (std::vector<int>{3600, 3601, 3602, 3603, 3604}));
}

TEST(GameDefaultButton, EnterJudgesOnlyWhileAnExerciseWaitsForItsAnswer) {
    Partita partita;
    ScriptedRandom random({0.3F});
    // With no exercise loaded, enter already judges. After a judge it asks for a new calculation,
    // and finish turns it back to judging.
    EXPECT_EQ(partita.enterAction(), game::EnterAction::Judge);
    partita.finish(exerciseOf("6*7"));
    EXPECT_EQ(partita.enterAction(), game::EnterAction::Judge);
    partita.judge("42", random);
    EXPECT_EQ(partita.enterAction(), game::EnterAction::NewCalculation);
    partita.finish(exerciseOf("1+1"));
    EXPECT_EQ(partita.enterAction(), game::EnterAction::Judge);
}

TEST(GameNewGame, StartsAgainFromTheStateAtLoad) {
    Partita partita;
    ScriptedRandom random({0.3F});
    partita.ImpostaTimer();
    partita.finish(exerciseOf("6*7"));
    partita.judge("42", random);
    partita.judge("1", random);
    partita.tick();

    // newGame runs after the counters, the message and a tick have all changed, so each reset
    // below is observable.
    partita.newGame();

    EXPECT_EQ(partita.esatte(), 0);
    EXPECT_EQ(partita.errate(), 0);
    EXPECT_EQ(partita.lblScore(), "0");
    EXPECT_EQ(partita.lblScore1(), "0");
    EXPECT_EQ(partita.lblScore2(), "0");
    EXPECT_EQ(partita.lblMessage(), "");
    EXPECT_FALSE(partita.cmdNextEnabled());
    EXPECT_EQ(partita.focus(), game::Focus::txtAnswer);
    // Right after newGame the clock label reads with dots; ImpostaTimer then rewrites it with
    // colons and sets 900 seconds, 15 x 60.
    EXPECT_EQ(partita.lblconto(), "00.15.00");
    partita.ImpostaTimer();
    EXPECT_EQ(partita.lblconto(), "00:15:00");
    EXPECT_EQ(partita.secondiRestanti(), 900);
}

// ---- Countdown ----------------------------------------------------------------

TEST(GameCountdown, ImpostaTimerSetsFifteenMinutes) {
    Partita partita;
    partita.ImpostaTimer();
    EXPECT_EQ(partita.ore(), 0);
    EXPECT_EQ(partita.minuti(), 15);
    EXPECT_EQ(partita.secondi(), 0.0F);
    EXPECT_EQ(partita.secondiRestanti(), 900);
    EXPECT_EQ(partita.lblconto(), "00:15:00");
}

TEST(GameCountdown, TicksFromFifteenMinutesToTheEnd) {
    struct Row {
        int tick;
        const char* lblconto;
        std::int16_t secondiRestanti;
    };
    // Each tick takes one second off, and the minutes borrow every 60: tick 60 gives 00:14:00, 900
    // - 60 = 840. Tick 900 reaches 00:00:00 with 0 left.
    const Row rows[] = {
        {1, "00:14:59", 899},   {59, "00:14:01", 841}, {60, "00:14:00", 840}, {61, "00:13:59", 839},
        {600, "00:05:00", 300}, {899, "00:00:01", 1},  {900, "00:00:00", 0},
    };
    Partita partita;
    partita.ImpostaTimer();
    int done = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tick);
        // done carries over from row to row, so each row ticks only past the previous one.
        for (; done < row.tick; ++done)
            ASSERT_EQ(partita.tick(), game::TickResult::Counted);
        EXPECT_EQ(partita.lblconto(), row.lblconto);
        EXPECT_EQ(partita.secondiRestanti(), row.secondiRestanti);
    }
    // The 901st tick and any after it ask for the leaving and leave the clock alone.
    for (int extra = 0; extra < 3; ++extra) {
        EXPECT_EQ(partita.tick(), game::TickResult::Leave);
        EXPECT_EQ(partita.lblconto(), "00:00:00");
        EXPECT_EQ(partita.secondiRestanti(), 0);
    }
}

TEST(GameCountdown, BorrowsFromTheHours) {
    // The arguments are hours, minutes and seconds. One tick from 01:00:00 borrows an hour into 59
    // minutes and 59 seconds, 3600 - 1 = 3599.
    game::Countdown clock(1, 0, 0.0F);
    EXPECT_EQ(clock.lblconto(), "01:00:00");
    EXPECT_EQ(clock.secondiRestanti(), 3600);
    EXPECT_EQ(clock.tick(), game::TickResult::Counted);
    EXPECT_EQ(clock.lblconto(), "00:59:59");
    EXPECT_EQ(clock.ore(), 0);
    EXPECT_EQ(clock.minuti(), 59);
    EXPECT_EQ(clock.secondi(), 59.0F);
    EXPECT_EQ(clock.secondiRestanti(), 3599);
}

TEST(GameCountdown, EndIsReadFromTheClockText) {
    // Starting at 00:00:00, the very first tick asks for the leaving and counts nothing.
    game::Countdown clock(0, 0, 0.0F);
    EXPECT_EQ(clock.lblconto(), "00:00:00");
    EXPECT_EQ(clock.tick(), game::TickResult::Leave);
    EXPECT_EQ(clock.secondiRestanti(), 0);
}

TEST(GameCountdown, SecondsLeftNeverWrapBelowSixteenBits) {
    // -10 hours plus 5 seconds is -35995 seconds, below the int16 range. secondiRestanti holds at
    // -32768 instead of wrapping, and a tick still counts.
    game::Countdown clock(-10, 0, 5.0F);
    EXPECT_EQ(clock.secondiRestanti(), -32768);
    EXPECT_EQ(clock.tick(), game::TickResult::Counted);
    EXPECT_EQ(clock.secondiRestanti(), -32768);
}

// ---- Captions and texts ---------------------------------------------------------

TEST(GameCaptions, ResizeHandlerAndMinimisedCaption) {
    // MostraOra turns seconds into minutes:seconds: 65 is 01:05, and anything below zero shows
    // 00:00.
    EXPECT_EQ(game::MostraOra(900), "Tempo restante 15:00");
    EXPECT_EQ(game::MostraOra(899), "Tempo restante 14:59");
    EXPECT_EQ(game::MostraOra(65), "Tempo restante 01:05");
    EXPECT_EQ(game::MostraOra(0), "Tempo restante 00:00");
    EXPECT_EQ(game::MostraOra(-1), "Tempo restante 00:00");

    Partita partita;
    partita.ImpostaTimer();
    // The countdown goes into the caption only when the window is minimised (true); otherwise the
    // title stays.
    EXPECT_EQ(partita.windowCaption(false), "Giocare con le quorvani");
    EXPECT_EQ(partita.windowCaption(true), "Tempo restante 15:00");
    partita.tick();
    EXPECT_EQ(partita.windowCaption(true), "Tempo restante 14:59");
    EXPECT_EQ(partita.windowCaption(false), "Giocare con le quorvani");
}

TEST(GameTexts, StartUpAndLeavingTexts) {
    // The start-up caption puts 103 blanks before the title.
    EXPECT_EQ(game::kInitialCaption, std::string(103, ' ') + "Gioca con le quorvani");
    EXPECT_EQ(game::greeting("Ada"), " Ada vediamo se sei un vero campione  ");
    // The name sits between single blanks and keeps its own blanks, so an empty name leaves two
    // blanks and a padded name gains them.
    EXPECT_EQ(game::greeting(""), "  vediamo se sei un vero campione  ");
    EXPECT_EQ(game::greeting(" Bo "), "  Bo  vediamo se sei un vero campione  ");
    EXPECT_EQ(game::goodbye("13/12/2026"), "Ciao a presto...Data 13/12/2026");
    // The saved-record text ends with a double-quote character, kept as it is.
    EXPECT_EQ(game::kRecordSaved, "Ok ho registrato il tuo record, C A M P I O N E\"");
    EXPECT_EQ(game::recordNotSaved("disco pieno"),
              "Non sono riuscito a registrare il tuo record.\ndisco pieno");
    EXPECT_EQ(game::kNamePrompt, "Come ti chiami?");
    EXPECT_EQ(game::kCorrect, kRight);
}

} // namespace
