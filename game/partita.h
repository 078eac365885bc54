// The state and the rules of one game of quorvani: the finish of an exercise,
// the key filter, the judging and the counters, the countdown and the texts the
// window shows. The window turns its events into calls on Partita and writes
// what Partita answers into its controls; it decides nothing on its own.
//
// Whole numbers of the game are 16-bit. No operation wraps around or reaches
// undefined behaviour at the ends of that range: counters stop at 32767 and a
// value that cannot be held is treated as the rules below say.
#pragma once

#include "game/impostazioni.h"
#include "generator/generator.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// ---- Fixed texts ----------------------------------------------------------

// Title of the program, carried by the name prompt and every message box.
inline constexpr std::string_view kTitle = "Gioca con le quorvani";
// Caption of the window while it is not minimised.
inline constexpr std::string_view kNormalCaption = "Giocare con le quorvani";
// Prompt of the name box at start-up.
inline constexpr std::string_view kNamePrompt = "Come ti chiami?";
// Last box of the leaving, shown when a new record has been saved.
inline constexpr std::string_view kRecordSaved =
    "Ok ho registrato il tuo record, C A M P I O N E\"";
// Verdict on a correct answer (UTF-8).
inline constexpr std::string_view kCorrect = "Esatto, è incredibile!!!";
// Verdict on a wrong answer, followed by the right value.
inline constexpr std::string_view kWrongPrefix = "Sbagliato!! ";
// Clock text at which the next tick ends the game.
inline constexpr std::string_view kClockEnd = "00:00:00";
// Text of lblconto as the window is created, before ImpostaTimer replaces it.
inline constexpr std::string_view kClockAtLoad = "00.15.00";
// Text of lblconto in a game without a time limit, from its load to its end.
inline constexpr std::string_view kClockSenzaLimite = "senza limite";

namespace detail {
inline constexpr std::size_t kInitialCaptionBlanks = 103;
constexpr auto initialCaption() {
    std::array<char, kInitialCaptionBlanks + kTitle.size()> text{};
    for (std::size_t i = 0; i < kInitialCaptionBlanks; ++i)
        text[i] = ' ';
    for (std::size_t i = 0; i < kTitle.size(); ++i)
        text[kInitialCaptionBlanks + i] = kTitle[i];
    return text;
}
inline constexpr auto kInitialCaptionText = initialCaption();
} // namespace detail

// Caption of the window before its first resize: 103 blanks, then the title.
inline constexpr std::string_view kInitialCaption{detail::kInitialCaptionText.data(),
                                                  detail::kInitialCaptionText.size()};

// The greeting box after the name prompt: a blank, the name as typed, then the invitation.
std::string greeting(std::string_view name);

// The goodbye box of the leaving, for the date in the system's short form.
std::string goodbye(std::string_view shortDate);

// The last box of the leaving when the record could not be saved, with the reason.
std::string recordNotSaved(std::string_view why);

// Caption of the minimised window: the time left in the game as minutes:seconds,
// e.g. "Tempo restante 14:59"; a negative count shows as 00:00.
std::string MostraOra(std::int16_t secondiRestanti);

// Caption written by the resize handler: MostraOra while minimised, else kNormalCaption.
std::string windowCaption(bool minimised, std::int16_t secondiRestanti);

// ---- Number rules ---------------------------------------------------------

// The nearest 16-bit integer, a half going to the even neighbour; nothing when
// the value is not a number or its nearest integer lies outside -32768..32767.
std::optional<std::int16_t> toInt16(double value);

// The expected answer for a resolver text: a number text ("." as the decimal
// point) rounded by toInt16; 0 for a text that is not a number (an engine
// message); a value outside the 16-bit range is clamped to -32768 or 32767.
std::int16_t risultatoFromText(std::string_view resolverText);

// A whole number in the counters' patterns "####0" and "###0": plain decimal
// digits, a minus for negatives, no leading zeros.
std::string counterText(long long value);

// The clock text: ore, minuti and secondi, each with at least two digits, joined by ":".
std::string clockText(std::int16_t ore, std::int16_t minuti, float secondi);

// Text of lblconto as the window is created for a game of `durata` minutes:
// the clock's start joined by "." (kClockAtLoad for 15 minutes).
std::string clockAtLoad(int durata);

// ---- Keys -----------------------------------------------------------------

inline constexpr int kBackspace = 8;
inline constexpr int kEnter = 13;

// The key filter of txtAnswer: digits (48..57), Backspace and Enter come back
// unchanged, any other code comes back as 0, which means the key is dropped.
int filterKey(int KeyAscii);

// The most characters txtAnswer holds.
inline constexpr std::size_t kAnswerLength = 4;

// True when `txtAnswer` is a text the answer box may hold, however it came in (a key, a
// paste, an input method): at most kAnswerLength characters, each a digit the key filter
// keeps.
bool answerFits(std::string_view txtAnswer);

// ---- The game ---------------------------------------------------------------

// The control that must hold the focus.
enum class Focus { txtAnswer, cmdNext };

// What an Enter typed in txtAnswer does. cmdNext is the window's default
// button, so while it is enabled Enter asks for the next exercise instead of
// judging the same one twice.
enum class EnterAction { Judge, NewCalculation };

// What a tick of Timer1 asks of the window.
enum class TickResult { Counted, Leave };

// The sound files of a verdict, which lie beside the program: the first two follow a right
// answer, the last two a wrong one, each of a pair as likely as the other. The asset tool, the
// build and the install checks take the names from here.
inline constexpr std::array<std::string_view, 4> kSuoni = {"a.wav", "aok.wav", "c.wav", "e.wav"};

// The outcome of one judged answer.
struct Verdict {
    bool correct = false;
    // One of kSuoni, to play; empty in a game without sounds.
    std::string_view sound;
};

// The countdown of a game: ore, minuti, secondi, secondiRestanti and the clock
// text of lblconto, on which the end test is made.
class Countdown {
  public:
    // The clock as the window is created: 0 h 15 min 0 s, 900 s left, lblconto kClockAtLoad.
    Countdown() = default;
    // The clock as the window is created for a game of `durata` minutes (1 to 546, so that
    // the seconds fit 16 bits; clamped to that range); lblconto clockAtLoad(durata). A game
    // of kSenzaLimite minutes has a clock that never runs: lblconto kClockSenzaLimite.
    explicit Countdown(int durata);
    // A clock set to the given time, secondiRestanti its total in seconds (held in 16 bits);
    // a game of 15 minutes.
    Countdown(std::int16_t ore, std::int16_t minuti, float secondi);

    // Sets the clock to the game's length (00:15:00 and 900 seconds left for 15 minutes);
    // the window then starts Timer1.
    void ImpostaTimer();
    // One tick: Leave when lblconto reads "00:00:00", else one second less on the clock;
    // without a time limit, nothing.
    TickResult tick();

    std::int16_t secondiRestanti() const { return secondiRestanti_; }
    const std::string& lblconto() const { return lblconto_; }

  private:
    int durata_ = kDurataStandard;
    std::int16_t ore_ = 0;
    std::int16_t minuti_ = 15;
    float secondi_ = 0.0F;
    std::int16_t secondiRestanti_ = 900;
    std::string lblconto_{kClockAtLoad};
    bool senzaLimite_ = false;
};

// One game under way. A default-constructed Partita is the standard game as the
// window is loaded: counters and their captions "0", no verdict, cmdNext disabled,
// txtAnswer focused, the clock not yet set (call ImpostaTimer) and no exercise.
class Partita {
  public:
    // The standard game: 15 minutes, level Terzo, sounds on.
    Partita() = default;
    // A game with these settings; a value outside its set plays as its default (valide).
    explicit Partita(const Impostazioni& impostazioni);

    // Starts again from the state at load with the same settings; ImpostaTimer must follow.
    void newGame();
    // Starts again from the state at load with new settings, as "Nuovo gioco" does after
    // the settings have changed; ImpostaTimer must follow.
    void newGame(const Impostazioni& impostazioni);

    // The settings of this game, as valide left them.
    const Impostazioni& impostazioni() const { return impostazioni_; }
    // True when this game's score may become the record (partitaStandard).
    bool standard() const { return partitaStandard(impostazioni_); }

    // New calculation: makes the next exercise of the game's level, then finish().
    void newCalculation(generator::RandomSource& random, int secondsSinceMidnight);
    // The finish of an exercise: Label2() shows it, risultato is its resolved value,
    // lblMessage is emptied, cmdNext disabled, focus to txtAnswer. The window also
    // empties txtAnswer.
    void finish(generator::Exercise exercise);

    // What Enter typed in txtAnswer must do now (see EnterAction).
    EnterAction enterAction() const;

    // Judges the answer text against risultato: counts it, sets lblMessage and
    // the score captions, enables and focuses cmdNext; returns the sound to play. The
    // sound is drawn also when the game has no sounds, so the draws that follow are
    // the same either way.
    Verdict giudica(std::string_view txtAnswer, generator::RandomSource& random);

    // Sets the countdown to the game's length; the window then starts Timer1.
    void ImpostaTimer() { countdown_.ImpostaTimer(); }
    // One tick of Timer1; on Leave the window runs the leaving (the click of cmdExit1).
    TickResult tick() { return countdown_.tick(); }
    // Caption of the window now: call it on every resize and on every tick.
    std::string windowCaption(bool minimised) const;

    // The game variables.
    std::int16_t esatte() const { return esatte_; }
    std::int16_t errate() const { return errate_; }
    std::int16_t risultato() const { return risultato_; }
    std::int16_t secondiRestanti() const { return countdown_.secondiRestanti(); }

    // What the game's controls must show.
    const std::string& Label2() const { return exercise_.Label2; }
    const std::string& lblMessage() const { return lblMessage_; }
    const std::string& lblScore() const { return lblScore_; }
    const std::string& lblScore1() const { return lblScore1_; }
    const std::string& lblScore2() const { return lblScore2_; }
    const std::string& lblconto() const { return countdown_.lblconto(); }
    bool cmdNextEnabled() const { return cmdNextEnabled_; }
    Focus focus() const { return focus_; }

  private:
    Impostazioni impostazioni_{};
    std::int16_t esatte_ = 0;
    std::int16_t errate_ = 0;
    std::int16_t risultato_ = 0;
    Countdown countdown_;
    generator::Exercise exercise_{};
    std::string lblMessage_;
    std::string lblScore_{"0"};
    std::string lblScore1_{"0"};
    std::string lblScore2_{"0"};
    bool cmdNextEnabled_ = false;
    Focus focus_ = Focus::txtAnswer;
};

} // namespace game
